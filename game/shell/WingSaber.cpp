/*
 * Drives a small animated sword that announces news and tidies up the matching KWUC flags when it
 * goes. A msg or from call picks the kind, then either schedules a delayed flight through flyIn
 * and inAction or starts the hover at once through waitingAction. A touch on the sword leads to
 * outAction, which plays the departure, clears the flag of that kind where it has one, and
 * schedules close. A file-wide list of weak references is filled by init and emptied by close, so
 * the static clear functions can find the notifiers still standing for news the player has seen.
 */
#include "game/shell/WingSaber.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

constexpr float kLabelDX = -12.5f;
constexpr float kLabelDY = -10.5f;

// The notifier's sheet and its three animations, loaded when the check frame is missing.
void loadNewSheet() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // This one frame stands for the whole set: when it is cached, the sheet and the three
    // animations are all taken as loaded and nothing is read again.
    if (frames->checkSpriteFrameByName("NewEnter")) return;
    frames->addSpriteFramesWithFile("New_AniSheet.plist");
    ZTAnimationCache* animations = ZTAnimationCache::sharedAnimationCache();
    animations->addAnimationsWithFile("NewEnter.plist");
    animations->addAnimationsWithFile("NewEnd.plist");
    animations->addAnimationsWithFile("NewWait.plist");
}

// Every notifier made and not closed yet, held weakly, oldest first.
std::vector<ZTWeak<WingSaber>>& wingSaberRunning() {
    // Weak entries keep no notifier alive. One destroyed without close leaves a dead entry, which
    // the next init or close sweeps out and which runningNotifiers skips meanwhile.
    static std::vector<ZTWeak<WingSaber>> notifiers;
    return notifiers;
}

// Gives null when the cache has no animation of that name, so both callers test the result before
// using it.
ZTAnimate* animateNamed(const char* name) {
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name);
    return animation ? ZTAnimate::actionWithAnimation(animation) : nullptr;
}

}  // namespace

WingSaber* WingSaber::loadWingSaber() { return ztCreate<WingSaber>(ZT_INIT(init)); }

bool WingSaber::init() {
    if (!ZTLayer::init()) return false;
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    winSizeHDown_ = helper->is4Inch() ? 88.0f : 0.0f;
    loadNewSheet();

    wingSaberSprite_ = ui::addSprite(this, "NewEnter01", CGPointZero);
    wingSaberSprite_->setScale(0.65f);

    // "N" is the text that stays for the kinds that never call setCount, such as the shop, friend
    // and marker kinds. The label starts transparent and fades in once the sword hovers.
    wingSaberNumLabel_ = ui::addLabel(this, "N", {.size = 10, .colour = {0, 0, 0}, .box = {50, 30}}, CGPointZero);
    wingSaberNumLabel_->setOpacity(0);

    enableOneByOneTouches(kTouchPriority, false);
    // Dead entries go before the new one is appended; appending at the end keeps the list oldest
    // first.
    std::erase_if(wingSaberRunning(), [](const ZTWeak<WingSaber>& held) { return !held; });
    wingSaberRunning().emplace_back(this);
    return true;
}

void WingSaber::setCount(int count) {
    // 9 is shown as "9", while 10 and above become "N". There is no lower limit, so 0 is shown as
    // "0".
    wingSaberNumLabel_->setString(count >= 10 ? std::string("N") : std::to_string(count));
}

void WingSaber::flyIn(float fromX, float fromY, float toX, float toY, bool bottom) {
    // For a bottom kind on a 4-inch screen the base drops by 88: the shop's final y is then
    // winSizeH_ + winSizeHFix_ - 88 - 218, that is 306 below winSizeH_ + winSizeHFix_. On other
    // screens winSizeHDown_ is 0 and the distance is 218.
    const float baseY = winSizeH_ + winSizeHFix_ - (bottom ? winSizeHDown_ : 0.0f);
    inAction(winSizeW_ + fromX, baseY + fromY, winSizeW_ + toX, baseY + toY);
}

void WingSaber::msgFromMain(int count) {
    wingSaberType_ = kMain;
    setCount(count);
    flyIn(190, 195, 136, 143, false);
}

void WingSaber::msgFromAny(int count) {
    wingSaberType_ = kMessage;
    setCount(count);
    flyIn(190, 248, 46, 190, false);
}

void WingSaber::fromAdventure(int count) {
    wingSaberType_ = kAdventure;
    setCount(count);
    flyIn(190, -152, 41, -218, true);
}

void WingSaber::fromShop(int) {
    wingSaberType_ = kShop;
    flyIn(190, -152, 147, -218, true);
}

