/*
 * Runs the enemies page: a paged list of player rows inside the shared scroller, with a navigation
 * bar. PagedList decides which page to ask for and hands its request to send; the reply returns
 * through listFinished, and the pagedList methods then update the bar, the arrows and the rows. An
 * avenge click stores the opponent in KWUC and asks the server for a check, whose reply either
 * shows a message or opens the line-up screen.
 */
#include "game/social/EnemyLayer.h"

#include "engine/core/base/ZTNotificationCenter.h"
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
ZTLayer* enemyRequestLayer(ZTLayer* page) {
    // The page itself stands in when no root layer is set.
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : page;
}

}  // namespace

void EnemyLayer::onExit() {
    // The scroller is shared and was given this page in init, so it is released first, before the
    // rows are cleaned and the layer finishes its exit.
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

bool EnemyLayer::init() {
    if (!ZTLayer::init()) return false;
    FriendNavBar::loadSheets();
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    setTouchEnabled(true);

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    // winSizeHFix_ enters the height twice and the position once: with a value of 10, the height
    // is scrollH_ + 20, y is winSizeH_ - 214 and the content height is 320.
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    scroller->setPosition(CGPointMake(0, winSizeH_ - 204 - winSizeHFix_));
    scroller->setContentHeight(300 + 2 * winSizeHFix_, true);

    // Has to be set before loadPage at the end of init, since the list sends its requests through
    // it.
    list_.setSender([this](const nlohmann::json& params) {
        send(kListPath, params, PagedList::kAction, &EnemyLayer::listFinished);
    });
    friendNavBar_ = FriendNavBar::loadWithType(FriendNavBar::kEnemies, this);
    if (!friendNavBar_) return false;
    addChild(friendNavBar_.get());
    ui::logPageView(this, kPageName);
    loadPage();
    return true;
}

void EnemyLayer::send(std::string_view path, const nlohmann::json& params, const char* action,
                      void (EnemyLayer::*onReply)(const nlohmann::json&)) {
    ZTWeak<EnemyLayer> weak(this);
    GameCall::send(enemyRequestLayer(this), path, params,
                   [weak, onReply](const nlohmann::json& payload) {
                       // A page the root scene replaced may still be held by someone:
                       // off the stage it takes no reply.
                       Ref<EnemyLayer> page = weak.lock();
                       // The locked reference also keeps the page alive while the handler runs,
                       // even if that handler causes a screen change.
                       if (page && page->isRunning()) (page.get()->*onReply)(payload);
                   },
                   {.action = action});
}

void EnemyLayer::loadPage() { list_.loadPage(); }

void EnemyLayer::listFinished(const nlohmann::json& payload) { list_.takeReply(payload); }

void EnemyLayer::pageUp(ScrollMan*) {
    // With no page or a single one there is nothing to turn to, so no request goes out.
    if (totalPage() <= 1) return;
    list_.pageUp();
}

void EnemyLayer::pageNext(ScrollMan*) {
    if (totalPage() <= 1) return;
    list_.pageNext();
}

void EnemyLayer::pagedListNavInfo(const nlohmann::json& pageInfo) {
    if (friendNavBar_) friendNavBar_->setNavInfo(pageInfo);
}

void EnemyLayer::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void EnemyLayer::pagedListRows(const nlohmann::json& list) {
    rolecardrows::addRows(list, RoleCardList::kEnemy, this, kMinContentHeight, itemList_);
    // Runs after addRows because it marks the rows held in itemList_.
    setCardTag();
}

void EnemyLayer::setCardTag() { rolecardrows::markFriends(itemList_); }

void EnemyLayer::cleanItemList() { rolecardrows::cleanRows(itemList_); }

void EnemyLayer::rCLAvengeClick(RoleCardList* row) {
    if (!row || !row->itemDict()) return;
    const nlohmann::json& record = *row->itemDict();
    KWUC* state = KWUC::sharedKWUC();
    // The opponent is stored before the check is sent, because checkFinished gets just the reply
    // and no longer knows the row.
    state->setFightBG(ztJsonString(ztJsonMember(record, "f_bg")));
    state->setPkUserID(ztJsonString(ztJsonMember(record, "f_uid")));
    send(kCheckPath, nlohmann::json::object(), kCheckAction, &EnemyLayer::checkFinished);
}

void EnemyLayer::checkFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    // An f_ret of "0" is a refusal: the server's msg is shown, and the game mode and the screen
    // stay as they are. Other values go on to the fight.
    if (ztJsonString(ztJsonMember(payload, "f_ret")) == "0") {
        FoundationUI::shared().showToast(ztJsonString(ztJsonMember(payload, "msg")), enemyRequestLayer(this));
        return;
    }
    KWUC* state = KWUC::sharedKWUC();
    // Both modes are set before the post, so they are in place for whatever the notification
    // opens.
    state->setGameMode(kPvpGameMode);
    state->setGameSubMode(kAvengeSubMode);
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString("LineUpLayer"));
}
