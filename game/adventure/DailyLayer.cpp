/*
 * Runs a card draw on one request: init builds the screen with the confirm hidden and asks the
 * server, and the reply is kept in KWUC cacheDict and laid out as nine backs. Touches drive the
 * rest: a hit back leaves itemList_, getCardCount_ picks its prize, and once that count reaches
 * lotteryCount_ a sequence on the layer turns the other backs and shows the confirm. Both sorts of
 * turn pass through turn and addPrize, where the type (1 own, 0 revealed) decides booking and
 * dimming. cacheDict has to stay filled until flipAllCard has copied from it.
 */
#include "game/adventure/DailyLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"

namespace {

// The local player row's figure plus the prize, held within an int.
int raised(const nlohmann::json& row, const char* key, int by) {
    // Summed in 64 bits so that the addition can't overflow before the clamp: 2147483600 plus 100
    // gives 2147483700, which is held at 2147483647.
    const std::int64_t sum = std::int64_t{ztJsonInt(ztJsonMember(row, key))} + by;
    return int(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

// A list that is no array, or is too short, yields a null value instead of an error. That value is
// static, so the returned reference stays good, and getCardWithType answers it with no view.
const nlohmann::json& entryOf(const nlohmann::json& list, std::size_t k) {
    static const nlohmann::json none;
    return list.is_array() && k < list.size() ? list[k] : none;
}

}  // namespace

ZTScene* DailyLayer::scene() {
    ZTScene* scene = ZTScene::node();
    if (DailyLayer* layer = DailyLayer::layer()) scene->addChild(layer);
    return scene;
}

void DailyLayer::onExit() {
    cleanList();
    ZTLayer::onExit();
}

bool DailyLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("DailyLotteryOneDay", "DailyLottery_Sheet.plist");
    enableOneByOneTouches(kTouchPriority, true);
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    winSizeHUp_ = helper->is4Inch() ? 20 : 0;
    lotteryCount_ = 0;
    getCardCount_ = 0;
    SoundController::sharedSoundController()->playBackGroundMusic(false);

    const float w = winSizeW_, h = winSizeH_, f = winSizeHFix_;
    ui::addSprite(this, "DailyLotteryBG", CGPointMake(w, h - 16 - winSizeHUp_));
    ui::addSprite(this, "DailyLotteryHeader", CGPointMake(w, h + f + 170));
    ui::addSprite(this, "DailyLotteryFooter", CGPointMake(w, h - f - 208));
    ZTMenuItemImage* yes =
        ui::addButton(this, {.normal = "DailyLotteryYesOff", .pressed = "DailyLotteryYesOn", .priority = kTouchPriority},
                      CGPointMake(w, h - f - 208), this, ZT_SELECTOR(DailyLayer, yesButtonClick));
    // The member keeps the menu around the button, so hiding and showing act on the menu as a
    // whole.
    yesButton_ = ui::menuOf(yes);
    yesButton_->setVisible(false);
    ui::logPageView(this, kPageName);
    // Sent last, because the handlers rely on the sizes and on yesButton_ set above; showConfirm
    // would pass over a button not yet made.
    loadPage();
    return true;
}

void DailyLayer::loadPage() {
    GameCall::call(this, kPath, nlohmann::json::object(), &DailyLayer::requestFinished, &DailyLayer::requestFailed,
                   {.action = kAction, .replyWhenDealtWith = true});
}

int DailyLayer::turnsOf(const nlohmann::json& reply) {
    const int count = ztJsonInt(ztJsonMember(reply, "f_count"));
    const nlohmann::json& mine = ztJsonMember(reply, "f_get_data");
    const int listed = mine.is_array() ? int(std::min<std::size_t>(mine.size(), kCards)) : 0;
    // A count of 5 with three listed prizes gives 3, and a negative count gives 0. Without the
    // list's limit a turn could come up with no entry to show.
    return std::clamp(count, 0, std::min(kCards, listed));
}

CGPoint DailyLayer::backPlace(int k, float winSizeW, float winSizeH) {
    static constexpr float kColumns[] = {-86, 1, 88};
    static constexpr float kRows[] = {50, -40, -130};
    // k must be 0 to 8, as the tables aren't bounds-checked. For k = 5 the column is 5 % 3 = 2
    // (+88) and the row is 5 / 3 = 1 (-40).
    return CGPointMake(winSizeW + kColumns[k % 3], winSizeH + kRows[k / 3]);
}

void DailyLayer::requestFinished(const nlohmann::json& payload) {
    if (payload.is_null()) {
        // An ended login is CryptMan's (back to the start); any other reply it
        // dealt with ends the draw here.
        if (CryptMan::sharedCryptMan()->isLostLogin()) return;
        // The handler ignores its sender, so null will do here. No backs have been laid out yet,
        // and cleanList copes with empty lists.
        yesButtonClick(nullptr);
        return;
    }
    KWUC::sharedKWUC()->setCacheDict(payload);
    showPage();
}

void DailyLayer::requestFailed() {
    // The network alert is up on the layer; the confirm button is the way on.
    showConfirm();
}

void DailyLayer::showPage() {
    const nlohmann::json& reply = KWUC::sharedKWUC()->cacheDict();
    lotteryCount_ = turnsOf(reply);
    // The markers follow the raw count, not the clamped one: "f_count" 2 with a single listed
    // prize lights the second marker but allows one turn.
    const int offered = ztJsonInt(ztJsonMember(reply, "f_count"));
    const float w = winSizeW_, h = winSizeH_, y = winSizeH_ + winSizeHFix_ + 134;
    dayMarkers_[0] = ui::addSprite(this, "DailyLotteryOneDay", CGPointMake(w - 90, y));
    dayMarkers_[1] =
        ui::addSprite(this, offered >= 2 ? "DailyLotteryTwoDayOn" : "DailyLotteryTwoDayOff", CGPointMake(w, y));
    dayMarkers_[2] =
        ui::addSprite(this, offered >= 3 ? "DailyLotteryThreeDayOn" : "DailyLotteryThreeDayOff", CGPointMake(w + 90, y));
    for (int k = 0; k < kCards; ++k) {
        // The order of this list is the grid order, which flipAllCard relies on when it hands out
        // "f_all_data".
        itemList_.emplace_back(ui::addSprite(this, "DailyLotterySomeCardOn", backPlace(k, w, h)));
    }
    // Nothing to turn: nothing to wait for.
    if (lotteryCount_ == 0) showConfirm();
}

bool DailyLayer::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // Before the reply both counts are 0, so a touch is taken and does nothing. After the last
    // turn the same test keeps another tap from starting the reveal sequence a second time.
    if (getCardCount_ >= lotteryCount_) return true;
    for (auto it = itemList_.begin(); it != itemList_.end(); ++it) {
        ZTSprite* back = it->get();
        const CGPoint p = back->convertTouchToNodeSpace(touch);
        const CGSize size = back->contentSize();
        if (p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height) {
            // Held here because erase gives up the list's own hold. It also invalidates the
            // iterator, so the loop has to break afterwards. Once out of the list, a back can't be
            // turned again.
            Ref<ZTSprite> keep = *it;
            itemList_.erase(it);
            flipCard(keep.get());
            break;
        }
    }
    // True just for the tap that used up the last turn. Counted from that tap, the other cards
    // start turning at 1.0 s and the confirm shows at 1.5 s, shortly before their turns end at 1.6
    // s.
    if (getCardCount_ >= lotteryCount_) {
        runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(kRevealDelay),
                                       ZTCallBlock::actionWithBlock([this] { flipAllCard(); }),
                                       ZTDelayTime::actionWithDuration(kConfirmDelay),
                                       ZTCallBlock::actionWithBlock([this] { showConfirm(); })}));
    }
    return true;
}

