/*
 * Turns elapsed time into progress from 0 to 1 and feeds it to actions that run alone, in
 * sequence, side by side, repeated, backwards or on another target. The owner calls
 * startWithTarget, then step until isDone, then stop; step works out the progress and hands it to
 * update. Containers never step their inner actions: they start them, pass them a rescaled
 * progress through update, and stop them. An inner action's own elapsed time therefore stays at 0
 * while its container drives it. Lists become nested pairs, so the containers for sequences and
 * spawns handle exactly two actions each.
 */
#include "engine/core/actions/ZTActionInterval.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionTargets.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/support/ZTArray.h"

namespace {
// The shortest duration: a duration of 0 is stored as this, so that progress is
// never a division by zero and such an action ends on its second step.
constexpr float kMinDuration = std::numeric_limits<float>::epsilon();

// The left fold of a list into nested pairs of C (a sequence or a spawn). The
// list ends at its first null; a list of one answers that action itself.
template <class C, class It>
ZTFiniteTimeAction* foldPairs(It first, It last) {
    if (first == last || !*first) return nullptr;
    ZTFiniteTimeAction* s = *first;
    // Three actions a, b, c become C(C(a, b), c), so the nesting grows to the left and the list
    // order is kept.
    for (++first; first != last && *first; ++first) s = C::actionOne(s, *first);
    return s;
}

// The finite actions of an array; other items are refused before any is used.
std::vector<ZTFiniteTimeAction*> finiteActions(const ZTArray* array, const char* owner) {
    std::vector<ZTFiniteTimeAction*> actions;
    // A null array gives an empty list, which foldPairs turns into a null action.
    if (!array) return actions;
    actions.reserve(array->count());
    for (ZTObject* item : *array) {
        auto* action = dynamic_cast<ZTFiniteTimeAction*>(item);
        if (!action) {
            throw ZTException(ZTInvalidArgumentException,
                              std::string(owner) + "::actionWithArray takes finite actions only; found " +
                                  item->description());
        }
        actions.push_back(action);
    }
    return actions;
}
}  // namespace

// --- ZTActionInterval ------------------------------------------------------------------

ZTActionInterval* ZTActionInterval::actionWithDuration(float duration) {
    return ztCreate<ZTActionInterval>(ZT_INIT(initWithDuration, duration));
}

// An interval action needs a duration, so the plain init refuses; initWithDuration is the way in.
bool ZTActionInterval::init() { return false; }

bool ZTActionInterval::initWithDuration(float d) {
    if (!ZTFiniteTimeAction::init()) return false;
    // Only an exact 0 is replaced. A negative duration is stored as it is, and isDone then holds
    // from the start.
    duration_ = d == 0.0f ? kMinDuration : d;
    elapsed_ = 0.0f;
    firstTick_ = true;
    return true;
}

// Copies the duration only; the copy begins with no elapsed time, however far this action has run.
ZTActionInterval* ZTActionInterval::copy() const {
    return ztCreate<ZTActionInterval>(ZT_INIT(initWithDuration, duration_));
}

// Resets the clock, so the same action can be started again after a stop, as ZTRepeat does with
// its inner action.
void ZTActionInterval::startWithTarget(ZTObject* target) {
    ZTFiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0f;
    firstTick_ = true;
}

void ZTActionInterval::step(float dt) {
    // The first step after a start shows the start state whatever time passed.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0.0f;
    } else {
        elapsed_ += dt;
    }
    // With a duration of 2 and 0.5 elapsed, update gets 0.25. Overshoot is clamped: 2.3 elapsed
    // still gives exactly 1, so the last step lands on the end state.
    update(std::max(0.0f, std::min(1.0f, elapsed_ / std::max(kMinDuration, duration_))));
}

bool ZTActionInterval::isDone() const { return elapsed_ >= duration_; }

// The base has no reverse and answers null. The init methods of the containers refuse a null
// action, so a container holding such an action can't be reversed either.
ZTActionInterval* ZTActionInterval::reverse() const { return nullptr; }

// --- ZTSequence ---------------------------------------------------------------------------

ZTSequence::~ZTSequence() = default;

ZTSequence* ZTSequence::actionOne(ZTFiniteTimeAction* one, ZTFiniteTimeAction* two) {
    return ztCreate<ZTSequence>(ZT_INIT(initOne, one, two));
}

ZTFiniteTimeAction* ZTSequence::actions(std::initializer_list<ZTFiniteTimeAction*> actions) {
    return foldPairs<ZTSequence>(actions.begin(), actions.end());
}

ZTFiniteTimeAction* ZTSequence::actionWithArray(const ZTArray* actions) {
    const std::vector<ZTFiniteTimeAction*> list = finiteActions(actions, "ZTSequence");
    return foldPairs<ZTSequence>(list.begin(), list.end());
}

