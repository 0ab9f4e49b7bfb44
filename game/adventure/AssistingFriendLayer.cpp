#include "game/adventure/AssistingFriendLayer.h"

#include <algorithm>
#include <string>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "game/adventure/TrialRow.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/ScreenServices.h"

AssistingFriendLayer::~AssistingFriendLayer() { cleanItemList(); }

void AssistingFriendLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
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
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    scroller->setPosition(CGPointMake(0, winSizeH_ + 119 - scrollH_ - winSizeHFix_));
    scroller->setContentHeight(scrollH_ + 4 + 2 * winSizeHFix_, true);
    scroller->setTypeUsed(2);

    assistingFriendNavBar_ = AssistingFriendNavBar::loadWithLayer(this);
    if (!assistingFriendNavBar_) return false;
    addChild(assistingFriendNavBar_.get());
    ui::logPageView(this, kPageName);
    loadPage();
    return true;
}

void AssistingFriendLayer::loadPage() {
    list_.loadPage();
    ScreenServices::shared().checkTutorial();
}

void AssistingFriendLayer::pageUp(ScrollMan*) {
    if (totalPage() <= 1) return;
    list_.pageUp();
    ScreenServices::shared().checkTutorial();
}

void AssistingFriendLayer::pageNext(ScrollMan*) {
    if (totalPage() <= 1) return;
    list_.pageNext();
    ScreenServices::shared().checkTutorial();
}

float AssistingFriendLayer::contentHeightFor(std::size_t rows) {
    return std::max(kRowPitch * float(rows), kMinContentHeight);
}

CGPoint AssistingFriendLayer::rowStart(float rowWidth, float contentHeight, std::size_t k) {
    return CGPointMake(rowWidth / 2 + 310, contentHeight - 43 - kRowPitch * float(k));
}

CGPoint AssistingFriendLayer::rowPlace(float rowWidth, float contentHeight, std::size_t k) {
    return CGPointMake(rowWidth / 2 + 10, contentHeight - 43 - kRowPitch * float(k));
}

void AssistingFriendLayer::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void AssistingFriendLayer::pagedListRows(const nlohmann::json& list) {
    // A candidate without a card to lend has nothing to show: no row.
    nlohmann::json lending = nlohmann::json::array();
    for (const nlohmann::json& entry : list) {
        if (ztJsonInt(ztJsonMember(entry, "f_system_card_id")) > 0) lending.push_back(entry);
    }
    const nlohmann::json records = SqlMan::sharedSqlMan()->getRoleCardRows(lending);

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    const float height = contentHeightFor(records.size());
    scroller->setContentHeight(height, true);
    VKScrollView* view = scroller->scrollView();
    std::size_t k = 0;
    for (const nlohmann::json& record : records) {
        RoleCardList* row = RoleCardList::itemWithDict(record, RoleCardList::kAssisting, view, this);
        if (!row) continue;
        const float width = row->contentSize().width;
        row->setPosition(rowStart(width, height, k));
        view->addChild(row);
        itemList_.emplace_back(row);
        row->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(rowDelay(k)),
                                            ZTMoveTo::actionWithDuration(kSlideTime, rowPlace(width, height, k))}));
        ++k;
    }
    setCardTag();
}

void AssistingFriendLayer::setCardTag() {
    for (const Ref<RoleCardList>& row : itemList_) row->setIsFriend(false);
    for (const Ref<RoleCardList>& row : itemList_) {
        if (ztJsonInt(ztJsonMember(*row->itemDict(), "get_pve_score")) == kFriendScore) row->setIsFriend(true);
    }
}

void AssistingFriendLayer::cleanItemList() {
    // The list is taken first: removing a row may end the last hold on it.
    std::vector<Ref<RoleCardList>> rows = std::move(itemList_);
    itemList_.clear();
    for (const Ref<RoleCardList>& row : rows) {
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
}

void AssistingFriendLayer::rCLClick(RoleCardList* row) {
    if (isSelectFirend_ || !row) return;
    isSelectFirend_ = true;
    const nlohmann::json& uid = ztJsonMember(*row->itemDict(), "f_uid");
    KWUC::sharedKWUC()->setAssistingFriend(ztJsonInt(uid));
    GameCall::call(this, kChoicePath, {{"friend_uid", ztJsonString(uid)}}, &AssistingFriendLayer::requestFinished,
                   {.action = kChoiceAction});
}

void AssistingFriendLayer::skipClick(AssistingFriendNavBar*) {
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
