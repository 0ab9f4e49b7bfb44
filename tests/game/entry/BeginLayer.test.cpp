// The opening story: the waits between taps, the skip at the first wait, the
// whole story played to the root scene, and the white fade into it.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/core/transitions/ZTTransitionFade.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "game/entry/BeginLayer.h"
#include "game/entry/EntryScreens.h"
#include "game/entry/RootLayer.h"
#include "tests/support/ScreenFixture.h"

namespace {

// What the story asks of the hand-over seam at its end.
const std::vector<std::string> kFadeToRoot{"rootScene, white fade 1s"};

class StoryTest : public ScreenTest {
protected:
    // The overlays are recorded; the hand-overs too.
    StoryTest() { options_.recordOverlays = true; }
    BeginLayer* start(int camp) {
        show(camp == 1 ? BeginLayer::sceneWithXZ() : BeginLayer::sceneWithYS());
        BeginLayer* story = running<BeginLayer>();
        EXPECT_NE(story, nullptr);
        return story;
    }
    // A tap away from the skip button.
    void tapScreen() { tap(helper_->cp(-100, 0)); }
    // Frames (60 a second) until the story waits for a tap; the count, or -1 after 3 s.
    int framesUntilWaiting(BeginLayer* story) {
        for (int n = 0; n <= 180; ++n) {
            if (story->canBeNext()) return n;
            stepFrames(1);
        }
        return -1;
    }
};

TEST_F(StoryTest, SkippingAtTheFirstWaitGoesToTheRootSceneThroughTheWhiteFade) {
    KWUC::sharedKWUC()->setDefaultLayer("LineupLayer");
    BeginLayer* story = start(1);
    ASSERT_TRUE(story);
    EXPECT_FALSE(story->beginSkipMenu()->isVisible());
    // The opening: 0.1 s, then its animation, then 1.0 s.
    stepSeconds(1.0);
    EXPECT_FALSE(story->canBeNext());
    stepSeconds(0.15);
    ASSERT_TRUE(story->canBeNext());
    EXPECT_TRUE(story->beginSkipMenu()->isVisible());
    EXPECT_TRUE(story->beginGoBtn()->isVisible());
    saveShot("story-opening");

    tap(story->beginSkipMenu()->position());
    EXPECT_EQ(story->step(), 1);  // the tap went to the button, not to the story
    EXPECT_EQ(KWUC::sharedKWUC()->defaultLayer(), "MainLayer");
    EXPECT_EQ(hock_.calls(), kFadeToRoot);
    // Until the scene is gone, taps move the story no further and the skip asks no second time.
    tapScreen();
    tap(story->beginSkipMenu()->position());
    EXPECT_EQ(story->step(), 1);
    EXPECT_EQ(hock_.calls(), kFadeToRoot);
}

TEST_F(StoryTest, PlayedToItsEndEachStepTakesATapOnlyAfterItsTime) {
    // Frames from a step's start until a tap is taken (60 a second).
    const int waits[] = {0,  60, 18, 60, 54, 18, 18, 18, 18, 18, 18, 18, 102,
                         102, 36, 36, 36, 36, 36, 36, 18, 18, 18};
    BeginLayer* story = start(1);
    ASSERT_TRUE(story);
    ASSERT_GE(framesUntilWaiting(story), 0);
    for (int step = 1; step < BeginLayer::kLastStep; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(story->step(), step);
        tapScreen();
        EXPECT_EQ(story->step(), step + 1);
        EXPECT_FALSE(story->beginSkipMenu()->isVisible());
        // A tap while the step plays does nothing.
        tapScreen();
        EXPECT_EQ(story->step(), step + 1);
        const int frames = framesUntilWaiting(story) + 2;  // the second tap took two frames
        EXPECT_NEAR(frames, waits[step], 2);
        if (step == 15) saveShot("story-step15");
    }
    // The last step ends the story by itself 0.2 s later, then fades.
    tapScreen();
    EXPECT_FALSE(story->beginSprite()->isVisible());
    EXPECT_TRUE(hock_.calls().empty());
    stepSeconds(0.2);
    EXPECT_EQ(hock_.calls(), kFadeToRoot);
}

TEST_F(StoryTest, TheClientsRootSceneComesInThroughOneSecondOfWhiteThatTakesNoTouch) {
    EntryScreens screens;
    HockScreens::setShared(&screens);
    BeginLayer* story = start(2);
    ASSERT_TRUE(story);
    stepSeconds(1.2);
    ASSERT_TRUE(story->canBeNext());
    tap(story->beginSkipMenu()->position());
    stepFrames(1);
    auto* fade = dynamic_cast<ZTTransitionFade*>(director_->runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->duration(), 1.0f);
    EXPECT_EQ(fade->color().r, 255);
    EXPECT_EQ(fade->color().g, 255);
    EXPECT_EQ(fade->color().b, 255);
    EXPECT_NE(running<RootLayer>(), nullptr);
    EXPECT_FALSE(director_->touchDispatcher()->isDispatchEvents());
    stepSeconds(1.05);
    EXPECT_FALSE(inTransition());
    EXPECT_NE(running<RootLayer>(), nullptr);
    EXPECT_TRUE(director_->touchDispatcher()->isDispatchEvents());
    HockScreens::setShared(&hock_);
}

TEST_F(StoryTest, TheCampsDifferOnlyInTheirPictures) {
    struct Case {
        int step;
        const char* z;
        const char* s;
    };
    // The frame each step shows first: a still frame, or its animation's first frame.
    const Case cases[] = {{4, "BeginAni07_1", "BeginAni07_1"},  {5, "BeginAni08_1", "BeginAni22_1"},
                          {8, "BeginAni11_1", "BeginAni19_1"},  {9, "BeginAni12_1", "BeginAni20_1"},
                          {10, "Begin10_01", "Begin10_02"},     {11, "Begin11_01", "Begin11_02"},
                          {12, "BeginAni13_1", "BeginAni21_1"}, {14, "Begin14_01", "Begin14_01"},
                          {15, "Begin15_01", "Begin15_02"},     {16, "Begin16_01", "Begin16_02"},
                          {17, "Begin17_01", "Begin17_01"}};
    for (int camp : {1, 2}) {
        SCOPED_TRACE(camp);
        BeginLayer* story = start(camp);
        ASSERT_TRUE(story);
        std::size_t next = 0;
        for (int step = 1; step <= 17; ++step) {
            // What a tap does, without waiting for the step before to finish.
            story->beginSprite()->stopAllActions();
            story->playAni();
            stepFrames(1);
            if (next < std::size(cases) && cases[next].step == step) {
                EXPECT_TRUE(shows(story->beginSprite(), camp == 1 ? cases[next].z : cases[next].s)) << step;
                ++next;
            }
        }
    }
}

class Story4InchTest : public StoryTest {
protected:
    std::string profileKey() const override { return "iphone5"; }
};

TEST_F(Story4InchTest, Screenshot) {
    show(BeginLayer::sceneWithYS());
    BeginLayer* story = running<BeginLayer>();
    ASSERT_TRUE(story);
    stepSeconds(1.2);
    ASSERT_TRUE(story->canBeNext());
    // The story on black, the skip button at the top and the go button below it, each in its colour.
    expectColourAt(CGPointMake(4, 4), ztColor3B{0, 0, 0});
    expectColourAt(CGPointMake(316, 564), ztColor3B{0, 0, 0});
    expectFrameDrawn(nodeShowing("BeginSkip", story), ztColor3B{200, 200, 200});
    expectFrameDrawn(nodeShowing("BeginGoBtn", story), ztColor3B{250, 220, 120});
    // The opening picture covers the middle of the screen.
    const Pixel middle = pixelAt(centre());
    EXPECT_GT(int(middle[0]) + middle[1] + middle[2], 60) << "the middle of the screen is dark";
    saveShot("story-opening");
}

}  // namespace
