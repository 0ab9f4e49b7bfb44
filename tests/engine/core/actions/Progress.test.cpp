/*
 * Drives the two progress actions against a timer that records each percentage set on it, then
 * compares the whole recorded sequence. The fixture's helper registers an action with a manager,
 * sends a zero-length frame to capture the starting value, and steps until the manager no longer
 * counts the action as running. Other cases check copies, reverses and the refusal of a target
 * that is no progress timer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/nodes/ZTNode.h"

namespace {

// A stand-in for the progress timer: keeps every percentage it is given,
// clamped to 0..100 as the timer does.
class FakeTimer : public ZTNode, public ZTProgressTimerProtocol {
    ZT_CLASS(FakeTimer)

public:
    static FakeTimer* make(float percentage) {
        FakeTimer* timer = ztCreate<FakeTimer>(ZT_INIT(init));
        // Writes the field directly, not through the setter, so the starting percentage isn't
        // clamped and doesn't appear in the recorded values.
        timer->percentage_ = percentage;
        return timer;
    }
    float percentage() const override { return percentage_; }
    void setPercentage(float percentage) override {
        percentage_ = std::clamp(percentage, 0.0f, 100.0f);
        given.push_back(percentage_);
    }
    // Grows with each setter call and is never emptied here, so a test that reuses one timer
    // clears it between runs.
    std::vector<float> given;

private:
    float percentage_ = 0.0f;
};

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest()
        : manager(ztMake<ZTActionManager>(ZT_INIT(init))) {}

    // Runs the action to its end in frames of dt; answers what the timer was given.
    std::vector<float> runOn(FakeTimer* timer, ZTAction* action, float dt) {
        manager->addAction(action, timer, false);
        // The zero-length frame makes the action report its value at progress 0, which is why a 2
        // second action in 1 second frames records three values, not two. The loop below needs a
        // positive dt, or the action would never finish.
        manager->update(0.0f);
        while (manager->numberOfRunningActionsInTarget(timer) > 0) manager->update(dt);
        return timer->given;
    }

    // Declared before the manager, so it is constructed first and destroyed last.
    ZTAutoreleaseScope pool;
    Ref<ZTActionManager> manager;
};

TEST_F(ProgressTest, ProgressToRunsFromWhereTheTimerStandsAndAFullTimerFromEmpty) {
    struct Case {
        float start;
        std::vector<float> expected;
    };
    // Each row is progress 0, 0.5 and 1 towards 60. From 99.9 the middle value is 99.9 + (60 -
    // 99.9) × 0.5 = 79.95.
    const std::vector<Case> cases = {
        {100.0f, {0.0f, 30.0f, 60.0f}},   // full: animates again from empty
        {99.9f, {99.9f, 79.95f, 60.0f}},  // anything less runs from where it is
        {20.0f, {20.0f, 40.0f, 60.0f}},
    };
    for (const Case& c : cases) {
        Ref<FakeTimer> timer = FakeTimer::make(c.start);
        std::vector<float> given = runOn(timer, ZTProgressTo::actionWithDuration(2.0f, 60.0f), 1.0f);
        ASSERT_EQ(given.size(), c.expected.size()) << c.start;
        for (std::size_t i = 0; i < given.size(); ++i) EXPECT_NEAR(given[i], c.expected[i], 1e-4) << c.start;
    }
}

TEST_F(ProgressTest, ProgressFromToReversedRunsBack) {
    ZTProgressFromTo* forward = ZTProgressFromTo::actionWithDuration(2.0f, 0.0f, 100.0f);
    ZTProgressFromTo* backward = forward->reverse();
    EXPECT_EQ(backward->duration(), 2.0f);

    Ref<FakeTimer> timer = FakeTimer::make(42.0f);  // its own value plays no part
    // Five values come from progress 0, 0.25, 0.5, 0.75 and 1. They are all exact in binary, so
    // plain equality works without a tolerance.
    EXPECT_EQ(runOn(timer, backward, 0.5f), (std::vector<float>{100.0f, 75.0f, 50.0f, 25.0f, 0.0f}));
    // The original still runs forwards.
    timer->given.clear();
    EXPECT_EQ(runOn(timer, forward, 1.0f), (std::vector<float>{0.0f, 50.0f, 100.0f}));
}

TEST_F(ProgressTest, CopiesKeepTheirValuesAndProgressToHasNoReverse) {
    Ref<ZTProgressTo> to = Ref<ZTProgressTo>(ZTProgressTo::actionWithDuration(3.0f, 80.0f)->copy());
    Ref<ZTProgressFromTo> fromTo =
        Ref<ZTProgressFromTo>(ZTProgressFromTo::actionWithDuration(1.0f, 10.0f, 30.0f)->copy());
    EXPECT_EQ(to->duration(), 3.0f);
    EXPECT_EQ(fromTo->duration(), 1.0f);
    // The end value alone doesn't say where to run back to, so the answer is null and callers must
    // check for it.
    EXPECT_EQ(to->reverse(), nullptr);

    Ref<FakeTimer> timer = FakeTimer::make(0.0f);
    EXPECT_EQ(runOn(timer, to, 1.5f), (std::vector<float>{0.0f, 40.0f, 80.0f}));
    timer->given.clear();
    // The timer stands at 80 after the previous run, yet the first value is 10, because this
    // action brings its own start.
    EXPECT_EQ(runOn(timer, fromTo, 0.5f), (std::vector<float>{10.0f, 20.0f, 30.0f}));
}

TEST_F(ProgressTest, RefusesATargetThatIsNoProgressTimer) {
    Ref<ZTNode> node = ZTNode::node();
    for (ZTActionInterval* action : std::vector<ZTActionInterval*>{ZTProgressTo::actionWithDuration(1.0f, 50.0f),
                                                                   ZTProgressFromTo::actionWithDuration(1.0f, 0, 5)}) {
        try {
            action->startWithTarget(node);
            ADD_FAILURE() << action->className() << " took a plain node";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), ZTInvalidArgumentException);
        }
        // The target is still null after the exception, so a refused start leaves the action
        // unattached.
        EXPECT_EQ(action->target(), nullptr);
    }
}

}  // namespace
