#pragma once
// ZTTransitionFade: fades to a colour over the outgoing scene, swaps the scenes
// under the opaque colour at half time, and fades the colour away from the
// incoming scene. With white and 1.0 s the screen is pure white at 0.5 s.
//
// The colour is a window-sized ZTLayerColor added at z 2 with the tag
// ztSceneFadeTag when the transition enters, and removed when it exits.

#include "engine/core/math/ZTTypes.h"
#include "engine/core/transitions/ZTTransition.h"

class ZTTransitionFade : public ZTTransitionScene {
    ZT_CLASS(ZTTransitionFade)

public:
    // Autoreleased; see initWithDuration. Without a colour: black.
    static ZTTransitionFade* transitionWithDuration(float duration, ZTScene* scene);
    static ZTTransitionFade* transitionWithDuration(float duration, ZTScene* scene, ztColor3B color);
    // The base's initWithDuration (same refusals); the colour's r, g, b; its
    // alpha stays 0, so the layer starts fully transparent.
    virtual bool initWithDuration(float t, ZTScene* s, ztColor3B color);
    // A black fade.
    bool initWithDuration(float t, ZTScene* s) override;

    // The base start; then the incoming scene is hidden, the colour layer is
    // added and runs: fade in (duration / 2), hideOutShowIn, fade out
    // (duration / 2), finish.
    void onEnter() override;
    // The base exit, then the colour layer is removed (with cleanup).
    void onExit() override;

    ztColor4B color() const { return color_; }

protected:
    ~ZTTransitionFade() override = default;

    ztColor4B color_{0, 0, 0, 0};
};
