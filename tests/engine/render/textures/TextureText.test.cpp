// Text textures: sizes, formats, margins and where the text is placed. A fake
// text system shows exactly what the texture asks of the platform; the real
// one shows that the sizes follow the measured text. No glyph pixels are
// compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/render/textures/ZTFontDefinition.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "platform/text/TextSystem.h"
#include "tests/support/HeadlessGL.h"

using platform::LineBreakMode;
using platform::TextAlignment;
using platform::TextBitmap;
using platform::TextPaint;
using platform::TextRect;
using platform::TextSize;

namespace {

// Answers every font but "Missing" and the empty name, measures every text as `measured` and
// draws a text as its rectangle filled solid, recording each call. With
// `forward` set it draws with the real text system instead and keeps a copy of
// the bitmap afterwards.
class FakeTextSystem : public platform::TextSystem {
public:
    // One recorded draw call. The text and the bytes are copied, because the bitmap's pixels
    // belong to the caller and may be gone by the time a test looks at them.
    struct Draw {
        std::string text;
        TextRect rect;
        int width, height;
        TextBitmap::Format format;
        LineBreakMode mode;
        TextAlignment alignment;
        TextPaint paint;
        std::vector<std::uint8_t> after;
    };

    // Tests set this before making a texture, so that the expected sizes and margins are exact
    // numbers rather than those of a real font.
    TextSize measured{50, 40};
    // Not owned. While it is null the fake answers by itself.
    platform::TextSystem* forward = nullptr;
    // Grows with each measure call, forwarded or not. A test that looks at the boxes of one step
    // clears it first or reads the last entry.
    std::vector<TextSize> measureBoxes;
    std::vector<Draw> draws;

    std::optional<platform::Font> fontWithName(const std::string& name, float size) override {
        if (forward) return forward->fontWithName(name, size);
        if (name.empty() || name == "Missing") return std::nullopt;
        return platform::Font(name, "Fake", size);
    }
    // The box is recorded before the choice between real and fake, so a test can see which limits
    // the texture asked for in either mode. The fake ignores the box when it answers, so
    // `measured` may be larger than the box.
    TextSize measure(std::string_view text, const platform::Font& font, TextSize box, LineBreakMode mode) override {
        measureBoxes.push_back(box);
        if (forward) return forward->measure(text, font, box, mode);
        return text.empty() ? TextSize{} : measured;
    }
    // The drawing comes first and the copy second, so `after` holds the finished pixels, whichever
    // system made them.
    bool draw(const TextBitmap& bitmap, std::string_view text, const platform::Font& font, const TextRect& rect,
              LineBreakMode mode, TextAlignment alignment, const TextPaint& paint) override {
        bool drawn = forward ? forward->draw(bitmap, text, font, rect, mode, alignment, paint) : fill(bitmap, rect);
        // Counts whole rows by bytesPerRow, not by width, so padding at the end of a row would be
        // copied too.
        const std::size_t bytes = std::size_t(bitmap.height) * bitmap.bytesPerRow;
        draws.push_back({std::string(text), rect, bitmap.width, bitmap.height, bitmap.format, mode, alignment, paint,
                         std::vector<std::uint8_t>(bitmap.pixels, bitmap.pixels + bytes)});
        return drawn;
    }

private:
    // Cuts the rectangle's edges to whole pixels and clips them to the bitmap, so a rectangle that
    // reaches outside never writes past the buffer. A width of 3.9 from x 0 fills columns 0 to 2.
    static bool fill(const TextBitmap& bitmap, const TextRect& rect) {
        // Gray8 has one byte of coverage per pixel, RGBA8888 has four. Setting them all to 0xFF
        // gives full coverage or opaque white.
        const int bytes = bitmap.format == TextBitmap::Format::RGBA8888 ? 4 : 1;
        for (int y = std::max(0, int(rect.y)); y < std::min(bitmap.height, int(rect.y + rect.height)); ++y)
            for (int x = std::max(0, int(rect.x)); x < std::min(bitmap.width, int(rect.x + rect.width)); ++x)
                std::memset(bitmap.pixels + std::size_t(y) * bitmap.bytesPerRow + std::size_t(x * bytes), 0xFF,
                            std::size_t(bytes));
        return true;
    }
};

// A texture that keeps a copy of what it uploads.
class CapturedTexture : public ZTTexture2D {
    ZT_CLASS(CapturedTexture)

public:
    std::vector<std::uint8_t> uploaded;
    // Lets a test check that the pixel buffer is given back exactly once, neither leaked nor
    // released twice.
    int buffersReleased = 0;