void DailyLayer::flipCard(ZTSprite* back) {
    // The count before the increment is the index, so the first turn shows entry 0 and the second
    // entry 1.
    const nlohmann::json prize = entryOf(ztJsonMember(KWUC::sharedKWUC()->cacheDict(), "f_get_data"),
                                         std::size_t(getCardCount_));
    ++getCardCount_;
    turn(back, prize, 1);
}

void DailyLayer::flipAllCard() {
    const nlohmann::json others = ztJsonMember(KWUC::sharedKWUC()->cacheDict(), "f_all_data");
    std::vector<Ref<ZTSprite>> backs = std::move(itemList_);
    itemList_.clear();
    std::size_t k = 0;
    // With two cards turned by the player, the seven backs left take entries 0 to 6; the places
    // already turned use up no entry.
    for (const Ref<ZTSprite>& back : backs) turn(back.get(), entryOf(others, k++), 0);
}

void DailyLayer::turn(ZTSprite* back, const nlohmann::json& prize, int type) {
    // The back narrows to no width, and the prize is put on alongside the widening, so it appears
    // while the card is edge-on. The block carries its own copy of the prize and doesn't depend on
    // cacheDict still being filled.
    back->runAction(ZTSequence::actions(
        {ZTScaleTo::actionWithDuration(kHalfTurn, 0, 1),
         ZTSpawn::actions({ZTScaleTo::actionWithDuration(kHalfTurn, 1, 1),
                           ZTCallBlockN::actionWithBlock([this, prize, type](ZTNode* node) {
                               addPrize(static_cast<ZTSprite*>(node), prize, type);
                           })})}));
}

