/*
 * Checks the vertices a progress timer builds over its sprite, as a bar or as a radial sweep, and
 * then the pixels drawn and the actions that drive it. setPercentage() clamps its value and builds
 * the vertices from midpoint, change rate, type and direction; visit() draws what was built.
 * Changing the direction drops the vertices, so a percentage has to be set after it. The geometry
 * tests go through timer() and expectAlphas(), which compare points of the unit square instead of
 * pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "tests/engine/render/DirectorDrawTest.h"

namespace {

using namespace drawtest;

// A point of the unit square over the sprite: (0, 0) is its bottom left corner and (1, 1) its top
// right.
struct Alpha {
    float x, y;
};

class ProgressTimerTest : public DirectorDrawTest {
protected:
    // A timer over a 100x100 white sprite: a vertex's position is its alpha point × 100.
    ZTProgressTimer* timer(ztProgressTimerType type, CGPoint midpoint, CGPoint rate) {
        // alphas() divides by this size of 100, so the two have to change together.
        ZTProgressTimer* t = ZTProgressTimer::progressWithSprite(solidSprite(100, 100, {255, 255, 255, 255}, 0, 0));
        t->setMidpoint(midpoint);
        t->setBarChangeRate(rate);
        t->setType(type);
        return t;
    }

    static std::vector<Alpha> alphas(const ZTProgressTimer* t) {
        std::vector<Alpha> out;
        for (std::int32_t i = 0; i < t->vertexDataCount(); ++i)
            out.push_back({t->vertexData()[i].vertices.x / 100.0f, t->vertexData()[i].vertices.y / 100.0f});
        return out;
    }

    static std::string show(const std::vector<Alpha>& points) {
        std::string s;
        for (const Alpha& a : points) s += "(" + std::to_string(a.x) + ", " + std::to_string(a.y) + ") ";
        return s;
    }

    static void expectAlphas(const ZTProgressTimer* t, const std::vector<Alpha>& expected, const std::string& what) {
        const std::vector<Alpha> got = alphas(t);
        // The assertion leaves only this helper, before the loop could read past the shorter list;
        // the calling test goes on.
        ASSERT_EQ(got.size(), expected.size()) << what << ": " << show(got);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-3) << what << " vertex " << i << ": " << show(got);
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-3) << what << " vertex " << i << ": " << show(got);
        }
    }
};

TEST_F(ProgressTimerTest, ANewTimerIsRadialAtZeroWithoutVertices) {
    ZTProgressTimer* t = ZTProgressTimer::progressWithSprite(solidSprite(40, 20, {255, 255, 255, 255}, 0, 0));
    EXPECT_EQ(t->type(), kZTProgressTimerTypeRadial);
    EXPECT_EQ(t->percentage(), 0.0f);
    // Vertices are built when a percentage is set, so a new timer has no data at all.
    EXPECT_EQ(t->vertexDataCount(), 0);
    EXPECT_EQ(t->vertexData(), nullptr);
    EXPECT_EQ(t->midpoint(), CGPointMake(0.5f, 0.5f));
    EXPECT_EQ(t->barChangeRate(), CGPointMake(1, 1));
    EXPECT_EQ(t->anchorPoint(), CGPointMake(0.5f, 0.5f));
    EXPECT_EQ(t->contentSize(), CGSizeMake(40, 20));
    EXPECT_EQ(t->scale(), 1.0f);

    ZTProgressTimer* empty = ztCreate<ZTProgressTimer>(ZT_INIT(init));
    empty->setPercentage(50);  // no sprite: nothing to build
    EXPECT_EQ(empty->vertexDataCount(), 0);
    EXPECT_EQ(empty->opacity(), 0);
    // No expectation follows: with neither sprite nor vertices, the call simply has to return.
    empty->draw();
}

TEST_F(ProgressTimerTest, BarsCoverTheirShareOfTheUnitSquare) {
    struct Case {
        const char* what;
        CGPoint midpoint, rate;
        float percentage;
        bool reversed;
        std::vector<Alpha> expected;
    };
    // A bar is centred on the midpoint along an axis of rate 1 and spans an axis of rate 0 in
    // full: 50 % around 0.5 gives 0.25 to 0.75. One that sticks out is pushed back: 40 % around
    // 0.9 would be 0.7 to 1.1 and becomes 0.6 to 1. Vertices run top left, bottom left, top right,
    // bottom right, as a triangle strip needs.
    const std::vector<Case> cases = {
        {"game bar at 30 %", {0, 0.5f}, {1, 0}, 30, false, {{0, 1}, {0, 0}, {0.3f, 1}, {0.3f, 0}}},
        {"game bar reversed", {0, 0.5f}, {1, 0}, 30, true,
         {{0, 1}, {0, 0}, {0, 1}, {0, 0}, {0.3f, 1}, {0.3f, 0}, {1, 1}, {1, 0}}},
        {"centred, both axes", {0.5f, 0.5f}, {1, 1}, 50, false,
         {{0.25f, 0.75f}, {0.25f, 0.25f}, {0.75f, 0.75f}, {0.75f, 0.25f}}},
        {"slides back into the square", {0.9f, 0.5f}, {1, 0}, 40, false,
         {{0.6f, 1}, {0.6f, 0}, {1, 1}, {1, 0}}},
        {"full", {0, 0.5f}, {1, 0}, 100, false, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        ZTProgressTimer* t = timer(kZTProgressTimerTypeBar, c.midpoint, c.rate);
        // Reversed, there are two strips of four vertices for the parts on either side of the bar.
        // With the bar at the left edge, the first strip has no width.
        t->setReverseDirection(c.reversed);
        t->setPercentage(c.percentage);
        expectAlphas(t, c.expected, c.what);
    }
}

TEST_F(ProgressTimerTest, RadialSweepsFromTwelveOClock) {
    struct Case {
        const char* what;
        float percentage;
        bool reversed;
        std::vector<Alpha> expected;
    };
    // The fan starts with the midpoint and 12 o'clock, takes the corners passed and ends where the
    // hand meets the border: 3 vertices plus the corners, so 7 at 100 %. At 10 % reversed the hand
    // stands 36° left of 12, and x = 0.5 - 0.5 × tan 36° = 0.13673.
    const std::vector<Case> cases = {
        {"25 %: the hand at 3 o'clock", 25, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}}},
        {"10 % reversed: left of 12 o'clock", 10, true, {{0.5f, 0.5f}, {0.5f, 1}, {0.13673f, 1}}},
        {"50 %", 50, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}}},
        {"100 %: the whole picture", 100, false,
         {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5f, 1}}},
    };
    for (const Case& c : cases) {
        ZTProgressTimer* t = timer(kZTProgressTimerTypeRadial, {0.5f, 0.5f}, {1, 1});
        t->setReverseDirection(c.reversed);
        t->setPercentage(c.percentage);
        expectAlphas(t, c.expected, c.what);
    }

    // Back to 0 %: an empty fan of three vertices on the midpoint-to-12 line.
    ZTProgressTimer* t = timer(kZTProgressTimerTypeRadial, {0.5f, 0.5f}, {1, 1});
    // Going to 60 first makes the 0 a change; a new timer is at 0 already and has no vertices.
    t->setPercentage(60);
    t->setPercentage(0);
    expectAlphas(t, {{0.5f, 0.5f}, {0.5f, 1}, {0.5f, 1}}, "0 %");
}

TEST_F(ProgressTimerTest, PercentagesAreClampedAndAChangeOfKindRebuilds) {
    ZTProgressTimer* t = timer(kZTProgressTimerTypeBar, {0, 0.5f}, {1, 0});
    t->setPercentage(150);
    EXPECT_EQ(t->percentage(), 100.0f);
    t->setPercentage(-5);
    EXPECT_EQ(t->percentage(), 0.0f);
    // NaN compares false with both limits, so a clamp by plain comparisons could let it through.
    t->setPercentage(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(t->percentage(), 0.0f);

    t->setPercentage(40);
    EXPECT_EQ(t->vertexDataCount(), 4);
    t->setReverseDirection(true);
    EXPECT_EQ(t->vertexDataCount(), 0) << "rebuilt by the next update";
    // The new percentage builds the reversed bar, whose two strips make 8 vertices.
    t->setPercentage(41);
    EXPECT_EQ(t->vertexDataCount(), 8);
    // Unlike the direction, the type rebuilds at once: the count is new without another
    // percentage.
    t->setType(kZTProgressTimerTypeRadial);
    EXPECT_EQ(t->vertexDataCount(), 4) << "41 % reversed: the hand between 9 and 12 o'clock, one corner passed";
    t->setSprite(nullptr);
    EXPECT_EQ(t->vertexDataCount(), 0);
    EXPECT_EQ(t->contentSize(), CGSizeZero);
}

TEST_F(ProgressTimerTest, ARotatedFrameMapsAlphaPointsAsAnUnrotatedOne) {
    const spritetest::ExpectedFrame& f = spritetest::testFrame("F2_Rotated");
    // The sheet has to be loaded before a sprite can be made from its frame name.
    ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(f.sheet);
    ZTSprite* sprite = ZTSprite::spriteWithSpriteFrameName(f.name);
    ASSERT_TRUE(sprite && sprite->isTextureRectRotated());
    ZTProgressTimer* t = ZTProgressTimer::progressWithSprite(sprite);
    // A rotated frame lies turned by a quarter in its sheet, so the sprite's x runs along the
    // texture's y. The sprite's own quad gives the coordinates to expect: alpha point (1, 0) is
    // its bottom right corner.
    const ztV3F_C4B_T2F_Quad& q = sprite->quad();
    EXPECT_EQ(t->textureCoordFromAlphaPoint(CGPointMake(1, 0)), q.br.texCoords);
    EXPECT_EQ(t->textureCoordFromAlphaPoint(CGPointMake(0, 1)), q.tl.texCoords);
    EXPECT_EQ(t->textureCoordFromAlphaPoint(CGPointMake(0, 0)), q.bl.texCoords);
    EXPECT_EQ(t->textureCoordFromAlphaPoint(CGPointMake(1, 1)), q.tr.texCoords);
}

TEST_F(ProgressTimerTest, ANonRetinaDeviceStartsTimersAtHalfScale) {
    director_->setIsNotRetina(true);
    ZTProgressTimer* t = ZTProgressTimer::progressWithSprite(nullptr);
    // The timer took its scale when it was made, so the director's flag can be put back before the
    // checks and does not reach later tests.
    director_->setIsNotRetina(false);
    EXPECT_EQ(t->scale(), 0.5f);
    EXPECT_EQ(t->orzScale(), 0.5f);
}

TEST_F(ProgressTimerTest, AGameBarDrawsItsShareFromTheLeftEdge) {
    ZTProgressTimer* t = timer(kZTProgressTimerTypeBar, {0, 0.5f}, {1, 0});
    t->setAnchorPoint(CGPointZero);
    t->setPosition(CGPointMake(10, 10));
    // 30 % of 100 from x = 10 fills columns 10 to 39, so column 40 is the first empty one.
    t->setPercentage(30);
    t->visit();
    EXPECT_EQ(pixel(10, 10), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel(39, 109), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel(40, 50), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(9, 50), (Pixel{0, 0, 0, 0}));

    // Reversed, the part outside the bar shows: two strips, two draw calls.
    clear();
    t->setReverseDirection(true);
    // This builds the vertices that the change of direction dropped. The bar now leaves columns 10
    // to 40 empty and the strip from 41 to 109 shows; the left strip has no width but still costs
    // a draw call.
    t->setPercentage(31);
    const std::uint32_t before = glDrawCount;
    t->visit();
    EXPECT_EQ(glDrawCount - before, 2u);
    EXPECT_EQ(pixel(20, 50), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(45, 50), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel(109, 50), (Pixel{255, 255, 255, 255}));
}

TEST_F(ProgressTimerTest, ProgressToMovesTheRealTimerFrameByFrame) {
    ZTProgressTimer* t = timer(kZTProgressTimerTypeBar, {0, 0.5f}, {1, 0});
    t->setPercentage(100);  // full: the action animates again from empty
    Ref<ZTActionManager> manager = ztMake<ZTActionManager>(ZT_INIT(init));
    manager->addAction(ZTProgressTo::actionWithDuration(0.5f, 60.0f), t, false);
    std::vector<float> percentages;
    std::vector<float> barEnds;
    // Starts the action at time 0. After that, each 0.125 s of the 0.5 s moves it by 60 / 4 = 15.
    manager->update(0.0f);
    for (int frame = 0; frame < 5; ++frame) {
        manager->update(0.125f);
        percentages.push_back(t->percentage());
        // Vertex 2 is the top right corner of the bar, the end that moves.
        barEnds.push_back(t->vertexData()[2].vertices.x / 100.0f);
    }
    // The fourth frame completes the 0.5 s; the fifth finds the action finished and the percentage
    // still at 60.
    const std::vector<float> expected = {15, 30, 45, 60, 60};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(percentages[i], expected[i], 1e-3) << "frame " << i;
        EXPECT_NEAR(barEnds[i], expected[i] / 100.0f, 1e-3) << "frame " << i;
    }
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t), 0u);

    // From-to, reversed, runs back over the same timer.
    manager->addAction(ZTProgressFromTo::actionWithDuration(0.25f, 20, 80)->reverse(), t, false);
    // Reversing 20 to 80 gives 80 to 20, and an update by 0 already applies the starting value.
    manager->update(0.0f);
    EXPECT_NEAR(t->percentage(), 80, 1e-3);
    manager->update(0.25f);
    EXPECT_NEAR(t->percentage(), 20, 1e-3);
}

}  // namespace
