#pragma once
// The goods, the purchases, the fish and the nick of the fixture player, as
// the stand-in server keeps them between calls: one book per zone (the zone
// has one fixture player), started from the fixtures on its first call and
// forgotten by /__reset.
//  - "item/allgoods": the fixture's "list" with each entry's "f_count" as the
//    book holds it;
//  - "shop/buyitem" ("buy" = a goods id of the list, or of the item shop's
//    list "shop/itemlist", whose prices are taken too): one more of the goods,
//    the price taken from the spirit stones ("f_money", started from the
//    fixture's "f_money"); refused without enough stones or for goods the
//    list does not sell;
//  - "item/reset" ("type", "stage_id": decimal text) uses one goods 29;
//    "item/used" ("goods_id") one of that goods; both refused without one;
//  - "player/changenick" ("nick": 1 to 12 characters, no control
//    characters, not only spaces, none of the fixture's "taken" nicks) uses
//    the rename goods 27; the new nick is the one a later "qr/login" of the
//    zone reports;
//  - "activity/eatfish" and "activity/packfish" ("type" "0": goods 14,
//    "1": goods 16, used up) deal with the catch once; a second is refused.
//    A packed catch goes into the bag as a packed fish of its own: a new
//    "f_fish_id", the box's goods id, fresh for the seconds of the fixture's
//    "shelf_life" by type (a week without one), worth the energy of its
//    "energy" by type and kind of fish;
//  - "item/usedList" (the bag's goods, paged as every list call): the entries
//    of its fixture ({"per_page", "entries": [{"f_id", "f_fish_id", ...}]})
//    that the book holds one or more of, each with "f_count" as the book
//    holds it; goods the shop list lacks start from the entry's "f_count".
//    An entry with an "f_fish_id" is a packed fish (fresh for its
//    "f_rest_time" seconds, a week when below 1), listed while it is held
//    and fresh with the seconds it stays fresh; the fish packed since follow
//    the entries, one row each ("f_count" 1). Spoilt fish leave the bag;
//  - "item/used" answers its fixture's figures with those of its "goods"
//    member for the goods used laid over (what the goods gave, a bonus's end);
//  - "item/eatfish" ("fish_id"): eats that packed fish, which leaves the bag
//    ("f_get_energy": what its packing promised, else the fixture's);
//    refused for a fish the bag does not hold (eaten or spoilt).
// The book also keeps the zone's silver for every book that pays or is paid
// in it (the limited exchange, the card sale, cultivation, the tasks' awards,
// the mail's attachments): started from the login fixture's "f_gold" when a
// book first uses it, and reported by a later login of the zone.
// Refusals are {"r":0,"m","c"} as the game server's.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace devserver {

struct GoodsRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

class GoodsBook {
public:
    using Clock = std::chrono::steady_clock;

    // Whether the path is one the book answers.
    static bool handles(const std::string& path);

    // The payload of the call, made from its fixture and the zone's book (the
    // book changed as the call says), or the refusal. `fixtureOf` reads the
    // fixture of another path (the book starts from "item/allgoods").
    template <class FixtureOf>
    std::variant<nlohmann::json, GoodsRefusal> answer(const std::string& zone, const std::string& path,
                                                      const nlohmann::json& params, nlohmann::json fixture,
                                                      FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        Book& book = bookOf(zone, fixtureOf("item/allgoods"), fixtureOf("shop/buyitem"), fixtureOf("shop/itemlist"),
                            fixtureOf("item/usedList"));
        return answerLocked(book, path, params, std::move(fixture), fixtureOf("item/usedList"), Clock::now());
    }

    // The zone's spirit stones, and taking some of them for another book's
    // sale (the limited exchange): false, nothing taken, when the zone holds
    // fewer than the amount.
    template <class FixtureOf>
    int money(const std::string& zone, FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        return bookOf(zone, fixtureOf("item/allgoods"), fixtureOf("shop/buyitem"), fixtureOf("shop/itemlist"),
                      fixtureOf("item/usedList")).money;
    }
    template <class FixtureOf>
    bool takeMoney(const std::string& zone, int amount, FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        Book& book = bookOf(zone, fixtureOf("item/allgoods"), fixtureOf("shop/buyitem"), fixtureOf("shop/itemlist"),
                            fixtureOf("item/usedList"));
        if (amount < 0 || book.money < amount) return false;
        book.money -= amount;
        return true;
    }