    // Takes its copy before the base class runs, since the data need not outlive the upload. The
    // size assumes tightly packed rows: 128 x 64 in AI88, at 16 bits a pixel, is 16384 bytes.
    bool initWithData(const void* data, ztPixelFormat format, unsigned wide, unsigned high, CGSize size) override {
        const std::size_t bytes = std::size_t(wide) * high * bitsPerPixelForFormat(format) / 8;
        const auto* p = static_cast<const std::uint8_t*>(data);
        uploaded.assign(p, p + bytes);
        return ZTTexture2D::initWithData(data, format, wide, high, size);
    }
    // Counts the call and still passes it on, so the buffer is really freed.
    void releaseData(void* data) override {
        ++buffersReleased;
        ZTTexture2D::releaseData(data);
    }
};

using TexturePtr = Ref<CapturedTexture>;
using DefinitionPtr = Ref<ZTFontDefinition>;


// Takes the vertical alignment before the horizontal one, while initWithString wants them the
// other way round. Both accept plain integers, so a swap would compile unnoticed. The result is
// null when the initialiser refuses its input.
TexturePtr textInBox(const char* text, CGSize box, ztVAlignment v = 0, ztHAlignment h = 0, ztLineBreakMode mode = 0,
                     const std::string& font = "Helvetica", float size = 20) {
    return ztMake<CapturedTexture>(ZT_INIT(initWithString, text, font, size, box, h, v, mode));
}

// Gives no box, so the size of the texture comes from measuring the text.
TexturePtr textOnItsOwn(const char* text, const std::string& font = "Helvetica", float size = 20) {
    return ztMake<CapturedTexture>(ZT_INIT(initWithString, text, font, size));
}

// The font, the box and the effects all come from the definition, which may be null to test that
// case.
TexturePtr textWith(const char* text, const ZTFontDefinition* definition) {
    return ztMake<CapturedTexture>(ZT_INIT(initWithString, text, definition));
}

DefinitionPtr definition(const std::string& font = "Helvetica", int size = 20) {
    return ztMake<ZTFontDefinition>(ZT_INIT(initWithFontName, font, size));
}

// The alpha byte of an AI88 pixel.
int ai88Alpha(const CapturedTexture& t, int x, int y) {
    // Each pixel is two bytes, white first and alpha second. In a texture 128 wide, pixel (3, 1)
    // has its alpha at byte (128 + 3) * 2 + 1 = 263. There is no range check, so x and y must lie
    // inside the texture.
    return t.uploaded[(std::size_t(y) * t.pixelsWide() + std::size_t(x)) * 2 + 1];
}

// Puts the fake in place of the platform's text system for the length of one test.
class TextureTextTest : public ::testing::Test {
protected:
    // The GL surface is made ready first, because the textures made in the tests upload their
    // pixels. The system that was installed before is kept for forwarding and for putting it back.
    void SetUp() override {
        testGLSurface();
        previous_ = platform::setTextSystem(&fake_);
    }
    // The fake is a member and dies with the fixture, so the global pointer must be set back
    // before that or it would dangle.
    void TearDown() override { platform::setTextSystem(previous_); }
    // The fake stays installed and goes on recording, and just passes the work on. This needs
    // previous_, so it must be called after SetUp has run.
    void useRealText() { fake_.forward = previous_; }

    FakeTextSystem fake_;
    platform::TextSystem* previous_ = nullptr;
};

}  // namespace

