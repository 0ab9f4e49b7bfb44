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
//   visibility, opacity or colour from a start value read when they start
//   (ZTActionMove.h: moves, jumps and Bézier paths; ZTActionShape.h: rotation,
//   skew and scale; ZTActionLook.h: blink, fades and tints), and ZTDelayTime,
//   which only waits.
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
// Factories answer autoreleased actions; so does copy() (same class and
// parameters, inner actions copied deeply, no tag);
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
    ZT_CLASS(ZTActionInterval)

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

    // The strength of an effect that has one (the grid effects), driven by the
    // amplitude wrappers. Raise "IntervalAction (Amplitude)" here.
    virtual void setAmplitudeRate(float amplitudeRate);
    virtual float getAmplitudeRate() const;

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
    ZT_CLASS(ZTSequence)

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

    // ---- Older names (forward to the operations above) ----
    static ZTFiniteTimeAction* actionsWithArray(const ZTArray* actions) { return actionWithArray(actions); }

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
    ZT_CLASS(ZTSpawn)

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

    // ---- Older names (forward to the operations above) ----
    static ZTFiniteTimeAction* actionsWithArray(const ZTArray* actions) { return actionWithArray(actions); }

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
    ZT_CLASS(ZTRepeat)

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
    ZT_CLASS(ZTReverseTime)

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
    ZT_CLASS(ZTTargetedAction)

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
    ZT_CLASS(ZTDelayTime)

public:
    ZTDelayTime() = default;
    static ZTDelayTime* actionWithDuration(float duration);
    ZTDelayTime* copy() const override;
    // A delay of the same duration.
    ZTDelayTime* reverse() const override;

protected:
    ~ZTDelayTime() override = default;
};

// ---- Base of the node actions ----------------------------------------------------

// Base of the actions that act on a node: checks the target at start and
// keeps it as a node while the action runs.
class ZTNodeIntervalAction : public ZTActionInterval {
    ZT_CLASS(ZTNodeIntervalAction)

public:
    // Raises ZTInvalidArgumentException when target is not a ZTNode.
    void startWithTarget(ZTObject* target) override;

protected:
    ~ZTNodeIntervalAction() override = default;
    // The node the action acts on; null when not running (after stop).
    ZTNode* targetNode() const { return target_ ? node_ : nullptr; }

private:
    // Not retained: target() as a node, set by startWithTarget.
    ZTNode* node_ = nullptr;
};
