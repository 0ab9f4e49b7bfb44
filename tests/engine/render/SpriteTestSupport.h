#pragma once
// Sprite tests draw into a 256x256 RGBA8888 framebuffer texture cleared to
// transparent black, with the 2D projection of that many points (content
// scale 1) and the engine's premultiplied blending, and read pixels back. The
// test sheets are the generator's (resources/gamedata/art/sheets.json, under
// "test/" in the built package); ExpectedFrame describes what each of their
// frames holds, as tools/assetgen/SheetGenerator.h draws it: a box of its
// colour with a darker border and a mark of the inverted colour in its
// top-left corner, trimmed margins transparent.
//
// Every case leaves the shared sprite-frame, animation and texture caches empty.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/OffscreenTarget.h"

namespace spritetest {

using Pixel = std::array<int, 4>;
using Bytes = std::vector<std::uint8_t>;

inline std::string show(const Pixel& p) { return fmt::format("({}, {}, {}, {})", p[0], p[1], p[2], p[3]); }

// A frame of the test sheets as the manifest declares it.
struct ExpectedFrame {
    const char* sheet;
    const char* name;
    int width, height;                               // untrimmed
    int trimLeft, trimTop, trimRight, trimBottom;    // cut away
    bool rotated;
    Pixel colour;

    int storedWidth() const { return width - trimLeft - trimRight; }
    int storedHeight() const { return height - trimTop - trimBottom; }

    // The untrimmed box as it shows on screen, rows top-down, RGBA;
    // transparent where trimmed. flipX / flipY mirror it.
    Bytes box(bool flipX = false, bool flipY = false) const {
        const int w = storedWidth(), h = storedHeight();
        const int shorter = std::min(w, h);
        const int border = shorter >= 24 ? 2 : shorter >= 3 ? 1 : 0;
        const int mark = std::max(1, shorter / 5);
        const Pixel darker{colour[0] / 2, colour[1] / 2, colour[2] / 2, 255};
        const Pixel inverted{255 - colour[0], 255 - colour[1], 255 - colour[2], 255};
        Bytes out(std::size_t(width) * height * 4, 0);
        for (int v = 0; v < h; ++v) {
            for (int u = 0; u < w; ++u) {
                Pixel p = colour;
                if (u < border || v < border || u >= w - border || v >= h - border) p = darker;
                else if (u < border + mark && v < border + mark && w >= 2 * border + mark && h >= 2 * border + mark)
                    p = inverted;
                int x = trimLeft + u, y = trimTop + v;
                if (flipX) x = width - 1 - x;
                if (flipY) y = height - 1 - y;
                std::copy(p.begin(), p.end(), out.begin() + (std::ptrdiff_t(y) * width + x) * 4);
            }
        }
        return out;
    }
};

inline const std::vector<ExpectedFrame>& testFrames() {
    static const std::vector<ExpectedFrame> frames = {
        {"test/Format0_Sheet.plist", "F0_Red", 24, 16, 0, 0, 0, 0, false, {220, 40, 40, 255}},
        {"test/Format0_Sheet.plist", "F0_Trim", 40, 30, 6, 2, 2, 8, false, {40, 180, 60, 255}},
        {"test/Format1_Sheet.plist", "F1_Blue", 20, 20, 0, 0, 0, 0, false, {40, 60, 220, 255}},
        {"test/Format1_Sheet.plist", "F1_Trim", 36, 28, 4, 4, 0, 2, false, {200, 120, 40, 255}},
        {"test/Format2_Sheet.plist", "F2_Plain", 30, 18, 0, 0, 0, 0, false, {200, 200, 40, 255}},
        {"test/Format2_Sheet.plist", "F2_Rotated", 40, 20, 0, 0, 0, 0, true, {180, 60, 200, 255}},
        {"test/Format2_Sheet.plist", "F2_RotatedTrim", 44, 32, 3, 0, 1, 4, true, {60, 200, 200, 255}},
        {"test/Format2_Sheet.plist", "F2_HalfOffset", 21, 10, 1, 0, 0, 0, false, {250, 250, 250, 255}},
        {"test/Format3_Sheet.plist", "F3_Plain", 24, 24, 0, 0, 0, 0, false, {250, 140, 30, 255}},
        {"test/Format3_Sheet.plist", "F3_Rotated", 32, 16, 0, 0, 0, 0, true, {90, 90, 250, 255}},
        {"test/Format3_Sheet.plist", "F3_Trim", 30, 30, 5, 5, 5, 5, false, {120, 220, 120, 255}},
        {"test/Format3_Sheet.plist", "F3_RotatedTrim", 36, 24, 0, 2, 6, 0, true, {230, 90, 150, 255}},
    };
    return frames;
}

inline const ExpectedFrame& testFrame(const std::string& name) {
    for (const ExpectedFrame& f : testFrames())
        if (name == f.name) return f;
    throw std::runtime_error("no test frame " + name);
}

// The first differing pixel of two top-down RGBA pictures (each channel within
// `tolerance`), or "" when they agree.
inline std::string firstDifference(const Bytes& actual, const Bytes& expected, int width, int tolerance = 0) {
    if (actual.size() != expected.size())
        return fmt::format("sizes differ: {} and {} bytes", actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(int(actual[i + c]) - int(expected[i + c])) > tolerance) {
                const std::size_t pixel = i / 4;
                return fmt::format("pixel ({}, {}) from the top left is ({}, {}, {}, {}), expected ({}, {}, {}, {})",
                                   pixel % width, pixel / width, actual[i], actual[i + 1], actual[i + 2],
                                   actual[i + 3], expected[i], expected[i + 1], expected[i + 2], expected[i + 3]);
            }
        }
    }
    return "";
}

// Empties the shared caches of sprite frames, animations and textures.
inline void purgeRenderCaches() {
    ZTAnimationCache::purgeSharedAnimationCache();
    ZTSpriteFrameCache::purgeSharedSpriteFrameCache();
    ZTTextureCache::purgeSharedTextureCache();
}

class SpriteDrawTest : public ::testing::Test {
protected:
    static constexpr int kSize = 256;

    void SetUp() override {
        target_ = std::make_unique<OffscreenTarget>(kSize);
        ASSERT_TRUE(target_->isComplete());
        glStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        clear();
    }

    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        pool_.reset();
        purgeRenderCaches();
        target_.reset();
    }

    static void clear() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The pixels of the rectangle (x, y, width, height), GL coordinates, rows top-down.
    static Bytes read(int x, int y, int width, int height) {
        return OffscreenTarget::read(x, y, width, height);
    }

    static Pixel pixel(int x, int y) {
        const Bytes b = read(x, y, 1, 1);
        return {b[0], b[1], b[2], b[3]};
    }

    std::unique_ptr<ZTAutoreleaseScope> pool_ = std::make_unique<ZTAutoreleaseScope>();
    std::unique_ptr<OffscreenTarget> target_;
};

}  // namespace spritetest
