/*
 * Checks how ZTTexture2D turns raw bytes, images in memory and decoded PNG or JPEG files into GL
 * textures, and how those textures draw. Tests that compare pixels build a picture, make a texture
 * through fromImage or fromData, draw it and compare the pixels read back with values computed
 * here on the CPU. The device facts, the default alpha format and the content scale factor are
 * class-wide or global state, so the fixture saves or overrides them before a test and puts them
 * back afterwards. Unusable images must give an empty Ref, while unusable pixel formats must raise
 * a ZTException.
 */
#include "engine/render/textures/ZTTexture2D.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "platform/image/Image.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"
#include "tests/engine/render/Texture2DDrawFixture.h"

namespace {

using platform::Image;
using platform::ImageAlphaInfo;
using texturetest::Bytes;
using texturetest::expand;
using texturetest::firstDifference;

constexpr std::uint32_t kOS4 = 0x04030000;  // 4.3
constexpr std::uint32_t kOS5 = 0x05010100;  // 5.1.1
constexpr std::uint32_t kOS6 = 0x06010300;  // 6.1.3

// Puts device facts and class-wide defaults in place for one test and restores them.
class Texture2DTest : public texturetest::TextureDrawTest {
protected:
    // The base fixture is set up first, then the current values are saved before setFacts or a
    // test body changes anything. Tests that don't call setFacts themselves run as 6.1.3 with
    // non-power-of-two sides allowed and a largest side of 4096.
    void SetUp() override {
        TextureDrawTest::SetUp();
        savedFormat_ = ZTTexture2D::defaultAlphaPixelFormat();
        savedScale_ = ztContentScaleFactor();
        setFacts(kOS6, true, 4096);
    }
    // Runs even when an ASSERT left the test body early, so a test may change the defaults without
    // cleaning up after itself. The base fixture goes last, mirroring SetUp.
    void TearDown() override {
        ZTTexture2D::setDeviceFactsOverride(nullptr);
        ZTTexture2D::setDefaultAlphaPixelFormat(savedFormat_);
        ztSetContentScaleFactor(savedScale_);
        TextureDrawTest::TearDown();
    }
    // Replaces the facts for the textures made after the call. Table-driven tests call it again
    // for each case, before the image is loaded.
    static void setFacts(std::uint32_t os, bool npot, std::int32_t maxSize) {
        const ZTTextureDeviceFacts facts{os, npot, maxSize};
        ZTTexture2D::setDeviceFactsOverride(&facts);
    }

    // Both members are overwritten in SetUp before a test body runs; the initial values here are
    // placeholders.
    ztPixelFormat savedFormat_ = kZTPixelFormatRGBA8888;
    float savedScale_ = 1.0f;
};

// The result is an empty Ref when the initialiser refuses the image, which is what the tests for
// oversized and malformed pictures look for. An exception from the initialiser passes through to
// the caller.
Ref<ZTTexture2D> fromImage(const Image& image, ztResolutionType resolution = kZTResolutionUnknown) {
    return ztMake<ZTTexture2D>(ZT_INIT(initWithCGImage, &image, resolution));
}

// `wide` and `high` are the sides of the texture, while `size` is the part of it the picture
// fills, in pixels. The two may differ, and the texture coordinates come from their ratio.
Ref<ZTTexture2D> fromData(const void* data, ztPixelFormat format, unsigned wide, unsigned high, CGSize size) {
    return ztMake<ZTTexture2D>(ZT_INIT(initWithData, data, format, wide, high, size));
}

// A picture whose every pixel differs: colours from the position, alpha from `alpha`.
Image patterned(int width, int height, ImageAlphaInfo info, std::uint8_t (*alpha)(int x, int y)) {
    // The width is converted to size_t before multiplying, so the product is not computed in int.
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = rgba.data() + (std::size_t(y) * width + x) * 4;
            // Sums past 255 wrap in the cast. Pixel (0, 0) gets colours 17, 200, 90, pixel (1, 0)
            // gets 40, 193, 90 and pixel (0, 1) gets 22, 231, 90, so a shifted or swapped row or
            // column shows up in the comparison.
            p[0] = std::uint8_t(17 + x * 23 + y * 5);
            p[1] = std::uint8_t(200 - x * 7 + y * 31);
            p[2] = std::uint8_t(90 + x * 3 * y);
            // Alpha goes into the fourth byte whatever `info` says, also for First and
            // NoneSkipFirst. expectedDrawing reads it from the same place.
            p[3] = alpha(x, y);
        }
    return Image::colour(width, height, info, std::move(rgba));
}

