// The scene stack and the scene switch at the start of a frame, proved by the
// log of lifecycle calls the scenes receive.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/core/director/DirectorFixture.h"
#include "tests/support/ExpectMisuse.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the director's scene stack with scenes that write their lifecycle calls, and their
// destruction as a "~" line, into one shared log, then compares that log line by line. Replacing,
// pushing or popping to a scene below takes effect at the next frame, so a test asks for the
// change, steps a frame and takes the log; running a first scene and removing the last one act at
// once. Where a "~" line falls depends on who still holds the scene, so the autorelease pool has
// to be drained before the step that is being checked.
const CallLog kEnterA{"A:onEnter", "A:onEnterTransitionDidFinish"};

class SceneStackTest : public DirectorTest {
protected:
    // Runs a first scene named A and forgets its entering calls; the scene is
    // then held by the director alone.
    void runA() {
        director_->runWithScene(LogScene::make(log_, "A"));
        // Drops the reference that make() left in the pool. With it still there, A would outlive
        // the switch and "~A" would come after the next scene's entering calls.
        ZTPoolManager::current().drainAll();
        take();
    }

    // Log lines added since the last call.
    CallLog take() {
        CallLog out = std::move(log_);
        // A moved-from container has no promised content, so it is emptied here; otherwise old
        // lines could show up in the next take().
        log_.clear();
        return out;
    }

    // One log for all the scenes of a test, so that calls made on different scenes keep their true
    // order.
    CallLog log_;
};

TEST_F(SceneStackTest, RunWithSceneEntersAndDrawsTheFirstFrameAtOnce) {
    const std::uint32_t frames = director_->totalFrames();
    director_->runWithScene(LogScene::make(log_, "A"));

    EXPECT_EQ(take(), kEnterA);
    // The extra frame is drawn inside runWithScene itself, as no frame has been stepped here.
    EXPECT_EQ(director_->totalFrames(), frames + 1);
    ASSERT_NE(director_->runningScene(), nullptr);
    EXPECT_TRUE(director_->runningScene()->isRunning());
}

TEST_F(SceneStackTest, ReplaceSceneSwitchesAtTheNextFrameWithCleanup) {
    runA();

    director_->replaceScene(LogScene::make(log_, "B"));
    // From here the director's own hold is what keeps B alive until the switch.
    ZTPoolManager::current().drainAll();
    EXPECT_THAT(take(), IsEmpty()) << "nothing changes before the next frame";

    stepFrames(1);
    // A exits, is cleaned up and is destroyed before B enters, so the two scenes are never running
    // together.
    EXPECT_THAT(take(), ElementsAre("A:onExitTransitionDidStart", "A:onExit", "A:cleanup", "~A", "B:onEnter",
                                    "B:onEnterTransitionDidFinish"));
}

TEST_F(SceneStackTest, ReplaceSceneTwiceInOneFrameOnlyEntersTheSecond) {
    runA();

    director_->replaceScene(LogScene::make(log_, "B"));
    director_->replaceScene(LogScene::make(log_, "C"));
    // The second replace has taken B's place on the stack, so the pool held the last reference to
    // B. A is untouched, as it runs until the frame.
    ZTPoolManager::current().drainAll();
    EXPECT_THAT(take(), ElementsAre("~B")) << "B is dropped without ever entering or exiting";

    stepFrames(1);
    EXPECT_THAT(take(), ElementsAre("A:onExitTransitionDidStart", "A:onExit", "A:cleanup", "~A", "C:onEnter",
                                    "C:onEnterTransitionDidFinish"));
}

TEST_F(SceneStackTest, PushKeepsTheOutgoingSceneAndPopReturnsToIt) {
    runA();

    director_->pushScene(LogScene::make(log_, "B"));
    stepFrames(1);
    EXPECT_THAT(take(), ElementsAre("A:onExitTransitionDidStart", "A:onExit", "B:onEnter",
                                    "B:onEnterTransitionDidFinish"))
        << "a pushed-over scene is not cleaned up";
    EXPECT_EQ(director_->scenesStack().size(), 2u);

    // No drain by hand is needed: the frame stepped above ended with one, so "~B" falls between
    // B's cleanup and A's entering.
    director_->popScene();
    stepFrames(1);
    EXPECT_THAT(take(), ElementsAre("B:onExitTransitionDidStart", "B:onExit", "B:cleanup", "~B", "A:onEnter",
                                    "A:onEnterTransitionDidFinish"));
}

TEST_F(SceneStackTest, PopSceneOfTheLastSceneEndsTheDirector) {
    runA();

    director_->popScene();
    // Taken without stepping a frame: with no scene left to switch to, the director ends inside
    // popScene.
    EXPECT_THAT(take(), ElementsAre("A:onExitTransitionDidStart", "A:onExit", "A:cleanup", "~A"));
    EXPECT_EQ(director_->runningScene(), nullptr);
    EXPECT_TRUE(director_->scenesStack().empty());
    EXPECT_FALSE(director_->isAnimating());
    EXPECT_EQ(director_->view(), nullptr);
}

