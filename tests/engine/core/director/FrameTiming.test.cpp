// Delta time, pause and resume, and the display link's frame rate, stepped on
// the virtual clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/nodes/ZTNode.h"
#include "tests/engine/core/director/DirectorFixture.h"

namespace {

// Records the delta time of every scheduler step it gets.
class DtProbe : public ZTNode {
    ZT_CLASS(DtProbe)

public:
    static DtProbe* make() {
        auto* probe = ztCreate<DtProbe>(ZT_INIT(init));
        return probe;
    }
    void update(float dt) override { seen.push_back(dt); }

    std::vector<float> seen;

protected:
    ~DtProbe() override = default;
};

class FrameTimingTest : public DirectorTest {
protected:
    // A running scene whose child records the scheduler's delta times.
    DtProbe* runProbeScene() {
        ZTScene* scene = ZTScene::scene();
        DtProbe* probe = DtProbe::make();
        scene->addChild(probe);
        probe->scheduleUpdate();
        director_->runWithScene(scene);
        return probe;
    }

    // The delta time of the next frame after the clock moves on by `advance`.
    float frameAfter(double advance) {
        clock_.advance(advance);
        EXPECT_TRUE(loop_->runOnce());
        return director_->dt();
    }
};

TEST_F(FrameTimingTest, DeltaTimeIsZeroOnFirstFramesAndClockTimeOtherwise) {
    DtProbe* probe = runProbeScene();
    EXPECT_EQ(director_->dt(), 0.0f) << "the first frame";

    EXPECT_FLOAT_EQ(frameAfter(kFrame), float(kFrame));
    EXPECT_FLOAT_EQ(frameAfter(kFrame), float(kFrame));

    director_->setNextDeltaTimeZero(true);
    EXPECT_EQ(frameAfter(kFrame), 0.0f) << "after setNextDeltaTimeZero";
    EXPECT_FALSE(director_->nextDeltaTimeZero());
    EXPECT_FLOAT_EQ(frameAfter(kFrame), float(kFrame));

    // Restarting the loop, and changing the interval while it runs.
    director_->stopAnimation();
    director_->startAnimation();
    EXPECT_EQ(frameAfter(kFrame), 0.0f) << "after startAnimation";
    director_->setAnimationInterval(1.0 / 30);
    EXPECT_EQ(frameAfter(1.0 / 30), 0.0f) << "after setAnimationInterval while animating";
    EXPECT_FLOAT_EQ(frameAfter(1.0 / 30), float(1.0 / 30));

    // The scheduler stepped with the same delta times from the frame after the
    // scene entered (the step comes before the switch).
    const float f = float(kFrame);
    EXPECT_THAT(probe->seen, ::testing::Pointwise(::testing::FloatEq(),
                                                  std::vector<float>{f, f, 0, f, 0, 0, float(1.0 / 30)}));
}

TEST_F(FrameTimingTest, StallsAreNotClampedAndAClockSetBackGivesZero) {
    runProbeScene();
    stepFrames(3);

    EXPECT_FLOAT_EQ(frameAfter(5.0), 5.0f) << "a 5-second stall is one 5-second frame";

    clock_.setNow(clock_.now() - 2.0);
    EXPECT_TRUE(loop_->runOnce());
    EXPECT_EQ(director_->dt(), 0.0f) << "never negative";
    EXPECT_FLOAT_EQ(frameAfter(kFrame), float(kFrame)) << "times count from the set-back clock";
}

TEST_F(FrameTimingTest, DisplayLinkFollowsTheAnimationInterval) {
    struct Case {
        double interval;
        int frameInterval;
    };
    for (const Case& c : {Case{1.0 / 60, 1}, Case{1.0 / 30, 2}, Case{1.0 / 20, 3}, Case{0.25, 15}, Case{1.0, 60}}) {
        director_->setAnimationInterval(c.interval);
        ASSERT_NE(director_->displayLink(), nullptr);
        EXPECT_EQ(director_->displayLink()->frameInterval(), c.frameInterval) << c.interval;
    }

    // stepFrame moves the virtual clock by exactly one link period.
    director_->setAnimationInterval(1.0 / 30);
    director_->runWithScene(ZTScene::scene());
    const double before = clock_.now();
    stepFrames(4);
    EXPECT_DOUBLE_EQ(clock_.now() - before, 4 * 2 * ZTDisplayLink::kRefreshPeriod);
    EXPECT_FLOAT_EQ(director_->dt(), float(2 * ZTDisplayLink::kRefreshPeriod));

    director_->stopAnimation();
    EXPECT_EQ(director_->displayLink(), nullptr);
    EXPECT_FALSE(loop_->stepFrame()) << "no frames without the loop";
}

TEST_F(FrameTimingTest, PauseSlowsTheLoopAndStopsTheSchedulerUntilResume) {
    DtProbe* probe = runProbeScene();
    stepFrames(2);
    const std::size_t updates = probe->seen.size();

    director_->pause();
    director_->pause();  // twice is once: the saved interval stays 1/60
    EXPECT_TRUE(director_->isPaused());
    EXPECT_DOUBLE_EQ(director_->animationInterval(), 0.25);
    EXPECT_EQ(director_->displayLink()->frameInterval(), 15);

    const std::uint32_t frames = director_->totalFrames();
    const double before = clock_.now();
    stepFrames(4);
    EXPECT_EQ(director_->totalFrames(), frames + 4) << "frames are still drawn";
    EXPECT_DOUBLE_EQ(clock_.now() - before, 1.0) << "at 4 frames per second";
    EXPECT_EQ(probe->seen.size(), updates) << "the scheduler stands still";

    director_->resume();
    EXPECT_FALSE(director_->isPaused());
    EXPECT_DOUBLE_EQ(director_->animationInterval(), 1.0 / 60);
    stepFrames(2);
    ASSERT_EQ(probe->seen.size(), updates + 2);
    EXPECT_EQ(probe->seen[updates], 0.0f) << "the first frame after resume";
    EXPECT_FLOAT_EQ(probe->seen[updates + 1], float(kFrame));

    // resume without pause changes nothing.
    director_->setAnimationInterval(1.0 / 30);
    director_->resume();
    EXPECT_DOUBLE_EQ(director_->animationInterval(), 1.0 / 30);
}

TEST_F(FrameTimingTest, ReplaceSceneWhilePausedSwitchesButTheNewSceneWaitsForResume) {
    runProbeScene();
    director_->pause();

    ZTScene* next = ZTScene::scene();
    DtProbe* probe = DtProbe::make();
    next->addChild(probe);
    probe->scheduleUpdate();
    director_->replaceScene(next);

    stepFrames(1);
    EXPECT_EQ(director_->runningScene(), next) << "the switch happens at the next (slow) frame";
    stepFrames(3);
    EXPECT_TRUE(probe->seen.empty());

    director_->resume();
    stepFrames(1);
    EXPECT_EQ(probe->seen.size(), 1u);
}

}  // namespace