std::uint8_t opaque(int, int) { return 255; }
// Gives alphas over the whole byte range, including 0 at (0, 0). Values wrap: (7, 0) is 259 and
// becomes 3.
std::uint8_t ramp(int x, int y) { return std::uint8_t((x * 37 + y * 91) % 256); }

// Adding 127 before the division rounds to the nearest value instead of down. Colour 100 with
// alpha 37 is 3700 / 255 = 14.51 and gives 15; colour 255 gives back the alpha itself.
int premultiplied(int colour, int alpha) { return (colour * alpha + 127) / 255; }

// What a texture of `format` made from `image` draws, rows top-down: the
// picture drawn premultiplied (when `premultipliedDraw`) or opaque, or its
// coverage alone for A8, then quantised to the format.
Bytes expectedDrawing(const Image& image, ztPixelFormat format, bool premultipliedDraw) {
    const std::size_t count = std::size_t(image.width()) * image.height();
    const ImageAlphaInfo info = image.alphaInfo();
    // Straight alpha means that the colours have not been multiplied yet. Premultiplied pictures
    // must not be multiplied a second time, so they are kept apart here.
    const bool straight = info == ImageAlphaInfo::Last || info == ImageAlphaInfo::First;
    // The skip variants are left out on purpose: their fourth byte exists but carries no coverage.
    // Even where a skip-last picture is reported as premultiplied, on 4.x, it is expected to draw
    // fully opaque.
    const bool hasAlphaByte =
        straight || info == ImageAlphaInfo::PremultipliedLast || info == ImageAlphaInfo::PremultipliedFirst;
    const auto& in = image.pixels();
    // The zero fill matters for A8, whose branch writes the alpha and leaves the colours black.
    Bytes out(count * 4, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* o = out.data() + i * 4;
        if (format == kZTPixelFormatA8) {  // black, with the coverage as alpha
            // A picture without a colour space is a mask with one byte per pixel, hence the index
            // i. A coloured one has four bytes per pixel and gives its alpha byte, or 255 when it
            // has none.
            o[3] = !image.hasColorSpace() ? in[i] : (hasAlphaByte ? in[i * 4 + 3] : 255);
            continue;
        }
        const int a = premultipliedDraw && hasAlphaByte ? in[i * 4 + 3] : 255;
        int c[3];
        for (int k = 0; k < 3; ++k) c[k] = premultipliedDraw && straight ? premultiplied(in[i * 4 + k], a) : in[i * 4 + k];
        int q[4] = {c[0], c[1], c[2], a};
        switch (format) {
            case kZTPixelFormatRGB565:
                // Low bits are dropped and the rest widened to a full byte again: a channel value
                // of 200 becomes 25 in five bits and 50 in the six bits of green. There is no
                // alpha, so it draws as 255.
                q[0] = expand(unsigned(c[0]) >> 3, 5), q[1] = expand(unsigned(c[1]) >> 2, 6);
                q[2] = expand(unsigned(c[2]) >> 3, 5), q[3] = 255;
                break;
            case kZTPixelFormatRGBA4444:
                for (int k = 0; k < 3; ++k) q[k] = expand(unsigned(c[k]) >> 4, 4);
                q[3] = expand(unsigned(a) >> 4, 4);
                break;
            case kZTPixelFormatRGB5A1:
                // One bit of alpha is left, so the pixel is either fully there or gone. At alpha
                // 127 colour and alpha become 0; at 128 the colour is kept and alpha becomes 255.
                for (int k = 0; k < 3; ++k) q[k] = a >= 128 ? expand(unsigned(c[k]) >> 3, 5) : 0;
                q[3] = a >= 128 ? 255 : 0;
                break;
            // The colours keep the premultiplication they got above, though the alpha itself is
            // lost and draws as 255.
            case kZTPixelFormatRGB888: q[3] = 255; break;
            default: break;
        }
        for (int k = 0; k < 4; ++k) o[k] = std::uint8_t(q[k]);
    }
    return out;
}

