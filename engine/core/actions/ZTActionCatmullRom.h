#pragma once
// Spline movement: an array of control points, and interval actions that move
// a node along a cardinal spline through them, either to the absolute points
// (ZTCardinalSplineTo, ZTCatmullRomTo) or to offsets from where the node
// stands at the start (ZTCardinalSplineBy, ZTCatmullRomBy). Catmull-Rom is the
// cardinal spline of tension 0.5.
//
// The whole run is split into count - 1 equal segments, one between each pair
// of neighbouring points; at t = 0 the node is at the first point and at t = 1
// exactly at the last. A spline with fewer than two points has no path: it
// runs for its duration and leaves the node where it is.
//
// Moves that something else makes to the node while a spline runs (a ZTMoveBy
// beside it) are summed up and added to the curve, but only in frames in which
// the node was moved since the spline last placed it: in a frame without such
// a move the node is put back on the plain curve.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"

class ZTNode;

// An ordered list of points.
class ZTPointArray : public ZTObject {
    ZT_CLASS(ZTPointArray)

public:
    ZTPointArray() = default;
    // An empty array with room for capacity points, autoreleased.
    static ZTPointArray* arrayWithCapacity(std::uint32_t capacity);
    // Room for 50 points.
    virtual bool init();
    virtual bool initWithCapacity(std::uint32_t capacity);

    void addControlPoint(CGPoint point);
    // Inserts before index (index == count appends). Raises ZTRangeException
    // past the end.
    void insertControlPoint(CGPoint point, std::uint32_t index);
    // Raises ZTRangeException when index is not below count.
    void replaceControlPoint(CGPoint point, std::uint32_t index);
    // Raises ZTRangeException when index is not below count.
    void removeControlPointAtIndex(std::uint32_t index);
    // The point at index clamped into 0..count-1: a negative index gives the
    // first point, one past the end the last. Raises ZTRangeException on an
    // empty array, which has no point to answer.
    CGPoint getControlPointAtIndex(std::int64_t index) const;
    std::uint32_t count() const { return static_cast<std::uint32_t>(controlPoints_.size()); }

    // A new array with the points in reverse order, autoreleased.
    ZTPointArray* reverse() const;
    // Reverses this array in place.
    void reverseInline();

    // A new array of the same points, autoreleased.
    virtual ZTPointArray* copy() const;

    const std::vector<CGPoint>& controlPoints() const { return controlPoints_; }
    void setControlPoints(std::vector<CGPoint> points) { controlPoints_ = std::move(points); }

protected:
    ~ZTPointArray() override = default;

    std::vector<CGPoint> controlPoints_;
};

// Moves a node along the cardinal spline through absolute points.
class ZTCardinalSplineTo : public ZTActionInterval {
    ZT_CLASS(ZTCardinalSplineTo)

public:
    ZTCardinalSplineTo() = default;
    // Autoreleased. The action keeps the point array (shared, not copied).
    static ZTCardinalSplineTo* actionWithDuration(float duration, ZTPointArray* points, float tension);
    using ZTActionInterval::initWithDuration;
    virtual bool initWithDuration(float duration, ZTPointArray* points, float tension);

    // The control points; may be null (no path).
    ZTPointArray* points() const { return points_.get(); }
    void setPoints(ZTPointArray* points) { points_ = points; }
    float tension() const { return tension_; }

    // Same duration, tension and (shared) point array.
    ZTCardinalSplineTo* copy() const override;
    // Raises ZTInvalidArgumentException when target is not a ZTNode.
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    void stop() override;
    // The same class along the reversed points.
    ZTCardinalSplineTo* reverse() const override;

    // Places the target at the point the curve gives for this frame.
    virtual void updatePosition(CGPoint newPosition);

protected:
    ~ZTCardinalSplineTo() override;

    Ref<ZTPointArray> points_;
    // Share of t for one segment: 1 / (count - 1), set at start (0 without a path).
    float deltaT_ = 0.0f;
    float tension_ = 0.0f;
    // The position this action last gave the target.
    CGPoint previousPosition_ = CGPointZero;
    // Sum of the moves something else made to the target since the start.
    CGPoint accumulatedDiff_ = CGPointZero;
    // target() as a node while the action runs. Not retained: the action
    // manager holds the target while the action runs; cleared by stop.
    ZTNode* node_ = nullptr;
};

// Moves a node along the cardinal spline through points taken as offsets
// from the node's position at start.
class ZTCardinalSplineBy : public ZTCardinalSplineTo {
    ZT_CLASS(ZTCardinalSplineBy)

public:
    ZTCardinalSplineBy() = default;
    static ZTCardinalSplineBy* actionWithDuration(float duration, ZTPointArray* points, float tension);

    ZTCardinalSplineBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    // The same class along the path walked backwards from its end, as offsets
    // from where that run starts.
    ZTCardinalSplineBy* reverse() const override;
    void updatePosition(CGPoint newPosition) override;

protected:
    ~ZTCardinalSplineBy() override = default;

    CGPoint startPosition_ = CGPointZero;
};

// The cardinal spline of tension 0.5 through absolute points.
class ZTCatmullRomTo : public ZTCardinalSplineTo {
    ZT_CLASS(ZTCatmullRomTo)

public:
    ZTCatmullRomTo() = default;
    static ZTCatmullRomTo* actionWithDuration(float duration, ZTPointArray* points);
    using ZTCardinalSplineTo::initWithDuration;
    virtual bool initWithDuration(float duration, ZTPointArray* points);

    ZTCatmullRomTo* copy() const override;
    ZTCatmullRomTo* reverse() const override;

protected:
    ~ZTCatmullRomTo() override = default;
};

// The cardinal spline of tension 0.5 through offsets from the start.
class ZTCatmullRomBy : public ZTCardinalSplineBy {
    ZT_CLASS(ZTCatmullRomBy)

public:
    ZTCatmullRomBy() = default;
    static ZTCatmullRomBy* actionWithDuration(float duration, ZTPointArray* points);
    using ZTCardinalSplineBy::initWithDuration;
    virtual bool initWithDuration(float duration, ZTPointArray* points);

    ZTCatmullRomBy* copy() const override;
    ZTCatmullRomBy* reverse() const override;

protected:
    ~ZTCatmullRomBy() override = default;
};