TEST_F(TextureTextTest, FontDefinitionStartsEmpty) {
    DefinitionPtr d = ztMake<ZTFontDefinition>();
    EXPECT_EQ(d->fontName(), "");
    EXPECT_EQ(d->fontSize(), 0);
    EXPECT_EQ(d->alignment(), kZTTextAlignmentLeft);
    EXPECT_EQ(d->vertAlignment(), kZTVerticalTextAlignmentTop);
    EXPECT_EQ(d->lineBreakMode(), kZTLineBreakModeWordWrap);
    EXPECT_EQ(d->dimensions(), CGSizeZero);
    EXPECT_EQ(d->fontFillColor(), (ztColor3B{0, 0, 0}));
    EXPECT_FALSE(d->shadowEnabled());
    EXPECT_FALSE(d->strokeEnabled());
    // Naming a font and a size must not switch on any effect.
    DefinitionPtr named = definition("FZPangWa-M18S", 24);
    EXPECT_EQ(named->fontName(), "FZPangWa-M18S");
    EXPECT_EQ(named->fontSize(), 24);
    EXPECT_FALSE(named->shadowEnabled());
    EXPECT_EQ(named->strokeSize(), 0.0f);
    // A definition without a font name makes no texture.
    EXPECT_EQ(textWith("x", d.get()), nullptr);
}

TEST_F(TextureTextTest, NoTextNoFontOrNoRoomMakesNoTextureOrAOnePixelOne) {
    // The real system is needed to refuse "NoSuchFace", as the fake would accept that name.
    useRealText();
    // No text: a 1 x 1 picture.
    TexturePtr nothing = textOnItsOwn(nullptr);
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->pixelFormat(), kZTPixelFormatAI88);
    EXPECT_EQ(nothing->pixelsWide(), 1u);
    EXPECT_EQ(nothing->pixelsHigh(), 1u);
    EXPECT_EQ(nothing->contentSizeInPixels(), (CGSize{1, 1}));
    // White with zero alpha, so the single pixel is invisible when blended.
    EXPECT_EQ(nothing->uploaded, (std::vector<std::uint8_t>{0xFF, 0x00}));
    EXPECT_EQ(nothing->buffersReleased, 1);

    EXPECT_EQ(textInBox("abc", CGSize{0.5f, 20}), nullptr);  // the width truncates to 0
    EXPECT_EQ(textInBox("abc", CGSize{20, -4}), nullptr);
    EXPECT_EQ(textInBox("abc", CGSize{40, 20}, 0, 0, 0, "NoSuchFace"), nullptr);
    EXPECT_EQ(textOnItsOwn("abc", "NoSuchFace"), nullptr);
    DefinitionPtr noSuchFace = definition("NoSuchFace");
    EXPECT_EQ(textWith("abc", noSuchFace), nullptr);
    EXPECT_EQ(textWith("abc", nullptr), nullptr);
    EXPECT_EQ(textInBox("abc", CGSize{1e9f, 20}), nullptr);  // larger than any bitmap
    // A typed variable rather than a bare nullptr, so that the argument has the type of a font
    // pointer.
    const platform::Font* noFont = nullptr;
    EXPECT_FALSE(ztMake<CapturedTexture>(ZT_INIT(initWithString, "abc", CGSize{40, 20}, 0, 0, 0, noFont)));
}

TEST_F(TextureTextTest, BoxTextureHasPowerOfTwoSidesAndWhiteGlyphsInAlpha) {
    struct Case {
        CGSize box;
        unsigned wide, high;
    };
    // The sides are cut to whole pixels and then rounded up to a power of two: 3.9 becomes 3 and
    // then 4, and 513 becomes 1024. A side of 64 is already a power of two and stays.
    const Case cases[] = {{{100, 60}, 128, 64}, {{64, 32}, 64, 32}, {{3.9f, 1}, 4, 1}, {{513, 100}, 1024, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wide);
        TexturePtr t = textInBox("text", c.box);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixelFormat(), kZTPixelFormatAI88);
        EXPECT_EQ(t->pixelsWide(), c.wide);
        EXPECT_EQ(t->pixelsHigh(), c.high);
        // The content size keeps the box as given, fraction included, and does not follow the
        // padded sides.
        EXPECT_EQ(t->contentSizeInPixels(), c.box);
        // The share of the texture's width that the box covers, for example 100 / 128 = 0.78125.
        EXPECT_FLOAT_EQ(t->maxS(), c.box.width / float(c.wide));
        EXPECT_FALSE(t->hasPremultipliedAlpha());
        // The platform draws one byte of coverage per pixel, and the texture widens that to the
        // two bytes of AI88 afterwards.
        ASSERT_EQ(fake_.draws.back().format, TextBitmap::Format::Gray8);
        EXPECT_EQ(fake_.draws.back().rect.width, c.box.width);
        EXPECT_EQ(fake_.draws.back().rect.height, c.box.height);
    }
    // The drawn coverage becomes alpha under white: inside the drawn rectangle
    // (the whole 100 x 60 box) 0xFF, outside 0.
    TexturePtr t = textInBox("text", CGSize{100, 60});
    ASSERT_NE(t, nullptr);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(t->uploaded[(std::size_t(y) * 128 + std::size_t(x)) * 2], 0xFF);
            ASSERT_EQ(ai88Alpha(*t, x, y), x < 100 && y < 60 ? 0xFF : 0) << x << "," << y;
        }
}

