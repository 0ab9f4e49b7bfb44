/*
 * Keeps each zone's goods, shop money, packed fish and new nickname between calls and rewrites the
 * fixtures' replies to match. A zone's book is filled from the fixtures once, by bookOf, and is
 * the authority from then on; answerLocked checks a call, changes the book and patches the reply,
 * handing the bag calls to answerBag. Refusals come before the book is charged, so a refused call
 * costs nothing. Silver is a separate balance per zone, opened from the login payload on first
 * use. The silver methods, withNick and reset take the mutex themselves, while bookOf, silverOf
 * and the answering methods do not.
 */
#include "tools/devserver/Goods.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "tools/devserver/Paging.h"
#include "tools/devserver/PlayerCreate.h"

namespace devserver {

namespace {

// Goods ids used up by the calls below: one each for a stage reset and a rename, and one of the
// two boxes for packing a fish.
constexpr int kResetGoods = 29;
constexpr int kRenameGoods = 27;
constexpr int kCheaperBox = 14;
constexpr int kAdvancedBox = 16;
constexpr std::size_t kRenameMaxNickCharacters = 12;
// How long a packed fish stays fresh when nothing says otherwise: a week.
constexpr int kPackedFishFreshSeconds = 604800;

// A path listed here needs its own branch in answerLocked or answerBag. One that matches no branch
// in answerLocked falls through to the fish handling at its end and marks the fish as dealt with.
constexpr std::array<const char*, 9> kGoodsPaths = {"item/allgoods",   "shop/buyitem",     "item/reset",
                                               "item/used",       "player/changenick", "activity/eatfish",
                                               "activity/packfish", "item/usedList",   "item/eatfish"};

// Only text is accepted. A parameter sent as a JSON number reads as "", which decimal then turns
// into -1.
std::string textParam(const nlohmann::json& params, const char* key) {
    if (!params.is_object() || !params.contains(key) || !params[key].is_string()) return {};
    return params[key].get<std::string>();
}

// A whole number of 1 to 9 digits written as text, or -1.
int decimal(const std::string& text) {
    // Nine digits at most keep the value within an int: 999999999 fits, while ten digits might not
    // and would make stoi throw.
    if (text.empty() || text.size() > 9) return -1;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::stoi(text);
}

// A figure of a fixture: a number or decimal text; -1 when it is neither.
int figure(const nlohmann::json& value) {
    // A negative number passes through unchanged, so callers test for a value below 0 or clamp it
    // rather than compare with -1.
    if (value.is_number_integer()) return value.get<int>();
    if (value.is_string()) return decimal(value.get<std::string>());
    return -1;
}

GoodsRefusal noGoods() { return {"GOODS_NONE", "道具数量不足"}; }

// A text of a fixture: a string, or a whole number written out; "" otherwise.
std::string goodsText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    return {};
}

// The seconds until `then`, rounded up (a fish in its last second is still fresh); 0 once it has passed.
int goodsSecondsUntil(GoodsBook::Clock::time_point then, GoodsBook::Clock::time_point now) {
    if (then <= now) return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(then - now).count();
    // Adding 999 before the division rounds up: 1500 ms gives 2499 / 1000 = 2, and 1000 ms gives
    // 1.
    return static_cast<int>((left + 999) / 1000);
}

}  // namespace

bool GoodsBook::handles(const std::string& path) {
    return std::find(kGoodsPaths.begin(), kGoodsPaths.end(), path) != kGoodsPaths.end();
}

