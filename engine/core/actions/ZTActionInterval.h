#pragma once
// Interval actions: actions that run over a duration.
//
// ZTActionInterval turns the frame deltas it is stepped with into a progress t
// from 0 to 1 and hands it to update(t). The first step after a start counts
// as zero time and shows the start state; the action is done once the later
// deltas add up to its duration.
//
// On it stand two kinds of actions:
// - containers that combine other finite actions: ZTSequence (one after the
//   other), ZTSpawn (at the same time), ZTRepeat (a number of times),
//   ZTReverseTime (backwards) and ZTTargetedAction (on another target). They
//   drive their inner actions with startWithTarget, update and stop only, so an
//   inner interval action's own elapsed stays 0;
// - property actions that move a node's position, rotation, skew, scale,
//   visibility, opacity or colour from a start value read when they start, and
//   ZTDelayTime, which only waits.
//
// Targets: the property actions act on a ZTNode (fades and tints on a node
// that adopts ZTRGBAProtocol); startWithTarget raises
// ZTException(ZTInvalidArgumentException) for any other target. Like every
// action they do not retain their target: whoever runs them (the action
// manager) keeps it alive while they run. After stop() they no longer touch it.
//
// Position actions stack: each update first takes over the distance the target
// was moved since the action's previous update, so moves running together on
// one node add up, and a position set by game code while a move runs shifts
// the rest of the path.
//
// Factories answer autoreleased actions; copy() answers a new action the caller
// owns (same class and parameters, inner actions copied deeply, no tag);
// reverse() answers an autoreleased action, or null when the action cannot run
// backwards.
//
// Main thread only. Updates allocate nothing.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"

class ZTArray;
class ZTNode;
class ZTRGBAProtocol;

class ZTActionInterval : public ZTFiniteTimeAction {
public:
    ZTActionInterval() = default;
    // Autoreleased; see initWithDuration.
    static ZTActionInterval* actionWithDuration(float duration);
    // An interval action is always made with a duration: answers false.
    bool init() override;
    // duration := d, except that 0 becomes the float epsilon (2^-23).
    virtual bool initWithDuration(float d);

    // Seconds since the first step of the current run.
    virtual float elapsed() const { return elapsed_; }

    // Same class and duration (caller owns the result).
    ZTActionInterval* copy() const override;
    // The base start, then elapsed := 0 and the next step counts as the first.
    void startWithTarget(ZTObject* target) override;
    // Counts dt (except on the first step after a start) and updates with
    // elapsed / duration, clamped to 0..1.
    void step(float dt) override;
    // elapsed >= duration.
    bool isDone() const override;
    // Null in the base.
    ZTActionInterval* reverse() const override;

protected:
    ~ZTActionInterval() override = default;

    float elapsed_ = 0.0f;
    bool firstTick_ = true;
};

// ---- Containers ------------------------------------------------------------------

// Two actions one after the other; longer lists are nested pairs, folded from
// the left: A, B, C runs as ((A then B) then C). When one update crosses from
// the first action into the second, the first gets update(1) and stop before
// the second starts and gets its first progress, in the same frame. An instant
// first action acts in the sequence's first frame, an instant second action
// when the sequence reaches its end.
class ZTSequence : public ZTActionInterval {
public:
    ZTSequence() = default;
    // Autoreleased; null when either action is null.
    static ZTSequence* actionOne(ZTFiniteTimeAction* one, ZTFiniteTimeAction* two);
    // The actions folded into nested sequences up to the first null (which
    // ends the list, as a terminator would). A single action is answered
    // itself; null when the first action is null or the list is empty.
    static ZTFiniteTimeAction* actions(std::initializer_list<ZTFiniteTimeAction*> actions);
    // The same fold over an array of finite actions (other items are refused
    // with ZTInvalidArgumentException); null when the array is null or empty.
    static ZTFiniteTimeAction* actionWithArray(const ZTArray* actions);
    static ZTFiniteTimeAction* actionWithArray(std::span<ZTFiniteTimeAction* const> actions);
    // duration := one + two; false when either is null.
    virtual bool initOne(ZTFiniteTimeAction* one, ZTFiniteTimeAction* two);

