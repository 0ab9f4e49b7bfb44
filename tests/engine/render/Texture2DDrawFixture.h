#pragma once
// Texture tests draw into a 256x256 RGBA8888 framebuffer texture, cleared to
// transparent black, with the 2D projection of that many pixels and blending
// off, and read the drawn pixels back: what a texture holds is what it draws.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/OffscreenTarget.h"

namespace texturetest {

using Bytes = std::vector<std::uint8_t>;

// An n-bit channel value as an 8-bit framebuffer holds it after sampling.
inline int expand(unsigned value, unsigned bits) {
    const double max = double((1u << bits) - 1);
    return int(std::lround(double(value) * 255.0 / max));
}

// The first differing pixel of two top-down RGBA pictures of `width` columns
// (each channel within `tolerance`), or "" when they agree.
inline std::string firstDifference(const Bytes& actual, const Bytes& expected, int width, int tolerance = 0) {
    if (actual.size() != expected.size())
        return fmt::format("sizes differ: {} and {} bytes", actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(int(actual[i + c]) - int(expected[i + c])) > tolerance) {
                const std::size_t pixel = i / 4;
                return fmt::format("pixel ({}, {}) is ({}, {}, {}, {}), expected ({}, {}, {}, {})", pixel % width,
                                   pixel / width, actual[i], actual[i + 1], actual[i + 2], actual[i + 3], expected[i],
                                   expected[i + 1], expected[i + 2], expected[i + 3]);
            }
        }
    }
    return "";
}

class TextureDrawTest : public ::testing::Test {
protected:
    static constexpr int kSize = 256;

    void SetUp() override {
        target_ = std::make_unique<OffscreenTarget>(kSize);
        ASSERT_TRUE(target_->isComplete());
        glStateBlendFunc(GL_ONE, GL_ZERO);  // blending off: the texel itself lands
        clear();
    }

    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        target_.reset();
    }

    static void clear() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The pixels of the framebuffer rectangle (x, y, width, height), GL
    // coordinates, as rows top-down.
    static Bytes read(int x, int y, int width, int height) {
        return OffscreenTarget::read(x, y, width, height);
    }

    // Draws the picture of `texture` at the origin with nearest filtering (one
    // framebuffer pixel per texel) and answers it, rows top-down.
    static Bytes drawAndRead(ZTTexture2D* texture) {
        clear();
        texture->setAliasTexParameters();
        texture->drawAtPoint(CGPoint{0, 0});
        const CGSize size = texture->contentSizeInPixels();
        return read(0, 0, int(size.width), int(size.height));
    }

    std::unique_ptr<OffscreenTarget> target_;
};

}  // namespace texturetest
