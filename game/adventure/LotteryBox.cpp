/*
 * Plays the opening of a shop box as a timed sequence on one shared dialog. show ends a dialog
 * still up, loads the art if needed, calls beginReveal, builds the children and starts the
 * sequence: openBox, then revealContents, then the close button. aniItemList_ holds the icons for
 * every type, while lotteryCardIcon_ points at the single one of a formation or treasure box.
 * dropContents clears both along with the sprite pointers, so the steps may run only between
 * buildChildren and that.
 */
#include "game/adventure/LotteryBox.h"

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

// Icons start at a tenth of full size and are sent out to 1.2, twelve times as large, whether one
// is shown or many.
constexpr float kLotteryBoxIconScale = 0.1f;
constexpr float kLotteryBoxShownScale = 1.2f;

}  // namespace

LotteryBox* LotteryBox::sharedLotteryBox() {
    static Ref<LotteryBox> shared = ztMake<LotteryBox>(ZT_INIT(init));
    return shared.get();
}

void LotteryBox::show(ZTLayer* layer, const nlohmann::json& list, int type) {
    if (!layer) return;
    // A dialog still up is taken down first.
    if (parent()) end();
    // The red box's first frame answers for both boxes: when it is cached, the yellow sheet and
    // both animation lists are skipped too.
    if (!ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("LotteryRedBox01")) {
        ui::loadSheet("LotteryRedBox01", "LotteryRedBox_Sheet.plist");
        ui::loadSheet("LotteryYellowBox01", "LotteryYellowBox_Sheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("LotteryRedBox.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("LotteryYellowBox.plist");
    }
    // The type is only passed on here, while buildChildren and the wait below read lotteryType_,
    // so this call must come before them.
    beginReveal(layer, type);
    aniItemList_.clear();
    lotteryCardIcon_ = nullptr;
    buildChildren(list.is_array() ? list : nlohmann::json::array());

    // Time left after the contents start: 3.68 - 0.68 = 3.0 s for items, 2.68 - 0.68 = 2.0 s for a
    // single piece.
    const float wait = lotteryType_ == kItems ? kItemsCloseTime - kContentsTime : kCloseTime - kContentsTime;
    runAction(ZTSequence::actions({
        ZTCallBlock::actionWithBlock([this] { openBox(); }),
        ZTDelayTime::actionWithDuration(kContentsTime),
        ZTCallBlock::actionWithBlock([this] { revealContents(); }),
        ZTDelayTime::actionWithDuration(wait),
        ZTCallBlock::actionWithBlock([this] { showCloseButton(); }),
    }));
}

void LotteryBox::buildChildren(const nlohmann::json& list) {
    const float w = myWinSize_.width;
    const float h = myWinSize_.height;
    addBackdrop(true);
    box_ = ui::addSprite(this, lotteryType_ == kItems ? "LotteryYellowBox01" : "LotteryRedBox01",
                         CGPointMake(w / 2 - 10, h / 2 + 66), 2);
    box_->setVisible(false);
    light_ = ui::addSprite(this, "LotteryBoxLight", CGPointMake(w / 2 - 10, h / 2 - 18), 3);
    light_->setVisible(false);
    ZTMenuItemImage* closeButton =
        ui::addButton(this, {.normal = "LotteryBoxClose", .pressAnimation = false, .priority = kTouchPriority, .z = 4},
                      CGPointMake(w / 2, h / 2 - 160), this, ZT_SELECTOR(LotteryBox, close));
    closeMenu_ = ui::menuOf(closeButton);
    closeMenu_->setVisible(false);

    // The icons: every entry of an item box, the first entry of any other.
    const CGPoint start = CGPointMake(w / 2, h / 2 - 46);
    for (const nlohmann::json& entry : list) {
        const int id = ztJsonInt(ztJsonMember(entry, "f_id"));
        // The type picks the loader, so an "f_id" has a meaning only together with it. An entry
        // whose loader gives null adds nothing, and a formation or treasure box then stays empty,
        // since the loop ends after its first entry.
        MiniCard* icon = lotteryType_ == kItems       ? MiniCard::loadItemWithID(id)
                         : lotteryType_ == kFormation ? MiniCard::loadZhenfaWithID(id)
                                                      : MiniCard::loadWeaponWithID(id);
        if (icon) {
            icon->setScale(kLotteryBoxIconScale);
            icon->setPosition(start);
            icon->setVisible(false);
            addChild(icon, 5);
            aniItemList_.emplace_back(icon);
            if (lotteryType_ != kItems) {
                lotteryCardIcon_ = icon;
                icon->setParentLayer(this);
            }
        }
        if (lotteryType_ != kItems) break;
    }
}

void LotteryBox::openBox() {
    box_->setVisible(true);
    const char* name = lotteryType_ == kItems ? "LotteryYellowBox" : "LotteryRedBox";
    if (ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name)) {
        box_->runAction(ZTAnimate::actionWithAnimation(animation));
    }
}

void LotteryBox::revealContents() {
    light_->setVisible(true);
    // -720 degrees in 6 s is one turn every 3 s. Each round is two whole turns and ends at the
    // angle it began with, so the repeat shows no jump.
    light_->runAction(ZTRepeatForever::actionWithAction(ZTRotateBy::actionWithDuration(6.0f, -720)));
    if (lotteryType_ != kItems) {
        if (lotteryCardIcon_) flyOut(lotteryCardIcon_, kLotteryBoxShownScale);
        return;
    }
    // The items fly out one after the other.
    std::vector<ZTNode*> icons;
    for (const Ref<MiniCard>& icon : aniItemList_) icons.push_back(icon.get());
    flyOutInRows(icons, kLotteryBoxShownScale);
}

void LotteryBox::close(ZTObject*) {
    if (closable()) end();
}

void LotteryBox::cleanAniItemList() {
    for (const Ref<MiniCard>& icon : aniItemList_) icon->removeFromParentAndCleanup(true);
    aniItemList_.clear();
    // It points at an icon held by the list just emptied, so it must not outlive this step.
    lotteryCardIcon_ = nullptr;
}

void LotteryBox::dropContents() {
    cleanAniItemList();
    box_ = nullptr;
    light_ = nullptr;
}
