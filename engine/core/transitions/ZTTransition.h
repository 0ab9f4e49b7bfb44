#pragma once
// Scene transitions: a scene that the director runs for a while in place of
// the real next scene. It holds the outgoing scene (the one running when the
// transition was made) and the incoming scene, draws both, animates them with
// ordinary actions and, when its effect is over, has the director replace it
// by the incoming scene.
//
// Use: make the transition with the incoming scene while the outgoing scene
// runs, and hand it to the director's replaceScene (the outgoing scene is
// cleaned up at the end) or pushScene (it stays on the stack, intact).
//
// Lifecycle of one replaceScene(T) from scene A to scene B:
//  1. At the next scene switch T becomes the running scene. The director makes
//     no exit calls to A (T adopts ZTTransitionProtocol); T's onEnter turns
//     touch delivery off, tells A onExitTransitionDidStart and enters B, then
//     starts the effect. A and B both keep their timers and actions running.
//  2. The effect's last action calls finish(): both scenes are put back to
//     position (0, 0), scale 1 and rotation 0, B shown and A hidden, and a
//     zero-interval timer is scheduled.
//  3. At its first firing (a later scheduler step) setNewScene hands B to the
//     director's replaceScene and shows A again.
//  4. At that frame's switch T exits: A gets onExit (and cleanup when T was
//     installed by replaceScene), B gets onEnterTransitionDidFinish, touch
//     delivery resumes. B becomes the running scene without a second onEnter.
// A transition is used once.
//
// The two scenes are not children of the transition: it keeps them in fields
// (retained) and makes their lifecycle calls itself. Anchor points are not
// reset at the end. Main thread only.

#include <cstdint>

#include "engine/core/base/Ref.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"

class ZTActionInterval;
class ZTFiniteTimeAction;

// Tag of the colour layer of the fade; such a child sits at z order 2, over both scenes.
inline constexpr std::int32_t ztSceneFadeTag = static_cast<std::int32_t>(0xFADEFADEu);

// The hook through which a transition wraps its main action in an easing.
class ZTTransitionEaseScene {
public:
    // Answers the action to run in place of `action` (autoreleased).
    virtual ZTActionInterval* easeActionWithAction(ZTActionInterval* action) = 0;

protected:
    ~ZTTransitionEaseScene() = default;
};

class ZTTransitionScene : public ZTScene, public ZTTransitionProtocol {
    ZT_CLASS(ZTTransitionScene)

public:
    // Autoreleased; see initWithDuration.
    static ZTTransitionScene* transitionWithDuration(float duration, ZTScene* scene);

    // The scene's init; duration t; the incoming scene s (retained); the
    // director's running scene as the outgoing scene (retained; null when
    // nothing runs); then sceneOrder.
    // Refuses (reported: ZTMisuse.h; false, and the factories answer null) a
    // null incoming scene, and an incoming scene that is already running (it
    // would be entered twice): make the transition with a scene that is not
    // shown yet.
    virtual bool initWithDuration(float t, ZTScene* s);

    // Sets inSceneOnTop; the base puts the incoming scene on top.
    virtual void sceneOrder();

    // The outgoing and the incoming scene, in the order sceneOrder chose. The
    // transition's own children (z 2) come over both.
    void draw() override;
    // The same two scenes, settled.
    void settleDrawn() override;

    // Ends the effect (see the top of this file); called by the subclass's last action.
    void finish();
    // Timer call-back: hands the incoming scene to the director (see the top of this file).
    void setNewScene(float dt);
    // Shows the incoming scene and hides the outgoing one.
    void hideOutShowIn();

    // The scene's own enter, touch delivery off, the outgoing scene's
    // onExitTransitionDidStart, the incoming scene's onEnter. Subclasses call
    // it first, then set up and start their effect.
    void onEnter() override;
    // The scene's own exit, touch delivery on, the outgoing scene's onExit,
    // the incoming scene's onEnterTransitionDidFinish.
    void onExit() override;
    // The scene's own cleanup, then the outgoing scene's when the transition
    // was installed by replaceScene.
    void cleanup() override;

    ZTScene* inScene() const { return inScene_.get(); }
    ZTScene* outScene() const { return outScene_.get(); }
    float duration() const { return duration_; }
    bool isInSceneOnTop() const { return inSceneOnTop_; }

protected:
    ~ZTTransitionScene() override;

    // The refusals of initWithDuration: whether the incoming scene is refused,
    // after reporting it. Factories ask before they make the object, so a
    // refused transition is never half made.
    static bool refuseIncomingScene(const ZTScene* s);

    // The outgoing scene runs `action` followed by finish. With no outgoing
    // scene the transition itself waits as long and then finishes, so an
    // effect whose finish rides on the outgoing scene still ends.
    void runOnOutSceneThenFinish(ZTActionInterval* action);
    // A new ZTCallFunc of finish on this transition, autoreleased.
    ZTFiniteTimeAction* finishAction();

    Ref<ZTScene> inScene_;
    Ref<ZTScene> outScene_;
    float duration_ = 0.0f;
    bool inSceneOnTop_ = true;
    // The director's sendCleanupToScene when the transition handed over.
    bool sendCleanupToScene_ = false;
};

// Which way a transition of the oriented kind turns: 0 or 1.
using ztTransitionOrientation = std::int32_t;

// A transition that also has a direction (the flips).
class ZTTransitionSceneOriented : public ZTTransitionScene {
    ZT_CLASS(ZTTransitionSceneOriented)

public:
    using ZTTransitionScene::initWithDuration;

    // Autoreleased; see initWithDuration.
    static ZTTransitionSceneOriented* transitionWithDuration(float duration, ZTScene* scene,
                                                             ztTransitionOrientation orientation);
    // The orientation, then the base's initWithDuration (same refusals).
    virtual bool initWithDuration(float t, ZTScene* s, ztTransitionOrientation orientation);

    ztTransitionOrientation orientation() const { return orientation_; }

protected:
    ~ZTTransitionSceneOriented() override = default;

    ztTransitionOrientation orientation_ = 0;
};