void DailyLayer::addPrize(ZTSprite* back, const nlohmann::json& prize, int type) {
    // For type 1 this call also books money or gold, so it must run once for a prize.
    if (MiniCard* view = getCardWithType(prize, type)) {
        view->setPosition(CGPointMake(35, 38));
        back->addChild(view, 1);
        cardList_.emplace_back(view);
        ui::addOutlinedLabel(back, "x" + ztJsonString(ztJsonMember(prize, "f_count")),
                             {.size = 10, .colour = kCountColour, .box = CGSizeMake(150, 30)}, CGPointMake(35, 22),
                             {.width = 1, .colour = {0, 0, 0}}, 3);
    }
    if (type == 0) {
        // Added even when there is no view. At z 5 it lies over the view at 1, and the zero anchor
        // and position fit its lower left corner to the back's.
        ZTSprite* mask = ui::addSprite(back, "DailyLotterySomeCardMask", CGPointZero, 5);
        mask->setAnchorPoint(CGPointZero);
        mask->setOpacity(kMaskOpacity);
    }
}

MiniCard* DailyLayer::getCardWithType(const nlohmann::json& prize, int type) {
    if (!prize.is_object()) return nullptr;
    const int kind = ztJsonInt(ztJsonMember(prize, "f_type"));
    const int id = ztJsonInt(ztJsonMember(prize, "f_id"));
    MiniCard* view = nullptr;
    switch (kind) {
        case 0:
        case 3: view = MiniCard::loadCardWithID(id); break;
        case 1:
        case 4: view = MiniCard::loadWeaponWithID(id); break;
        case 2:
        case 5: view = MiniCard::loadZhenfaWithID(id); break;
        case 6: view = MiniCard::loadItemWithID(id); break;
        case kMoneyKind: view = MiniCard::loadItemWithName("RMBx60"); break;
        case kGoldKind: view = MiniCard::loadItemWithName("IEquipmentGoldBag1"); break;
        // Leaves before the booking below, so an unknown kind can't change the player row.
        default: return nullptr;
    }
    // Kinds 3 to 5 repeat 0 to 2 as broken pieces: kind 4 loads a weapon just as kind 1 does and
    // then marks it.
    if (view && kind >= 3 && kind <= 5) view->setBroken(true);
    // The booking doesn't depend on the view: a money or gold prize whose picture failed to load
    // is still added. With 100 in the row and a count of 60, the new figure is 160.
    if (type == 1 && (kind == kMoneyKind || kind == kGoldKind)) {
        SqlMan* sql = SqlMan::sharedSqlMan();
        const nlohmann::json row = sql->getPlayerData();
        const int count = ztJsonInt(ztJsonMember(prize, "f_count"));
        if (kind == kMoneyKind) {
            sql->setPlayerMoney(raised(row, "f_money", count));
        } else {
            sql->setPlayerGold(raised(row, "f_gold", count));
        }
    }
    return view;
}

void DailyLayer::showConfirm() {
    if (yesButton_) yesButton_->setVisible(true);
}

void DailyLayer::yesButtonClick(ZTObject*) {
    // Replacing the scene takes this layer off the screen, so cleanList runs again from onExit and
    // must cope with lists that are already empty.
    cleanList();
    stopAllActions();
    ZTDirector::sharedDirector()->replaceScene(ScreenServices::shared().rootScene());
}

void DailyLayer::cleanList() {
    // The lists are taken first: removing a node may end the last hold on it.
    std::vector<Ref<ZTSprite>> backs = std::move(itemList_);
    itemList_.clear();
    std::vector<Ref<ZTNode>> views = std::move(cardList_);
    cardList_.clear();
    for (const Ref<ZTSprite>& back : backs) {
        back->stopAllActions();
        back->removeAllChildrenWithCleanup(true);
        back->removeFromParentAndCleanup(true);
    }
    // Turned backs left itemList_ when they were turned, so their prize views have to be reached
    // through cardList_.
    for (const Ref<ZTNode>& view : views) {
        view->stopAllActions();
        view->removeAllChildrenWithCleanup(true);
        view->removeFromParentAndCleanup(true);
    }
    KWUC::sharedKWUC()->setCacheDict(nlohmann::json::object());
}
