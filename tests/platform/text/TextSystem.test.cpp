/*
 * Checks font lookup and registration, text measuring and line breaking, drawing into bitmaps and
 * the blurring of coverage, using the fonts installed on the machine. Small helpers find a font
 * and pass text to the shared PangoTextSystem; many expected sizes are derived from other
 * measurements, such as the height of one line, so that they do not hang on exact pixel counts.
 * The drawing tests own their pixels in a Canvas and compare the boxes around covered pixels, with
 * a little slack for smoothed edges. Registered fonts and the main bundle's root belong to the
 * whole process, so the tests that change them must not disturb the others.
 */
#include "platform/text/PangoTextSystem.h"
#include "platform/text/TextSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bundle/Bundle.h"
#include "tests/support/TempFolder.h"

using platform::Font;
using platform::LineBreakMode;
using platform::PangoTextSystem;
using platform::TextAlignment;
using platform::TextBitmap;
using platform::TextPaint;
using platform::TextRect;
using platform::TextSize;

namespace {

// Stands for no limit on that side of a box. It fits a float but no 64-bit integer, so a side has
// to be compared as a float before it is turned into whole units.
constexpr float kUnbounded = 1e30f;
// Compared byte by byte with the laid out lines, so the compiler has to encode narrow literals as
// UTF-8.
const char* const kEllipsis = "\u2026";

// GoogleTest's ASSERT macros work just in functions that return void, so a missing font is
// reported with EXPECT and a default Font is returned, with which the calling test runs on.
Font font(const char* name, float size) {
    std::optional<Font> f = Font::fontWithName(name, size);
    EXPECT_TRUE(f.has_value()) << name;
    return f ? *f : Font();
}

// With the default box nothing wraps, so the result is the natural size of the text.
TextSize measure(const std::string& text, const Font& f, TextSize box = {kUnbounded, kUnbounded},
                 LineBreakMode mode = LineBreakMode::WordWrap) {
    return PangoTextSystem::shared().measure(text, f, box, mode);
}

std::vector<std::string> lines(const std::string& text, const Font& f, TextSize box, LineBreakMode mode) {
    return PangoTextSystem::shared().layoutLines(text, f, box, mode);
}

// Searching backwards from position 0 can match at the start alone, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const std::string& suffix) {
    // The length is compared first because the subtraction is unsigned and would wrap round for a
    // suffix longer than the string.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A bitmap the test owns, with the box of its covered pixels.
struct Canvas {
    // The order of the members matters, since they are initialised in the order of declaration:
    // pixels is sized from bytes, so bytes must come before it. The constructor reads its format
    // parameter because format_ comes last and is not set yet.
    int width, height, bytes;
    std::vector<std::uint8_t> pixels;
    // The vector starts out as zeros, so any coverage found later was put there by a draw.
    Canvas(int w, int h, TextBitmap::Format format)
        : width(w), height(h), bytes(format == TextBitmap::Format::RGBA8888 ? 4 : 1),
          pixels(std::size_t(w * h * bytes)), format_(format) {}
    // The result points into pixels and is valid no longer than the canvas. Rows follow one
    // another without padding: 96 RGBA pixels make a row of 384 bytes.
    TextBitmap bitmap() { return {pixels.data(), width, height, std::size_t(width * bytes), format_}; }
    // Coverage of a pixel: gray value, or alpha of RGBA.
    int coverage(int x, int y) const { return pixels[std::size_t((y * width + x) * bytes + bytes - 1)]; }
    // Steps four bytes per pixel whatever the format is, so it may be used on an RGBA canvas
    // alone.
    const std::uint8_t* rgba(int x, int y) const { return &pixels[std::size_t((y * width + x) * 4)]; }
    struct Box {
        // Starts inside out, with left and top at the largest value and right and bottom at -1, so
        // the first pixel found sets all four. The edges are inclusive: a single pixel at (3, 5)
        // gives 3, 5, 3, 5.
        int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        bool empty() const { return right < 0; }
    };
    template <class Pred>
    Box boxWhere(Pred pred) const {
        Box b;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pred(x, y)) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
    Box covered() const {
        return boxWhere([&](int x, int y) { return coverage(x, y) > 0; });
    }

private:
    TextBitmap::Format format_;
};

}  // namespace

