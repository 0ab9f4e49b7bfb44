/*
 * Builds twelve particle effects and holds their settings against a table written for a 320 x 480
 * window. The fixture supplies the director and a folder with two small pictures, which the
 * effects look up while they initialise. The other tests give an effect a different capacity, run
 * the explosion through real frames and build the fire without its picture. Textures go through
 * the shared cache, so the fixture empties it after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/nodes/ZTScene.h"
#include "engine/extras/particles/ZTParticleExamples.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "tests/engine/core/director/DirectorFixture.h"
#include "tests/engine/render/ResourceFolder.h"

namespace {

// The source is scaled by its alpha and added to what is there, so overlapping particles brighten.
constexpr ztBlendFunc kAdditive{GL_SRC_ALPHA, GL_ONE};
// The source colour already carries its alpha, so only the destination is scaled.
constexpr ztBlendFunc kPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

// The effects on the director's 320 x 480 window, with their pictures.
class ParticleExamplesTest : public DirectorTest {
protected:
    // The pictures have to be in the folder before a test builds an effect.
    void SetUp() override {
        DirectorTest::SetUp();
        folder_.png("fire.png", 8, 8);
        folder_.png("petal.png", 4, 4);
    }
    // The shared cache outlives the fixture; purging it keeps a picture loaded in one test from
    // answering in the next.
    void TearDown() override {
        ZTTextureCache::purgeSharedTextureCache();
        DirectorTest::TearDown();
    }
    ResourceFolder folder_;
};

// One row of the table. The maker is a plain function pointer, so that effects of different
// classes fit in one array.
struct Expected {
    ZTParticleSystemQuad* (*make)();
    std::uint32_t capacity;
    float duration, rate, life, lifeVar, angle, speed;
    CGPoint gravity, position, posVar;
    float startSize;
    ztColor4F startColor;
    bool additive;
};

// Gives the effect classes one common signature: whatever T is, the pointer comes back as
// ZTParticleSystemQuad*.
template <class T>
ZTParticleSystemQuad* make() {
    return ztCreate<T>(ZT_INIT(init));
}

TEST_F(ParticleExamplesTest, EachEffectSetsItsValues) {
    // In most rows the rate is the capacity divided by the life, as 700 / 5 = 140 for the
    // explosion. Snow, rain and petal have fixed rates instead: 700 / 45 would be about 15.6, but
    // snow emits 10.
    const Expected table[] = {
        {make<ZTParticleFireworks>, 1500, -1, 1500 / 3.5f, 3.5f, 1, 90, 180, {0, -90}, {160, 240}, {0, 0}, 8,
         {0.5f, 0.5f, 0.5f, 1}, false},
        {make<ZTParticleFire>, 250, -1, 250 / 3.0f, 3, 0.25f, 90, 60, {0, 0}, {160, 60}, {40, 20}, 54,
         {0.76f, 0.25f, 0.12f, 1}, true},
        {make<ZTParticleSun>, 350, -1, 350, 1, 0.5f, 90, 20, {0, 0}, {160, 240}, {0, 0}, 30,
         {0.76f, 0.25f, 0.12f, 1}, true},
        {make<ZTParticleGalaxy>, 200, -1, 50, 4, 1, 90, 60, {0, 0}, {160, 240}, {0, 0}, 37, {0.12f, 0.25f, 0.76f, 1},
         true},
        {make<ZTParticleFlower>, 250, -1, 62.5f, 4, 1, 90, 80, {0, 0}, {160, 240}, {0, 0}, 30, {0.5f, 0.5f, 0.5f, 1},
         true},
        {make<ZTParticleMeteor>, 150, -1, 75, 2, 1, 90, 15, {-200, 200}, {160, 240}, {0, 0}, 60, {0.2f, 0.4f, 0.7f, 1},
         true},
        {make<ZTParticleSpiral>, 500, -1, 500 / 12.0f, 12, 0, 90, 150, {0, 0}, {160, 240}, {0, 0}, 20,
         {0.5f, 0.5f, 0.5f, 1}, false},
        {make<ZTParticleExplosion>, 700, 0.1f, 140, 5, 2, 90, 70, {0, 0}, {160, 240}, {0, 0}, 15, {0.7f, 0.1f, 0.2f, 1},
         false},
        {make<ZTParticleSmoke>, 200, -1, 50, 4, 1, 90, 25, {0, 0}, {160, 0}, {20, 0}, 60, {0.8f, 0.8f, 0.8f, 1}, false},
        {make<ZTParticleSnow>, 700, -1, 10, 45, 15, -90, 5, {0, -1}, {160, 490}, {160, 0}, 10, {1, 1, 1, 1}, false},
        {make<ZTParticleRain>, 1000, -1, 20, 4.5f, 0, -90, 130, {10, -10}, {160, 480}, {160, 0}, 4,
         {0.7f, 0.8f, 1, 1}, false},
        {make<ZTParticlePetal>, 700, -1, 10, 45, 15, -90, 5, {0, -1}, {160, 490}, {160, 0}, 10, {1, 1, 1, 1}, false},
    };
    for (const Expected& e : table) {
        ZTParticleSystemQuad* s = e.make();
        ASSERT_TRUE(s);
        // Puts the effect's class name into a failure message, as the rows share these lines.
        SCOPED_TRACE(s->className());
        EXPECT_EQ(s->totalParticles(), e.capacity);
        EXPECT_EQ(s->duration(), e.duration);
        EXPECT_FLOAT_EQ(s->emissionRate(), e.rate);
        EXPECT_EQ(s->life(), e.life);
        EXPECT_EQ(s->lifeVar(), e.lifeVar);
        EXPECT_EQ(s->angle(), e.angle);
        EXPECT_EQ(s->speed(), e.speed);
        EXPECT_EQ(s->gravity(), e.gravity);
        EXPECT_EQ(s->position(), e.position);
        EXPECT_EQ(s->posVar(), e.posVar);
        EXPECT_EQ(s->startSize(), e.startSize);
        EXPECT_EQ(s->endSize(), kZTParticleStartSizeEqualToEndSize);
        EXPECT_EQ(s->startColor(), e.startColor);
        EXPECT_EQ(s->emitterMode(), kZTParticleModeGravity);
        ASSERT_TRUE(s->texture());
        // Non-additive effects on a premultiplied picture keep (ONE, ONE_MINUS_SRC_ALPHA).
        EXPECT_EQ(s->blendFunc(), e.additive ? kAdditive : kPremultiplied);
    }
}

// 3000 is twice the 1500 of the default fireworks, so their rate doubles to about 857 a second,
// while snow stays at 10 although its capacity goes from 700 to 3000.
TEST_F(ParticleExamplesTest, TheRateFollowsTheCapacityExceptWhereItIsAConstant) {
    Ref<ZTParticleFireworks> fireworks = ztMake<ZTParticleFireworks>(ZT_INIT(initWithTotalParticles, 3000u));
    EXPECT_FLOAT_EQ(fireworks->emissionRate(), 3000 / 3.5f);
    Ref<ZTParticleSnow> snow = ztMake<ZTParticleSnow>(ZT_INIT(initWithTotalParticles, 3000u));
    EXPECT_EQ(snow->emissionRate(), 10);
    EXPECT_EQ(ZTParticleGalaxy::particleWithTotalParticles<ZTParticleGalaxy>(40)->totalParticles(), 40u);
}

TEST_F(ParticleExamplesTest, TheExplosionEmitsForATenthOfASecondThenStops) {
    Ref<ZTScene> scene = ZTScene::node();
    director_->runWithScene(scene);
    Ref<ZTParticleExplosion> explosion = ztMake<ZTParticleExplosion>(ZT_INIT(init));
    scene->addChild(explosion.get());
    stepFrames(1);  // no time
    stepFrames(7);  // 0.1167 s
    // The duration of 0.1 s is six frames, so the seventh is clearly past it, whichever way
    // rounding falls on the sixth.
    EXPECT_FALSE(explosion->isActive());
    const std::uint32_t born = explosion->particleCount();
    EXPECT_NEAR(double(born), 14, 2);  // 140 a second for a little over 0.1 s
    stepFrames(10);
    // Lives of 5 s with a variance of 2 are far longer than the 17 timed frames, about 0.28 s, so
    // no death can hide a late birth.
    EXPECT_EQ(explosion->particleCount(), born);  // nothing more; none has died yet
}

TEST_F(ParticleExamplesTest, AnEffectWithoutItsPictureKeepsNoTexture) {
    folder_.remove("fire.png");
    // Removing the file is not enough: a texture cached under its name could still be found.
    ZTTextureCache::purgeSharedTextureCache();
    Ref<ZTParticleFire> fire = ztMake<ZTParticleFire>(ZT_INIT(init));
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->texture(), nullptr);
    EXPECT_TRUE(fire->isBlendAdditive());
}

}  // namespace
