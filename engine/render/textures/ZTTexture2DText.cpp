// The text initialisers of ZTTexture2D: text drawn by the platform's text
// system into a gray or RGBA bitmap, then uploaded as AI88 (white glyphs, their
// shape in the alpha channel) or RGBA8888 (coloured, with outline and shadow).

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/core/math/ZTPointMath.h"
#include "engine/render/textures/ZTFontDefinition.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "platform/text/TextSystem.h"

namespace {

// The platform's bitmaps stop at this side; a larger box cannot be drawn.
constexpr float kLargestBitmapSide = 32767.0f;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using PixelBuffer = std::unique_ptr<std::uint8_t, FreeDeleter>;

// A float side as a whole number of pixels, truncated; 0 for what cannot be a
// bitmap side (negative, not a number, too large).
unsigned truncatedSide(float side) {
    if (!(side >= 0.0f) || side > kLargestBitmapSide) return 0;
    return unsigned(side);
}

// Truncated towards zero, then without sign; 0 for what is not a number.
float wholeMagnitude(float v) {
    if (!std::isfinite(v)) return 0.0f;
    return std::fabs(std::trunc(v));
}

platform::LineBreakMode toLineBreakMode(ztLineBreakMode mode) { return platform::LineBreakMode(mode); }
platform::TextAlignment toAlignment(ztHAlignment alignment) { return platform::TextAlignment(alignment); }

// The rectangle the text is drawn in within a box whose top-left corner is at
// `origin`: the whole box for top alignment, else a band of the measured text
// height placed at the bottom or the middle of the box.
platform::TextRect textRect(const char* string, CGSize box, CGPoint origin, ztVAlignment vAlignment,
                            ztLineBreakMode mode, const platform::Font& font) {
    if (vAlignment == kZTVerticalTextAlignmentTop) return {origin.x, origin.y, box.width, box.height};
    platform::TextSize measured =
        platform::textSystem().measure(string ? string : "", font, {box.width, box.height}, toLineBreakMode(mode));
    float spare = box.height - measured.height;
    float y = vAlignment == kZTVerticalTextAlignmentBottom ? origin.y + spare : origin.y + spare * 0.5f;
    return {origin.x, y, box.width, measured.height};
}

// The size of the text on one unbounded line per paragraph, no side below 1.
CGSize measuredBox(const char* string, const platform::Font& font) {
    platform::TextSize measured{0.0f, 0.0f};
    if (string) {
        measured = platform::textSystem().measure(string, font, {FLT_MAX, FLT_MAX}, platform::LineBreakMode::WordWrap);
    }
    return CGSize{measured.width == 0.0f ? 1.0f : measured.width, measured.height == 0.0f ? 1.0f : measured.height};
}

// An 8-bit coverage buffer becomes AI88 in place, from the last pixel down:
// luminance 0xFF, alpha the coverage. The buffer holds 2 bytes per pixel.
void expandToAI88(std::uint8_t* buffer, std::size_t pixels) {
    for (std::size_t i = pixels; i-- > 0;) {
        std::uint8_t coverage = buffer[i];
        buffer[2 * i] = 0xFF;
        buffer[2 * i + 1] = coverage;
    }
}

platform::TextColor colorOf(ztColor3B c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; }

}  // namespace

bool ZTTexture2D::initWithString(const char* string, CGSize dimensions, ztHAlignment hAlignment,
                                 ztVAlignment vAlignment, ztLineBreakMode lineBreakMode,
                                 const platform::Font* font) {
    if (!font) return false;
    const unsigned wide = nextPowerOfTwo(truncatedSide(dimensions.width));
    const unsigned high = nextPowerOfTwo(truncatedSide(dimensions.height));
    if (wide == 0 || high == 0) return false;

    // Room for the AI88 expansion after drawing.
    const std::size_t pixels = std::size_t(wide) * high;
    PixelBuffer buffer(static_cast<std::uint8_t*>(std::calloc(pixels, 2)));
    if (!buffer) return false;

    platform::TextRect rect = textRect(string, dimensions, CGPoint{0, 0}, vAlignment, lineBreakMode, *font);
    platform::TextBitmap bitmap{buffer.get(), int(wide), int(high), wide, platform::TextBitmap::Format::Gray8};
    platform::TextPaint paint;  // white glyphs
    if (!platform::textSystem().draw(bitmap, string ? string : "", *font, rect, toLineBreakMode(lineBreakMode),
                                     toAlignment(hAlignment), paint)) {
        return false;
    }
    expandToAI88(buffer.get(), pixels);
    if (!initWithData(buffer.get(), kZTPixelFormatAI88, wide, high, dimensions)) return false;
    releaseData(buffer.release());
    return true;
}

bool ZTTexture2D::initWithString(const char* string, const std::string& fontName, float fontSize,
                                 CGSize dimensions, ztHAlignment hAlignment, ztVAlignment vAlignment,
                                 ztLineBreakMode lineBreakMode) {
    std::optional<platform::Font> font = platform::Font::fontWithName(fontName, fontSize);
    if (!font) return false;
    return initWithString(string, dimensions, hAlignment, vAlignment, lineBreakMode, &*font);
}

