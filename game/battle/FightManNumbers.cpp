// FightMan's hit numbers and drops: every HP change of the replay sets the
// card's HP, runs its bar and pops a number over it (red damage, green
// healing, "MISS"), and a dying opponent card's drop flies into the scene's
// silver or box counter. Every node made here removes itself at the end of
// its own sequence; the scene is held weakly and never called once it is gone.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/actions/ZTActionEase.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/render/labels/ZTLabelAtlas.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "game/battle/FightCard.h"
#include "game/battle/FightMan.h"
#include "game/battle/FightManSteps.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "platform/random/Random.h"

using namespace fightsteps;

namespace {

// Exponential ease-out covers most of the change early, so a number jumps towards its new size and
// then settles.
ZTFiniteTimeAction* easeOutScale(float duration, float scale) {
    return ZTEaseExponentialOut::actionWithAction(ZTScaleTo::actionWithDuration(duration, scale));
}

// A fresh random offset of a number from the card.
CGPoint numberOffset() {
    // Two separate draws keep the horizontal and vertical offsets independent of each other.
    const std::uint32_t r = platform::random32();
    const std::uint32_t q = platform::random32();
    return FightMan::hitNumberOffset(r, q);
}

}  // namespace

// In single precision 25 × 2.12 falls just short of 53, which would cut the
// highest offset to 37 instead of 38.
CGPoint FightMan::hitNumberOffset(std::uint32_t r, std::uint32_t q) {
    // The remainders 0 to 24 and 0 to 25 give x from -18 to 25 and y from -15 to 38. The cast cuts
    // towards zero: a remainder of 9 gives 16.38 - 18 = -1.62, so x is -1.
    return CGPointMake(float(int(double(r % 25) * 1.82 - 18.0)), float(int(double(q % 26) * 2.12 - 15.0)));
}

// ---- FightLabel ----------------------------------------------------------------

FightLabel* FightLabel::labelWithString(const std::string& text, float fontSize, const std::string& fontName,
                                        std::uint32_t colorValue) {
    return ztCreate<FightLabel>(ZT_INIT(initWithString, text, fontSize, fontName, colorValue));
}

bool FightLabel::initWithString(const std::string& text, float fontSize, const std::string& fontName,
                                std::uint32_t colorValue) {
    // Fails when the base node or the text label cannot be made; a missing outline is tolerated
    // and leaves the plain text.
    if (!ZTNodeRGBA::init()) return false;
    ZTLabelTTF* label = ZTLabelTTF::labelWithString(text, fontName, fontSize, CGSizeMake(250, 50),
                                                    kZTTextAlignmentCenter, kZTVerticalTextAlignmentCenter);
    if (!label) return false;
    label->setPosition(CGPointMake(0, 0));
    // Red sits in the lowest byte: 0x0000ff is pure red, not blue as in the usual web notation.
    label->setColor(ztColor3B{std::uint8_t(colorValue & 0xff), std::uint8_t((colorValue >> 8) & 0xff),
                              std::uint8_t((colorValue >> 16) & 0xff)});
    if (Helper* helper = Helper::sharedHelper()) {
        // Added before the label, so that the black stroke is drawn beneath the text.
        if (ZTRenderTexture* outline = helper->createStroke(label, 1.5f, ztColor3B{0, 0, 0})) addChild(outline);
    }
    addChild(label);
    strLabel_ = label;
    return true;
}

// ---- The HP effect ------------------------------------------------------------

