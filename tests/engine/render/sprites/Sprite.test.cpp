/*
 * Checks what a sprite prepares for OpenGL: the vertices, texture coordinates and colours of its
 * quad, and its blend function. The first test calls ztSetQuadVertices directly; the others make
 * sprites through the factories and read their state back, so no screen pixels are compared.
 * Textures without a picture serve where sizes are enough, and a generated sheet serves where
 * named frames or premultiplied colours matter. Content scale and the director's non-retina switch
 * are global and influence new sprites, so the fixture resets both after each test.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteBatchNode.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "tests/engine/render/SpriteTestSupport.h"
#include "platform/log/Log.h"
#include "tests/support/HeadlessGL.h"

namespace {

using spritetest::purgeRenderCaches;

// An upright transform (no rotation or skew) fills the corners by a
// shortcut; every transform must give each corner t applied to it.
TEST(SpriteQuadVertices, EveryCornerIsTheRectangleCornerMappedByTheTransform) {
    // The first five have b and c at zero, where the shortcut can apply; -0.0f is among them
    // because it compares equal to zero. The all-zero matrix puts every corner on (7, 8). The last
    // two, a rotation and a skew, need the full formula.
    const CGAffineTransform transforms[] = {
        CGAffineTransformIdentity,
        CGAffineTransformMake(1, 0, 0, 1, 100.5f, -20),
        CGAffineTransformMake(2.5f, 0, 0, 0.5f, 3, 4),
        CGAffineTransformMake(-1, 0, -0.0f, -1, 50, 50),
        CGAffineTransformMake(0, 0, 0, 0, 7, 8),
        CGAffineTransformMake(0.866f, -0.5f, 0.5f, 0.866f, 10, 20),
        CGAffineTransformMake(1, 0.36f, 0, 1, 0, 0),
    };
    // The rectangle lies off the origin vertically and z is not zero, so swapped corners or a lost
    // z would show. The third transform takes the corner (-16, 4) to 2.5 x -16 + 3 = -37 and 0.5 x
    // 4 + 4 = 6.
    const float x1 = -16, y1 = 4, x2 = 16, y2 = 36, z = 2;
    for (const CGAffineTransform& t : transforms) {
        SCOPED_TRACE(testing::Message() << t.a << " " << t.b << " " << t.c << " " << t.d << " " << t.tx << " " << t.ty);
        ztV3F_C4B_T2F_Quad quad{};
        // Marks in fields that ztSetQuadVertices must leave alone; they are checked after the
        // corners.
        quad.tl.colors = ztColor4B{1, 2, 3, 4};
        quad.br.texCoords = ztTex2F{0.25f, 0.75f};
        ztSetQuadVertices(quad, t, x1, y1, x2, y2, z);
        const struct {
            const ztVertex3F& v;
            float x, y;
        } corners[] = {{quad.bl.vertices, x1, y1}, {quad.br.vertices, x2, y1}, {quad.tl.vertices, x1, y2},
                       {quad.tr.vertices, x2, y2}};
        for (const auto& c : corners) {
            const CGPoint p = CGPointApplyAffineTransform(CGPointMake(c.x, c.y), t);
            // The shortcut and the full formula may round differently, so x and y get a small
            // tolerance, while z must match exactly.
            EXPECT_FLOAT_EQ(c.v.x, p.x);
            EXPECT_FLOAT_EQ(c.v.y, p.y);
            EXPECT_EQ(c.v.z, z);
        }
        EXPECT_EQ(quad.tl.colors.a, 4);
        EXPECT_EQ(quad.br.texCoords.v, 0.75f);
    }
}

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        testGLSurface();
        ZTDirector::sharedDirector();  // made before any scale is set: it starts at scale 1
    }
    void TearDown() override {
        ztSetContentScaleFactor(1.0f);
        ZTDirector::sharedDirector()->setIsNotRetina(false);
        pool_.reset();
        purgeRenderCaches();
    }

    // A texture of pixelsWide x pixelsHigh pixels, not premultiplied.
    static Ref<ZTTexture2D> texture(unsigned w, unsigned h) {
        // The data pointer is null: these tests need the texture's size and format, not a picture.
        return ztMake<ZTTexture2D>(ZT_INIT(initWithData, nullptr, kZTPixelFormatRGBA8888, w, h,
                                           CGSizeMake(float(w), float(h))));
    }

    // A sprite of a premultiplied texture: a frame of the generated test sheets.
    static ZTSprite* sheetSprite(const char* name = "F3_Plain") {
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("test/Format3_Sheet.plist");
        ZTSprite* sprite = ZTSprite::spriteWithSpriteFrameName(name);
        EXPECT_TRUE(sprite && sprite->texture() && sprite->texture()->hasPremultipliedAlpha());
        return sprite;
    }

    std::unique_ptr<ZTAutoreleaseScope> pool_ = std::make_unique<ZTAutoreleaseScope>();
};

std::vector<float> texCoords(const ztV3F_C4B_T2F_Quad& q) {
    // The order is top left, bottom left, top right, bottom right, each as u then v. The expected
    // lists must follow it.
    return {q.tl.texCoords.u, q.tl.texCoords.v, q.bl.texCoords.u, q.bl.texCoords.v,
            q.tr.texCoords.u, q.tr.texCoords.v, q.br.texCoords.u, q.br.texCoords.v};
}

TEST_F(SpriteTest, TextureCoordinatesAreTheFrameRectangleInPixels) {
    // At scale 2 the frame's 60 by 30 pixels are 30 by 15 points. textureRect is in points, while
    // the coordinates are fractions of the texture's pixels.
    ztSetContentScaleFactor(2.0f);
    Ref<ZTTexture2D> tex = texture(256, 128);
    struct Case {
        bool rotated;
        float left, right, top, bottom;
    };
    // A frame at (20, 40), 60 x 30 pixels; rotated, its extents swap.
    const Case cases[] = {{false, 20.0f / 256, 80.0f / 256, 40.0f / 128, 70.0f / 128},
                          {true, 20.0f / 256, 50.0f / 256, 40.0f / 128, 100.0f / 128}};
    for (const Case& c : cases) {
        ZTSpriteFrame* frame = ZTSpriteFrame::frameWithTexture(tex, CGRectMake(20, 40, 60, 30), c.rotated,
                                                               CGPointZero, CGSizeMake(60, 30));
        ZTSprite* sprite = ZTSprite::spriteWithSpriteFrame(frame);
        EXPECT_EQ(sprite->textureRect(), CGRectMake(10, 20, 30, 15));
        // A rotated frame is stored turned a quarter clockwise, in an area 30 wide and 60 high.
        // The picture's left edge is then the area's top edge, so the sprite's top left corner
        // reads (right, top) and its bottom left (left, top).
        const std::vector<float> expected =
            c.rotated ? std::vector<float>{c.right, c.top, c.left, c.top, c.right, c.bottom, c.left, c.bottom}
                      : std::vector<float>{c.left, c.top, c.left, c.bottom, c.right, c.top, c.right, c.bottom};
        EXPECT_EQ(texCoords(sprite->quad()), expected) << (c.rotated ? "rotated" : "upright");
    }
}

TEST_F(SpriteTest, FlipsMirrorTheCoordinatesAndTheTrimOffset) {
    Ref<ZTTexture2D> tex = texture(256, 128);
    // 100 x 80 untrimmed, 60 x 40 stored, offset (5, -3).
    ZTSpriteFrame* frame =
        ZTSpriteFrame::frameWithTexture(tex, CGRectMake(0, 0, 60, 40), false, CGPointMake(5, -3), CGSizeMake(100, 80));
    ZTSprite* sprite = ZTSprite::spriteWithSpriteFrame(frame);
    // The stored part is centred in the full size and then moved by the offset: (100 - 60) / 2 + 5
    // = 25 and (80 - 40) / 2 - 3 = 17. Its far corner is 60 and 40 further on, at (85, 57).
    EXPECT_EQ(sprite->offsetPosition(), CGPointMake(25, 17));
    EXPECT_EQ(sprite->contentSize(), CGSizeMake(100, 80));
    EXPECT_EQ(sprite->quad().bl.vertices, (ztVertex3F{25, 17, 0}));
    EXPECT_EQ(sprite->quad().tr.vertices, (ztVertex3F{85, 57, 0}));

    const ztV3F_C4B_T2F_Quad upright = sprite->quad();
    sprite->setFlipX(true);
    // A flip negates the offset on its axis: 20 - 5 = 15 here, and 20 + 3 = 23 for y below.
    EXPECT_EQ(sprite->offsetPosition(), CGPointMake(15, 17));
    // Left and right corners trade coordinates. With both flips each corner takes those of the one
    // diagonally opposite.
    EXPECT_EQ(sprite->quad().bl.texCoords, upright.br.texCoords);
    EXPECT_EQ(sprite->quad().tl.texCoords, upright.tr.texCoords);
    sprite->setFlipY(true);
    EXPECT_EQ(sprite->offsetPosition(), CGPointMake(15, 23));
    EXPECT_EQ(sprite->quad().bl.texCoords, upright.tr.texCoords);
}

TEST_F(SpriteTest, ASecondFlipToTheSameValueChangesNothing) {
    ZTSprite* sprite = sheetSprite();
    sprite->setFlipX(true);
    const ztV3F_C4B_T2F_Quad flipped = sprite->quad();
    // Changing the quad behind its back shows whether the flip recomputes it.
    sprite->setTextureCoords(CGRectZero);
    const ztV3F_C4B_T2F_Quad touched = sprite->quad();
    sprite->setFlipX(true);
    EXPECT_EQ(sprite->quad(), touched);
    // Makes sure the zero rectangle really changed the quad; otherwise the check above would prove
    // nothing.
    EXPECT_NE(sprite->quad(), flipped);
}

TEST_F(SpriteTest, VertexColoursArePremultipliedByTheOpacityForPremultipliedTextures) {
    ZTSprite* sprite = sheetSprite();
    sprite->setOpacity(128);
    sprite->setColor(ztColor3B{255, 200, 1});
    // Each colour is multiplied by 128 / 255 and the fraction is cut off: 200 gives 100.4 and
    // becomes 100, 1 gives 0.5 and becomes 0.
    EXPECT_EQ(sprite->quad().tl.colors, (ztColor4B{128, 100, 0, 128}));
    EXPECT_EQ(sprite->quad().br.colors, (ztColor4B{128, 100, 0, 128}));
    // The colours already contain the alpha, so the source factor is one; source alpha would apply
    // it twice.
    EXPECT_EQ(sprite->blendFunc(), (ztBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    sprite->setOpacityModifyRGB(false);
    // Even the 1 that had become 0 is back, so the full colour has to be kept apart from the quad.
    EXPECT_EQ(sprite->quad().bl.colors, (ztColor4B{255, 200, 1, 128}));

    // A texture without premultiplied colours blends with straight alpha.
    Ref<ZTTexture2D> straight = texture(4, 4);
    ZTSprite* plain = ZTSprite::spriteWithTexture(straight);
    EXPECT_FALSE(plain->doesOpacityModifyRGB());
    EXPECT_EQ(plain->blendFunc(), (ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
}

TEST_F(SpriteTest, NonRetinaFactoriesHalveTheScale) {
    struct ScaledSprite : ZTSprite {
        ZT_LOCAL_CLASS(ScaledSprite)
        using ZTSprite::initWithTexture;
        // The using line above keeps the other initWithTexture overloads visible, which this
        // override would hide.
        bool initWithTexture(ZTTexture2D* t, CGRect r, bool rotated) override {
            if (!ZTSprite::initWithTexture(t, r, rotated)) return false;
            setScale(2);
            return true;
        }
    };
    ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("test/Format3_Sheet.plist");
    ZTSpriteFrame* frame = ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("F3_Plain");
    Ref<ZTTexture2D> tex = texture(4, 4);

    struct Case {
        const char* what;
        bool notRetina;
        // A function rather than a finished sprite, because the sprite must be made after its
        // row's switch is set.
        std::function<ZTSprite*()> make;
        float scale, orzScale;
    };
    // With the switch on, setScale halves its value, so the subclass's 2 is already 1 after
    // initialisation. The frame factory leaves it there, while the frame name factory ends at 0.5,
    // as it does for a plain sprite.
    const std::vector<Case> cases = {
        {"frame name, non-retina", true, [] { return ZTSprite::spriteWithSpriteFrameName("F3_Plain"); }, 0.5f, 0.5f},
        {"frame name, retina", false, [] { return ZTSprite::spriteWithSpriteFrameName("F3_Plain"); }, 1.0f, 1.0f},
        {"texture, non-retina", true, [&] { return ZTSprite::spriteWithTexture(tex); }, 1.0f, 1.0f},
        {"subclass at scale 2 from a frame", true,
         [&] { return ZTSprite::spriteWithSpriteFrame<ScaledSprite>(frame); }, 1.0f, 1.0f},
        {"subclass at scale 2 from a frame name", true,
         [] { return ZTSprite::spriteWithSpriteFrameName<ScaledSprite>("F3_Plain"); }, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        ZTDirector::sharedDirector()->setIsNotRetina(c.notRetina);
        ZTSprite* sprite = c.make();
        ASSERT_TRUE(sprite) << c.what;
        EXPECT_EQ(sprite->scale(), c.scale) << c.what;
        EXPECT_EQ(sprite->orzScale(), c.orzScale) << c.what;
        EXPECT_EQ(sprite->anchorPoint(), CGPointMake(0.5f, 0.5f)) << c.what;
    }
    ZTDirector::sharedDirector()->setIsNotRetina(true);
    ZTSprite* sprite = ZTSprite::spriteWithSpriteFrameName("F3_Plain");
    sprite->setScale(2);
    EXPECT_EQ(sprite->scale(), 1.0f);
}

TEST_F(SpriteTest, AMissingFrameOrFileGivesNothingToDraw) {
    // Capturing starts before the first lookup, because the one warning for "no such frame" comes
    // there and not in the loop below.
    platform::log::Capture log(platform::log::Level::Warn);
    ZTSprite* missing = ZTSprite::spriteWithSpriteFrameName("no such frame");
    // An unknown frame name gives an empty sprite, whereas a missing image file, further down,
    // gives null.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->texture(), nullptr);
    EXPECT_EQ(missing->contentSize(), CGSizeZero);
    // One warning per unknown name, however often it is asked for; none for a known one.
    ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("test/Format3_Sheet.plist");
    for (const char* name : {"no such frame", "F3_Plain", "NoSheetHasMe", "no such frame", "NoSheetHasMe"}) {
        ASSERT_TRUE(ZTSprite::spriteWithSpriteFrameName(name)) << name;
    }
    // Taken before the missing file is asked for, so anything logged for that is not counted.
    const std::vector<platform::log::Capture::Line> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("\"no such frame\""), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[1].text.find("\"NoSheetHasMe\""), std::string::npos) << lines[1].text;
    EXPECT_EQ(lines[0].logger, "engine");
    EXPECT_EQ(ZTSprite::spriteWithFile("no-such-image.png"), nullptr);

    ZTSprite* sprite = sheetSprite();
    sprite->setDisplayFrame(nullptr);
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->textureRect(), CGRectZero);
    EXPECT_FALSE(sprite->doesOpacityModifyRGB());
}

TEST_F(SpriteTest, DisplayFrameDescribesWhatTheSpriteShows) {
    ZTSprite* sprite = sheetSprite("F3_RotatedTrim");
    ZTSpriteFrame* shown = sprite->displayFrame();
    EXPECT_TRUE(sprite->isFrameDisplayed(shown));
    EXPECT_TRUE(sprite->isFrameDisplayed(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("F3_RotatedTrim")));
    EXPECT_FALSE(sprite->isFrameDisplayed(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("F3_Trim")));
    EXPECT_TRUE(shown->isRotated());
    // Another frame is shown in between, so the next check proves that a frame obtained from
    // displayFrame can be shown again.
    sprite->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("F3_Trim"));
    sprite->setDisplayFrame(shown);
    EXPECT_TRUE(sprite->isFrameDisplayed(shown));
    // 4294967295 is the largest 32-bit unsigned number, printed here for a sprite that has no
    // place in an atlas.
    EXPECT_NE(sprite->description().find("| tag = -1 | atlasIndex = 4294967295>"), std::string::npos)
        << sprite->description();
}

TEST_F(SpriteTest, ABatchedSpriteKeepsTheBatchNodesTexture) {
    ZTSprite* sprite = sheetSprite();
    ZTTexture2D* sheet = sprite->texture();
    ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(sheet);
    batch->addChild(sprite);
    Ref<ZTTexture2D> other = texture(4, 4);
    // A batch node draws its children with one texture, so a child's own change of texture must
    // have no effect.
    sprite->setTexture(other);
    EXPECT_EQ(sprite->texture(), sheet);
    batch->removeChild(sprite, true);
    EXPECT_EQ(sprite->batchNode(), nullptr);
    // Leaving the batch also resets the index, so the sprite no longer refers to a quad in the
    // batch's atlas.
    EXPECT_EQ(sprite->atlasIndex(), kZTSpriteIndexNotInitialized);
}

}  // namespace