// The fixtures matter only on a zone's first call; after that the stored book comes back and the
// arguments are ignored until a reset. The three lists are read in a fixed order, goods, bag, shop
// list, because earlier entries take precedence over later ones.
GoodsBook::Book& GoodsBook::bookOf(const std::string& zone, const std::optional<nlohmann::json>& goods,
                                   const std::optional<nlohmann::json>& shop,
                                   const std::optional<nlohmann::json>& shopList,
                                   const std::optional<nlohmann::json>& bag) {
    auto found = books_.find(zone);
    if (found != books_.end()) return found->second;
    Book& book = books_[zone];
    if (goods && goods->is_object() && goods->contains("list") && (*goods)["list"].is_array()) {
        for (const nlohmann::json& entry : (*goods)["list"]) {
            if (!entry.is_object()) continue;
            const int id = figure(entry.value("f_id", nlohmann::json()));
            if (id < 0) continue;
            // An unreadable or missing figure is -1 and is stored as 0, so counts and prices start
            // at zero or more.
            book.counts[id] = std::max(0, figure(entry.value("f_count", nlohmann::json())));
            book.prices[id] = std::max(0, figure(entry.value("f_price", nlohmann::json())));
        }
    }
    // Goods of the bag that the shop does not sell, and the fish packed before.
    if (bag && bag->is_object() && bag->contains("entries") && (*bag)["entries"].is_array()) {
        const Clock::time_point now = Clock::now();
        for (const nlohmann::json& entry : (*bag)["entries"]) {
            if (!entry.is_object()) continue;
            const int id = figure(entry.value("f_id", nlohmann::json()));
            const int fish = figure(entry.value("f_fish_id", nlohmann::json()));
            // A bag entry with a fish id becomes a packed fish with its own expiry time and is not
            // added to the counts. Its "f_id" is kept as the goods id to show.
            if (id >= 0 && fish >= 1) {
                const int fresh = figure(entry.value("f_rest_time", nlohmann::json()));
                book.packed.push_back(
                    {fish, id, now + std::chrono::seconds(fresh >= 1 ? fresh : kPackedFishFreshSeconds), {}, true});
                // Holding the highest id seen keeps new fish apart from the fixture's: after ids 3
                // and 7, the next fish packed gets 8.
                book.lastFishId = std::max(book.lastFishId, fish);
                continue;
            }
            // The count read from the goods list wins over the bag's for the same id.
            if (id < 0 || book.counts.count(id)) continue;
            book.counts[id] = std::max(0, figure(entry.value("f_count", nlohmann::json())));
        }
    }
    // The item shop's goods: bought here, kept with their price.
    if (shopList && shopList->is_object() && shopList->contains("list") && (*shopList)["list"].is_array()) {
        for (const nlohmann::json& entry : (*shopList)["list"]) {
            if (!entry.is_object()) continue;
            const int id = figure(entry.value("f_id", nlohmann::json()));
            if (id < 0 || book.prices.count(id)) continue;
            // emplace leaves an existing count alone, so goods the bag already holds keep their
            // number and only gain a price. Were this list read before the bag, the 0 set here
            // would make the bag's count be skipped.
            book.counts.emplace(id, 0);
            book.prices[id] = std::max(0, figure(entry.value("f_price", nlohmann::json())));
        }
    }
    if (shop && shop->is_object()) book.money = std::max(0, figure(shop->value("f_money", nlohmann::json())));
    return book;
}