    // Adds spirit stones bought for real money (a recharge) or sent by another
    // book (a mail attachment); answers the new total.
    template <class FixtureOf>
    int giveMoney(const std::string& zone, int amount, FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        Book& book = bookOf(zone, fixtureOf("item/allgoods"), fixtureOf("shop/buyitem"), fixtureOf("shop/itemlist"),
                            fixtureOf("item/usedList"));
        if (amount > 0) book.money += amount;
        return book.money;
    }

    // A new catch of the fishing event (its "f_fish": "0" green, else red):
    // its fish may be eaten or packed once.
    template <class FixtureOf>
    void newCatch(const std::string& zone, const std::string& kind, FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        Book& book = bookOf(zone, fixtureOf("item/allgoods"), fixtureOf("shop/buyitem"), fixtureOf("shop/itemlist"),
                            fixtureOf("item/usedList"));
        book.fishDealt = false;
        book.catchKind = kind;
    }

    // The zone's silver; taking some of it (false, nothing taken, when the
    // zone holds less); adding some (nothing for an amount below 1), answering
    // the new total. `login` is the zone's login fixture, which starts it.
    long long silver(const std::string& zone, const nlohmann::json& login);
    bool takeSilver(const std::string& zone, long long amount, const nlohmann::json& login);
    long long giveSilver(const std::string& zone, long long amount, const nlohmann::json& login);
    // A login's payload with the zone's silver, once a book used it.
    nlohmann::json withSilver(const std::string& zone, nlohmann::json payload);

    // A login's payload with the zone's renamed nick, if any.
    nlohmann::json withNick(const std::string& zone, nlohmann::json payload);

    void reset();

private:
    // A fish packed in a box (goods 14 or 16), in the bag until eaten or spoilt.
    struct PackedFish {
        int fishId = 0;
        int goodsId = 0;
        Clock::time_point freshUntil{};
        std::string energy;        // what eating it gives; empty: the fixture's
        bool fromFixture = false;  // listed in the place of its fixture entry
    };

    struct Book {
        std::map<int, int> counts;
        std::map<int, int> prices;
        int money = 0;
        std::optional<std::string> nick;
        bool fishDealt = false;
        std::string catchKind;  // "f_fish" of the catch not yet dealt with
        std::vector<PackedFish> packed;
        int lastFishId = 0;
    };

    // The zone's book, started from the goods list, the purchase's fixture
    // (the stones) and the item shop's list (the prices of its goods).
    Book& bookOf(const std::string& zone, const std::optional<nlohmann::json>& goods,
                 const std::optional<nlohmann::json>& shop, const std::optional<nlohmann::json>& shopList,
                 const std::optional<nlohmann::json>& bag);
    std::variant<nlohmann::json, GoodsRefusal> answerLocked(Book& book, const std::string& path,
                                                            const nlohmann::json& params, nlohmann::json fixture,
                                                            const std::optional<nlohmann::json>& bag,
                                                            Clock::time_point now);
    // The bag's calls ("item/usedList", "item/used", "item/eatfish").
    std::variant<nlohmann::json, GoodsRefusal> answerBag(Book& book, const std::string& path,
                                                         const nlohmann::json& params, nlohmann::json fixture,
                                                         const nlohmann::json& bag, Clock::time_point now);

    // The zone's silver, started from the login's player on first use.
    long long& silverOf(const std::string& zone, const nlohmann::json& login);

    std::mutex mutex_;
    std::map<std::string, Book> books_;
    std::map<std::string, long long> silver_;
};

// One zone's silver in the goods book, as a book that pays or is paid in it
// sees it during one call (`login`: the zone's login fixture).
struct SilverPurse {
    GoodsBook& goods;
    const std::string& zone;
    const nlohmann::json& login;

    long long held() const { return goods.silver(zone, login); }
    bool take(long long amount) const { return goods.takeSilver(zone, amount, login); }
    long long give(long long amount) const { return goods.giveSilver(zone, amount, login); }
};

}  // namespace devserver
