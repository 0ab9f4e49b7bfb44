/*
 * Builds the button's nodes once, after which two flows work on them. The factories all lead to
 * initButton, which fills in the sprites, animations and flags that the later methods read.
 * setIsEnabled and playAni run the idle loop, where a cycle starts the animations and schedules
 * the next cycle. A touch passes through ztTouchBegan, ztTouchMoved and ztTouchEnded, which share
 * isDown_ for undoing the pressed look and isClick_ for deciding whether the commander is called.
 * Both flows change the frame of the same normalSprite_.
 */
#include "game/foundation/ui/AniButton.h"

#include <algorithm>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "platform/random/Random.h"

namespace {

// The frame the light sprite is created with and put back to when the button is disabled.
constexpr const char* kLightRest = "CommonLightA10";
constexpr ztColor3B kWhite{255, 255, 255};
constexpr ztColor3B kBlack{0, 0, 0};

}  // namespace

// The remainder counts tenths of a second and the floor lifts the small ones: a draw of 7 gives
// 0.7, raised to 2.0, while 95 leaves 35 and gives 3.5. Remainders 0 to 20 all end at 2.0, so
// about a third of the draws give the shortest pause.
float AniButton::idlePause(std::uint32_t draw) { return std::max(2.0f, float(draw % 60) * 0.1f); }

AniButton* AniButton::loadButton(ZTObject* commander, const std::string& normal, const std::string& disabled,
                                 const std::string& click, const Selector& selector) {
    return ztCreate<AniButton>(ZT_INIT(initButton, commander, normal, disabled, click, selector, std::string(),
                                       std::string(), false, std::string(), kWhite, kBlack, false, false));
}

AniButton* AniButton::loadButton(ZTObject* commander, const std::string& normal, const std::string& disabled,
                                 const Selector& selector) {
    // An empty click name means no pressed frame: the touch methods then leave the frame alone and
    // only the scaling shows the press.
    return loadButton(commander, normal, disabled, std::string(), selector);
}

AniButton* AniButton::loadButton(ZTObject* commander, const std::string& normal, const std::string& disabled,
                                 const std::string& click, const Selector& selector, const std::string& tag) {
    return ztCreate<AniButton>(ZT_INIT(initButton, commander, normal, disabled, click, selector, tag, std::string(),
                                       false, std::string(), kWhite, kBlack, false, false));
}

AniButton* AniButton::loadButtonWithAni(ZTObject* commander, const std::string& normal, const std::string& disabled,
                                        const Selector& selector, const std::string& ani) {
    return ztCreate<AniButton>(ZT_INIT(initButton, commander, normal, disabled, std::string(), selector,
                                       std::string(), ani, true, std::string(), kWhite, kBlack, false, false));
}

AniButton* AniButton::loadButtonWithLabel(ZTObject* commander, const std::string& str, ztColor3B strColor,
                                          ztColor3B derColor, const std::string& normal,
                                          const std::string& disabled, const std::string& click,
                                          const Selector& selector, const std::string& tag) {
    return ztCreate<AniButton>(ZT_INIT(initButton, commander, normal, disabled, click, selector, tag, std::string(),
                                       false, str, strColor, derColor, true, true));
}

AniButton* AniButton::loadButtonWithLabelNoDer(ZTObject* commander, const std::string& str, ztColor3B strColor,
                                               const std::string& normal, const std::string& disabled,
                                               const std::string& click, const Selector& selector,
                                               const std::string& tag) {
    // With useDer false the black outline colour only fills the parameter; initButton does not
    // read it.
    return ztCreate<AniButton>(ZT_INIT(initButton, commander, normal, disabled, click, selector, tag, std::string(),
                                       false, str, strColor, kBlack, true, false));
}

