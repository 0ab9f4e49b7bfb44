/*
 * Turns the progress t into a point on a curve through shared control points and moves a node
 * there. update picks the segment, weighs four neighbouring points and hands the result to the
 * virtual updatePosition, where the relative classes add the start position. startWithTarget has
 * to run first: it sets node_, the share of t per segment and the position that outside moves are
 * measured from. Copied actions share the point array, while reversed ones get a new array. The
 * Catmull-Rom classes supply the tension themselves and run the same update.
 */
#include "engine/core/actions/ZTActionCatmullRom.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/core/actions/ZTActionTargets.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTNode.h"

namespace {

// Both capacities are first reservations, not limits: the vector grows when more points come.
constexpr std::uint32_t kDefaultCapacity = 50;
constexpr std::uint32_t kCopyCapacity = 10;
constexpr float kCatmullRomTension = 0.5f;

// An empty array is reported as such because count - 1 would wrap around on an unsigned 0. Index 5
// with three points reads "index 5 beyond bounds [0 .. 2]".
[[noreturn]] void refuseIndex(const char* operation, std::uint32_t index, std::size_t count) {
    throw ZTException(ZTRangeException,
                      fmt::format("ZTPointArray {}: index {} beyond bounds [0 .. {}]", operation, index,
                                  count == 0 ? std::string("empty") : std::to_string(count - 1)));
}

// The points of a relative path walked backwards, as offsets from where that
// backward run starts (the end of the forward path).
ZTPointArray* reversedOffsets(const ZTPointArray* points) {
    // Null or empty points give an empty array, not null. Example: (0,0), (10,0), (10,5) has the
    // steps (10,0) and (0,5); walked back from (10,5) they give (0,0), (0,-5), (-10,-5).
    ZTPointArray* reversed = ZTPointArray::arrayWithCapacity(points ? points->count() : 0);
    if (!points || points->count() == 0) return reversed;
    const std::vector<CGPoint>& original = points->controlPoints();

    // The steps between neighbouring points; the first point stays.
    std::vector<CGPoint> steps(original);
    for (std::size_t i = 1; i < original.size(); ++i) steps[i] = pointSub(original[i], original[i - 1]);
    std::reverse(steps.begin(), steps.end());

    // The old first point leads, negated; the steps, negated, sum up again.
    const CGPoint first = steps.back();
    steps.pop_back();
    steps.insert(steps.begin(), pointNeg(first));
    // steps[i - 1] already holds a finished offset, so the loop must run from the front.
    for (std::size_t i = 1; i < steps.size(); ++i) steps[i] = pointSub(steps[i - 1], steps[i]);

    reversed->setControlPoints(std::move(steps));
    return reversed;
}

}  // namespace

// ---- ZTPointArray ---------------------------------------------------------------------

ZTPointArray* ZTPointArray::arrayWithCapacity(std::uint32_t capacity) {
    return ztCreate<ZTPointArray>(ZT_INIT(initWithCapacity, capacity));
}

bool ZTPointArray::init() { return initWithCapacity(kDefaultCapacity); }

bool ZTPointArray::initWithCapacity(std::uint32_t capacity) {
    controlPoints_.clear();
    controlPoints_.reserve(capacity);
    return true;
}

void ZTPointArray::addControlPoint(CGPoint point) { controlPoints_.push_back(point); }

void ZTPointArray::insertControlPoint(CGPoint point, std::uint32_t index) {
    // An index equal to the size is allowed here and means end(), unlike in the two methods below.
    if (index > controlPoints_.size()) refuseIndex("insertControlPoint", index, controlPoints_.size());
    controlPoints_.insert(controlPoints_.begin() + index, point);
}

void ZTPointArray::replaceControlPoint(CGPoint point, std::uint32_t index) {
    if (index >= controlPoints_.size()) refuseIndex("replaceControlPoint", index, controlPoints_.size());
    controlPoints_[index] = point;
}

void ZTPointArray::removeControlPointAtIndex(std::uint32_t index) {
    if (index >= controlPoints_.size()) refuseIndex("removeControlPointAtIndex", index, controlPoints_.size());
    controlPoints_.erase(controlPoints_.begin() + index);
}

