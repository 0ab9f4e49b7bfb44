/*
 * Brings the incoming scene in from a window edge, in two families. A move-in shifts only the
 * incoming scene over a resting outgoing one, and a slide-in shifts both by the same distance. In
 * each family onEnter first makes the base's lifecycle calls, then places the scene with
 * initScenes and starts the eased result of action, so a direction is defined by its start
 * position and, for slides, its movement and drawing order.
 */
#include "engine/core/transitions/ZTTransitionSlide.h"

#include "engine/core/actions/ZTActionEase.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"

namespace {

CGSize winSize() { return ZTDirector::sharedDirector()->winSize(); }

// The slide-ins stop half a point short of the window size.
constexpr float kSlideGap = 0.5f;

// Does not check the scene itself: refuseIncomingScene is protected and out of reach of a free
// function, so each factory calls it first.
template <class T>
T* make(float duration, ZTScene* scene) {
    return ztCreate<T>(ZT_INIT(initWithDuration, duration, scene));
}

}  // namespace

// ---- Move-in ----------------------------------------------------------------------------------

ZTTransitionMoveInL* ZTTransitionMoveInL::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionMoveInL>(duration, scene);
}

void ZTTransitionMoveInL::onEnter() {
    ZTTransitionScene::onEnter();
    // The start position must be set before the action runs, or the scene would move from the
    // origin to the origin.
    initScenes();
    // finishAction stands outside the easing, so it runs once the eased move is complete.
    inScene_->runAction(ZTSequence::actions({easeActionWithAction(action()), finishAction()}));
}

void ZTTransitionMoveInL::initScenes() { inScene_->setPosition(CGPointMake(-winSize().width, 0)); }

ZTActionInterval* ZTTransitionMoveInL::action() {
    // The target is absolute, so the same action brings the scene home from whichever edge
    // initScenes chose.
    return ZTMoveTo::actionWithDuration(duration_, CGPointMake(0, 0));
}

ZTActionInterval* ZTTransitionMoveInL::easeActionWithAction(ZTActionInterval* action) {
    return ZTEaseOut::actionWithAction(action, 2.0f);
}

ZTTransitionMoveInR* ZTTransitionMoveInR::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionMoveInR>(duration, scene);
}

// In a window 480 wide, the scene starts at x = 480, just past the right edge.
void ZTTransitionMoveInR::initScenes() { inScene_->setPosition(CGPointMake(winSize().width, 0)); }

ZTTransitionMoveInT* ZTTransitionMoveInT::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionMoveInT>(duration, scene);
}

void ZTTransitionMoveInT::initScenes() { inScene_->setPosition(CGPointMake(0, winSize().height)); }

ZTTransitionMoveInB* ZTTransitionMoveInB::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionMoveInB>(duration, scene);
}

void ZTTransitionMoveInB::initScenes() { inScene_->setPosition(CGPointMake(0, -winSize().height)); }

// ---- Slide-in ---------------------------------------------------------------------------------

ZTTransitionSlideInL* ZTTransitionSlideInL::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionSlideInL>(duration, scene);
}

// The outgoing scene is drawn last, so it covers the half-point strip where two window-sized
// scenes overlap.
void ZTTransitionSlideInL::sceneOrder() { inSceneOnTop_ = false; }

void ZTTransitionSlideInL::onEnter() {
    ZTTransitionScene::onEnter();
    initScenes();

    // One action each: the two scenes move side by side.
    ZTActionInterval* in = action();
    ZTActionInterval* out = action();
    inScene_->runAction(easeActionWithAction(in));
    // Both moves have the same length and easing, so the scenes stay aligned, and the finish can
    // ride on the outgoing one alone.
    runOnOutSceneThenFinish(easeActionWithAction(out));
}

void ZTTransitionSlideInL::initScenes() {
    // In a window 480 wide this is x = -479.5, so a scene of that width reaches half a point into
    // the window and leaves no gap beside the outgoing one.
    inScene_->setPosition(CGPointMake(-(winSize().width - kSlideGap), 0));
}

ZTActionInterval* ZTTransitionSlideInL::action() {
    // A relative move suits both scenes: at width 480 the incoming one goes from -479.5 to 0 and
    // the outgoing one from 0 to 479.5.
    return ZTMoveBy::actionWithDuration(duration_, CGPointMake(winSize().width - kSlideGap, 0));
}

ZTActionInterval* ZTTransitionSlideInL::easeActionWithAction(ZTActionInterval* action) {
    return ZTEaseOut::actionWithAction(action, 2.0f);
}

ZTTransitionSlideInR* ZTTransitionSlideInR::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionSlideInR>(duration, scene);
}

// Here the incoming scene lies on the right and is drawn last, so as in the slide from the left,
// the right-hand scene covers the overlap.
void ZTTransitionSlideInR::sceneOrder() { inSceneOnTop_ = true; }

void ZTTransitionSlideInR::initScenes() { inScene_->setPosition(CGPointMake(winSize().width - kSlideGap, 0)); }

ZTActionInterval* ZTTransitionSlideInR::action() {
    return ZTMoveBy::actionWithDuration(duration_, CGPointMake(-(winSize().width - kSlideGap), 0));
}

ZTTransitionSlideInT* ZTTransitionSlideInT::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionSlideInT>(duration, scene);
}

void ZTTransitionSlideInT::sceneOrder() { inSceneOnTop_ = false; }

void ZTTransitionSlideInT::initScenes() { inScene_->setPosition(CGPointMake(0, winSize().height - kSlideGap)); }

ZTActionInterval* ZTTransitionSlideInT::action() {
    // At height 320 the incoming scene drops from 319.5 to 0 while the outgoing one goes from 0 to
    // -319.5.
    return ZTMoveBy::actionWithDuration(duration_, CGPointMake(0, -(winSize().height - kSlideGap)));
}

ZTTransitionSlideInB* ZTTransitionSlideInB::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionSlideInB>(duration, scene);
}

void ZTTransitionSlideInB::sceneOrder() { inSceneOnTop_ = true; }

void ZTTransitionSlideInB::initScenes() {
    inScene_->setPosition(CGPointMake(0, -(winSize().height - kSlideGap)));
}

ZTActionInterval* ZTTransitionSlideInB::action() {
    // Must be the exact opposite of the offset in initScenes, or the incoming scene would stop
    // away from the origin and jump when finish resets it.
    return ZTMoveBy::actionWithDuration(duration_, CGPointMake(0, winSize().height - kSlideGap));
}