bool AniButton::initButton(ZTObject* commander, const std::string& normal, const std::string& disabled,
                           const std::string& click, const Selector& selector, const std::string& tag,
                           const std::string& ani, bool useAni, const std::string& str, ztColor3B strColor,
                           ztColor3B derColor, bool useStr, bool useDer) {
    if (!ZTLayer::init()) return false;
    // A plain node's placement: its origin at its position, the face centred on it.
    setAnchorPoint(CGPointZero);
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // One frame stands for the whole sheet: when it is already cached, neither the sheet nor its
    // animations are loaded again.
    if (!frames->checkSpriteFrameByName("CommonLightA01")) {
        frames->addSpriteFramesWithFile("CommonLight_Sheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("CommonLightA.plist");
    }
    // Held weakly, so the button does not keep its commander alive; ztTouchEnded has to lock it
    // before the call.
    parentCommander_ = commander;
    callSelector_ = selector;
    enabledSprite_ = normal;
    disabledSprite_ = disabled;
    clickSprite_ = click;
    isUsedAni_ = useAni;
    isUsedStr_ = useStr;
    isUsedDer_ = useDer;
    selectTag_ = tag;
    draw_ = platform::random32;

    normalSprite_ = ZTSprite::spriteWithSpriteFrameName(normal);
    normalSprite_->setPosition(CGPointZero);
    addChild(normalSprite_.get());
    Helper::sharedHelper()->setCS(normalSprite_->contentSize(), this);

    if (useStr) {
        // The label and its outline share this layer so that scaleFaces can scale them as one
        // face.
        Ref<ZTLayer> layer = ztMake<ZTLayer>();
        labelLayer_ = layer.get();
        labelLayer_->setAnchorPoint(CGPointZero);
        labelLayer_->setContentSize(CGSizeZero);
        addChild(labelLayer_.get());
        ZTLabelTTF* label = ui::makeLabel(str, {.size = 14, .colour = strColor, .box = {150, 30}});
        label->setPosition(CGPointZero);
        if (useDer) {
            label->setPosition(CGPointMake(-3.5f, 0));
            // The outline is made from the label after its shift and lies below it (0 under 1).
            // When none can be made, the label is still added alone.
            if (ZTRenderTexture* outline = Helper::sharedHelper()->createStrokeNoAlpha(label, 1.6f, derColor)) {
                labelLayer_->addChild(outline, 0);
            }
        }
        labelLayer_->addChild(label, 1);
    }
    if (useAni) {
        normalAni_ = ZTAnimationCache::sharedAnimationCache()->animationByName(ani);
        lightSprite_ = ZTSprite::spriteWithSpriteFrameName(kLightRest);
        const CGSize face = normalSprite_->contentSize();
        const CGSize light = lightSprite_->contentSize();
        // Centres the difference of the two sizes, then moves 3 to the left: a 100 by 60 face with
        // a 40 by 50 light gives (27, 5).
        lightSprite_->setPosition(
            CGPointMake((face.width - light.width) / 2 - 3, (face.height - light.height) / 2));
        addChild(lightSprite_.get());
        lightAni_ = ZTAnimationCache::sharedAnimationCache()->animationByName("CommonLightA");
    }
    running_ = true;
    setZOrder(21);
    setVisible(true);
    enableOneByOneTouches(-128, false);
    return true;
}

// A name the cache does not know leaves the present frame showing.
void AniButton::showFrame(const std::string& name) {
    if (ZTSpriteFrame* frame = ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name)) {
        normalSprite_->setDisplayFrame(frame);
    }
}

void AniButton::setIsEnabled(bool enabled) {
    // Set before playAni is called, since playAni reads it to choose between a cycle and the
    // disabled look.
    isBtnEnabled_ = enabled;
    if (isUsedAni_) {
        if (enabled) {
            playAni(0);
            return;
        }
        unschedule(ZT_SELECTOR(AniButton, playAni));
        stopAllActions();
        showFrame(disabledSprite_);
        if (ZTSpriteFrame* rest = ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kLightRest)) {
            lightSprite_->setDisplayFrame(rest);
        }
        return;
    }
    showFrame(enabled ? enabledSprite_ : disabledSprite_);
}

