/*
 * Checks, mostly by reading back pixels, that a clipping node shows its children just where its
 * stencil was drawn and leaves GL's stencil state as it found it. A drawing test builds a node
 * tree and hands the root to drawn(), which renders it into an off-screen target and returns a
 * picture to sample through glAt(). SetUp has to make that target, and a first clipping node while
 * it is bound, because the stencil bits read then limit how deep nodes can nest. StencilProbe
 * nodes sit among the children to see the stencil test from inside a visit.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/nodes/ZTClippingNode.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "tests/engine/render/DirectorDrawTest.h"

namespace {

using namespace drawtest;

constexpr int kSide = 64;

// A node that records the stencil test's reference and mask while it is drawn.
class StencilProbe : public ZTNode {
    // The macro supplies the typed node() factory that the nesting test calls.
    ZT_CLASS(StencilProbe)

public:
    void draw() override {
        GLint ref = 0, mask = 0;
        glGetIntegerv(GL_STENCIL_REF, &ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &mask);
        // GL may report mask bits above the eight of the buffer, so they are cut off before
        // comparing. Each draw adds one entry, so the length of the list also shows how often the
        // node was drawn.
        seen.push_back({ref, mask & 0xFF});
    }
    std::vector<std::vector<GLint>> seen;
};

class ClippingNodeTest : public DirectorDrawTest {
protected:
    void SetUp() override {
        DirectorDrawTest::SetUp();
        // The packed depth and stencil format provides the 8 stencil bits asserted below.
        target_ = ZTRenderTexture::renderTextureWithWidth(kSide, kSide, kZTPixelFormatRGBA8888,
                                                          GL_DEPTH24_STENCIL8_OES);
        // A fatal failure in SetUp makes gtest skip the test body, so no test draws into a missing
        // target.
        ASSERT_TRUE(target_);
        // The first clipping node of the process reads the stencil bits of
        // the framebuffer bound then: the target's.
        target_->begin();
        Ref<ZTClippingNode> first = ztMake<ZTClippingNode>(ZT_INIT(init));
        target_->end();
        ASSERT_EQ(ZTClippingNode::stencilBits(), 8);
    }

    void TearDown() override {
        // Undoes SetUp in reverse: the target goes before the base fixture under which it was
        // made.
        target_ = nullptr;
        DirectorDrawTest::TearDown();
    }

    // Draws the node into the target over a white background; answers the picture.
    platform::Image drawn(ZTNode* node) {
        // The visit has to stay between begin and end, while the target's framebuffer is bound.
        target_->beginWithClear(1, 1, 1, 1, 0, 0);
        node->visit();
        target_->end();
        return target_->getUIImage();
    }

    // The pixel at (x, y) in GL coordinates of the target.
    static Pixel glAt(const platform::Image& image, int x, int y) { return at(image, x, kSide - 1 - y); }

    // A 32x32 sprite with an opaque disc of radius 12 and transparent corners,
    // its centre at (cx, cy).
    static ZTSprite* disc(float cx, float cy) {
        Ref<ZTTexture2D> texture = textureOf(32, 32, [](int x, int y) {
            // Distances run from pixel centres, hence the half: texel (1, 1) is about 20.5 from
            // the middle and transparent, texel (16, 26) about 10.5 and opaque.
            const float dx = float(x) + 0.5f - 16, dy = float(y) + 0.5f - 16;
            return std::sqrt(dx * dx + dy * dy) <= 12 ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 0};
        });
        ZTSprite* sprite = ZTSprite::spriteWithTexture(texture.get());
        sprite->setPosition(CGPointMake(cx, cy));
        return sprite;
    }

    static ZTLayerColor* fill(ztColor4B colour) { return ZTLayerColor::layerWithColor(colour, kSide, kSide); }

    Ref<ZTRenderTexture> target_;
};

const Pixel kWhite{255, 255, 255, 255};
const Pixel kGreen{0, 255, 0, 255};

TEST_F(ClippingNodeTest, TheInvertedSpotlightDarkensAllButTheSpot) {
    // The tutorial's veil: inverted, alpha threshold 0, the spot as stencil.
    ZTClippingNode* veil = ZTClippingNode::clippingNodeWithStencil(disc(32, 32));
    veil->setInverted(true);
    veil->setAlphaThreshold(0);
    // Black at alpha 200 leaves 255 × (1 - 200/255) = 55 of the white behind it, the value
    // expected outside the spot.
    veil->addChild(fill(ztColor4B{0, 0, 0, 200}));
    const platform::Image image = drawn(veil);

    EXPECT_EQ(glAt(image, 32, 32), kWhite) << "inside the spot";
    // glAt() turns y round because row 0 of the picture is its top: y = 42 reads row 21.
    EXPECT_EQ(glAt(image, 32, 42), kWhite);
    // The stencil sprite covers 16 to 48 on both axes. (17, 17) and (46, 17) lie in its quad but
    // outside the disc; (2, 2) and (60, 60) lie outside the quad.
    for (const auto& p : std::vector<std::vector<int>>{{2, 2}, {60, 60}, {17, 17}, {46, 17}}) {
        const Pixel dark = glAt(image, p[0], p[1]);
        EXPECT_NEAR(dark[0], 55, 1) << p[0] << ", " << p[1] << " (outside, the sprite's transparent corners included)";
        EXPECT_NEAR(dark[1], 55, 1);
    }
}

TEST_F(ClippingNodeTest, TheAlphaThresholdDecidesWhichStencilPixelsCount) {
    struct Case {
        float threshold;
        Pixel corner;  // a transparent corner of the stencil sprite
    };
    // At 1 the stencil's alpha is ignored and its whole quad counts. Below 1 a pixel's alpha has
    // to exceed the threshold: the corner's 0 fails at 0.5 and also at 0, while the disc's full
    // alpha passes.
    for (const Case& c : {Case{1.0f, kGreen}, Case{0.5f, kWhite}, Case{0.0f, kWhite}}) {
        ZTClippingNode* clip = ZTClippingNode::clippingNodeWithStencil(disc(32, 32));
        clip->setAlphaThreshold(c.threshold);
        clip->addChild(fill(ztColor4B{0, 255, 0, 255}));
        const platform::Image image = drawn(clip);
        EXPECT_EQ(glAt(image, 32, 32), kGreen) << c.threshold;
        EXPECT_EQ(glAt(image, 17, 17), c.corner) << c.threshold;
        EXPECT_EQ(glAt(image, 8, 8), kWhite) << c.threshold << ": outside the stencil sprite";
    }
}

TEST_F(ClippingNodeTest, WithoutAStencilOnlyAnInvertedNodeDraws) {
    // With no stencil drawn there is no area to match, so a plain node hides its children and an
    // inverted one shows them. A hidden stencil has to behave like a missing one.
    for (bool inverted : {false, true}) {
        ZTClippingNode* clip = ZTClippingNode::clippingNode();
        clip->setInverted(inverted);
        clip->addChild(fill(ztColor4B{0, 255, 0, 255}));
        EXPECT_EQ(glAt(drawn(clip), 10, 10), inverted ? kGreen : kWhite) << inverted;

        clip->setStencil(disc(32, 32));
        clip->stencil()->setVisible(false);
        EXPECT_EQ(glAt(drawn(clip), 10, 10), inverted ? kGreen : kWhite) << inverted << " with a hidden stencil";
    }
}

TEST_F(ClippingNodeTest, NestedNodesTakeOneBitEachAndClipToTheIntersection) {
    // The outer stencil covers 0 to 40 and the inner 20 to 60 on both axes, so green belongs only
    // in the shared square from 20 to 40.
    ZTClippingNode* outer = ZTClippingNode::clippingNodeWithStencil(solidSprite(40, 40, kWhite, 0, 0));
    ZTClippingNode* inner = ZTClippingNode::clippingNodeWithStencil(solidSprite(40, 40, kWhite, 20, 20));
    StencilProbe* outerProbe = StencilProbe::node();
    StencilProbe* innerProbe = StencilProbe::node();
    outer->addChild(outerProbe);
    outer->addChild(inner);
    inner->addChild(innerProbe);
    inner->addChild(fill(ztColor4B{0, 255, 0, 255}));
    const platform::Image image = drawn(outer);

    EXPECT_EQ(outerProbe->seen, (std::vector<std::vector<GLint>>{{1, 1}})) << "the first node: bit 0";
    // Reference 3 under mask 3 demands bits 0 and 1 together, which is what makes the result an
    // intersection.
    EXPECT_EQ(innerProbe->seen, (std::vector<std::vector<GLint>>{{3, 3}})) << "nested: bit 1, tested with bit 0";
    EXPECT_EQ(glAt(image, 30, 30), kGreen);
    EXPECT_EQ(glAt(image, 10, 10), kWhite);
    EXPECT_EQ(glAt(image, 50, 50), kWhite);
    // Back at -1, the counter lets the next clipping node start with bit 0 again.
    EXPECT_EQ(ZTClippingNode::currentStencilLayer(), -1);
}

TEST_F(ClippingNodeTest, EightNestedNodesClipAndTheNinthDrawsUnclipped) {
    // Stencils shrinking by 2 pixels a side at each level.
    std::vector<ZTClippingNode*> levels;
    // Level i has side 64 - 4i and starts at 2i: the 8th (i = 7) covers 14 to 50 and the 9th (i =
    // 8) covers 16 to 48, so column 15 tells the two apart.
    for (int i = 0; i < 9; ++i) {
        const unsigned side = unsigned(kSide - 4 * i);
        levels.push_back(ZTClippingNode::clippingNodeWithStencil(solidSprite(side, side, kWhite, 2.0f * i, 2.0f * i)));
        if (i > 0) levels[std::size_t(i) - 1]->addChild(levels.back());
    }
    levels.back()->addChild(fill(ztColor4B{0, 255, 0, 255}));

    // The function, masks and operations set here differ from GL's defaults, so a node that merely
    // reset the state would fail the checks below.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_LEQUAL, 0, 0x0F);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    glStencilMask(0x3C);
    const platform::Image image = drawn(levels.front());

    EXPECT_EQ(glAt(image, 32, 32), kGreen);
    EXPECT_EQ(glAt(image, 15, 32), kGreen) << "inside the 8th stencil, outside the 9th: the 9th does not clip";
    EXPECT_EQ(glAt(image, 13, 32), kWhite) << "outside the 8th stencil";

    // The stencil state found before is back.
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    GLint v = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &v);
    EXPECT_EQ(v, GL_LEQUAL);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &v);
    EXPECT_EQ(v, 0x0F);
    glGetIntegerv(GL_STENCIL_FAIL, &v);
    EXPECT_EQ(v, GL_INCR);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &v);
    EXPECT_EQ(v, GL_DECR);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &v);
    EXPECT_EQ(v, GL_INVERT);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &v);
    EXPECT_EQ(v, 0x3C);
    // Puts back GL's initial values, since this state belongs to the context and would carry over
    // to whatever draws next in it.
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

TEST_F(ClippingNodeTest, TheStencilNodeEntersAndExitsWithTheClippingNode) {
    ZTNode* stencil = ZTNode::node();
    ZTClippingNode* clip = ZTClippingNode::clippingNodeWithStencil(stencil);
    // Entering and leaving are called by hand, with no scene; the clipping node has to pass both
    // on to its stencil.
    clip->onEnter();
    EXPECT_TRUE(stencil->isRunning());
    clip->onExit();
    EXPECT_FALSE(stencil->isRunning());
}

}  // namespace
