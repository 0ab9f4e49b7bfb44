/*
 * Draws placeholder boxes and texts straight into an RGBA image, with integer arithmetic
 * throughout. Rectangles end in fillRect, which clips to the image and sets pixels through put;
 * texts go from drawLabel, which chooses scale and line breaks, to drawText, which turns each font
 * dot into a small rectangle. The colour helpers are pure functions, and a name gives its colour
 * through a hash. There is no shared state beyond the constant glyph table, so calls depend only
 * on their arguments, and later drawing covers earlier drawing.
 */
#include "tools/assetgen/Placeholder.h"

#include <algorithm>
#include <string_view>

namespace assetgen {

namespace {

// 32-bit FNV-1a: each byte is mixed in by xor and then multiplied, with unsigned arithmetic
// wrapping modulo 2^32. The loop reads unsigned char so that bytes above 127 hash alike whether or
// not plain char is signed. Changing anything here changes the colours that placeholderColour
// derives from names.
std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// One glyph: seven rows of five pixels, '#' drawn.
struct Glyph {
    char c;
    std::string_view rows;  // 35 characters, top row first
};

// The order is free except that '?' must stay second, because glyphOf falls back to index 1.
constexpr Glyph kGlyphs[] = {
    {' ', "..................................."},
    {'?', ".###.#...#....#...#...#.........#.."},
    {'0', ".###.#...##..###.#.###..##...#.###."},
    {'1', "..#...##....#....#....#....#...###."},
    {'2', ".###.#...#....#...#...#...#...#####"},
    {'3', "#####...#...#.....#.....##...#.###."},
    {'4', "...#...##..#.#.#..#.#####...#....#."},
    {'5', "######....####.....#....##...#.###."},
    {'6', "..##..#...#....####.#...##...#.###."},
    {'7', "#####....#...#...#...#....#....#..."},
    {'8', ".###.#...##...#.###.#...##...#.###."},
    {'9', ".###.#...##...#.####....#...#..##.."},
    {'A', ".###.#...##...#######...##...##...#"},
    {'B', "####.#...##...#####.#...##...#####."},
    {'C', ".###.#...##....#....#....#...#.###."},
    {'D', "###..#..#.#...##...##...##..#.###.."},
    {'E', "######....#....####.#....#....#####"},
    {'F', "######....#....####.#....#....#...."},
    {'G', ".###.#...##....#.####...##...#.####"},
    {'H', "#...##...##...#######...##...##...#"},
    {'I', ".###...#....#....#....#....#...###."},
    {'J', "..###...#....#....#....#.#..#..##.."},
    {'K', "#...##..#.#.#..##...#.#..#..#.#...#"},
    {'L', "#....#....#....#....#....#....#####"},
    {'M', "#...###.###.#.##.#.##...##...##...#"},
    {'N', "#...##...###..##.#.##..###...##...#"},
    {'O', ".###.#...##...##...##...##...#.###."},
    {'P', "####.#...##...#####.#....#....#...."},
    {'Q', ".###.#...##...##...##.#.##..#..##.#"},
    {'R', "####.#...##...#####.#.#..#..#.#...#"},
    {'S', ".#####....#.....###.....#....#####."},
    {'T', "#####..#....#....#....#....#....#.."},
    {'U', "#...##...##...##...##...##...#.###."},
    {'V', "#...##...##...##...##...#.#.#...#.."},
    {'W', "#...##...##...##.#.##.#.##.#.#.#.#."},
    {'X', "#...##...#.#.#...#...#.#.#...##...#"},
    {'Y', "#...##...#.#.#...#....#....#....#.."},
    {'Z', "#####....#...#...#...#...#....#####"},
    {'a', "...........###.....#.#####...#.####"},
    {'b', "#....#....#.##.##..##...##...#####."},
    {'c', "...........###.#....#....#...#.###."},
    {'d', "....#....#.##.##..###...##...#.####"},
    {'e', "...........###.#...#######.....###."},
    {'f', "..##..#..#.#...###...#....#....#..."},
    {'g', "......#####...##...#.####....#.###."},
    {'h', "#....#....#.##.##..##...##...##...#"},
    {'i', "..#........##....#....#....#...###."},
    {'j', "...#........##....#....#.#..#..##.."},
    {'k', "#....#....#..#.#.#..##...#.#..#..#."},
    {'l', ".##....#....#....#....#....#...###."},
    {'m', "..........##.#.#.#.##.#.##...##...#"},
    {'n', "..........#.##.##..##...##...##...#"},
    {'o', "...........###.#...##...##...#.###."},
    {'p', "..........####.#...#####.#....#...."},
    {'q', "...........##.##..##.####....#....#"},
    {'r', "..........#.##.##..##....#....#...."},
    {'s', "...........###.#.....###.....#####."},
    {'t', ".#....#...###...#....#....#..#..##."},
    {'u', "..........#...##...##...##..##.##.#"},
    {'v', "..........#...##...##...#.#.#...#.."},
    {'w', "..........#...##...##.#.##.#.#.#.#."},
    {'x', "..........#...#.#.#...#...#.#.#...#"},
    {'y', "..........#...##...#.####....#.###."},
    {'z', "..........#####...#...#...#...#####"},
    {'_', "..............................#####"},
    {'-', "...............#####..............."},
    {'.', "..........................##...##.."},
    {':', "......##...##........##...##......."},
    {';', "......##...##........##....#...#..."},
    {'/', ".........#...#...#...#...#........."},
};

// drawText indexes up to position 34 of a glyph without a check, so a pattern of the wrong length
// has to stop the build.
constexpr bool everyGlyphComplete() {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.rows.size() != std::size_t(kGlyphWidth * kGlyphHeight)) return false;
    }
    return true;
}
static_assert(everyGlyphComplete());

