#include "game/adventure/SalaryLayer.h"

#include <algorithm>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "game/adventure/PvpNavBar.h"
#include "game/adventure/TrialRow.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TopBar.h"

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
    pvpNavBar_ = PvpNavBar::loadWithType(PvpNavBar::kSalary, this);
    if (!pvpNavBar_) return false;
    addChild(pvpNavBar_);
    loadPage();
    return true;
}

SalaryLayer::~SalaryLayer() { cleanItemList(); }

void SalaryLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    ZTLayer::onExit();
}

void SalaryLayer::loadPage() {
    trial::call(this, kListPath, nlohmann::json::object(), &SalaryLayer::requestFinished,
                {.loading = GameCallOptions::Loading::Still, .action = "getList"});
}

void SalaryLayer::requestFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    const nlohmann::json& reward = ztJsonMember(payload, "f_reward");
    KWUC::sharedKWUC()->setUserPvpScore(ztJsonInt(reward));
    const int next = ztJsonInt(ztJsonMember(payload, "f_next_time"));
    pvpNavBar_->setNavInfo({{"f_reward", ztJsonString(reward)},
                            {"f_time", std::to_string(next < 1 ? kDefaultNextTime : next)}});
    showPage(ztJsonMember(payload, "list"));
}

void SalaryLayer::showPage(const nlohmann::json& entries) {
    cleanItemList();
    const nlohmann::json records =
        SqlMan::sharedSqlMan()->getPvpRewardRows(entries.is_array() ? entries : nlohmann::json::array());
    const float height = std::max(kRowPitch * static_cast<float>(records.size()), 297.0f);
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->setContentHeight(height, true);
    VKScrollView* view = scroller->scrollView();
    std::size_t i = 0;
    for (const nlohmann::json& record : records) {
        RewardItem* row = RewardItem::itemWithDict(record, RewardItem::kExchange);
        if (!row) continue;
        const float w = row->contentSize().width;
        const float y = height - 43 - kRowPitch * static_cast<float>(i);
        row->setPosition(CGPointMake(w / 2 + 314, y));
        row->setParentCommander(this);
        row->setParentLayer(view);
        view->addChild(row);
        row->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.07f * static_cast<float>(i)),
                                            ZTMoveTo::actionWithDuration(0.1f, CGPointMake(w / 2 + 14, y))}));
        itemList_.emplace_back(row);
        ++i;
    }
    scroller->setContentOffset(curListPoint_);
}

void SalaryLayer::exchangeClick(RewardItem* row) {
    trial::call(this, kRewardPath, {{"reward_id", ztJsonString(ztJsonMember(row->itemDict(), "f_id"))}},
                &SalaryLayer::doReward, {.action = "doReward"});
}

void SalaryLayer::doReward(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    switch (ztJsonInt(ztJsonMember(payload, "f_type"))) {
        case 8: TopBar::sharedTopBar()->addGoldTo(ztJsonInt(ztJsonMember(payload, "f_gold")), 2.0f); break;
        case 7: TopBar::sharedTopBar()->addMoneyTo(ztJsonInt(ztJsonMember(payload, "f_money")), 2.0f); break;
        default: break;
    }
    CloudTip::load(trial::requestLayer(this), this)->show(kDoneText);
    curListPoint_ = ScrollMan::sharedScrollMan()->getContentOffset();
    loadPage();
}

void SalaryLayer::doTimeUp(const std::string& tag) {
    if (tag == kHeaderTimer) loadPage();
}

void SalaryLayer::cleanItemList() {
    for (const Ref<RewardItem>& row : itemList_) {
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
    itemList_.clear();
}