TEST(FontLookup, GameNamesMapToInstalledFamiliesAndUnknownNamesAnswerNothing) {
    struct Case {
        const char* name;
        const char* family;  // null: no font
        int weight;
    };
    // These rows depend on the machine: the DejaVu and WenQuanYi Micro Hei families must be
    // installed, and the alias table must lead the game's names to them. An alias can also decide
    // the weight, as "Marker Felt" does by asking for 700 without "Bold" in its name.
    const Case cases[] = {
        {"Helvetica", "DejaVu Sans", 400},
        {"Helvetica-Bold", "DejaVu Sans", 700},
        {"FZPangWa-M18S", "WenQuanYi Micro Hei", 400},
        {"TraditionellSans-Bold", "DejaVu Sans", 700},
        {"Marker Felt", "DejaVu Sans", 700},
        {"DejaVu Serif", "DejaVu Serif", 400},       // any installed family
        {"DejaVuSans-Bold", "DejaVu Sans", 700},     // a face's PostScript name
        {"WenQuanYi Micro Hei", "WenQuanYi Micro Hei", 400},
        {"NoSuchFace-Regular", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::optional<Font> f = Font::fontWithName(c.name, 18);
        if (!c.family) {
            EXPECT_FALSE(f.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(f.has_value()) << c.name;
        EXPECT_EQ(f->family(), c.family) << c.name;
        EXPECT_EQ(f->weight(), c.weight) << c.name;
        // The font keeps the name it was asked for, even when the family behind it is called
        // something else.
        EXPECT_EQ(f->name(), c.name);
        EXPECT_EQ(f->pointSize(), 18.0f);
    }
    // Every entry of the table names a family that is installed here.
    for (const platform::FontAlias& alias : platform::fontAliases()) {
        EXPECT_TRUE(Font::fontWithName(alias.name, 12).has_value()) << alias.name;
    }
    // NaN compares false with every number, so a plain test for size <= 0 would let it through;
    // the size has to be checked for being finite as well as for its range.
    for (float size : {0.0f, -3.0f, NAN, INFINITY, 1e9f}) {
        EXPECT_FALSE(Font::fontWithName("Helvetica", size).has_value()) << size;
    }
}

// The copied faces registered here are ones no other case draws with: the
// copies go with their temporary folder, while the process keeps them listed.
const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu/";

TEST(FontLookup, RegisteredFontFileAnswersByItsBaseName) {
    TempFolder folder;
    // A name of its own per run: a process keeps what it registered.
    const std::string name = "StageTitle-" + std::filesystem::path(folder.path()).filename().string();
    // The base name of the file becomes the name to ask for, while family and weight still come
    // from the face inside, here DejaVu Serif at 700.
    const std::string file = folder.at("Fonts/" + name + ".ttf");
    std::filesystem::create_directories(folder.at("Fonts"));
    std::filesystem::copy_file(std::string(kFontFolder) + "DejaVuSerif-Bold.ttf", file);
    // Asking before the registration shows that the later success comes from it, and that a failed
    // lookup is not remembered as a lasting answer.
    EXPECT_FALSE(Font::fontWithName(name, 20).has_value());

    EXPECT_TRUE(platform::registerFontFile(file));
    EXPECT_TRUE(platform::registerFontFile(file));  // again: still fine
    std::optional<Font> f = Font::fontWithName(name, 20);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->family(), "DejaVu Serif");
    EXPECT_EQ(f->weight(), 700);
    // Measuring makes the text system work with the registered face, which goes further than
    // finding it in a list.
    EXPECT_GT(measure("Title", *f).width, 0.0f);

    // The ending .ttf is not enough: a file without a font in it is refused, and its name stays
    // unknown.
    EXPECT_FALSE(platform::registerFontFile(folder.touch("NotAFont.ttf")));
    EXPECT_FALSE(platform::registerFontFile(folder.at("Missing.ttf")));
    EXPECT_FALSE(Font::fontWithName("NotAFont", 20).has_value());
}

TEST(FontLookup, FontFilesOfThePackageAreRegistered) {
    TempFolder package;
    std::filesystem::create_directories(package.at("Fonts/Deep"));
    // The two files cover different paths of the scan. This one lies two folders down and has its
    // ending in capitals, while the next lies at the root and ends in .otf.
    std::filesystem::copy_file(std::string(kFontFolder) + "DejaVuSansMono.ttf", package.at("Fonts/Deep/Ledger.TTF"));
    std::filesystem::copy_file(std::string(kFontFolder) + "DejaVuSansMono-Bold.ttf", package.at("Banner.otf"));
    package.touch("Fonts/Readme.txt");
    // The main bundle is shared by the process. Its root is put back before the first assertion,
    // because an ASSERT that fails returns at once and would leave later tests with the path of a
    // removed folder.
    const std::string root = platform::Bundle::main().rootPath();
    platform::Bundle::main().setRootPath(package.path());
    platform::registerResourceFonts();
    platform::Bundle::main().setRootPath(root);

    std::optional<Font> ledger = Font::fontWithName("Ledger", 14);
    ASSERT_TRUE(ledger.has_value());
    EXPECT_EQ(ledger->family(), "DejaVu Sans Mono");
    std::optional<Font> banner = Font::fontWithName("Banner", 14);
    ASSERT_TRUE(banner.has_value());
    EXPECT_EQ(banner->weight(), 700);
    EXPECT_FALSE(Font::fontWithName("Readme", 14).has_value());
}

// Single lines are sized to their text: whole pixels, one line height per
// paragraph, widths that add up.
TEST(TextMeasure, LabelSizeTable) {
    struct Case {
        const char* font;
        float size;
        const char* text;
        int paragraphs;
    };
    const Case cases[] = {
        {"Helvetica", 20, "Hello", 1},
        {"Helvetica-Bold", 24, "Level 12", 1},
        {"FZPangWa-M18S", 18, "\xe5\x8d\xa1\xe7\x89\x8c\xe5\xaf\xb9\xe6\x88\x98", 1},  // 卡牌对战
        {"Helvetica", 16, "two\nlines", 2},
        {"FZPangWa-M18S", 20, "\xe7\xac\xac\xe4\xb8\x80\n\xe7\xac\xac\xe4\xba\x8c\n\xe7\xac\xac\xe4\xb8\x89", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Font f = font(c.font, c.size);
        TextSize size = measure(c.text, f);
        EXPECT_EQ(size.width, std::floor(size.width));
        EXPECT_EQ(size.height, std::floor(size.height));
        float lineHeight = measure("Ag", f).height;
        EXPECT_GE(lineHeight, c.size);
        EXPECT_LE(lineHeight, c.size * 1.6f);
        // One height is rounded and then multiplied, the other is rounded once as a whole, so they
        // may differ by up to a pixel per paragraph. A line of 23.2 measures 24 and three of them
        // make 72, while the whole text of 69.6 measures 70.
        EXPECT_NEAR(size.height, lineHeight * float(c.paragraphs), float(c.paragraphs));
        EXPECT_GT(size.width, 0.25f * c.size);
    }
    Font helvetica = font("Helvetica", 20);
    float once = measure("Hello", helvetica).width;
    // Rounding the half width up before doubling it adds at most one pixel, hence the slack of 1.
    // The case below allows 2, since glyphs of another size need not scale exactly.
    EXPECT_NEAR(measure("HelloHello", helvetica).width, 2 * once, 1.0f);
    EXPECT_NEAR(measure("Hello", font("Helvetica", 40)).width, 2 * once, 2.0f);
    EXPECT_GT(measure("Hello", font("Helvetica-Bold", 20)).width, once);
    // Each CJK character of this face is one em wide.
    EXPECT_NEAR(measure("\xe5\x8d\xa1\xe7\x89\x8c", font("FZPangWa-M18S", 20)).width, 40.0f, 1.0f);
    // Empty text has no height either; it does not count as one empty line.
    TextSize empty = measure("", helvetica);
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_EQ(empty.height, 0.0f);
}

TEST(TextMeasure, BoxWrapsWordsAndCountsOnlyTheLinesThatFit) {
    Font f = font("Helvetica", 20);
    const std::string text = "the quick brown fox jumps over the lazy dog";
    float lineHeight = measure("x", f).height;

    TextSize tall = measure(text, f, {120, kUnbounded});
    EXPECT_LE(tall.width, 120.0f);
    std::vector<std::string> all = lines(text, f, {120, kUnbounded}, LineBreakMode::WordWrap);
    ASSERT_GE(all.size(), 3u);
    // (line heights are rounded up one by one here, once for the whole text there)
    EXPECT_NEAR(tall.height, lineHeight * float(all.size()), float(all.size()));
    // Joining the lines must give back the source byte for byte, which shows that the spaces at
    // the breaks stay at the end of the line above and that nothing is lost or doubled.
    std::string joined;
    for (const std::string& line : all) {
        joined += line;
        EXPECT_NE(line.front(), ' ') << line;  // breaks fall after the spaces
    }
    EXPECT_EQ(joined, text);

    // A box two and a half lines high holds two.
    TextSize clipped = measure(text, f, {120, lineHeight * 2.5f});
    EXPECT_NEAR(clipped.height, lineHeight * 2, 1.0f);
    // The lines laid out and the height measured have to stop at the same place, or a label sized
    // by one would not fit the other.
    EXPECT_EQ(lines(text, f, {120, lineHeight * 2.5f}, LineBreakMode::WordWrap).size(), 2u);
    // A box lower than one line still holds the first.
    EXPECT_NEAR(measure(text, f, {120, 3}).height, lineHeight, 1.0f);
}

TEST(TextMeasure, ChineseTextWrapsAndNoLineStartsWithAComma) {
    Font f = font("FZPangWa-M18S", 20);
    // 我们今天去公园玩，天气很好，阳光明媚，大家都很开心，一起唱歌跳舞。
    const std::string text =
        "\xe6\x88\x91\xe4\xbb\xac\xe4\xbb\x8a\xe5\xa4\xa9\xe5\x8e\xbb\xe5\x85\xac\xe5\x9b\xad\xe7\x8e\xa9\xef\xbc\x8c"
        "\xe5\xa4\xa9\xe6\xb0\x94\xe5\xbe\x88\xe5\xa5\xbd\xef\xbc\x8c\xe9\x98\xb3\xe5\x85\x89\xe6\x98\x8e\xe5\xaa\x9a"
        "\xef\xbc\x8c\xe5\xa4\xa7\xe5\xae\xb6\xe9\x83\xbd\xe5\xbe\x88\xe5\xbc\x80\xe5\xbf\x83\xef\xbc\x8c\xe4\xb8\x80"
        "\xe8\xb5\xb7\xe5\x94\xb1\xe6\xad\x8c\xe8\xb7\xb3\xe8\x88\x9e\xe3\x80\x82";
    const std::string comma = "\xef\xbc\x8c";
    const std::string fullStop = "\xe3\x80\x82";
    // Every width from three to twelve characters, so that some natural break
    // falls just before each comma.
    for (float width = 60; width <= 240; width += 5) {
        SCOPED_TRACE(width);
        std::vector<std::string> all = lines(text, f, {width, kUnbounded}, LineBreakMode::WordWrap);
        // The text has 33 characters of about 20 pixels, some 660 in all, so even the widest box
        // of 240 needs three lines and each width has breaks to check.
        ASSERT_GE(all.size(), 2u);
        std::string joined;
        for (const std::string& line : all) {
            EXPECT_FALSE(startsWith(line, comma)) << line;
            EXPECT_FALSE(startsWith(line, fullStop)) << line;
            joined += line;
        }
        EXPECT_EQ(joined, text);
        // The punctuation may not reach past the edge either. Together with the checks above this
        // means that a break falling just before a comma has to move forward in the text, taking
        // at least one more character down to the next line.
        EXPECT_LE(measure(text, f, {width, kUnbounded}).width, width);
    }
}

TEST(TextMeasure, LineBreakModes) {
    Font f = font("Helvetica", 20);
    const std::string text = "the quick brown fox jumps over the lazy dog again and again";
    float lineHeight = measure("x", f).height;
    // High enough for two lines and too low for a third, so text is left over and the truncating
    // modes have something to cut.
    const TextSize box{120, lineHeight * 2.2f};

    std::vector<std::string> word = lines(text, f, box, LineBreakMode::WordWrap);
    ASSERT_EQ(word.size(), 2u);
    EXPECT_TRUE(endsWith(word[0], " "));
    // Word wrap marks nothing where it stops: the two lines are simply the unbroken start of the
    // text.
    EXPECT_EQ(word[0] + word[1], text.substr(0, word[0].size() + word[1].size()));

    // Character wrap fills the line and cuts inside a word.
    std::vector<std::string> chars = lines(text, f, box, LineBreakMode::CharacterWrap);
    ASSERT_EQ(chars.size(), 2u);
    // Word wrap leaves the end of the line empty when the next word does not fit; here part of
    // that word is used to fill it, so the line holds more characters.
    EXPECT_GT(chars[0].size(), word[0].size());
    EXPECT_NE(chars[0].back(), ' ');

    std::vector<std::string> tail = lines(text, f, box, LineBreakMode::TailTruncation);
    ASSERT_EQ(tail.size(), 2u);
    // Truncation is confined to the last line that fits; the lines before it break as they do in
    // word wrap.
    EXPECT_EQ(tail[0], word[0]);
    EXPECT_TRUE(endsWith(tail[1], kEllipsis)) << tail[1];

    std::vector<std::string> head = lines(text, f, box, LineBreakMode::HeadTruncation);
    ASSERT_EQ(head.size(), 2u);
    EXPECT_TRUE(startsWith(head[1], kEllipsis)) << head[1];
    // The last line takes its text from the end of the source, so it closes with the source's last
    // word although much before it was skipped.
    EXPECT_TRUE(endsWith(head[1], "again")) << head[1];

    std::vector<std::string> middle = lines(text, f, box, LineBreakMode::MiddleTruncation);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_NE(middle[1].find(kEllipsis), std::string::npos);
    // The ellipsis must have text on both sides, which sets this mode apart from the other two.
    EXPECT_FALSE(startsWith(middle[1], kEllipsis));
    EXPECT_FALSE(endsWith(middle[1], kEllipsis));

    // Truncation never widens a line past the box; clip keeps a word whole and
    // cuts it at the box's edge.
    for (LineBreakMode mode : {LineBreakMode::HeadTruncation, LineBreakMode::TailTruncation,
                               LineBreakMode::MiddleTruncation, LineBreakMode::Clip}) {
        EXPECT_LE(measure(text, f, box, mode).width, 120.0f);
    }
    const std::string longWord = "Incomprehensibilities";
    std::vector<std::string> clip = lines(longWord, f, {80, kUnbounded}, LineBreakMode::Clip);
    ASSERT_EQ(clip.size(), 1u);
    // The laid out line still holds the whole word; the cut shows up in the measured width, which
    // is the 80 of the box.
    EXPECT_EQ(clip[0], longWord);
    EXPECT_EQ(measure(longWord, f, {80, kUnbounded}, LineBreakMode::Clip).width, 80.0f);
    // The word has no space to break at, so word wrap has to break inside it, where clip keeps it
    // on one line.
    EXPECT_GT(lines(longWord, f, {80, kUnbounded}, LineBreakMode::WordWrap).size(), 1u);

    // Without a width nothing wraps or truncates.
    for (int mode = 0; mode < 6; ++mode) {
        // The modes are walked by number from 0 to 5, so a mode added to the enum would also need
        // a higher bound in this loop.
        EXPECT_EQ(lines(text, f, {kUnbounded, kUnbounded}, LineBreakMode(mode)),
                  std::vector<std::string>{text});
    }
}

TEST(TextDraw, GlyphsLandInsideTheRectangleOnTheAlignedSide) {
    Font f = font("Helvetica", 20);
    float width = measure("Hi", f).width;
    struct Case {
        TextAlignment alignment;
        float expectedLeft;  // where the text's own box starts
    };
    // The rectangle runs from x = 10 to x = 110. A text 20 wide would start at 10 on the left, at
    // 10 + 80 / 2 = 50 in the centre and at 110 - 20 = 90 on the right.
    const Case cases[] = {
        {TextAlignment::Left, 10},
        {TextAlignment::Center, 10 + (100 - width) / 2},
        {TextAlignment::Right, 110 - width},
    };
    for (const Case& c : cases) {
        Canvas canvas(128, 64, TextBitmap::Format::Gray8);
        ASSERT_TRUE(PangoTextSystem::shared().draw(canvas.bitmap(), "Hi", f, TextRect{10, 20, 100, 30},
                                                   LineBreakMode::WordWrap, c.alignment, TextPaint{}));
        Canvas::Box box = canvas.covered();
        ASSERT_FALSE(box.empty());
        EXPECT_GE(box.left, int(c.expectedLeft) - 1);
        EXPECT_LE(box.right, int(c.expectedLeft + width) + 1);
        // A glyph's ink may begin a little to the right of where its box starts, so up to four
        // pixels are allowed on that side.
        EXPECT_LE(box.left, int(c.expectedLeft) + 4);
        EXPECT_GE(box.top, 20);
        EXPECT_LE(box.bottom, 20 + int(measure("Hi", f).height));
    }
}

TEST(TextDraw, RGBAIsPremultipliedInTheFillColourWithOutlineAndShadow) {
    Font f = font("Helvetica-Bold", 24);
    TextPaint plain;
    plain.fill = {1, 0, 0, 1};
    Canvas base(96, 64, TextBitmap::Format::RGBA8888);
    ASSERT_TRUE(PangoTextSystem::shared().draw(base.bitmap(), "HI", f, TextRect{20, 16, 60, 30},
                                               LineBreakMode::WordWrap, TextAlignment::Left, plain));
    // This box of the bare glyphs is the reference for the outline and the shadow below, which are
    // drawn with the same text, font and rectangle.
    Canvas::Box glyphs = base.covered();
    ASSERT_FALSE(glyphs.empty());
    for (int y = 0; y < base.height; ++y)
        for (int x = 0; x < base.width; ++x) {
            const std::uint8_t* p = base.rgba(x, y);
            // The fill is pure red, so colour times alpha equals alpha in each pixel. A half
            // covered edge pixel holds about 128, 0, 0, 128; without premultiplying, its red would
            // be 255.
            ASSERT_EQ(p[0], p[3]);  // red, premultiplied
            ASSERT_EQ(p[1], 0);
            ASSERT_EQ(p[2], 0);
        }

    // A 4-pixel blue outline reaches about 2 pixels past the glyphs each way.
    TextPaint outlined = plain;
    outlined.stroke = true;
    outlined.strokeColor = {0, 0, 1, 1};
    outlined.strokeWidth = 4;
    Canvas stroked(96, 64, TextBitmap::Format::RGBA8888);
    ASSERT_TRUE(PangoTextSystem::shared().draw(stroked.bitmap(), "HI", f, TextRect{20, 16, 60, 30},
                                               LineBreakMode::WordWrap, TextAlignment::Left, outlined));
    Canvas::Box outline = stroked.covered();
    // The stroke lies across the edge of the glyph, so half of its width falls outside: 4 / 2 = 2.
    EXPECT_NEAR(outline.left, glyphs.left - 2, 1);
    EXPECT_NEAR(outline.right, glyphs.right + 2, 1);
    EXPECT_NEAR(outline.top, glyphs.top - 2, 1);
    EXPECT_NEAR(outline.bottom, glyphs.bottom + 2, 1);
    // The plain drawing was shown to have no blue at all, so any blue here must come from the
    // outline.
    EXPECT_FALSE(stroked.boxWhere([&](int x, int y) { return stroked.rgba(x, y)[2] > 0; }).empty());

    // The shadow: offset 6 right and 5 up (y grows upward), the default colour
    // (black, a third opaque), under the glyphs.
    TextPaint shaded = plain;
    shaded.shadow = true;
    shaded.shadowOffsetX = 6;
    shaded.shadowOffsetY = 5;
    Canvas shadow(96, 64, TextBitmap::Format::RGBA8888);
    ASSERT_TRUE(PangoTextSystem::shared().draw(shadow.bitmap(), "HI", f, TextRect{20, 16, 60, 30},
                                               LineBreakMode::WordWrap, TextAlignment::Left, shaded));
    // Covered pixels without red are bare shadow. Where a glyph lies over the shadow, even in
    // part, its red shows, and the pixel is left out of this box.
    Canvas::Box dark = shadow.boxWhere([&](int x, int y) {
        const std::uint8_t* p = shadow.rgba(x, y);
        return p[3] > 0 && p[0] == 0;
    });
    ASSERT_FALSE(dark.empty());
    EXPECT_NEAR(dark.right, glyphs.right + 6, 1);
    // The offset counts upward while rows count downward, so 5 up means a row number 5 smaller.
    // The left and bottom edges are not compared, because the glyphs may hide parts of the shadow
    // there.
    EXPECT_NEAR(dark.top, glyphs.top - 5, 1);
    int darkest = 0;
    for (int y = 0; y < shadow.height; ++y)
        for (int x = 0; x < shadow.width; ++x)
            if (shadow.rgba(x, y)[0] == 0) darkest = std::max<int>(darkest, shadow.rgba(x, y)[3]);
    // A third of full alpha is 255 / 3 = 85, reached where the shadow is fully covered and no
    // glyph lies over it.
    EXPECT_NEAR(darkest, 85, 1);

    // Blur spreads the shadow further out.
    shaded.shadowBlur = 6;
    Canvas blurred(96, 64, TextBitmap::Format::RGBA8888);
    ASSERT_TRUE(PangoTextSystem::shared().draw(blurred.bitmap(), "HI", f, TextRect{20, 16, 60, 30},
                                               LineBreakMode::WordWrap, TextAlignment::Left, shaded));
    EXPECT_GT(blurred.covered().right, dark.right + 1);
}

TEST(TextDraw, UnusableBitmapsAreRefusedUntouched) {
    Font f = font("Helvetica", 12);
    // Filled with a value other than zero, so that a refused draw that had cleared or touched the
    // bitmap would show at the end.
    std::vector<std::uint8_t> bytes(64, 7);
    // In turn: no pixels, no width, a negative height, rows of 7 bytes for 8 gray pixels, rows of
    // 8 bytes where 4 RGBA pixels need 16, and a width of 40000. The last must be refused for its
    // size alone, as a bitmap does not say how long its memory is, and there are just 64 bytes
    // behind it.
    const TextBitmap bad[] = {
        {nullptr, 8, 8, 8, TextBitmap::Format::Gray8},
        {bytes.data(), 0, 8, 8, TextBitmap::Format::Gray8},
        {bytes.data(), 8, -1, 8, TextBitmap::Format::Gray8},
        {bytes.data(), 8, 2, 7, TextBitmap::Format::Gray8},
        {bytes.data(), 4, 4, 8, TextBitmap::Format::RGBA8888},
        {bytes.data(), 40000, 1, 40000, TextBitmap::Format::Gray8},
    };
    for (const TextBitmap& bitmap : bad) {
        EXPECT_FALSE(PangoTextSystem::shared().draw(bitmap, "x", f, TextRect{0, 0, 8, 8}, LineBreakMode::WordWrap,
                                                    TextAlignment::Left, TextPaint{}));
    }
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 7; }));
}

