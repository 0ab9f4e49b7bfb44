/*
 * Plays each flip from one onEnter, with flipStyle supplying the differences as data. The outgoing
 * scene turns and then waits, while the incoming one waits, turns and finishes, so the effect ends
 * even without an outgoing scene.
 */
#include "engine/core/transitions/ZTTransitionFlip.h"

#include "engine/core/actions/ZTActionCamera.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"

void ZTTransitionFlipBase::onEnter() {
    ZTTransitionScene::onEnter();
    const FlipStyle style = flipStyle();
    inScene_->setVisible(false);

    // When the orientation matches, the incoming scene turns from 270 by 90 to 360 degrees;
    // otherwise from 90 by -90 to 0. Both end face-on.
    const bool fromBehind = orientation_ == style.fromBehind;
    const float inAngleZ = fromBehind ? 270.0f : 90.0f;
    const float deltaZ = fromBehind ? 90.0f : -90.0f;
    const float half = duration_ / 2;
    auto orbit = [&](float angleZ, float angleX) {
        return ZTOrbitCamera::actionWithDuration(half, 1, 0, angleZ, deltaZ, angleX, 0);
    };

    ZTFiniteTimeAction* turnIn = orbit(inAngleZ, style.inAngleX);
    ZTFiniteTimeAction* turnOut = orbit(0, style.outAngleX);
    if (style.zoom) {
        turnIn = ZTSpawn::actions({turnIn, ZTScaleTo::actionWithDuration(half, 1.0f), ZTShow::action()});
        turnOut = ZTSpawn::actions({turnOut, ZTScaleTo::actionWithDuration(half, 0.5f)});
    }
    ZTFiniteTimeAction* inAction = style.zoom
        ? ZTSequence::actions({ZTDelayTime::actionWithDuration(half), turnIn, finishAction()})
        : ZTSequence::actions({ZTDelayTime::actionWithDuration(half), ZTShow::action(), turnIn, finishAction()});

    // Set before the action starts, so the scale to 1 has something to grow from.
    if (style.zoom) inScene_->setScale(0.5f);
    inScene_->runAction(static_cast<ZTAction*>(inAction));
    if (outScene_) {
        outScene_->runAction(
            ZTSequence::actions({turnOut, ZTHide::action(), ZTDelayTime::actionWithDuration(half)}));
    }
}
