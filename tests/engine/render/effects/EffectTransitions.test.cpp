// The transitions that turn, blend, wipe or deform the scenes, run by the
// headless director frame by frame: each runs to its end without a GL error,
// hands the incoming scene over once, and shows in its middle a picture that
// is neither scene.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/gl/ZTES2Renderer.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/transitions/ZTTransitionFlip.h"
#include "engine/render/effects/ZTGrid.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/effects/ZTTransitionGrid.h"
#include "engine/render/effects/ZTTransitionProgress.h"
#include "tests/engine/core/director/DirectorFixture.h"

namespace {

// Plays transitions through the director one frame at a time and compares whole framebuffer
// readbacks of two painted scenes, A and B. A Make callable builds the transition around the
// incoming scene, so one parameterised test runs over the whole table, and the later tests look at
// single kinds: tile order, page-turn grid, flip visibility and progress timer. A test runs A for
// two frames, replaces it by a transition to B and steps to the moment it inspects. The scenes
// report their callbacks in log_, and a test that plays several runs calls restart() after each.
constexpr int kW = 320;  // the fixture's window, in pixels
constexpr int kH = 480;

using Frame = std::vector<std::uint8_t>;
using Make = std::function<ZTTransitionScene*(float, ZTScene*)>;

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores, as GoogleTest requires.
struct TransitionCase {
    const char* name;
    Make make;
};

// The order counts: the progress test below takes RadialCW as row 15 and InOut as row 18, counted
// from 0, so a row inserted before them shifts both. The lambdas hide the differing argument lists
// of the factories, such as a flip's orientation or a page turn's direction.
const TransitionCase kCases[] = {
    {"FlipX", [](float d, ZTScene* s) { return ZTTransitionFlipX::transitionWithDuration(d, s, 0); }},
    {"FlipY", [](float d, ZTScene* s) { return ZTTransitionFlipY::transitionWithDuration(d, s, 1); }},
    {"FlipAngular", [](float d, ZTScene* s) { return ZTTransitionFlipAngular::transitionWithDuration(d, s, 1); }},
    {"ZoomFlipX", [](float d, ZTScene* s) { return ZTTransitionZoomFlipX::transitionWithDuration(d, s, 1); }},
    {"ZoomFlipY", [](float d, ZTScene* s) { return ZTTransitionZoomFlipY::transitionWithDuration(d, s, 0); }},
    {"ZoomFlipAngular", [](float d, ZTScene* s) { return ZTTransitionZoomFlipAngular::transitionWithDuration(d, s, 0); }},
    {"CrossFade", [](float d, ZTScene* s) { return ZTTransitionCrossFade::transitionWithDuration(d, s); }},
    {"TurnOffTiles", [](float d, ZTScene* s) { return ZTTransitionTurnOffTiles::transitionWithDuration(d, s); }},
    {"SplitCols", [](float d, ZTScene* s) { return ZTTransitionSplitCols::transitionWithDuration(d, s); }},
    {"SplitRows", [](float d, ZTScene* s) { return ZTTransitionSplitRows::transitionWithDuration(d, s); }},
    {"FadeTR", [](float d, ZTScene* s) { return ZTTransitionFadeTR::transitionWithDuration(d, s); }},
    {"FadeBL", [](float d, ZTScene* s) { return ZTTransitionFadeBL::transitionWithDuration(d, s); }},
    {"FadeUp", [](float d, ZTScene* s) { return ZTTransitionFadeUp::transitionWithDuration(d, s); }},
    {"FadeDown", [](float d, ZTScene* s) { return ZTTransitionFadeDown::transitionWithDuration(d, s); }},
    {"ProgressRadialCCW", [](float d, ZTScene* s) { return ZTTransitionProgressRadialCCW::transitionWithDuration(d, s); }},
    {"ProgressRadialCW", [](float d, ZTScene* s) { return ZTTransitionProgressRadialCW::transitionWithDuration(d, s); }},
    {"ProgressHorizontal", [](float d, ZTScene* s) { return ZTTransitionProgressHorizontal::transitionWithDuration(d, s); }},
    {"ProgressVertical", [](float d, ZTScene* s) { return ZTTransitionProgressVertical::transitionWithDuration(d, s); }},
    {"ProgressInOut", [](float d, ZTScene* s) { return ZTTransitionProgressInOut::transitionWithDuration(d, s); }},
    {"ProgressOutIn", [](float d, ZTScene* s) { return ZTTransitionProgressOutIn::transitionWithDuration(d, s); }},
    {"PageTurn", [](float d, ZTScene* s) { return ZTTransitionPageTurn::transitionWithDuration(d, s, false); }},
    {"PageTurnBack", [](float d, ZTScene* s) { return ZTTransitionPageTurn::transitionWithDuration(d, s, true); }},
};

class EffectTransitionTest : public DirectorTest {
protected:
    // A logging scene filled with an opaque colour, with a white square at
    // its lower left so turned or mirrored pictures differ from it.
    LogScene* paintedScene(std::string name, ztColor4B colour) {
        LogScene* scene = LogScene::make(log_, std::move(name));
        scene->addChild(ZTLayerColor::layerWithColor(colour));
        // Added after the full-window colour, so it is drawn over it. A plain fill alone would
        // look the same after mirroring.
        scene->addChild(ZTLayerColor::layerWithColor(ztColor4B{255, 255, 255, 255}, 40, 40));
        return scene;
    }