ZTFiniteTimeAction* ZTSequence::actionWithArray(std::span<ZTFiniteTimeAction* const> actions) {
    return foldPairs<ZTSequence>(actions.begin(), actions.end());
}

// The sequence lasts as long as both actions together: 1 and 3 give 4. Both must be non-null.
bool ZTSequence::initOne(ZTFiniteTimeAction* one, ZTFiniteTimeAction* two) {
    if (!one || !two) return false;
    if (!initWithDuration(one->duration() + two->duration())) return false;
    actions_[0] = one;
    actions_[1] = two;
    return true;
}

ZTSequence* ZTSequence::copy() const {
    // Each copy is held by a Ref until the new sequence has been made from it.
    Ref<ZTFiniteTimeAction> one = Ref<ZTFiniteTimeAction>(actions_[0]->copy());
    Ref<ZTFiniteTimeAction> two = Ref<ZTFiniteTimeAction>(actions_[1]->copy());
    return ztCreate<ZTSequence>(ZT_INIT(initOne, one.get(), two.get()));
}

void ZTSequence::startWithTarget(ZTObject* target) {
    ZTActionInterval::startWithTarget(target);
    // The split is the first action's share of the total time: durations 1 and 3 give 0.25. A
    // last_ of -1 means that neither action has been started yet.
    split_ = actions_[0]->duration() / std::max(kMinDuration, duration_);
    last_ = -1;
}

void ZTSequence::stop() {
    // Only the action updated last can still be running, since update stops the one it leaves.
    // Before the first update there is nothing to stop.
    if (last_ != -1) actions_[last_]->stop();
    ZTActionInterval::stop();
}

// Picks the action that t falls in and stretches t to that action's own range. With a split of
// 0.25, t = 0.1 gives the first action 0.4, and t = 0.5 gives the second 0.25 / 0.75, about 0.33.
// The action being left is finished and stopped before the other starts, so the second one starts
// from the first one's end state.
void ZTSequence::update(float t) {
    int found = 0;
    float newT = 0.0f;

    if (t < split_) {
        found = 0;
        newT = split_ != 0.0f ? t / split_ : 1.0f;
        if (last_ == 1) {
            // Time went back from the second action into the first.
            actions_[1]->update(0.0f);
            actions_[1]->stop();
        }
    } else {
        found = 1;
        // The split is 1 when the second action takes no time, such as an instant action after a
        // longer one. It is then reached only at t = 1, and the test avoids dividing 0 by 0.
        newT = split_ == 1.0f ? 1.0f : (t - split_) / (1.0f - split_);
        if (last_ == -1) {
            // The first action was never updated (no duration, or the first
            // update already lay past the split): run it through at once.
            actions_[0]->startWithTarget(target_);
            actions_[0]->update(1.0f);
            actions_[0]->stop();
        } else if (last_ == 0) {
            // The split is crossed in this update: finish the first action.
            actions_[0]->update(1.0f);
            actions_[0]->stop();
        }
    }

    ZTFiniteTimeAction* action = actions_[found].get();
    // Keeps a finished action from acting again. An instant action is always done, so it acts once
    // per start here; a ZTRepeat is done when its count is reached. An ordinary interval action
    // isn't caught, because its elapsed time doesn't move under update.
    if (found == last_ && action->isDone()) return;
    if (found != last_) action->startWithTarget(target_);
    action->update(newT);
    last_ = found;
}

// Reverses both actions and swaps them: a then b becomes reversed b then reversed a.
ZTSequence* ZTSequence::reverse() const {
    ZTFiniteTimeAction* two = actions_[1]->reverse();
    ZTFiniteTimeAction* one = actions_[0]->reverse();
    return actionOne(two, one);
}

// --- ZTSpawn ---------------------------------------------------------------------------------

ZTSpawn::~ZTSpawn() = default;

ZTSpawn* ZTSpawn::actionOne(ZTFiniteTimeAction* one, ZTFiniteTimeAction* two) {
    return ztCreate<ZTSpawn>(ZT_INIT(initOne, one, two));
}

ZTFiniteTimeAction* ZTSpawn::actions(std::initializer_list<ZTFiniteTimeAction*> actions) {
    return foldPairs<ZTSpawn>(actions.begin(), actions.end());
}

ZTFiniteTimeAction* ZTSpawn::actionWithArray(const ZTArray* actions) {
    const std::vector<ZTFiniteTimeAction*> list = finiteActions(actions, "ZTSpawn");
    return foldPairs<ZTSpawn>(list.begin(), list.end());
}

ZTFiniteTimeAction* ZTSpawn::actionWithArray(std::span<ZTFiniteTimeAction* const> actions) {
    return foldPairs<ZTSpawn>(actions.begin(), actions.end());
}

