#include "game/adventure/RewardLayer.h"

#include <algorithm>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TopBar.h"

namespace {

// The layer the claim's overlay, the alerts and the toast go on: KWUC rootLayer,
// which outlives the page (the page itself when there is none).
ZTNode* rewardRootOf(RewardLayer* page) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? static_cast<ZTNode*>(root) : page;
}

}  // namespace

RewardLayer* RewardLayer::layer() { return ztCreate<RewardLayer>(ZT_INIT(init)); }

bool RewardLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::logPageView(this, "RewardLayer");
    const Helper* helper = Helper::sharedHelper();
    const float fix = helper->winSizeHFix();
    curListPoint_ = CGPointZero;
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(kScrollH + 2 * fix, this);
    scroller->setPosition(CGPointMake(0, helper->winSizeH() - 201 - fix));
    scroller->setContentHeight(307 + 2 * fix, true);
    scroller->setTypeUsed(2);
    loadPage();
    return true;
}

RewardLayer::~RewardLayer() { cleanItemList(); }

void RewardLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    ZTLayer::onExit();
}

void RewardLayer::loadPage() {
    ZTWeak<RewardLayer> weak(this);
    GameCall::send(rewardRootOf(this), kListPath, nlohmann::json::object(),
                   [weak](const nlohmann::json& payload) {
                       if (Ref<RewardLayer> page = weak.lock()) page->requestFinished(payload);
                   },
                   {.loading = GameCallOptions::Loading::Still, .action = "getList"});
}

void RewardLayer::requestFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    showPage(ztJsonMember(payload, "list"));
}

void RewardLayer::showPage(const nlohmann::json& entries) {
    cleanItemList();
    const nlohmann::json records =
        SqlMan::sharedSqlMan()->getTaskRows(entries.is_array() ? entries : nlohmann::json::array());
    // At least the list's height on the 4-inch screen, so that a short list starts at the top of its
    // area rather than under an empty band.
    const float fix = Helper::sharedHelper()->winSizeHFix();
    const float fill = fix > 1 ? kScrollH + 2 * fix : 0;
    contentHeight_ = std::max({kRowPitch * static_cast<float>(records.size()), kMinContentH, fill});
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->setContentHeight(contentHeight_, true);
    VKScrollView* view = scroller->scrollView();
    std::size_t i = 0;
    for (const nlohmann::json& record : records) {
        RewardItem* row = RewardItem::itemWithDict(record, RewardItem::kTask);
        if (!row) continue;
        const float w = row->contentSize().width;
        const float y = contentHeight_ - 43 - kRowPitch * static_cast<float>(i);
        row->setPosition(CGPointMake(w / 2 + 314, y));
        row->setParentCommander(this);
        row->setParentLayer(view);
        view->addChild(row);
        row->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.07f * static_cast<float>(i)),
                                            ZTMoveTo::actionWithDuration(0.1f, CGPointMake(w / 2 + 14, y))}));
        itemList_.emplace_back(row);
        ++i;
    }
    // The scroller ignores the first offset after it was sent to the top: the first list (and
    // every list during the tutorial) stays at its top, a list after a claim goes back to its place.
    if (KWUC::sharedKWUC()->needTeach() == 1) scroller->setContentOffsetGoTop();
    scroller->setContentOffset(curListPoint_);
    // A tutorial lesson waiting for the task list goes on.
    ScreenServices::shared().checkTutorial();
}

void RewardLayer::prizeClick(RewardItem* row) {
    if (!row || claiming_) return;
    const nlohmann::json& record = row->itemDict();
    if (ztJsonInt(ztJsonMember(record, "f_ret")) == 0) return;
    ZTWeak<RewardLayer> weak(this);
    claiming_ = true;
    const bool sent = GameCall::send(
        rewardRootOf(this), kPrizePath, {{"prize", ztJsonString(ztJsonMember(record, "f_id"))}},
        [weak](const nlohmann::json& payload) {
            Ref<RewardLayer> page = weak.lock();
            if (!page) return;
            page->claiming_ = false;
            // An error reply (already shown) changes nothing.
            if (payload.is_object()) page->getPrizeInfo(payload);
        },
        {.action = "getPrize", .replyWhenDealtWith = true},
        [weak] {
            if (Ref<RewardLayer> page = weak.lock()) page->claiming_ = false;
        });
    if (!sent) claiming_ = false;
}

void RewardLayer::getPrizeInfo(const nlohmann::json& payload) {
    switch (ztJsonInt(ztJsonMember(payload, "f_type"))) {
        case 8:
            TopBar::sharedTopBar()->addGoldTo(ztJsonInt(ztJsonMember(payload, "f_gold")), 2.0f);
            break;
        case 7:
            TopBar::sharedTopBar()->addMoneyTo(ztJsonInt(ztJsonMember(payload, "f_money")), 2.0f);
            break;
        default:
            break;
    }
    FoundationUI::shared().showToast(kDoneText, rewardRootOf(this));
    curListPoint_ = ScrollMan::sharedScrollMan()->getContentOffset();
    loadPage();
}

void RewardLayer::cleanItemList() {
    for (const Ref<RewardItem>& row : itemList_) {
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
    itemList_.clear();
}