    ZTFiniteTimeAction* first() const { return actions_[0].get(); }
    ZTFiniteTimeAction* second() const { return actions_[1].get(); }

    ZTSequence* copy() const override;
    void startWithTarget(ZTObject* target) override;
    // Stops the action updated last, if any.
    void stop() override;
    void update(float t) override;
    // The second's reverse, then the first's; null when either cannot reverse.
    ZTSequence* reverse() const override;

protected:
    ~ZTSequence() override;

private:
    Ref<ZTFiniteTimeAction> actions_[2];
    // The first action's share of the duration.
    float split_ = 0.0f;
    // The action updated last: -1 before any, then 0 or 1.
    std::int32_t last_ = -1;
};

// Two actions at the same time; the shorter one is padded with a delay, so it
// reaches its end early and holds it, and both end together (also reversed).
class ZTSpawn : public ZTActionInterval {
public:
    ZTSpawn() = default;
    // Autoreleased; null when either action is null.
    static ZTSpawn* actionOne(ZTFiniteTimeAction* one, ZTFiniteTimeAction* two);
    // Folded from the left as for ZTSequence; a single action is answered itself.
    static ZTFiniteTimeAction* actions(std::initializer_list<ZTFiniteTimeAction*> actions);
    static ZTFiniteTimeAction* actionWithArray(const ZTArray* actions);
    static ZTFiniteTimeAction* actionWithArray(std::span<ZTFiniteTimeAction* const> actions);
    // duration := the longer of the two; false when either is null.
    virtual bool initOne(ZTFiniteTimeAction* one, ZTFiniteTimeAction* two);

    // The two actions as run (the shorter one inside its padding sequence).
    ZTFiniteTimeAction* one() const { return one_.get(); }
    ZTFiniteTimeAction* two() const { return two_.get(); }

    ZTSpawn* copy() const override;
    // Starts both on the target, first then second.
    void startWithTarget(ZTObject* target) override;
    void stop() override;
    void update(float t) override;
    ZTSpawn* reverse() const override;

protected:
    ~ZTSpawn() override;

private:
    Ref<ZTFiniteTimeAction> one_;
    Ref<ZTFiniteTimeAction> two_;
};

// An action run a number of times. The end of each repetition is found by
// adding one repetition's share to the previous end, and the last repetition
// is closed at the end of the action whatever float rounding did to the sum.
//
// An instant inner action is counted one time less than requested and never
// gets a final update(1), but every repetition restarts it: an instant action
// that acts in update (show, call...) acts one time less than requested, one
// that acts when started acts once per repetition. A count of 0 around an
// instant action makes a repeat that never touches its inner action.
class ZTRepeat : public ZTActionInterval {
public:
    ZTRepeat() = default;
    // Autoreleased; null when action is null.
    static ZTRepeat* actionWithAction(ZTFiniteTimeAction* action, std::uint32_t times);
    // duration := inner duration × times.
    virtual bool initWithAction(ZTFiniteTimeAction* action, std::uint32_t times);

    ZTFiniteTimeAction* innerAction() const { return innerAction_.get(); }
    void setInnerAction(ZTFiniteTimeAction* action) { innerAction_ = action; }
    // Repetitions counted by update (one less than requested for an instant
    // inner action) and repetitions completed.
    std::uint32_t times() const { return times_; }
    std::uint32_t total() const { return total_; }