// RGB888 must report 32 bits, not 24. Values outside the known formats, here 10 and -1, must give
// all bits set and a null name instead of failing.
TEST(Texture2DFormats, BitsAndNamesOfEveryFormat) {
    struct Case {
        ztPixelFormat format;
        unsigned bits;
        const char* name;
    };
    const Case cases[] = {
        {kZTPixelFormatRGBA8888, 32, "RGBA8888"}, {kZTPixelFormatRGB888, 32, "RGB888"},
        {kZTPixelFormatRGB565, 16, "RGB565"},     {kZTPixelFormatA8, 8, "A8"},
        {kZTPixelFormatI8, 8, "I8"},              {kZTPixelFormatAI88, 16, "AI88"},
        {kZTPixelFormatRGBA4444, 16, "RGBA4444"}, {kZTPixelFormatRGB5A1, 16, "RGB5A1"},
        {kZTPixelFormatPVRTC4, 4, "PVRTC4"},      {kZTPixelFormatPVRTC2, 2, "PVRTC2"},
        {10, 0xFFFFFFFFu, nullptr},               {-1, 0xFFFFFFFFu, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZTTexture2D::bitsPerPixelForFormat(c.format), c.bits) << c.format;
        if (c.name)
            EXPECT_STREQ(ZTTexture2D::stringForFormat(c.format), c.name);
        else
            EXPECT_EQ(ZTTexture2D::stringForFormat(c.format), nullptr) << c.format;
    }
}

TEST_F(Texture2DTest, RawDataOfAFormatWithoutUploadRaises) {
    // 64 bytes cover 4x4 pixels at four bytes each, so the buffer is large enough for the formats
    // tried here.
    const std::uint8_t data[64] = {};
    for (ztPixelFormat format : {kZTPixelFormatI8, kZTPixelFormatPVRTC4, kZTPixelFormatPVRTC2, 10, -3}) {
        try {
            fromData(data, format, 4, 4, CGSize{4, 4});
            // Reached when nothing was thrown. The loop then goes on, so one run reports each
            // format that was wrongly accepted.
            ADD_FAILURE() << "format " << format << " was accepted";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), ZTInternalInconsistencyException);
            EXPECT_EQ(e.reason(), "");
        }
    }
}

TEST_F(Texture2DTest, RawDataRecordsSizesCoordinatesAndDescription) {
    ztSetContentScaleFactor(2.0f);
    // Null data is allowed: the texture gets its storage and sizes without contents. With a 100x60
    // picture in a 128x64 texture, maxS is 100 / 128 = 0.78125 and maxT is 60 / 64 = 0.9375.
    Ref<ZTTexture2D> texture = fromData(nullptr, kZTPixelFormatRGBA8888, 128, 64, CGSize{100, 60});
    ASSERT_TRUE(texture);
    EXPECT_NE(texture->name(), 0u);
    EXPECT_EQ(texture->pixelsWide(), 128u);
    EXPECT_EQ(texture->pixelsHigh(), 64u);
    EXPECT_FLOAT_EQ(texture->maxS(), 0.78125f);
    EXPECT_FLOAT_EQ(texture->maxT(), 0.9375f);
    EXPECT_EQ(texture->contentSizeInPixels(), (CGSize{100, 60}));
    // Content size is in points, the pixel size divided by the scale factor of 2: 100x60 pixels
    // become 50x30.
    EXPECT_EQ(texture->contentSize(), (CGSize{50, 30}));
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->resolutionType(), kZTResolutionUnknown);
    EXPECT_EQ(texture->shaderProgram(), ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTexture));
    // The address differs between runs, hence a pattern instead of a fixed string. The coordinates
    // are rounded to two decimals, so 0.9375 shows as 0.94.
    EXPECT_TRUE(std::regex_match(
        texture->description(),
        std::regex("<ZTTexture2D = 0x[0-9a-f]+ \\| Name = " + std::to_string(texture->name()) +
                   " \\| Dimensions = 128x64 \\| Pixel format = RGBA8888 \\| Coordinates = \\(0\\.78, 0\\.94\\)>")))
        << texture->description();
}

