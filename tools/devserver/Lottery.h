#pragma once
// The card lottery of the fixture player, as the stand-in server keeps it
// between calls: one book per zone, started from the fixture of
// "lottery/getinfo" on its first call and forgotten by /__reset.
//  - "lottery/getinfo": the three costs of the fixture, the zone's spirit
//    stones ("f_money", the goods book's, Goods.h) and trial points
//    ("f_pve_score", the shop book's, ShopBook.h), and "lingshi": the free
//    draws taken ("f_count") of the fixture's "f_limit_count", whether one is
//    open now ("f_open" "1") and the seconds until the next opens
//    ("f_open_time", 0 while one is open);
//  - "lottery/byPveScore": one card for "f_lottery_a_need" trial points;
//    answers "list" and "f_pve_score";
//  - "lottery/byMoney": one card, free while a free draw is open (the free
//    draw then closes for the fixture's "free_interval" seconds once the
//    day's free draws are taken), else for "f_lottery_b_need" spirit stones;
//    answers "list", "f_open_time" and "f_money";
//  - "lottery/byMoney10": ten cards for "f_lottery_c_need" spirit stones;
//    answers "list" and "f_money".
// A free draw opening again starts a new count of free draws. The cards come
// from the draw's fixture "pool" ({"f_id", "f_star"} entries), in order and
// round again, each zone and draw keeping its place; each card drawn joins
// the zone's card lists (CardPages.h) at level 1, and the reply's "list"
// names it by "f_id" with its new "f_player_card_id". A draw the player
// cannot pay for is refused ("灵石不足" MONEY_SHORT, "仙羽不足" SCORE_SHORT)
// and changes nothing. Refusals are {"r":0,"m","c"} as the game server's.
//
// Thread-safe: the server's connections call it from their own threads; the
// goods, shop and card books it is handed are locked after this one.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "tools/devserver/CardPages.h"
#include "tools/devserver/Goods.h"
#include "tools/devserver/ShopBook.h"

namespace devserver {

class Lottery {
public:
    using FixtureOf = std::function<std::optional<nlohmann::json>(const std::string&)>;
    // What a call needs of the server: the books that hold the currencies and
    // the cards, the other paths' fixtures, and the clock in seconds.
    struct Context {
        GoodsBook* goods = nullptr;
        ShopBook* shop = nullptr;
        CardPages* cards = nullptr;
        FixtureOf fixtureOf;
        long long now = 0;
    };

    static bool handles(const std::string& path);

    // The payload of the call, made from its fixture and the zone's book, or
    // the refusal.
    std::variant<nlohmann::json, GoodsRefusal> answer(const std::string& zone, const std::string& path,
                                                      nlohmann::json fixture, const Context& context);

    void reset();

private:
    struct Book {
        int needA = 0;
        int needB = 0;
        int needC = 0;
        int freeUsed = 0;
        int freeLimit = 0;
        long long openAt = 0;  // when the next free draw opens
        long long freeInterval = 86400;
        std::map<std::string, std::size_t> drawn;  // path -> cards drawn from its pool
        long long gained = 0;
    };

    Book& bookOf(const std::string& zone, const Context& context);
    static void refresh(Book& book, long long now);
    static bool freeOpen(const Book& book, long long now);
    static nlohmann::json lingshiOf(const Book& book, long long now);
    // `count` cards from the path's pool, joined to the zone's cards.
    nlohmann::json drawCards(Book& book, const std::string& zone, const std::string& path,
                             const nlohmann::json& fixture, int count, const Context& context);

    std::mutex mutex_;
    std::map<std::string, Book> books_;
};

}  // namespace devserver