std::variant<nlohmann::json, GoodsRefusal> GoodsBook::answerLocked(Book& book, const std::string& path,
                                                                   const nlohmann::json& params, nlohmann::json fixture,
                                                                   const std::optional<nlohmann::json>& bag,
                                                                   Clock::time_point now) {
    // Later lines write fields by key, which throws on JSON that is an array or a plain value, so
    // anything else is replaced by an empty object.
    if (!fixture.is_object()) fixture = nlohmann::json::object();
    if (path == "item/usedList" || path == "item/used" || path == "item/eatfish") {
        return answerBag(book, path, params, std::move(fixture),
                         bag && bag->is_object() ? *bag : nlohmann::json::object(), now);
    }
    // Takes one piece of the goods, or returns false and changes nothing when none is left.
    // Callers run it after their other checks, because nothing gives the piece back.
    auto useOne = [&book](int id) {
        auto count = book.counts.find(id);
        if (count == book.counts.end() || count->second < 1) return false;
        --count->second;
        return true;
    };

    if (path == "item/allgoods") {
        if (fixture.contains("list") && fixture["list"].is_array()) {
            for (nlohmann::json& entry : fixture["list"]) {
                if (!entry.is_object()) continue;
                const auto count = book.counts.find(figure(entry.value("f_id", nlohmann::json())));
                // Goods unknown to the book keep the count the fixture has.
                if (count != book.counts.end()) entry["f_count"] = std::to_string(count->second);
            }
        }
        return fixture;
    }
    if (path == "shop/buyitem") {
        const int id = decimal(textParam(params, "buy"));
        // Unreadable text gives -1, which is not a stored id, so it is refused here as an unknown
        // product.
        const auto price = book.prices.find(id);
        if (price == book.prices.end()) return GoodsRefusal{"GOODS_INVALID", "没有这件商品"};
        // Having exactly the price is enough: 30 money buys goods at 30 and leaves 0. This test
        // keeps the money from going negative.
        if (book.money < price->second) return GoodsRefusal{"MONEY_SHORT", "灵石不足"};
        book.money -= price->second;
        ++book.counts[id];
        fixture["f_money"] = std::to_string(book.money);
        fixture["f_id"] = std::to_string(id);
        return fixture;
    }
    if (path == "item/reset") {
        if (decimal(textParam(params, "type")) < 0 || decimal(textParam(params, "stage_id")) < 0) {
            return GoodsRefusal{"PARAM_INVALID", "参数错误"};
        }
        if (!useOne(kResetGoods)) return noGoods();
        return fixture;
    }
    if (path == "player/changenick") {
        const std::string nick = textParam(params, "nick");
        if (!acceptableNick(nick, kRenameMaxNickCharacters)) return GoodsRefusal{"NICK_INVALID", "昵称不合法"};
        // The fixture's "taken" list holds the names in use and is compared exactly. It serves
        // only this check and is erased before the reply goes out.
        if (fixture.contains("taken") && fixture["taken"].is_array()) {
            for (const nlohmann::json& taken : fixture["taken"]) {
                if (taken.is_string() && taken.get<std::string>() == nick) {
                    return GoodsRefusal{"NICK_TAKEN", "昵称已被使用"};
                }
            }
        }
        if (!useOne(kRenameGoods)) return noGoods();
        fixture.erase("taken");
        // Remembered so that withNick can put the new name into later payloads.
        book.nick = nick;
        fixture["f_nick"] = nick;
        return fixture;
    }
    // The fish: eaten or packed once; a packed one goes into the bag.
    if (book.fishDealt) return GoodsRefusal{"FISH_DEALT", "鱼已经处理过了"};
    if (path == "activity/packfish") {
        const std::string type = textParam(params, "type");
        if (type != "0" && type != "1") return GoodsRefusal{"PARAM_INVALID", "参数错误"};
        const int box = type == "1" ? kAdvancedBox : kCheaperBox;
        if (!useOne(box)) return noGoods();
        const nlohmann::json shelfLife = fixture.value("shelf_life", nlohmann::json::object());
        // The shelf life is looked up by the box type sent, "0" or "1". A missing, unreadable or
        // zero figure falls back to the packed fish default below.
        const int fresh = shelfLife.is_object() ? figure(shelfLife.value(type, nlohmann::json())) : -1;
        const nlohmann::json energies = fixture.value("energy", nlohmann::json::object());
        const nlohmann::json byKind =
            energies.is_object() ? energies.value(type, nlohmann::json::object()) : nlohmann::json::object();
        // The energy is found by box type and then by the kind of the catch. With {"1": {"2":
        // "30"}}, type "1" and kind "2" give "30". A missing step leaves the text empty, and
        // eating the fish later then shows the fixture's own figure.
        const std::string energy = byKind.is_object() && !book.catchKind.empty()
                                       ? goodsText(byKind.value(book.catchKind, nlohmann::json()))
                                       : std::string();
        // The last field marks the fish as packed here, not read from the fixture, so the bag list
        // appends a row for it instead of looking for a fixture entry.
        book.packed.push_back({++book.lastFishId, box,
                               now + std::chrono::seconds(fresh >= 1 ? fresh : kPackedFishFreshSeconds), energy,
                               false});
        // Both tables are lookup data for this method and are kept out of the reply.
        fixture.erase("shelf_life");
        fixture.erase("energy");
    }
    // Set only after success, so a pack refused for a wrong type or a missing box can be tried
    // again. The kind of catch is cleared after the energy lookup above has used it.
    book.fishDealt = true;
    book.catchKind.clear();
    return fixture;
}

