/*
 * Supplies the parts of a team strip, leaving it to the caller to add and place them: a place's x,
 * the card for a team row, and the two total texts read from the local database. Nothing is kept
 * between calls.
 */
#include "game/cards/TeamSlots.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/cards/SmallCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"

namespace teamslots {

float slotX(int order) {
    switch (order) {
        case 2: return -32;
        case 3: return 18;
        case 4: return 68;
        case 5: return 118;
        default: return -98;
    }
}

SmallCard* slotCard(const nlohmann::json& row) {
    // The limit is 1, so an id of 0 or a negative one counts as an empty place.
    const bool empty = ztJsonInt(ztJsonMember(row, "f_id")) < 1;
    const nlohmann::json placeholder = {{"f_scard_img", "card/s_card_add.png"},
                                        {"f_scard_md5", ""},
                                        {"f_scard_frame", "SCardFrame1"},
                                        {"f_scard_bg", "SCardBG1"}};
    SmallCard* card = SmallCard::loadCardWithDict(empty ? placeholder : row);
    // Must follow the loading: an empty place is drawn from the placeholder, and only then does
    // the team row take over as the card's record.
    if (card) card->setThisCardDict(row);
    return card;
}

Totals totals(int teamType) {
    SqlMan* sql = SqlMan::sharedSqlMan();
    const nlohmann::json sums = sql->getTeamCount(teamType);
    // A sum that reads as empty text becomes "0". With a player maximum of 60, a team sum of 35
    // gives "35/60" and an empty one "0/60".
    auto total = [&](const char* key) {
        const std::string text = ztJsonString(ztJsonMember(sums, key));
        return text.empty() ? std::string("0") : text;
    };
    return {fmt::format("{}/{}", total("f_totalLP"), sql->getPlayerMaxLP()), total("f_totalAP")};
}

}  // namespace teamslots
