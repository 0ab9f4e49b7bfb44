#pragma once
// Actions that move a node along a path: straight (ZTMoveBy, ZTMoveTo), in
// jumps (ZTJumpBy, ZTJumpTo) and along a cubic Bézier curve (ZTBezierBy,
// ZTBezierTo). They act on a ZTNode and stack: each update first takes over the
// distance the node was moved since the previous update, so moves running
// together add up and a position set meanwhile shifts the rest of the path.
// Factories, copy() and reverse() answer autoreleased actions (see
// ZTActionInterval.h for the rules every interval action follows).
#include <cstdint>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"

// Moves by a delta (stacking with other position actions of the node).
class ZTMoveBy : public ZTNodeIntervalAction {
    ZT_CLASS(ZTMoveBy)

public:
    ZTMoveBy() = default;
    static ZTMoveBy* actionWithDuration(float duration, CGPoint deltaPosition);
    virtual bool initWithDuration(float duration, CGPoint deltaPosition);
    using ZTActionInterval::initWithDuration;

    ZTMoveBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    // A ZTMoveBy of the negated delta.
    ZTMoveBy* reverse() const override;

protected:
    ~ZTMoveBy() override = default;

    CGPoint positionDelta_{0.0f, 0.0f};
    CGPoint startPos_{0.0f, 0.0f};
    CGPoint previousPos_{0.0f, 0.0f};
};

// Moves to a point; the delta is taken at start. Its reverse (inherited) is a
// ZTMoveBy back over the delta of its last start.
class ZTMoveTo : public ZTMoveBy {
    ZT_CLASS(ZTMoveTo)

public:
    ZTMoveTo() = default;
    static ZTMoveTo* actionWithDuration(float duration, CGPoint position);
    bool initWithDuration(float duration, CGPoint position) override;
    using ZTActionInterval::initWithDuration;

    ZTMoveTo* copy() const override;
    void startWithTarget(ZTObject* target) override;

protected:
    ~ZTMoveTo() override = default;

    CGPoint endPosition_{0.0f, 0.0f};
};

// Jumps by a delta: the given number of parabolic hops of the given height
// (stacking with other position actions of the node).
class ZTJumpBy : public ZTNodeIntervalAction {
    ZT_CLASS(ZTJumpBy)

public:
    ZTJumpBy() = default;
    static ZTJumpBy* actionWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps);
    virtual bool initWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps);
    using ZTActionInterval::initWithDuration;

    ZTJumpBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    // A ZTJumpBy of the negated delta, same height and jumps.
    ZTJumpBy* reverse() const override;

protected:
    ~ZTJumpBy() override = default;

    CGPoint startPosition_{0.0f, 0.0f};
    CGPoint delta_{0.0f, 0.0f};
    float height_ = 0.0f;
    std::uint32_t jumps_ = 0;
    CGPoint previousPos_{0.0f, 0.0f};
};

// Jumps to a point; the delta is taken at every start, so a restarted jump goes
// to the same point again. Its reverse (inherited) is a ZTJumpBy back over
// the delta of its last start.
class ZTJumpTo : public ZTJumpBy {
    ZT_CLASS(ZTJumpTo)

public:
    ZTJumpTo() = default;
    static ZTJumpTo* actionWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps);
    bool initWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps) override;
    using ZTActionInterval::initWithDuration;

    ZTJumpTo* copy() const override;
    void startWithTarget(ZTObject* target) override;

protected:
    ~ZTJumpTo() override = default;

private:
    CGPoint endPosition_{0.0f, 0.0f};
};

// Moves along a cubic Bézier path relative to the start position (stacking with
// other position actions of the node).
class ZTBezierBy : public ZTNodeIntervalAction {
    ZT_CLASS(ZTBezierBy)

public:
    ZTBezierBy() = default;
    static ZTBezierBy* actionWithDuration(float duration, const ztBezierConfig& config);
    virtual bool initWithDuration(float duration, const ztBezierConfig& config);
    using ZTActionInterval::initWithDuration;

    ZTBezierBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    // A ZTBezierBy over the same curve from its end back to its start.
    ZTBezierBy* reverse() const override;

protected:
    ~ZTBezierBy() override = default;

    ztBezierConfig config_{};
    CGPoint startPosition_{0.0f, 0.0f};
    CGPoint previousPosition_{0.0f, 0.0f};
};

// Moves along a Bézier path given in absolute points; made relative at start.
// Its reverse (inherited) is a ZTBezierBy back over the path of its last start.
class ZTBezierTo : public ZTBezierBy {
    ZT_CLASS(ZTBezierTo)

public:
    ZTBezierTo() = default;
    static ZTBezierTo* actionWithDuration(float duration, const ztBezierConfig& config);
    bool initWithDuration(float duration, const ztBezierConfig& config) override;
    using ZTActionInterval::initWithDuration;

    ZTBezierTo* copy() const override;
    void startWithTarget(ZTObject* target) override;

protected:
    ~ZTBezierTo() override = default;

    ztBezierConfig toConfig_{};
};