TEST_F(TextureTextTest, VerticalAlignmentPlacesTheMeasuredTextInTheBox) {
    // The height of 40 decides the placement below. The width of 64 has no effect, because the
    // rectangle always spans the full 100 of the box and leaves horizontal alignment to the
    // platform.
    fake_.measured = {64, 40};
    struct Case {
        ztVAlignment alignment;
        TextRect rect;
    };
    // In a box 100 high, centred text starts at (100 - 40) / 2 = 30 and bottom text at 100 - 40 =
    // 60. Top alignment passes the whole box instead of the measured height.
    const Case cases[] = {
        {kZTVerticalTextAlignmentTop, {0, 0, 100, 100}},
        {kZTVerticalTextAlignmentCenter, {0, 30, 100, 40}},
        {kZTVerticalTextAlignmentBottom, {0, 60, 100, 40}},
        {7, {0, 30, 100, 40}},  // anything else centres
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        fake_.measureBoxes.clear();
        ASSERT_NE(textInBox("text", CGSize{100, 100}, c.alignment, kZTTextAlignmentRight,
                            kZTLineBreakModeMiddleTruncation),
                  nullptr);
        // The same layout again through a definition, which must give the same rectangle as the
        // direct form.
        DefinitionPtr d = definition();
        d->setDimensions(CGSize{100, 100});
        d->setVertAlignment(c.alignment);
        d->setLineBreakMode(kZTLineBreakModeMiddleTruncation);
        d->setAlignment(kZTTextAlignmentRight);
        ASSERT_NE(textWith("text", d.get()), nullptr);

        ASSERT_EQ(fake_.draws.size() % 2, 0u);
        // The last two draws are the boxed form and the definition form of this case.
        for (const FakeTextSystem::Draw& draw : {fake_.draws[fake_.draws.size() - 2], fake_.draws.back()}) {
            EXPECT_EQ(draw.rect.x, c.rect.x);
            EXPECT_EQ(draw.rect.y, c.rect.y);
            EXPECT_EQ(draw.rect.width, c.rect.width);
            EXPECT_EQ(draw.rect.height, c.rect.height);
            EXPECT_EQ(draw.mode, LineBreakMode::MiddleTruncation);
            EXPECT_EQ(draw.alignment, TextAlignment::Right);
        }
        // Aligned text is measured within the box.
        for (const TextSize& box : fake_.measureBoxes) {
            EXPECT_EQ(box.width, 100.0f);
            EXPECT_EQ(box.height, 100.0f);
        }
    }
}