// The signed index lets ZTCardinalSplineTo::update ask for neighbours at -1 or past the end
// without checks of its own. With four points, -1 gives point 0 and 5 gives point 3.
CGPoint ZTPointArray::getControlPointAtIndex(std::int64_t index) const {
    if (controlPoints_.empty()) {
        throw ZTException(ZTRangeException, "ZTPointArray getControlPointAtIndex: the array has no points");
    }
    const auto last = static_cast<std::int64_t>(controlPoints_.size()) - 1;
    return controlPoints_[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))];
}

ZTPointArray* ZTPointArray::reverse() const {
    ZTPointArray* reversed = arrayWithCapacity(count());
    reversed->controlPoints_.assign(controlPoints_.rbegin(), controlPoints_.rend());
    return reversed;
}

// Actions sharing this array see the new order at once; reverse leaves them alone.
void ZTPointArray::reverseInline() { std::reverse(controlPoints_.begin(), controlPoints_.end()); }

ZTPointArray* ZTPointArray::copy() const {
    auto* copy = ztCreate<ZTPointArray>(ZT_INIT(initWithCapacity, kCopyCapacity));
    copy->controlPoints_ = controlPoints_;
    return copy;
}

// ---- ZTCardinalSplineTo ----------------------------------------------------------------

ZTCardinalSplineTo::~ZTCardinalSplineTo() = default;

ZTCardinalSplineTo* ZTCardinalSplineTo::actionWithDuration(float duration, ZTPointArray* points, float tension) {
    return ztCreate<ZTCardinalSplineTo>(ZT_INIT(initWithDuration, duration, points, tension));
}

bool ZTCardinalSplineTo::initWithDuration(float duration, ZTPointArray* points, float tension) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    // Only a reference is kept, so later edits to the array reach the action and its copies.
    points_ = points;
    tension_ = tension;
    return true;
}

ZTCardinalSplineTo* ZTCardinalSplineTo::copy() const {
    return ztCreate<ZTCardinalSplineTo>(ZT_INIT(initWithDuration, duration_, points_.get(), tension_));
}

void ZTCardinalSplineTo::startWithTarget(ZTObject* target) {
    ZTNode* node = ztActionNodeTarget(this, target);
    ZTActionInterval::startWithTarget(target);
    node_ = node;
    // Fewer than two points make no segment: the action then leaves the node alone.
    const std::uint32_t count = points_ ? points_->count() : 0;
    // Five points make four segments, so deltaT_ is 0.25. The 0 for a missing path also keeps
    // update from dividing by it.
    deltaT_ = count < 2 ? 0.0f : 1.0f / static_cast<float>(count - 1);
    previousPosition_ = node_ ? node_->position() : CGPointZero;
    accumulatedDiff_ = CGPointZero;
}

void ZTCardinalSplineTo::update(float t) {
    // The count is checked again because the shared array may have lost points since the start.
    if (!node_ || deltaT_ == 0.0f || !points_ || points_->count() < 2) return;

    // The segment and the progress within it. Eases may hand t outside 0..1:
    // the segment index is then truncated towards 0 (or past the end, where
    // every point clamps to the last one).
    std::int64_t p;
    // With five points, t = 0.6 falls into segment 2 (0.6 / 0.25 truncated) with lt = 0.4.
    float lt;
    // At t = 1, p1 to p3 are all the last point and p0 gets weight 0, so the run ends exactly
    // there.
    if (t == 1.0f) {
        p = static_cast<std::int64_t>(points_->count()) - 1;
        lt = 1.0f;
    } else {
        p = static_cast<std::int64_t>(t / deltaT_);
        lt = (t - deltaT_ * static_cast<float>(p)) / deltaT_;
    }

    const CGPoint p0 = points_->getControlPointAtIndex(p - 1);
    const CGPoint p1 = points_->getControlPointAtIndex(p);
    const CGPoint p2 = points_->getControlPointAtIndex(p + 1);
    const CGPoint p3 = points_->getControlPointAtIndex(p + 2);

    // Cardinal spline weights.
    const float t2 = lt * lt;
    const float t3 = t2 * lt;
    // s scales the pull of the neighbours: tension 1 gives s = 0 and a straight line from p1 to
    // p2. The four weights sum to 1; at tension 0 and lt = 0.5 they are -0.0625, 0.5625, 0.5625
    // and -0.0625.
    const float s = (1 - tension_) / 2;
    const float b1 = s * ((-t3 + (2 * t2)) - lt);
    const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    const float b3 = s * (t3 - 2 * t2 + lt) + (-2 * t3 + 3 * t2);
    const float b4 = s * (t3 - t2);
    CGPoint newPosition{p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};

    // Moves made to the node since the last frame (by another action) are
    // collected and added in the frames in which they happen.
    const CGPoint diff = pointSub(node_->position(), previousPosition_);
    // For the relative classes newPosition is still an offset here; the outside moves are added
    // before updatePosition adds the start.
    if (diff.x != 0 || diff.y != 0) {
        accumulatedDiff_ = pointAdd(accumulatedDiff_, diff);
        newPosition = pointAdd(newPosition, accumulatedDiff_);
    }
    updatePosition(newPosition);
}

