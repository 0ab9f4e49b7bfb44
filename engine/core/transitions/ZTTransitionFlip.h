#pragma once
// Transitions that turn the scenes with the orbit camera: the outgoing scene
// turns away over the first half of the duration and is hidden, then the
// incoming scene is shown and turns in over the second half (the zoom flips
// also shrink the outgoing scene to half size and grow the incoming one back).
// The orientation chooses which way they turn. The incoming scene is drawn on
// top; it carries the action that finishes the transition.

#include "engine/core/transitions/ZTTransition.h"

// Shared by the flips: which orientation value turns the incoming scene from
// 270 degrees (the other from 90), the azimuths of the two orbits, and
// whether the scenes also zoom.
class ZTTransitionFlipBase : public ZTTransitionSceneOriented {
    ZT_CLASS(ZTTransitionFlipBase)

public:
    void onEnter() override;

protected:
    ~ZTTransitionFlipBase() override = default;

    struct FlipStyle {
        ztTransitionOrientation fromBehind;  // orientation giving (270, 90); the other gives (90, -90)
        float inAngleX;
        float outAngleX;
        bool zoom;
    };
    virtual FlipStyle flipStyle() const { return {1, 0, 0, false}; }

    template <class T>
    static T* make(float duration, ZTScene* scene, ztTransitionOrientation orientation) {
        if (refuseIncomingScene(scene)) return nullptr;
        return ztCreate<T>(ZT_INIT(initWithDuration, duration, scene, orientation));
    }
};

#define ZT_FLIP_TRANSITION(Class, fromBehind, inAngleX, outAngleX, zoom)                                  \
    class Class : public ZTTransitionFlipBase {                                                          \
        ZT_CLASS(Class)                                                                                  \
                                                                                                         \
    public:                                                                                              \
        static Class* transitionWithDuration(float duration, ZTScene* scene,                             \
                                             ztTransitionOrientation orientation) {                      \
            return make<Class>(duration, scene, orientation);                                            \
        }                                                                                                \
                                                                                                         \
    protected:                                                                                           \
        ~Class() override = default;                                                                     \
        FlipStyle flipStyle() const override { return {fromBehind, inAngleX, outAngleX, zoom}; }         \
    };

// About the vertical axis.
ZT_FLIP_TRANSITION(ZTTransitionFlipX, 1, 0, 0, false)
// About the horizontal axis.
ZT_FLIP_TRANSITION(ZTTransitionFlipY, 0, 90, 90, false)
// About a diagonal.
ZT_FLIP_TRANSITION(ZTTransitionFlipAngular, 1, -45, 45, false)
// The same with the scenes shrinking to half size and growing back.
ZT_FLIP_TRANSITION(ZTTransitionZoomFlipX, 1, 0, 0, true)
ZT_FLIP_TRANSITION(ZTTransitionZoomFlipY, 0, 90, 90, true)
ZT_FLIP_TRANSITION(ZTTransitionZoomFlipAngular, 0, -45, 45, true)

#undef ZT_FLIP_TRANSITION