// The friend notifier has no kind of its own: it keeps the first kind, whose
// tap clears wingSaberMain; the request flag is cleared by the friends
// screen's marker.
void WingSaber::fromFriend(int) {
    // The type stays kMain, so this flag is what tells the friend notifier from the mail notifier
    // in outAction, clearMailNews and clearFriendRequestNews.
    friendNews_ = true;
    flyIn(190, -152, 96, -218, true);
}

void WingSaber::fromFriendRe(int) {
    wingSaberType_ = kFriendRe;
    waitingAction();
}

void WingSaber::fromReward(int) {
    wingSaberType_ = kReward;
    waitingAction();
}

void WingSaber::fromFisher(int) {
    wingSaberType_ = kFisher;
    waitingAction();
}

void WingSaber::fromNvWa(int) {
    wingSaberType_ = kNvWa;
    waitingAction();
}

void WingSaber::fromCalling(int) {
    wingSaberType_ = kCalling;
    waitingAction();
}

void WingSaber::runNamedAnimation(const char* name, bool forever) {
    ZTAnimate* animate = animateNamed(name);
    // A missing animation leaves the sword with its present picture; movement and timing go on
    // without it.
    if (!animate) return;
    if (forever) {
        wingSaberSprite_->runAction(ZTRepeatForever::actionWithAction(animate));
    } else {
        wingSaberSprite_->runAction(animate);
    }
}

void WingSaber::inAction(float fromX, float fromY, float toX, float toY) {
    wingSaberSprite_->setPosition(CGPointMake(fromX, fromY));
    // The label does not fly: it is put beside the final spot from the start and stays transparent
    // until the sword has arrived.
    wingSaberNumLabel_->setPosition(CGPointMake(toX + kLabelDX, toY + kLabelDY));
    wingSaberNumLabel_->setOpacity(0);

    ZTWeak<WingSaber> self(this);
    const CGPoint target = CGPointMake(toX, toY);
    // Wraps a step so that it takes a strong reference just while it runs. If the notifier is gone
    // by then, the step does nothing.
    auto step = [self](auto body) {
        return ZTCallBlock::actionWithBlock([self, body] {
            if (Ref<WingSaber> saber = self.lock()) body(saber.get());
        });
    };
    // The flight starts at 3.0 s and takes 0.2 s, so the sword has landed 0.1 s before NewEnd
    // starts at 3.3 s. At 4.1 s the hover begins, and the count is fully visible at 4.6 s.
    runAction(ZTSequence::actions({
        ZTDelayTime::actionWithDuration(3.0f),
        step([target](WingSaber* saber) {
            SoundController::sharedSoundController()->windSaberSound();
            saber->runNamedAnimation("NewEnter", false);
            saber->wingSaberSprite_->runAction(ZTMoveTo::actionWithDuration(0.2f, target));
        }),
        ZTDelayTime::actionWithDuration(0.3f),
        step([](WingSaber* saber) { saber->runNamedAnimation("NewEnd", false); }),
        ZTDelayTime::actionWithDuration(0.8f),
        step([](WingSaber* saber) {
            // Ends what is left of the one-shot animations, so that they don't change the sword's
            // frames while the endless NewWait loop runs.
            saber->wingSaberSprite_->stopAllActions();
            saber->runNamedAnimation("NewWait", true);
            saber->wingSaberNumLabel_->runAction(ZTFadeIn::actionWithDuration(0.5f));
        }),
    }));
}

void WingSaber::waitingAction() {
    wingSaberSprite_->setPosition(CGPointMake(13, 0));
    // 0.5 is the sword's x of 13 plus kLabelDX (-12.5), the same offset that inAction applies.
    wingSaberNumLabel_->setPosition(CGPointMake(0.5f, kLabelDY));
    runNamedAnimation("NewWait", true);
    wingSaberNumLabel_->runAction(ZTFadeIn::actionWithDuration(0.5f));
}

