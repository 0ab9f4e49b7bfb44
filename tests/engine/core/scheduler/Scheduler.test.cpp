/*
 * Drives a ZTScheduler by hand, step by step, and compares a text log of calls and destructions
 * with the expected one. ScheduledTarget writes both kinds of entry, and its hooks let a test
 * change the schedule from inside a running call. The fixture's step runs updates and takes the
 * log away, so each result covers just those steps. A timer's first step starts its count without
 * calling, which is why many timer tests spend one step before they check anything. Tests about
 * ownership drop their own references first, so that a "~name" entry marks the moment the
 * scheduler let go.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "engine/core/scheduler/ZTUpdateProtocol.h"
#include "tests/support/Probe.h"

namespace {

// A scheduling target that logs its calls ("a:update", "a:tick1") and its
// destruction ("~a"), and can run a hook from inside each call.
class ScheduledTarget : public ZTObject, public ZTUpdateProtocol {
    ZT_CLASS(ScheduledTarget)

public:
    // Keeps the log by address, so the log has to outlive the target: the destructor still writes
    // to it.
    static Ref<ScheduledTarget> make(ProbeLog& log, std::string name) {
        return ztMake<ScheduledTarget>([&](ScheduledTarget& t) {
            t.log_ = &log;
            t.name_ = std::move(name);
            return true;
        });
    }

    void update(float dt) override { call("update", dt); }
    void tick1(float elapsed) { call("tick1", elapsed); }
    void tick2(float elapsed) { call("tick2", elapsed); }
    void tick3(float elapsed) { call("tick3", elapsed); }

    // Run inside the call named by the key ("update", "tick1"...).
    std::function<void()> onUpdate, onTick1, onTick2, onTick3;
    // Arguments of update and of the ticks share this one list in call order, so back() belongs to
    // whichever call ran last.
    std::vector<float> args;

protected:
    // Runs when the last reference goes, which may be the scheduler's, and so dates the release
    // within the log.
    ~ScheduledTarget() override { log_->push_back("~" + name_); }

private:
    // Records the name and argument before running the hook. Entries the hook adds therefore
    // follow the call's own entry, and a hook can read its call's argument from args.back().
    void call(const char* what, float arg) {
        log_->push_back(name_ + ":" + what);
        args.push_back(arg);
        std::string w = what;
        // The hook is used in place, as a member of this target, so the target must stay alive
        // while it runs. A name other than the first three falls through to onTick3.
        auto& hook = w == "update" ? onUpdate : w == "tick1" ? onTick1 : w == "tick2" ? onTick2 : onTick3;
        if (hook) hook();
    }

    ProbeLog* log_ = nullptr;
    std::string name_;
};

const ZTTimerSelector kTick1 = ZT_SELECTOR(ScheduledTarget, tick1);
const ZTTimerSelector kTick2 = ZT_SELECTOR(ScheduledTarget, tick2);
const ZTTimerSelector kTick3 = ZT_SELECTOR(ScheduledTarget, tick3);

// Members are destroyed in reverse order of declaration: the scheduler first, then the pool, and
// the log last. Targets released by the scheduler's end can therefore still write to the log.
class SchedulerTest : public ::testing::Test {
protected:
    SchedulerTest() : sched(ztMake<ZTScheduler>(ZT_INIT(init))) {}

    // Steps n times with dt; answers the log of those steps and clears it.
    ProbeLog step(float dt, int n = 1) {
        for (int i = 0; i < n; ++i) sched->update(dt);
        // Takes the entries and leaves an empty log. A test that ignores the result, as in a plain
        // step(0.1f), thereby throws away the entries of its warm-up steps.
        return std::exchange(log, {});
    }

    ProbeLog log;  // outlives everything below, whose ends it records
    ZTAutoreleaseScope pool;
    Ref<ZTScheduler> sched;
};

// ---- Per-frame updates --------------------------------------------------------------

TEST_F(SchedulerTest, UpdatesRunNegativeAscendingThenZeroInRegistrationOrderThenPositiveAscending) {
    // The priorities are shuffled so that registration order alone could not give the expected
    // result. The pairs z1/z2 and p5a/p5b share a priority and must keep their registration order.
    const std::vector<std::pair<const char*, std::int32_t>> registrations = {
        {"p5a", 5}, {"z1", 0}, {"n3", -3}, {"p5b", 5}, {"p1", 1}, {"z2", 0}, {"n10", -10}, {"sys", ztPrioritySystem},
    };
    std::vector<Ref<ScheduledTarget>> targets;
    for (auto [name, priority] : registrations) {
        targets.push_back(ScheduledTarget::make(log, name));
        sched->scheduleUpdateForTarget(targets.back(), priority, false);
    }
    // Sorted by priority this is system, -10, -3, 0, 0, 1, 5, 5. The system priority comes ahead
    // of -10.
    EXPECT_EQ(step(0.1f), (ProbeLog{"sys:update", "n10:update", "n3:update", "z1:update", "z2:update",
                                    "p1:update", "p5a:update", "p5b:update"}));
}

// Both kinds of work see frame time multiplied by the time scale: 0.25 * 0.5 = 0.125. These values
// are exact in binary, so the float vectors can be compared with plain equality.
TEST_F(SchedulerTest, UpdatesRunBeforeTimersAndGetTheScaledDelta) {
    auto a = ScheduledTarget::make(log, "a");
    auto b = ScheduledTarget::make(log, "b");
    sched->scheduleSelector(kTick1, a, 0.0f, false);  // registered first, still after every update
    sched->scheduleUpdateForTarget(b, 10, false);
    sched->setTimeScale(0.5f);
    step(0.25f);  // starts the timer
    EXPECT_EQ(step(0.25f), (ProbeLog{"b:update", "a:tick1"}));
    // An update needs no starting step, so b was called in both steps, while a's timer used the
    // first one to start and has a single argument.
    EXPECT_EQ(b->args, (std::vector<float>{0.125f, 0.125f}));
    EXPECT_EQ(a->args, (std::vector<float>{0.125f}));
}

// The second request for a asks for priority -100 and for paused. Had either been taken, a would
// have moved or fallen silent; the log shows it still running, and still with its first-come place
// before b.
TEST_F(SchedulerTest, SchedulingAnUpdateTwiceKeepsTheFirstPriorityAndPlace) {
    auto a = ScheduledTarget::make(log, "a");
    auto b = ScheduledTarget::make(log, "b");
    sched->scheduleUpdateForTarget(a, 0, false);
    sched->scheduleUpdateForTarget(b, 0, false);
    sched->scheduleUpdateForTarget(a, -100, true);  // ignored: a is already scheduled
    EXPECT_EQ(step(0.1f), (ProbeLog{"a:update", "b:update"}));
}

// Refused requests must leave no trace. The same probe is used for several bad calls, so one look
// at its reference count at the end covers them together.
TEST_F(SchedulerTest, UpdateTargetMustImplementTheUpdateProtocol) {
    Ref<Probe> plain = Probe::make(log, "plain");
    // Caught by hand because EXPECT_THROW would not give access to the name and reason. FAIL
    // leaves the test if the call returns normally.
    try {
        sched->scheduleUpdateForTarget(plain, 0, false);
        FAIL() << "expected ZTException";
    } catch (const ZTException& e) {
        EXPECT_STREQ(e.name().c_str(), ZTInvalidArgumentException);
        EXPECT_NE(e.reason().find("ZTUpdateProtocol"), std::string::npos) << e.reason();
    }
    EXPECT_THROW(sched->scheduleUpdateForTarget(nullptr, 0, false), ZTException);
    EXPECT_THROW(sched->scheduleSelector(kTick1, nullptr, 0.0f, false), ZTException);
    // An empty selector is refused here, and a null block on the next line, each with a real
    // target.
    EXPECT_THROW(sched->scheduleSelector(ZTTimerSelector(), plain, 0.0f, false), ZTException);
    EXPECT_THROW(sched->scheduleBlockForKey("k", plain, 0.0f, ztRepeatForever, 0.0f, false, nullptr), ZTException);
    EXPECT_EQ(plain->retainCount(), 1u);  // nothing was registered
}

// Covers both sides of the running call: a has already been called in this step and c has not.
// Unscheduling c must still prevent its call, although it was in the list when the step began.
TEST_F(SchedulerTest, UpdateUnscheduledDuringTheStepIsSkippedAndReleasedAtItsEnd) {
    auto a = ScheduledTarget::make(log, "a");
    auto b = ScheduledTarget::make(log, "b");
    auto c = ScheduledTarget::make(log, "c");
    sched->scheduleUpdateForTarget(a, 0, false);
    sched->scheduleUpdateForTarget(b, 0, false);
    sched->scheduleUpdateForTarget(c, 0, false);
    // The hook captures raw pointers, since a captured Ref would keep a and c alive and hide their
    // release.
    ScheduledTarget* pa = a.get();
    ScheduledTarget* pc = c.get();
    // b removes the one already called and the one still to come.
    b->onUpdate = [this, pa, pc] {
        sched->unscheduleUpdateForTarget(pa);
        sched->unscheduleUpdateForTarget(pc);
    };
    // From here the scheduler holds the last references to a and c, so their destruction shows
    // that it has given them up.
    a = nullptr;
    c = nullptr;
    EXPECT_EQ(step(0.1f), (ProbeLog{"a:update", "b:update", "~a", "~c"}));
    EXPECT_EQ(step(0.1f), (ProbeLog{"b:update"}));
}

// Unscheduling and scheduling b within one call must leave it as if nothing had happened: it is
// called once in this same step, at its old place between a and c.
TEST_F(SchedulerTest, SchedulingAgainInTheSameStepCancelsTheRemoval) {
    auto a = ScheduledTarget::make(log, "a");
    auto b = ScheduledTarget::make(log, "b");
    auto c = ScheduledTarget::make(log, "c");
    sched->scheduleUpdateForTarget(a, 0, false);
    sched->scheduleUpdateForTarget(b, 0, false);
    sched->scheduleUpdateForTarget(c, 0, false);
    ScheduledTarget* pb = b.get();
    a->onUpdate = [this, pb] {
        sched->unscheduleUpdateForTarget(pb);
        sched->scheduleUpdateForTarget(pb, -50, false);  // priority ignored: b keeps its place
    };
    EXPECT_EQ(step(0.1f), (ProbeLog{"a:update", "b:update", "c:update"}));
    // The hook is removed so that the second step shows the list as the first one left it.
    a->onUpdate = nullptr;
    EXPECT_EQ(step(0.1f), (ProbeLog{"a:update", "b:update", "c:update"}));
}

// The bound is inclusive. With -5 the update at -5 goes too and just the system one stays; with
// ztPrioritySystem no update is left. The timer has no priority to compare and goes in every case.
TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityRemovesEveryTimerAndTheUpdatesAtOrAboveIt) {
    struct Case {
        std::int32_t minPriority;
        ProbeLog remaining;
    };
    const std::vector<Case> cases = {
        {1, {"sys:update", "n:update", "z:update"}},
        {0, {"sys:update", "n:update"}},
        {-5, {"sys:update"}},
        {ztPrioritySystem, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minPriority);
        ProbeLog l;  // outlives the scheduler, which logs its targets' ends
        auto s = ztMake<ZTScheduler>(ZT_INIT(init));
        auto sys = ScheduledTarget::make(l, "sys"), n = ScheduledTarget::make(l, "n"),
             z = ScheduledTarget::make(l, "z");
        auto p = ScheduledTarget::make(l, "p"), t = ScheduledTarget::make(l, "t");
        s->scheduleUpdateForTarget(sys, ztPrioritySystem, false);
        s->scheduleUpdateForTarget(n, -5, false);
        s->scheduleUpdateForTarget(z, 0, false);
        s->scheduleUpdateForTarget(p, 3, false);
        s->scheduleSelector(kTick1, t, 0.0f, false);
        s->unscheduleAllWithMinPriority(c.minPriority);
        s->update(0.1f);
        // Two steps are needed because a timer that wrongly survived would only start in the first
        // one and would show itself in the second.
        s->update(0.1f);
        // Takes the entries of the first step. The min keeps the end iterator inside the log when
        // fewer entries came than expected, so that case fails in the checks below and not in the
        // copy.
        ProbeLog once(l.begin(), l.begin() + static_cast<long>(std::min(l.size(), c.remaining.size())));
        // Each remaining update must have logged once per step; a surviving timer or update would
        // make the log longer.
        EXPECT_EQ(l.size(), 2 * c.remaining.size());
        EXPECT_EQ(once, c.remaining);
        EXPECT_EQ(t->retainCount(), 1u);  // the timer target is always released
    }
}

// ---- Timers ---------------------------------------------------------------------------

TEST_F(SchedulerTest, TimerCallsFollowIntervalDelayAndRepeat) {
    struct Case {
        const char* name;
        float interval;
        // Counts the calls after the first one: 0 gives one call, 2 gives three.
        std::uint32_t repeat;
        float delay;
        float dt;
        int steps;
        std::vector<std::pair<int, float>> calls;  // (step number from 1, argument)
    };
    // Worked through for the last row: step 1 starts the count, steps 2 and 3 bring it to 0.7 and
    // 1.4, and 1.4 passes the delay of 1. The call gets 1.4, the surplus 0.4 is kept, and step 4
    // reaches 0.4 + 0.7 = 1.1, which passes the interval of 1.
    const std::vector<Case> cases = {
        // The first step only starts the count, then every step calls.
        {"interval 0", 0.0f, ztRepeatForever, 0.0f, 0.1f, 4, {{2, 0.1f}, {3, 0.1f}, {4, 0.1f}}},
        // Three steps of 0.4 reach 1.2 at step 4, then every third step; the surplus is dropped.
        {"interval 1 by 0.4", 1.0f, ztRepeatForever, 0.0f, 0.4f, 11, {{4, 1.2f}, {7, 1.2f}, {10, 1.2f}}},
        // A long step gives one call with the whole time, not several.
        {"long step", 1.0f, ztRepeatForever, 0.0f, 5.0f, 3, {{2, 5.0f}, {3, 5.0f}}},
        // Delay 2 then one repeat 1 s later; then the timer cancels itself.
        {"delay and repeat 1", 1.0f, 1, 2.0f, 0.5f, 12, {{5, 2.0f}, {7, 1.0f}}},
        {"repeat 0 with delay", 1.0f, 0, 1.0f, 0.5f, 10, {{3, 1.0f}}},
        {"repeat 2", 1.0f, 2, 0.0f, 0.5f, 12, {{3, 1.0f}, {5, 1.0f}, {7, 1.0f}}},
        // The time past the delay carries into the first interval.
        {"delay surplus carries", 1.0f, 1, 1.0f, 0.7f, 8, {{3, 1.4f}, {4, 1.1f}}},
    };
    // The same table is run through blocks and selectors, which must keep identical time.
    for (bool block : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (block ? " (block)" : " (selector)"));
            ProbeLog l;
            auto s = ztMake<ZTScheduler>(ZT_INIT(init));
            auto t = ScheduledTarget::make(l, "t");
            std::vector<std::pair<int, float>> calls;
            // Captured by reference in both callbacks and used as the loop counter below, so each
            // recorded call carries the number of the step it happened in.
            int stepNumber = 0;
            if (block) {
                s->scheduleBlockForKey("k", t, c.interval, c.repeat, c.delay, false,
                                       [&](float elapsed) { calls.emplace_back(stepNumber, elapsed); });
            } else {
                s->scheduleSelector(kTick1, t, c.interval, c.repeat, c.delay, false);
                // The selector variant has no elapsed parameter in its hook; it reads the argument
                // that call() stored just before running the hook.
                t->onTick1 = [&] { calls.emplace_back(stepNumber, t->args.back()); };
            }
            for (stepNumber = 1; stepNumber <= c.steps; ++stepNumber) s->update(c.dt);

            // An ASSERT, since the loop below indexes both lists with the same i and a shorter
            // expected list would be read past its end.
            ASSERT_EQ(calls.size(), c.calls.size());
            for (std::size_t i = 0; i < calls.size(); ++i) {
                EXPECT_EQ(calls[i].first, c.calls[i].first) << "call " << i;
                // The elapsed times are sums of floats such as 0.7 + 0.7, so they are compared
                // within a tolerance.
                EXPECT_NEAR(calls[i].second, c.calls[i].second, 1e-5f) << "call " << i;
            }
            // A finite timer is gone after its last call, and with it the scheduler's reference.
            if (c.repeat != ztRepeatForever) {
                EXPECT_EQ(t->retainCount(), 1u);
            }
        }
    }
}

// Checks the exact accumulated value, without a tolerance. The expected sum is built from the same
// three float additions because the literal 1.2f need not have the same last bit.
TEST_F(SchedulerTest, IntervalOfOneSecondByPointFourIsTheSinglePrecisionSum) {
    auto t = ScheduledTarget::make(log, "t");
    sched->scheduleSelector(kTick1, t, 1.0f, false);
    step(0.4f, 4);
    const float sum = 0.4f + 0.4f + 0.4f;
    EXPECT_EQ(t->args, std::vector<float>{sum});
}

// Scheduling the same selector again edits the existing timer instead of adding one. Its
// accumulated time survives, so the new interval is measured against time that passed under the
// old one.
TEST_F(SchedulerTest, SchedulingAScheduledSelectorOnlyChangesItsInterval) {
    auto t = ScheduledTarget::make(log, "t");
    sched->scheduleSelector(kTick1, t, 1.0f, false);
    step(0.4f, 3);  // started, then 0.8 s accumulated
    sched->scheduleSelector(kTick1, t, 0.5f, 5, 3.0f, true);  // repeat, delay and paused are not taken
    EXPECT_FALSE(sched->isTargetPaused(t));
    EXPECT_EQ(step(0.4f), ProbeLog{"t:tick1"});  // one timer, its 0.8 s kept
    // 0.8 kept plus 0.4 from this step. A timer that had been restarted could not have reached
    // 1.2.
    EXPECT_FLOAT_EQ(t->args.back(), 1.2f);
    // The count began again after the call: 0.4 is short of 0.5, and 0.8 in the second step passes
    // it, so two steps give one call.
    EXPECT_EQ(step(0.4f, 2), ProbeLog{"t:tick1"});  // now every 0.5 s
}

// Each frame of 0.25 counts as 0.125, so the interval of 1 needs eight frames after the starting
// one. Seven frames reach 0.875 and must stay silent.
TEST_F(SchedulerTest, TimeScaleStretchesTimers) {
    auto t = ScheduledTarget::make(log, "t");
    sched->setTimeScale(0.5f);
    sched->scheduleSelector(kTick1, t, 1.0f, false);
    step(0.25f);  // starts
    EXPECT_TRUE(step(0.25f, 7).empty());  // 1.75 s of frames
    EXPECT_EQ(step(0.25f), ProbeLog{"t:tick1"});  // 2 s of frames
    EXPECT_FLOAT_EQ(t->args.back(), 1.0f);
}

// Paused time must neither count nor be caught up later. The five paused steps are 2 seconds,
// twice the interval, yet the timer resumes from its 0.8.
TEST_F(SchedulerTest, TimersOfAPausedTargetAreFrozen) {
    auto t = ScheduledTarget::make(log, "t");
    sched->scheduleSelector(kTick1, t, 1.0f, false);
    sched->scheduleUpdateForTarget(t, 0, false);
    step(0.4f, 3);  // 0.8 s accumulated
    sched->pauseTarget(t);
    EXPECT_TRUE(sched->isTargetPaused(t));
    EXPECT_TRUE(step(0.4f, 5).empty());
    sched->resumeTarget(t);
    EXPECT_EQ(step(0.4f), (ProbeLog{"t:update", "t:tick1"}));
    // The last argument is the timer's, because the update of the same target runs before it in
    // the step.
    EXPECT_FLOAT_EQ(t->args.back(), 1.2f);
}

// The paused flag belongs to the target and not to its separate timers: the second selector asks
// to run but stays silent with the first.
TEST_F(SchedulerTest, PausedStateOfATargetIsSetByItsFirstScheduling) {
    auto t = ScheduledTarget::make(log, "t");
    sched->scheduleSelector(kTick1, t, 0.0f, true);
    sched->scheduleSelector(kTick2, t, 0.0f, false);  // the record keeps its paused state
    EXPECT_TRUE(sched->isTargetPaused(t));
    EXPECT_TRUE(step(0.1f, 3).empty());

    // A target with only an update answers its update's state.
    auto u = ScheduledTarget::make(log, "u");
    sched->scheduleUpdateForTarget(u, 0, true);
    EXPECT_TRUE(sched->isTargetPaused(u));
    // A null target is answered with false and raises no exception, unlike the scheduling calls.
    EXPECT_FALSE(sched->isTargetPaused(nullptr));
}

// The returned set is what makes the pause reversible: handing it back to resumeTargets wakes
// exactly the targets that the call put to sleep.
TEST_F(SchedulerTest, PauseAllTargetsAnswersWhatItPausedAndResumeTargetsRestoresIt) {
    auto sys = ScheduledTarget::make(log, "sys"), neg = ScheduledTarget::make(log, "neg"),
         pos = ScheduledTarget::make(log, "pos");
    auto timed = ScheduledTarget::make(log, "timed");
    sched->scheduleUpdateForTarget(sys, ztPrioritySystem, false);
    sched->scheduleUpdateForTarget(neg, -1, false);
    sched->scheduleUpdateForTarget(pos, 1, false);
    sched->scheduleSelector(kTick1, timed, 0.0f, false);
    // Starts the timer, so that its silence in the paused steps below can only come from the
    // pause.
    step(0.1f);

    ZTObjectSet above = sched->pauseAllTargetsWithMinPriority(0);  // every timer, positive updates
    EXPECT_EQ(above, (ZTObjectSet{Ref<ZTObject>(pos.get()), Ref<ZTObject>(timed.get())}));
    EXPECT_EQ(step(0.1f), (ProbeLog{"sys:update", "neg:update"}));
    sched->resumeTargets(above);

    ZTObjectSet all = sched->pauseAllTargets();
    // One entry for each of the four targets, the system one included, whether it has an update or
    // a timer.
    EXPECT_EQ(all.size(), 4u);
    EXPECT_TRUE(step(0.1f).empty());
    sched->resumeTargets(all);
    EXPECT_EQ(step(0.1f), (ProbeLog{"sys:update", "neg:update", "pos:update", "timed:tick1"}));
}

// ---- Changes from inside a timer --------------------------------------------------------

TEST_F(SchedulerTest, TimerUnscheduledInItsOwnCallLivesUntilTheCallReturns) {
    auto t = ScheduledTarget::make(log, "t");
    ScheduledTarget* pt = t.get();
    {
        // The block owns the only other reference to the holder: were the timer
        // destroyed inside its own call, the holder would go before "after".
        Ref<ScheduledTarget> holder = ScheduledTarget::make(log, "holder");
        sched->scheduleBlockForKey("self", t, 0.0f, ztRepeatForever, 0.0f, false, [this, pt, holder](float) {
            sched->unscheduleBlockForKey("self", pt);
            holder->tick1(0.0f);
            log.push_back("after");
        });
    }
    step(0.1f);  // starts
    // The holder's end follows "after", so the block was kept until it had finished.
    EXPECT_EQ(step(0.1f), (ProbeLog{"holder:tick1", "after", "~holder"}));
    EXPECT_EQ(pt->retainCount(), 1u);
    EXPECT_TRUE(step(0.1f).empty());
}

// Removing an entry at or before the running one shifts the later ones, and a pass that did not
// correct its position would skip tick3. The table removes timers on either side of tick2 and
// compares this step and the following one.
TEST_F(SchedulerTest, RemovingTimersDuringThePassSkipsNoneAndRepeatsNone) {
    struct Case {
        const char* name;
        // Run by tick2 (the middle timer of a, b, c registered as tick1, tick2, tick3).
        std::function<void(ZTScheduler*, ScheduledTarget*)> inTick2;
        ProbeLog sameStep;
        ProbeLog nextStep;
    };
    const std::vector<Case> cases = {
        {"itself",
         [](ZTScheduler* s, ScheduledTarget* t) { s->unscheduleSelector(kTick2, t); },
         {"t:tick1", "t:tick2", "t:tick3"},
         {"t:tick1", "t:tick3"}},
        {"the one before",
         [](ZTScheduler* s, ScheduledTarget* t) { s->unscheduleSelector(kTick1, t); },
         {"t:tick1", "t:tick2", "t:tick3"},
         {"t:tick2", "t:tick3"}},
        {"the one after",
         [](ZTScheduler* s, ScheduledTarget* t) { s->unscheduleSelector(kTick3, t); },
         {"t:tick1", "t:tick2"},
         {"t:tick1", "t:tick2"}},
        {"itself and the one before",
         [](ZTScheduler* s, ScheduledTarget* t) {
             s->unscheduleSelector(kTick1, t);
             s->unscheduleSelector(kTick2, t);
         },
         {"t:tick1", "t:tick2", "t:tick3"},
         {"t:tick3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeLog l;  // outlives the scheduler, which logs its targets' ends
        auto s = ztMake<ZTScheduler>(ZT_INIT(init));
        auto t = ScheduledTarget::make(l, "t");
        s->scheduleSelector(kTick1, t, 0.0f, false);
        s->scheduleSelector(kTick2, t, 0.0f, false);
        s->scheduleSelector(kTick3, t, 0.0f, false);
        s->update(0.1f);
        ScheduledTarget* pt = t.get();
        ZTScheduler* ps = s.get();
        // The hook refers to the loop's case and to raw pointers, so it takes no reference to its
        // own target. Such a reference would keep the target alive through its own member.
        t->onTick2 = [&c, ps, pt] { c.inTick2(ps, pt); };
        s->update(0.1f);
        EXPECT_EQ(std::exchange(l, {}), c.sameStep);
        // Without this, cases that leave tick2 scheduled would run the removal again in the next
        // step.
        t->onTick2 = nullptr;
        s->update(0.1f);
        EXPECT_EQ(l, c.nextStep);
    }
}

// The hook removes tick2 while it is still due in this step, so tick2 must not be called. The
// target itself has to survive until its pass is over, because its own method is still running.
TEST_F(SchedulerTest, TargetLosingAllItsTimersInItsPassIsReleasedWhenThePassEnds) {
    auto a = ScheduledTarget::make(log, "a");
    auto b = ScheduledTarget::make(log, "b");
    sched->scheduleSelector(kTick1, a, 0.0f, false);
    sched->scheduleSelector(kTick2, a, 0.0f, false);
    sched->scheduleSelector(kTick1, b, 0.0f, false);
    step(0.1f);
    ScheduledTarget* pa = a.get();
    a->onTick1 = [this, pa] {
        sched->unscheduleAllForTarget(pa);
        pa->tick3(0.0f);  // still alive inside its pass
    };
    a = nullptr;
    // The end of a comes before b's timer: it is released with its own pass and not at the end of
    // the whole step.
    EXPECT_EQ(step(0.1f), (ProbeLog{"a:tick1", "a:tick3", "~a", "b:tick1"}));
    EXPECT_EQ(step(0.1f), ProbeLog{"b:tick1"});
}

// Losing the last timer marks the target for removal, and scheduling a new one inside the same
// call has to undo that.
TEST_F(SchedulerTest, TimerScheduledAgainAfterItsTargetLostAllTimersKeepsTheRecord) {
    auto a = ScheduledTarget::make(log, "a");
    sched->scheduleSelector(kTick1, a, 0.0f, false);
    step(0.1f);
    ScheduledTarget* pa = a.get();
    a->onTick1 = [this, pa] {
        sched->unscheduleAllForTarget(pa);
        sched->scheduleSelector(kTick2, pa, 0.0f, false);
    };
    // tick2 went in at the place the pass had reached, so it starts at the next step.
    EXPECT_EQ(step(0.1f), ProbeLog{"a:tick1"});
    // This step only starts tick2. The hook does not run again, because tick1 is no longer
    // scheduled.
    EXPECT_TRUE(step(0.1f).empty());
    EXPECT_EQ(step(0.1f), ProbeLog{"a:tick2"});
    EXPECT_EQ(pa->retainCount(), 2u);  // the test's reference and the record's
}

// In contrast to the test above, the running timer stays in place here, so the additions lie ahead
// of the pass and are reached by it.
TEST_F(SchedulerTest, TimersAddedDuringThePassAreStartedInIt) {
    auto a = ScheduledTarget::make(log, "a");
    auto b = ScheduledTarget::make(log, "b");  // no timer yet: its record will be new
    sched->scheduleSelector(kTick1, a, 0.0f, false);
    step(0.1f);
    ScheduledTarget* pa = a.get();
    ScheduledTarget* pb = b.get();
    a->onTick1 = [this, pa, pb] {
        sched->scheduleSelector(kTick2, pa, 0.0f, false);  // same record
        sched->scheduleSelector(kTick1, pb, 0.0f, false);  // new record, at the end
    };
    EXPECT_EQ(step(0.1f), ProbeLog{"a:tick1"});  // the new timers only started
    // Otherwise the next call of tick1 would schedule both timers again.
    a->onTick1 = nullptr;
    // Started in the same pass, so they call at the very next step.
    EXPECT_EQ(step(0.1f), (ProbeLog{"a:tick1", "a:tick2", "b:tick1"}));
}

// Clears the schedule while a's first timer is running. Neither a's second timer nor b's timer may
// be called afterwards, although both were due in this step.
TEST_F(SchedulerTest, UnscheduleAllFromInsideATimerStopsEverything) {
    auto a = ScheduledTarget::make(log, "a");
    auto b = ScheduledTarget::make(log, "b");
    auto u = ScheduledTarget::make(log, "u");
    sched->scheduleSelector(kTick1, a, 0.0f, false);
    sched->scheduleSelector(kTick2, a, 0.0f, false);
    sched->scheduleSelector(kTick1, b, 0.0f, false);
    sched->scheduleUpdateForTarget(u, ztPrioritySystem, false);
    step(0.1f);
    a->onTick1 = [this] { sched->unscheduleAll(); };
    a = b = u = nullptr;
    // The three ends show three moments of release: b at once, a when its own pass ends, and u at
    // the end of the step, since removed updates are held until then.
    EXPECT_EQ(step(0.1f), (ProbeLog{"u:update", "a:tick1", "~b", "~a", "~u"}));
    EXPECT_TRUE(step(0.1f).empty());
}

// The block queues two removals and then throws. The scheduler has to finish them while the
// exception passes through, and must not stay in its running state.
TEST_F(SchedulerTest, ACallBackThatThrowsEndsTheStepButLeavesTheSchedulerUsable) {
    auto a = ScheduledTarget::make(log, "a");
    auto b = ScheduledTarget::make(log, "b");
    auto u = ScheduledTarget::make(log, "u");
    sched->scheduleUpdateForTarget(u, 0, false);
    // Registered before the throwing block, so b is called before the exception ends the step.
    sched->scheduleSelector(kTick1, b, 0.0f, false);
    ScheduledTarget* pa = a.get();
    ScheduledTarget* pu = u.get();
    sched->scheduleBlockForKey("boom", a, 0.0f, ztRepeatForever, 0.0f, false, [this, pa, pu](float) {
        sched->unscheduleUpdateForTarget(pu);
        sched->unscheduleBlockForKey("boom", pa);
        throw std::runtime_error("boom");
    });
    step(0.1f);
    a = nullptr;
    u = nullptr;
    // Calls update directly, because step would leave before it could hand back the log; the
    // entries are read from the log itself below.
    EXPECT_THROW(sched->update(0.1f), std::runtime_error);
    // The thrower's timer and target and the unscheduled update are gone.
    EXPECT_EQ(std::exchange(log, {}), (ProbeLog{"u:update", "b:tick1", "~a", "~u"}));
    EXPECT_EQ(step(0.1f), ProbeLog{"b:tick1"});
}

// ---- Ownership ------------------------------------------------------------------------------

TEST_F(SchedulerTest, TargetLivesUntilAllItsWorkIsUnscheduled) {
    auto t = ScheduledTarget::make(log, "t");
    sched->scheduleSelector(kTick1, t, 0.0f, false);
    sched->scheduleBlockForKey("k", t, 0.0f, ztRepeatForever, 0.0f, false, [](float) {});
    sched->scheduleUpdateForTarget(t, 0, false);
    ScheduledTarget* pt = t.get();
    t = nullptr;
    sched->unscheduleSelector(kTick1, pt);
    sched->unscheduleBlockForKey("k", pt);
    EXPECT_TRUE(log.empty());  // the update still holds it
    sched->unscheduleUpdateForTarget(pt);
    // Outside a step nothing has to be held back, so the release happens inside the unschedule
    // call.
    EXPECT_EQ(log, ProbeLog{"~t"});
}

// Both references of the test are dropped first, so the log comes from the scheduler's end alone.
// The timer's target goes before the update's, although b was also registered second.
TEST_F(SchedulerTest, DestroyingTheSchedulerReleasesEveryTarget) {
    auto a = ScheduledTarget::make(log, "a");
    auto b = ScheduledTarget::make(log, "b");
    sched->scheduleSelector(kTick1, a, 0.0f, false);
    sched->scheduleUpdateForTarget(b, 3, false);
    a = b = nullptr;
    sched = nullptr;
    EXPECT_EQ(log, (ProbeLog{"~a", "~b"}));
}

TEST_F(SchedulerTest, Descriptions) {
    auto t = ScheduledTarget::make(log, "t");
    // Only parts of the texts are compared, by searching for them. The class name includes the
    // anonymous namespace because ScheduledTarget is declared in one.
    auto* timer = ZTTimerTargetSelector::timerWithTarget(t, kTick1, 1.0f);
    EXPECT_NE(timer->description().find("| target:(anonymous namespace)::ScheduledTarget selector:(tick1)>"),
              std::string::npos)
        << timer->description();
    // The scale was never set here, so this also shows the default of 1, printed with two
    // decimals.
    EXPECT_NE(sched->description().find("| timeScale = 1.00 >"), std::string::npos);
    auto* blockTimer = ZTTimerBlock::timerWithTarget(t, 1.0f, "k", [](float) {});
    EXPECT_NE(blockTimer->description().find("| block>"), std::string::npos);
}

}  // namespace