TEST_F(SceneStackTest, PopToSceneStackLevel) {
    runA();
    director_->pushScene(LogScene::make(log_, "B"));
    stepFrames(1);
    director_->pushScene(LogScene::make(log_, "C"));
    stepFrames(1);
    take();

    director_->popToSceneStackLevel(3);  // at the count: nothing
    director_->popToSceneStackLevel(7);
    EXPECT_THAT(take(), IsEmpty());
    EXPECT_EQ(director_->scenesStack().size(), 3u);

    // The running top exits at once; the scene below it is only cleaned up.
    director_->popToRootScene();
    // B exited when C was pushed over it, so it gets cleanup alone, and it dies at once because
    // only the stack held it. C is still the running scene, which is why "~C" waits for the
    // switch.
    EXPECT_THAT(take(), ElementsAre("C:onExitTransitionDidStart", "C:onExit", "C:cleanup", "B:cleanup", "~B"));
    EXPECT_EQ(director_->scenesStack().size(), 1u);

    // At the switch C, which has exited already, does not exit a second time.
    stepFrames(1);
    EXPECT_THAT(take(), ElementsAre("~C", "A:onEnter", "A:onEnterTransitionDidFinish"));

    // Level 0 removes the root as well, which ends the director at once, just as popping the last
    // scene does.
    director_->popToSceneStackLevel(0);
    EXPECT_THAT(take(), ElementsAre("A:onExitTransitionDidStart", "A:onExit", "A:cleanup", "~A"));
    EXPECT_FALSE(director_->isAnimating());
}

TEST_F(SceneStackTest, TransitionsMakeTheirOwnEnterAndExitCalls) {
    runA();

    // Into a transition: the outgoing scene gets no exit calls at the switch.
    director_->replaceScene(LogTransition::make(log_, "T"));
    stepFrames(1);
    // A goes without exit or cleanup lines because those calls are left to the transition, and
    // LogTransition makes none for it.
    EXPECT_THAT(take(), ElementsAre("~A", "T:onEnter", "T:onEnterTransitionDidFinish"));

    // Out of it: the incoming scene gets no enter calls at the switch.
    director_->replaceScene(LogScene::make(log_, "B"));
    stepFrames(1);
    EXPECT_THAT(take(), ElementsAre("T:onExitTransitionDidStart", "T:onExit", "T:cleanup", "~T"));
    ASSERT_NE(director_->runningScene(), nullptr);
    // B is the running scene of the director but was never entered: that too is the transition's
    // part, so isRunning() stays false.
    EXPECT_FALSE(director_->runningScene()->isRunning());
}

TEST_F(SceneStackTest, SceneChangesWithoutASceneAreReportedAndRefused) {
    struct Case {
        const char* operation;
        std::function<void()> change;
        const char* fix;
    };
    // Stays alive through the pool alone: no frame is stepped and nothing is drained while the
    // cases run.
    ZTScene* scene = LogScene::make(log_, "A");
    // The first two cases fail because no scene runs yet, the last three because the scene passed
    // is null. They share one director, so a refused change must leave the stack empty for the
    // case after it.
    const Case cases[] = {
        {"replaceScene", [&] { director_->replaceScene(scene); }, "runWithScene"},
        {"popScene", [&] { director_->popScene(); }, "runWithScene"},
        {"runWithScene", [&] { director_->runWithScene(nullptr); }, "pass the scene"},
        {"pushScene", [&] { director_->pushScene(nullptr); }, "pass the scene"},
        {"replaceScene", [&] { director_->replaceScene(nullptr); }, "pass the scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Made anew for each case and before the call, so that it holds the reports of this change
        // only.
        ExpectMisuse refused(director_->className(), c.operation);
        c.change();
        // Has to stop the test on failure, since the next line reads the first report.
        ASSERT_EQ(refused.reports().size(), 1u);
        EXPECT_NE(refused.reports()[0].reason.find(c.fix), std::string::npos) << refused.reports()[0].reason;
        EXPECT_TRUE(director_->scenesStack().empty());
    }
}

TEST_F(SceneStackTest, EndLeavesAReusableDirector) {
    runA();
    director_->end();
    EXPECT_THAT(take(), ElementsAre("A:onExitTransitionDidStart", "A:onExit", "A:cleanup", "~A"));

    // A fresh start on the same director.
    director_->setView(view_);
    // The end took the view away and stopped the animation, so view, layout and animation are set
    // up again before a scene is run.
    view_->layoutSubviews();
    director_->startAnimation();
    director_->runWithScene(LogScene::make(log_, "B"));
    stepFrames(2);
    // Two more frames add no lines: B enters once, in runWithScene, and nothing of A comes back.
    EXPECT_THAT(take(), ElementsAre("B:onEnter", "B:onEnterTransitionDidFinish"));
}

}  // namespace
