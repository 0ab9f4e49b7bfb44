#pragma once
// The item shop and the limited exchange of the fixture player, as the
// stand-in server keeps them between calls: one book per zone, started from
// the login fixture's player and the exchange's list on its first call, and
// forgotten by /__reset. The spirit stones stay the goods book's (Goods.h),
// which charges every "shop/buyitem" before this book sees it.
//  - "shop/itemlist": the fixture's list of the item shop as it stands;
//  - "shop/buyitem" (charged already): what the goods bring: the box's
//    contents in "list" (goods 7 the items, 8 a treasure, 9 a formation, from
//    the fixture's "boxes"), full energy (10) or power (11) from the player's
//    caps, 5 more cards (12) or friends (13) kept for later logins, and "msg";
//  - "shop/limitlist": the fixture's offers, each "f_count" the stock left;
//  - "shop/buylimit" ("buy" = an offer's "f_id"): one of the stock, paid in
//    the offer's "f_currency": 1 spirit stones, 2 silver (both the goods
//    book's), 11 trial points; refused for an offer not listed or sold out, for too
//    little of the currency, and for offers paid in items (none held here);
//    the answer carries the player's "f_money", "f_gold" and "f_pve_score".
// A login of the zone reports the book's trial points and limits.
// Refusals are {"r":0,"m","c"} as the game server's.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "tools/devserver/Goods.h"

namespace devserver {

class ShopBook {
public:
    static bool handles(const std::string& path);

    // The payload of the call, made from its fixture and the zone's book, or
    // the refusal. `fixtureOf` reads another path's fixture; the goods book
    // holds the spirit stones and the silver.
    template <class FixtureOf>
    std::variant<nlohmann::json, GoodsRefusal> answer(const std::string& zone, const std::string& path,
                                                      const nlohmann::json& params, nlohmann::json fixture,
                                                      GoodsBook& goods, FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        Book& book = bookOf(zone, fixtureOf("qr/login"), fixtureOf("shop/limitlist"));
        if (path == "shop/buylimit") {
            Offer* offer = offerOf(book, params);
            if (!offer) return GoodsRefusal{"GOODS_INVALID", "没有这件商品"};
            if (offer->stock < 1) return GoodsRefusal{"SOLD_OUT", "已经兑换完了"};
            if (offer->currency == kPremium && !goods.takeMoney(zone, offer->price, fixtureOf)) {
                return GoodsRefusal{"MONEY_SHORT", "灵石不足"};
            }
            const nlohmann::json login = fixtureOf("qr/login").value_or(nlohmann::json());
            auto paid = pay(book, *offer, std::move(fixture), SilverPurse{goods, zone, login});
            if (auto* payload = std::get_if<nlohmann::json>(&paid)) {
                (*payload)["f_money"] = std::to_string(goods.money(zone, fixtureOf));
            }
            return paid;
        }
        return answerLocked(book, path, std::move(fixture));
    }

    // The zone's trial points, and taking some of them for another book's
    // sale (the card lottery): false, nothing taken, when the zone holds fewer.
    template <class FixtureOf>
    int pveScore(const std::string& zone, FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        return bookOf(zone, fixtureOf("qr/login"), fixtureOf("shop/limitlist")).pveScore;
    }
    template <class FixtureOf>
    bool takePveScore(const std::string& zone, int amount, FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        Book& book = bookOf(zone, fixtureOf("qr/login"), fixtureOf("shop/limitlist"));
        if (amount < 0 || book.pveScore < amount) return false;
        book.pveScore -= amount;
        return true;
    }

    // A login's payload with the zone's trial points and limits, once
    // the zone has a book.
    nlohmann::json withPlayer(const std::string& zone, nlohmann::json payload);

    void reset();

private:
    static constexpr int kPremium = 1;

    struct Offer {
        int price = 0;
        int currency = 0;
        int stock = 0;
    };
    struct Book {
        int pveScore = 0;
        int maxCard = 0;
        int maxFriend = 0;
        int maxEnergy = 0;
        int maxPower = 0;
        std::map<int, Offer> offers;
    };

    Book& bookOf(const std::string& zone, const std::optional<nlohmann::json>& login,
                 const std::optional<nlohmann::json>& offers);
    // The offer named by "buy", or null.
    static Offer* offerOf(Book& book, const nlohmann::json& params);
    // One of the offer's stock, paid in silver (the goods book's, started
    // from the login) or trial points (spirit stones are taken by the
    // caller); the payload with the player's figures.
    static std::variant<nlohmann::json, GoodsRefusal> pay(Book& book, Offer& offer, nlohmann::json fixture,
                                                          const SilverPurse& silver);
    std::variant<nlohmann::json, GoodsRefusal> answerLocked(Book& book, const std::string& path,
                                                            nlohmann::json fixture);

    std::mutex mutex_;
    std::map<std::string, Book> books_;
};

}  // namespace devserver