TEST_F(Texture2DTest, RawDataOfNarrowRowsReadsBackExactly) {
    // Rows shorter than four bytes: 1, 2 and 3 pixels of 16 bits, 1 and 2 of A8,
    // power-of-two and not. Each must be read as tightly packed rows.
    struct Case {
        ztPixelFormat format;
        unsigned width, height;
    };
    // GL assumes rows aligned to four bytes unless told otherwise. A one-pixel RGB565 row has two
    // bytes, so with that default the second row would be fetched from byte 4 instead of byte 2.
    const Case cases[] = {{kZTPixelFormatRGB565, 2, 2}, {kZTPixelFormatRGB565, 1, 4}, {kZTPixelFormatRGBA4444, 3, 2},
                          {kZTPixelFormatA8, 2, 4},     {kZTPixelFormatA8, 1, 2},     {kZTPixelFormatAI88, 1, 2},
                          {kZTPixelFormatRGB888, 2, 2}, {kZTPixelFormatRGB5A1, 2, 2}};
    for (const Case& c : cases) {
        // RGB888 reports 32 bits per pixel, yet its raw data is packed in three bytes, so the size
        // can't come from bitsPerPixelForFormat.
        const unsigned bpp = c.format == kZTPixelFormatRGB888 ? 3 : ZTTexture2D::bitsPerPixelForFormat(c.format) / 8;
        std::vector<std::uint8_t> data(c.width * c.height * bpp);
        // The bytes start 0x35, 0x7C, 0xC3 and wrap past 255. The step is odd, so no value repeats
        // within 256 bytes and a row read from the wrong offset is noticed.
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(0x35 + i * 0x47);
        Ref<ZTTexture2D> texture =
            fromData(data.data(), c.format, c.width, c.height, CGSize{float(c.width), float(c.height)});
        const Bytes drawn = drawAndRead(texture.get());
        // Every row of the drawing must come from its own row of the data.
        Bytes expected(c.width * c.height * 4);
        for (unsigned i = 0; i < c.width * c.height; ++i) {
            const std::uint8_t* p = data.data() + i * bpp;
            // The 16-bit value is put together low byte first. The first two bytes, 0x35 and 0x7C,
            // give 0x7C35.
            const unsigned v16 = bpp == 2 ? unsigned(p[0] | (p[1] << 8)) : 0;
            std::uint8_t* e = expected.data() + i * 4;
            switch (c.format) {
                case kZTPixelFormatRGB565:
                    // Red is in the top five bits, green in the middle six, blue in the low five.
                    // 0x7C35 splits into 15, 33 and 21.
                    e[0] = std::uint8_t(expand(v16 >> 11, 5)), e[1] = std::uint8_t(expand((v16 >> 5) & 63, 6)),
                    e[2] = std::uint8_t(expand(v16 & 31, 5)), e[3] = 255;
                    break;
                case kZTPixelFormatRGBA4444:
                    // Four bits per channel with red on top and alpha at the bottom: 0x7C35 gives
                    // 7, 12, 3 and 5.
                    for (int k = 0; k < 4; ++k) e[k] = std::uint8_t(expand((v16 >> (12 - 4 * k)) & 15, 4));
                    break;
                case kZTPixelFormatRGB5A1:
                    // The shifts are 11, 6 and 1, which leaves bit 0 for alpha. 0x7C35 gives 15,
                    // 16 and 26, with alpha set.
                    for (int k = 0; k < 3; ++k) e[k] = std::uint8_t(expand((v16 >> (11 - 5 * k)) & 31, 5));
                    e[3] = (v16 & 1) ? 255 : 0;
                    break;
                case kZTPixelFormatA8: e[3] = p[0]; break;
                // The first byte is the intensity, copied to the three colours, and the second is
                // the alpha.
                case kZTPixelFormatAI88: e[0] = e[1] = e[2] = p[0], e[3] = p[1]; break;
                case kZTPixelFormatRGB888: e[0] = p[0], e[1] = p[1], e[2] = p[2], e[3] = 255; break;
                default: break;
            }
        }
        EXPECT_EQ(firstDifference(drawn, expected, int(c.width), 1), "")
            << ZTTexture2D::stringForFormat(c.format) << " " << c.width << "x" << c.height;
    }
}

TEST_F(Texture2DTest, ImageOf100x60WithoutNPOTGetsPowerOfTwoSides) {
    // Without support for other sides, each side goes up to the next power of two: 100 to 128 and
    // 60 to 64.
    setFacts(kOS6, false, 4096);
    ztSetContentScaleFactor(2.0f);
    const Image image = patterned(100, 60, ImageAlphaInfo::Last, ramp);
    Ref<ZTTexture2D> texture = fromImage(image, kZTResolutionPhoneRetina);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelFormat(), kZTPixelFormatRGBA8888);
    EXPECT_EQ(texture->pixelsWide(), 128u);
    EXPECT_EQ(texture->pixelsHigh(), 64u);
    EXPECT_EQ(texture->contentSizeInPixels(), (CGSize{100, 60}));
    EXPECT_EQ(texture->contentSize(), (CGSize{50, 30}));
    EXPECT_FLOAT_EQ(texture->maxS(), 0.78125f);
    EXPECT_FLOAT_EQ(texture->maxT(), 0.9375f);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->resolutionType(), kZTResolutionPhoneRetina);

    // The picture, premultiplied, in the top-left of the texture; the rest transparent.
    EXPECT_EQ(firstDifference(drawAndRead(texture.get()), expectedDrawing(image, kZTPixelFormatRGBA8888, true), 100), "");
    // The whole texture: outside the picture it is transparent black.
    clear();
    // drawInRect draws the part up to maxS and maxT. Raising both to 1 brings the padding into
    // view, and a 128x64 rectangle shows one texel per pixel.
    texture->setMaxS(1.0f);
    texture->setMaxT(1.0f);
    texture->drawInRect(CGRect{{0, 0}, {128, 64}});
    EXPECT_EQ(read(100, 0, 28, 64), Bytes(28 * 64 * 4, 0));  // right of the picture
    // Rows are counted from the bottom when reading. The 60 rows of the picture sit at the top of
    // the 64, so the padding is in rows 0 to 3 and the picture starts at row 4.
    EXPECT_EQ(read(0, 0, 128, 4), Bytes(128 * 4 * 4, 0));    // below it (the last rows)
    // Guards the two checks above, which a drawing that put nothing on the screen would also pass.
    EXPECT_NE(read(0, 4, 100, 60), Bytes(100 * 60 * 4, 0));
}

