/*
 * Fills the shared scroller with one page of friends and keeps single rows current without asking
 * the server. A reply goes to PagedList, which works back through the pagedList methods here: bar
 * figures, arrows, rows. The friend panel gets this screen as its listener and calls back into it;
 * the two tag methods touch only matching rows, while reloadPage stores the scroll offset and
 * fetches the page again. init sets the sender before its first loadPage, and onExit empties the
 * scroller.
 */
#include "game/social/FriendLayer.h"

#include <string>

#include "game/cards/RoleCardRows.h"
#include "engine/core/base/ZTWeak.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/social/FriendTool.h"

void FriendLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

bool FriendLayer::init() {
    if (!ZTLayer::init()) return false;
    FriendNavBar::loadSheets();
    setTouchEnabled(true);
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeHFix_ = helper->winSizeHFix();

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    scroller->setPosition(CGPointMake(0, winSizeH_ + 92 - scrollH_ - winSizeHFix_));
    scroller->setContentHeight(scrollH_ + 4 + 2 * winSizeHFix_, true);

    // The wait overlay and the alerts go on the root layer, which outlives
    // the screen; the reply reaches the list only while the screen lives.
    list_.setSender([this](const nlohmann::json& params) {
        // The pending call holds no strong reference, so it does not keep a closed screen alive;
        // the Ref taken in the reply holds the screen until takeReply has returned.
        ZTWeak<FriendLayer> weak(this);
        ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
        GameCall::send(
            root ? root : this, kListPath, params,
            [weak](const nlohmann::json& payload) {
                if (Ref<FriendLayer> screen = weak.lock()) screen->list_.takeReply(payload);
            },
            {.action = PagedList::kAction});
    });
    friendNavBar_ = FriendNavBar::loadWithType(FriendNavBar::kFriends, this);
    if (!friendNavBar_) return false;
    addChild(friendNavBar_.get());
    ui::logPageView(this, kPageName);
    loadPage();
    return true;
}

void FriendLayer::loadPage() { list_.loadPage(); }

void FriendLayer::pageUp(ScrollMan*) {
    // A total of 0 stops here as well, so the arrows send nothing while there is no page to turn
    // to.
    if (totalPage() <= 1) return;
    list_.pageUp();
}

void FriendLayer::pageNext(ScrollMan*) {
    if (totalPage() <= 1) return;
    list_.pageNext();
}

void FriendLayer::reloadPage() {
    // Stored before the request, because the reply builds new rows and pagedListRows then scrolls
    // to this point.
    curListPoint_ = ScrollMan::sharedScrollMan()->getContentOffset();
    loadPage();
}

void FriendLayer::pagedListNavInfo(const nlohmann::json& pageInfo) {
    if (friendNavBar_) friendNavBar_->setNavInfo(pageInfo);
}

void FriendLayer::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void FriendLayer::pagedListRows(const nlohmann::json& list) {
    // A friend without a leading card has nothing to show: no row.
    rolecardrows::addRows(list, RoleCardList::kFriend, this, kMinContentHeight, itemList_);
    // The first restore after the build and after a page turn is swallowed:
    // only a reload after a deletion keeps its place.
    ScrollMan::sharedScrollMan()->setContentOffset(curListPoint_);
}

void FriendLayer::rCLSnsClick(RoleCardList* row) {
    // Without its record a row has no friend to show, so no panel opens.
    if (!row || !row->itemDict()) return;
    FriendTool::sharedFriendTool()->show(row->itemDict(), this);
}

// Rows are matched by the f_uid number, not by position, so the record need not be the row's own
// object. The loop runs to the end and marks each row with that id; an id not on this page changes
// nothing. Rows in itemList_ must carry their itemDict, which is read here untested.
void FriendLayer::setSendTag(const nlohmann::json& record) {
    const int uid = ztJsonInt(ztJsonMember(record, "f_uid"));
    for (const Ref<RoleCardList>& row : itemList_) {
        if (ztJsonInt(ztJsonMember(*row->itemDict(), "f_uid")) == uid) row->setSendEnergy();
    }
}

// Finds rows the way setSendTag does. The row stays in the list and only its XianYuan display is
// switched off.
void FriendLayer::setRecTag(const nlohmann::json& record) {
    const int uid = ztJsonInt(ztJsonMember(record, "f_uid"));
    for (const Ref<RoleCardList>& row : itemList_) {
        if (ztJsonInt(ztJsonMember(*row->itemDict(), "f_uid")) == uid) row->setShowXianYuan(false);
    }
}

void FriendLayer::cleanItemList() { rolecardrows::cleanRows(itemList_); }
