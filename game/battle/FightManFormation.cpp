// FightMan's formation effect: a side's formation animation over the field,
// its text rising and fading, and the buff flash over that side.

#include <fmt/format.h>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/FightMan.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

// Formation ids go five to a set: 1-5 "Zhenfa001", 6-10 "Zhenfa006", ...,
// 46-50 "Zhenfa046", and every id from 51 on "Zhenfa051".
std::string formationSet(int zhenfa) {
    // Integer division drops the remainder: id 7 gives 6 / 5 * 5 + 1 = 6 and id 50 gives 49 / 5 *
    // 5 + 1 = 46. The sum needs an id of at least 1, which playZhenfa checks before it calls.
    const int first = zhenfa >= 51 ? 51 : (zhenfa - 1) / 5 * 5 + 1;
    return fmt::format("Zhenfa{:03d}", first);
}

}  // namespace

// Side 0 is ours, any other value the opponent's. The formation, its text and the flash run as
// separate actions on the layer and clean up after themselves. Nothing is added to the layer
// unless both the first frame and the animation are found.
void FightMan::playZhenfa(int side, int zhenfa, const std::string& effect, ZTLayer* layer) {
    if (zhenfa < 1 || !layer) return;
    const std::string set = formationSet(zhenfa);
    const std::string firstFrame = set + "_01";
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // The first frame stands for the whole set: while it is cached, neither the sheet nor the
    // animation list is loaded again.
    if (!frames->checkSpriteFrameByName(firstFrame)) {
        frames->addSpriteFramesWithFile(set + "Sprite_ZhenfaSheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile(set + ".plist");
    }
    ZTSpriteFrame* frame = frames->spriteFrameByName(firstFrame);
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(set);
    if (!frame || !animation) return;
    animation->setDelayPerUnit(animationDelayPerUnit(animation, set));

    KWUC* state = KWUC::sharedKWUC();
    // Read once, so the scaled steps below share one factor even if the speed changes meanwhile.
    // At 0.6 the 1.8 second fade lasts 1.08 seconds.
    const float s = state->gameSpeed();
    const bool ours = side == 0;
    const float r = resetWinSizeHeight_;
    const float cx = myWinSize_.width / 2;
    const float cy = myWinSize_.height / 2;
    // The formation sits on the field's centre in normal stages and PvP.
    const bool centred = state->gameMode() == 0 || state->gameMode() == 4;
    const float formationY = centred ? 0.0f : (ours ? -120.0f : 120.0f);
    // With r at 0 the text starts 180 below the centre for our side or 100 above it for the
    // opponent's; a positive r moves both further out. For the flash, r shifts the opponent's side
    // alone.
    const float textY = ours ? -180.0f - r : r + 100.0f;
    const float flashY = ours ? -120.0f : r + 280.0f;

    ZTSprite* formation = ZTSprite::spriteWithSpriteFrame(frame);
    formation->setPosition(CGPointMake(cx, cy + formationY));
    formation->setScale(1.5f);
    formation->setOpacity(200);
    layer->addChild(formation, 9);

    // The text layer passes its opacity on to the outline and the label.
    Ref<ZTLayerRGBA> text = ZTLayerRGBA::node();
    text->setCascadeOpacityEnabled(true);
    // Invisible until the fade-in of textStep runs.
    text->setOpacity(0);
    ui::TextStyle style;
    style.font = "FZPangWa-M18S";
    style.size = 18;
    style.colour = ztColor3B{0, 237, 177};
    style.box = CGSizeMake(150, 30);
    ui::addOutlinedLabel(text.get(), effect, style, CGPointMake(cx, cy + textY), ui::Outline{});
    layer->addChild(text.get(), 100);

    // The text's rise, started from two places: the scene layer's timeline
    // and the end of the formation animation.
    ZTWeak<ZTLayerRGBA> weakText(text.get());
    // The weak reference matters because the formation animation may end after the timeline below
    // has removed the text; the second start then does nothing.
    ZTCallBlock* textStep = ZTCallBlock::actionWithBlock([weakText, s] {
        if (Ref<ZTLayerRGBA> t = weakText.lock()) {
            t->runAction(
                ZTSequence::actions({ZTFadeIn::actionWithDuration(0.2f * s),
                                     ZTSpawn::actions({ZTFadeOut::actionWithDuration(1.8f * s),
                                                       ZTMoveBy::actionWithDuration(1.8f * s, CGPointMake(0, 68))})}));
        }
    });
    // The rise starts at 0.6 × s and the text leaves at 2.2 × s, whatever stage its 2.0 × s of
    // fading and rising has reached.
    layer->runAction(
        ZTSequence::actions({ZTDelayTime::actionWithDuration(0.6f * s), textStep,
                             ZTDelayTime::actionWithDuration(1.6f * s), ZTCallBlock::actionWithBlock([weakText] {
                                 if (Ref<ZTLayerRGBA> t = weakText.lock()) {
                                     t->stopAllActions();
                                     t->removeFromParentAndCleanup(true);
                                 }
                             })}));

    const auto removal = [] {
        return ZTCallBlockN::actionWithBlock([](ZTNode* node) { node->removeFromParentAndCleanup(true); });
    };
    // The last fade is a fixed 0.2 seconds, not scaled by s. Each removal() call builds a new
    // action, so the formation and the flash do not share one.
    formation->runAction(ZTSequence::actions(
        {ZTAnimate::actionWithAnimation(animation), textStep, ZTFadeOut::actionWithDuration(0.2f), removal()}));

    ZTSprite* flash = ZTSprite::spriteWithFile("empty.png");
    // The flash is optional: without its image the rest of the effect and the sound still play.
    if (flash) {
        flash->setPosition(CGPointMake(cx, cy + flashY));
        flash->setScale(2.0f);
        layer->addChild(flash, 9);
        flash->runAction(ZTSequence::actions(
            {ZTDelayTime::actionWithDuration(0.6f * s), animateWithName("PVPAddBufEffect"), removal()}));
    }

    SoundController::sharedSoundController()->zhenfa();
}
