/*
 * Turns the progress value t into node positions. Each start stores the node's position as both
 * the path's origin and the last written position; each update computes an offset from that origin
 * for t and passes it to stackPosition, which does the reading and writing. The To classes keep
 * their absolute points apart and turn them into offsets at start, so they share the update and
 * reverse of their By class and need a start before either is useful. Without a target node,
 * starts and updates leave the path data alone.
 */
#include "engine/core/actions/ZTActionMove.h"

#include <cmath>

#include "engine/core/actions/ZTActionTargets.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTNode.h"

namespace {

// Position stacking: the start takes over the distance the node was moved
// since the previous update, then the node goes to start + offset.
void stackPosition(ZTNode* node, CGPoint& start, CGPoint& previous, CGPoint offset) {
    const CGPoint current = node->position();
    // Whatever moved the node since the last write shows up as current minus previous. With start
    // (0,0), previous (10,0) and the node now at (13,0), start becomes (3,0); an offset of (20,0)
    // then puts the node at (23,0).
    start = pointAdd(start, pointSub(current, previous));
    const CGPoint newPos = pointAdd(start, offset);
    node->setPosition(newPos);
    // Remembers this action's own write, so that the next call counts only movement made by
    // others.
    previous = newPos;
}

}  // namespace

// --- ZTMoveBy, ZTMoveTo ------------------------------------------------------------------------

ZTMoveBy* ZTMoveBy::actionWithDuration(float duration, CGPoint deltaPosition) {
    return ztCreate<ZTMoveBy>(ZT_INIT(initWithDuration, duration, deltaPosition));
}

bool ZTMoveBy::initWithDuration(float duration, CGPoint deltaPosition) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    positionDelta_ = deltaPosition;
    return true;
}

ZTMoveBy* ZTMoveBy::copy() const { return ztCreate<ZTMoveBy>(ZT_INIT(initWithDuration, duration_, positionDelta_)); }

void ZTMoveBy::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    // Both points begin equal, so the first update finds no foreign movement unless the node was
    // moved after the start.
    if (ZTNode* n = targetNode()) startPos_ = previousPos_ = n->position();
}

void ZTMoveBy::update(float t) {
    // The offset is the whole distance for t, not a step since the last frame, so uneven frame
    // times do not build up an error.
    if (ZTNode* n = targetNode()) stackPosition(n, startPos_, previousPos_, pointMult(positionDelta_, t));
}

ZTMoveBy* ZTMoveBy::reverse() const { return ztCreate<ZTMoveBy>(ZT_INIT(initWithDuration, duration_, pointNeg(positionDelta_))); }

ZTMoveTo* ZTMoveTo::actionWithDuration(float duration, CGPoint position) {
    return ztCreate<ZTMoveTo>(ZT_INIT(initWithDuration, duration, position));
}

bool ZTMoveTo::initWithDuration(float duration, CGPoint position) {
    // The delta stays zero until startWithTarget can measure it from a real position.
    if (!ZTMoveBy::initWithDuration(duration, CGPointZero)) return false;
    endPosition_ = position;
    return true;
}

ZTMoveTo* ZTMoveTo::copy() const { return ztCreate<ZTMoveTo>(ZT_INIT(initWithDuration, duration_, endPosition_)); }

void ZTMoveTo::startWithTarget(ZTObject* target) {
    ZTMoveBy::startWithTarget(target);
    // The delta is measured afresh at each start: a node at (10,5) with the end at (30,5) gives
    // (20,0). endPosition_ itself is not changed, so copy() stays correct after a run.
    if (ZTNode* n = targetNode()) positionDelta_ = pointSub(endPosition_, n->position());
}

// --- ZTJumpBy, ZTJumpTo ------------------------------------------------------------------------

ZTJumpBy* ZTJumpBy::actionWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps) {
    return ztCreate<ZTJumpBy>(ZT_INIT(initWithDuration, duration, position, height, jumps));
}

bool ZTJumpBy::initWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    delta_ = position;
    height_ = height;
    jumps_ = jumps;
    return true;
}

ZTJumpBy* ZTJumpBy::copy() const { return ztCreate<ZTJumpBy>(ZT_INIT(initWithDuration, duration_, delta_, height_, jumps_)); }

void ZTJumpBy::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    if (ZTNode* n = targetNode()) startPosition_ = previousPos_ = n->position();
}

void ZTJumpBy::update(float t) {
    ZTNode* n = targetNode();
    if (!n) return;
    // A parabola per hop, over the straight line of the delta.
    const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // The factor 4 makes the hop peak at height_, because frac * (1 - frac) is at most 0.25. With
    // height 50 and 2 jumps, t = 0.25 gives frac 0.5 and a lift of 50. At t = 1 frac wraps to 0,
    // so the node lands exactly on the delta; with 0 jumps the path is a straight line.
    const CGPoint offset{delta_.x * t, delta_.y * t + (1.0f - frac) * (frac * (height_ * 4.0f))};
    stackPosition(n, startPosition_, previousPos_, offset);
}

