/*
 * Supplies the shared album grid with the treasure album: init hands over the page's layout and
 * names, and two overrides fetch the count and the rows from the database.
 */
#include "game/social/HelpWeaponsLayer.h"

#include "game/foundation/db/SqlMan.h"

HelpWeaponsLayer* HelpWeaponsLayer::layer() { return ztCreate<HelpWeaponsLayer>(ZT_INIT(init)); }

bool HelpWeaponsLayer::init() {
    return initWithAlbum({.sheetProbe = "HelpMainTitle",
                          .title = "HelpWeaponsTitle",
                          .tallShift = -50,
                          .gridTopFollowsArea = false,
                          .arrowAtStart = false,
                          .returnTo = "HelpMainLayer",
                          .pageView = "HelpWeaponsLayer"});
}

int HelpWeaponsLayer::albumCount() { return SqlMan::sharedSqlMan()->countWeaponAlbum(); }

// Page and limit go through unchanged, so the query and the grid must number pages alike.
nlohmann::json HelpWeaponsLayer::albumRows(int page, int limit) {
    return SqlMan::sharedSqlMan()->getWeaponAlbumLimitRows(page, limit);
}

// No layer, trigger or commander: the card takes no part in a tap.
void HelpWeaponsLayer::setUpCard(SmallCard* /*card*/) {}
