/*
 * Runs the mailbox: list_ asks for letters a page at a time through the sender set in init, the
 * reply goes back into takeReply, and the pagedList methods bring the results to the bar, the
 * arrows and the rows. Taps on a row return here as the mI... calls. Delete and collect share
 * sendRowCall, which lets one call run at a time through busy_, and a good reply reloads the list.
 * Network callbacks hold the screen weakly, since a reply can come after it has gone.
 */
#include "game/social/MessageLayer.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/ZTWeak.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TopBar.h"
#include "game/shell/WingSaber.h"
#include "game/social/FriendMsgBox.h"

namespace {

// Where the mailbox's calls put their overlay and alerts: the root layer,
// which outlives the screen.
ZTNode* messageRequestLayer(MessageLayer* screen) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    // Without a root layer the screen itself serves; the cast gives both branches one type.
    return root ? static_cast<ZTNode*>(root) : screen;
}

}  // namespace

MessageLayer* MessageLayer::layerOf(int viewMode) { return ztCreate<MessageLayer>(ZT_INIT(init, viewMode)); }
MessageLayer* MessageLayer::layerWithAll() { return layerOf(kAll); }
MessageLayer* MessageLayer::layerWithSys() { return layerOf(kSystem); }
MessageLayer* MessageLayer::layerWithFight() { return layerOf(kFight); }
MessageLayer* MessageLayer::layerWithFriend() { return layerOf(kFriend); }

void MessageLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

bool MessageLayer::init(int viewMode) {
    if (!ZTLayer::init()) return false;
    MessageNavBar::loadSheets();
    setTouchEnabled(true);
    // A mode below kAll becomes kAll and one above kFriend becomes kFriend. The value must stay in
    // range because it is the index into kListPaths.
    viewMode_ = std::clamp(viewMode, int(kAll), int(kFriend));
    scrollH_ = kScrollH;

    // The news is seen as the mailbox opens, before its list comes.
    WingSaber::clearMailNews();

    const Helper* helper = Helper::sharedHelper();
    const float fix = helper->winSizeHFix();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    // On taller windows the area grows at both ends: a fix of 44 adds 88 points of height, and the
    // position below drops by 44.
    scroller->initWithHeight(scrollH_ + 2 * fix, this);
    scroller->setPosition(CGPointMake(-3, helper->winSizeH() + 92 - scrollH_ - fix));
    scroller->setContentHeight(scrollH_ + 4 + 2 * fix, true);

    const char* path = kListPaths[viewMode_];
    // The list and its sender must both be in place before loadPage at the end of init makes the
    // first request.
    list_.emplace(this, this, path, PagedList::Options{.keys = PagedList::Pages | PagedList::Rows});
    // The sender may use this directly, as list_ belongs to the screen. The reply handler may not:
    // it can run later, so it gets the weak pointer.
    list_->setSender([this, path](const nlohmann::json& params) {
        ZTWeak<MessageLayer> weak(this);
        GameCall::send(messageRequestLayer(this), path, params,
                       [weak](const nlohmann::json& payload) {
                           // The lock holds the screen for as long as takeReply runs; if the
                           // screen is gone, the reply is dropped.
                           if (Ref<MessageLayer> screen = weak.lock()) screen->list_->takeReply(payload);
                       },
                       {.action = PagedList::kAction});
    });

    ui::addSprite(this, "CommonListNavBG", CGPointMake(helper->winSizeW(), helper->winSizeH() + fix + 138));
    messageNavBar_ = MessageNavBar::loadWithType(viewMode_, this);
    // Without its bar the screen is not made, and no page is asked for.
    if (!messageNavBar_) return false;
    addChild(messageNavBar_.get());
    ui::logPageView(this, kPageName);
    loadPage();
    return true;
}

void MessageLayer::loadPage() { list_->loadPage(); }

void MessageLayer::pageUp(ScrollMan*) {
    // With one page or none there is nowhere to turn to, so no request goes out.
    if (totalPage() <= 1) return;
    list_->pageUp();
}

void MessageLayer::pageNext(ScrollMan*) {
    if (totalPage() <= 1) return;
    list_->pageNext();
}

// The lower bound gives an empty or short list the same content height as one that just fills it.
float MessageLayer::contentHeightFor(std::size_t rows) { return std::max(kRowPitch * float(rows), kMinContentHeight); }

CGPoint MessageLayer::rowPlace(float rowWidth, float contentHeight, std::size_t k) {
    // Rows are anchored at their centre, so half the width plus 15 puts the left edge at 15
    // whatever the width: 290 wide gives x = 160. The first centre lies 50 points below the top,
    // each further one kRowPitch lower.
    return CGPointMake(rowWidth / 2 + 15, contentHeight - 50 - kRowPitch * float(k));
}

void MessageLayer::pagedListNavInfo(const nlohmann::json& pageInfo) {
    if (messageNavBar_) messageNavBar_->setNavInfo(pageInfo);
}