TEST_F(Texture2DTest, FormatSizeAndPremultiplicationFollowTheImageAndTheDevice) {
    struct Case {
        const char* name;
        bool mask;
        ImageAlphaInfo info;
        ztPixelFormat defaultFormat;
        std::uint32_t os;
        int width;
        // Expected results start here; the fields before it are the input. In the table, widening
        // from 5.x on brings rows to a multiple of four bytes: 3 pixels of RGB565 are 6 bytes and
        // become 4 pixels, 5 of A8 become 8. RGBA8888 rows fit already, and RGB888 keeps its width
        // too.
        ztPixelFormat format;
        unsigned pixelsWide;
        bool premultiplied;
    };
    const Case cases[] = {
        {"alpha, default RGBA8888", false, ImageAlphaInfo::Last, kZTPixelFormatRGBA8888, kOS6, 5, kZTPixelFormatRGBA8888, 5, true},
        {"alpha, default RGBA4444", false, ImageAlphaInfo::First, kZTPixelFormatRGBA4444, kOS6, 4, kZTPixelFormatRGBA4444, 4, true},
        {"premultiplied, RGB5A1", false, ImageAlphaInfo::PremultipliedLast, kZTPixelFormatRGB5A1, kOS6, 2, kZTPixelFormatRGB5A1, 2, true},
        {"alpha, default RGB888", false, ImageAlphaInfo::Last, kZTPixelFormatRGB888, kOS6, 3, kZTPixelFormatRGB888, 3, true},
        {"opaque, default RGBA8888", false, ImageAlphaInfo::None, kZTPixelFormatRGBA8888, kOS6, 3, kZTPixelFormatRGBA8888, 3, false},
        {"opaque, default RGBA4444", false, ImageAlphaInfo::None, kZTPixelFormatRGBA4444, kOS6, 4, kZTPixelFormatRGB565, 4, false},
        {"opaque, default RGB888", false, ImageAlphaInfo::None, kZTPixelFormatRGB888, kOS6, 4, kZTPixelFormatRGB565, 4, false},
        {"odd opaque RGB565 on 5.x widens", false, ImageAlphaInfo::None, kZTPixelFormatRGBA4444, kOS5, 3, kZTPixelFormatRGB565, 4, false},
        {"odd opaque RGB565 on 4.x keeps", false, ImageAlphaInfo::None, kZTPixelFormatRGBA4444, kOS4, 3, kZTPixelFormatRGB565, 3, false},
        {"skip-last on 6.x is opaque", false, ImageAlphaInfo::NoneSkipLast, kZTPixelFormatRGBA4444, kOS6, 2, kZTPixelFormatRGB565, 2, false},
        {"skip-last on 4.x has alpha", false, ImageAlphaInfo::NoneSkipLast, kZTPixelFormatRGBA4444, kOS4, 2, kZTPixelFormatRGBA4444, 2, true},
        {"skip-first is opaque on 4.x", false, ImageAlphaInfo::NoneSkipFirst, kZTPixelFormatRGBA4444, kOS4, 2, kZTPixelFormatRGB565, 2, false},
        {"odd RGBA4444 on 6.x widens", false, ImageAlphaInfo::Last, kZTPixelFormatRGBA4444, kOS6, 5, kZTPixelFormatRGBA4444, 6, true},
        {"odd RGBA8888 never widens", false, ImageAlphaInfo::Last, kZTPixelFormatRGBA8888, kOS6, 7, kZTPixelFormatRGBA8888, 7, true},
        {"odd RGB888 never widens", false, ImageAlphaInfo::Last, kZTPixelFormatRGB888, kOS6, 5, kZTPixelFormatRGB888, 5, true},
        {"mask", true, ImageAlphaInfo::Only, kZTPixelFormatRGBA8888, kOS6, 4, kZTPixelFormatA8, 4, false},
        {"mask of 5 on 6.x widens to 8", true, ImageAlphaInfo::Only, kZTPixelFormatRGBA4444, kOS6, 5, kZTPixelFormatA8, 8, false},
        {"mask of 6 on 5.x widens to 8", true, ImageAlphaInfo::Only, kZTPixelFormatRGBA8888, kOS5, 6, kZTPixelFormatA8, 8, false},
        {"mask of 5 on 4.x keeps", true, ImageAlphaInfo::Only, kZTPixelFormatRGBA8888, kOS4, 5, kZTPixelFormatA8, 5, false},
        {"alpha into A8 by default", false, ImageAlphaInfo::Last, kZTPixelFormatA8, kOS6, 4, kZTPixelFormatA8, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFacts(c.os, true, 4096);
        ZTTexture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
        // An odd height that must come back unchanged, which shows that widening touches the width
        // and not the number of rows.
        const int height = 3;
        Image image;
        if (c.mask) {
            std::vector<std::uint8_t> coverage(std::size_t(c.width) * height);
            for (std::size_t i = 0; i < coverage.size(); ++i) coverage[i] = std::uint8_t(i * 41 + 7);
            image = Image::mask(c.width, height, std::move(coverage));
        } else {
            // The skip variants get ramp as well, so their unused byte is not 255. If it leaked
            // into the drawing as alpha, the comparison would fail.
            image = patterned(c.width, height, c.info, c.info == ImageAlphaInfo::None ? opaque : ramp);
        }
        Ref<ZTTexture2D> texture = fromImage(image);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->pixelFormat(), c.format);
        EXPECT_EQ(texture->pixelsWide(), c.pixelsWide);
        EXPECT_EQ(texture->pixelsHigh(), unsigned(height));
        EXPECT_EQ(texture->contentSizeInPixels(), (CGSize{float(c.width), float(height)}));
        // A widened texture must not draw its extra columns: a mask 5 wide in an 8 wide texture
        // ends at 5 / 8 = 0.625.
        EXPECT_FLOAT_EQ(texture->maxS(), float(c.width) / float(c.pixelsWide));
        EXPECT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied);

        const Bytes expected = expectedDrawing(image, c.format, c.premultiplied);
        EXPECT_EQ(firstDifference(drawAndRead(texture.get()), expected, c.width, 1), "");
    }
}

