/*
 * Runs single actions, and the wrappers that repeat one without end or scale its time, through an
 * action manager with frame times picked by hand. Each frames() call makes the manager step what
 * was added to it, and LogAction writes starts, steps and stops to the shared log and keeps the
 * progress values it was given, which the tests compare. The first step after a start counts as
 * zero time, so the timing tests spend one frame on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "tests/engine/core/actions/LogAction.h"
#include "tests/support/Probe.h"

namespace {

// Members are built from the top down and destroyed from the bottom up. The pool is therefore open
// before the manager and the target are made, and it drains only after both references are gone.
class ActionTest : public ::testing::Test {
protected:
    ActionTest()
        : manager(ztMake<ZTActionManager>(ZT_INIT(init))),
          target(Probe::make(log, "t")) {}

    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) manager->update(dt);
    }

    ProbeLog log;  // outlives everything below, whose ends it records
    ZTAutoreleaseScope pool;
    Ref<ZTActionManager> manager;
    Ref<Probe> target;
};

TEST_F(ActionTest, BaseProtocolKeepsTheOriginalTargetAfterStop) {
    ZTAction* action = ZTAction::action();
    EXPECT_EQ(action->tag(), ztActionTagInvalid);
    action->setTag(4);
    action->startWithTarget(target);
    EXPECT_EQ(action->target(), target.get());
    EXPECT_TRUE(action->isDone());
    // Stopping clears only the current target. The one given at the start stays readable.
    action->stop();
    EXPECT_EQ(action->target(), nullptr);
    EXPECT_EQ(action->originalTarget(), target.get());
    EXPECT_NE(action->description().find("| Tag = 4>"), std::string::npos) << action->description();

    // A copy is new, autoreleased like a factory's, and carries the tag but no target.
    auto copy = Ref<ZTAction>(action->copy());
    EXPECT_NE(copy.get(), action);
    EXPECT_EQ(copy->retainCount(), 2u);  // the pool's and ours
    EXPECT_EQ(copy->tag(), 4);
    EXPECT_EQ(copy->originalTarget(), nullptr);
}

TEST_F(ActionTest, IntervalActionShowsTheStartStateOnItsFirstStep) {
    EXPECT_EQ(ztCreate<ZTActionInterval>(ZT_INIT(init)), nullptr);
    // A duration of zero is replaced by a tiny positive one.
    EXPECT_FLOAT_EQ(ZTActionInterval::actionWithDuration(0.0f)->duration(), 1.1920928955078125e-07f);

    Ref<LogAction> a = LogAction::make(log, "a", 0.5f);
    manager->addAction(a, target, false);
    frames(1, 10.0f);  // whatever time passed, the first step counts as zero
    EXPECT_EQ(a->progress, std::vector<float>{0.0f});
    // Elapsed time is now 0.4 of 0.5 s, so the action still runs. The next 0.2 makes 0.6, which
    // ends it with progress held at 1 instead of 1.2.
    frames(2, 0.2f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 1u);
    frames(1, 0.2f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 0u);
    EXPECT_FLOAT_EQ(a->progress.back(), 1.0f);
}

// ---- Repeat forever ---------------------------------------------------------------------

TEST_F(ActionTest, RepeatForeverCarriesTheOvershootIntoTheNextCycle) {
    Ref<LogAction> inner = LogAction::make(log, "in", 1.0f);
    manager->addAction(ZTRepeatForever::actionWithAction(inner), target, false);
    frames(3, 0.4f);  // zero, 0.4, 0.8
    EXPECT_EQ(log, (ProbeLog{"in:start", "in:step", "in:step", "in:step"}));
    log.clear();

    frames(1, 0.4f);  // 1.2 s: the cycle ends and the next one starts at 0.2 s
    // The step that ends the cycle is clamped to 1, then the inner action restarts without a stop.
    // Its first step counts as zero, so a second one has to hand over the 0.2 s left; with one
    // step alone the overshoot would be lost.
    EXPECT_EQ(log, (ProbeLog{"in:step", "in:start", "in:step", "in:step"}));
    ASSERT_EQ(inner->progress.size(), 6u);
    EXPECT_FLOAT_EQ(inner->progress[3], 1.0f);
    EXPECT_FLOAT_EQ(inner->progress[4], 0.0f);
    EXPECT_NEAR(inner->progress[5], 0.2f, 1e-6f);
    EXPECT_NEAR(inner->elapsed(), 0.2f, 1e-6f);

    frames(100, 0.4f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 1u);  // never done
    EXPECT_EQ(std::count(log.begin(), log.end(), "in:stop"), 0);
}

TEST_F(ActionTest, RepeatForeverCopiesAndReversesItsInnerAction) {
    Ref<LogAction> inner = LogAction::make(log, "in", 2.0f);
    ZTRepeatForever* repeat = ZTRepeatForever::actionWithAction(inner);
    repeat->setTag(3);

    auto copy = Ref<ZTRepeatForever>(repeat->copy());
    ASSERT_NE(copy->innerAction(), nullptr);
    EXPECT_NE(copy->innerAction(), inner.get());  // deep
    EXPECT_FLOAT_EQ(copy->innerAction()->duration(), 2.0f);
    // Unlike the copy of a plain action, the copy of a repeat does not keep the tag.
    EXPECT_EQ(copy->tag(), ztActionTagInvalid);

    EXPECT_EQ(repeat->reverse(), nullptr);  // the inner action cannot run backwards
    inner->reversible = true;
    ZTRepeatForever* reversed = repeat->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(static_cast<LogAction*>(reversed->innerAction())->name(), "in+reverse");
    EXPECT_EQ(ZTRepeatForever::actionWithAction(nullptr), nullptr);
}

// ---- Speed ---------------------------------------------------------------------------------

TEST_F(ActionTest, SpeedScalesTheInnerActionsTime) {
    struct Case {
        float speed;
        int frames;  // of 0.1 s, after the first
        // Frames times 0.1 s times speed: 4 * 0.1 * 2 gives 0.8. It is not cut off at the
        // duration, so the finished case reads 1.0 although the inner action lasts 0.9 s.
        float innerElapsed;
        bool done;
    };
    const std::vector<Case> cases = {
        {1.0f, 4, 0.4f, false},
        {2.0f, 4, 0.8f, false},
        {2.0f, 5, 1.0f, true},
        {0.0f, 50, 0.0f, false},  // held still without ending
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Ref<LogAction> inner = LogAction::make(log, "in", 0.9f);
        Ref<ZTSpeed> speed = ZTSpeed::actionWithAction(inner, c.speed);
        manager->addAction(speed, target, false);
        frames(1, 0.1f);
        log.clear();
        frames(c.frames, 0.1f);
        EXPECT_NEAR(inner->elapsed(), c.innerElapsed, 1e-5f);
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), c.done ? 0u : 1u);
        // Finishing stops the inner action with the speed action.
        EXPECT_EQ(std::count(log.begin(), log.end(), "in:stop"), c.done ? 1 : 0);
        EXPECT_EQ(speed->target(), c.done ? nullptr : target.get());
        // The cases share one target, so an action left running here would be counted in the next
        // case.
        manager->removeAllActions();
    }
}

TEST_F(ActionTest, SpeedChangeTakesEffectAtTheNextStep) {
    Ref<LogAction> inner = LogAction::make(log, "in", 10.0f);
    ZTSpeed* speed = ZTSpeed::actionWithAction(inner, 1.0f);
    manager->addAction(speed, target, false);
    frames(2, 0.5f);  // zero, then 0.5
    speed->setSpeed(3.0f);
    frames(1, 0.5f);
    // 0.5 s at speed 1 plus 0.5 s at speed 3 makes 2.0. Time already passed is not scaled again,
    // which would give 3.0.
    EXPECT_FLOAT_EQ(inner->elapsed(), 2.0f);
}

TEST_F(ActionTest, SpeedCopiesAndReversesWithTheSameSpeed) {
    Ref<LogAction> inner = LogAction::make(log, "in", 2.0f);
    inner->reversible = true;
    ZTSpeed* speed = ZTSpeed::actionWithAction(inner, 1.5f);
    auto copy = Ref<ZTSpeed>(speed->copy());
    EXPECT_NE(copy->innerAction(), inner.get());
    EXPECT_FLOAT_EQ(copy->speed(), 1.5f);
    ZTSpeed* reversed = speed->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_FLOAT_EQ(reversed->speed(), 1.5f);
    EXPECT_EQ(static_cast<LogAction*>(reversed->innerAction())->name(), "in+reverse");
}

}  // namespace