bool ZTSpawn::initOne(ZTFiniteTimeAction* one, ZTFiniteTimeAction* two) {
    if (!one || !two) return false;
    const float d1 = one->duration();
    const float d2 = two->duration();
    if (!initWithDuration(std::max(d1, d2))) return false;

    // The shorter action waits out the difference after its end.
    one_ = one;
    two_ = two;
    // Both halves must last equally long, because update gives them the same t. With durations 3
    // and 1, the second becomes a sequence of itself and a delay of 2, so it ends at t = 1/3.
    if (d1 > d2) {
        two_ = ZTSequence::actionOne(two, ZTDelayTime::actionWithDuration(d1 - d2));
    } else if (d1 < d2) {
        one_ = ZTSequence::actionOne(one, ZTDelayTime::actionWithDuration(d2 - d1));
    }
    return true;
}

// The copied halves already contain their delay, so their durations match up to rounding and
// initOne adds at most a negligible further wait.
ZTSpawn* ZTSpawn::copy() const {
    Ref<ZTFiniteTimeAction> one = Ref<ZTFiniteTimeAction>(one_->copy());
    Ref<ZTFiniteTimeAction> two = Ref<ZTFiniteTimeAction>(two_->copy());
    return ztCreate<ZTSpawn>(ZT_INIT(initOne, one.get(), two.get()));
}