void WingSaber::outAction() {
    if (leaving_) return;
    leaving_ = true;
    // Holds the notifier to the end of the method, even if a listener of the LOADLAYER post below
    // drops the last other reference.
    Ref<WingSaber> keep(this);
    wingSaberNumLabel_->setVisible(false);
    KWUC* state = KWUC::sharedKWUC();
    if (wingSaberType_ == kMessage) {
        state->setWingSaberMain(false);
        ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                                   ZTString::stringWithString("MessageLayer"));
    }

    // The endless hover loop has to end here, or it would go on setting frames against the leaving
    // animation.
    wingSaberSprite_->stopAllActions();
    ZTFiniteTimeAction* leave = ZTMoveTo::actionWithDuration(
        0.6f, CGPointMake(wingSaberSprite_->position().x, -100));
    ZTFiniteTimeAction* turn = ZTRotateBy::actionWithDuration(0.06f, -90);
    if (ZTAnimate* end = animateNamed("NewEnd")) {
        wingSaberSprite_->runAction(ZTSpawn::actions({end, turn, leave}));
    } else {
        wingSaberSprite_->runAction(ZTSpawn::actions({turn, leave}));
    }

    switch (wingSaberType_) {
        case kMain:
            // The friend notifier shares kMain, so without this test a tap on it would clear the
            // mail flag.
            if (!friendNews_) state->setWingSaberMain(false);
            break;
        case kMessage:
            state->setWingSaberMain(false);
            state->setWingSaberMsg(false);
            break;
        case kShop: state->setWingSaberShop(false); break;
        case kFriendRe: state->setWingSaberFriendRe(false); break;
        case kReward:
            state->setWingSaberReward(false);
            countAdventureNum();
            break;
        case kFisher:
            state->setWingSaberFisher(false);
            countAdventureNum();
            break;
        case kNvWa:
            state->setWingSaberNvwa(false);
            countAdventureNum();
            break;
        case kCalling:
            state->setWingSaberCalling(false);
            countAdventureNum();
            break;
        default: break;
    }
    // The delay equals the 0.6 s of the downward move, so the notifier is removed as the sword
    // reaches y -100. Shorten one without the other and the exit is cut off or the sword lingers.
    runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(0.6f), ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(WingSaber, close))}));
}

void WingSaber::countAdventureNum() {
    KWUC* state = KWUC::sharedKWUC();
    // With 3 waiting, left is 2 and is stored. With 1, left is 0, so the hub's flag goes as well;
    // a count already at 0 gives -1 and takes the same branch, which keeps the stored number from
    // going negative.
    const auto left = std::int8_t(state->wingSaberAdventureNum() - 1);
    if (left < 1) {
        state->setWingSaberAdventureNum(0);
        state->setWingSaberAdventure(false);
    } else {
        state->setWingSaberAdventureNum(left);
    }
}

void WingSaber::close() {
    if (!running_) return;
    // Set before any removal, so a repeated call returns at once and touches are refused from here
    // on.
    running_ = false;
    // Removal from the parent may release the last owner; this reference keeps the object valid
    // until the method returns.
    Ref<WingSaber> keep(this);
    std::erase_if(wingSaberRunning(),
                  [this](const ZTWeak<WingSaber>& held) { return !held || held.refersTo(this); });
    wingSaberNumLabel_->setOpacity(0);
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

bool WingSaber::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    if (!running_) return false;
    const CGPoint p = wingSaberSprite_->convertTouchToNodeSpace(touch);
    const CGSize size = wingSaberSprite_->contentSize();
    // Both results let the touch reach handlers behind: false leaves it unclaimed, and true claims
    // it without swallowing, as init registered it. The edges themselves count as outside.
    if (p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height) {
        outAction();
        return false;
    }
    return true;
}

std::vector<WingSaber*> WingSaber::runningNotifiers() {
    std::vector<WingSaber*> found;
    for (const ZTWeak<WingSaber>& held : wingSaberRunning()) {
        Ref<WingSaber> saber = held.lock();
        // The pointers returned own nothing, so a caller that closes notifiers must take
        // references first, as closeWhere does.
        if (saber && saber->running_) found.push_back(saber.get());
    }
    return found;
}

template <class Which>
void WingSaber::closeWhere(Which which) {
    // Picks first and closes afterwards, because close erases from the list that runningNotifiers
    // walks. The strong references keep each picked notifier alive until its turn.
    std::vector<Ref<WingSaber>> closing;
    for (WingSaber* saber : runningNotifiers()) {
        if (which(*saber)) closing.emplace_back(saber);
    }
    for (const Ref<WingSaber>& saber : closing) saber->close();
}

void WingSaber::clearMailNews() {
    KWUC* state = KWUC::sharedKWUC();
    state->setWingSaberMain(false);
    state->setWingSaberMsg(false);
    state->setWingSaberMsgNum(0);
    closeWhere([](const WingSaber& saber) {
        // The friend notifier has type kMain too, and is left standing here because its news is
        // not mail.
        return saber.wingSaberType_ == kMessage || (saber.wingSaberType_ == kMain && !saber.friendNews_);
    });
}

void WingSaber::clearFriendRequestNews() {
    KWUC::sharedKWUC()->setWingSaberFriendRe(false);
    closeWhere([](const WingSaber& saber) { return saber.friendNews_ || saber.wingSaberType_ == kFriendRe; });
}
