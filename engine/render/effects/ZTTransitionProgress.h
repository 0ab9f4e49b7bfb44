#pragma once
// Transitions that work on pictures of the scenes taken with render textures:
// the cross fade blends a picture of each scene, and the progress wipes reveal
// one scene through a progress timer over a picture of the other.

#include <cstdint>

#include "engine/core/transitions/ZTTransition.h"

class ZTProgressTimer;
class ZTRenderTexture;

// Tag of the progress timer of the progress wipes (z order 2, over both scenes).
inline constexpr std::int32_t ztSceneRadialTag = 0xC001;

// The picture of the outgoing scene fades out over the picture of the
// incoming one. The scenes themselves are not drawn meanwhile.
class ZTTransitionCrossFade : public ZTTransitionScene {
    ZT_CLASS(ZTTransitionCrossFade)

public:
    static ZTTransitionCrossFade* transitionWithDuration(float duration, ZTScene* scene);
    // Draws nothing: the layer of pictures (a child) shows the transition.
    void draw() override;
    // Nothing either: the scenes are not visited.
    void settleDrawn() override {}
    // Takes both pictures, adds them in a layer at z 2 (tag 0xFADEFADE) and
    // fades the outgoing one.
    void onEnter() override;
    // Removes the layer, then the base exit.
    void onExit() override;

protected:
    ~ZTTransitionCrossFade() override = default;
};

// A picture of one scene shown through a progress timer that runs from one
// percentage to another over the duration; the base shrinks the outgoing
// scene's picture from 100 % to nothing over the incoming scene.
class ZTTransitionProgress : public ZTTransitionScene {
    ZT_CLASS(ZTTransitionProgress)

public:
    static ZTTransitionProgress* transitionWithDuration(float duration, ZTScene* scene);
    // The outgoing scene is drawn on top.
    void sceneOrder() override;
    void onEnter() override;
    // Removes the progress timer, then the base exit.
    void onExit() override;

    // Which scene is pictured and the percentages: outgoing, 100 to 0.
    virtual void setupTransition();
    // The timer showing the picture; null here.
    virtual ZTProgressTimer* progressTimerNodeWithRenderTexture(ZTRenderTexture* texture);

protected:
    ~ZTTransitionProgress() override = default;

    // A progress timer over the texture's sprite, flipped, centred on the window.
    static ZTProgressTimer* centredTimer(ZTRenderTexture* texture);

    float to_ = 0.0f;
    float from_ = 0.0f;
    // Not retained: one of the two scenes, which the transition keeps.
    ZTScene* sceneToBeModified_ = nullptr;
};

#define ZT_PROGRESS_TRANSITION(Class)                                                    \
    class Class : public ZTTransitionProgress {                                          \
        ZT_CLASS(Class)                                                                  \
                                                                                         \
    public:                                                                              \
        static Class* transitionWithDuration(float duration, ZTScene* scene);           \
        ZTProgressTimer* progressTimerNodeWithRenderTexture(ZTRenderTexture* texture) override; \
                                                                                         \
    protected:                                                                           \
        ~Class() override = default;                                                     \
    };

// A radial wipe, counter-clockwise.
ZT_PROGRESS_TRANSITION(ZTTransitionProgressRadialCCW)
// A radial wipe, clockwise.
ZT_PROGRESS_TRANSITION(ZTTransitionProgressRadialCW)
// A bar wipe from right to left.
ZT_PROGRESS_TRANSITION(ZTTransitionProgressHorizontal)
// A bar wipe from top to bottom.
ZT_PROGRESS_TRANSITION(ZTTransitionProgressVertical)
// The picture of the outgoing scene shrinks towards its centre.
ZT_PROGRESS_TRANSITION(ZTTransitionProgressOutIn)

#undef ZT_PROGRESS_TRANSITION

// The picture of the incoming scene grows from its centre over both scenes.
class ZTTransitionProgressInOut : public ZTTransitionProgress {
    ZT_CLASS(ZTTransitionProgressInOut)

public:
    static ZTTransitionProgressInOut* transitionWithDuration(float duration, ZTScene* scene);
    void sceneOrder() override;
    // The incoming scene, 0 to 100.
    void setupTransition() override;
    ZTProgressTimer* progressTimerNodeWithRenderTexture(ZTRenderTexture* texture) override;

protected:
    ~ZTTransitionProgressInOut() override = default;
};