    // The last frame, RGBA rows bottom-up.
    Frame frame() {
        // glReadPixels reads whichever framebuffer is bound, so the view's own is bound first.
        glBindFramebuffer(GL_FRAMEBUFFER, view_->renderer()->defaultFrameBuffer());
        // 320 x 480 x 4 = 614,400 bytes. A row takes 1,280 bytes, a multiple of GL's default pack
        // alignment of 4, so the rows follow each other without padding.
        Frame pixels(std::size_t(kW) * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Steps frames, checking the GL after each.
    void step(int n) {
        // One frame per turn, so that a GL error is reported with the frame that raised it and not
        // somewhere in the batch.
        for (int i = 0; i < n; ++i) {
            stepFrames(1);
            ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << i;
        }
    }

    // After resetDirector: the view, the projection and the frame loop again.
    void restart() {
        // Runs after the old run has been read. log_ is not emptied here, so counts would add up
        // over the runs of one test.
        resetDirector();
        director_->setView(view_.get());
        director_->setProjection(kZTDirectorProjection2D);
        view_->layoutSubviews();
        director_->startAnimation();
    }

    // Compares whole entries: counting "B:onEnter" does not pick up
    // "B:onEnterTransitionDidFinish".
    long count(const std::string& line) const { return std::count(log_.begin(), log_.end(), line); }

    CallLog log_;
};

// Adds only the parameter interface, because the fixture already derives from ::testing::Test;
// TestWithParam would bring in a second Test base.
class EveryEffectTransition : public EffectTransitionTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(EveryEffectTransition, RunsToItsEndAndShowsNeitherSceneInItsMiddle) {
    {
        const TransitionCase& c = GetParam();
        Ref<LogScene> a = paintedScene("A", {255, 0, 0, 255});
        director_->runWithScene(a.get());
        step(2);
        const Frame onlyA = frame();

        Ref<LogScene> b = paintedScene("B", {0, 0, 255, 255});
        Ref<ZTTransitionScene> transition = c.make(1.0f, b.get());
        ASSERT_TRUE(transition);
        director_->replaceScene(transition.get());
        // At 60 frames a second this is 0.4 s of a 1 s run, still short of the half time at which
        // the flips swap their scenes.
        step(24);  // 0.4 of the duration
        const Frame middle = frame();

        int frames = 0;
        // About 36 frames should remain. The limit of 200 ends the loop when a transition never
        // hands over, and the check after it then fails.
        while (director_->runningScene() != b.get() && frames < 200) {
            step(1);
            ++frames;
        }
        EXPECT_EQ(director_->runningScene(), b.get());
        // Guards against a transition that ends early: it must still be running 20 frames after
        // the middle picture, that is 44 of about 60.
        EXPECT_GT(frames, 20);
        step(2);
        const Frame onlyB = frame();
        // Gives the next two checks their meaning: if A and B read back alike, differing from both
        // would say little.
        EXPECT_NE(onlyA, onlyB);
        EXPECT_NE(middle, onlyA);
        EXPECT_NE(middle, onlyB);
        // Exactly one each: a second onEnter when B takes over from the transition as the running
        // scene would show up here.
        EXPECT_EQ(count("B:onEnter"), 1);
        EXPECT_EQ(count("B:onEnterTransitionDidFinish"), 1);
        EXPECT_EQ(count("A:onExit"), 1);
        // The grid effects were stopped: B draws plainly, A is gone.
        auto* grid = dynamic_cast<ZTGridBase*>(b->grid());
        // Passes for a scene without a grid as well as for one whose grid was switched off, since
        // the cast of a null grid is null.
        EXPECT_FALSE(grid && grid->active());
    }
}

// Names each run after its row, so one case can be picked with a filter ending in /FlipX, for
// example.
INSTANTIATE_TEST_SUITE_P(EffectTransitions, EveryEffectTransition, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TransitionCase>& param) { return std::string(param.param.name); });

TEST_F(EffectTransitionTest, TurningOffTilesGoesInTheSameOrderOnEveryRun) {
    std::vector<Frame> middles;
    for (int run = 0; run < 2; ++run) {
        Ref<LogScene> a = paintedScene("A", {255, 0, 0, 255});
        director_->runWithScene(a.get());
        step(2);
        // Seeds differ between the runs, 1234 and 1235, and are set before the transition is made.
        // An order drawn from the shared generator would therefore give two different pictures.
        std::srand(1234 + unsigned(run));  // what others did with the generator does not matter
        Ref<LogScene> b = paintedScene("B", {0, 0, 255, 255});
        director_->replaceScene(ZTTransitionTurnOffTiles::transitionWithDuration(1.0f, b.get()));
        // Half time, when some tiles are off and others still on; near either end the picture
        // would hardly show the order.
        step(30);
        middles.push_back(frame());
        restart();
    }
    EXPECT_EQ(middles[0], middles[1]);
}

TEST_F(EffectTransitionTest, PageTurnCurlsTheOutgoingSceneOrBackwardsTheIncomingOne) {
    for (const bool backwards : {false, true}) {
        Ref<LogScene> a = paintedScene("A", {255, 0, 0, 255});
        director_->runWithScene(a.get());
        step(2);
        Ref<LogScene> b = paintedScene("B", {0, 0, 255, 255});
        Ref<ZTTransitionPageTurn> turn = ZTTransitionPageTurn::transitionWithDuration(1.0f, b.get(), backwards);
        // The curling scene has to lie on top: the outgoing one when turning forwards, the
        // incoming one when turning backwards.
        EXPECT_EQ(turn->isInSceneOnTop(), backwards);
        director_->replaceScene(turn.get());
        // Early enough that the effect still runs and its grid is in place.
        step(10);
        auto* grid = dynamic_cast<ZTGrid3D*>((backwards ? b : a)->grid());
        ASSERT_TRUE(grid) << backwards;
        // The window is portrait: 12 columns, 16 rows.
        EXPECT_EQ(grid->gridSize().width, 12.0f);
        EXPECT_EQ(grid->gridSize().height, 16.0f);
        // Only the curling scene carries a grid; the one beneath draws plainly.
        EXPECT_FALSE((backwards ? a : b)->grid());
        restart();
    }
}

TEST_F(EffectTransitionTest, FlipsSwapTheScenesAtHalfTime) {
    Ref<LogScene> a = paintedScene("A", {255, 0, 0, 255});
    director_->runWithScene(a.get());
    step(2);
    Ref<LogScene> b = paintedScene("B", {0, 0, 255, 255});
    director_->replaceScene(ZTTransitionFlipX::transitionWithDuration(1.0f, b.get(), 1));
    // 25 frames are about 0.42 s, just before the swap; the 10 after them reach 0.58 s, just past
    // it.
    step(25);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    step(10);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
}

TEST_F(EffectTransitionTest, ProgressWipesPictureTheOutgoingSceneExceptInOut) {
    const struct {
        const char* name;
        Make make;
        // Timer percentages at both ends of the run: RadialCW takes the outgoing picture away from
        // 100 to 0, InOut fills in the incoming one from 0 to 100.
        float start;
        float end;
    } cases[] = {
        {"RadialCW", kCases[15].make, 100, 0},
        {"InOut", kCases[18].make, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<LogScene> a = paintedScene("A", {255, 0, 0, 255});
        director_->runWithScene(a.get());
        step(2);
        Ref<LogScene> b = paintedScene("B", {0, 0, 255, 255});
        Ref<ZTTransitionScene> wipe = c.make(1.0f, b.get());
        director_->replaceScene(wipe.get());
        step(2);
        // Kept: the transition removes its timer when it exits.
        Ref<ZTProgressTimer> timer = dynamic_cast<ZTProgressTimer*>(wipe->getChildByTag(ztSceneRadialTag));
        ASSERT_TRUE(timer);
        // A single frame of progress would move the value by about 1.7, so the tolerance of 0.01
        // means the wipe still stands at its first value.
        EXPECT_NEAR(timer->percentage(), c.start, 0.01);
        // 72 frames in all, past the 60 of the run, so the value read next is the final one.
        step(70);
        EXPECT_NEAR(timer->percentage(), c.end, 0.01);
        restart();
    }
}

}  // namespace