// The three bag calls share the book's counts and packed fish, while the bag fixture supplies the
// rows and the page size. Like answerLocked, it takes no lock.
std::variant<nlohmann::json, GoodsRefusal> GoodsBook::answerBag(Book& book, const std::string& path,
                                                                const nlohmann::json& params, nlohmann::json fixture,
                                                                const nlohmann::json& bag, Clock::time_point now) {
    const nlohmann::json none = nlohmann::json::array();
    const nlohmann::json& entries = bag.contains("entries") && bag["entries"].is_array() ? bag["entries"] : none;
    auto countOf = [&book](int id) {
        const auto count = book.counts.find(id);
        return count == book.counts.end() ? 0 : count->second;
    };
    // Spoilt fish leave the bag.
    std::erase_if(book.packed, [now](const PackedFish& fish) { return goodsSecondsUntil(fish.freshUntil, now) < 1; });
    // The row comes in by value: a fixture fish keeps the other fields of its entry, and a fish
    // packed here starts from an empty object.
    auto packedRow = [now](nlohmann::json row, const PackedFish& fish) {
        row["f_id"] = std::to_string(fish.goodsId);
        row["f_count"] = "1";
        row["f_fish_id"] = std::to_string(fish.fishId);
        row["f_rest_time"] = std::to_string(goodsSecondsUntil(fish.freshUntil, now));
        return row;
    };
    if (path == "item/usedList") {
        std::vector<nlohmann::json> held;
        for (const nlohmann::json& entry : entries) {
            if (!entry.is_object()) continue;
            const int fishId = figure(entry.value("f_fish_id", nlohmann::json()));
            if (fishId >= 1) {
                // The entry only gives the row's place and extra fields; the book decides whether
                // the fish is still there. One that was eaten or has spoilt is skipped.
                const auto fish = std::find_if(book.packed.begin(), book.packed.end(), [fishId](const PackedFish& f) {
                    return f.fromFixture && f.fishId == fishId;
                });
                if (fish != book.packed.end()) held.push_back(packedRow(entry, *fish));
                continue;
            }
            // The book's count replaces the entry's, and goods used up disappear from the list. An
            // entry without a readable id counts as 0.
            const int count = countOf(figure(entry.value("f_id", nlohmann::json())));
            if (count < 1) continue;
            nlohmann::json shown = entry;
            shown["f_count"] = std::to_string(count);
            held.push_back(std::move(shown));
        }
        for (const PackedFish& fish : book.packed) {
            if (!fish.fromFixture) held.push_back(packedRow(nlohmann::json::object(), fish));
        }
        // Paging comes after the filtering, so used-up goods leave no gaps in the pages.
        auto page = pageOf(held, params, perPageOf(bag));
        if (const ListRefusal* refusal = std::get_if<ListRefusal>(&page)) {
            return GoodsRefusal{refusal->code, refusal->message};
        }
        return std::get<nlohmann::json>(page);
    }
    if (path == "item/eatfish") {
        // A packed fish, eaten: it leaves the bag.
        const int fishId = decimal(textParam(params, "fish_id"));
        // Unreadable text gives -1, which the test for at least 1 keeps from matching.
        const auto fish = std::find_if(book.packed.begin(), book.packed.end(),
                                       [fishId](const PackedFish& f) { return fishId >= 1 && f.fishId == fishId; });
        if (fish == book.packed.end()) return noGoods();
        // Has to happen before the erase, which invalidates the iterator. Fish from the fixture
        // carry no energy of their own, so the reply's figure stays.
        if (!fish->energy.empty()) fixture["f_get_energy"] = fish->energy;
        book.packed.erase(fish);
        return fixture;
    }
    const int id = decimal(textParam(params, "goods_id"));
    // The second test also makes the decrement below start from at least 1.
    if (id < 0 || countOf(id) < 1) return noGoods();
    --book.counts[id];
    // The fixture's "goods" object may hold reply fields for single goods, keyed by the id as
    // text. They are copied out, the table is erased, and the fields are then laid over the common
    // ones, replacing those with the same key.
    nlohmann::json own = fixture.contains("goods") && fixture["goods"].is_object()
                             ? fixture["goods"].value(std::to_string(id), nlohmann::json::object())
                             : nlohmann::json::object();
    fixture.erase("goods");
    if (own.is_object()) fixture.update(own);
    return fixture;
}