    // A copy of the inner action, with the requested count.
    ZTRepeat* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void stop() override;
    void update(float t) override;
    // total = times.
    bool isDone() const override;
    // The inner action's reverse with the requested count; null when it cannot reverse.
    ZTRepeat* reverse() const override;

protected:
    ~ZTRepeat() override;

private:
    std::uint32_t times_ = 0;
    std::uint32_t total_ = 0;
    // The progress at which the current repetition ends.
    float nextDt_ = 0.0f;
    bool isActionInstant_ = false;
    Ref<ZTFiniteTimeAction> innerAction_;
    // The count the repeat was made with.
    std::uint32_t requestedTimes_ = 0;
};

// Runs an action backwards: update(t) gives it update(1 - t).
class ZTReverseTime : public ZTActionInterval {
public:
    ZTReverseTime() = default;
    // Autoreleased; null when action is null.
    static ZTReverseTime* actionWithAction(ZTFiniteTimeAction* action);
    virtual bool initWithAction(ZTFiniteTimeAction* action);

    ZTFiniteTimeAction* other() const { return other_.get(); }

    ZTReverseTime* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void stop() override;
    void update(float t) override;
    // A copy of the inner action, autoreleased (an instant inner action, which
    // is no interval action, comes back inside a new ZTReverseTime).
    ZTActionInterval* reverse() const override;

protected:
    ~ZTReverseTime() override;

private:
    Ref<ZTFiniteTimeAction> other_;
};

// Runs an action on a fixed target of its own instead of the one it is run on.
class ZTTargetedAction : public ZTActionInterval {
public:
    ZTTargetedAction() = default;
    // Autoreleased; null when action is null.
    static ZTTargetedAction* actionWithTarget(ZTObject* target, ZTFiniteTimeAction* action);
    virtual bool initWithTarget(ZTObject* target, ZTFiniteTimeAction* action);

    ZTObject* forcedTarget() const { return forcedTarget_.get(); }
    void setForcedTarget(ZTObject* target) { forcedTarget_ = target; }
    ZTFiniteTimeAction* action() const { return action_.get(); }

    // The same forced target, a copy of the action.
    ZTTargetedAction* copy() const override;
    // The base start with target, then the inner action starts on forcedTarget.
    void startWithTarget(ZTObject* target) override;
    // Stops only the inner action; target() stays set.
    void stop() override;
    void update(float t) override;

protected:
    ~ZTTargetedAction() override;

private:
    Ref<ZTObject> forcedTarget_;
    Ref<ZTFiniteTimeAction> action_;
};

// ---- Waiting -----------------------------------------------------------------

// Does nothing for its duration.
class ZTDelayTime : public ZTActionInterval {
public:
    ZTDelayTime() = default;
    static ZTDelayTime* actionWithDuration(float duration);
    ZTDelayTime* copy() const override;
    // A delay of the same duration.
    ZTDelayTime* reverse() const override;

protected:
    ~ZTDelayTime() override = default;
};

// ---- Property actions --------------------------------------------------------

// Base of the actions that act on a node: checks the target at start and
// keeps it as a node while the action runs.
class ZTNodeIntervalAction : public ZTActionInterval {
public:
    // Raises ZTInvalidArgumentException when target is not a ZTNode.
    void startWithTarget(ZTObject* target) override;

protected:
    ~ZTNodeIntervalAction() override = default;
    // The node the action acts on; null when not running (after stop).
    ZTNode* node() const { return target_ ? node_ : nullptr; }

private:
    // Not retained: target() as a node, set by startWithTarget.
    ZTNode* node_ = nullptr;
};

// Turns to an angle by the shorter way (350 -> 10 turns by +20).
class ZTRotateTo : public ZTNodeIntervalAction {
public:
    ZTRotateTo() = default;
    static ZTRotateTo* actionWithDuration(float duration, float angle);
    static ZTRotateTo* actionWithDuration(float duration, float angleX, float angleY);
    virtual bool initWithDuration(float duration, float angle);
    virtual bool initWithDuration(float duration, float angleX, float angleY);
    using ZTActionInterval::initWithDuration;

