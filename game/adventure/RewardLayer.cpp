#include "game/adventure/RewardLayer.h"

#include <algorithm>

#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/ScreenServices.h"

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

void RewardLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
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
    RewardItem::layOutRows(records, RewardItem::kTask, contentHeight_, scroller->scrollView(), this, itemList_);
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
    RewardItem::rollAward(payload);
    FoundationUI::shared().showToast(kDoneText, rewardRootOf(this));
    curListPoint_ = ScrollMan::sharedScrollMan()->getContentOffset();
    loadPage();
}

void RewardLayer::cleanItemList() { RewardItem::removeRows(itemList_); }
