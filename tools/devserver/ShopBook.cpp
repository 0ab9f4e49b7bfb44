/*
 * Keeps a running account per zone for the shop calls and lays its figures over the fixture
 * replies. A call enters through answer in the header, which takes the mutex, gets the zone's book
 * from bookOf, then runs an exchange through offerOf and pay or leaves the rest to answerLocked.
 * These helpers rely on that lock and must not take it again, since std::mutex is not recursive.
 * Purchases change the book, and withPlayer copies the changed figures into login payloads.
 */
#include "tools/devserver/ShopBook.h"

#include <algorithm>
#include <array>

namespace devserver {

namespace {

constexpr std::array<const char*, 4> kShopPaths = {"shop/itemlist", "shop/buyitem", "shop/limitlist", "shop/buylimit"};
// Values of an offer's "f_currency" that pay settles itself; the caller settles kPremium, and
// other values count as payment in items.
constexpr int kShopSilver = 2;
constexpr int kShopTrialPoints = 11;
// What goods 12 and 13 add to the limits.
constexpr int kShopLimitStep = 5;

// A whole number of 1 to 9 digits written as text, or a JSON number; -1 otherwise.
int shopFigure(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<int>();
    if (!value.is_string()) return -1;
    const std::string text = value.get<std::string>();
    // Nine digits at most keep std::stoi within a 32-bit int; a tenth could make it throw.
    if (text.empty() || text.size() > 9) return -1;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::stoi(text);
}

// Missing, unreadable and negative figures all become 0 here; code that must tell them from a real
// 0 uses shopFigure.
int shopFigureOf(const nlohmann::json& record, const char* key) {
    return record.is_object() && record.contains(key) ? std::max(0, shopFigure(record[key])) : 0;
}

}  // namespace

bool ShopBook::handles(const std::string& path) {
    return std::find(kShopPaths.begin(), kShopPaths.end(), path) != kShopPaths.end();
}

// The fixtures count only while the zone has no book; afterwards the kept figures win. The
// reference points into books_ and does not survive reset, so use it only under the lock.
ShopBook::Book& ShopBook::bookOf(const std::string& zone, const std::optional<nlohmann::json>& login,
                                 const std::optional<nlohmann::json>& offers) {
    auto found = books_.find(zone);
    if (found != books_.end()) return found->second;
    Book& book = books_[zone];
    const nlohmann::json player =
        login && login->is_object() && login->contains("player") ? (*login)["player"] : nlohmann::json::object();
    book.pveScore = shopFigureOf(player, "f_pve_score");
    book.maxCard = shopFigureOf(player, "f_maxcard");
    book.maxFriend = shopFigureOf(player, "f_maxfriend");
    book.maxEnergy = shopFigureOf(player, "f_max_energy");
    book.maxPower = shopFigureOf(player, "f_max_power");
    if (offers && offers->is_object() && offers->contains("list") && (*offers)["list"].is_array()) {
        for (const nlohmann::json& entry : (*offers)["list"]) {
            const int id = entry.is_object() ? shopFigure(entry.value("f_id", nlohmann::json())) : -1;
            // Keeps negative keys out of the map, so that looking up -1 for an unreadable id finds
            // nothing in offerOf and answerLocked.
            if (id < 0) continue;
            book.offers[id] = {shopFigureOf(entry, "f_price"), shopFigureOf(entry, "f_currency"),
                               shopFigureOf(entry, "f_count")};
        }
    }
    return book;
}

ShopBook::Offer* ShopBook::offerOf(Book& book, const nlohmann::json& params) {
    if (!params.is_object() || !params.contains("buy")) return nullptr;
    const auto found = book.offers.find(shopFigure(params["buy"]));
    return found == book.offers.end() ? nullptr : &found->second;
}

// Expects at least one in stock and spirit stones already taken, both seen to by answer. Each
// refusal returns before the stock goes down. With 30 trial points, a price of 20 leaves 10 points
// and one item less, while a price of 31 changes nothing.
std::variant<nlohmann::json, GoodsRefusal> ShopBook::pay(Book& book, Offer& offer, nlohmann::json fixture,
                                                         const SilverPurse& silver) {
    if (!fixture.is_object()) fixture = nlohmann::json::object();
    if (offer.currency == kShopSilver) {
        if (!silver.take(offer.price)) return GoodsRefusal{"GOLD_SHORT", "银两不足"};
    } else if (offer.currency == kShopTrialPoints) {
        if (book.pveScore < offer.price) return GoodsRefusal{"SCORE_SHORT", "仙羽不足"};
        book.pveScore -= offer.price;
    } else if (offer.currency != kPremium) {
        // Paid in items: the player holds none of them here.
        return GoodsRefusal{"ITEMS_SHORT", "兑换所需的材料不足"};
    }
    --offer.stock;
    fixture["f_gold"] = std::to_string(silver.held());
    fixture["f_pve_score"] = std::to_string(book.pveScore);
    if (!fixture.contains("msg")) fixture["msg"] = "兑换成功";
    return fixture;
}

std::variant<nlohmann::json, GoodsRefusal> ShopBook::answerLocked(Book& book, const std::string& path,
                                                                 nlohmann::json fixture) {
    if (!fixture.is_object()) fixture = nlohmann::json::object();
    if (path == "shop/limitlist") {
        if (fixture.contains("list") && fixture["list"].is_array()) {
            for (nlohmann::json& entry : fixture["list"]) {
                const auto offer = book.offers.find(entry.is_object() ? shopFigure(entry.value("f_id", nlohmann::json())) : -1);
                if (offer != book.offers.end()) entry["f_count"] = std::to_string(offer->second.stock);
            }
        }
        return fixture;
    }
    if (path != "shop/buyitem") return fixture;

    // What the goods bought (charged by the goods book) bring.
    const nlohmann::json boxes = fixture.value("boxes", nlohmann::json::object());
    // The boxes were copied above, so the reply can drop them and carry just the one bought.
    fixture.erase("boxes");
    const int id = shopFigureOf(fixture, "f_id");
    std::string msg = "购买成功";
    switch (id) {
        case 7:
        case 8:
        case 9: {
            const std::string key = std::to_string(id);
            fixture["list"] = boxes.is_object() && boxes.contains(key) ? boxes[key] : nlohmann::json::array();
            break;
        }
        case 10:
            fixture["f_energy"] = std::to_string(book.maxEnergy);
            msg = "体力已回满";
            break;
        case 11:
            fixture["f_power"] = std::to_string(book.maxPower);
            msg = "精力已回满";
            break;
        case 12:
            // The raised limit stays in the book, so purchases add up: from 50, the first gives 55
            // and the second 60.
            book.maxCard += kShopLimitStep;
            fixture["f_maxcard"] = std::to_string(book.maxCard);
            msg = "将星上限增加至" + std::to_string(book.maxCard);
            break;
        case 13:
            book.maxFriend += kShopLimitStep;
            fixture["f_maxfriend"] = std::to_string(book.maxFriend);
            msg = "好友上限增加至" + std::to_string(book.maxFriend);
            break;
        default: break;
    }
    fixture["msg"] = msg;
    return fixture;
}

// Looks the zone up without bookOf, so a login never starts a book. Maximum energy and power are
// left out because no purchase changes them.
nlohmann::json ShopBook::withPlayer(const std::string& zone, nlohmann::json payload) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = books_.find(zone);
    if (found == books_.end() || !payload.is_object() || !payload.contains("player") ||
        !payload["player"].is_object()) {
        return payload;
    }
    const Book& book = found->second;
    nlohmann::json& player = payload["player"];
    player["f_pve_score"] = std::to_string(book.pveScore);
    player["f_maxcard"] = std::to_string(book.maxCard);
    player["f_maxfriend"] = std::to_string(book.maxFriend);
    return payload;
}

void ShopBook::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
}

}  // namespace devserver
