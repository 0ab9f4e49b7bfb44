#pragma once
// The player's cards page by page, as the stand-in server answers
// "list/list", and their locks. The fixture (fixtures/list/list.json) holds
// the zone's whole card list, {"per_page": N, "cards": [entry...]}, each
// entry a server card entry with the card's "f_star" (1 to 5) and the time
// it was got ("f_time", seconds). The call's "type" picks and orders the
// cards:
//   "0" every card in the fixture's order; "1" to "4" only the cards of star
//   1 (white) to 4 (purple); "5" every card, newest first (ties in the
//   fixture's order).
// The reply is the page "page" of the cards picked, as Paging.h cuts it.
// "pages" and "rows" of the call are not read.
// A "page" that is no whole number from 1, or a "type" other than "0" to
// "5", is refused with {"r":0,"m","c":"LIST_BAD_PAGE"}.
//
// The card picker's lists answer the same way over the same cards (the
// fixture of "list/list"), each with its own page size (its fixture's
// "per_page"): the stage and PvP team's leader and members
// ("list/pvemonsterlist", "list/pvelist", "list/pvpmonsterlist",
// "list/pvplist"), the card to level up ("list/uplist"), the cards it may eat
// ("list/eatlist", which needs the card being levelled as a whole-number
// "select_id", else "LIST_BAD_PAGE"; the experience cards, static ids 992
// to 997, lead it when its fixture has "experience_first" 1), the card to
// evolve ("list/evlovelist")
// and the card to carry a treasure or a formation ("list/equiplist",
// "list/equipzhenfalist"). The client marks what may not be picked.
//
// "card/lock" ("lock": a "f_player_card_id") and "card/unlock" ("unlock":
// the same) lock and unlock one card of the zone: later pages show the card's
// "f_lock" as "1" or "0" (a card never locked shows its fixture's value). A
// call without a whole-number id is refused with "CARD_INVALID". Each zone
// keeps its locks until /__reset.
//
// Cards also leave and join a zone (sold, dissolved, summoned: CardSale.h):
// every list above then pages the zone's cards as they stand, the fixture's
// cards that are gone left out and the cards gained after them, in the order
// gained. Each zone keeps them until /__reset too.
//
// Thread-safe: the server's connections call it from their own threads.

#include "tools/devserver/Paging.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace devserver {

class CardPages {
public:
    // Whether the path is one this answers.
    static bool handles(const std::string& path);
    // The payload of the call, made from its fixture: the page it asks for,
    // with the zone's locks, or the lock call's own payload (the lock kept);
    // or the refusal. `cards`: the fixture of "list/list" (the picker's lists
    // page its cards).
    std::variant<nlohmann::json, ListRefusal> answer(const std::string& zone, const std::string& path,
                                                     const nlohmann::json& params, nlohmann::json payload,
                                                     const nlohmann::json& cards);
    // Whether the path is one of the picker's lists.
    static bool isPickerList(const std::string& path);
    // Forgets every zone's locks and every card gone or gained.
    void reset();

    // The zone's cards as they stand, in the order the lists page them, each
    // with its lock: `cards` is the fixture of "list/list".
    std::vector<nlohmann::json> zoneCards(const std::string& zone, const nlohmann::json& cards);
    // The cards of these ids leave the zone.
    void removeCards(const std::string& zone, const std::vector<std::string>& ids);
    // A new card joins the zone; its "f_player_card_id" is made here (above
    // every id of the fixture and of the cards gained before) and answered.
    std::string addCard(const std::string& zone, nlohmann::json entry, const nlohmann::json& cards);
    // The cards a list's "type" picks, in its order ("0" to "5", see above).
    static std::vector<nlohmann::json> pickByType(std::vector<nlohmann::json> cards, int type);
    // A card id as the calls write it (text or a number), as decimal text; "" for none.
    static std::string cardId(const nlohmann::json& value);

private:
    struct Changes {
        std::set<std::string> gone;          // "f_player_card_id"s
        std::vector<nlohmann::json> gained;  // entries, in the order gained
    };
    std::vector<nlohmann::json> zoneCardsLocked(const std::string& zone, const nlohmann::json& cards);

    std::mutex mutex_;
    // zone -> "f_player_card_id" -> locked
    std::map<std::string, std::map<std::string, bool>> locks_;
    std::map<std::string, Changes> changes_;
};

}  // namespace devserver