const Glyph& glyphOf(char c) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.c == c) return glyph;
    }
    return kGlyphs[1];  // '?'
}

// Replaces all four channels, alpha included; nothing is blended with what was there. Pixels
// outside the image are dropped.
void put(platform::RGBAImage& image, int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::uint8_t* pixel = image.at(x, y);
    pixel[0] = colour.r;
    pixel[1] = colour.g;
    pixel[2] = colour.b;
    pixel[3] = colour.a;
}

}  // namespace

// Each channel takes its own byte of the hash and lands in 64 to 223: a byte of 200 gives 64 + 200
// % 160 = 104. The fourth byte of the hash is unused.
Colour placeholderColour(const std::string& name) {
    const std::uint32_t hash = fnv1a(name);
    return Colour{static_cast<std::uint8_t>(64 + (hash & 0xFF) % 160),
                  static_cast<std::uint8_t>(64 + ((hash >> 8) & 0xFF) % 160),
                  static_cast<std::uint8_t>(64 + ((hash >> 16) & 0xFF) % 160), 255};
}

Colour darker(Colour colour) {
    return Colour{static_cast<std::uint8_t>(colour.r / 2), static_cast<std::uint8_t>(colour.g / 2),
                  static_cast<std::uint8_t>(colour.b / 2), colour.a};
}

Colour inverted(Colour colour) {
    return Colour{static_cast<std::uint8_t>(255 - colour.r), static_cast<std::uint8_t>(255 - colour.g),
                  static_cast<std::uint8_t>(255 - colour.b), colour.a};
}

// A weighted brightness in thousandths, from 0 to 255. The colour (200, 100, 50) gives 124200 /
// 1000 = 124, below 140, so its text is white; full green gives 149 and black text.
Colour textColourOn(Colour colour) {
    const int luma = (299 * colour.r + 587 * colour.g + 114 * colour.b) / 1000;
    return luma >= 140 ? Colour{0, 0, 0, 255} : Colour{255, 255, 255, 255};
}

// The loop bounds are clipped first, so a rectangle partly outside costs no wasted steps. A zero
// or negative width or height draws nothing, which drawFramedBox relies on when the border is
// thicker than the box.
void fillRect(platform::RGBAImage& image, int x, int y, int width, int height, Colour colour) {
    for (int row = std::max(0, y); row < std::min(image.height, y + height); ++row) {
        for (int column = std::max(0, x); column < std::min(image.width, x + width); ++column) {
            put(image, column, row, colour);
        }
    }
}

void drawFramedBox(platform::RGBAImage& image, int x, int y, int width, int height, Colour fill, int border) {
    fillRect(image, x, y, width, height, darker(fill));
    fillRect(image, x + border, y + border, width - 2 * border, height - 2 * border, fill);
}

// Each character takes its 5 columns plus 1 of gap, and the last gap is taken off again: two
// characters at scale 2 are (2 * 6 - 1) * 2 = 22 pixels wide. Without the early return an empty
// text would get a negative width.
int textWidth(const std::string& text, int scale) {
    if (text.empty()) return 0;
    return (static_cast<int>(text.size()) * (kGlyphWidth + 1) - 1) * scale;
}

// Works byte by byte, so a character of several UTF-8 bytes comes out as several "?". Background
// pixels of a glyph are left as they were.
void drawText(platform::RGBAImage& image, int x, int y, const std::string& text, int scale, Colour colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyphOf(text[i]);
        const int left = x + static_cast<int>(i) * (kGlyphWidth + 1) * scale;
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < kGlyphWidth; ++column) {
                if (glyph.rows[std::size_t(row * kGlyphWidth + column)] != '#') continue;
                fillRect(image, left + column * scale, y + row * scale, scale, scale, colour);
            }
        }
    }
}

void drawLabel(platform::RGBAImage& image, int x, int y, int width, int height, const std::string& text,
               Colour colour) {
    const int roomWidth = width - 2;
    const int roomHeight = height - 2;
    // One line, as large as it fits.
    for (int scale = 4; scale >= 1; --scale) {
        // Both limits must hold; the first scale that passes is the largest, since the loop counts
        // down.
        if (textWidth(text, scale) > roomWidth || kGlyphHeight * scale > roomHeight) continue;
        drawText(image, x + (width - textWidth(text, scale)) / 2, y + (height - kGlyphHeight * scale) / 2, text, scale,
                 colour);
        return;
    }
    // Else broken into lines of as many characters as fit, 1 pixel apart, as many lines as fit.
    const int perLine = (roomWidth + 1) / (kGlyphWidth + 1);
    // A line of n characters needs 6n - 1 pixels, hence the + 1 before dividing: 30 pixels of room
    // give 31 / 6 = 5 characters. Twelve characters then need (12 + 4) / 5 = 3 lines, fewer if the
    // height is short. The inner max keeps the division from hitting zero, because a perLine of 0
    // is only rejected afterwards.
    const int lineCount = std::min<int>((static_cast<int>(text.size()) + perLine - 1) / std::max(perLine, 1),
                                        (roomHeight + 1) / (kGlyphHeight + 1));
    if (perLine < 1 || lineCount < 1) return;
    const int top = y + (height - (lineCount * (kGlyphHeight + 1) - 1)) / 2;
    for (int line = 0; line < lineCount; ++line) {
        // The last part may be shorter than the others; it is centred by its own width.
        const std::string part = text.substr(std::size_t(line * perLine), std::size_t(perLine));
        drawText(image, x + (width - textWidth(part, 1)) / 2, top + line * (kGlyphHeight + 1), part, 1, colour);
    }
}

}  // namespace assetgen
