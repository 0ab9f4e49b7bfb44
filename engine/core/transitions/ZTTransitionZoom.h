#pragma once
// Transitions that scale and turn the scenes. Each leaves the anchor points it
// set on the scenes when it is over (finish resets position, scale and
// rotation only).

#include "engine/core/transitions/ZTTransition.h"

// The outgoing scene shrinks to nothing while turning twice, then the incoming
// scene grows from nothing while turning back. Both anchors (0.5, 0.5).
class ZTTransitionRotoZoom : public ZTTransitionScene {
    ZT_CLASS(ZTTransitionRotoZoom)

public:
    static ZTTransitionRotoZoom* transitionWithDuration(float duration, ZTScene* scene);

    // Incoming scale 0.001. Z = sequence of (spawn of scale by 0.001 and
    // rotate by 720, each duration / 2) and a delay of duration / 2. The
    // outgoing scene runs Z, the incoming scene Z reversed, then finish.
    void onEnter() override;

protected:
    ~ZTTransitionRotoZoom() override = default;
};

// The outgoing scene shrinks to half size and jumps out to the left; the
// incoming scene, at half size one window to the right, jumps in and grows
// back. Both anchors (0.5, 0.5).
class ZTTransitionJumpZoom : public ZTTransitionScene {
    ZT_CLASS(ZTTransitionJumpZoom)

public:
    static ZTTransitionJumpZoom* transitionWithDuration(float duration, ZTScene* scene);

    // J = jump by (-w, 0), height w / 4, 2 jumps, duration / 4. The outgoing
    // scene runs: scale to 0.5 (duration / 4), J. The incoming scene runs:
    // delay (duration / 2), J, scale to 1.0 (duration / 4), finish.
    void onEnter() override;

protected:
    ~ZTTransitionJumpZoom() override = default;
};

// The outgoing scene shrinks towards its left third while the incoming scene
// grows from its right third, both eased (ZTEaseOut rate 2).
class ZTTransitionShrinkGrow : public ZTTransitionScene, public ZTTransitionEaseScene {
    ZT_CLASS(ZTTransitionShrinkGrow)

public:
    static ZTTransitionShrinkGrow* transitionWithDuration(float duration, ZTScene* scene);

    // Incoming scale 0.001, anchor (2/3, 0.5); outgoing scale 1.0, anchor
    // (1/3, 0.5). The incoming scene runs the eased scale to 1.0, the outgoing
    // scene the eased scale to 0.01 followed by finish (both over duration).
    void onEnter() override;
    // ZTEaseOut rate 2.0 of the action.
    ZTActionInterval* easeActionWithAction(ZTActionInterval* action) override;

protected:
    ~ZTTransitionShrinkGrow() override = default;
};