TEST_F(Texture2DTest, RGB5A1KeepsColourOnlyFromHalfAlpha) {
    ZTTexture2D::setDefaultAlphaPixelFormat(kZTPixelFormatRGB5A1);
    // Pre-multiplied already, so the colours reach the conversion as they stand.
    const Image image = Image::colour(2, 1, ImageAlphaInfo::PremultipliedLast, {120, 96, 64, 127, 120, 96, 64, 128});
    Ref<ZTTexture2D> texture = fromImage(image);
    ASSERT_TRUE(texture);
    // Alphas 127 and 128 sit on both sides of the threshold. The first pixel vanishes completely;
    // the second keeps its colours as the five-bit values 15, 12 and 8.
    const Bytes expected = {0, 0, 0, 0, std::uint8_t(expand(120 >> 3, 5)), std::uint8_t(expand(96 >> 3, 5)),
                            std::uint8_t(expand(64 >> 3, 5)), 255};
    EXPECT_EQ(firstDifference(drawAndRead(texture.get()), expected, 2, 1), "");
}

// The limit is inclusive and applies to the sides of the texture after rounding or widening, not
// to those of the picture. A width of 40 fits in 63, but becomes 64 and is refused. A mask 61 wide
// is refused at 62 on 6.x, where it widens to 64, and accepted on 4.x, where it stays 61.
TEST_F(Texture2DTest, ImageBeyondTheLargestTextureIsRefused) {
    struct Case {
        const char* name;
        bool npot;
        std::uint32_t os;
        int width, height;
        std::int32_t maxSize;
        bool accepted;
    };
    const Case cases[] = {
        {"as large as allowed", true, kOS6, 64, 64, 64, true},
        {"one column too wide", true, kOS6, 65, 8, 64, false},
        {"one row too high", true, kOS6, 8, 65, 64, false},
        {"rounding up to a power of two passes the limit", false, kOS6, 40, 8, 63, false},
        {"widening passes the limit", true, kOS6, 61, 4, 62, false},  // A8 61 -> 64
        {"no widening on 4.x", true, kOS4, 61, 4, 62, true},
        {"no GL answer: nothing fits", true, kOS6, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        setFacts(c.os, c.npot, c.maxSize);
        const Image image = Image::mask(c.width, c.height, std::vector<std::uint8_t>(std::size_t(c.width) * c.height, 9));
        EXPECT_EQ(bool(fromImage(image)), c.accepted) << c.name;
    }
}

// Bad pictures must be turned down quietly with an empty Ref, unlike bad formats, which raise. The
// last case has 63 bytes where 4x4 pixels need 64, one byte short being enough to refuse it.
TEST_F(Texture2DTest, NullOrMalformedImageGivesNoTexture) {
    EXPECT_FALSE(fromImage(Image()));
    EXPECT_FALSE(ztMake<ZTTexture2D>(ZT_INIT(initWithCGImage, nullptr, kZTResolutionUnknown)));
    // Fewer pixel bytes than the sides say.
    EXPECT_FALSE(fromImage(Image::colour(4, 4, ImageAlphaInfo::Last, std::vector<std::uint8_t>(4 * 4 * 4 - 1))));
}

TEST_F(Texture2DTest, ImageIntoAFormatThatCannotBeDrawnRaises) {
    // Also on 5.x with an odd width, where widening would divide by the bytes
    // per pixel of PVRTC (zero).
    for (ztPixelFormat format : {kZTPixelFormatI8, kZTPixelFormatAI88, kZTPixelFormatPVRTC4, kZTPixelFormatPVRTC2, 12}) {
        ZTTexture2D::setDefaultAlphaPixelFormat(format);
        // The picture must have alpha, because that is what makes the loader take the default
        // format under test.
        const Image image = patterned(3, 3, ImageAlphaInfo::Last, ramp);
        try {
            fromImage(image);
            ADD_FAILURE() << "format " << format << " was accepted";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), ZTInternalInconsistencyException);
            EXPECT_EQ(e.reason(), "Invalid pixel format");
        }
        // An opaque picture never takes the default alpha format.
        EXPECT_TRUE(fromImage(patterned(3, 3, ImageAlphaInfo::None, opaque)));
    }
}

