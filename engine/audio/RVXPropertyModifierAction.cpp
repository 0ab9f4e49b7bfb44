/*
 * Runs audio fades as timed actions. Each fade function reads the current level of its audio
 * object, builds a modifier from that level to the final volume and hands it to run(), which adds
 * the action to the director's action manager. From then on update() lets the modifier change the
 * property and keeps the value read back in lastSetValue_, the mark by which a change from
 * elsewhere is noticed.
 */
#include "engine/audio/RVXPropertyModifierAction.h"

#include "engine/audio/RVAudioManager.h"
#include "engine/audio/RVLongAudioSource.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVSoundSource.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/director/ZTDirector.h"

namespace {

using Init = bool (RVXPropertyModifierAction::*)(float, RVPropertyModifier*);

}  // namespace

RVXPropertyModifierAction* RVXPropertyModifierAction::actionWithDuration(float duration, RVPropertyModifier* modifier) {
    return ztCreate<RVXPropertyModifierAction>(ZT_INIT(initWithDuration, duration, modifier));
}

bool RVXPropertyModifierAction::initWithDuration(float duration, RVPropertyModifier* modifier) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    modifier_ = modifier;
    return true;
}

RVXPropertyModifierAction* RVXPropertyModifierAction::copy() const {
    // The modifier is shared, so the original and the copy drive the same target with the same
    // stop setting.
    return ztCreate<RVXPropertyModifierAction>(ZT_INIT(initWithDuration, duration_, modifier_.get()));
}

void RVXPropertyModifierAction::startWithTarget(ZTObject* target) {
    ZTActionInterval::startWithTarget(target);
    // Taken before the first update(), which could otherwise compare with 0 or a former run's
    // value and end the fade at once.
    lastSetValue_ = modifier_->getTargetProperty();
}

void RVXPropertyModifierAction::update(float t) {
    // Exact comparison of floats works because both sides come from getTargetProperty(): the
    // stored value is the one read back after modify(). If the fade left 0.5 and the game then
    // sets 0.9, the next update() finds 0.9 against 0.5 and ends.
    if (modifier_->getTargetProperty() != lastSetValue_) {
        // Someone else set the property: their value stands, the fade ends.
        ZTDirector::sharedDirector()->actionManager()->removeAction(this);
        return;
    }
    modifier_->modify(t);
    lastSetValue_ = modifier_->getTargetProperty();
}

RVXPropertyModifierAction* RVXPropertyModifierAction::run(float duration, RVPropertyModifier* modifier,
                                                          bool shouldStop) {
    modifier->setStopTargetWhenComplete(shouldStop);
    RVXPropertyModifierAction* action = actionWithDuration(duration, modifier);
    ZTDirector::sharedDirector()->actionManager()->addAction(action, modifier->target(), false);
    return action;
}

RVXPropertyModifierAction* RVXPropertyModifierAction::fadeSoundEffects(float duration, float finalVolume,
                                                                       int curveType, bool shouldStop) {
    RVSoundEngine* engine = RVAudioManager::sharedManager()->soundEngine();
    auto modifier = ztMake<RVSoundEngineFader>(ZT_INIT(init, engine, curveType, engine->masterGain(), finalVolume));
    return run(duration, modifier, shouldStop);
}

RVXPropertyModifierAction* RVXPropertyModifierAction::fadeSoundEffect(float duration, float finalVolume,
                                                                      int curveType, bool shouldStop,
                                                                      RVSoundSource* effect) {
    if (!effect) return nullptr;
    // For a muted effect gain() answers the stored gain, so the fade starts from that and not from
    // 0.
    auto modifier = ztMake<RVSoundSourceFader>(ZT_INIT(init, effect, curveType, effect->gain(), finalVolume));
    return run(duration, modifier, shouldStop);
}

RVXPropertyModifierAction* RVXPropertyModifierAction::fadeBackgroundMusic(float duration, float finalVolume,
                                                                          int curveType, bool shouldStop) {
    RVLongAudioSource* music = RVAudioManager::sharedManager()->backgroundMusic();
    auto modifier = ztMake<RVLongAudioSourceFader>(ZT_INIT(init, music, curveType, music->volume(), finalVolume));
    return run(duration, modifier, shouldStop);
}
