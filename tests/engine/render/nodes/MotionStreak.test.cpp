/*
 * Checks how a motion streak turns the places of a moving head into a fading ribbon. setPosition()
 * only moves the head; update() ages the recorded points, drops the dead ones and then may record
 * the head as a new point; visit() draws once there are two. The tests step time by hand, calling
 * setPosition() and update() before they look at the points, colours or pixels. Points lie oldest
 * first, so index 0 is the next to die.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/nodes/ZTMotionStreak.h"
#include "tests/engine/render/DirectorDrawTest.h"

namespace {

using namespace drawtest;

class MotionStreakTest : public DirectorDrawTest {
protected:
    void SetUp() override {
        DirectorDrawTest::SetUp();
        // White texels leave the streak's own colour unchanged when the two are multiplied.
        white_ = textureOf(4, 4, [](int, int) { return Pixel{255, 255, 255, 255}; });
    }
    void TearDown() override {
        white_ = nullptr;
        DirectorDrawTest::TearDown();
    }

    ZTMotionStreak* streak(float fade, float minSeg, float width) {
        return ZTMotionStreak::streakWithFade(fade, minSeg, width, ztColor3B{255, 0, 0}, white_.get());
    }

    Ref<ZTTexture2D> white_;
};

TEST_F(MotionStreakTest, TheFadeTimeSizesThePointSlotsAndAFadeOfZeroOrLessIsRefused) {
    struct Case {
        float fade;
        bool made;
        std::uint32_t slots;
    };
    // The slots are the fade time × 60 plus 2: 0.5 gives 32 and 1 gives 62. A refused time yields
    // a null streak.
    const std::vector<Case> cases = {
        {0.5f, true, 32},
        {1.0f, true, 62},
        {0.0f, false, 0},
        {-1.0f, false, 0},
        {std::numeric_limits<float>::quiet_NaN(), false, 0},
        {std::numeric_limits<float>::infinity(), false, 0},
        {1e9f, false, 0},  // more slots than a streak may hold
    };
    for (const Case& c : cases) {
        ZTMotionStreak* s = streak(c.fade, 1, 10);
        ASSERT_EQ(s != nullptr, c.made) << c.fade;
        if (s) {
            EXPECT_EQ(s->maxPoints(), c.slots) << c.fade;
        }
    }
    // A negative minimum segment selects the default, 10 / 5 = 2, held as its square 4.
    ZTMotionStreak* s = streak(1, -1, 10);
    EXPECT_EQ(s->minSeg(), 4.0f) << "a fifth of the width, squared";
    EXPECT_EQ(s->position(), CGPointZero);
    EXPECT_EQ(s->anchorPoint(), CGPointZero);
    EXPECT_TRUE(s->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(s->isFastMode());
}

TEST_F(MotionStreakTest, NothingIsRecordedBeforeTheFirstPositionAndAStillHeadGivesOnePoint) {
    ZTMotionStreak* s = streak(1, 5, 10);
    // No position has been given yet, so there is no head to record.
    s->update(1.0f / 60);
    EXPECT_EQ(s->nuPoints(), 0u);
    const std::uint32_t before = glDrawCount;
    s->visit();
    EXPECT_EQ(glDrawCount, before);

    s->setPosition(CGPointMake(20, 20));
    EXPECT_EQ(s->position(), CGPointZero) << "the node stays put";
    // The first update records the head; the later ones find it 0 away from that point, less than
    // the minimum of 5, and add nothing.
    for (int i = 0; i < 5; ++i) s->update(1.0f / 60);
    EXPECT_EQ(s->nuPoints(), 1u);
    s->visit();
    EXPECT_EQ(glDrawCount, before) << "one point draws no ribbon";

    s->setPosition(CGPointMake(26, 20));  // further than the minimum segment
    s->update(1.0f / 60);
    EXPECT_EQ(s->nuPoints(), 2u);
    s->visit();
    EXPECT_EQ(glDrawCount, before + 1);
}

TEST_F(MotionStreakTest, PointsFadeByAboutFourPerUpdateAndDieAfterTheFadeTime) {
    ZTMotionStreak* s = streak(1, 0, 10);
    s->setPosition(CGPointMake(10, 10));
    s->update(1.0f / 60);
    s->setPosition(CGPointMake(10, 200));  // the head moves once and stays
    EXPECT_EQ(s->colorPointer()[3], 255);
    s->update(1.0f / 60);
    EXPECT_EQ(s->colorPointer()[3], 250) << "(1 - 1/60) × 255, truncated";
    // One ageing update has already run, so the count starts at 1. The loop checks that points
    // remain before it reads index 0, and the bound of 200 ends it should the point not die.
    int updates = 1;
    while (s->nuPoints() > 0 && s->pointVertexes()[0].y == 10 && updates < 200) {
        s->update(1.0f / 60);
        ++updates;
    }
    // The tolerance covers rounding over some 60 subtractions of 1/60.
    EXPECT_NEAR(updates, 60, 1) << "the first point is dropped after about a second";
}

TEST_F(MotionStreakTest, AFullStreakAddsNoPointUntilOneDies) {
    ZTMotionStreak* s = streak(0.05f, 0, 4);  // 5 slots
    ASSERT_EQ(s->maxPoints(), 5u);
    for (int i = 0; i < 5; ++i) {
        s->setPosition(CGPointMake(float(i * 10), 0));
        // Five steps of 0.001 stay far below the fade time of 0.05, so no point dies while the
        // slots fill.
        s->update(0.001f);
    }
    EXPECT_EQ(s->nuPoints(), 5u);
    s->setPosition(CGPointMake(100, 0));
    s->update(0.001f);
    EXPECT_EQ(s->nuPoints(), 5u);
    // The last slot still holds (40, 0): the head at 100 waits instead of overwriting it.
    EXPECT_EQ(s->pointVertexes()[4], CGPointMake(40, 0));
    s->update(0.05f);  // every point dies; the head is recorded anew
    // Dead points are dropped before the head is recorded, so the slots they free can be used in
    // the same update.
    EXPECT_EQ(s->nuPoints(), 1u);
    EXPECT_EQ(s->pointVertexes()[0], CGPointMake(100, 0));
}

TEST_F(MotionStreakTest, TintChangesColoursNotAlphasAndOpacityIsIgnored) {
    ZTMotionStreak* s = streak(1, 0, 10);
    s->setPosition(CGPointMake(0, 0));
    s->update(0.5f);
    s->setPosition(CGPointMake(50, 0));
    // The first point has now lost a quarter of its life, so its alpha is 0.75 × 255, stored as
    // 191, and the tint has to keep it.
    s->update(0.25f);
    ASSERT_EQ(s->nuPoints(), 2u);
    const std::uint8_t alpha = s->colorPointer()[3];
    EXPECT_LT(alpha, 255);
    s->tintWithColor(ztColor3B{0, 0, 255});
    EXPECT_EQ(std::vector<int>(s->colorPointer(), s->colorPointer() + 4), (std::vector<int>{0, 0, 255, alpha}));
    EXPECT_EQ(s->color(), (ztColor3B{0, 0, 255}));
    s->setOpacity(128);
    EXPECT_EQ(s->opacity(), 0);
    s->reset();
    EXPECT_EQ(s->nuPoints(), 0u);
    // reset() drops the points but still remembers that a position was given.
    EXPECT_TRUE(s->isStartingPositionInitialized());
}

TEST_F(MotionStreakTest, TheRibbonIsDrawnAlongThePath) {
    ZTMotionStreak* s = streak(1, 0, 10);
    // These factors replace what is in the framebuffer, so the pixels read are the ribbon's own.
    s->setBlendFunc(ztBlendFunc{GL_ONE, GL_ZERO});
    for (int x = 20; x <= 120; x += 20) {
        s->setPosition(CGPointMake(float(x), 50));
        // A step of 0 records the head without ageing the earlier points.
        s->update(0);
    }
    s->visit();
    const Pixel mid = pixel(100, 50);
    EXPECT_EQ(mid[0], 255);
    EXPECT_EQ(mid[1], 0);
    // The ribbon is 10 wide around y = 50, from 45 to 55.
    EXPECT_EQ(pixel(100, 60), (Pixel{0, 0, 0, 0})) << "beyond half the width";
    EXPECT_EQ(pixel(10, 50), (Pixel{0, 0, 0, 0})) << "before the oldest point";
}

}  // namespace
