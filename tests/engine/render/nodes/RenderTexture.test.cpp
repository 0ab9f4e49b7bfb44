/*
 * Draws sprites into off-screen textures and checks their sizes, their pixels, their place on
 * screen and the files saved from them. One helper stamps a two-coloured label into a render
 * texture between beginWithClear and end; the tests then read the picture back as an image, with
 * row 0 at the top, or show it and read the screen, where y runs upwards. The file fixture adds a
 * temporary data root. Content scale, device facts, clear colour and data root outlive a test, so
 * they are reset after use.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "platform/fs/Folders.h"
#include "platform/image/Image.h"
#include "tests/engine/render/DirectorDrawTest.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace drawtest;

class RenderTextureTest : public DirectorDrawTest {
protected:
    void TearDown() override {
        // A failed ASSERT leaves the test body early but TearDown still runs, so the device facts
        // set by the size test cannot reach later tests.
        ZTTexture2D::setDeviceFactsOverride(nullptr);
        DirectorDrawTest::TearDown();
    }

    // A 10x10 "label": its top half white, its bottom half yellow (both red
    // when tinted red), so that an upside-down picture shows.
    static Ref<ZTTexture2D> labelTexture() {
        return textureOf(10, 10,
                         [](int, int y) { return y < 5 ? Pixel{255, 255, 255, 255} : Pixel{255, 255, 0, 255}; });
    }

    // The outline of the game's outlined text: the label drawn eight times
    // around its place in the outline colour, then once itself on top.
    static ZTRenderTexture* outlined(ZTTexture2D* label) {
        ZTRenderTexture* rt = ZTRenderTexture::renderTextureWithWidth(14, 14);
        EXPECT_TRUE(rt);
        ZTSprite* sprite = ZTSprite::spriteWithTexture(label);
        // With the anchor at zero a position names the lower-left corner, so the label at (2, 2)
        // covers 2 to 12 on both axes.
        sprite->setAnchorPoint(CGPointZero);
        rt->beginWithClear(0, 0, 0, 0);
        // The tint multiplies the texture's colours. White and yellow both have full red, so both
        // halves turn into the same pure red.
        sprite->setColor(ztColor3B{255, 0, 0});
        const std::array<std::array<int, 2>, 8> around = {
            {{2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}, {-2, -2}, {0, -2}, {2, -2}}};
        for (const auto& d : around) {
            // The corners land on 0, 2 or 4. The label covers 0 to 10 when stamped at (0, 0) and 4
            // to 14 at (4, 4), so the eight stamps together reach every edge of the 14-pixel
            // texture.
            sprite->setPosition(CGPointMake(2.0f + float(d[0]), 2.0f + float(d[1])));
            sprite->visit();
        }
        // White leaves the texture's own colours alone. This stamp must come last, since the red
        // ones cover the middle too.
        sprite->setColor(ztColor3B{255, 255, 255});
        sprite->setPosition(CGPointMake(2, 2));
        sprite->visit();
        rt->end();
        return rt;
    }
};

// Sizes are given in points. They are multiplied by the content scale, rounded up to powers of two
// when npot is false, and then held against maxTextureSize: 100 by 50 at scale 2 is 200 by 100
// pixels of content in a 256 by 128 texture.
TEST_F(RenderTextureTest, SizesFollowTheContentScaleAndNPOTAndRefuseWhatNoTextureHolds) {
    struct Case {
        int w, h;
        float scale;
        bool npot;
        std::int32_t maxTextureSize;
        bool made;
        unsigned pixelsWide, pixelsHigh;
        CGSize contentInPixels;
    };
    const std::vector<Case> cases = {
        {100, 50, 2.0f, false, 2048, true, 256, 128, CGSizeMake(200, 100)},
        {100, 50, 1.0f, true, 2048, true, 100, 50, CGSizeMake(100, 50)},
        {1025, 10, 1.0f, false, 2048, true, 2048, 16, CGSizeMake(1025, 10)},
        {0, 10, 1.0f, true, 2048, false, 0, 0, CGSizeZero},
        {10, -1, 1.0f, true, 2048, false, 0, 0, CGSizeZero},
        {2049, 10, 1.0f, true, 2048, false, 0, 0, CGSizeZero},
        {1025, 10, 2.0f, true, 2048, false, 0, 0, CGSizeZero},   // 2050 pixels wide
        {1025, 10, 1.0f, false, 1024, false, 0, 0, CGSizeZero},  // rounded up to 2048
    };
    for (const Case& c : cases) {
        const ZTTextureDeviceFacts facts{0x0600, c.npot, c.maxTextureSize};
        ZTTexture2D::setDeviceFactsOverride(&facts);
        ztSetContentScaleFactor(c.scale);
        ZTRenderTexture* rt = ZTRenderTexture::renderTextureWithWidth(c.w, c.h);
        // Put back before the ASSERT, which returns on failure and would leave the scale changed
        // for later tests.
        ztSetContentScaleFactor(1.0f);
        ASSERT_EQ(rt != nullptr, c.made) << c.w << "x" << c.h << " at scale " << c.scale;
        if (!rt) continue;
        EXPECT_EQ(rt->texture()->pixelsWide(), c.pixelsWide);
        EXPECT_EQ(rt->texture()->pixelsHigh(), c.pixelsHigh);
        EXPECT_EQ(rt->texture()->contentSizeInPixels(), c.contentInPixels);
        // The content size is in points, so it is compared with the scale in force again: 200
        // pixels at scale 2 are 100 points.
        ztSetContentScaleFactor(c.scale);
        EXPECT_EQ(rt->contentSize(), CGSizeMake(float(c.w), float(c.h)));
        ztSetContentScaleFactor(1.0f);
        rt->setContentSize(CGSizeMake(10, 10));
        EXPECT_EQ(rt->texture()->contentSizeInPixels(), c.contentInPixels) << "the size follows the texture";
    }
}

TEST_F(RenderTextureTest, OpacityReachesTheSpriteAndTheSpriteShowsTheTextureUpright) {
    ZTRenderTexture* rt = ZTRenderTexture::renderTextureWithWidth(20, 20);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->sprite()->parent(), rt);
    // An OpenGL framebuffer starts with its bottom row, so the sprite is mirrored vertically to
    // show the picture upright.
    EXPECT_EQ(rt->sprite()->scaleY(), -1.0f);
    EXPECT_EQ(rt->autoDraw(), false);
    EXPECT_EQ(rt->clearFlags(), 0u);
    rt->setOpacity(128);
    EXPECT_EQ(rt->sprite()->opacity(), 128);
    EXPECT_EQ(rt->opacity(), 128);
}

TEST_F(RenderTextureTest, ClearFillsTheTextureAndLeavesTheClearColourAsItWas) {
    ZTRenderTexture* rt = ZTRenderTexture::renderTextureWithWidth(8, 8);
    ASSERT_TRUE(rt);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    rt->clear(1, 0, 0, 1);
    GLfloat colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));

    const platform::Image image = rt->getUIImage();
    ASSERT_EQ(image.width(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(at(image, x, y), (Pixel{255, 0, 0, 255})) << x << ", " << y;
    // The framebuffer and viewport in force before are back.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Element 2 is the width. A value of 8 would mean that clear or getUIImage had left the
    // texture's viewport in force.
    EXPECT_EQ(viewport[2], kSize);
    glClearColor(0, 0, 0, 0);
}

TEST_F(RenderTextureTest, AnOutlinedLabelReadsBackWithItsOutlineAndShowsUprightOnScreen) {
    Ref<ZTTexture2D> label = labelTexture();
    ZTRenderTexture* rt = outlined(label.get());

    const platform::Image image = rt->getUIImage();
    ASSERT_EQ(image.width(), 14);
    ASSERT_EQ(image.height(), 14);
    // The label begins at row 2 and its first five rows are white, so rows 2 to 6 are white and 7
    // to 11 yellow. A flipped read-back would swap them.
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 14; ++x) {
            Pixel expected{255, 0, 0, 255};  // outline all round, two pixels wide
            if (x >= 2 && x < 12 && y >= 2 && y < 12)
                expected = y < 7 ? Pixel{255, 255, 255, 255} : Pixel{255, 255, 0, 255};
            ASSERT_EQ(at(image, x, y), expected) << x << ", " << y << " from the top left";
        }
    }

    // On screen the render texture's picture is centred on its position and upright.
    rt->setPosition(CGPointMake(100, 100));
    // Centred on 100, the 14 pixels cover 93 to 106 on each axis. The label inside covers 95 to
    // 104, white from 100 upwards and yellow below, and 92 is the first column outside.
    rt->visit();
    EXPECT_EQ(pixel(93, 106), (Pixel{255, 0, 0, 255}));    // top-left outline
    EXPECT_EQ(pixel(100, 103), (Pixel{255, 255, 255, 255}));  // upper half of the label
    EXPECT_EQ(pixel(100, 96), (Pixel{255, 255, 0, 255}));    // lower half
    EXPECT_EQ(pixel(92, 100), (Pixel{0, 0, 0, 0}));          // nothing outside
    // Opacity set on the render texture fades what it shows.
    clear();
    rt->setOpacity(0);
    rt->visit();
    EXPECT_EQ(pixel(100, 103), (Pixel{0, 0, 0, 0}));
}

TEST_F(RenderTextureTest, ChildrenOtherThanTheSpriteAreDrawnIntoTheTextureOnlyWithAutoDraw) {
    ZTRenderTexture* rt = ZTRenderTexture::renderTextureWithWidth(16, 16);
    ASSERT_TRUE(rt);
    rt->addChild(solidSprite(4, 4, Pixel{0, 255, 0, 255}, 0, 0));
    rt->setPosition(CGPointMake(50, 50));
    rt->visit();
    EXPECT_EQ(pixel(42, 42), (Pixel{0, 0, 0, 0})) << "a child is never drawn on screen";
    // The child sits at the bottom left, which is column 0 of the last row, 15, in an image read
    // from the top.
    EXPECT_EQ(at(rt->getUIImage(), 0, 15), (Pixel{0, 0, 0, 0}));

    rt->setAutoDraw(true);
    // The flags are 0 by default, and without the colour bit the blue would not be used. The clear
    // comes before the children, so the green square survives in its corner.
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);
    rt->setClearColor(ztColor4F{0, 0, 1, 1});
    rt->visit();
    const platform::Image image = rt->getUIImage();
    EXPECT_EQ(at(image, 0, 15), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(at(image, 8, 8), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixel(42, 42), (Pixel{0, 0, 0, 0})) << "drawn into the texture, not on screen";
}

class RenderTextureFileTest : public RenderTextureTest {
protected:
    void SetUp() override {
        RenderTextureTest::SetUp();
        savedRoot_ = platform::dataRoot();
        platform::setDataRoot(folder_.path());
    }
    void TearDown() override {
        // The fixture object is destroyed after TearDown, so the old root is in force again before
        // folder_ goes.
        platform::setDataRoot(savedRoot_);
        RenderTextureTest::TearDown();
    }

    // A picture with every alpha from transparent to opaque.
    ZTRenderTexture* softPicture() {
        Ref<ZTTexture2D> soft = textureOf(16, 16, [](int x, int y) {
            // Over the 256 pixels this runs through 0 to 255, each value once.
            const int a = (x * 16 + y) % 256;
            // A premultiplied colour may not exceed its alpha, and these fractions keep to that:
            // alpha 200 gives 150, 100 and 200.
            return Pixel{a * 3 / 4, a / 2, a, a};  // premultiplied
        });
        ZTRenderTexture* rt = ZTRenderTexture::renderTextureWithWidth(16, 16);
        ZTSprite* sprite = ZTSprite::spriteWithTexture(soft.get());
        sprite->setBlendFunc(ztBlendFunc{GL_ONE, GL_ZERO});
        sprite->setAnchorPoint(CGPointZero);
        rt->beginWithClear(0, 0, 0, 0);
        sprite->visit();
        rt->end();
        return rt;
    }

    TempFolder folder_;
    std::filesystem::path savedRoot_;
};

TEST_F(RenderTextureFileTest, ASavedPNGReloadsIdentical) {
    ZTRenderTexture* rt = softPicture();
    ASSERT_TRUE(rt->saveToFile("soft.png", kZTImageFormatPNG));
    const std::filesystem::path file = platform::documentsFolder() / "soft.png";
    platform::Image reloaded;
    ASSERT_TRUE(platform::readImage(file, reloaded));
    const platform::Image original = rt->getUIImage();
    ASSERT_EQ(reloaded.width(), 16);
    ASSERT_EQ(reloaded.height(), 16);
    // The file holds straight alpha; premultiplied again it is the read-back.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            Pixel p = at(reloaded, x, y);
            // Adding 127 before the division rounds to the nearest value: straight red 191 at
            // alpha 200 gives 38327 / 255 = 150, which is the red that softPicture drew there.
            for (int c = 0; c < 3; ++c) p[c] = (p[c] * p[3] + 127) / 255;
            ASSERT_EQ(p, at(original, x, y)) << x << ", " << y;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".partial"));
}

TEST_F(RenderTextureFileTest, JPEGIsTheDefaultAndOtherFormatsAndUnwritablePathsWriteNothing) {
    ZTRenderTexture* rt = softPicture();
    ASSERT_TRUE(rt->saveToFile("picture"));
    const std::filesystem::path jpeg = platform::documentsFolder() / "picture";
    std::ifstream in(jpeg, std::ios::binary);
    std::array<unsigned char, 3> magic{};
    in.read(reinterpret_cast<char*>(magic.data()), 3);
    // JPEG data begins with these three bytes. The name has no extension, so the format can only
    // come from the default.
    EXPECT_EQ(magic, (std::array<unsigned char, 3>{0xFF, 0xD8, 0xFF}));
    EXPECT_TRUE(rt->saveBuffer("older.jpg"));

    EXPECT_FALSE(rt->saveToFile("other", 2));
    EXPECT_FALSE(std::filesystem::exists(platform::documentsFolder() / "other"));

    // A folder that does not exist: nothing is left behind.
    EXPECT_FALSE(rt->saveToFile("missing/picture.png", kZTImageFormatPNG));
    EXPECT_FALSE(std::filesystem::exists(platform::documentsFolder() / "missing"));

    // A path that is a folder cannot be replaced: the folder stays and no partial file is left.
    std::filesystem::create_directories(platform::documentsFolder() / "taken");
    EXPECT_FALSE(rt->saveToFile("taken", kZTImageFormatPNG));
    EXPECT_TRUE(std::filesystem::is_directory(platform::documentsFolder() / "taken"));
    EXPECT_FALSE(std::filesystem::exists(platform::documentsFolder() / "taken.partial"));
}

}  // namespace
