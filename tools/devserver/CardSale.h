#pragma once
// Selling cards for silver, dissolving cards into essence and summoning cards
// from their souls, as the stand-in server keeps them for the fixture player
// of each zone. The cards are the zone's cards as CardPages keeps them (a
// card sold or dissolved leaves every card list; a summoned card joins them);
// the essence starts from the login fixture's "f_ucard_blocks", and a later
// "qr/login" of the zone reports it as it stands (withPurse). The silver is
// the goods book's (Goods.h), which the login reports likewise.
//
// Cards of either team (as the login reports the teams) are never offered.
//  - "list/salelist" ("page", "type" as "list/list"): the zone's cards that
//    are neither locked nor in a team, paged with the fixture's "per_page";
//    "type" "1" to "4" keeps the cards of that star, "5" orders newest first.
//  - "card/selectsale": "list", the offered cards of star 1 and 2 that are no
//    experience cards (static ids 992 to 997), at most one page's worth.
//  - "card/sale" ("sale": the cards' "f_player_card_id"s, each followed by a
//    comma, "5,9,"): every id must be an offered card and none may come twice;
//    the cards go and the silver grows by their prices, as the client counts
//    its total: "f_price_base" of the fixture's "prices" table, plus level x
//    (base / 10) with the division cut first, x 0.85 for a card of the
//    player's camp, x 0.88 for camp 3, cut (the base alone for 992 to 997).
//    Reply: "f_get_gold", "f_gold".
//  - "blocks/SplitList" ("page"): the zone's cards outside the teams that
//    give essence ("f_get_blocks" of the fixture's "blocks" table above 0),
//    each with its "f_get_blocks", locked ones included (the client refuses
//    them).
//  - "blocks/split" ("split": one "f_player_card_id"): a card of that list
//    that is not locked goes and its essence is added. Reply:
//    "f_get_ucard_blocks", "f_ucard_blocks".
//  - "blocks/list" ("page"): the zone's soul entries ("f_system_card_id",
//    "f_card_level", "f_count" (the souls collected, which the client reads
//    as the record's "f_blocks"), "f_need_blocks", "f_use_jingyuan"), started
//    from the fixture's "souls".
//  - "blocks/unite" ("unite": a static card id of the soul list; "type": "1"
//    to spend essence first, "" for souls first): the missing part of
//    "f_need_blocks" comes from the other, essence at most "f_use_jingyuan";
//    the souls and the essence spent go, and a new card of level 1 joins the
//    zone. Reply: "f_ucard_blocks", "f_player_card_id".
// A malformed text or an id the call may not use is refused with
// {"r":0,"m","c"}: "LIST_BAD_PAGE" for a page, "SALE_INVALID", "SPLIT_INVALID",
// "UNITE_INVALID", and "UNITE_SHORT" ("魂魄未集齐") when the souls and the
// essence allowed do not reach the need.
//
// Thread-safe: the server's connections call it from their own threads. It
// calls CardPages while holding its own lock (never the other way round).

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "tools/devserver/CardPages.h"
#include "tools/devserver/Goods.h"
#include "tools/devserver/Paging.h"

namespace devserver {

class CardSale {
public:
    // What the book reads of the other fixtures and books for one call.
    struct Context {
        CardPages* cards = nullptr;  // the zone's cards
        nlohmann::json cardFixture;  // the fixture of "list/list"
        nlohmann::json login;        // the zone's login payload, its teams as they stand
        nlohmann::json tables;       // the fixture of "card/sale" ("prices", "blocks")
        nlohmann::json souls;        // the fixture of "blocks/list"
        GoodsBook* goods = nullptr;  // the zone's silver
    };

    // Whether the path is one the book answers.
    static bool handles(const std::string& path);
    // The payload of the call (its fixture gives "per_page"), or the refusal.
    std::variant<nlohmann::json, ListRefusal> answer(const std::string& zone, const std::string& path,
                                                     const nlohmann::json& params, const nlohmann::json& payload,
                                                     const Context& context);
    // A login payload with the zone's essence, once the book started.
    nlohmann::json withPurse(const std::string& zone, nlohmann::json login);
    // Forgets every zone.
    void reset();

    // The sale price of a card entry as the client's total counts it: `prices`
    // maps static ids to {"f_price_base", "f_camp"}; `camp` the player's.
    static long long priceOf(const nlohmann::json& entry, const nlohmann::json& prices, int camp);

private:
    struct Purse {
        bool started = false;
        long long essence = 0;
        std::vector<nlohmann::json> souls;
        bool soulsStarted = false;
        int summoned = 0;
    };

    Purse& purseOf(const std::string& zone, const Context& context);
    // The silver is the goods book's.
    std::variant<nlohmann::json, ListRefusal> sale(const std::string& zone, const nlohmann::json& params,
                                                   const Context& context);
    std::variant<nlohmann::json, ListRefusal> split(const std::string& zone, const nlohmann::json& params,
                                                    const Context& context, Purse& purse);
    std::variant<nlohmann::json, ListRefusal> unite(const std::string& zone, const nlohmann::json& params,
                                                    const Context& context, Purse& purse);

    std::mutex mutex_;
    std::map<std::string, Purse> purses_;
};

}  // namespace devserver