// Runs one cycle and schedules itself again with a newly drawn interval. Dropping the old timer
// first makes each schedule fire once, and keeps a direct call from setIsEnabled from leaving two
// timers running.
void AniButton::playAni(float) {
    unschedule(ZT_SELECTOR(AniButton, playAni));
    stopAllActions();
    if (!isBtnEnabled_) {
        showFrame(disabledSprite_);
        // A button without the idle animation has no light sprite.
        ZTSpriteFrame* rest = ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kLightRest);
        if (lightSprite_ && rest) lightSprite_->setDisplayFrame(rest);
        return;
    }
    if (normalAni_) normalSprite_->runAction(ZTAnimate::actionWithAnimation(normalAni_.get()));
    if (lightAni_) {
        const float idle = normalAni_ ? normalAni_->duration() : 0;
        const float sweep = lightAni_->duration();
        // The sweep starts a third of its own length before the idle animation ends: 1.0 s of idle
        // and a 0.9 s sweep give a delay of 0.7 s. The floor of 0 covers an idle animation that is
        // missing or shorter than that third.
        lightSprite_->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(std::max(0.0f, idle - sweep / 3)),
                                                     ZTAnimate::actionWithAnimation(lightAni_.get())}));
    }
    schedule(ZT_SELECTOR(AniButton, playAni), idlePause(draw_()));
}

void AniButton::close() {
    if (!running_) return;
    // Leaving the parent may drop the last reference, so this one keeps the button alive until the
    // method returns. running_ is cleared before the removal, which makes a repeated call do
    // nothing.
    Ref<AniButton> keep(this);
    running_ = false;
    stopAllActions();
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

// In world-point mode the point is compared with position() directly, without conversion through
// the parents. The box is centred there and half open: at x 100 with width 40 it takes 80 but not
// 120. Otherwise the point is converted into the face's own space and both edges are excluded.
bool AniButton::hits(ZTTouch* touch) {
    if (useWorldPoint_) {
        ZTDirector* director = ZTDirector::sharedDirector();
        const CGPoint p = director->assignedTouch() ? director->assignedPoint()
                                                    : director->convertToGL(touch->locationInView());
        const CGSize size = contentSize();
        const CGPoint c = position();
        return p.x >= c.x - size.width / 2 && p.x < c.x + size.width / 2 && p.y >= c.y - size.height / 2 &&
               p.y < c.y + size.height / 2;
    }
    const CGPoint p = normalSprite_->convertTouchToNodeSpace(touch);
    const CGSize size = normalSprite_->contentSize();
    return p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height;
}

void AniButton::scaleFaces(bool press) {
    ZTNode* faces[] = {normalSprite_.get(), lightSprite_.get(), labelLayer_.get()};
    for (ZTNode* face : faces) {
        if (!face) continue;
        if (press) {
            face->runAction(ZTScaleTo::actionWithDuration(0.1f, 0.9f));
        } else {
            // The targets are absolute, so the face ends at 1.0 whatever scale the press had
            // reached. The two steps last 0.13 s, longer than the 0.1 s press, so a quick tap ends
            // at 1.0 too.
            face->runAction(ZTSequence::actions(
                {ZTScaleTo::actionWithDuration(0.08f, 1.1f), ZTScaleTo::actionWithDuration(0.05f, 1.0f)}));
        }
    }
}

bool AniButton::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    if (isBtnEnabled_ && isVisible() && hits(touch)) {
        isDown_ = true;
        isClick_ = true;
        if (!clickSprite_.empty()) showFrame(clickSprite_);
        if (clickScale_) scaleFaces(true);
    }
    // Also true for a miss, which sets neither flag, so that the end of that touch neither
    // restores a face nor calls the selector.
    return true;
}

// One move event is enough to cancel the tap. isDown_ stays set, so ztTouchEnded still undoes the
// pressed look.
void AniButton::ztTouchMoved(ZTTouch*, ZTEvent*) { isClick_ = false; }

void AniButton::ztTouchEnded(ZTTouch*, ZTEvent*) {
    // The selector may close or release this button; the reference keeps the members valid for the
    // rest of the method.
    Ref<AniButton> keep(this);
    if (isDown_) {
        isDown_ = false;
        if (clickScale_) scaleFaces(false);
        if (!clickSprite_.empty()) showFrame(enabledSprite_);
    }
    if (!isClick_) return;
    // Cleared before the selector runs, so that a touch end arriving from within it cannot call
    // the commander a second time.
    isClick_ = false;
    if (Ref<ZTObject> commander = parentCommander_.lock()) {
        if (callSelector_.acceptsTarget(commander.get())) callSelector_(commander.get(), this);
    }
    ZTDirector* director = ZTDirector::sharedDirector();
    // Reached even when the commander is gone, and only after the selector, which can therefore
    // still see the assigned touch.
    if (director->assignedTouch()) director->setAssignedTouch(false);
}