void MessageLayer::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void MessageLayer::pagedListRows(const nlohmann::json& list) {
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    const std::size_t count = list.is_array() ? list.size() : 0;
    const float height = contentHeightFor(count);
    scroller->setContentHeight(height, true);
    VKScrollView* view = scroller->scrollView();
    std::size_t k = 0;
    // The conditional makes a temporary array, a copy of the list or an empty one, and the loop
    // keeps it alive to its end.
    for (const nlohmann::json& entry : list.is_array() ? list : nlohmann::json::array()) {
        MessageItem* row = MessageItem::itemWithDict(entry);
        // k moves on only for rows that were made, so a skipped entry leaves no gap; the spare
        // height gathers at the bottom.
        if (!row) continue;
        row->setParentCommander(this);
        row->setParentLayer(view);
        const CGPoint place = rowPlace(row->contentSize().width, height, k);
        // The row starts 300 points to the right of its place. Row 0 slides in at once, and row k
        // waits k times kRowStagger.
        row->setPosition(CGPointMake(place.x + 300, place.y));
        view->addChild(row);
        itemList_.emplace_back(row);
        row->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(kRowStagger * float(k)),
                                            ZTMoveTo::actionWithDuration(kSlideTime, place)}));
        ++k;
    }
    // The list always opens at its top.
    scroller->setContentHeight(height, true);
    ScreenServices::shared().checkTutorial();
}

// Sends one call about a letter. key is the name of the parameter that carries the letter's f_id,
// so delete sends "del" and collect sends "rec". While busy_ is set, further delete and collect
// taps are ignored without a sound.
void MessageLayer::sendRowCall(const char* path, const char* action, const char* key, MessageItem* row) {
    if (busy_ || !row) return;
    SoundController::sharedSoundController()->buttonClickSound();
    ZTWeak<MessageLayer> weak(this);
    const std::string tag = action;
    // busy_ takes the result of send, so a call that returns false leaves the rows open to taps.
    busy_ = GameCall::send(
        messageRequestLayer(this), path, {{key, ztJsonStringOf(row->itemDict(), "f_id")}},
        [weak, tag](const nlohmann::json& payload) {
            Ref<MessageLayer> screen = weak.lock();
            if (!screen) return;
            // Released before the payload is looked at: a null payload then only frees the rows,
            // with no toast and no reload.
            screen->busy_ = false;
            if (!payload.is_null()) screen->requestFinished(tag.c_str(), payload);
        },
        {.action = action, .replyWhenDealtWith = true},
        [weak] {
            // This path has nothing to show or reload, but busy_ must still be released, or delete
            // and collect would stay blocked.
            if (Ref<MessageLayer> screen = weak.lock()) screen->busy_ = false;
        });
}

void MessageLayer::mIdelClick(MessageItem* row) { sendRowCall(kDelPath, "del", "del", row); }

void MessageLayer::mIgetClick(MessageItem* row) { sendRowCall(kReceivePath, "get", "rec", row); }

void MessageLayer::mIretClick(MessageItem* row) {
    if (!row) return;
    const nlohmann::json& entry = row->itemDict();
    // Replying sends nothing from here and leaves busy_ alone: it opens the message box addressed
    // to the letter's sender.
    MsgBox::sharedMsgBox()->show(
        {{"f_uid", ztJsonStringOf(entry, "f_from_id")}, {"f_nick", ztJsonStringOf(entry, "f_from_name")}},
        KWUC::sharedKWUC()->rootLayer());
}

void MessageLayer::requestFinished(const char* action, const nlohmann::json& payload) {
    // Compares the text, not the pointers. Delete has no message of its own; both actions end in
    // the reload.
    if (std::string(action) == "get") collected(payload);
    loadPage();
}

void MessageLayer::collected(const nlohmann::json& payload) {
    TopBar* bar = TopBar::sharedTopBar();
    std::string text;
    // Type 1 is silver, any other type counts as spirit stones. The payload carries two figures:
    // f_get_gold or f_get_money is the gain named in the toast, f_gold or f_money the figure the
    // top bar rolls to. When the second is absent the bar stays as it is and the toast still
    // appears.
    if (ztJsonIntOf(payload, "f_item_type") == 1) {
        text = fmt::format("领取成功！获得{}银两", ztJsonStringOf(payload, "f_get_gold"));
        if (const std::optional<int> silver = ztJsonFigureOf(payload, "f_gold")) bar->addGoldTo(*silver, kRollSeconds);
    } else {
        text = fmt::format("领取成功！获得{}灵石", ztJsonStringOf(payload, "f_get_money"));
        if (const std::optional<int> money = ztJsonFigureOf(payload, "f_money")) bar->addMoneyTo(*money, kRollSeconds);
    }
    FoundationUI::shared().showToast(text, messageRequestLayer(this));
}

void MessageLayer::cleanItemList() {
    // The list is taken first: removing a row may end the last hold on it.
    std::vector<Ref<MessageItem>> rows = std::move(itemList_);
    itemList_.clear();
    // The local vector holds each row through both removals, so the row stays valid until the
    // function ends.
    for (const Ref<MessageItem>& row : rows) {
        row->stopAllActions();
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
}
