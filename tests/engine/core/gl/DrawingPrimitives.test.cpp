/*
 * Draws points into a 64-pixel offscreen target and reads the pixels back, to check the current
 * colour, the scaled point size and the shader program that is fetched on first use. The fixture
 * clears to transparent black, so a non-zero alpha byte marks a drawn pixel, and its teardown
 * resets the global drawing state for the next test. The profiler test at the end uses no GL and
 * works on one shared profiler, which it leaves empty.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/gl/ZTDrawingPrimitives.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/support/ZTProfiling.h"
#include "tests/support/OffscreenTarget.h"

namespace {

class DrawingPrimitivesTest : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = std::make_unique<OffscreenTarget>(64);
        ASSERT_TRUE(target_->isComplete());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // One and zero make the source replace the target, so the bytes read back are exactly the
        // colour that was set.
        glStateBlendFunc(GL_ONE, GL_ZERO);
    }
    void TearDown() override {
        drawColor4B(255, 255, 255, 255);
        drawPointSize(1);
        drawPrimitivesFree();
        ZTShaderCache::purgeSharedShaderCache();
        target_.reset();
    }
    // The width of the run of drawn pixels through (x, y) along the row.
    static int runWidth(int y) {
        const std::vector<std::uint8_t> row = OffscreenTarget::read(0, y, 64, 1);
        int n = 0;
        // A pixel takes four bytes, so x * 4 + 3 is the alpha of pixel x. Gaps are not noticed:
        // all drawn pixels of the row are counted.
        for (int x = 0; x < 64; ++x) n += row[std::size_t(x) * 4 + 3] ? 1 : 0;
        return n;
    }
    std::unique_ptr<OffscreenTarget> target_;
};

TEST_F(DrawingPrimitivesTest, ColourAndSizeAreTheCurrentOnes) {
    drawColor4B(255, 128, 0, 255);
    const ztColor4F c = drawPrimitivesColor();
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.g, 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);

    // The scale counts when the size is set, not when the point is drawn: 3 * 2 stays 6 after the
    // factor is back at 1.
    ztSetContentScaleFactor(2.0f);
    drawPointSize(3);
    ztSetContentScaleFactor(1.0f);
    EXPECT_EQ(drawPrimitivesPointSize(), 6.0f);
    drawPoint(CGPointMake(20.5f, 20.5f));
    EXPECT_EQ(runWidth(20), 6) << "a point 6 pixels wide";
    const std::vector<std::uint8_t> p = OffscreenTarget::read(20, 20, 1, 1);
    EXPECT_EQ(std::vector<int>(p.begin(), p.end()), (std::vector<int>{255, 128, 0, 255}));
}

TEST_F(DrawingPrimitivesTest, AnEmptyListStillCountsADrawCallAndFreeingFetchesTheProgramAgain) {
    const std::uint32_t before = glDrawCount;
    drawPoints(nullptr, 0);
    EXPECT_EQ(glDrawCount - before, 1u);
    EXPECT_TRUE(drawPrimitivesInitialized());

    drawPrimitivesFree();
    EXPECT_FALSE(drawPrimitivesInitialized());
    ZTShaderCache::purgeSharedShaderCache();  // a new program object comes next
    const CGPoint points[] = {{5.5f, 5.5f}, {9.5f, 9.5f}};
    drawPoints(points, 2);
    EXPECT_TRUE(drawPrimitivesInitialized());
    EXPECT_EQ(OffscreenTarget::read(9, 9, 1, 1)[3], 255) << "drawn with the program fetched anew";
}

TEST(ProfilingTest, AFreshTimerDescribesItselfAndANameHoldsOneTimer) {
    ZTProfiler* profiler = ZTProfiler::sharedProfiler();
    EXPECT_EQ(profiler, ZTProfiler::sharedProfiler());
    ZTProfilingTimer* first = profiler->createAndAddTimerWithName("x");
    EXPECT_EQ(first->description(),
              "x ::\tavg: 0.000000ms,\tmin: 10000.000000ms,\tmax: 0.000000ms,\ttotal: 0.00s,\tnr calls: 0");
    // The map now holds the second timer under "x" and no longer the first, so the first pointer
    // must not be used from here on.
    ZTProfilingTimer* second = profiler->createAndAddTimerWithName("x");
    ASSERT_EQ(profiler->activeTimers().size(), 1u);
    EXPECT_EQ(profiler->activeTimers().at("x").get(), second);
    second->numberOfCalls = 3;
    second->reset();
    EXPECT_EQ(second->numberOfCalls, 0u);
    profiler->createAndAddTimerWithName("y");
    profiler->releaseTimer("x");
    EXPECT_EQ(profiler->activeTimers().count("x"), 0u);
    profiler->releaseAllTimers();
    EXPECT_TRUE(profiler->activeTimers().empty());
}

}  // namespace