TEST_F(Texture2DTest, DecodedFilesLoadAndDrawBackExactly) {
    struct Case {
        const char* name;
        // Selects the encoder. The source gets a varying alpha for each kind, but the opaque PNG
        // and the JPEG must come back as pictures without alpha.
        enum { PNG, OpaquePNG, JPEG } kind;
        int width, height;
        ztPixelFormat format;
        bool premultiplied;
    };
    const Case cases[] = {
        {"PNG with alpha", Case::PNG, 16, 9, kZTPixelFormatRGBA8888, true},
        {"odd-width PNG with alpha", Case::PNG, 7, 5, kZTPixelFormatRGBA8888, true},
        {"opaque PNG", Case::OpaquePNG, 9, 4, kZTPixelFormatRGBA8888, false},
        {"JPEG", Case::JPEG, 13, 11, kZTPixelFormatRGBA8888, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RGBAImage source(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                std::uint8_t* p = source.at(x, y);
                p[0] = std::uint8_t(x * 255 / c.width), p[1] = std::uint8_t(y * 255 / c.height), p[2] = 128;
                p[3] = std::uint8_t(ramp(x, y));
            }
        std::vector<std::uint8_t> file;
        switch (c.kind) {
            case Case::PNG: ASSERT_TRUE(platform::encodePNG(source, file)); break;
            case Case::OpaquePNG: ASSERT_TRUE(platform::encodeOpaquePNG(source, file)); break;
            case Case::JPEG: ASSERT_TRUE(platform::encodeJPEG(source, 95, file)); break;
        }
        Image image;
        // The texture is built from the decoder's output, and the expected drawing is computed
        // from that same image. JPEG losses therefore don't count as differences.
        ASSERT_TRUE(platform::decodeImage(file.data(), file.size(), image));
        Ref<ZTTexture2D> texture = fromImage(image);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->pixelFormat(), c.format);
        EXPECT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied);
        // PNG: the source itself; JPEG: what the decoder made of it.
        if (c.kind == Case::PNG) {
            // Decoding must return straight colours, even under zero alpha: pixel (0, 0) has alpha
            // 0 and blue 128, which premultiplying would destroy.
            EXPECT_EQ(image.pixels(), source.pixels);
        }
        EXPECT_EQ(firstDifference(drawAndRead(texture.get()), expectedDrawing(image, c.format, c.premultiplied),
                                  c.width),
                  "");
    }
}