TEST_F(TextureTextTest, ModesAndAlignmentsReachThePlatformUnchanged) {
    // Comparing the plain integers shows that the engine's and the platform's values share their
    // numbering. The alignment cycles through 0, 1 and 2 along with the six modes.
    for (int mode = 0; mode < 6; ++mode) {
        ASSERT_NE(textInBox("text", CGSize{32, 32}, 0, mode % 3, mode), nullptr);
        EXPECT_EQ(int(fake_.draws.back().mode), mode);
        EXPECT_EQ(int(fake_.draws.back().alignment), mode % 3);
    }
    // The plain name-and-size form: measured box, centred, top, word wrap.
    fake_.measured = {70, 24};
    TexturePtr t = textOnItsOwn("text");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelsWide(), 128u);
    EXPECT_EQ(t->pixelsHigh(), 32u);
    EXPECT_EQ(t->contentSizeInPixels(), (CGSize{70, 24}));
    EXPECT_EQ(fake_.draws.back().alignment, TextAlignment::Center);
    EXPECT_EQ(fake_.draws.back().mode, LineBreakMode::WordWrap);
    // The box must be practically endless, or long text would wrap while it is being measured.
    EXPECT_GE(fake_.measureBoxes.back().width, 1e6f);
}

TEST_F(TextureTextTest, PlainDefinitionGivesAnAI88TextureOfTheMeasuredSize) {
    useRealText();
    std::optional<platform::Font> font = platform::Font::fontWithName("Helvetica", 20);
    ASSERT_TRUE(font);
    // Asks the real system directly, so this call is not recorded, and uses a huge box so that
    // nothing wraps.
    const TextSize measured = previous_->measure("Hello", *font, {1e30f, 1e30f}, LineBreakMode::WordWrap);
    DefinitionPtr d = definition("Helvetica", 20);
    TexturePtr t = textWith("Hello", d.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelFormat(), kZTPixelFormatAI88);
    // The measured size is used as it is here, without rounding up to a power of two.
    EXPECT_EQ(t->pixelsWide(), unsigned(measured.width));
    EXPECT_EQ(t->pixelsHigh(), unsigned(measured.height));
    EXPECT_EQ(t->contentSizeInPixels(), (CGSize{measured.width, measured.height}));
    EXPECT_FALSE(t->hasPremultipliedAlpha());
    EXPECT_EQ(t->buffersReleased, 1);
    // The text is there, in alpha.
    int covered = 0;
    for (unsigned y = 0; y < t->pixelsHigh(); ++y)
        for (unsigned x = 0; x < t->pixelsWide(); ++x) covered += ai88Alpha(*t, int(x), int(y)) > 0;
    // A loose bound that proves glyphs were drawn without depending on how a platform shapes or
    // smooths them.
    EXPECT_GT(covered, 20);

    // The name-and-size form rounds the same measure up to powers of two.
    TexturePtr own = textOnItsOwn("Hello");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->pixelsWide(), nextPowerOfTwo(unsigned(measured.width)));
    EXPECT_EQ(own->pixelsHigh(), nextPowerOfTwo(unsigned(measured.height)));
    EXPECT_EQ(own->contentSizeInPixels(), (CGSize{measured.width, measured.height}));
}

