/*
 * Interpolates a node's rotation, skew and scale, with x and y handled separately. Each start
 * reads the node's current values and works out a difference per axis; each update writes start
 * plus difference times t. These writes are absolute, so a value set on the node by others during
 * the run is overwritten by the next update. The skew and scale By classes reuse the update of
 * their To class and only replace the differences after its start has run.
 */
#include "engine/core/actions/ZTActionShape.h"

#include <cmath>

#include "engine/core/actions/ZTActionTargets.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTNode.h"

namespace {

// The shorter way round: a turn above half a circle goes the other way.
float shorterTurn(float delta) {
    // At most one full turn is taken off or added: 270 becomes -90 and -270 becomes 90. Exactly
    // 180 or -180 is kept, so a half turn goes in the direction its sign gives.
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    return delta;
}

}  // namespace

// --- ZTRotateTo --------------------------------------------------------------------------------

ZTRotateTo* ZTRotateTo::actionWithDuration(float duration, float angle) {
    return ztCreate<ZTRotateTo>(ZT_INIT(initWithDuration, duration, angle));
}

ZTRotateTo* ZTRotateTo::actionWithDuration(float duration, float angleX, float angleY) {
    return ztCreate<ZTRotateTo>(ZT_INIT(initWithDuration, duration, angleX, angleY));
}

// One angle means the same turn on both axes, stored by the two-angle overload.
bool ZTRotateTo::initWithDuration(float duration, float angle) { return initWithDuration(duration, angle, angle); }

bool ZTRotateTo::initWithDuration(float duration, float angleX, float angleY) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    dstAngleX_ = angleX;
    dstAngleY_ = angleY;
    return true;
}

ZTRotateTo* ZTRotateTo::copy() const { return ztCreate<ZTRotateTo>(ZT_INIT(initWithDuration, duration_, dstAngleX_, dstAngleY_)); }

void ZTRotateTo::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    ZTNode* n = targetNode();
    if (!n) return;
    // The start within one turn (keeping its sign), then the shorter way.
    startAngleX_ = std::fmod(n->rotationX(), 360.0f);
    // From 350 to 10 the plain difference is -340, which becomes 20. The node then ends at 370,
    // the same direction as 10 but not the same number.
    diffAngleX_ = shorterTurn(dstAngleX_ - startAngleX_);
    // Y picks its direction on its own, so the two axes can turn opposite ways when their starts
    // differ.
    startAngleY_ = std::fmod(n->rotationY(), 360.0f);
    diffAngleY_ = shorterTurn(dstAngleY_ - startAngleY_);
}

void ZTRotateTo::update(float t) {
    ZTNode* n = targetNode();
    if (!n) return;
    n->setRotationX(startAngleX_ + diffAngleX_ * t);
    n->setRotationY(startAngleY_ + diffAngleY_ * t);
}

// --- ZTRotateBy --------------------------------------------------------------------------------

ZTRotateBy* ZTRotateBy::actionWithDuration(float duration, float angle) {
    return ztCreate<ZTRotateBy>(ZT_INIT(initWithDuration, duration, angle));
}

ZTRotateBy* ZTRotateBy::actionWithDuration(float duration, float angleX, float angleY) {
    return ztCreate<ZTRotateBy>(ZT_INIT(initWithDuration, duration, angleX, angleY));
}

bool ZTRotateBy::initWithDuration(float duration, float angle) { return initWithDuration(duration, angle, angle); }

bool ZTRotateBy::initWithDuration(float duration, float angleX, float angleY) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    angleX_ = angleX;
    angleY_ = angleY;
    return true;
}

ZTRotateBy* ZTRotateBy::copy() const { return ztCreate<ZTRotateBy>(ZT_INIT(initWithDuration, duration_, angleX_, angleY_)); }

void ZTRotateBy::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    ZTNode* n = targetNode();
    if (!n) return;
    // The start is not reduced and the angle is not shortened, so an angle of 720 really makes two
    // full turns.
    startAngleX_ = n->rotationX();
    startAngleY_ = n->rotationY();
}

void ZTRotateBy::update(float t) {
    ZTNode* n = targetNode();
    if (!n) return;
    n->setRotationX(startAngleX_ + angleX_ * t);
    n->setRotationY(startAngleY_ + angleY_ * t);
}

// Uses the angles given at initialization, which no start changes, so it works before, during and
// after a run.
ZTRotateBy* ZTRotateBy::reverse() const { return ztCreate<ZTRotateBy>(ZT_INIT(initWithDuration, duration_, -angleX_, -angleY_)); }

// --- ZTSkewTo, ZTSkewBy ------------------------------------------------------------------------

ZTSkewTo* ZTSkewTo::actionWithDuration(float duration, float skewX, float skewY) {
    return ztCreate<ZTSkewTo>(ZT_INIT(initWithDuration, duration, skewX, skewY));
}

bool ZTSkewTo::initWithDuration(float duration, float skewX, float skewY) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    endSkewX_ = skewX;
    endSkewY_ = skewY;
    return true;
}

ZTSkewTo* ZTSkewTo::copy() const { return ztCreate<ZTSkewTo>(ZT_INIT(initWithDuration, duration_, endSkewX_, endSkewY_)); }

