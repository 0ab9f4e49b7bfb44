#pragma once
// The level-up and evolution of the player's cards as the stand-in server
// keeps them, consistent with what the client previews from its static
// tables:
//
// "card/upgrade" ("master": a "f_player_card_id"; "eat": the eaten cards'
// ids, each followed by a comma, 1 to 5 distinct cards of the zone other than
// the master) adds the eaten cards' experience to the master (each eaten card
// gives its level x its experience base, doubled for the experience cards of
// static ids 992 to 997, else x 1.5 for the player's camp or x 1.2 for camp
// 3, each truncated), sets its level to the highest whose threshold lies
// strictly below the new experience (at most its maximum level), takes the
// eaten cards away and charges the master's level x eaten cards x 100 silver.
// The level thresholds are the fixture database's t_card_levelup: 15 (l-1)^2
// + 35 (l-1) for experience type 1, x 6/5, x 3/2 and x 2 for types 2 to 4.
// A card never levelled up has its level's threshold as its experience.
//
// "card/need" ("need": the card) answers the materials of the card's
// evolution: a suit of items with the counts the player holds, or a number of
// copies of a card with the copies held. "card/evolve" ("evolve": the card)
// checks the materials and the silver, turns the card into its evolved form
// (the same level), uses one of each suit item (or the copies) and charges
// the silver.
//
// The static data (each card's experience type and base, camp and maximum
// level; each evolvable card's evolved form, cost and materials; the items
// held) come with the fixture of "card/upgrade" under "cards", "evolve" and
// "items" (left out of the replies); the player's camp starts from the login
// fixture's player. The silver is the goods book's (Goods.h).
//
// Refusals {"r":0,"m","c"}: "UPGRADE_INVALID" (a master, eaten card or card
// that is no card of the zone, or a bad "eat"), "UPGRADE_MAX" (the master at
// its maximum level), "UPGRADE_NO_GOLD" / "EVOLVE_NO_GOLD" (too little
// silver), "EVOLVE_NONE" (a card without an evolution), "EVOLVE_NO_ITEMS"
// (materials missing).
//
// The strengthening of the player's items: "weapon/upgrade" and
// "zhenfa/upgrade" ("master": a "f_player_weapon_id" / "f_player_zhenfa_id";
// "eat": 1 to 5 other treasures / formations of the zone, each id followed by
// a comma) and "skill/upgrade" ("master": the card whose skill it is; "eat":
// skill book item ids, each followed by a comma, within the books held). The
// odds are the client's preview: the materials' "f_get_odds" over the
// record's "f_upgrade_odds" (for a skill, the book experience of its level)
// x 100, at most 100; the stand-in decides without chance: an attempt whose
// odds reach 50 succeeds ("f_ret" 1; a treasure or formation becomes the
// record of its "f_get_id", a skill goes up one level), any other fails
// ("f_ret" 0). Either way the materials are used up and the record's level x
// materials x 10000 silver is charged ("f_gold"). Refusals: "UPGRADE_INVALID",
// "STRENGTHEN_MAX" (a record with "f_get_id" 0 or a skill at its maximum
// level), "STRENGTHEN_NO_GOLD". The static data come with each path's own
// fixture ("weapons" / "zhenfas" by system id, "skills" by skill id with
// "f_max_level", "books" by item id and "book_exp" by level; left out of the
// replies); the items held from "weapon/list", "zhenfa/list", "skill/list"
// and "list/itemList".
//
// The card lists (CardPages.h) show the book's changes: each entry gets its
// experience, its new level and static id, and eaten or used cards are left
// out. Each zone keeps its book until /__reset.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>

#include "tools/devserver/Goods.h"
#include "tools/devserver/Paging.h"

namespace devserver {

class Cultivation {
public:
    static bool handles(const std::string& path);
    static bool handlesStrengthen(const std::string& path);
    // The payload of the call, or its refusal. `staticData`: the fixture of
    // "card/upgrade"; `cards`: the fixture of "list/list"; `login`: the
    // fixture of "qr/login".
    std::variant<nlohmann::json, ListRefusal> answer(const std::string& zone, const std::string& path,
                                                     const nlohmann::json& params, nlohmann::json payload,
                                                     const nlohmann::json& staticData, const nlohmann::json& cards,
                                                     const nlohmann::json& login, GoodsBook& goods);
    // A strengthening call. `staticData`: the path's fixture; `held`: the
    // fixtures of "weapon/list", "zhenfa/list", "skill/list", "list/itemList".
    std::variant<nlohmann::json, ListRefusal> strengthen(const std::string& zone, const std::string& path,
                                                         const nlohmann::json& params, nlohmann::json payload,
                                                         const nlohmann::json& staticData,
                                                         const std::map<std::string, nlohmann::json>& held,
                                                         const nlohmann::json& login, GoodsBook& goods);
    // A card list page with the zone's changes laid over.
    nlohmann::json withChanges(const std::string& zone, nlohmann::json page, const nlohmann::json& staticData);
    void reset();

    // The threshold of a level for an experience type, as t_card_levelup holds it.
    static int expByLevel(int level, int expType);
    // The highest level whose threshold lies strictly below the experience (0 when none does).
    static int levelByExp(int exp, int expType);

private:
    struct Card {
        int level = 0;
        int exp = -1;  // -1: the level's threshold
        int systemId = 0;
    };
    struct Book {
        bool started = false;
        int camp = 1;
        std::map<std::string, Card> cards;  // "f_player_card_id" -> the card as it stands now
        std::set<std::string> gone;         // eaten or used up
        std::map<std::string, int> items;   // "f_item_id" -> count held
    };
    // The items that strengthening changes.
    struct Items {
        bool started = false;
        std::map<std::string, int> weapons;  // "f_player_weapon_id" -> system id
        std::map<std::string, int> zhenfas;  // "f_player_zhenfa_id" -> system id
        std::map<std::string, std::pair<int, int>> skills;  // "f_player_card_id" -> skill id, level
        std::map<std::string, int> books;    // item id -> count held
    };
    Book& bookOf(const std::string& zone, const nlohmann::json& staticData, const nlohmann::json& cards,
                 const nlohmann::json& login);
    std::variant<nlohmann::json, ListRefusal> upgrade(Book& book, const SilverPurse& silver, const nlohmann::json& params,
                                                      nlohmann::json payload,
                                                      const nlohmann::json& staticData);
    std::variant<nlohmann::json, ListRefusal> need(Book& book, const nlohmann::json& params, nlohmann::json payload,
                                                   const nlohmann::json& staticData);
    std::variant<nlohmann::json, ListRefusal> evolve(Book& book, const SilverPurse& silver, const nlohmann::json& params,
                                                     nlohmann::json payload,
                                                     const nlohmann::json& staticData);

    std::mutex mutex_;
    std::map<std::string, Book> books_;
    std::map<std::string, Items> items_;
};

}  // namespace devserver
