/*
 * Loads the PvP ladder and shows it as a scrolling column of rows. init sets up the shared
 * scroller and the navigation bar, then loadPage asks for the list; requestFinished stores the
 * player's own figures in KWUC and builds the rows. The page is the commander of its rows, so
 * their presses arrive in prizeClick and pkClick. A challenge first records the opponent in KWUC
 * and asks the server, and checkFinished opens the line-up page or shows the refusal.
 */
#include "game/adventure/PvpListLayer.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "game/adventure/TrialRow.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"

PvpListLayer* PvpListLayer::layer() { return ztCreate<PvpListLayer>(ZT_INIT(init)); }

// The scroll manager is shared and outlives the page, so the page has to let go of it here and
// take down its own rows.
void PvpListLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

bool PvpListLayer::init() {
    if (!ZTLayer::init()) return false;
    PvpNavBar::loadSheets();
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    scrollH_ = kScrollH;
    setTouchEnabled(true);

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    scroller->setPosition(CGPointMake(0, winSizeH_ - 204 - winSizeHFix_));
    scroller->setContentHeight(300 + 2 * winSizeHFix_, true);
    scroller->setTypeUsed(2);

    pvpNavBar_ = PvpNavBar::loadWithType(PvpNavBar::kLadder, this);
    // Failing here makes init fail as a whole, so requestFinished can use pvpNavBar_ without a
    // check.
    if (!pvpNavBar_) return false;
    addChild(pvpNavBar_.get());
    ui::logPageView(this, kPageName);
    loadPage();
    return true;
}

void PvpListLayer::loadPage() { trial::call(this, kListPath, {}, &PvpListLayer::requestFinished, {.action = kListAction}); }

// A short list still gets the minimum height; past that the content grows by one kRowPitch per
// row.
float PvpListLayer::contentHeightFor(std::size_t rows) {
    return std::max(kRowPitch * float(rows), kMinContentHeight);
}

void PvpListLayer::requestFinished(const nlohmann::json& payload) {
    const nlohmann::json& list = ztJsonMember(payload, "list");
    if (!list.is_array()) return;
    // The old rows go only after the reply has proved to hold a list, so a bad reply leaves the
    // present ladder standing.
    cleanItemList();

    // The player's figures must be stored before the rows are built: each row compares its rank
    // with KWUC's userPvpRanking to decide whether its challenge button shows.
    const nlohmann::json& user = ztJsonMember(payload, "user");
    KWUC* kwuc = KWUC::sharedKWUC();
    // A figure the reply does not give stays as it is rather than drop to 0.
    if (const std::optional<int> ranking = ztJsonFigureOf(user, "f_ranking")) kwuc->setUserPvpRanking(*ranking);
    kwuc->setUserPvpTitle(ztJsonString(ztJsonMember(user, "f_title")));
    if (const std::optional<int> counts = ztJsonFigureOf(user, "f_pvp_counts")) kwuc->setUserPvpCounts(*counts);
    pvpNavBar_->setNavInfo(user);

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    const float height = contentHeightFor(list.size());
    scroller->setContentHeight(height, true);
    VKScrollView* view = scroller->scrollView();
    for (std::size_t i = 0; i < list.size(); ++i) {
        PvpListItem* row = PvpListItem::itemWithDict(list[i], this);
        if (!row) continue;
        if (row->uid() == kwuc->userID()) row->setSelf();
        const float width = row->contentSize().width;
        // Places are counted down from the top of the content: the first row sits 43 points below
        // it, each next one kRowPitch lower. The same height was given to the scroller above, so
        // the two must stay in step.
        const float y = height - 43 - kRowPitch * float(i);
        row->setPosition(CGPointMake(width / 2 + 315, y));
        row->setParentLayer(view);
        view->addChild(row);
        // Each row starts 300 points to the right of its place (315 against 15) and slides in. The
        // start is staggered by 0.03 seconds a row, so the row at index 10 sets off after 0.3
        // seconds and lands at 0.4.
        row->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.03f * float(i)),
                                            ZTMoveTo::actionWithDuration(0.1f, CGPointMake(width / 2 + 15, y))}));
        itemList_.emplace_back(row);
        if (i + 1 == list.size()) row->hideRope();
    }
}

void PvpListLayer::cleanItemList() {
    // The list is taken first: removing a row may end the last hold on it.
    std::vector<Ref<PvpListItem>> rows = std::move(itemList_);
    itemList_.clear();
    for (const Ref<PvpListItem>& row : rows) {
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
}

// Salary is opened only from the player's own row; a call with any other row, or with null, is
// ignored.
void PvpListLayer::prizeClick(PvpListItem* row) {
    if (!row || row->uid() != KWUC::sharedKWUC()->userID()) return;
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString("SalaryLayer"));
}

void PvpListLayer::pkClick(PvpListItem* row) {
    if (!row) return;
    KWUC* kwuc = KWUC::sharedKWUC();
    // The opponent and the fight background are stored before the check is sent, because
    // checkFinished gets only the reply and no longer knows which row was pressed. They stay set
    // when the server refuses.
    kwuc->setFightBG(ztJsonString(ztJsonMember(row->itemDict(), "f_bg")));
    kwuc->setPkUserID(row->uid());
    trial::call(this, kCheckPath, {}, &PvpListLayer::checkFinished, {.action = kCheckAction});
}

void PvpListLayer::checkFinished(const nlohmann::json& payload) {
    if (payload.is_null()) return;
    // Only an f_ret that reads "0" counts as a refusal, and its msg is shown as a tip. Any other
    // reply that is not null leads on to the line-up page.
    if (ztJsonString(ztJsonMember(payload, "f_ret")) == "0") {
        CloudTip::load(trial::requestLayer(this), this)->show(ztJsonString(ztJsonMember(payload, "msg")));
        return;
    }
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString("LineUpLayer"));
}
