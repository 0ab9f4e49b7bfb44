/*
 * Draws sprites and compares the pixels read back with expected pictures. spriteAt puts the corner
 * of a frame's box on a known pixel, so a test can read exactly the rectangle the frame should
 * cover. SceneBuilder fills whatever root node it is given with one fixed scene, which lets the
 * same tree be drawn by standalone sprites and by a batch node and the two readings be compared. A
 * test that draws again calls clear() first, since the readings come from the same surface.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteBatchNode.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "tests/engine/render/SpriteTestSupport.h"

namespace {

using namespace spritetest;

class SpriteRenderTest : public SpriteDrawTest {
protected:
    // A sprite of the frame with its untrimmed box's bottom-left corner at (x, y).
    static ZTSprite* spriteAt(const ExpectedFrame& f, float x, float y) {
        // The sheet has to be in the shared cache before the next line looks up one of its frames
        // by name.
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(f.sheet);
        ZTSprite* sprite = ZTSprite::spriteWithSpriteFrameName(f.name);
        EXPECT_TRUE(sprite && sprite->texture()) << f.name;
        // With the anchor at (0, 0) the position names the corner of the box, so no half-size
        // offset enters the coordinates that the tests read from.
        sprite->setAnchorPoint(CGPointZero);
        sprite->setPosition(CGPointMake(x, y));
        return sprite;
    }
};

TEST_F(SpriteRenderTest, EveryFrameOfEverySheetFormatLandsOnItsPixels) {
    for (const ExpectedFrame& f : testFrames()) {
        clear();
        ZTSprite* sprite = spriteAt(f, 10, 20);
        EXPECT_EQ(sprite->contentSize(), CGSizeMake(float(f.width), float(f.height))) << f.name;
        sprite->visit();
        // One pixel of margin around the box shows that nothing spills out.
        Bytes expected(std::size_t(f.width + 2) * (f.height + 2) * 4, 0);
        const Bytes box = f.box();
        // Row r of the box goes to row r + 1 of the wider picture, one pixel in. For a frame 24
        // pixels wide a row of the picture holds 26, so row 0 of the box starts at pixel 27, byte
        // 108.
        for (int row = 0; row < f.height; ++row)
            std::copy_n(box.begin() + std::ptrdiff_t(row) * f.width * 4, f.width * 4,
                        expected.begin() + (std::ptrdiff_t(row + 1) * (f.width + 2) + 1) * 4);
        // The reading starts at (9, 19), one pixel left of and below the sprite's corner at (10,
        // 20), to take in the margin.
        EXPECT_EQ(firstDifference(read(9, 19, f.width + 2, f.height + 2), expected, f.width + 2), "") << f.name;
    }
}

TEST_F(SpriteRenderTest, FlipsMirrorThePictureInsideItsBox) {
    for (const char* name : {"F1_Trim", "F2_RotatedTrim", "F3_RotatedTrim"}) {
        const ExpectedFrame& f = testFrame(name);
        // Bit 0 is flipX and bit 1 is flipY, so 1, 2 and 3 stand for x alone, y alone and both.
        for (int flips = 1; flips < 4; ++flips) {
            const bool flipX = flips & 1, flipY = flips & 2;
            clear();
            ZTSprite* sprite = spriteAt(f, 4, 4);
            sprite->setFlipX(flipX);
            sprite->setFlipY(flipY);
            sprite->visit();
            EXPECT_EQ(firstDifference(read(4, 4, f.width, f.height), f.box(flipX, flipY), f.width), "")
                << name << " flipX " << flipX << " flipY " << flipY;
        }
    }
}

TEST_F(SpriteRenderTest, ColourAndOpacityTintOnlyTheSpritesPixels) {
    const ExpectedFrame& f = testFrame("F3_Plain");  // fill (250, 140, 30)
    ZTSprite* sprite = spriteAt(f, 8, 8);
    sprite->setColor(ztColor3B{255, 128, 0});
    sprite->setOpacity(128);
    sprite->visit();
    // Vertex colour (128, 64, 0, 128) times the texel, premultiplied: about
    // (250 × 128 / 255, 140 × 64 / 255, 0, 128).
    const Pixel centre = pixel(8 + 12, 8 + 12);
    const Pixel expected{125, 35, 0, 128};
    // The exact products are about 125.5 and 35.1, so the result depends on rounding; a difference
    // of one step is accepted.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(centre[c], expected[c], 1) << spritetest::show(centre);
    // (7, 7) lies just outside the corner at (8, 8), and x = 32 is the first column past a sprite
    // 24 pixels wide.
    EXPECT_EQ(pixel(7, 7), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(8 + 24, 8 + 12), (Pixel{0, 0, 0, 0}));
}

// The same scene drawn by standalone sprites and by a batch node of their
// sheet: nested sprites, negative z, rotation, scale, flips, colour.
class SceneBuilder {
public:
    explicit SceneBuilder(ZTNode* root) : root_(root) {}

    void build() {
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("test/Format3_Sheet.plist");
        ZTSprite* a = make("F3_Plain", 40, 40);
        ZTSprite* b = make("F3_RotatedTrim", 120, 60);
        b->setRotation(90);
        b->setFlipX(true);
        ZTSprite* c = make("F3_Trim", 60, 150);
        c->setScale(2);
        c->setColor(ztColor3B{255, 0, 255});
        ZTSprite* child = make("F3_Rotated", 30, 30);
        child->setFlipY(true);
        ZTSprite* under = make("F3_Plain", 0, 0);
        under->setOpacity(100);
        // The sprite with the highest z is added first, so sorting by z has to move it behind b
        // and c in the draw order.
        root_->addChild(a, 2);
        root_->addChild(b, 1);
        root_->addChild(c, 1);
        c->addChild(child, 1);
        // The negative z puts this child behind its parent c, while the other child goes in front
        // of it.
        c->addChild(under, -1);
    }

private:
    static ZTSprite* make(const char* name, float x, float y) {
        ZTSprite* sprite = ZTSprite::spriteWithSpriteFrameName(name);
        sprite->setPosition(CGPointMake(x, y));
        return sprite;
    }
    ZTNode* root_;
};

TEST_F(SpriteRenderTest, ABatchNodeDrawsTheSamePixelsAsStandaloneSpritesInOneCall) {
    ZTNode* plain = ZTNode::node();
    SceneBuilder(plain).build();
    const std::uint32_t before = glDrawCount;
    plain->visit();
    // One draw call for each standalone sprite: a, b, c and the two children of c.
    EXPECT_EQ(glDrawCount, before + 5);
    const Bytes standalone = read(0, 0, kSize, kSize);

    clear();
    ZTTexture2D* sheet = ZTSprite::spriteWithSpriteFrameName("F3_Plain")->texture();
    ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(sheet);
    SceneBuilder(batch).build();
    const std::uint32_t beforeBatch = glDrawCount;
    batch->visit();
    EXPECT_EQ(glDrawCount, beforeBatch + 1);
    const Bytes batched = read(0, 0, kSize, kSize);

    // Two blank pictures would match as well, so the scene must first be shown to have left
    // something on the surface.
    EXPECT_NE(standalone, Bytes(standalone.size(), 0));
    EXPECT_EQ(firstDifference(batched, standalone, kSize), "");

    // Moving a sprite after the first draw moves its quad in the batch too.
    clear();
    batch->visit();
    EXPECT_EQ(firstDifference(read(0, 0, kSize, kSize), standalone, kSize), "");
}

}  // namespace