TEST(TextDraw, MalformedTextIsDrawnWithoutComplaint) {
    Font f = font("Helvetica", 12);
    Canvas canvas(64, 32, TextBitmap::Format::Gray8);
    // The first literal is split because a hex escape takes in all hex digits that follow, and c
    // and d are such digits. The length 5 keeps the NUL and what comes after it. The third text is
    // a three-byte character without its last byte, and the fourth is far wider than the canvas.
    const std::string texts[] = {std::string("ab\xff\xfe" "cd"), std::string("ab\0cd", 5), std::string("\xe4\xb8"),
                                 std::string(2000, 'w')};
    for (const std::string& text : texts) {
        // The canvas is not cleared between the texts, so the drawings pile up; what is checked is
        // that each call succeeds.
        EXPECT_TRUE(PangoTextSystem::shared().draw(canvas.bitmap(), text, f, TextRect{0, 0, 64, 32},
                                                   LineBreakMode::TailTruncation, TextAlignment::Left, TextPaint{}));
        EXPECT_GE(measure(text, f).width, 0.0f);
    }
    // Text after a NUL is not part of the text.
    EXPECT_EQ(measure(std::string("ab\0cd", 5), f).width, measure("ab", f).width);
}

TEST(TextBlur, SpreadsCoverageSymmetricallyAndKeepsItsMass) {
    const int w = 41, h = 41;
    std::vector<std::uint8_t> plane(std::size_t(w * h), 0);
    // A square of 5 by 5 full pixels around (20, 20), the exact middle of the plane. Its mass is
    // 25 * 255 = 6375, so the 3 percent allowed below for rounding is about 191.
    for (int y = 18; y <= 22; ++y)
        for (int x = 18; x <= 22; ++x) plane[std::size_t(y * w + x)] = 255;
    long before = 0;
    for (std::uint8_t v : plane) before += v;
    platform::blurCoverage(plane.data(), w, h, std::size_t(w), 8);
    long after = 0;
    for (std::uint8_t v : plane) after += v;
    EXPECT_NEAR(double(after), double(before), before * 0.03);
    EXPECT_LT(plane[20 * w + 20], 255);
    // Column 12 lies 6 pixels outside the square, whose left edge is column 18, so coverage here
    // can come from the blur alone.
    EXPECT_GT(plane[20 * w + 12], 0);
    // Columns 12 and 28 are both 8 away from the middle at 20, so a blur that leaned to one side
    // would make them differ. The next line checks the same for the rows.
    EXPECT_EQ(plane[20 * w + 12], plane[20 * w + 28]);
    EXPECT_EQ(plane[12 * w + 20], plane[28 * w + 20]);
    // The corner is 18 pixels from the square in both directions and stays empty, so the blur has
    // a limited reach.
    EXPECT_EQ(plane[0], 0);
    // No blur, no change.
    std::vector<std::uint8_t> copy = plane;
    platform::blurCoverage(copy.data(), w, h, std::size_t(w), 0);
    EXPECT_EQ(copy, plane);
}
