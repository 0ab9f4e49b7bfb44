/*
 * Checks what particle systems write into their quads and what reaches the screen, alone and under
 * a batch node. Tests add particles by hand, call update to write the quads, then read the
 * vertices or visit the node and read pixels. A batched system writes into a range of the batch's
 * atlas instead of its own quads, so several tests follow how those ranges are given out, moved
 * and closed. The last test draws a batch through a grid.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/base/ZTException.h"
#include "engine/extras/particles/ZTParticleBatchNode.h"
#include "engine/extras/particles/ZTParticleSystemQuad.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "tests/engine/render/GridDrawTest.h"
#include "tests/engine/render/SpriteTestSupport.h"
#include "tests/support/ExpectMisuse.h"

namespace {

using namespace spritetest;

// A white texture of 8 x 8 pixels, not premultiplied.
Ref<ZTTexture2D> whiteTexture() {
    // With all channels at 255 the texture changes nothing, so a drawn pixel shows the particle's
    // own colour.
    const std::vector<std::uint8_t> white(8 * 8 * 4, 255);
    return ztMake<ZTTexture2D>(
        ZT_INIT(initWithData, white.data(), kZTPixelFormatRGBA8888, 8u, 8u, CGSize{8, 8}));
}

// A system whose particles are born at the source, still, of one colour and
// size, living long.
Ref<ZTParticleSystemQuad> stillSystem(std::uint32_t capacity, ztColor4F colour, float size) {
    // No emission rate is set here: the tests call addParticle themselves, then update(0), which
    // brings the quads up to date without using up any life.
    Ref<ZTParticleSystemQuad> system = ztMake<ZTParticleSystemQuad>(ZT_INIT(initWithTotalParticles, capacity));
    system->setLife(100);
    // Equal start and end colours leave nothing to fade, so the colour is the same after any step.
    system->setStartColor(colour);
    system->setEndColor(colour);
    system->setStartSize(size);
    system->setEndSize(kZTParticleStartSizeEqualToEndSize);
    // Grouped particles are placed without regard to where the emitter was at their birth, so the
    // source position can be read straight from the quads.
    system->setPositionType(kZTPositionTypeGrouped);
    return system;
}

class ParticleRenderTest : public SpriteDrawTest {};
// With the director's window, which grids are laid over.
class ParticleGridTest : public drawtest::GridDrawTest {};

// Full red at half alpha is 0.5 * 255 = 127.5, cut to 127. Green is 0.5 * 0.5 * 255 = 63.75 with
// the product, cut to 63 where rounding would give 64. Without the product, red stays 255 and
// green is 127; the alpha byte is 127 both times.
TEST_F(ParticleRenderTest, ColourBytesAreCutTowardZeroAfterTheOptionalAlphaProduct) {
    for (const bool modify : {true, false}) {
        Ref<ZTParticleSystemQuad> system = stillSystem(1, ztColor4F{1, 0.5f, 0, 0.5f}, 4);
        system->setOpacityModifyRGB(modify);
        system->addParticle();
        system->update(0);
        const ztColor4B expected = modify ? ztColor4B{127, 63, 0, 127} : ztColor4B{255, 127, 0, 127};
        EXPECT_EQ(system->quads()[0].tl.colors, expected) << modify;
        EXPECT_EQ(system->quads()[0].br.colors, expected) << modify;
    }
}

TEST_F(ParticleRenderTest, OnlyARotationOfExactlyZeroTakesTheUprightCorners) {
    Ref<ZTParticleSystemQuad> upright = stillSystem(1, ztColor4F{1, 1, 1, 1}, 10);
    upright->setSourcePosition(CGPoint{20, 30});
    upright->addParticle();
    upright->update(0);
    const ztV3F_C4B_T2F_Quad& q = upright->quads()[0];
    // Half of size 10 on each side of (20, 30). No sine or cosine is involved, so the corners can
    // be compared exactly.
    EXPECT_EQ(q.bl.vertices, (ztVertex3F{15, 25, 0}));
    EXPECT_EQ(q.tr.vertices, (ztVertex3F{25, 35, 0}));

    // The source stays at (0, 0), so the corner (-5, -5) turns to (-5, 5). The result goes through
    // sine and cosine and needs a tolerance.
    Ref<ZTParticleSystemQuad> turned = stillSystem(1, ztColor4F{1, 1, 1, 1}, 10);
    turned->setStartSpin(90);
    turned->setEndSpin(90);
    turned->addParticle();
    turned->update(0);
    // A quarter turn clockwise: the bottom-left corner goes to the top left.
    EXPECT_NEAR(turned->quads()[0].bl.vertices.x, -5, 1e-4);
    EXPECT_NEAR(turned->quads()[0].bl.vertices.y, 5, 1e-4);
}

TEST_F(ParticleRenderTest, BlendingFollowsTheTexturesPremultiplication) {
    Ref<ZTTexture2D> plain = whiteTexture();
    ASSERT_FALSE(plain->hasPremultipliedAlpha());
    Ref<ZTParticleSystemQuad> system = stillSystem(1, ztColor4F{1, 1, 1, 1}, 4);
    system->setTexture(plain.get());
    EXPECT_EQ(system->blendFunc(), (ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    // This blend function already multiplies the colour by alpha. Multiplying the vertex colours
    // as well would apply alpha twice and darken translucent particles.
    EXPECT_FALSE(system->doesOpacityModifyRGB());
    system->setBlendAdditive(true);
    EXPECT_TRUE(system->isBlendAdditive());
    EXPECT_EQ(system->blendFunc(), (ztBlendFunc{GL_SRC_ALPHA, GL_ONE}));
    // Leaving additive mode has to bring back the pair that fits the texture, here the one for
    // colours without premultiplied alpha.
    system->setBlendAdditive(false);
    EXPECT_EQ(system->blendFunc(), (ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    // Texture coordinates over the whole picture.
    EXPECT_EQ(system->quads()[0].br.texCoords, (ztTex2F{1, 1}));
}

TEST_F(ParticleRenderTest, ParticlesAreDrawnAsSquaresOfTheirColour) {
    Ref<ZTTexture2D> texture = whiteTexture();
    Ref<ZTParticleSystemQuad> system = stillSystem(2, ztColor4F{1, 0, 0, 1}, 8);
    system->setTexture(texture.get());
    system->setSourcePosition(CGPoint{20, 20});
    system->addParticle();
    // A particle takes the source position at its birth, so moving the source now leaves the first
    // particle at (20, 20).
    system->setSourcePosition(CGPoint{60, 40});
    system->addParticle();
    system->update(0);
    system->visit();
    // A square of size 8 around (20, 20) covers 16 to 24: 17 lies inside and 25 outside. The point
    // (40, 30) is halfway between the two squares.
    EXPECT_EQ(pixel(20, 20), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(17, 17), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(60, 40), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(25, 20), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(40, 30), (Pixel{0, 0, 0, 0}));
}

TEST_F(ParticleRenderTest, ABatchNodeDrawsItsSystemsFromItsAtlas) {
    Ref<ZTTexture2D> texture = whiteTexture();
    // Room for 4 quads is less than the two systems of 3 need, so adding the second makes the
    // atlas grow.
    Ref<ZTParticleBatchNode> batch = ZTParticleBatchNode::batchNodeWithTexture(texture.get(), 4);
    const ztColor4F colours[] = {{0, 1, 0, 1}, {0, 0, 1, 1}};
    std::vector<Ref<ZTParticleSystemQuad>> systems;
    for (int i = 0; i < 2; ++i) {
        systems.push_back(stillSystem(3, colours[i], 6));
        systems.back()->setTexture(texture.get());
        batch->addChild(systems.back().get());
        // The systems end up at x = 30 and x = 80. A batched system's quads contain its node's
        // position, so the step that writes them comes after the move.
        systems.back()->setPosition(CGPoint{float(30 + 50 * i), 30});
        systems.back()->addParticle();
        systems.back()->update(0);
    }
    // A child reserves quads for its whole capacity, living particles or not: 2 * 3 = 6, although
    // only two particles exist.
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 6u);
    EXPECT_EQ(batch->textureAtlas()->capacity(), 6u);
    batch->visit();
    EXPECT_EQ(pixel(30, 30), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixel(80, 30), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixel(55, 30), (Pixel{0, 0, 0, 0}));
}

// A child owns an unbroken run of quads as long as its capacity, and the runs lie in z order.
// Capacities of 2, 3 and 5 make a start index tell which children come before it.
TEST_F(ParticleRenderTest, AtlasRangesFollowTheChildrensOrder) {
    Ref<ZTTexture2D> texture = whiteTexture();
    Ref<ZTParticleBatchNode> batch = ZTParticleBatchNode::batchNodeWithTexture(texture.get(), 4);
    Ref<ZTParticleSystemQuad> a = stillSystem(2, {1, 1, 1, 1}, 4);
    Ref<ZTParticleSystemQuad> b = stillSystem(3, {1, 1, 1, 1}, 4);
    Ref<ZTParticleSystemQuad> c = stillSystem(5, {1, 1, 1, 1}, 4);
    batch->addChild(a.get(), 0);
    batch->addChild(b.get(), 0);  // same z: after a
    EXPECT_EQ(a->atlasIndex(), 0u);
    EXPECT_EQ(b->atlasIndex(), 2u);
    batch->addChild(c.get(), -1);  // lower z: first, the others move up by its capacity
    EXPECT_EQ(c->atlasIndex(), 0u);
    EXPECT_EQ(a->atlasIndex(), 5u);
    EXPECT_EQ(b->atlasIndex(), 7u);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 10u);

    batch->reorderChild(a.get(), 0);  // its own z: nothing
    EXPECT_EQ(a->atlasIndex(), 5u);
    batch->reorderChild(b.get(), -2);  // to the front
    // The order is now b, c, a: b takes quads 0 to 2, c takes 3 to 7 and a takes 8 and 9.
    EXPECT_EQ(b->atlasIndex(), 0u);
    EXPECT_EQ(c->atlasIndex(), 3u);
    EXPECT_EQ(a->atlasIndex(), 8u);

    batch->removeChild(c.get(), true);  // the middle one: the gap closes
    EXPECT_EQ(a->atlasIndex(), 3u);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 5u);
    EXPECT_EQ(c->batchNode(), nullptr);
    EXPECT_NE(c->quads(), nullptr);  // it draws on its own again

    // A plain node is no particle system. The batch has to refuse it before changing anything, so
    // the node gets no parent and the atlas keeps its 5 quads.
    Ref<ZTNode> other = ZTNode::node();
    {
        ExpectMisuse refused("ZTParticleBatchNode", "addChild");
        batch->addChild(other.get());
    }
    EXPECT_EQ(other->parent(), nullptr);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 5u);
}

TEST_F(ParticleRenderTest, ADeadBatchedParticleLeavesABlankQuadInItsRange) {
    Ref<ZTTexture2D> texture = whiteTexture();
    Ref<ZTParticleBatchNode> batch = ZTParticleBatchNode::batchNodeWithTexture(texture.get(), 4);
    Ref<ZTParticleSystemQuad> system = stillSystem(2, {1, 1, 1, 1}, 4);
    batch->addChild(system.get());
    system->setPosition(CGPoint{10, 10});
    // The life is taken at birth, so changing it between the two calls gives one particle 1 s and
    // the other 3 s.
    system->setLife(1);
    system->addParticle();
    system->setLife(3);
    system->addParticle();
    system->update(0);
    // The pointer is read again after the next step, which works because nothing in between adds a
    // child or enlarges the atlas.
    const ztV3F_C4B_T2F_Quad* quads = batch->textureAtlas()->quadsForReading();
    EXPECT_EQ(quads[0].tr.vertices, (ztVertex3F{12, 12, 0}));
    // Two seconds are past the first particle's life and within the second's. The survivor moves
    // to the front of the particle list, but its atlasIndex still names quad 1.
    system->update(2);
    ASSERT_EQ(system->particleCount(), 1u);
    // With all corners at zero the quad has no area, so the dead particle's place in the range
    // draws nothing.
    const ztV3F_C4B_T2F_Quad blank{};
    EXPECT_EQ(quads[0].tl.vertices, blank.tl.vertices);
    EXPECT_EQ(quads[0].br.vertices, blank.br.vertices);
    // The living particle kept its own quad.
    EXPECT_EQ(system->particles()[0].atlasIndex, 1u);
    EXPECT_EQ(quads[1].tr.vertices, (ztVertex3F{12, 12, 0}));
}

TEST_F(ParticleRenderTest, TheCapacityShrinksInPlaceGrowsByRebuildingAndNeverWhileBatched) {
    Ref<ZTParticleSystemQuad> system = stillSystem(4, {1, 1, 1, 1}, 4);
    system->addParticle();
    // Only the limit drops to 2; the storage for 4 stays. The change also resets the system, so
    // the living particle is gone after the next step.
    system->setTotalParticles(2);
    EXPECT_EQ(system->totalParticles(), 2u);
    EXPECT_EQ(system->allocatedParticles(), 4u);
    system->update(0);
    EXPECT_EQ(system->particleCount(), 0u);  // reset
    // 10 exceeds the 4 allocated, so new storage is needed; the ten births below show that all of
    // it can be used.
    system->setTotalParticles(10);
    EXPECT_EQ(system->allocatedParticles(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(system->addParticle());
    system->update(0);
    EXPECT_EQ(system->particleIdx(), 10u);

    Ref<ZTTexture2D> texture = whiteTexture();
    Ref<ZTParticleBatchNode> batch = ZTParticleBatchNode::batchNodeWithTexture(texture.get(), 4);
    batch->addChild(system.get());
    // The atlas range was fixed when the system joined the batch, and growing would run into a
    // neighbour's quads. The call throws and leaves the capacity at 10.
    EXPECT_THROW(system->setTotalParticles(20), ZTException);
    EXPECT_EQ(system->totalParticles(), 10u);
}

TEST_F(ParticleGridTest, ABatchNodeDrawsThroughItsGridWhereItStands) {
    Ref<ZTTexture2D> texture = whiteTexture();
    // Half of 48 on each side of (56, 48) gives x from 32 to 80 and y from 24 to 72, which is the
    // rectangle passed below.
    expectLandsWhereItStands(
        [&] {
            // One particle, a square of 48 points centred on (56, 48).
            ZTParticleBatchNode* batch = ZTParticleBatchNode::batchNodeWithTexture(texture.get(), 1);
            Ref<ZTParticleSystemQuad> system = stillSystem(1, ztColor4F{1, 0, 0, 1}, 48);
            system->setTexture(texture.get());
            batch->addChild(system.get());
            system->setPosition(CGPoint{56, 48});
            system->addParticle();
            system->update(0);
            return static_cast<ZTNode*>(batch);
        },
        CGRectMake(32, 24, 48, 48));
}

}  // namespace