void FightMan::showHPEffect(ZTProgressTimer* bar, const FightTarget& entry, bool hasNumber, FightCard* card,
                            float from, float to, int hp) {
    // The card's HP is set before the other checks, so it is right even when there is no bar, no
    // number to show or no layer left.
    if (!card) return;
    const float s = speed();
    card->setCurHP(hp);
    if (bar) {
        // A second hit within 0.2 × s would otherwise leave two actions driving the same bar at
        // once.
        bar->stopAllActions();
        bar->runAction(ZTProgressFromTo::actionWithDuration(0.2f * s, from, to));
    }
    if (!hasNumber) return;
    ZTLayer* layer = parentLayer_.get();
    if (!layer) return;

    const int v = entry.hp;
    // Critical and skill hits swell to double size before they settle.
    const float peak = entry.is_cri > 0 || entry.is_sk > 0 ? 2.0f : 1.0f;
    CGPoint offset = numberOffset();
    const CGPoint at = card->position();
    ZTNode* number = nullptr;
    if (v < 0) {
        if (entry.is_sk > 0) {
            if (ZTSprite* mark = ZTSprite::spriteWithSpriteFrameName("FightIsSk01")) {
                mark->setPosition(CGPointMake(at.x, at.y - 8));
                layer->addChild(mark);
                // Without orNothing a missing animation would cut the sequence at its first entry,
                // and the mark would stay on the layer because its removal step would be lost.
                mark->runAction(seq({orNothing(animateWithName("FightIsSk")), delay(0.48f * s),
                                     ZTFadeOut::actionWithDuration(0.06f * s), removal(mark)}));
            }
        }
        // Widened before the sign changes, since the negation of the lowest int, -2147483648, does
        // not fit an int.
        const long long size = -static_cast<long long>(v);
        // The atlas starts at '0' and ':' follows '9' in ASCII, so ':' selects the eleventh cell,
        // just after the digits. An HP change of -250 is drawn from ":250".
        number = ZTLabelAtlas::labelWithString(":" + std::to_string(size), "FightRedNumber.png", 26, 45, '0');
    } else if (v > 0) {
        // A heal takes a second pair of random draws and drops the first offset.
        offset = numberOffset();
        number = ZTLabelAtlas::labelWithString(std::to_string(v), "FightGreenNumber.png", 26, 45, '0');
    } else {
        number = FightLabel::labelWithString("MISS", 32, "TraditionellSans-Bold", 0xffffff);
    }
    if (!number) return;
    // Starts at a tenth of its size, with the anchor in the middle so that it grows evenly around
    // its point.
    number->setScale(0.1f);
    number->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    number->setPosition(CGPointMake(at.x + offset.x, at.y + offset.y));
    layer->addChild(number, 200);
    // The steps add up to 1.6 × s: 0.2 to swell, 0.2 to settle at 0.6 (1.0 for a miss), 0.8 to
    // hold, 0.2 to shrink, 0.2 to wait. Removal comes last because it cleans up the node that runs
    // the sequence.
    number->runAction(seq({easeOutScale(0.2f * s, peak), easeOutScale(0.2f * s, v == 0 ? 1.0f : 0.6f), delay(0.8f * s),
                           easeOutScale(0.2f * s, 0.01f), delay(0.2f * s), removal(number)}));
}

// ---- The drop ----------------------------------------------------------------

