/*
 * Plays grid effects on scenes to change from one to the next. Each factory first lets
 * refuseIncomingScene judge the new scene and then creates the transition; the work begins in
 * onEnter, which builds an effect and runs it in a sequence with finishAction and ZTStopGrid after
 * it. The turn-off and fade transitions run it on the outgoing scene, the splits on the transition
 * node itself, and the page turn on the scene whose page moves. Small hooks choose the effect, its
 * easing and which scene lies on top.
 */
#include "engine/render/effects/ZTTransitionGrid.h"

#include <cmath>

#include "engine/core/actions/ZTActionEase.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/render/effects/ZTGridActions.h"
#include "engine/render/effects/ZTTiledGridActions.h"

namespace {

// Serves the transitions whose init takes just a duration and a scene; the page turn passes a
// direction too and calls ztCreate itself.
template <class T>
T* make(float duration, ZTScene* scene) {
    return ztCreate<T>(ZT_INIT(initWithDuration, duration, scene));
}

// Tiles of about square shape: 12 rows and as many columns as the window's
// aspect gives.
CGSize tileGridSize() {
    const CGSize s = ZTDirector::sharedDirector()->winSize();
    // A window of 480 by 320 gives 12 * 480 / 320 = 18 columns, one of 320 by 480 gives 8. The
    // fraction is cut because the grid needs whole cells.
    return CGSizeMake(std::trunc(12 * s.width / s.height), 12);
}

}  // namespace

// ---- Turn-off tiles -------------------------------------------------------------------------

ZTTransitionTurnOffTiles* ZTTransitionTurnOffTiles::transitionWithDuration(float duration, ZTScene* scene) {
    // Checked before anything is created, so a refused scene yields null and callers have to
    // expect that.
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionTurnOffTiles>(duration, scene);
}

// The effect removes tiles of the outgoing scene, which must therefore lie above the incoming one
// for the gaps to show it.
void ZTTransitionTurnOffTiles::sceneOrder() { inSceneOnTop_ = false; }

// Handing the action back unwrapped keeps a steady pace.
ZTActionInterval* ZTTransitionTurnOffTiles::easeActionWithAction(ZTActionInterval* action) { return action; }

void ZTTransitionTurnOffTiles::onEnter() {
    ZTTransitionScene::onEnter();
    // No seed is passed, so the effect has seed 0 and the tiles of a given grid size go out in the
    // same order each time.
    ZTActionInterval* effect = easeActionWithAction(ZTTurnOffTiles::actionWithDuration(duration_, tileGridSize()));
    // The sequence needs a scene to run on. Its steps follow one another, so the transition
    // finishes only after the last tile is off; without an outgoing scene the bare effect goes to
    // the helper instead.
    if (outScene_)
        outScene_->runAction(ZTSequence::actions({effect, finishAction(), ZTStopGrid::action()}));
    else
        runOnOutSceneThenFinish(effect);
}

// ---- Splits ---------------------------------------------------------------------------------

ZTTransitionSplitCols* ZTTransitionSplitCols::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionSplitCols>(duration, scene);
}

ZTTransitionSplitRows* ZTTransitionSplitRows::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionSplitRows>(duration, scene);
}

// Half the duration, because onEnter plays the split forwards and then reversed: a transition of 2
// seconds takes 1 to open and 1 to close. Of the 3 columns, the outer two move together against
// the middle one.
ZTActionInterval* ZTTransitionSplitCols::action() { return ZTSplitCols::actionWithDuration(duration_ / 2, 3); }
ZTActionInterval* ZTTransitionSplitRows::action() { return ZTSplitRows::actionWithDuration(duration_ / 2, 3); }

ZTActionInterval* ZTTransitionSplitCols::easeActionWithAction(ZTActionInterval* action) {
    // Wraps the whole way there and back, not each half, so the movement is slow at both ends and
    // quick around the change of scenes in the middle.
    return ZTEaseInOut::actionWithAction(action, 3.0f);
}

void ZTTransitionSplitCols::onEnter() {
    ZTTransitionScene::onEnter();
    // The new scene stays hidden until the callback between the two halves swaps it for the old
    // one.
    inScene_->setVisible(false);

    ZTActionInterval* split = action();
    // Out, swap, back: the strips carry the old scene away, and the reversed split brings the new
    // one in along the same path. The cast is there because the easing takes an interval action.
    auto* there = static_cast<ZTActionInterval*>(ZTSequence::actions({
        split,
        ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(ZTTransitionScene, hideOutShowIn)),
        split->reverse(),
    }));
    // Runs on this node and not on one of the scenes, since the effect goes on across the swap and
    // has to show first one and then the other.
    runAction(ZTSequence::actions({easeActionWithAction(there), finishAction(), ZTStopGrid::action()}));
}

