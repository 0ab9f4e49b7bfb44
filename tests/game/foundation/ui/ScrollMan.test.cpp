// The shared list scroller: the bar's length and place follow the content,
// a sideways swipe of more than 30 points turns the page when the finger
// lifts, the arrows turn pages, the first offset restored after a build or a
// page turn is swallowed, and the list, bar, track and arrows on screen on
// both screen profiles.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/TQScrollBar.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/HeadlessGL.h"

namespace {

// A list screen that records its page turns.
class PagedScreen : public ZTLayer, public ScrollManPageUp, public ScrollManPageNext {
    ZT_CLASS(PagedScreen)

public:
    void pageUp(ScrollMan* scroller) override { turns.push_back(scroller ? "up" : "up without scroller"); }
    void pageNext(ScrollMan* scroller) override { turns.push_back(scroller ? "next" : "next without scroller"); }
    std::vector<std::string> turns;

protected:
    ~PagedScreen() override = default;
};

// The list: 320 x 300 points at (0, 90) of the screen.
class ScrollManTest : public OverlayTest {
protected:
    static constexpr float kListY = 90;
    static constexpr float kListHeight = 300;

    void SetUp() override {
        OverlayTest::SetUp();
        screen_ = ztMake<PagedScreen>();
        scene_->addChild(screen_.get());
        scroller_ = ScrollMan::sharedScrollMan();
        build(screen_.get());
    }
    void TearDown() override {
        scroller_->removeFromParentAndCleanup(true);
        OverlayTest::TearDown();
    }

    void build(ZTLayer* screen) {
        scroller_->initWithHeight(kListHeight, screen);
        scroller_->setPosition(CGPointMake(0, kListY));
        scroller_->setContentHeight(600, true);
        stepFrames(1);
    }
    // A screen point from a point of the list.
    static CGPoint at(float x, float y) { return CGPointMake(x, kListY + y); }
    float offsetX() const { return scroller_->getContentOffset().x; }

    Ref<PagedScreen> screen_;
    ScrollMan* scroller_ = nullptr;
};

TEST_F(ScrollManTest, TheBarFollowsTheContent) {
    struct Case {
        float content;
        float length;     // of the bar
        float topY;       // its middle at the top of the list
        float bottomY;    // and at the bottom
    };
    const Case cases[] = {
        {600, 150, 225, 75},
        {3000, 37, 300 - 18.5f, 18.5f},  // the shortest bar, not 30 points
        {900, 100, 250, 50},
        {300, 300, 150, 150},            // as tall as the view: full length, in the middle
        {120, 300, 150, 150},            // shorter
        {0, 300, 150, 150},              // nothing
    };
    const float trackX = 320 - ScrollMan::kTrackWidth / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        scroller_->setContentHeight(c.content, false);  // NO still goes to the top
        TQScrollBar* bar = scroller_->scrollBar();
        EXPECT_FLOAT_EQ(scroller_->getContentOffset().y, kListHeight - c.content);
        EXPECT_FLOAT_EQ(bar->contentSize().height, c.length);
        EXPECT_FLOAT_EQ(bar->position().y, c.topY);
        EXPECT_FLOAT_EQ(bar->position().x, trackX);
        // The centre is the length less the two 6-point caps, which sit against it.
        const float centre = c.length - 12;
        EXPECT_FLOAT_EQ(bar->barCenter()->contentSize().height, centre);
        const float capHalf = bar->barTop()->contentSize().height / 2;
        EXPECT_FLOAT_EQ(bar->barTop()->position().y, centre / 2 + capHalf);
        EXPECT_FLOAT_EQ(bar->barBottom()->position().y, -centre / 2 - capHalf);
        scroller_->setContentOffsetForce(CGPointZero);  // the end of the list
        EXPECT_FLOAT_EQ(bar->position().y, c.bottomY);
    }
}

// A screen that leaves gives the scroller back; another screen's leaving
// leaves it where it is.
TEST_F(ScrollManTest, OnlyTheScreenItIsOnReleasesIt) {
    Ref<PagedScreen> other = ztMake<PagedScreen>();
    scroller_->releaseFrom(other.get());
    scroller_->releaseFrom(nullptr);
    EXPECT_EQ(scroller_->parent(), screen_.get());
    scroller_->releaseFrom(screen_.get());
    EXPECT_EQ(scroller_->parent(), nullptr);
    // The next screen builds it anew.
    scene_->addChild(other.get());
    build(other.get());
    EXPECT_EQ(scroller_->parent(), other.get());
}

