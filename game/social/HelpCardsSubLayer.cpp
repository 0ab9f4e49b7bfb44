/*
 * Fills HelpAlbumGrid with the cards of one class. The class is read from KWUC again for every
 * query, so helpViewJob has to stay unchanged while the page is in use.
 */
#include "game/social/HelpCardsSubLayer.h"

#include "engine/core/base/ZTText.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"

int HelpCardsSubLayer::job() { return ztIntValue(KWUC::sharedKWUC()->helpViewJob()); }

HelpCardsSubLayer* HelpCardsSubLayer::layer() { return ztCreate<HelpCardsSubLayer>(ZT_INIT(init)); }

bool HelpCardsSubLayer::init() {
    // The title frame takes the stored text as it is: "13" gives "HelpCardsJobTitle13".
    return initWithAlbum({.sheetProbe = "HelpItemsTip",
                          .title = "HelpCardsJobTitle" + KWUC::sharedKWUC()->helpViewJob(),
                          .tallShift = 20,
                          .gridTopFollowsArea = true,
                          .arrowAtStart = true,
                          .returnTo = "HelpCardsLayer",
                          .pageView = "HelpCardsSubLayer"});
}

HelpCardsSubLayer::~HelpCardsSubLayer() { KWUC::sharedKWUC()->setHelpViewJob("1"); }

void HelpCardsSubLayer::smallCardClick(SmallCard* /*card*/) {}

// Has to count the same class that albumRows reads, or the page count would not fit the rows.
int HelpCardsSubLayer::albumCount() { return SqlMan::sharedSqlMan()->countHeroAlbumByJob(job()); }

nlohmann::json HelpCardsSubLayer::albumRows(int page, int limit) {
    return SqlMan::sharedSqlMan()->getHeroAlbumLimitRowsByJob(job(), page, limit);
}

// loadPage calls this for each new card before placing it in the scroll view.
void HelpCardsSubLayer::setUpCard(SmallCard* card) {
    card->setParentLayer(myScrollView());
    card->setBigCardTrigger(KWUC::sharedKWUC()->rootLayer());
    card->setParentCommander(this);
}
