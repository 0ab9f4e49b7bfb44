#pragma once
// RVXPropertyModifierAction: a timed engine action that feeds its elapsed
// fraction to a property modifier every frame, so a fade runs on the frame
// loop (and stands still while the director's actions are paused). When it
// finds the property changed by someone else since its last change, it takes
// itself out of the action manager and leaves the property as that other
// party set it.
//
// The three class operations start the usual fades on the shared audio
// manager: every effect (the engine's master gain), one reserved effect
// source, and the background music (channel 0's volume). Each goes into the
// director's action manager with the audio object as its target.

#include "engine/audio/RVPropertyModifier.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/base/Ref.h"

class RVSoundSource;

class RVXPropertyModifierAction : public ZTActionInterval {
    ZT_CLASS(RVXPropertyModifierAction)

public:
    // Autoreleased.
    static RVXPropertyModifierAction* actionWithDuration(float duration, RVPropertyModifier* modifier);
    using ZTActionInterval::initWithDuration;
    virtual bool initWithDuration(float duration, RVPropertyModifier* modifier);

    // Fades of the shared audio manager's objects from their current level to
    // finalVolume; with shouldStop the target is stopped (effects), stopped
    // (one effect) or paused (music) at the end. Each answers the running action.
    static RVXPropertyModifierAction* fadeSoundEffects(float duration, float finalVolume, int curveType,
                                                       bool shouldStop);
    static RVXPropertyModifierAction* fadeSoundEffect(float duration, float finalVolume, int curveType,
                                                      bool shouldStop, RVSoundSource* effect);
    static RVXPropertyModifierAction* fadeBackgroundMusic(float duration, float finalVolume, int curveType,
                                                          bool shouldStop);

    RVPropertyModifier* modifier() const { return modifier_.get(); }
    float lastSetValue() const { return lastSetValue_; }

    // Records the property's value as the last one set.
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    // The same duration, sharing the same modifier (caller owns it).
    RVXPropertyModifierAction* copy() const override;

protected:
    ~RVXPropertyModifierAction() override = default;

private:
    // Wraps the modifier in an action of the duration and runs it on its target.
    static RVXPropertyModifierAction* run(float duration, RVPropertyModifier* modifier, bool shouldStop);

    Ref<RVPropertyModifier> modifier_;
    float lastSetValue_ = 0.0f;
};
