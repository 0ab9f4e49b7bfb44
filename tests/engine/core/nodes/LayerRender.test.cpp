/*
 * Draws layers for real and reads pixels back, covering blending, edges, gradients, draw order and
 * parent transforms. A test clears the offscreen target to blue, visits a layer and compares
 * chosen pixels with colours worked out by hand; some also compare the global draw counter before
 * and after. Pixel rows count from the bottom, like layer positions, so layer coordinates can be
 * used as pixel coordinates.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/nodes/ZTLayer.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/OffscreenTarget.h"

namespace {

// Target and window share this size, so one point is one pixel.
constexpr int kSize = 64;

using LayerPixel = std::array<int, 4>;

std::string show(const LayerPixel& p) { return fmt::format("({}, {}, {}, {})", p[0], p[1], p[2], p[3]); }

// Layers draw into a 64x64 texture framebuffer cleared to opaque blue, with
// the 2D projection of a 64x64-point window set on the matrix stacks.
class LayerRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = std::make_unique<OffscreenTarget>(kSize);
        ASSERT_TRUE(target_->isComplete());
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void TearDown() override {
        // GL keeps an error flag until it is read, so this one check covers the calls made by the
        // whole test. It runs before the target is freed.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        target_.reset();
    }

    static LayerPixel pixel(int x, int y) {
        std::uint8_t rgba[4] = {0, 0, 0, 0};
        // A non-fatal check, because GoogleTest's fatal ones need a function that returns void. A
        // failed read leaves the zeros set above.
        EXPECT_TRUE(readPixelRGBA(x, y, rgba));
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    static void expectPixel(int x, int y, LayerPixel expected, int tolerance = 2) {
        const LayerPixel actual = pixel(x, y);
        bool near = true;
        // Only red, green and blue are compared. Expected values are therefore written with three
        // numbers, and the fourth defaults to 0.
        for (int i = 0; i < 3; ++i) near = near && std::abs(actual[i] - expected[i]) <= tolerance;
        EXPECT_TRUE(near) << "pixel (" << x << ", " << y << ") is " << show(actual) << ", expected about "
                          << show(expected);
    }

    // Keeps the layers alive while the tests use them through plain pointers.
    ZTAutoreleaseScope pool_;
    std::unique_ptr<OffscreenTarget> target_;
};

TEST_F(LayerRenderTest, AColourLayerBlendsWithStraightAlpha) {
    ZTLayerColor* layer = ZTLayerColor::layerWithColor(ztColor4B{255, 0, 0, 128}, kSize, kSize);
    // The counter keeps running across tests, so only the difference means anything.
    const std::uint32_t draws = glDrawCount;
    layer->visit();
    EXPECT_EQ(glDrawCount, draws + 1);
    // red x 128/255 over blue x (1 - 128/255); premultiplied blending would give full red.
    expectPixel(1, 1, {128, 0, 127});
    expectPixel(62, 62, {128, 0, 127});
}

TEST_F(LayerRenderTest, AColourLayerFillsExactlyItsRectangle) {
    ZTLayerColor* layer = ZTLayerColor::layerWithColor(ztColor4B{255, 0, 0, 255}, 32, 16);
    layer->setPosition(CGPointMake(16, 8));  // the bottom-left corner: layers ignore the anchor for position
    layer->visit();
    // The rectangle covers x 16 to 47 and y 8 to 23. Two probes sit on its opposite inner corners,
    // and the other four lie one pixel outside the left, right, top and bottom edges.
    expectPixel(16, 8, {255, 0, 0});
    expectPixel(47, 23, {255, 0, 0});
    expectPixel(15, 8, {0, 0, 255});
    expectPixel(48, 23, {0, 0, 255});
    expectPixel(16, 24, {0, 0, 255});
    expectPixel(16, 7, {0, 0, 255});
}

TEST_F(LayerRenderTest, GradientsRunFromTheStartColourAlongTheirVector) {
    struct Case {
        const char* what;
        CGPoint vector;
        // Samples: point, expected colour.
        std::vector<std::pair<std::array<int, 2>, LayerPixel>> samples;
    };
    // A pixel centre at distance d from the start edge gets 255 x (1 - (d + 0.5) / 64) of red.
    const std::vector<Case> cases = {
        {"downwards (the default): red on top",
         {0, -1},
         {{{10, 63}, {253, 0, 2}}, {{10, 0}, {2, 0, 253}}, {{10, 32}, {129, 0, 126}}}},
        {"to the right: red on the left", {1, 0}, {{{0, 10}, {253, 0, 2}}, {{63, 10}, {2, 0, 253}}}},
        {"upwards: red at the bottom", {0, 1}, {{{10, 0}, {253, 0, 2}}, {{10, 63}, {2, 0, 253}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wipes the previous case's gradient, so that a layer that draws nothing cannot pass on
        // old pixels.
        glClear(GL_COLOR_BUFFER_BIT);
        ZTLayerGradient* layer =
            ZTLayerGradient::layerWithColor(ztColor4B{255, 0, 0, 255}, ztColor4B{0, 0, 255, 255}, c.vector);
        // The factory takes no size, and the samples assume a ramp of exactly 64 pixels.
        layer->setContentSize(CGSizeMake(kSize, kSize));
        layer->visit();
        // For the downward case, pixel row 32 is d = 31 from the top: 255 x (1 - 31.5 / 64) =
        // 129.5 of red, and the rest, 125.5, is blue.
        for (const auto& [at, colour] : c.samples) expectPixel(at[0], at[1], colour, 3);
    }
}

TEST_F(LayerRenderTest, ChildrenWithNegativeZAreDrawnBeneathTheirParent) {
    for (int z : {-1, 1}) {
        SCOPED_TRACE(fmt::format("child z {}", z));
        glClear(GL_COLOR_BUFFER_BIT);
        ZTLayerColor* parent = ZTLayerColor::layerWithColor(ztColor4B{0, 255, 0, 255}, kSize, kSize);
        ZTLayerColor* child = ZTLayerColor::layerWithColor(ztColor4B{255, 0, 0, 255}, 16, 16);
        child->setPosition(CGPointMake(8, 8));
        parent->addChild(child, z);
        const std::uint32_t draws = glDrawCount;
        parent->visit();
        // Two draws in both cases: the child beneath is drawn too and then covered by the opaque
        // parent, not skipped.
        EXPECT_EQ(glDrawCount, draws + 2);
        // This pixel lies where both layers overlap, so it shows which was drawn last. The one at
        // (40, 40) belongs to the parent alone.
        expectPixel(10, 10, z < 0 ? LayerPixel{0, 255, 0} : LayerPixel{255, 0, 0});
        expectPixel(40, 40, {0, 255, 0});
    }
}

TEST_F(LayerRenderTest, ALayerIsDrawnInItsParentsSpace) {
    // Fully transparent, so the parent leaves the blue background as it is and only the child
    // shows where the parent's transform puts it.
    ZTLayerColor* parent = ZTLayerColor::layerWithColor(ztColor4B{0, 0, 0, 0}, 32, 32);
    parent->setPosition(CGPointMake(32, 0));
    parent->setScale(0.5f);  // about the anchor at the centre: covers (40, 8) to (56, 24)
    ZTLayerColor* child = ZTLayerColor::layerWithColor(ztColor4B{255, 255, 0, 255}, 32, 32);
    parent->addChild(child);
    parent->visit();
    // The parent's centre is (32 + 16, 0 + 16) = (48, 16), and half of its 32 points leaves 8 on
    // each side. The probes test the first and last pixels inside and the nearest ones outside.
    expectPixel(40, 8, {255, 255, 0});
    expectPixel(55, 23, {255, 255, 0});
    expectPixel(39, 8, {0, 0, 255});
    expectPixel(56, 24, {0, 0, 255});
}

}  // namespace