bool ZTTexture2D::initWithString(const char* string, const std::string& fontName, float fontSize,
                                 CGSize dimensions, ztHAlignment hAlignment, ztVAlignment vAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, kZTLineBreakModeWordWrap);
}

bool ZTTexture2D::initWithString(const char* string, const std::string& fontName, float fontSize) {
    std::optional<platform::Font> font = platform::Font::fontWithName(fontName, fontSize);
    if (!font) return false;
    return initWithString(string, measuredBox(string, *font), kZTTextAlignmentCenter, kZTVerticalTextAlignmentTop,
                          kZTLineBreakModeWordWrap, &*font);
}

bool ZTTexture2D::initWithString(const char* string, const ZTFontDefinition* fontDef) {
    if (!fontDef) return false;
    std::optional<platform::Font> font = platform::Font::fontWithName(fontDef->fontName(), float(fontDef->fontSize()));
    if (!font) return false;

    // The box, and the bitmap size before the margins: a given box rounds up to
    // powers of two, a measured one is used as it is.
    const CGSize dimensions = fontDef->dimensions();
    CGSize box;
    float baseWide, baseHigh;
    if (dimensions.width != 0.0f && dimensions.height != 0.0f) {
        box = dimensions;
        baseWide = float(nextPowerOfTwo(truncatedSide(dimensions.width)));
        baseHigh = float(nextPowerOfTwo(truncatedSide(dimensions.height)));
    } else {
        box = measuredBox(string, *font);
        baseWide = float(truncatedSide(box.width));
        baseHigh = float(truncatedSide(box.height));
    }

    // Margins: room for the outline and for the shadow's offset.
    const ztFontShadow& shadow = fontDef->shadow();
    const ztFontStroke& stroke = fontDef->stroke();
    const bool colour = shadow.m_shadowEnabled || stroke.m_strokeEnabled;
    float strokeMargin = 0.0f;
    if (stroke.m_strokeEnabled && std::isfinite(stroke.m_strokeSize)) strokeMargin = std::ceil(stroke.m_strokeSize);
    float marginX = strokeMargin, marginY = strokeMargin;
    if (shadow.m_shadowEnabled) {
        marginX = floatMax(strokeMargin, wholeMagnitude(shadow.m_shadowOffset.width));
        marginY = floatMax(strokeMargin, wholeMagnitude(shadow.m_shadowOffset.height));
    }
    const unsigned wide = truncatedSide(baseWide + marginX);
    const unsigned high = truncatedSide(baseHigh + marginY);
    if (wide == 0 || high == 0) return false;

    const std::size_t pixels = std::size_t(wide) * high;
    PixelBuffer buffer(static_cast<std::uint8_t*>(std::calloc(pixels, colour ? 4 : 2)));
    if (!buffer) return false;

    platform::TextPaint paint;
    platform::TextBitmap bitmap{buffer.get(), int(wide), int(high), wide, platform::TextBitmap::Format::Gray8};
    if (colour) {
        bitmap.format = platform::TextBitmap::Format::RGBA8888;
        bitmap.bytesPerRow = std::size_t(wide) * 4;
        paint.fill = colorOf(fontDef->fontFillColor());
    }
    if (stroke.m_strokeEnabled) {
        paint.stroke = true;
        paint.strokeColor = colorOf(stroke.m_strokeColor);
        paint.strokeWidth = stroke.m_strokeSize;
    }
    if (shadow.m_shadowEnabled) {
        paint.shadow = true;
        paint.shadowOffsetX = shadow.m_shadowOffset.width;
        paint.shadowOffsetY = shadow.m_shadowOffset.height;
        paint.shadowBlur = shadow.m_shadowBlur;
    }

    // The text sits marginY rows below the top of the bitmap, or at the top when
    // the shadow falls downward; marginX columns right of the left edge when the
    // shadow falls to the left. The offset moves the text even without a shadow.
    const CGSize offset = shadow.m_shadowOffset;
    CGPoint origin{offset.width < 0.0f ? marginX : 0.0f, offset.height < 0.0f ? -marginY : 0.0f};
    platform::TextRect rect =
        textRect(string, box, origin, fontDef->vertAlignment(), fontDef->lineBreakMode(), *font);
    rect.y += marginY;
    if (!platform::textSystem().draw(bitmap, string ? string : "", *font, rect,
                                     toLineBreakMode(fontDef->lineBreakMode()),
                                     toAlignment(fontDef->alignment()), paint)) {
        return false;
    }

    bool made;
    if (colour) {
        made = initWithData(buffer.get(), kZTPixelFormatRGBA8888, wide, high, CGSize{float(wide), float(high)});
    } else {
        expandToAI88(buffer.get(), pixels);
        made = initWithData(buffer.get(), kZTPixelFormatAI88, wide, high, box);
    }
    if (!made) return false;
    releaseData(buffer.release());
    return true;
}