// ---- Fade-tile wipes ------------------------------------------------------------------------

ZTTransitionFadeTR* ZTTransitionFadeTR::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionFadeTR>(duration, scene);
}
ZTTransitionFadeBL* ZTTransitionFadeBL::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionFadeBL>(duration, scene);
}
ZTTransitionFadeUp* ZTTransitionFadeUp::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionFadeUp>(duration, scene);
}
ZTTransitionFadeDown* ZTTransitionFadeDown::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return make<ZTTransitionFadeDown>(duration, scene);
}

// As with the turn-off tiles, the fading scene has to be on top to uncover the new one.
void ZTTransitionFadeTR::sceneOrder() { inSceneOnTop_ = false; }

// Each fade overrides this to choose its direction. The effect gets the full duration, as it plays
// one way only.
ZTActionInterval* ZTTransitionFadeTR::actionWithSize(CGSize gridSize) {
    return ZTFadeOutTRTiles::actionWithDuration(duration_, gridSize);
}
ZTActionInterval* ZTTransitionFadeBL::actionWithSize(CGSize gridSize) {
    return ZTFadeOutBLTiles::actionWithDuration(duration_, gridSize);
}
ZTActionInterval* ZTTransitionFadeUp::actionWithSize(CGSize gridSize) {
    return ZTFadeOutUpTiles::actionWithDuration(duration_, gridSize);
}
ZTActionInterval* ZTTransitionFadeDown::actionWithSize(CGSize gridSize) {
    return ZTFadeOutDownTiles::actionWithDuration(duration_, gridSize);
}

ZTActionInterval* ZTTransitionFadeTR::easeActionWithAction(ZTActionInterval* action) { return action; }

void ZTTransitionFadeTR::onEnter() {
    ZTTransitionScene::onEnter();
    // Both hooks are called here, first for the effect and then for its easing, so a subclass can
    // change either without its own onEnter.
    ZTActionInterval* effect = easeActionWithAction(actionWithSize(tileGridSize()));
    if (outScene_)
        outScene_->runAction(ZTSequence::actions({effect, finishAction(), ZTStopGrid::action()}));
    else
        runOnOutSceneThenFinish(effect);
}

// ---- Page turn ------------------------------------------------------------------------------

ZTTransitionPageTurn* ZTTransitionPageTurn::transitionWithDuration(float duration, ZTScene* scene, bool backwards) {
    if (refuseIncomingScene(scene)) return nullptr;
    return ztCreate<ZTTransitionPageTurn>(ZT_INIT(initWithDuration, duration, scene, backwards));
}

bool ZTTransitionPageTurn::initWithDuration(float t, ZTScene* s, bool backwards) {
    // Set before the base init, so that sceneOrder already answers for the right direction if it
    // is asked from there on.
    back_ = backwards;
    return ZTTransitionScene::initWithDuration(t, s);
}

// Turning forwards, the old page lies on top and peels away; turning backwards, the new page comes
// down over the old one.
void ZTTransitionPageTurn::sceneOrder() { inSceneOnTop_ = back_; }

ZTActionInterval* ZTTransitionPageTurn::actionWithSize(CGSize gridSize) {
    ZTActionInterval* turn = ZTPageTurn3D::actionWithDuration(duration_, gridSize);
    // The backward turn is the same effect with time reversed: it starts with the page turned over
    // and ends with it flat.
    return back_ ? ZTReverseTime::actionWithAction(turn) : turn;
}

void ZTTransitionPageTurn::onEnter() {
    ZTTransitionScene::onEnter();
    const CGSize s = ZTDirector::sharedDirector()->winSize();
    // The longer side gets 16 cells, which keeps them roughly square: 480 by 320 gives cells of 30
    // by about 27. A square window takes the upright grid.
    const CGSize grid = s.width > s.height ? CGSizeMake(16, 12) : CGSizeMake(12, 16);
    ZTActionInterval* turn = actionWithSize(grid);

    if (back_) {
        // Hidden first, so the new page is not seen lying flat before its turn begins; ZTShow, the
        // first step of the sequence, brings it back just ahead of the effect.
        inScene_->setVisible(false);
        inScene_->runAction(
            ZTSequence::actions({ZTShow::action(), turn, finishAction(), ZTStopGrid::action()}));
    } else if (outScene_) {
        outScene_->runAction(ZTSequence::actions({turn, finishAction(), ZTStopGrid::action()}));
    } else {
        runOnOutSceneThenFinish(turn);
    }
}