void FightMan::showDropEffect(FightCard* card, const FightTarget& entry) {
    // Type 1 is the coin and 2 or more the box; a lower type shows nothing and reaches no counter.
    if (!card || !entry.drop) return;
    ZTLayer* layer = parentLayer_.get();
    if (!layer) return;
    const float s = speed();
    const CGPoint at = card->position();
    // Weak, so that steps still waiting do not keep a closed scene alive.
    ZTWeak<ZTLayer> scene(layer);

    if (entry.drop_type == 1) {
        ZTSprite* money = ZTSprite::spriteWithSpriteFrameName("GetMoney_01");
        SoundController::sharedSoundController()->goldDrop();
        if (!money) return;
        money->setPosition(at);
        layer->addChild(money);
        ZTWeak<ZTSprite> weakMoney(money);
        // The fade is started as an action of its own, and the equal delay after it gives it time
        // to finish. The coin is then removed and the amount counted, so the counter rises as the
        // coin vanishes.
        money->runAction(seq({orNothing(animateWithName("GetMoney")), call([weakMoney] {
                                  if (ZTSprite* m = weakMoney.get()) m->runAction(ZTFadeOut::actionWithDuration(0.18f * speed()));
                              }),
                              delay(0.18f * s), call([weakMoney, scene, entry] {
                                  removeNode(weakMoney.get());
                                  // The lock holds the scene for the length of the call. A layer
                                  // that is not a FightDropReceiver shows the drop without
                                  // counting it.
                                  if (Ref<ZTLayer> l = scene.lock()) {
                                      if (auto* receiver = dynamic_cast<FightDropReceiver*>(l.get())) receiver->addMoneyNum(entry);
                                  }
                              })}));
        return;
    }
    if (entry.drop_type < 2) return;

    ZTSprite* box = ZTSprite::spriteWithSpriteFrameName("GetBox_01");
    SoundController::sharedSoundController()->boxDrop();
    if (!box) return;
    box->setPosition(CGPointMake(at.x, at.y - 10));
    layer->addChild(box);
    // Types 3 to 9 have an icon each; type 2 and types from 10 up share GetCard_2.
    const std::string iconFrame =
        "GetCard_" + std::to_string(entry.drop_type >= 3 && entry.drop_type <= 9 ? entry.drop_type : 2);
    const float top = myWinSize_.height;
    ZTWeak<ZTSprite> weakBox(box);

    // Runs when the box animation is over. It sends out the glow and the icon, and from there the
    // icon's own sequence decides when the box fades, when both leave and when the counter rises.
    ZTFiniteTimeAction* boxStep = call([scene, weakBox, at, iconFrame, top, entry] {
        ZTLayer* l = scene.get();
        if (!l) return;
        if (ZTSprite* glow = ZTSprite::spriteWithSpriteFrameName("GetBox_GuangXiao")) {
            glow->setPosition(at);
            l->addChild(glow);
            glow->runAction(seq({ZTScaleTo::actionWithDuration(0.2f * speed(), 1.8f), removal(glow)}));
        }
        ZTSprite* icon = ZTSprite::spriteWithSpriteFrameName(iconFrame);
        if (!icon) {
            // Without an icon there is no sequence to take the box away, so it goes at once and
            // addBoxNum is not called.
            removeNode(weakBox.get());
            return;
        }
        icon->setPosition(at);
        icon->setScale(0.2f);
        l->addChild(icon);
        ZTWeak<ZTSprite> weakIcon(icon);
        const float s2 = speed();
        // Shrinks, fades and makes two full turns on the way to a point 25 in from the left and
        // top edges, close to where FightReplayLayer puts its gift box.
        ZTFiniteTimeAction* fly = ZTSpawn::actions(
            {ZTScaleTo::actionWithDuration(0.5f * s2, 0.2f), ZTFadeOut::actionWithDuration(0.5f * s2),
             ZTRotateBy::actionWithDuration(0.5f * s2, -720), ZTMoveTo::actionWithDuration(0.5f * s2, CGPointMake(25, top - 25))});
        // The icon lands after 0.2 + 0.08 + 0.35 + 0.5 = 1.13 × s2; the box then fades for 0.18 ×
        // s2, and the count rises at 1.31 × s2.
        icon->runAction(seq({ZTScaleTo::actionWithDuration(0.2f * s2, 1.1f), ZTScaleTo::actionWithDuration(0.08f * s2, 1.0f),
                             delay(0.35f * s2), fly, call([weakBox] {
                                 if (ZTSprite* b = weakBox.get()) b->runAction(ZTFadeOut::actionWithDuration(0.18f * speed()));
                             }),
                             delay(0.18f * s2), call([weakBox, weakIcon, scene, entry] {
                                 // Both sprites are held weakly: this block belongs to the icon's
                                 // own action, and a strong reference would make the icon keep
                                 // itself alive.
                                 removeNode(weakBox.get());
                                 removeNode(weakIcon.get());
                                 if (Ref<ZTLayer> l2 = scene.lock()) {
                                     if (auto* receiver = dynamic_cast<FightDropReceiver*>(l2.get())) receiver->addBoxNum(entry);
                                 }
                             })}));
    });
    box->runAction(seq({orNothing(animateWithName("GetBox")), boxStep}));
}
