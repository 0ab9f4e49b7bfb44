#pragma once
// The team strip as home and the PvP team page show it: five small cards in a
// row, the leader's place first, and the team's totals under them. A place
// without a card shows the empty-place picture; either way the card's record
// is the team row itself, so a tap reads the place's "f_is_master" and the
// screen opens the picker of that place.
//
// Main thread only.

#include <nlohmann/json_fwd.hpp>

#include <string>

class SmallCard;

namespace teamslots {

// The x of a place from the window's centre by its "f_order": 2 to 5, any
// other value the leader's place.
float slotX(int order);

// A new small card (autoreleased) of the team row: the joined card, or the
// empty-place picture when the row's "f_id" is below 1. Null when the view
// cannot be made.
SmallCard* slotCard(const nlohmann::json& row);

// The totals under the strip: "<LP of the team>/<the player's most LP>" and
// the team's attack. An unreadable database gives "0" figures.
struct Totals {
    std::string lp;
    std::string ap;
};
// teamType 1: the PvP team, any other value the stage team.
Totals totals(int teamType);

}  // namespace teamslots
