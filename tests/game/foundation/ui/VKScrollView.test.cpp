/*
 * Checks a scroll view's dragging, inertia, bouncing, clipping, zooming and pausing, by playing
 * scripted touches frame by frame and reading the content offset afterwards. The offset places the
 * content's lower left corner in the view: for content 1000 points tall in a 200-point view it
 * rests between -800, which shows the top, and 0, which shows the bottom. Tests build their view
 * with makeView() and give finger positions in view points, which at() shifts to the screen. Two
 * probes stand in where the offset tells too little: one counts the delegate's calls, the other
 * logs pauses and resumes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "game/foundation/ui/VKScrollView.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/HeadlessGL.h"

namespace {

// Counts the view's calls to its delegate, one counter for each callback. Tests hold it in a Ref
// of their own while the view uses it.
class ScrollProbe : public ZTObject, public VKScrollViewDelegate {
    ZT_CLASS(ScrollProbe)

public:
    void scrollViewDidScroll(VKScrollView*) override { ++scrolls; }
    void scrollViewEndTouch(VKScrollView*) override { ++ends; }
    void scrollViewDidZoom(VKScrollView*) override { ++zooms; }
    int scrolls = 0;
    int ends = 0;
    int zooms = 0;

protected:
    ~ScrollProbe() override = default;
};

// A content node that records its pauses and resumes, and whether its
// container was paused at the time.
class PauseProbe : public ZTNode, public VKPausable {
    ZT_CLASS(PauseProbe)

public:
    void pause(ZTObject* sender) override { note("pause", sender); }
    void resume(ZTObject* sender) override { note("resume", sender); }
    std::vector<std::string> log;

protected:
    ~PauseProbe() override = default;

private:
    // The state is read at the moment of the call, so the log shows whether the container was
    // paused before or after its children were told. The parent is the one asked, so the probe has
    // to be in the view by then.
    void note(const std::string& what, ZTObject* sender) {
        const bool containerPaused = ZTDirector::sharedDirector()->scheduler()->isTargetPaused(parent());
        log.push_back(what + (containerPaused ? " (container paused)" : " (container running)") +
                      (sender ? " by sender" : ""));
    }
};

// A 200 x 200 view at (60, 140) on the 320 x 480 screen.
class ScrollViewTest : public OverlayTest {
protected:
    static constexpr CGPoint kOrigin{60, 140};

    // The content size sets how far the view can scroll: on each axis the offset rests between 200
    // minus the size and 0, so 600 points give -400 to 0. The frame stepped at the end puts the
    // view on the running stage before a test touches it.
    VKScrollView* makeView(CGSize content, int scrollType) {
        VKScrollView* view = VKScrollView::viewWithViewSize(CGSizeMake(200, 200));
        view->setScrollType(scrollType);
        view->setContentSize(content);
        view->setPosition(kOrigin);
        scene_->addChild(view);
        stepFrames(1);
        return view;
    }
    // A screen point from a point in the view.
    static CGPoint at(float x, float y) { return CGPointMake(kOrigin.x + x, kOrigin.y + y); }
    // A finger down at `from` (view points) that then passes each of `to`, a frame apart; it stays down.
    void drag(int id, CGPoint from, std::initializer_list<CGPoint> to) {
        began(id, at(from.x, from.y));
        stepFrames(1);
        for (CGPoint p : to) {
            moved(id, at(p.x, p.y));
            stepFrames(1);
        }
    }
};

// The axis changes between 59 and 61 degrees from straight up, and again between 119 and 121,
// alike to the left and the right. One view serves all the cases, so each touch must also decide
// its axis anew.
TEST_F(ScrollViewTest, TheFirstMovementsAngleLocksTheAxis) {
    struct Case {
        double degrees;  // from straight up, positive to the right
        int direction;
    };
    const Case cases[] = {{0, VKScrollView::kVertical},       {59, VKScrollView::kVertical},
                          {61, VKScrollView::kHorizontal},    {90, VKScrollView::kHorizontal},
                          {119, VKScrollView::kHorizontal},   {121, VKScrollView::kVertical},
                          {-61, VKScrollView::kHorizontal},   {-59, VKScrollView::kVertical},
                          {-119, VKScrollView::kHorizontal},  {-121, VKScrollView::kVertical},
                          {180, VKScrollView::kVertical}};
    VKScrollView* view = makeView(CGSizeMake(600, 600), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The divisor is the number of degrees in a radian.
        const double r = c.degrees / 57.29577951308232;
        const CGPoint start = at(100, 100);
        began(1, start);
        stepFrames(1);
        // Sine gives x and cosine y because the angle is counted from the vertical. At 61 degrees
        // the finger goes about 78.7 points right and 43.6 up. From the middle, 90 points in any
        // direction stay inside the view.
        moved(1, CGPointMake(start.x + float(90 * std::sin(r)), start.y + float(90 * std::cos(r))));
        stepFrames(1);
        EXPECT_EQ(view->direction(), c.direction);
        ended(1, start);
        // Twenty frames let any movement that follows the lift run out before the next case uses
        // the same view.
        stepFrames(20);
    }
}

TEST_F(ScrollViewTest, TheEdgesBelongToTheView) {
    struct Case {
        float x, y;
        bool claimed;
    };
    // Both 0 and 200 are inside, and half a point beyond either is outside.
    const Case cases[] = {{200, 100, true}, {100, 200, true}, {0, 0, true}, {200.5f, 100, false},
                          {100, 200.5f, false}, {-0.5f, 100, false}};
    VKScrollView* view = makeView(CGSizeMake(600, 600), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        began(1, at(c.x, c.y));
        stepFrames(1);
        EXPECT_EQ(view->trackedTouches(), c.claimed ? 1u : 0u);
        ended(1, at(c.x, c.y));
        stepFrames(1);
    }
}

TEST_F(ScrollViewTest, InertiaFallsByATenthEachFrameAndEndsAtEightPoints) {
    VKScrollView* view = makeView(CGSizeMake(2000, 200), 3);
    // Far from both limits, -1800 and 0, so the inertia, about 122 points in all, ends by itself
    // and not at an edge.
    view->setContentOffset(CGPointMake(-900, 0));
    began(1, at(50, 100));
    stepFrames(1);
    moved(1, at(60, 100));  // decides the axis only
    stepFrames(1);
    moved(1, at(80, 100));
    stepFrames(1);
    moved(1, at(100, 100));  // the last movement: 20 points
    stepFrames(1);
    // The 10 points that decided the axis aren't lost: the next movement makes up for them, so the
    // content has gone the finger's whole way from 50 to 100.
    EXPECT_FLOAT_EQ(view->contentOffset().x, -900 + 50);
    ended(1, at(100, 100));
    std::vector<float> steps;
    float last = view->contentOffset().x;
    for (int frame = 0; frame < 20; ++frame) {
        stepFrames(1);
        const float x = view->contentOffset().x;
        // Frames without movement are left out, so the number of steps shows where the inertia
        // stopped.
        if (x != last) steps.push_back(x - last);
        last = x;
    }
    // The first step repeats the last finger movement, and each later one is 0.9 of the step
    // before. The ninth is about 8.61; a tenth would be 7.75, under the limit of 8.
    const std::vector<float> expected = {20, 18, 16.2f, 14.58f, 13.122f, 11.8098f, 10.62882f, 9.565938f, 8.6093442f};
    // Has to stop the test on a mismatch, since the loop below indexes steps by the length of
    // expected.
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(steps[i], expected[i], 0.01f) << i;
}

TEST_F(ScrollViewTest, APullAtTheTopStopsAtThreeTenthsAndSpringsBack) {
    VKScrollView* view = makeView(CGSizeMake(200, 1000), 4);
    Ref<ScrollProbe> probe = ztMake<ScrollProbe>();
    view->setDelegate(probe.get());
    view->setContentOffset(CGPointMake(0, -800));  // the top of the list
    began(1, at(100, 190));
    stepFrames(1);
    // Nine movements take the finger 180 points down, three times the 60 points the content may go
    // past its limit.
    for (float y = 170; y >= 10; y -= 20) {
        moved(1, at(100, y));
        stepFrames(1);
    }
    EXPECT_FLOAT_EQ(view->contentOffset().y, -860) << "0.3 of the view height past the top";
    ended(1, at(100, 10));
    stepFrames(1);
    EXPECT_EQ(probe->ends, 1);
    stepSeconds(0.2);
    EXPECT_FLOAT_EQ(view->contentOffset().y, -800);
    // The nine movements and the setContentOffset() call make ten at one report each, so more than
    // ten needs reports from the spring back as well.
    EXPECT_GT(probe->scrolls, 10);
}

TEST_F(ScrollViewTest, WithoutBouncesNothingLeavesTheLimits) {
    VKScrollView* view = makeView(CGSizeMake(200, 1000), 4);
    view->setBounces(false);
    // 100 points past the top limit of 200 - 1000 = -800, and held there at once.
    view->setContentOffset(CGPointMake(0, -900));
    EXPECT_FLOAT_EQ(view->contentOffset().y, -800);
    // A short list: its top edge at the top of the view.
    view->setContentSize(CGSizeMake(200, 120));
    // Content shorter than the view gets a positive offset, 200 - 120 = 80, which leaves the gap
    // below it. No frame is stepped before the check, so the content must be placed within the
    // call.
    view->relocateContainer(false);
    EXPECT_FLOAT_EQ(view->contentOffset().y, 80);
}

TEST_F(ScrollViewTest, DrawingIsClippedToTheView) {
    VKScrollView* view = makeView(CGSizeMake(600, 600), 1);
    view->addChild(ZTLayerColor::layerWithColor(ztColor4B{200, 30, 30, 255}, 600, 600));
    // At this offset the layer spans -200 to 400 in view points on both axes, so the outside
    // points tested below would be red without the clipping.
    view->setContentOffset(CGPointMake(-200, -200));
    stepFrames(1);
    drawNow();
    auto red = [](CGPoint p) {
        std::uint8_t px[4] = {};
        // The picture has two pixels to a point on each axis.
        EXPECT_TRUE(readPixelRGBA(int(p.x * 2), int(p.y * 2), px));
        return px[0] == 200 && px[1] == 30;
    };
    EXPECT_TRUE(red(at(5, 5)));
    EXPECT_TRUE(red(at(195, 195)));
    EXPECT_FALSE(red(at(-5, 100)));
    EXPECT_FALSE(red(at(100, 205)));
    EXPECT_FALSE(red(at(205, 100)));
}

TEST_F(ScrollViewTest, TurningTouchOffEndsTheDrag) {
    VKScrollView* view = makeView(CGSizeMake(200, 1000), 4);
    view->setContentOffset(CGPointMake(0, -800));
    drag(1, CGPointMake(100, 50), {CGPointMake(100, 60), CGPointMake(100, 80)});  // the first move decides the axis
    // The finger went from 50 to 80, the deciding movement included, which makes -800 + 30.
    EXPECT_FLOAT_EQ(view->contentOffset().y, -770);
    view->setIsTouchEnabled(false);
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->touchMoved());
    EXPECT_EQ(view->trackedTouches(), 0u);
    // Would carry the content 40 points further if the view still followed this finger.
    moved(1, at(100, 120));
    stepFrames(1);
    ended(1, at(100, 120));
    stepFrames(10);
    EXPECT_FLOAT_EQ(view->contentOffset().y, -770) << "the finger moves nothing more, and no inertia follows";

    // Back on, the next drag moves the content again.
    view->setIsTouchEnabled(true);
    stepFrames(1);
    drag(2, CGPointMake(100, 50), {CGPointMake(100, 60), CGPointMake(100, 70)});
    // Goes on from -770 by the new finger's own 20 points; nothing is left over from the dropped
    // drag.
    EXPECT_FLOAT_EQ(view->contentOffset().y, -750);
    ended(2, at(100, 70));
    stepFrames(20);
}

TEST_F(ScrollViewTest, AnimatedZoomKeepsThePointUnderTheMiddleOfTheView) {
    VKScrollView* view = makeView(CGSizeMake(600, 600), 1);
    Ref<ScrollProbe> probe = ztMake<ScrollProbe>();
    view->setDelegate(probe.get());
    view->setMaxZoomScale(2);
    view->setContentOffset(CGPointMake(-200, -200));
    const CGPoint middle = at(100, 100);
    // With offset -200 and scale 1 this is the content point (300, 300). It is kept in the
    // container's own coordinates, which zooming doesn't change, so converting it back later shows
    // where the point went.
    const CGPoint under = view->container()->convertToNodeSpace(middle);

    view->setZoomScale(2, true);  // 0.08 s
    EXPECT_FLOAT_EQ(view->zoomScale(), 1) << "not before the next frame";
    // Three frames fall within the animation and six go past its end.
    stepFrames(3);
    EXPECT_GT(view->zoomScale(), 1);
    EXPECT_LT(view->zoomScale(), 2);
    stepFrames(3);
    EXPECT_FLOAT_EQ(view->zoomScale(), 2);
    // Two or more reports mean the delegate hears of the steps on the way, and not just of the
    // end.
    EXPECT_GE(probe->zooms, 2);
    const CGPoint back = view->container()->convertToWorldSpace(under);
    EXPECT_NEAR(back.x, middle.x, 0.01f);
    EXPECT_NEAR(back.y, middle.y, 0.01f);

    // Not above 0 s: at once; the limits hold; an unchanged scale runs nothing.
    view->setZoomScaleInDuration(1.5f, 0);
    EXPECT_FLOAT_EQ(view->zoomScale(), 1.5f);
    view->setZoomScaleInDuration(1.5f, 0.5f);
    EXPECT_EQ(view->numberOfRunningActions(), 0u);
    // The scale asked for is held to the maximum of 2 set above.
    view->setZoomScaleInDuration(5, 0.1f);
    stepSeconds(0.2);
    EXPECT_FLOAT_EQ(view->zoomScale(), 2);
}

TEST_F(ScrollViewTest, PauseStopsTheContentAndReachesPausableChildren) {
    VKScrollView* view = makeView(CGSizeMake(200, 1000), 4);
    Ref<PauseProbe> probe = ztMake<PauseProbe>();
    view->addChild(probe.get());
    view->addChild(ZTNode::node());  // not pausable: left alone
    view->container()->scheduleUpdate();  // a timer of the container, which pauses with it
    view->setContentOffsetInDuration(CGPointMake(0, -800), 0.5f);
    stepFrames(6);
    const float moving = view->contentOffset().y;
    // Makes sure the move was under way; otherwise an unchanged offset after the pause would prove
    // nothing.
    EXPECT_LT(moving, 0);
    view->pause(view);
    stepFrames(10);
    EXPECT_FLOAT_EQ(view->contentOffset().y, moving) << "the move waits";
    view->resume(nullptr);
    // Longer than the whole 0.5 s move, so whatever the pause left of it is finished.
    stepSeconds(0.6);
    EXPECT_FLOAT_EQ(view->contentOffset().y, -800);
    // The container is paused before its children are told, and on resuming they are told while it
    // still is. The sender is passed on as given: the view for the pause, null for the resume.
    EXPECT_EQ(probe->log, (std::vector<std::string>{"pause (container paused) by sender",
                                                    "resume (container paused)"}));
}

}  // namespace
