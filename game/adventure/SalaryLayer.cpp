/*
 * Runs a reward-exchange list as a loop of request, rebuild and reload. A list reply updates the
 * score, the header and the rows; an exchange reply rolls the award, stores the scroll offset and
 * asks for the list again. The end of the header's countdown enters the same loop. The page builds
 * its rows inside the shared scroller, so it must set that up before the first request and release
 * it on exit.
 */
#include "game/adventure/SalaryLayer.h"

#include <algorithm>
#include <optional>

#include "game/adventure/PvpNavBar.h"
#include "game/adventure/TrialRow.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"

SalaryLayer* SalaryLayer::layer() { return ztCreate<SalaryLayer>(ZT_INIT(init)); }

bool SalaryLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::logPageView(this, "SalaryLayer");
    const Helper* helper = Helper::sharedHelper();
    const float fix = helper->winSizeHFix();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(kScrollH + 2 * fix, this);
    scroller->setPosition(CGPointMake(0, helper->winSizeH() - 204 - fix));
    scroller->setContentHeight(300 + 2 * fix, true);
    scroller->setTypeUsed(2);
    // The bar must exist before loadPage, because requestFinished uses pvpNavBar_ without a null
    // check.
    pvpNavBar_ = PvpNavBar::loadWithType(PvpNavBar::kSalary, this);
    if (!pvpNavBar_) return false;
    addChild(pvpNavBar_);
    loadPage();
    return true;
}

void SalaryLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

void SalaryLayer::loadPage() {
    trial::call(this, kListPath, nlohmann::json::object(), &SalaryLayer::requestFinished,
                {.loading = GameCallOptions::Loading::Still, .action = "getList"});
}

void SalaryLayer::requestFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    const nlohmann::json& reward = ztJsonMember(payload, "f_reward");
    // An unreadable figure leaves the stored score as it was, while the header still gets the
    // reply's text.
    if (const std::optional<int> score = ztJsonFigure(reward)) KWUC::sharedKWUC()->setUserPvpScore(*score);
    // A next time of 0 or less becomes 600, while 45 stays 45.
    const int next = ztJsonInt(ztJsonMember(payload, "f_next_time"));
    pvpNavBar_->setNavInfo({{"f_reward", ztJsonString(reward)},
                            {"f_time", std::to_string(next < 1 ? kDefaultNextTime : next)}});
    showPage(ztJsonMember(payload, "list"));
}

void SalaryLayer::showPage(const nlohmann::json& entries) {
    cleanItemList();
    const nlohmann::json records =
        SqlMan::sharedSqlMan()->getPvpRewardRows(entries.is_array() ? entries : nlohmann::json::array());
    // Three rows need 3 * 86 = 258 points and get the minimum of 297; four rows get 344. Rows are
    // placed from the top of this height, so the scroller and layOutRows must be given the same
    // value.
    const float height = std::max(kRowPitch * static_cast<float>(records.size()), 297.0f);
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->setContentHeight(height, true);
    RewardItem::layOutRows(records, RewardItem::kExchange, height, scroller->scrollView(), this, itemList_);
    scroller->setContentOffset(curListPoint_);
}

void SalaryLayer::exchangeClick(RewardItem* row) {
    trial::call(this, kRewardPath, {{"reward_id", ztJsonString(ztJsonMember(row->itemDict(), "f_id"))}},
                &SalaryLayer::doReward, {.action = "doReward"});
}

void SalaryLayer::doReward(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    RewardItem::rollAward(payload);
    CloudTip::load(trial::requestLayer(this), this)->show(kDoneText);
    // The offset has to be read before the reload, since showPage removes the rows and then
    // scrolls to curListPoint_. Nothing else writes that field, so a reload by the timer also
    // returns to the last stored place.
    curListPoint_ = ScrollMan::sharedScrollMan()->getContentOffset();
    loadPage();
}

void SalaryLayer::doTimeUp(const std::string& tag) {
    // Countdowns with any other tag are ignored.
    if (tag == kHeaderTimer) loadPage();
}

void SalaryLayer::cleanItemList() { RewardItem::removeRows(itemList_); }
