/*
 * Lays text out with a small bitmap font and compares glyph positions, label sizes and wrapped
 * text with values worked out from the font's metrics. Glyph sprites are looked up by tag, which
 * is the character's index in the text, so the tests can follow one sprite through changes of
 * text. Others cover the font cache and feed the font reader damaged definitions as plain strings.
 * The final test runs in a scene and reads pixels back. Fonts, textures and content scale are
 * shared state, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/labels/ZTBMFontConfiguration.h"
#include "engine/render/labels/ZTLabelBMFont.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "tests/engine/render/SceneFixture.h"
#include "tests/support/HeadlessGL.h"

namespace {

// The generator's test font: glyphs 12 x 16 pixels, x offset 1, y offset 2,
// advance 13, line height 20; kerning A-V -3 and V-A -2.
constexpr const char* kFont = "test/Test_Font.fnt";

class LabelBMFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        testGLSurface();
        ZTDirector::sharedDirector();
        ztSetContentScaleFactor(1.0f);
    }
    void TearDown() override {
        ztSetContentScaleFactor(1.0f);
        // Cached fonts would otherwise carry over into the next test and hide a failing load.
        ZTLabelBMFont::purgeCachedData();
        ZTTextureCache::sharedTextureCache()->removeAllTextures();
    }

    // Gives null when no child has the tag, as for a line break or a character the font lacks.
    static ZTSprite* glyph(ZTLabelBMFont* label, int tag) { return dynamic_cast<ZTSprite*>(label->getChildByTag(tag)); }

    // The positions of the visible glyphs, by tag.
    static std::vector<std::pair<int, CGPoint>> positions(ZTLabelBMFont* label) {
        std::vector<std::pair<int, CGPoint>> out;
        for (int tag = 0; tag < 64; ++tag) {
            // Hidden sprites are skipped because a label keeps the ones a shorter text does not
            // need. Tags from 64 up are not looked at, so texts here must stay shorter than that.
            if (ZTSprite* g = glyph(label, tag); g && g->isVisible()) out.emplace_back(tag, g->position());
        }
        return out;
    }

    ZTAutoreleaseScope pool_;
};

using Glyphs = std::vector<std::pair<int, CGPoint>>;

TEST_F(LabelBMFontTest, LaysGlyphsOutWithOffsetsAdvancesAndKerning) {
    struct Case {
        const char* text;
        Glyphs glyphs;
        CGSize size;
    };
    // Positions are glyph centres. 'A' is at x = 1 + 12 / 2 = 7 and y = 20 - 2 - 16 / 2 = 10. In
    // "AVA" the V is at 13 - 3 + 7 = 17 and the last A at 26 - 5 + 7 = 28, for a width of 39 - 5 =
    // 34. Line breaks and missing characters still use up an index, hence tag 2 after tag 0.
    const Case cases[] = {
        {"A", {{0, {7, 10}}}, {13, 20}},
        {"AB", {{0, {7, 10}}, {1, {20, 10}}}, {26, 20}},
        // Kerning pulls V towards A and A towards V.
        {"AVA", {{0, {7, 10}}, {1, {17, 10}}, {2, {28, 10}}}, {34, 20}},
        // Kerning counts across a line break; lines go down from the top.
        {"A\nV", {{0, {7, 30}}, {2, {4, 10}}}, {13, 40}},
        // A character the font lacks is left out, with no advance.
        {"A?B", {{0, {7, 10}}, {2, {20, 10}}}, {26, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZTLabelBMFont* label = ZTLabelBMFont::labelWithString(c.text, kFont);
        ASSERT_TRUE(label);
        EXPECT_EQ(positions(label), c.glyphs);
        EXPECT_EQ(label->contentSize(), c.size);
    }
}

TEST_F(LabelBMFontTest, ShowsPixelsInPointsAtTheContentScale) {
    ztSetContentScaleFactor(2.0f);
    ZTLabelBMFont* label = ZTLabelBMFont::labelWithString("A\nA", kFont);
    ASSERT_TRUE(label);
    // In pixels the label is 13 x 40 and the centres are at (7, 30) and (7, 10); scale 2 halves
    // all of them.
    EXPECT_EQ(label->contentSize(), CGSizeMake(6.5f, 20));
    EXPECT_EQ(positions(label), (Glyphs{{0, {3.5f, 15}}, {2, {3.5f, 5}}}));
    EXPECT_EQ(glyph(label, 0)->contentSize(), CGSizeMake(6, 8));
}

TEST_F(LabelBMFontTest, WrapsBeforeTheWordThatPassesTheWidth) {
    struct Case {
        const char* text;
        float width;
        const char* laidOut;
    };
    // A width of -1 turns wrapping off. "AB" is 26 wide and fits in 30, but one more glyph would
    // make it at least 39, so the break goes before "CD". The break takes the place of the spaces
    // around it, even when there are two.
    const Case cases[] = {
        {"AB CD", -1, "AB CD"},
        {"AB CD", 30, "AB\nCD"},
        {"AB CD", 100, "AB CD"},
        {"AB  CD EF", 40, "AB\nCD\nEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        ZTLabelBMFont* label = ZTLabelBMFont::labelWithString(c.text, kFont, c.width, kZTTextAlignmentLeft);
        ASSERT_TRUE(label);
        // The label reports the text with its breaks put in, which is how the wrapping can be
        // checked without looking at positions.
        EXPECT_EQ(label->string(), c.laidOut);
    }
}

TEST_F(LabelBMFontTest, AlignsShorterLinesWithinTheLabel) {
    struct Case {
        ztHAlignment alignment;
        float lastX;
    };
    // "AAA" is 39 wide and "A" 13, leaving 26 to share out. The lone glyph starts from x = 7 and
    // moves by 0, 13 or 26, giving 7, 20 and 33. Its tag is 4 because the line break is index 3.
    for (const Case& c : {Case{kZTTextAlignmentLeft, 7}, Case{kZTTextAlignmentCenter, 20}, Case{kZTTextAlignmentRight, 33}}) {
        SCOPED_TRACE(c.alignment);
        ZTLabelBMFont* label = ZTLabelBMFont::labelWithString("AAA\nA", kFont, -1, c.alignment);
        ASSERT_TRUE(label);
        EXPECT_FLOAT_EQ(glyph(label, 2)->position().x, 33) << "the longest line stays";
        EXPECT_FLOAT_EQ(glyph(label, 4)->position().x, c.lastX);
    }
}

TEST_F(LabelBMFontTest, ReusesGlyphSpritesByIndex) {
    ZTLabelBMFont* label = ZTLabelBMFont::labelWithString("ABC", kFont);
    ZTSprite* third = glyph(label, 2);
    // A shorter text hides the spare sprites instead of removing them, so the longer text that
    // follows finds the same sprite at index 2 and the child count stays 3.
    label->setString("A");
    EXPECT_FALSE(third->isVisible());
    EXPECT_EQ(label->contentSize(), CGSizeMake(13, 20));
    label->setString("ABC");
    EXPECT_EQ(glyph(label, 2), third);
    EXPECT_TRUE(third->isVisible());
    EXPECT_EQ(label->children()->count(), 3u);
}

TEST_F(LabelBMFontTest, ColourAndOpacityReachTheGlyphs) {
    ZTLabelBMFont* label = ZTLabelBMFont::labelWithString("AB", kFont);
    label->setColor(ztColor3B{255, 0, 0});
    label->setOpacity(128);
    EXPECT_EQ(glyph(label, 1)->displayedColor(), (ztColor3B{255, 0, 0}));
    EXPECT_EQ(glyph(label, 1)->displayedOpacity(), 128);
    // The third glyph did not exist when the colour was set, so it has to take the colour from the
    // label as it is made.
    label->setString("ABA");
    EXPECT_EQ(glyph(label, 2)->displayedColor(), (ztColor3B{255, 0, 0}));
}

TEST_F(LabelBMFontTest, FontsAreCachedUntilPurged) {
    ZTBMFontConfiguration* first = FNTConfigLoadFile(kFont);
    ASSERT_TRUE(first);
    EXPECT_EQ(FNTConfigLoadFile(kFont), first);
    EXPECT_EQ(first->glyphCount(), 39u);
    EXPECT_EQ(first->kerningCount(), 2u);
    EXPECT_EQ(first->atlasName(), "test/Test_Font.png");
    // Holding the old font keeps its memory in use. Without this the reload could land at the same
    // address and the comparison below would fail though the cache was emptied.
    Ref<ZTBMFontConfiguration> kept(first);
    ZTDirector::sharedDirector()->purgeCachedData();
    EXPECT_NE(FNTConfigLoadFile(kFont), first);
    EXPECT_FALSE(ZTLabelBMFont::labelWithString("A", "test/Missing.fnt"));
}

TEST_F(LabelBMFontTest, TheReaderChecksWhatItKeeps) {
    // The valid start shared by most cases; the line height of 20 shows that the rest of the font
    // survives a bad glyph line.
    const std::string head = "common lineHeight=20 base=16\npage id=0 file=\"f.png\"\n";
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
        std::size_t glyphs;
        int lineHeight;
    };
    // A bad glyph line costs only that glyph: the font is still accepted with the others it has.
    // The whole font is refused when there is no image or its path climbs out of the folder. Code
    // 70000 is over 65535 and advance 40000 over 32767, the limits of 16 bits. A negative line
    // height becomes 0.
    const Case cases[] = {
        {"a glyph", head + "char id=65 x=1 y=1 width=12 height=16 xoffset=1 yoffset=2 xadvance=13\n", true, 1, 20},
        {"a negative size", head + "char id=65 x=1 y=1 width=-12 height=16 xoffset=1 yoffset=2 xadvance=13\n", true, 0, 20},
        {"a code beyond 16 bits", head + "char id=70000 x=1 y=1 width=12 height=16 xoffset=1 yoffset=2 xadvance=13\n",
         true, 0, 20},
        {"a huge rectangle", head + "char id=65 x=1 y=99999999 width=12 height=16 xoffset=1 yoffset=2 xadvance=13\n",
         true, 0, 20},
        {"an advance beyond 16 bits", head + "char id=65 x=1 y=1 width=12 height=16 xoffset=1 yoffset=2 xadvance=40000\n",
         true, 0, 20},
        {"missing values", head + "char id=65 x=1 y=1\n", true, 0, 20},
        {"twice the same code",
         head + "char id=65 x=1 y=1 width=12 height=16 xoffset=1 yoffset=2 xadvance=13\n"
                "char id=65 x=9 y=9 width=2 height=2 xoffset=0 yoffset=0 xadvance=3\n",
         true, 1, 20},
        {"a negative line height", "common lineHeight=-5\npage id=0 file=\"f.png\"\n", true, 0, 0},
        {"an image outside the folder", "common lineHeight=20\npage id=0 file=\"../../etc/f.png\"\n", false, 0, 0},
        {"no image", "common lineHeight=20\n", false, 0, 0},
        {"an unclosed quote", "page id=0 file=\"f.png\n", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ZTBMFontData> font = ztParseBMFont(c.text, "fonts/f.fnt");
        ASSERT_EQ(font.has_value(), c.accepted);
        if (!font) continue;
        EXPECT_EQ(font->fontDefs.size(), c.glyphs);
        EXPECT_EQ(font->commonHeight, c.lineHeight);
        // The image name is joined to the folder of the font file, so "f.png" beside "fonts/f.fnt"
        // becomes "fonts/f.png".
        EXPECT_EQ(font->atlasName, "fonts/f.png");
    }
    // Index 6 is the case with code 65 given twice; adding a case before it means changing this
    // number.
    const std::optional<ZTBMFontData> twice = ztParseBMFont(cases[6].text, "fonts/f.fnt");
    EXPECT_EQ(twice->fontDefs.at(65).rect, CGRectMake(1, 1, 12, 16)) << "the first definition stays";
}

// The glyphs are drawn from the font's image through the one batch.
class LabelBMFontDrawTest : public SceneTest {};

TEST_F(LabelBMFontDrawTest, DrawsTheGlyphPictures) {
    ZTLabelBMFont* label = ZTLabelBMFont::labelWithString("AA", kFont);
    ASSERT_TRUE(label);
    label->setPosition(CGPointMake(100, 100));
    scene_->addChild(label);
    // The label is only drawn when a frame runs, so one has to pass before pixels are read.
    stepFrames(1);
    // At scale 2 the label is 13 x 10 points; its glyphs are opaque boxes.
    std::uint8_t inside[4], outside[4];
    // The label is centred on (100, 100), so its left edge is at 93.5 and the first glyph's centre
    // 3.5 further, at 97 points or pixel 194. The right edge is at 106.5, which leaves 120 well
    // outside.
    ASSERT_TRUE(readPixelRGBA(int(100 - 6.5f + 3.5f) * 2, 100 * 2, inside));
    ASSERT_TRUE(readPixelRGBA(int(100 + 20) * 2, 100 * 2, outside));
    EXPECT_GT(inside[0] + inside[1] + inside[2], 0);
    EXPECT_EQ(inside[3], 255);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
}

}  // namespace