TEST_F(ScrollManTest, TheBarOnAScreenThatIsNotRetina) {
    director_->setIsNotRetina(true);
    Ref<TQScrollBar> bar = ztMake<TQScrollBar>();
    bar->setHeight(150);
    // The centre is cut at twice the length from the image, and the caps sit at its length over 4.5.
    EXPECT_EQ(bar->barCenter()->textureRect().size, CGSizeMake(14, 276));
    const float capHalf = bar->barTop()->contentSize().height / 2;
    EXPECT_FLOAT_EQ(bar->barTop()->position().y, 276 / 4.5f + capHalf);
    EXPECT_FLOAT_EQ(bar->barBottom()->position().y, -276 / 4.5f - capHalf);
    EXPECT_EQ(bar->contentSize(), CGSizeMake(9, 150));
    director_->setIsNotRetina(false);
}

TEST_F(ScrollManTest, ASidewaysSwipeOfMoreThanThirtyPointsTurnsThePage) {
    struct Case {
        const char* name;
        std::vector<float> xs;  // the content's x at each movement after the first notification
        bool up, next;          // armed before the finger lifts
        std::vector<std::string> turns;
    };
    const Case cases[] = {
        {"exactly 30 to the left", {-40}, false, false, {}},
        {"30.5 to the left", {-40.5f}, false, true, {"next"}},
        {"30.5 to the right", {40.5f}, true, false, {"up"}},
        {"back to 20 before lifting", {-50, -30}, false, false, {}},
        {"a jump back to within 5 keeps it", {-51, -14}, false, true, {"next"}},
        {"across to the other side", {-50, 30}, true, false, {"up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_->turns.clear();
        build(screen_.get());
        const CGPoint start = at(160, 150);
        began(1, start);
        stepFrames(1);
        // The first movement decides the axis (sideways); the second moves the
        // content, and its notification is the drag's first: x = -10 or 10.
        const float first = c.xs.front() < 0 ? -10 : 10;
        moved(1, CGPointMake(start.x + first / 2, start.y));
        stepFrames(1);
        moved(1, CGPointMake(start.x + first, start.y));
        stepFrames(1);
        ASSERT_FLOAT_EQ(offsetX(), first);
        for (float x : c.xs) {
            moved(1, CGPointMake(start.x + x, start.y));
            stepFrames(1);
            ASSERT_FLOAT_EQ(offsetX(), x);
        }
        EXPECT_EQ(scroller_->pageUpArmed(), c.up);
        EXPECT_EQ(scroller_->pageNextArmed(), c.next);
        EXPECT_TRUE(screen_->turns.empty()) << "nothing turns before the finger lifts";
        ended(1, CGPointMake(start.x + c.xs.back(), start.y));
        stepFrames(1);
        EXPECT_EQ(screen_->turns, c.turns);
        EXPECT_FALSE(scroller_->pageUpArmed());
        EXPECT_FALSE(scroller_->pageNextArmed());
        stepSeconds(0.5);
        EXPECT_FLOAT_EQ(offsetX(), 0) << "the content springs back sideways";
    }
}

TEST_F(ScrollManTest, TheArrowsTurnPagesAndTheFirstRestoredOffsetIsSwallowed) {
    scroller_->setContentHeight(900, true);
    EXPECT_FALSE(scroller_->firstLoad());
    scroller_->setContentOffset(CGPointMake(0, -100));
    EXPECT_FLOAT_EQ(scroller_->getContentOffset().y, -600) << "swallowed: the list stays at its top";
    scroller_->setContentOffset(CGPointMake(0, -100));
    EXPECT_FLOAT_EQ(scroller_->getContentOffset().y, -100);
    scroller_->setContentOffsetGoTop();
    scroller_->setContentOffset(CGPointMake(0, -200));
    EXPECT_FLOAT_EQ(scroller_->getContentOffset().y, -100);
    scroller_->setContentOffset(CGPointMake(0, -200));
    EXPECT_FLOAT_EQ(scroller_->getContentOffset().y, -200);

    // Hidden arrows take no tap.
    tap(at(8, 150));
    EXPECT_TRUE(screen_->turns.empty());
    scroller_->showArrowMenu(true);
    tap(at(8, 150));
    tap(at(320 - 16, 150));
    EXPECT_EQ(screen_->turns, (std::vector<std::string>{"up", "next"}));
    EXPECT_FALSE(scroller_->firstLoad()) << "a page turn starts the next page at its top";
    scroller_->setContentOffset(CGPointMake(0, -300));
    EXPECT_FLOAT_EQ(scroller_->getContentOffset().y, -200);

    // Moved arrows; onlyScroll hides them and the bar, onlyLRScroll the bar only.
    scroller_->setLRArrow(30, 200);
    EXPECT_EQ(scroller_->arrowLeftMenu()->position(), CGPointMake(30, 150));
    EXPECT_EQ(scroller_->arrowRightMenu()->position(), CGPointMake(200, 150));
    scroller_->onlyLRScroll();
    EXPECT_TRUE(scroller_->arrowLeftMenu()->isVisible());
    EXPECT_FALSE(scroller_->scrollBar()->isVisible());
    EXPECT_FALSE(scroller_->scrollBarBackground()->isVisible());
    scroller_->onlyScroll();
    EXPECT_FALSE(scroller_->arrowLeftMenu()->isVisible());
    EXPECT_FALSE(scroller_->arrowRightMenu()->isVisible());
}

TEST_F(ScrollManTest, ScrollTypes) {
    const std::pair<int, int> cases[] = {{3, 3}, {2, 4}, {1, 2}, {4, 2}, {0, 2}};
    EXPECT_EQ(scroller_->scrollView()->scrollType(), 2) << "built: by the first movement's angle";
    for (const auto& [used, type] : cases) {
        scroller_->setTypeUsed(used);
        EXPECT_EQ(scroller_->scrollView()->scrollType(), type) << used;
    }
}

TEST_F(ScrollManTest, ABuildForAnotherScreenTakesItFromTheFirst) {
    Ref<PagedScreen> other = ztMake<PagedScreen>();
    scene_->addChild(other.get());
    VKScrollView* oldView = scroller_->scrollView();
    scroller_->setContentOffset(CGPointZero);  // armed
    build(other.get());
    EXPECT_EQ(scroller_->parent(), other.get());
    EXPECT_NE(scroller_->scrollView(), oldView);
    EXPECT_EQ(scroller_->children()->count(), 5u) << "scroll view, track, bar and two arrows, once";
    EXPECT_FALSE(scroller_->firstLoad());
    scroller_->scrollPageNext(nullptr);
    EXPECT_TRUE(screen_->turns.empty());
    EXPECT_EQ(other->turns, (std::vector<std::string>{"next"}));

    // A screen that is gone is never called.
    scroller_->removeFromParentAndCleanup(true);
    other->removeFromParentAndCleanup(true);
    other = nullptr;
    scroller_->scrollPageUp(nullptr);
    scroller_->scrollPageNext(nullptr);

    // A screen without pages gets no page turns, and the scroller stays armed.
    Ref<ZTLayer> plain = ztMake<ZTLayer>();
    scene_->addChild(plain.get());
    build(plain.get());
    scroller_->setContentOffset(CGPointZero);
    scroller_->scrollPageNext(nullptr);
    EXPECT_TRUE(scroller_->firstLoad());
}

// ---- On screen, both profiles ----

class ScrollManShotTest : public ScrollManTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(ScrollManShotTest, AListWithItsBarAndArrows) {
    // Ten rows of 60 points: two screens of content.
    scroller_->setContentHeight(600, true);
    for (int row = 0; row < 10; ++row) {
        const std::uint8_t shade = row % 2 ? 200 : 150;
        ZTLayerColor* layer = ZTLayerColor::layerWithColor(ztColor4B{40, 90, shade, 255}, 300, 56);
        layer->setPosition(CGPointMake(6, float(row * 60 + 2)));
        scroller_->scrollView()->addChild(layer);
    }
    scroller_->showArrowMenu(true);
    stepFrames(1);
    drawNow();
    saveTestShot("scroller-top-" + GetParam(), 640, int(winHeight_ * 2));

    auto pixel = [](CGPoint gl) {
        std::uint8_t p[4] = {};
        EXPECT_TRUE(readPixelRGBA(int(gl.x * 2), int(gl.y * 2), p));
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> track{62, 48, 34}, centre{222, 186, 112}, top{250, 226, 160}, arrow{230, 196, 110};
    // At the top of the list: the bar's 150 points fill the upper half of the track.
    EXPECT_EQ(pixel(at(316, 220)), centre) << "bar";
    EXPECT_EQ(pixel(at(316, 297)), top) << "the bar's top cap";
    EXPECT_EQ(pixel(at(316, 50)), track) << "track below the bar";
    EXPECT_EQ(pixel(at(8, 150)), arrow) << "left arrow";
    EXPECT_EQ(pixel(at(320 - 16, 150)), arrow) << "right arrow";
    EXPECT_EQ(pixel(at(100, 270)), (std::vector<int>{40, 90, 200})) << "the top row (the tenth)";
    EXPECT_EQ(pixel(at(100, 305)), (std::vector<int>{0, 0, 0})) << "rows are clipped to the list";
    EXPECT_EQ(pixel(at(100, -5)), (std::vector<int>{0, 0, 0})) << "below the list";

    // At the end of the list the bar sits at the bottom of the track.
    scroller_->setContentOffsetForce(CGPointZero);
    stepFrames(1);
    drawNow();
    saveTestShot("scroller-end-" + GetParam(), 640, int(winHeight_ * 2));
    EXPECT_EQ(pixel(at(316, 80)), centre);
    EXPECT_EQ(pixel(at(316, 250)), track);
    EXPECT_EQ(pixel(at(100, 30)), (std::vector<int>{40, 90, 150})) << "the first row";
}

INSTANTIATE_TEST_SUITE_P(Profiles, ScrollManShotTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
