/*
 * Shows friend requests and search results in one list area, through one PagedList. Either reply
 * ends in makeList, which notes the row kind and hands the reply to PagedList; pagedListRows then
 * builds the rows with that kind. The rows' buttons meet in sendAbout, which keeps the scroll
 * offset that pagedListRows puts back. All calls leave through send, which drops a reply once the
 * screen is gone or off the stage, and onExit gives the shared scroller back.
 */
#include "game/social/FriendAddLayer.h"

#include "engine/core/base/ZTText.h"
#include "engine/core/base/ZTWeak.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

// The layer that carries the wait overlay, the alerts and the toasts: the
// root layer, which outlives the screens it switches.
ZTLayer* friendAddRequestLayer(ZTLayer* screen) {
    // With no root layer the screen itself carries them, so a call still has a layer to stand on.
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : screen;
}

}  // namespace

void FriendAddLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

bool FriendAddLayer::init() {
    if (!ZTLayer::init()) return false;
    FriendNavBar::loadSheets();
    ui::loadSheet("SoulTitle", "HeroList_Sheet.plist");
    setTouchEnabled(true);
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeHFix_ = helper->winSizeHFix();

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    // Each unit of winSizeHFix_ adds two to the height and takes one from y, and the content stays
    // 4 taller than the view: with a fix of 10 the view is 316 high, y is winSizeH_ - 214 and the
    // content is 320.
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    scroller->setPosition(CGPointMake(0, winSizeH_ + 92 - scrollH_ - winSizeHFix_));
    scroller->setContentHeight(scrollH_ + 4 + 2 * winSizeHFix_, true);

    // The path is fixed here, so the page arrows ask for requests even while search results are on
    // screen. It must be set before loadPage below, which asks through it.
    list_.setSender([this](const nlohmann::json& params) {
        send(kListPath, params, PagedList::kAction, &FriendAddLayer::listFinished);
    });
    friendNavBar_ = FriendNavBar::loadWithType(FriendNavBar::kAdd, this);
    if (!friendNavBar_) return false;
    addChild(friendNavBar_.get());
    ui::logPageView(this, kPageName);
    loadPage();
    return true;
}

void FriendAddLayer::send(std::string_view path, const nlohmann::json& params, const char* action,
                          void (FriendAddLayer::*onReply)(const nlohmann::json&)) {
    // onReply picks the member for this call, so one lambda serves the list, search, request and
    // answer replies. The locked Ref keeps the screen alive until that member returns.
    ZTWeak<FriendAddLayer> weak(this);
    GameCall::send(friendAddRequestLayer(this), path, params,
                   [weak, onReply](const nlohmann::json& payload) {
                       // A screen the root scene replaced may still be held by someone:
                       // off the stage it takes no reply.
                       Ref<FriendAddLayer> screen = weak.lock();
                       if (screen && screen->isRunning()) (screen.get()->*onReply)(payload);
                   },
                   {.action = action});
}

void FriendAddLayer::loadPage() { list_.loadPage(); }

void FriendAddLayer::pageUp(ScrollMan*) {
    if (totalPage() <= 1) return;
    list_.pageUp();
}

void FriendAddLayer::pageNext(ScrollMan*) {
    if (totalPage() <= 1) return;
    list_.pageNext();
}

void FriendAddLayer::searcher(const std::string& text) {
    // The length is counted in UTF-16 units and the bound itself is refused: "1234" gets the
    // toast, "12345" is sent.
    if (ztUTF16Length(text) <= kShortestWrongId) {
        FoundationUI::shared().showToast(kWrongIdText, friendAddRequestLayer(this));
        return;
    }
    send(kSearchPath, {{"url_id", text}}, kSearchAction, &FriendAddLayer::searchFinished);
}

void FriendAddLayer::listFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    // The strip of the add bar shows only the player's own id.
    nlohmann::json info = list_.pageInfo();
    info["f_url"] = ztJsonString(ztJsonMember(payload, "f_url"));
    if (friendNavBar_) friendNavBar_->setNavInfo(info);
    makeList(payload, RoleCardList::kFriendRequest);
}

void FriendAddLayer::searchFinished(const nlohmann::json& payload) { makeList(payload, RoleCardList::kSearch); }

// A friend request went out: nothing changes on screen.
void FriendAddLayer::requestFinished(const nlohmann::json&) {}

// A request was refused or accepted: the requests again, where they were.
void FriendAddLayer::answerFinished(const nlohmann::json& payload) {
    if (!payload.is_null()) loadPage();
}

void FriendAddLayer::makeList(const nlohmann::json& reply, int type) {
    // A reply without a list returns before listKind_ changes, so the kind still matches the rows
    // on screen.
    if (!reply.is_object() || !reply.contains("list")) return;
    listKind_ = type;
    list_.takeReply(reply);
}

void FriendAddLayer::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void FriendAddLayer::pagedListRows(const nlohmann::json& list) {
    rolecardrows::addRows(list, listKind_, this, kMinContentHeight, itemList_);
    // Swallowed after the build and after a page turn; after an answer the
    // requests come back where they were.
    ScrollMan::sharedScrollMan()->setContentOffset(curListPoint_);
}

void FriendAddLayer::sendAbout(RoleCardList* row, std::string_view path, const char* action, const char* add) {
    if (!row || !row->itemDict()) return;
    // Read before the call goes out, because the reload after an answer replaces the rows.
    curListPoint_ = ScrollMan::sharedScrollMan()->getContentOffset();
    // The answer travels as text: accepting a row whose f_uid is "77" sends friend_id "77" and add
    // "1", refusing it sends add "0".
    nlohmann::json params = {{"friend_id", ztJsonString(ztJsonMember(*row->itemDict(), "f_uid"))}};
    if (add) params["add"] = add;
    // Whether add is given also picks the reply: a refusal or an acceptance asks for the requests
    // again, a friend request leaves the rows alone.
    send(path, params, action, add ? &FriendAddLayer::answerFinished : &FriendAddLayer::requestFinished);
}

void FriendAddLayer::rCLAddFriendClick(RoleCardList* row) { sendAbout(row, kRequestPath, kRequestAction, nullptr); }

void FriendAddLayer::rCLNoFriendClick(RoleCardList* row) { sendAbout(row, kAddPath, kRefuseAction, "0"); }

void FriendAddLayer::rCLYesFriendClickClick(RoleCardList* row) { sendAbout(row, kAddPath, kAcceptAction, "1"); }

void FriendAddLayer::cleanItemList() { rolecardrows::cleanRows(itemList_); }
