/*
 * Supplies the shared album grid with the formation album; layout and return target are given once
 * in init, while count and rows are asked of the database whenever the grid calls the overrides.
 */
#include "game/social/HelpZhenFasLayer.h"

#include "game/foundation/db/SqlMan.h"

HelpZhenFasLayer* HelpZhenFasLayer::layer() { return ztCreate<HelpZhenFasLayer>(ZT_INIT(init)); }

bool HelpZhenFasLayer::init() {
    return initWithAlbum({.sheetProbe = "HelpMainTitle",
                          .title = "HelpZhenFasTitle",
                          .tallShift = -50,
                          .gridTopFollowsArea = false,
                          .arrowAtStart = false,
                          .returnTo = "HelpMainLayer",
                          .pageView = "HelpZhenFasLayer"});
}

int HelpZhenFasLayer::albumCount() { return SqlMan::sharedSqlMan()->countZhenfaAlbum(); }

// Page and limit are passed on as the grid gives them, with no check here.
nlohmann::json HelpZhenFasLayer::albumRows(int page, int limit) {
    return SqlMan::sharedSqlMan()->getZhenfaAlbumLimitRows(page, limit);
}

// No layer, trigger or commander: the card takes no part in a tap.
void HelpZhenFasLayer::setUpCard(SmallCard* /*card*/) {}
