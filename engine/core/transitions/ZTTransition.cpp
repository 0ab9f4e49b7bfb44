/*
 * Carries two scenes through a hand-over while the transition itself is the running scene. Init
 * captures both scenes, onEnter and onExit pass the lifecycle calls on to them, and draw and
 * settleDrawn visit them in the order held in inSceneOnTop_. An effect ends with the action from
 * finishAction, which leads to finish, then by timer to setNewScene and the director.
 */
#include "engine/core/transitions/ZTTransition.h"

#include <fmt/format.h>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/base/ZTMisuse.h"
#include "engine/core/nodes/ZTCamera.h"
#include "engine/core/touch/ZTTouchDispatcher.h"

namespace {

void setDispatchEvents(bool on) {
    if (ZTTouchDispatcher* dispatcher = ZTDirector::sharedDirector()->touchDispatcher()) {
        dispatcher->setDispatchEvents(on);
    }
}

// Back to the place, size and turn of a scene at rest; anchors stay as they are.
void resetScene(ZTScene* scene, bool visible) {
    // The outgoing scene is null when nothing was running as the transition was made.
    if (!scene) return;
    scene->setVisible(visible);
    scene->setPosition(CGPointMake(0, 0));
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    // An orbit effect turns a scene through its camera, which resetting position, scale and
    // rotation would not undo.
    scene->camera()->restore();
}

}  // namespace

// ---- ZTTransitionScene -------------------------------------------------------------------

ZTTransitionScene* ZTTransitionScene::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return ztCreate<ZTTransitionScene>(ZT_INIT(initWithDuration, duration, scene));
}

// Answers true for a refusal, so callers return at once. The isRunning test also catches a scene
// that was entered without being the director's running scene, such as the incoming scene of
// another transition in progress.
bool ZTTransitionScene::refuseIncomingScene(const ZTScene* s) {
    if (!s) {
        ztReportMisuse({"ZTTransitionScene", "transitionWithDuration",
                        "a transition needs an incoming scene: pass the scene to show at its end"});
        return true;
    }
    // The incoming scene gets onEnter from the transition; a running one would
    // be entered a second time and then handed to the director in its own place.
    if (s == ZTDirector::sharedDirector()->runningScene() || s->isRunning()) {
        ztReportMisuse({"ZTTransitionScene", "transitionWithDuration",
                        fmt::format("the incoming scene ({}) is already running: make the transition with a new "
                                    "scene that is not shown yet",
                                    s->className())});
        return true;
    }
    return false;
}

bool ZTTransitionScene::initWithDuration(float t, ZTScene* s) {
    // Asked again here because init can be reached without going through a factory.
    if (refuseIncomingScene(s)) return false;
    if (!ZTScene::init()) return false;

    duration_ = t;
    inScene_ = s;
    outScene_ = ZTDirector::sharedDirector()->runningScene();
    // Called from init rather than a constructor, so the virtual call reaches a subclass's
    // override.
    sceneOrder();
    return true;
}

ZTTransitionScene::~ZTTransitionScene() = default;

void ZTTransitionScene::sceneOrder() { inSceneOnTop_ = true; }

void ZTTransitionScene::draw() {
    ZTScene::draw();
    // The scene visited first ends up underneath the second.
    ZTScene* first = inSceneOnTop_ ? outScene_.get() : inScene_.get();
    ZTScene* second = inSceneOnTop_ ? inScene_.get() : outScene_.get();
    if (first) first->visit();
    if (second) second->visit();
}

void ZTTransitionScene::settleDrawn() {
    if (ZTScene* scene = inSceneOnTop_ ? outScene_.get() : inScene_.get()) scene->settle();
    if (ZTScene* scene = inSceneOnTop_ ? inScene_.get() : outScene_.get()) scene->settle();
}

void ZTTransitionScene::finish() {
    resetScene(inScene_, true);
    resetScene(outScene_, false);
    // finish is called by an action that is still being stepped, so the hand-over waits for a
    // timer instead of happening inside that action.
    schedule(ZT_SELECTOR(ZTTransitionScene, setNewScene), 0.0f);
}

void ZTTransitionScene::setNewScene(float /*dt*/) {
    // A zero-interval timer fires at every step, so it is removed first; otherwise replaceScene
    // could be called again before the switch.
    unschedule(ZT_SELECTOR(ZTTransitionScene, setNewScene));

    ZTDirector* director = ZTDirector::sharedDirector();
    // Read before replaceScene, which always turns the flag on: it tells
    // whether this transition was pushed (keep the outgoing scene intact).
    sendCleanupToScene_ = director->sendCleanupToScene();
    director->replaceScene(inScene_);

    // finish hid this scene. If it stays on the director's stack, it must be visible when it is
    // returned to.
    if (outScene_) outScene_->setVisible(true);
}

void ZTTransitionScene::hideOutShowIn() {
    if (inScene_) inScene_->setVisible(true);
    if (outScene_) outScene_->setVisible(false);
}

void ZTTransitionScene::onEnter() {
    ZTScene::onEnter();
    // No touch reaches any scene while the transition runs.
    setDispatchEvents(false);
    if (outScene_) outScene_->onExitTransitionDidStart();
    // Needs no null check, since init refuses a null incoming scene.
    inScene_->onEnter();
}

void ZTTransitionScene::onExit() {
    ZTScene::onExit();
    setDispatchEvents(true);
    if (outScene_) outScene_->onExit();
    // The incoming scene was entered in onEnter, so it only hears that the transition is over.
    inScene_->onEnterTransitionDidFinish();
}

void ZTTransitionScene::cleanup() {
    ZTScene::cleanup();
    // The flag stays false until setNewScene reads it from the director, so a cleanup before the
    // hand-over leaves the outgoing scene alone.
    if (sendCleanupToScene_ && outScene_) outScene_->cleanup();
}

ZTFiniteTimeAction* ZTTransitionScene::finishAction() {
    return ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(ZTTransitionScene, finish));
}

void ZTTransitionScene::runOnOutSceneThenFinish(ZTActionInterval* action) {
    if (outScene_) {
        outScene_->runAction(ZTSequence::actions({action, finishAction()}));
    } else {
        // Only the action's length is used here: for a 1.5 s action the transition waits 1.5 s,
        // then finishes, and the action itself is not run.
        runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(action->duration()), finishAction()}));
    }
}

// ---- ZTTransitionSceneOriented -------------------------------------------------------------

ZTTransitionSceneOriented* ZTTransitionSceneOriented::transitionWithDuration(float duration, ZTScene* scene,
                                                                             ztTransitionOrientation orientation) {
    if (refuseIncomingScene(scene)) return nullptr;
    return ztCreate<ZTTransitionSceneOriented>(ZT_INIT(initWithDuration, duration, scene, orientation));
}

bool ZTTransitionSceneOriented::initWithDuration(float t, ZTScene* s, ztTransitionOrientation orientation) {
    // Set first: the base's init calls sceneOrder, which a subclass may base on it.
    orientation_ = orientation;
    return ZTTransitionScene::initWithDuration(t, s);
}