void ZTCardinalSplineTo::stop() {
    node_ = nullptr;
    ZTActionInterval::stop();
}

void ZTCardinalSplineTo::updatePosition(CGPoint newPosition) {
    node_->setPosition(newPosition);
    // Must be the very position given to the node; otherwise the next update would take the
    // action's own move for an outside one.
    previousPosition_ = newPosition;
}

ZTCardinalSplineTo* ZTCardinalSplineTo::reverse() const {
    return actionWithDuration(duration_, points_ ? points_->reverse() : nullptr, tension_);
}

// ---- ZTCardinalSplineBy ----------------------------------------------------------------

ZTCardinalSplineBy* ZTCardinalSplineBy::actionWithDuration(float duration, ZTPointArray* points, float tension) {
    return ztCreate<ZTCardinalSplineBy>(ZT_INIT(initWithDuration, duration, points, tension));
}

ZTCardinalSplineBy* ZTCardinalSplineBy::copy() const {
    return ztCreate<ZTCardinalSplineBy>(ZT_INIT(initWithDuration, duration_, points_.get(), tension_));
}

void ZTCardinalSplineBy::startWithTarget(ZTObject* target) {
    ZTCardinalSplineTo::startWithTarget(target);
    startPosition_ = node_ ? node_->position() : CGPointZero;
}

void ZTCardinalSplineBy::updatePosition(CGPoint newPosition) {
    // Start (100,50) and offset (10,0) give (110,50). previousPosition_ keeps this absolute value
    // because update compares it with the node's position.
    const CGPoint position = pointAdd(newPosition, startPosition_);
    node_->setPosition(position);
    previousPosition_ = position;
}

ZTCardinalSplineBy* ZTCardinalSplineBy::reverse() const {
    return actionWithDuration(duration_, reversedOffsets(points_.get()), tension_);
}

// ---- Catmull-Rom -----------------------------------------------------------------------

ZTCatmullRomTo* ZTCatmullRomTo::actionWithDuration(float duration, ZTPointArray* points) {
    return ztCreate<ZTCatmullRomTo>(ZT_INIT(initWithDuration, duration, points));
}

bool ZTCatmullRomTo::initWithDuration(float duration, ZTPointArray* points) {
    return ZTCardinalSplineTo::initWithDuration(duration, points, kCatmullRomTension);
}

ZTCatmullRomTo* ZTCatmullRomTo::copy() const {
    // Passes tension_ on through the inherited three-argument init, so a tension other than the
    // default survives the copy.
    return ztCreate<ZTCatmullRomTo>(ZT_INIT(initWithDuration, duration_, points_.get(), tension_));
}

ZTCatmullRomTo* ZTCatmullRomTo::reverse() const {
    return ztCreate<ZTCatmullRomTo>(ZT_INIT(initWithDuration, duration_, points_ ? points_->reverse() : nullptr, tension_));
}

ZTCatmullRomBy* ZTCatmullRomBy::actionWithDuration(float duration, ZTPointArray* points) {
    return ztCreate<ZTCatmullRomBy>(ZT_INIT(initWithDuration, duration, points));
}

bool ZTCatmullRomBy::initWithDuration(float duration, ZTPointArray* points) {
    return ZTCardinalSplineTo::initWithDuration(duration, points, kCatmullRomTension);
}

ZTCatmullRomBy* ZTCatmullRomBy::copy() const {
    return ztCreate<ZTCatmullRomBy>(ZT_INIT(initWithDuration, duration_, points_.get(), tension_));
}

ZTCatmullRomBy* ZTCatmullRomBy::reverse() const {
    // Uses offsets walked backwards, not points_->reverse(), because a relative run measures from
    // its own start.
    return ztCreate<ZTCatmullRomBy>(ZT_INIT(initWithDuration, duration_, reversedOffsets(points_.get()), tension_));
}
