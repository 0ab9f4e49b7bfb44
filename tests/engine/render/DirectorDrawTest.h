#pragma once
// Drawing tests of nodes that use the director's window: the shared director
// with a 256x256-point view on the test surface and the 2D projection, so the
// window and the 256x256 offscreen target agree (what a render texture's begin
// and end rely on). Helpers make textures of given pixels and read a render
// texture's content. Every case ends the director again.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "platform/image/Image.h"
#include "tests/engine/render/SpriteTestSupport.h"

namespace drawtest {

using spritetest::Bytes;
using spritetest::Pixel;

class DirectorDrawTest : public spritetest::SpriteDrawTest {
protected:
    void SetUp() override {
        director_ = ZTDirector::sharedDirector();
        view_ = ZTGLView::viewWithFrame(CGRectMake(0, 0, kSize, kSize), &testGLSurface(), kEAGLColorFormatRGBA8,
                                        GL_DEPTH24_STENCIL8_OES, false, nullptr, false, 0);
        ASSERT_TRUE(view_);
        director_->setView(view_);
        director_->setProjection(kZTDirectorProjection2D);
        SpriteDrawTest::SetUp();
    }

    void TearDown() override {
        SpriteDrawTest::TearDown();
        director_->setContentScaleFactor(1.0f);
        director_->end();
        view_ = nullptr;
        ZTPoolManager::current().drainAll();
    }

    // A texture of w x h pixels (rows top-down) whose pixel (x, y) from the top
    // left is colourAt(x, y), premultiplied RGBA.
    static Ref<ZTTexture2D> textureOf(unsigned w, unsigned h, const std::function<Pixel(int, int)>& colourAt) {
        std::vector<std::uint8_t> data(std::size_t(w) * h * 4);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                const Pixel p = colourAt(int(x), int(y));
                for (int c = 0; c < 4; ++c) data[(std::size_t(y) * w + x) * 4 + std::size_t(c)] = std::uint8_t(p[c]);
            }
        return ztMake<ZTTexture2D>(ZT_INIT(initWithData, data.data(), kZTPixelFormatRGBA8888, w, h,
                                           CGSizeMake(float(w), float(h))));
    }

    // A sprite of a solid texture, bottom-left corner at (x, y).
    static ZTSprite* solidSprite(unsigned w, unsigned h, Pixel colour, float x, float y) {
        Ref<ZTTexture2D> texture = textureOf(w, h, [&](int, int) { return colour; });
        ZTSprite* sprite = ZTSprite::spriteWithTexture(texture.get());
        sprite->setAnchorPoint(CGPointZero);
        sprite->setPosition(CGPointMake(x, y));
        return sprite;
    }

    // The pixel (x, y) from the top left of an image.
    static Pixel at(const platform::Image& image, int x, int y) {
        const std::uint8_t* p = image.pixels().data() + (std::size_t(y) * std::size_t(image.width()) + std::size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    ZTDirector* director_ = nullptr;
    Ref<ZTGLView> view_;
};

}  // namespace drawtest