// Only the delta changes sign; a negated height would turn the hops upside down.
ZTJumpBy* ZTJumpBy::reverse() const { return ztCreate<ZTJumpBy>(ZT_INIT(initWithDuration, duration_, pointNeg(delta_), height_, jumps_)); }

ZTJumpTo* ZTJumpTo::actionWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps) {
    return ztCreate<ZTJumpTo>(ZT_INIT(initWithDuration, duration, position, height, jumps));
}

bool ZTJumpTo::initWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps) {
    // The base puts the absolute point into delta_, where it stays only until a start replaces it
    // with the difference.
    if (!ZTJumpBy::initWithDuration(duration, position, height, jumps)) return false;
    endPosition_ = position;
    return true;
}

ZTJumpTo* ZTJumpTo::copy() const { return ztCreate<ZTJumpTo>(ZT_INIT(initWithDuration, duration_, endPosition_, height_, jumps_)); }

void ZTJumpTo::startWithTarget(ZTObject* target) {
    ZTJumpBy::startWithTarget(target);
    // From the destination kept apart, so that every start aims at the same point.
    if (targetNode()) delta_ = pointSub(endPosition_, startPosition_);
}

// --- ZTBezierBy, ZTBezierTo --------------------------------------------------------------------

ZTBezierBy* ZTBezierBy::actionWithDuration(float duration, const ztBezierConfig& config) {
    return ztCreate<ZTBezierBy>(ZT_INIT(initWithDuration, duration, config));
}

bool ZTBezierBy::initWithDuration(float duration, const ztBezierConfig& config) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    config_ = config;
    return true;
}

ZTBezierBy* ZTBezierBy::copy() const { return ztCreate<ZTBezierBy>(ZT_INIT(initWithDuration, duration_, config_)); }

void ZTBezierBy::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    if (ZTNode* n = targetNode()) startPosition_ = previousPosition_ = n->position();
}

void ZTBezierBy::update(float t) {
    ZTNode* n = targetNode();
    if (!n) return;
    // The cubic from the start (0, 0) through the two control points to the end.
    const float u = 1.0f - t;
    const float a = std::pow(t, 3.0f);
    const float b = 3.0f * t * t * u;
    const float c = 3.0f * t * u * u;
    // Weights of the cubic: at t = 0.5 they are 0.125 for the end and 0.375 for each control
    // point. The remaining 0.125 belongs to the start point, which is (0, 0) and so drops out.
    const CGPoint offset{config_.endPosition.x * a + config_.controlPoint_2.x * b + config_.controlPoint_1.x * c,
                         config_.endPosition.y * a + config_.controlPoint_2.y * b + config_.controlPoint_1.y * c};
    stackPosition(n, startPosition_, previousPosition_, offset);
}

ZTBezierBy* ZTBezierBy::reverse() const {
    // Re-expresses the points relative to the old end and swaps the control points, as the curve
    // is now run from the other side. End (10,0) with controls (2,5) and (8,5) becomes end (-10,0)
    // with controls (-2,5) and (-8,5).
    const ztBezierConfig r{pointNeg(config_.endPosition), pointSub(config_.controlPoint_2, config_.endPosition),
                           pointSub(config_.controlPoint_1, config_.endPosition)};
    return ztCreate<ZTBezierBy>(ZT_INIT(initWithDuration, duration_, r));
}

ZTBezierTo* ZTBezierTo::actionWithDuration(float duration, const ztBezierConfig& config) {
    return ztCreate<ZTBezierTo>(ZT_INIT(initWithDuration, duration, config));
}

bool ZTBezierTo::initWithDuration(float duration, const ztBezierConfig& config) {
    // Goes past the ZTBezierBy initializer on purpose of storage: the absolute points belong in
    // toConfig_, and config_ is filled at start.
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    toConfig_ = config;
    return true;
}

ZTBezierTo* ZTBezierTo::copy() const { return ztCreate<ZTBezierTo>(ZT_INIT(initWithDuration, duration_, toConfig_)); }

void ZTBezierTo::startWithTarget(ZTObject* target) {
    ZTBezierBy::startWithTarget(target);
    if (!targetNode()) return;
    // The base start has just recorded startPosition_, so it must run first. Reading from
    // toConfig_ lets a restart from another place still end at the same point.
    config_.endPosition = pointSub(toConfig_.endPosition, startPosition_);
    config_.controlPoint_1 = pointSub(toConfig_.controlPoint_1, startPosition_);
    config_.controlPoint_2 = pointSub(toConfig_.controlPoint_2, startPosition_);
}