    ZTRotateTo* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

protected:
    ~ZTRotateTo() override = default;

    float dstAngleX_ = 0.0f;
    float startAngleX_ = 0.0f;
    float diffAngleX_ = 0.0f;
    float dstAngleY_ = 0.0f;
    float startAngleY_ = 0.0f;
    float diffAngleY_ = 0.0f;
};

class ZTRotateBy : public ZTNodeIntervalAction {
public:
    ZTRotateBy() = default;
    static ZTRotateBy* actionWithDuration(float duration, float angle);
    static ZTRotateBy* actionWithDuration(float duration, float angleX, float angleY);
    virtual bool initWithDuration(float duration, float angle);
    virtual bool initWithDuration(float duration, float angleX, float angleY);
    using ZTActionInterval::initWithDuration;

    ZTRotateBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    ZTRotateBy* reverse() const override;

protected:
    ~ZTRotateBy() override = default;

    float angleX_ = 0.0f;
    float startAngleX_ = 0.0f;
    float angleY_ = 0.0f;
    float startAngleY_ = 0.0f;
};

// Moves by a delta (stacking with other position actions of the node).
class ZTMoveBy : public ZTNodeIntervalAction {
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

// Skews to angles: x from the current skew reduced by 180, y by 360, each by
// the shorter way.
class ZTSkewTo : public ZTNodeIntervalAction {
public:
    ZTSkewTo() = default;
    static ZTSkewTo* actionWithDuration(float duration, float skewX, float skewY);
    virtual bool initWithDuration(float duration, float skewX, float skewY);
    using ZTActionInterval::initWithDuration;

    ZTSkewTo* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

protected:
    ~ZTSkewTo() override = default;

    float skewX_ = 0.0f;
    float skewY_ = 0.0f;
    float startSkewX_ = 0.0f;
    float startSkewY_ = 0.0f;
    float endSkewX_ = 0.0f;
    float endSkewY_ = 0.0f;
    float deltaX_ = 0.0f;
    float deltaY_ = 0.0f;
};

// Skews by deltas; a copy carries the deltas it was made with.
class ZTSkewBy : public ZTSkewTo {
public:
    ZTSkewBy() = default;
    static ZTSkewBy* actionWithDuration(float duration, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(float duration, float deltaSkewX, float deltaSkewY) override;
    using ZTActionInterval::initWithDuration;

    ZTSkewBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    ZTSkewBy* reverse() const override;

protected:
    ~ZTSkewBy() override = default;
};

// Jumps by a delta: the given number of parabolic hops of the given height
// (stacking with other position actions of the node).
class ZTJumpBy : public ZTNodeIntervalAction {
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

class ZTScaleTo : public ZTNodeIntervalAction {
public:
    ZTScaleTo() = default;
    static ZTScaleTo* actionWithDuration(float duration, float scale);
    static ZTScaleTo* actionWithDuration(float duration, float scaleX, float scaleY);
    virtual bool initWithDuration(float duration, float scale);
    virtual bool initWithDuration(float duration, float scaleX, float scaleY);
    using ZTActionInterval::initWithDuration;

    ZTScaleTo* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

protected:
    ~ZTScaleTo() override = default;

    float scaleX_ = 0.0f;
    float scaleY_ = 0.0f;
    float startScaleX_ = 0.0f;
    float startScaleY_ = 0.0f;
    float endScaleX_ = 0.0f;
    float endScaleY_ = 0.0f;
    float deltaX_ = 0.0f;
    float deltaY_ = 0.0f;
};

// Scales by factors (kept in the end scales).
class ZTScaleBy : public ZTScaleTo {
public:
    ZTScaleBy() = default;
    static ZTScaleBy* actionWithDuration(float duration, float scale);
    static ZTScaleBy* actionWithDuration(float duration, float scaleX, float scaleY);

    ZTScaleBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    // A ZTScaleBy of the inverse factors.
    ZTScaleBy* reverse() const override;

protected:
    ~ZTScaleBy() override = default;
};

// Blinks the node the given number of times; stop gives it back the
// visibility it had at start.
class ZTBlink : public ZTNodeIntervalAction {
public:
    ZTBlink() = default;
    static ZTBlink* actionWithDuration(float duration, std::uint32_t blinks);
    virtual bool initWithDuration(float duration, std::uint32_t blinks);
    using ZTActionInterval::initWithDuration;

    ZTBlink* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void stop() override;
    void update(float t) override;
    ZTBlink* reverse() const override;

protected:
    ~ZTBlink() override = default;

    std::uint32_t times_ = 0;
    bool originalState_ = false;
};

// Base of the actions that act on a node's colour or opacity: checks at start
// that the target is a ZTNode adopting ZTRGBAProtocol. Values computed in
// float are truncated toward zero and held within 0..255 (an overshooting
// ease can drive them outside).
class ZTRGBAIntervalAction : public ZTActionInterval {
public:
    // Raises ZTInvalidArgumentException for any other target.
    void startWithTarget(ZTObject* target) override;

protected:
    ~ZTRGBAIntervalAction() override = default;
    // The target's colour face; null when not running (after stop).
    ZTRGBAProtocol* rgba() const { return target_ ? rgba_ : nullptr; }

private:
    // Not retained: target() as a colour target, set by startWithTarget.
    ZTRGBAProtocol* rgba_ = nullptr;
};

class ZTFadeIn : public ZTRGBAIntervalAction {
public:
    ZTFadeIn() = default;
    static ZTFadeIn* actionWithDuration(float duration);
    ZTFadeIn* copy() const override;
    void update(float t) override;
    // A ZTFadeOut of the same duration.
    ZTActionInterval* reverse() const override;

protected:
    ~ZTFadeIn() override = default;
};

class ZTFadeOut : public ZTRGBAIntervalAction {
public:
    ZTFadeOut() = default;
    static ZTFadeOut* actionWithDuration(float duration);
    ZTFadeOut* copy() const override;
    void update(float t) override;
    // A ZTFadeIn of the same duration.
    ZTActionInterval* reverse() const override;

protected:
    ~ZTFadeOut() override = default;
};

class ZTFadeTo : public ZTRGBAIntervalAction {
public:
    ZTFadeTo() = default;
    static ZTFadeTo* actionWithDuration(float duration, std::uint8_t opacity);
    virtual bool initWithDuration(float duration, std::uint8_t opacity);
    using ZTActionInterval::initWithDuration;

    ZTFadeTo* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

protected:
    ~ZTFadeTo() override = default;

    std::uint8_t toOpacity_ = 0;
    std::uint8_t fromOpacity_ = 0;
};

class ZTTintTo : public ZTRGBAIntervalAction {
public:
    ZTTintTo() = default;
    static ZTTintTo* actionWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    virtual bool initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    using ZTActionInterval::initWithDuration;

    ZTTintTo* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

protected:
    ~ZTTintTo() override = default;

    ztColor3B to_{0, 0, 0};
    ztColor3B from_{0, 0, 0};
};

class ZTTintBy : public ZTRGBAIntervalAction {
public:
    ZTTintBy() = default;
    static ZTTintBy* actionWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                                        std::int16_t deltaBlue);
    virtual bool initWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                                  std::int16_t deltaBlue);
    using ZTActionInterval::initWithDuration;

    ZTTintBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    // A ZTTintBy of the negated deltas.
    ZTTintBy* reverse() const override;

protected:
    ~ZTTintBy() override = default;

    std::int16_t deltaR_ = 0;
    std::int16_t deltaG_ = 0;
    std::int16_t deltaB_ = 0;
    std::int16_t fromR_ = 0;
    std::int16_t fromG_ = 0;
    std::int16_t fromB_ = 0;
};
