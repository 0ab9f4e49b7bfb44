#pragma once
// Drawing of placeholder pictures: a colour taken from a name, a framed box,
// and short texts in a built-in 5x7 pixel font (no font files, so the bytes of
// every picture are the same on every machine).

#include <cstdint>
#include <string>

#include "platform/image/RGBAImage.h"

namespace assetgen {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Colour&) const = default;
};

// A mid-range colour from a hash of the name, so that a darker border and a
// black or white text always show on it.
Colour placeholderColour(const std::string& name);

// The colour at half brightness (same alpha): the border of a box.
Colour darker(Colour colour);
// The complementary colour (same alpha).
Colour inverted(Colour colour);
// Black on light colours, white on dark ones.
Colour textColourOn(Colour colour);

// Fills the rectangle (clipped to the image) with `fill`, framed by `border`
// pixels of darker(fill).
void drawFramedBox(platform::RGBAImage& image, int x, int y, int width, int height, Colour fill, int border);
void fillRect(platform::RGBAImage& image, int x, int y, int width, int height, Colour colour);

// The built-in font: 5 x 7 pixels per character and 1 pixel between
// characters, both times `scale`. Letters, digits and " _-.:;/" have glyphs;
// any other character is drawn as "?".
inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
int textWidth(const std::string& text, int scale);
// Draws the text with its top-left corner at (x, y), clipped to the image.
void drawText(platform::RGBAImage& image, int x, int y, const std::string& text, int scale, Colour colour);
// Draws the text centred in the rectangle, with a pixel to spare on every
// side: on one line at the largest scale (up to 4) at which it fits, else at
// scale 1 broken into lines of as many characters as fit (as many lines as
// fit; the rest is left out).
void drawLabel(platform::RGBAImage& image, int x, int y, int width, int height, const std::string& text,
               Colour colour);

}  // namespace assetgen