TEST_F(TextureTextTest, StrokeAndShadowWidenTheBitmapAndMoveTheText) {
    fake_.measured = {50, 40};
    struct Case {
        const char* what;
        float stroke;  // 0: off
        bool shadow;
        CGSize offset;
        unsigned wide, high;
        float x, y;  // where the text's rectangle starts in the bitmap
    };
    // Each axis gets one margin, the larger of the stroke rounded up and the shadow's offset cut
    // to whole pixels. With stroke 1 and offset -4.7 the width is 50 + 4 = 54. The signs of the
    // offset choose the side: a negative x puts the margin on the left, and a y of zero or more
    // puts it above the text.
    const Case cases[] = {
        {"stroke 2.3", 2.3f, false, {0, 0}, 53, 43, 0, 3},
        {"shadow left and up, stroke 1", 1.0f, true, {-4.7f, 2}, 54, 42, 4, 2},
        {"shadow right and down", 0, true, {3.9f, -5}, 53, 45, 0, 0},
        {"shadow nearer than the stroke", 3.0f, true, {-1, -1}, 53, 43, 3, 0},
        {"offset moves the text without a shadow", 2.0f, false, {-7, -7}, 52, 42, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DefinitionPtr d = definition();
        d->setFontFillColor({255, 128, 0});
        d->enableStroke(c.stroke > 0);
        d->setStrokeSize(c.stroke);
        d->setStrokeColor({0, 0, 255});
        d->enableShadow(c.shadow);
        // Set even when the shadow is off, because the last case shows that the offset's signs
        // still decide where the text goes, while the margin of 2 comes from the stroke alone.
        d->setShadowOffset(c.offset);
        d->setShadowBlur(1.5f);
        TexturePtr t = textWith("text", d.get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixelFormat(), kZTPixelFormatRGBA8888);
        EXPECT_EQ(t->pixelsWide(), c.wide);
        EXPECT_EQ(t->pixelsHigh(), c.high);
        EXPECT_EQ(t->contentSizeInPixels(), (CGSize{float(c.wide), float(c.high)}));
        EXPECT_FALSE(t->hasPremultipliedAlpha());
        // Refers into the list of draws, so no other texture may be made while it is in use.
        const FakeTextSystem::Draw& draw = fake_.draws.back();
        EXPECT_EQ(draw.format, TextBitmap::Format::RGBA8888);
        EXPECT_EQ(draw.rect.x, c.x);
        EXPECT_EQ(draw.rect.y, c.y);
        EXPECT_EQ(draw.rect.width, 50.0f);
        EXPECT_EQ(draw.rect.height, 40.0f);
        EXPECT_FLOAT_EQ(draw.paint.fill.g, 128 / 255.0f);
        EXPECT_EQ(draw.paint.stroke, c.stroke > 0);
        if (c.stroke > 0) {
            EXPECT_EQ(draw.paint.strokeWidth, c.stroke);
            EXPECT_EQ(draw.paint.strokeColor.b, 1.0f);
        }
        EXPECT_EQ(draw.paint.shadow, c.shadow);
        if (c.shadow) {
            EXPECT_EQ(draw.paint.shadowOffsetX, c.offset.width);
            EXPECT_EQ(draw.paint.shadowOffsetY, c.offset.height);
            EXPECT_EQ(draw.paint.shadowBlur, 1.5f);
            EXPECT_FLOAT_EQ(draw.paint.shadowColor.a, 1.0f / 3.0f);
        }
        // What was drawn is uploaded as it stands.
        EXPECT_EQ(t->uploaded, draw.after);
    }
}

TEST_F(TextureTextTest, ShadowToTheLeftShiftsRealTextRight) {
    useRealText();
    DefinitionPtr d = definition("Helvetica-Bold", 24);
    d->setFontFillColor({255, 255, 255});
    d->enableStroke(true);
    d->setStrokeSize(1);
    d->setStrokeColor({255, 255, 255});
    d->enableShadow(true);
    d->setShadowOffset(CGSize{-4.7f, 2});
    TexturePtr t = textWith("HH", d.get());
    ASSERT_NE(t, nullptr);
    const FakeTextSystem::Draw& draw = fake_.draws.back();
    // The offset of 4.7 is cut to 4, which outweighs the stroke of 1.
    EXPECT_EQ(draw.rect.x, 4.0f);
    // White glyphs start right of the 4-pixel margin, within their own left
    // bearing; only the shadow (black, a third opaque) reaches further left.
    auto at = [&](int x, int y) { return &draw.after[(std::size_t(y) * std::size_t(draw.width) + std::size_t(x)) * 4]; };
    // Starting at the width means "not found", so a missing glyph or shadow fails the checks below
    // instead of passing by accident.
    int firstWhite = draw.width, firstShadow = draw.width;
    for (int y = 0; y < draw.height; ++y)
        for (int x = 0; x < draw.width; ++x) {
            const std::uint8_t* p = at(x, y);
            // Fill and stroke are both white and the shadow is black, so any red marks the glyph
            // or its outline, and alpha without red marks bare shadow.
            if (p[0] > 0) firstWhite = std::min(firstWhite, x);
            if (p[3] > 0 && p[0] == 0) firstShadow = std::min(firstShadow, x);
        }
    EXPECT_GE(firstWhite, 4);
    EXPECT_LE(firstWhite, 8);
    EXPECT_LT(firstShadow, firstWhite);
    EXPECT_EQ(t->pixelsWide(), draw.width == 0 ? 0u : unsigned(draw.width));
    EXPECT_EQ(t->uploaded, draw.after);
}
