/*
 * Builds three two-scene transitions out of stock actions. Each factory answers null for a refused
 * incoming scene; onEnter lets the base class start, poses the scenes and then sets their actions
 * going side by side. The pose has to come first, because the relative actions build on it. The
 * transition ends with whichever action carries the finish step: the incoming scene's in the
 * roto-zoom and jump-zoom, the outgoing scene's in the shrink-grow.
 */
#include "engine/core/transitions/ZTTransitionZoom.h"

#include "engine/core/actions/ZTActionEase.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"

namespace {

template <class T>
T* makeZoom(float duration, ZTScene* scene) {
    return ztCreate<T>(ZT_INIT(initWithDuration, duration, scene));
}

}  // namespace

// ---- Roto-zoom ----------------------------------------------------------------------------------

ZTTransitionRotoZoom* ZTTransitionRotoZoom::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return makeZoom<ZTTransitionRotoZoom>(duration, scene);
}

void ZTTransitionRotoZoom::onEnter() {
    ZTTransitionScene::onEnter();

    // The reversed ZTScaleBy multiplies by 1 / 0.001 = 1000, so this start brings the scene to
    // 0.001 × 1000 = 1. Change one of the two values and the other must follow.
    inScene_->setScale(0.001f);
    inScene_->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    if (outScene_) {
        outScene_->setScale(1.0f);
        outScene_->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    }

    const float half = duration_ / 2;
    // With a duration of 2 the outgoing scene shrinks and turns for 1 second, then idles for 1.
    // Reversed, the idle second comes first, so the incoming scene starts to grow when the
    // outgoing one has shrunk.
    auto* rotoZoom = static_cast<ZTActionInterval*>(ZTSequence::actions({
        ZTSpawn::actions({ZTScaleBy::actionWithDuration(half, 0.001f), ZTRotateBy::actionWithDuration(half, 720)}),
        ZTDelayTime::actionWithDuration(half),
    }));
    if (outScene_) outScene_->runAction(rotoZoom);
    inScene_->runAction(ZTSequence::actions({rotoZoom->reverse(), finishAction()}));
}

// ---- Jump-zoom ----------------------------------------------------------------------------------

ZTTransitionJumpZoom* ZTTransitionJumpZoom::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return makeZoom<ZTTransitionJumpZoom>(duration, scene);
}

void ZTTransitionJumpZoom::onEnter() {
    ZTTransitionScene::onEnter();
    const CGSize size = ZTDirector::sharedDirector()->winSize();

    inScene_->setScale(0.5f);
    // One window to the right is the distance the jump takes off again, so the scene lands at x =
    // 0.
    inScene_->setPosition(CGPointMake(size.width, 0));
    inScene_->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    if (outScene_) outScene_->setAnchorPoint(CGPointMake(0.5f, 0.5f));

    // With a duration of 2 the outgoing scene scales until 0.5 and jumps until 1.0; the incoming
    // scene waits until 1.0, jumps until 1.5 and grows until 2.0.
    const float quarter = duration_ / 4;
    // Each scene gets a jump of its own: one action object runs on one target at a time.
    auto jump = [&] { return ZTJumpBy::actionWithDuration(quarter, CGPointMake(-size.width, 0), size.width / 4, 2); };

    if (outScene_) outScene_->runAction(ZTSequence::actions({ZTScaleTo::actionWithDuration(quarter, 0.5f), jump()}));
    inScene_->runAction(ZTSequence::actions({
        ZTDelayTime::actionWithDuration(duration_ / 2),
        jump(),
        ZTScaleTo::actionWithDuration(quarter, 1.0f),
        finishAction(),
    }));
}

// ---- Shrink-grow --------------------------------------------------------------------------------

ZTTransitionShrinkGrow* ZTTransitionShrinkGrow::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return makeZoom<ZTTransitionShrinkGrow>(duration, scene);
}

void ZTTransitionShrinkGrow::onEnter() {
    ZTTransitionScene::onEnter();

    inScene_->setScale(0.001f);
    // Scaling keeps the anchor point in place: in a scene 480 wide this one grows about x = 320
    // while the other shrinks about x = 160.
    inScene_->setAnchorPoint(CGPointMake(2 / 3.0f, 0.5f));
    if (outScene_) {
        outScene_->setScale(1.0f);
        outScene_->setAnchorPoint(CGPointMake(1 / 3.0f, 0.5f));
    }

    inScene_->runAction(easeActionWithAction(ZTScaleTo::actionWithDuration(duration_, 1.0f)));
    // Only this action brings the finish. Both actions last duration_, so the incoming scene gets
    // its full time too.
    runOnOutSceneThenFinish(easeActionWithAction(ZTScaleTo::actionWithDuration(duration_, 0.01f)));
}

ZTActionInterval* ZTTransitionShrinkGrow::easeActionWithAction(ZTActionInterval* action) {
    return ZTEaseOut::actionWithAction(action, 2.0f);
}
