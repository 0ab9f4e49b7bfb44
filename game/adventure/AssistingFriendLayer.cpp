/*
 * Lets the player choose a helper or skip, with the work split between this layer and two helpers.
 * PagedList asks for a page and answers through the pagedList callbacks, and rolecardrows builds,
 * marks and clears the rows in itemList_. A tapped row and the bar's skip both store a choice in
 * KWUC and send it, and both end in requestFinished, which asks for the line-up. The scroller is
 * shared, so init sets it up and onExit gives it back.
 */
#include "game/adventure/AssistingFriendLayer.h"

#include <string>

#include "engine/core/base/ZTNotificationCenter.h"
#include "game/cards/RoleCardRows.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"

void AssistingFriendLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

bool AssistingFriendLayer::init() {
    if (!ZTLayer::init()) return false;
    AssistingFriendNavBar::loadSheets();
    setTouchEnabled(true);
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    isSelectFirend_ = false;

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    // All three values follow the height fix. With a fix of 44 the view is 320 + 88 = 408 high,
    // its content 412, and y is winSizeH_ - 245; with a fix of 0 they are 320, 324 and winSizeH_ -
    // 201. The content stays 4 higher than the view.
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    scroller->setPosition(CGPointMake(0, winSizeH_ + 119 - scrollH_ - winSizeHFix_));
    scroller->setContentHeight(scrollH_ + 4 + 2 * winSizeHFix_, true);
    scroller->setTypeUsed(2);

    assistingFriendNavBar_ = AssistingFriendNavBar::loadWithLayer(this);
    if (!assistingFriendNavBar_) return false;
    addChild(assistingFriendNavBar_.get());
    ui::logPageView(this, kPageName);
    // Comes last because the rows of the reply go into the scroller and under the bar set up
    // above.
    loadPage();
    return true;
}

void AssistingFriendLayer::loadPage() {
    list_.loadPage();
    ScreenServices::shared().checkTutorial();
}

void AssistingFriendLayer::pageUp(ScrollMan*) {
    // With a single page a wrap-around turn would only ask for the same page again.
    if (totalPage() <= 1) return;
    list_.pageUp();
    ScreenServices::shared().checkTutorial();
}

void AssistingFriendLayer::pageNext(ScrollMan*) {
    if (totalPage() <= 1) return;
    list_.pageNext();
    ScreenServices::shared().checkTutorial();
}

void AssistingFriendLayer::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void AssistingFriendLayer::pagedListRows(const nlohmann::json& list) {
    // A candidate without a card to lend has nothing to show: no row.
    rolecardrows::addRows(list, RoleCardList::kAssisting, this, kMinContentHeight, itemList_);
    // Marks go by the whole of itemList_, so this has to follow addRows.
    setCardTag();
}

void AssistingFriendLayer::setCardTag() { rolecardrows::markFriends(itemList_); }

void AssistingFriendLayer::cleanItemList() { rolecardrows::cleanRows(itemList_); }

void AssistingFriendLayer::rCLClick(RoleCardList* row) {
    if (isSelectFirend_ || !row) return;
    // Set before the request goes out, so a quick tap on a second row cannot send another choice.
    isSelectFirend_ = true;
    const nlohmann::json& uid = ztJsonMember(*row->itemDict(), "f_uid");
    KWUC::sharedKWUC()->setAssistingFriend(ztJsonInt(uid));
    GameCall::call(this, kChoicePath, {{"friend_uid", ztJsonString(uid)}}, &AssistingFriendLayer::requestFinished,
                   {.action = kChoiceAction});
}

void AssistingFriendLayer::skipClick(AssistingFriendNavBar*) {
    // Overwrites the id that an earlier tap may have stored.
    KWUC::sharedKWUC()->setAssistingFriend(0);
    GameCall::call(this, kChoicePath, {{"friend_uid", "0"}}, &AssistingFriendLayer::requestFinished,
                   {.action = kChoiceAction});
}

void AssistingFriendLayer::requestFinished(const nlohmann::json&) {
    // A picker off the stage (held on by whoever read its last reply) asks
    // for nothing: the root scene may be showing another screen by now.
    if (!isRunning()) return;
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString("LineUpLayer"));
}
