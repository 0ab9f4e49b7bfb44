/*
 * Tests the text label: when it draws a new texture, what size it reports, how it follows the
 * content scale, and how fonts and font definitions reach it. Most tests build a label through the
 * fixture's label(), change something and look at the texture or the content size; a different
 * texture pointer counts as a new rendering. The content scale is global, so the fixture sets it
 * to 1 both before and after each test. The last test puts a label into a running scene instead
 * and reads pixels back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/textures/ZTFontDefinition.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "tests/engine/render/SceneFixture.h"
#include "tests/support/HeadlessGL.h"

namespace {

class LabelTTFTest : public ::testing::Test {
protected:
    void SetUp() override {
        testGLSurface();
        ZTDirector::sharedDirector();
        ztSetContentScaleFactor(1.0f);
    }
    void TearDown() override { ztSetContentScaleFactor(1.0f); }

    // The fixed arguments are the baseline for the cases below: Helvetica, 12 points, left, top.
    // An operation that sets one of these values again counts as "the same" and must not render.
    static Ref<ZTLabelTTF> label(const std::string& text, CGSize dimensions = CGSizeZero) {
        return ztMake<ZTLabelTTF>(ZT_INIT(initWithString, text, std::string("Helvetica"), 12.0f, dimensions,
                                          kZTTextAlignmentLeft, kZTVerticalTextAlignmentTop, kZTLineBreakModeWordWrap));
    }

    static CGSize sizeOf(const std::string& text, CGSize dimensions = CGSizeZero) {
        Ref<ZTLabelTTF> l = label(text, dimensions);
        return l->contentSize();
    }

    // As a member it opens before SetUp and closes only after TearDown, so autoreleased objects
    // last for the whole test.
    ZTAutoreleaseScope pool_;
};

// Whether the operation gave the label a new texture.
bool rendersAgain(ZTLabelTTF* label, const std::function<void(ZTLabelTTF*)>& operation) {
    // The strong reference keeps the old texture alive during the operation. Without it the old
    // one could be freed and the new one made at the same address, and the comparison would miss
    // the change.
    Ref<ZTTexture2D> before = label->texture();
    operation(label);
    return label->texture() != before.get();
}

TEST_F(LabelTTFTest, RendersOnlyOnAnAcceptedChange) {
    struct Case {
        const char* what;
        const char* initialText;
        std::function<void(ZTLabelTTF*)> operation;
        bool renders;
    };
    // A setter given the value already held draws nothing. Neither does a change while the text is
    // empty: the texture is null before and after. The last argument of the colour, shadow and
    // stroke setters asks for a drawing at once, but "shadow off while off" passes true and still
    // expects none, as nothing changed.
    const Case cases[] = {
        {"the same text", "Gold", [](ZTLabelTTF* l) { l->setString("Gold"); }, false},
        {"another text", "Gold", [](ZTLabelTTF* l) { l->setString("Silver"); }, true},
        {"the same size", "Gold", [](ZTLabelTTF* l) { l->setFontSize(12); }, false},
        {"another size", "Gold", [](ZTLabelTTF* l) { l->setFontSize(20); }, true},
        {"another size, no text", "", [](ZTLabelTTF* l) { l->setFontSize(20); }, false},
        {"another box", "Gold", [](ZTLabelTTF* l) { l->setDimensions(CGSizeMake(100, 40)); }, true},
        {"the same box", "Gold", [](ZTLabelTTF* l) { l->setDimensions(CGSizeZero); }, false},
        {"another alignment", "Gold", [](ZTLabelTTF* l) { l->setHorizontalAlignment(kZTTextAlignmentRight); }, true},
        {"another alignment, no text", "",
         [](ZTLabelTTF* l) { l->setVerticalAlignment(kZTVerticalTextAlignmentCenter); }, false},
        {"the same font", "Gold", [](ZTLabelTTF* l) { l->setFontName("Helvetica"); }, false},
        {"another font", "Gold", [](ZTLabelTTF* l) { l->setFontName("Helvetica-Bold"); }, true},
        {"a null text", "Gold", [](ZTLabelTTF* l) { l->setString(static_cast<const char*>(nullptr)); }, false},
        {"fill colour without update", "Gold",
         [](ZTLabelTTF* l) { l->setFontFillColor(ztColor3B{255, 0, 0}, false); }, false},
        {"fill colour with update", "Gold", [](ZTLabelTTF* l) { l->setFontFillColor(ztColor3B{255, 0, 0}, true); },
         true},
        {"shadow off while off", "Gold", [](ZTLabelTTF* l) { l->disableShadowAndUpdateImage(true); }, false},
        {"stroke on", "Gold", [](ZTLabelTTF* l) { l->enableStrokeWithColor(ztColor3B{0, 0, 0}, 2, true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a label of its own, so a change made by one row can't turn the next row's
        // value into "the same".
        Ref<ZTLabelTTF> l = label(c.initialText);
        ASSERT_TRUE(l);
        EXPECT_EQ(rendersAgain(l.get(), c.operation), c.renders);
    }
}

TEST_F(LabelTTFTest, ValuesSetWithoutTextAreUsedByTheFirstText) {
    Ref<ZTLabelTTF> small = label("");
    EXPECT_FALSE(small->texture()) << "the empty text is no text";
    EXPECT_EQ(small->contentSize(), CGSizeZero);
    // This draws nothing yet. That the 30 was kept shows only later, when the size is compared
    // with a label made at 30 from the start.
    small->setFontSize(30);
    small->setString("Gold");
    Ref<ZTLabelTTF> big = ztMake<ZTLabelTTF>(ZT_INIT(initWithString, std::string("Gold"), std::string("Helvetica"), 30.0f));
    EXPECT_EQ(small->contentSize(), big->contentSize());

    // Back to the empty text: nothing shows.
    small->setString("");
    EXPECT_EQ(small->contentSize(), CGSizeZero);
    EXPECT_EQ(small->string(), "");
}

TEST_F(LabelTTFTest, TextsAreComparedAsTextsNotByHash) {
    // Long texts that differ only away from their ends: a hash of the ends
    // would take them as equal and keep showing the first.
    std::string a(121, 'a'), b(121, 'a');
    // Index 60 is the exact middle of the 121 characters, with 60 equal ones on either side.
    a[60] = '1';
    b[60] = '2';
    Ref<ZTLabelTTF> l = label(a, CGSizeMake(200, 200));
    EXPECT_TRUE(rendersAgain(l.get(), [&](ZTLabelTTF* x) { x->setString(b); }));
    EXPECT_EQ(l->string(), b);
}

TEST_F(LabelTTFTest, OneSidedBoxesMakeASingleLineSizedToTheText) {
    const CGSize measured = sizeOf("Gold coins");
    // Without this check, labels that all measured zero would compare equal and the loop would
    // prove nothing.
    ASSERT_GT(measured.width, 0);
    // A box with one side of 0 sets no size at all: the label measures as it does without a box.
    // Only when both sides are given is the size the box itself, as in the 200 x 40 check after
    // the loop.
    for (CGSize box : {CGSizeMake(200, 0), CGSizeMake(0, 40)}) {
        EXPECT_EQ(sizeOf("Gold coins", box), measured);
    }
    EXPECT_EQ(sizeOf("Gold coins", CGSizeMake(200, 40)), CGSizeMake(200, 40));
}

TEST_F(LabelTTFTest, DrawsAtTheContentScaleAndKeepsPointSizes) {
    const CGSize atOne = sizeOf("Gold");
    // Made before the scale changes, and checked at the end to show that its texture keeps the
    // resolution type of its own time.
    Ref<ZTLabelTTF> boxedAtOne = label("Gold", CGSizeMake(100, 50));
    ztSetContentScaleFactor(2.0f);
    Ref<ZTLabelTTF> atTwo = label("Gold");
    Ref<ZTLabelTTF> boxed = label("Gold", CGSizeMake(100, 50));
    // A 24-pixel font: twice the pixels, about the same points.
    EXPECT_NEAR(atTwo->contentSize().width, atOne.width, 2.0f);
    // At scale 1 a point is a pixel, so twice atOne.height is the expected pixel height. The
    // tolerance is there because font metrics needn't double exactly; the boxed label below has no
    // such slack, as 100 x 50 points give exactly 200 x 100 pixels.
    EXPECT_NEAR(atTwo->texture()->contentSizeInPixels().height, 2 * atOne.height, 3.0f);
    EXPECT_EQ(boxed->texture()->contentSizeInPixels(), CGSizeMake(200, 100));
    EXPECT_EQ(boxed->contentSize(), CGSizeMake(100, 50));
    EXPECT_EQ(boxed->texture()->resolutionType(), kZTResolutionPhoneRetina);
    EXPECT_EQ(boxedAtOne->texture()->resolutionType(), kZTResolutionPhone);
}

TEST_F(LabelTTFTest, FontFileNamesResolveToTheirBaseName) {
    struct Case {
        const char* given;
        const char* answer;
    };
    // The directory and the extension go, in upper or lower case; a name without either comes back
    // unchanged.
    for (const Case& c : {Case{"FZPangWa-M18S", "FZPangWa-M18S"}, Case{"Fonts/Face.TTF", "Face"},
                          Case{"Missing.ttf", "Missing"}, Case{"Helvetica-Bold", "Helvetica-Bold"}}) {
        EXPECT_EQ(ZTLabelTTF::getFontName(c.given), c.answer) << c.given;
    }
}

TEST_F(LabelTTFTest, AnUnknownFontKeepsTheLabelAsItWas) {
    Ref<ZTLabelTTF> l = label("Gold");
    Ref<ZTTexture2D> before = l->texture();
    ASSERT_TRUE(before);
    // The failed drawing must leave the old texture in place rather than clear it, and an explicit
    // updateTexture then reports the failure by answering false.
    l->setFontName("Missing.ttf");
    EXPECT_EQ(l->texture(), before.get());
    EXPECT_FALSE(l->updateTexture());
}

TEST_F(LabelTTFTest, AFontDefinitionAlwaysGivesHalfShadowOpacity) {
    Ref<ZTFontDefinition> definition = ztMake<ZTFontDefinition>(ZT_INIT(initWithFontName, std::string("Helvetica"), 14));
    definition->enableShadow(true);
    definition->setShadowOffset(CGSizeMake(2, -2));
    // This is a local copy, so the new opacity reaches the definition only through setShadow.
    ztFontShadow shadow = definition->shadow();
    shadow.m_shadowOpacity = 0.9f;
    definition->setShadow(shadow);
    Ref<ZTLabelTTF> l = ztMake<ZTLabelTTF>(ZT_INIT(initWithString, std::string("Gold"),
                                                   static_cast<const ZTFontDefinition*>(definition.get())));
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->shadowEnabled());
    EXPECT_FLOAT_EQ(l->shadowOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(l->fontSize(), 14.0f);
    EXPECT_TRUE(l->texture());

    ztSetContentScaleFactor(2.0f);
    // With true the values come back in pixels: 14 points become 28, the offset (2, -2) becomes
    // (4, -4), and zero dimensions stay zero.
    const ZTFontDefinition* inPixels = l->prepareFontDefinitionAndAdjustForResolution(true);
    EXPECT_EQ(inPixels->fontSize(), 28);
    EXPECT_EQ(inPixels->shadowOffset(), CGSizeMake(4, -4));
    EXPECT_EQ(inPixels->dimensions(), CGSizeZero);
}

TEST_F(LabelTTFTest, DescribesItsFontSize) {
    Ref<ZTLabelTTF> l = label("Gold");
    // The first 14 characters are exactly this prefix; what stands between it and the font size is
    // left unchecked.
    EXPECT_EQ(l->description().substr(0, 14), "<ZTLabelTTF = ");
    EXPECT_NE(l->description().find("| FontSize = 12.0>"), std::string::npos);
}

// A white label in the running scene leaves white pixels where its text is
// and none beside it.
class LabelTTFDrawTest : public SceneTest {};

TEST_F(LabelTTFDrawTest, DrawsItsTextInItsColour) {
    ZTLabelTTF* l = ZTLabelTTF::labelWithString("MMMM", "Helvetica-Bold", 40);
    l->setColor(ztColor3B{255, 255, 0});
    l->setPosition(CGPointMake(160, 240));
    scene_->addChild(l);
    stepFrames(1);
    const CGSize size = l->contentSize();
    int yellow = 0;
    // Walks the row through the label's middle from its left to its right edge. Positions are in
    // points and readPixelRGBA takes pixels, two to a point here. Blue must be low as well, so
    // that white text wouldn't pass for yellow.
    for (int x = int(160 - size.width / 2); x < int(160 + size.width / 2); ++x) {
        std::uint8_t p[4];
        ASSERT_TRUE(readPixelRGBA(x * 2, 240 * 2, p));
        if (p[0] > 200 && p[1] > 200 && p[2] < 60) ++yellow;
    }
    EXPECT_GT(yellow, 10);
    std::uint8_t beside[4];
    // Ten points past the right edge, where a sum of 0 means plain black.
    ASSERT_TRUE(readPixelRGBA(int(160 + size.width / 2 + 10) * 2, 240 * 2, beside));
    EXPECT_EQ(beside[0] + beside[1] + beside[2], 0);
}

}  // namespace