void ZTSpawn::startWithTarget(ZTObject* target) {
    ZTActionInterval::startWithTarget(target);
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void ZTSpawn::stop() {
    one_->stop();
    two_->stop();
    ZTActionInterval::stop();
}

// The second action runs after the first, so where both set the same property, the second one's
// value stays.
void ZTSpawn::update(float t) {
    one_->update(t);
    two_->update(t);
}

// A padded half reverses to its delay followed by the reversed action, so the shorter action now
// starts late and both end together.
ZTSpawn* ZTSpawn::reverse() const { return actionOne(one_->reverse(), two_->reverse()); }

// --- ZTRepeat ---------------------------------------------------------------------------------

ZTRepeat::~ZTRepeat() = default;

ZTRepeat* ZTRepeat::actionWithAction(ZTFiniteTimeAction* action, std::uint32_t times) {
    return ztCreate<ZTRepeat>(ZT_INIT(initWithAction, action, times));
}

bool ZTRepeat::initWithAction(ZTFiniteTimeAction* action, std::uint32_t times) {
    if (!action) return false;
    if (!initWithDuration(action->duration() * static_cast<float>(times))) return false;
    requestedTimes_ = times;
    times_ = times;
    innerAction_ = action;
    isActionInstant_ = dynamic_cast<ZTActionInstant*>(action) != nullptr;
    // An instant action is counted one time less: update never gives it the
    // final update(1). A count of 0 stays 0 (it would wrap around otherwise).
    if (isActionInstant_ && times_ > 0) times_ -= 1;
    total_ = 0;
    return true;
}

ZTRepeat* ZTRepeat::copy() const {
    // The new repeat gets requestedTimes_ rather than times_, because initWithAction would take
    // one off again for an instant action.
    Ref<ZTFiniteTimeAction> inner = Ref<ZTFiniteTimeAction>(innerAction_->copy());
    return ztCreate<ZTRepeat>(ZT_INIT(initWithAction, inner.get(), requestedTimes_));
}

void ZTRepeat::startWithTarget(ZTObject* target) {
    total_ = 0;
    // nextDt_ is the progress at which the current repetition ends. An inner duration of 0.5
    // repeated 4 times gives 0.5 / 2 = 0.25.
    nextDt_ = innerAction_->duration() / duration_;
    ZTActionInterval::startWithTarget(target);
    // Zero repetitions of an instant action: it is not even started (an action
    // that acts when started must not act).
    if (isActionInstant_ && requestedTimes_ == 0) return;
    innerAction_->startWithTarget(target);
}

void ZTRepeat::stop() {
    innerAction_->stop();
    ZTActionInterval::stop();
}

void ZTRepeat::update(float t) {
    if (isActionInstant_ && requestedTimes_ == 0) return;
    // Held: the inner action's update may run game code that replaces it.
    Ref<ZTFiniteTimeAction> inner = innerAction_;
    const float share = inner->duration() / duration_;

    if (t < nextDt_ && t < 1.0f) {
        // Inside a repetition: its own progress.
        inner->update(std::fmod(t * static_cast<float>(times_), 1.0f));
        return;
    }

    // Close every repetition that ended by t and restart the inner action.
    while (t > nextDt_ && total_ < times_) {
        inner->update(1.0f);
        total_ += 1;
        inner->stop();
        inner->startWithTarget(target_);
        nextDt_ += share;
    }
    // Close the last repetition at the end whichever side of 1 the summed
    // shares landed on.
    if (t >= 1.0f && total_ < times_) total_ += 1;

    if (isActionInstant_) return;
    if (total_ == times_) {
        inner->update(1.0f);
        inner->stop();
    } else {
        // The progress within the repetition that has just begun.
        inner->update((t - (nextDt_ - share)) / share);
    }
}

// Goes by the count instead of the elapsed time, so the action isn't done until update has closed
// the last repetition.
bool ZTRepeat::isDone() const { return total_ == times_; }

ZTRepeat* ZTRepeat::reverse() const { return actionWithAction(innerAction_->reverse(), requestedTimes_); }

// --- ZTReverseTime ----------------------------------------------------------------------------

ZTReverseTime::~ZTReverseTime() = default;

ZTReverseTime* ZTReverseTime::actionWithAction(ZTFiniteTimeAction* action) {
    return ztCreate<ZTReverseTime>(ZT_INIT(initWithAction, action));
}

bool ZTReverseTime::initWithAction(ZTFiniteTimeAction* action) {
    if (!action) return false;
    if (!initWithDuration(action->duration())) return false;
    other_ = action;
    return true;
}

ZTReverseTime* ZTReverseTime::copy() const {
    Ref<ZTFiniteTimeAction> inner = Ref<ZTFiniteTimeAction>(other_->copy());
    return ztCreate<ZTReverseTime>(ZT_INIT(initWithAction, inner.get()));
}

void ZTReverseTime::startWithTarget(ZTObject* target) {
    ZTActionInterval::startWithTarget(target);
    other_->startWithTarget(target);
}

void ZTReverseTime::stop() {
    other_->stop();
    ZTActionInterval::stop();
}

void ZTReverseTime::update(float t) { other_->update(1.0f - t); }

// Undoing the time reversal is just a copy of the inner action. An inner action that is no
// interval action, such as an instant one, is wrapped again to fit the return type.
ZTActionInterval* ZTReverseTime::reverse() const {
    ZTFiniteTimeAction* inner = other_->copy();
    if (auto* interval = dynamic_cast<ZTActionInterval*>(inner)) return interval;
    return actionWithAction(inner);
}

// --- ZTTargetedAction --------------------------------------------------------------------------

ZTTargetedAction::~ZTTargetedAction() = default;

ZTTargetedAction* ZTTargetedAction::actionWithTarget(ZTObject* target, ZTFiniteTimeAction* action) {
    return ztCreate<ZTTargetedAction>(ZT_INIT(initWithTarget, target, action));
}

bool ZTTargetedAction::initWithTarget(ZTObject* target, ZTFiniteTimeAction* action) {
    if (!action) return false;
    if (!initWithDuration(action->duration())) return false;
    forcedTarget_ = target;
    action_ = action;
    return true;
}

ZTTargetedAction* ZTTargetedAction::copy() const {
    Ref<ZTFiniteTimeAction> inner = Ref<ZTFiniteTimeAction>(action_->copy());
    return ztCreate<ZTTargetedAction>(ZT_INIT(initWithTarget, forcedTarget_.get(), inner.get()));
}

void ZTTargetedAction::startWithTarget(ZTObject* target) {
    ZTActionInterval::startWithTarget(target);
    // The inner action works on the forced target, whatever target the outer action was started
    // with.
    action_->startWithTarget(forcedTarget_.get());
}

void ZTTargetedAction::stop() { action_->stop(); }

void ZTTargetedAction::update(float t) { action_->update(t); }

// --- ZTDelayTime --------------------------------------------------------------------------------

ZTDelayTime* ZTDelayTime::actionWithDuration(float duration) {
    return ztCreate<ZTDelayTime>(ZT_INIT(initWithDuration, duration));
}

ZTDelayTime* ZTDelayTime::copy() const {
    return ztCreate<ZTDelayTime>(ZT_INIT(initWithDuration, duration_));
}

// A wait is the same in both directions, so the reverse is a new delay of equal length.
ZTDelayTime* ZTDelayTime::reverse() const { return actionWithDuration(duration_); }

// --- ZTNodeIntervalAction ------------------------------------------------------------------

void ZTNodeIntervalAction::startWithTarget(ZTObject* target) {
    // The node is worked out before the base start, so if this call throws, the clock and node_
    // are unchanged.
    ZTNode* node = ztActionNodeTarget(this, target);
    ZTActionInterval::startWithTarget(target);
    node_ = node;
}

// Plain interval actions have no amplitude, so both accessors throw; a subclass that has one must
// override the two together.
void ZTActionInterval::setAmplitudeRate(float) {
    throw ZTException("IntervalAction (Amplitude)", "Abstract class needs implementation");
}

float ZTActionInterval::getAmplitudeRate() const {
    throw ZTException("IntervalAction (Amplitude)", "Abstract class needs implementation");
}