// Leaves the payload alone when the zone has no book, no rename has happened or there is no
// "player" object.
nlohmann::json GoodsBook::withNick(const std::string& zone, nlohmann::json payload) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = books_.find(zone);
    if (found == books_.end() || !found->second.nick) return payload;
    if (payload.is_object() && payload.contains("player") && payload["player"].is_object()) {
        payload["player"]["f_nick"] = *found->second.nick;
    }
    return payload;
}

// The first use opens the balance from the login's "f_gold", clamped to 0 or more; later logins do
// not change it. The reference leads into shared state, so the caller must hold the mutex for as
// long as it is used.
long long& GoodsBook::silverOf(const std::string& zone, const nlohmann::json& login) {
    const auto found = silver_.find(zone);
    if (found != silver_.end()) return found->second;
    const nlohmann::json player =
        login.is_object() && login.contains("player") ? login["player"] : nlohmann::json::object();
    return silver_[zone] = std::max(0LL, entryFigure(player, "f_gold"));
}

long long GoodsBook::silver(const std::string& zone, const nlohmann::json& login) {
    std::lock_guard<std::mutex> lock(mutex_);
    return silverOf(zone, login);
}

bool GoodsBook::takeSilver(const std::string& zone, long long amount, const nlohmann::json& login) {
    std::lock_guard<std::mutex> lock(mutex_);
    long long& silver = silverOf(zone, login);
    // A negative amount is refused because subtracting it would add silver. An amount equal to the
    // balance passes and leaves 0.
    if (amount < 0 || silver < amount) return false;
    silver -= amount;
    return true;
}

long long GoodsBook::giveSilver(const std::string& zone, long long amount, const nlohmann::json& login) {
    std::lock_guard<std::mutex> lock(mutex_);
    long long& silver = silverOf(zone, login);
    // Zero and negative amounts change nothing, and the current balance is still returned.
    if (amount > 0) silver += amount;
    return silver;
}

nlohmann::json GoodsBook::withSilver(const std::string& zone, nlohmann::json payload) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Looks the zone up without opening a balance, so until silver is first asked for, taken or
    // given, the payload keeps its own "f_gold".
    const auto found = silver_.find(zone);
    if (found == silver_.end() || !payload.is_object() || !payload.contains("player") ||
        !payload["player"].is_object()) {
        return payload;
    }
    payload["player"]["f_gold"] = std::to_string(found->second);
    return payload;
}

// With both maps empty, the next use of a zone starts again from the fixtures and the login
// payload.
void GoodsBook::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
    silver_.clear();
}

}  // namespace devserver