TEST_F(Texture2DTest, FilterParametersFollowTheMipmaps) {
    const std::vector<std::uint8_t> data(8 * 8 * 4, 200);
    struct Case {
        bool mipmaps, alias;
        GLint minFilter, magFilter;
    };
    const Case cases[] = {{false, true, GL_NEAREST, GL_NEAREST},
                          {true, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
                          {false, false, GL_LINEAR, GL_LINEAR},
                          {true, false, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR}};
    for (const Case& c : cases) {
        Ref<ZTTexture2D> texture = fromData(data.data(), kZTPixelFormatRGBA8888, 8, 8, CGSize{8, 8});
        // Mipmaps come before the filter call, since the minifying filter has to be chosen by
        // whether they exist. The magnifying filter has no mipmap variants and stays plain.
        if (c.mipmaps) texture->generateMipmap();
        if (c.alias)
            texture->setAliasTexParameters();
        else
            texture->setAntiAliasTexParameters();
        GLint minFilter = 0, magFilter = 0;
        // The query goes to whatever texture is bound to GL_TEXTURE_2D, so these checks rely on
        // the setter leaving its texture bound.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(minFilter, c.minFilter) << "mipmaps " << c.mipmaps << " alias " << c.alias;
        EXPECT_EQ(magFilter, c.magFilter);
    }

    Ref<ZTTexture2D> texture = fromData(data.data(), kZTPixelFormatRGBA8888, 8, 8, CGSize{8, 8});
    // The four values differ from each other, so parameters passed on in the wrong order are
    // detected. Repeating wrap modes need power-of-two sides in OpenGL ES 2.0, which 8x8
    // satisfies.
    const ztTexParams params{GL_NEAREST, GL_LINEAR, GL_REPEAT, GL_MIRRORED_REPEAT};
    texture->setTexParameters(&params);
    GLint values[4] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &values[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &values[1]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &values[2]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &values[3]);
    EXPECT_EQ(values[0], GL_NEAREST);
    EXPECT_EQ(values[1], GL_LINEAR);
    EXPECT_EQ(values[2], GL_REPEAT);
    EXPECT_EQ(values[3], GL_MIRRORED_REPEAT);
}

TEST_F(Texture2DTest, DrawInRectStretchesThePictureAndCountsOneDraw) {
    // A 2x2 picture inside a 4x4 texture: only the picture is stretched.
    std::vector<std::uint8_t> data(4 * 4 * 4, 77);
    const std::uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    // Places the colours in the top-left 2x2 texels of rows four texels long. Colour 3 goes to row
    // 1, column 1, at byte (4 + 1) * 4 = 20. The filler value 77 around them would show if more
    // than the picture were drawn.
    for (int i = 0; i < 4; ++i) std::copy_n(colours[i], 4, data.begin() + ((i / 2) * 4 + i % 2) * 4);
    Ref<ZTTexture2D> texture = fromData(data.data(), kZTPixelFormatRGBA8888, 4, 4, CGSize{2, 2});
    // Nearest filtering keeps the enlarged texels as sharp blocks; linear filtering would blend
    // them at the edges and break the exact comparison.
    texture->setAliasTexParameters();
    // The counter runs on across draws, so the test compares it with its value just before the
    // call.
    const std::uint32_t draws = glDrawCount;
    texture->drawInRect(CGRect{{10, 20}, {8, 6}});
    EXPECT_EQ(glDrawCount, draws + 1);
    const Bytes drawn = read(10, 20, 8, 6);  // top-down
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // Each texel covers 4x3 pixels of the 8x6 rectangle. Pixel (5, 4) gives 1 * 2 + 1 = 3,
            // the yellow texel.
            const std::uint8_t* want = colours[(y / 3) * 2 + x / 4];
            const std::uint8_t* got = drawn.data() + (y * 8 + x) * 4;
            ASSERT_TRUE(std::equal(want, want + 4, got)) << "pixel " << x << ", " << y;
        }
    // Nothing around it.
    EXPECT_EQ(read(9, 20, 1, 6), Bytes(6 * 4, 0));
    // The rectangle fills rows 20 to 25 counted from the bottom, so row 26 is the first one above
    // it, just as column 9 is the last one to its left.
    EXPECT_EQ(read(10, 26, 8, 1), Bytes(8 * 4, 0));
}

}  // namespace