void ZTSkewTo::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    ZTNode* n = targetNode();
    if (!n) return;
    // x is reduced by half a turn, y by a whole one.
    startSkewX_ = std::fmod(n->skewX(), 180.0f);
    startSkewY_ = std::fmod(n->skewY(), 360.0f);
    // With a skewX of 200 the start is 20, so an end of 30 gives a difference of 10. The first
    // update therefore writes from the reduced start, not from the 200 the node had.
    deltaX_ = shorterTurn(endSkewX_ - startSkewX_);
    deltaY_ = shorterTurn(endSkewY_ - startSkewY_);
}

void ZTSkewTo::update(float t) {
    ZTNode* n = targetNode();
    if (!n) return;
    n->setSkewX(startSkewX_ + deltaX_ * t);
    n->setSkewY(startSkewY_ + deltaY_ * t);
}

ZTSkewBy* ZTSkewBy::actionWithDuration(float duration, float deltaSkewX, float deltaSkewY) {
    return ztCreate<ZTSkewBy>(ZT_INIT(initWithDuration, duration, deltaSkewX, deltaSkewY));
}

bool ZTSkewBy::initWithDuration(float duration, float deltaSkewX, float deltaSkewY) {
    // The base stores the deltas as if they were end values; startWithTarget later puts real end
    // values there.
    if (!ZTSkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY)) return false;
    // Kept separately because endSkewX_ and endSkewY_ are overwritten at start; copy() and
    // reverse() depend on these two.
    skewX_ = deltaSkewX;
    skewY_ = deltaSkewY;
    return true;
}

// The deltas it was made with, whether or not it has started.
ZTSkewBy* ZTSkewBy::copy() const { return ztCreate<ZTSkewBy>(ZT_INIT(initWithDuration, duration_, skewX_, skewY_)); }

void ZTSkewBy::startWithTarget(ZTObject* target) {
    // Needed for the start skews it records. The differences it works out treat the deltas as
    // destinations and are replaced below.
    ZTSkewTo::startWithTarget(target);
    if (!targetNode()) return;
    // Taken as given, without shorterTurn, so a delta of 270 is not turned into -90.
    deltaX_ = skewX_;
    deltaY_ = skewY_;
    // Start 20 with delta 30 gives an end of 50, counted from the reduced start.
    endSkewX_ = startSkewX_ + deltaX_;
    endSkewY_ = startSkewY_ + deltaY_;
}

ZTSkewBy* ZTSkewBy::reverse() const { return ztCreate<ZTSkewBy>(ZT_INIT(initWithDuration, duration_, -skewX_, -skewY_)); }

// --- ZTScaleTo, ZTScaleBy ----------------------------------------------------------------------

ZTScaleTo* ZTScaleTo::actionWithDuration(float duration, float scale) { return ztCreate<ZTScaleTo>(ZT_INIT(initWithDuration, duration, scale)); }

ZTScaleTo* ZTScaleTo::actionWithDuration(float duration, float scaleX, float scaleY) {
    return ztCreate<ZTScaleTo>(ZT_INIT(initWithDuration, duration, scaleX, scaleY));
}

bool ZTScaleTo::initWithDuration(float duration, float scale) { return initWithDuration(duration, scale, scale); }

bool ZTScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    return true;
}

// Built from the end scales, which a start only reads, so copying during a run is fine.
ZTScaleTo* ZTScaleTo::copy() const { return ztCreate<ZTScaleTo>(ZT_INIT(initWithDuration, duration_, endScaleX_, endScaleY_)); }

void ZTScaleTo::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    ZTNode* n = targetNode();
    if (!n) return;
    startScaleX_ = n->scaleX();
    startScaleY_ = n->scaleY();
    // Going from 0.5 to 2 gives a difference of 1.5, so the scale is 1.25 at t = 0.5.
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

void ZTScaleTo::update(float t) {
    ZTNode* n = targetNode();
    if (!n) return;
    n->setScaleX(startScaleX_ + deltaX_ * t);
    n->setScaleY(startScaleY_ + deltaY_ * t);
}

ZTScaleBy* ZTScaleBy::actionWithDuration(float duration, float scale) { return ztCreate<ZTScaleBy>(ZT_INIT(initWithDuration, duration, scale)); }

ZTScaleBy* ZTScaleBy::actionWithDuration(float duration, float scaleX, float scaleY) {
    return ztCreate<ZTScaleBy>(ZT_INIT(initWithDuration, duration, scaleX, scaleY));
}

// Overridden so that the copy is a ZTScaleBy; the inherited one would treat the factors as final
// scales.
ZTScaleBy* ZTScaleBy::copy() const { return ztCreate<ZTScaleBy>(ZT_INIT(initWithDuration, duration_, endScaleX_, endScaleY_)); }

void ZTScaleBy::startWithTarget(ZTObject* target) {
    // Supplies the start scales; its differences, which take the factors for final scales, are
    // replaced below.
    ZTScaleTo::startWithTarget(target);
    if (!targetNode()) return;
    // The end scales hold factors.
    deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
    // A start of 2 with factor 3 gives 6 - 2 = 4, so the node ends at 6. The factors stay
    // untouched, and each restart multiplies whatever scale the node has by then.
    deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
}

// The opposite of multiplying is the reciprocal, not the negative: factor 4 gives 0.25, which
// takes a node scaled from 1 to 4 back to 1. Both factors have to be nonzero for this.
ZTScaleBy* ZTScaleBy::reverse() const { return ztCreate<ZTScaleBy>(ZT_INIT(initWithDuration, duration_, 1.0f / endScaleX_, 1.0f / endScaleY_)); }
