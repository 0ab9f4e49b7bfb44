/*
 * Tests the particle simulation in three ways, one fixture for each. The clock tests run a scene
 * on the director and count births and deaths frame by frame. The step tests call update with
 * chosen times and check single particles. The file tests write a property list and pictures to a
 * folder, load a system from them and check what was read or refused. Births come before ageing
 * within a step, so a new particle already loses time in the frame that emits it; many expected
 * numbers rest on that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/extras/particles/ZTParticleSystem.h"
#include "engine/extras/particles/ZTParticleSystemQuad.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "tests/engine/core/director/DirectorFixture.h"
#include "tests/engine/extras/ExtrasTestSupport.h"
#include "tests/engine/render/ReaderFixtures.h"
#include "tests/engine/render/ResourceFolder.h"

namespace {

using nlohmann::json;
using namespace extrastest;

// A system that never loses its particles by age, emitting `rate` a second.
Ref<ZTParticleSystem> steadySystem(std::uint32_t capacity, float rate) {
    // With a life of 1000 s and no end to the emission, the particle count depends only on the
    // rate and the capacity. A rate of 0 suits tests that add particles by hand.
    Ref<ZTParticleSystem> system = ztMake<ZTParticleSystem>(ZT_INIT(initWithTotalParticles, capacity));
    system->setLife(1000);
    system->setDuration(kZTParticleDurationInfinity);
    system->setEmissionRate(rate);
    return system;
}

// Frames of the display link's 1/60 s. The rates are chosen so that no
// emission falls on a frame where rounding could move it.
class ParticleClockTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        scene_ = ZTScene::node();
        director_->runWithScene(scene_);
        stepFrames(1);  // the first frame has no time
    }
    void TearDown() override {
        // The fixture's own reference goes first, so that it does not keep the scene past the
        // director's teardown.
        scene_ = nullptr;
        DirectorTest::TearDown();
    }
    Ref<ZTScene> scene_;
};

TEST_F(ParticleClockTest, EmitsOneParticleEachTimeMoreThanItsIntervalHasGathered) {
    // 7 a second: a particle once more than 1/7 s has gathered, at frames
    // 9, 18, 26, 35, 43 and 52.
    Ref<ZTParticleSystem> system = steadySystem(100, 7);
    scene_->addChild(system.get());
    // Frames count on from the row before, so the rows look at frames 8, 9, 17, 18 and 59. Time
    // left over after a birth is kept: three intervals are 25.7 frames, so the third particle
    // comes at frame 26 and not at 27.
    const struct {
        int frames;
        std::uint32_t alive;
    } table[] = {{8, 0}, {1, 1}, {8, 1}, {1, 2}, {41, 6}};
    int total = 0;
    for (const auto& row : table) {
        stepFrames(row.frames);
        total += row.frames;
        EXPECT_EQ(system->particleCount(), row.alive) << "after " << total << " frames";
    }
    EXPECT_NEAR(system->elapsed(), 59.0f / 60, 1e-4);
    EXPECT_TRUE(system->isActive());
}

TEST_F(ParticleClockTest, StopsEmittingOnceItsDurationHasPassedAndTheParticlesPlayOut) {
    Ref<ZTParticleSystem> system = steadySystem(100, 7);
    // 0.54 s is 32.4 frames, so the system is still active after 32 and stops in the 33rd.
    system->setDuration(0.54f);
    system->setLife(0.71f);  // 42.6 frames
    scene_->addChild(system.get());
    stepFrames(32);
    EXPECT_TRUE(system->isActive());
    stepFrames(1);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->particleCount(), 3u);  // frames 9, 18 and 26
    // 33 frames add up to 0.55 s, but the elapsed time is held at the duration.
    EXPECT_FLOAT_EQ(system->elapsed(), 0.54f);
    stepFrames(34);  // the last one, stepped from frame 26, lives to frame 67
    EXPECT_EQ(system->particleCount(), 1u);
    // The third particle takes its 43rd step in frame 68, which is more than its 42.6 frames of
    // life.
    stepFrames(1);
    EXPECT_EQ(system->particleCount(), 0u);
}

// The elapsed time advances only while there is a rate. 64 frames are more than a second, yet the
// duration of 0.1 s never begins to run.
TEST_F(ParticleClockTest, ARateOfZeroEmitsNothingAndNeverStops) {
    Ref<ZTParticleSystem> system = steadySystem(10, 0);
    system->setDuration(0.1f);
    scene_->addChild(system.get());
    stepFrames(64);
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_EQ(system->elapsed(), 0.0f);
    EXPECT_TRUE(system->isActive());
}

TEST_F(ParticleClockTest, AFullSystemGathersNoEmissionTime) {
    Ref<ZTParticleSystem> system = steadySystem(2, 64);
    scene_->addChild(system.get());
    stepFrames(10);
    EXPECT_EQ(system->particleCount(), 2u);
    EXPECT_TRUE(system->isFull());
    // Ten frames are 0.167 s, and the two births use only 2/64 s of it. Had a full system gone on
    // gathering, the counter would stand near 0.135 s and a freed place would be followed by a
    // burst of births.
    EXPECT_LT(system->emitCounter(), 1.0f / 32);
}

// The duration ends within the first frame and a life of 0.25 s is 15 frames, so the 22 frames
// here outlast the particles. The test's own reference keeps the system valid for the checks after
// its parent has let go of it.
TEST_F(ParticleClockTest, AnAutoRemovedSystemLeavesItsParentWhenTheLastParticleDies) {
    Ref<ZTParticleSystem> system = steadySystem(4, 128);
    system->setDuration(0.01f);
    system->setLife(0.25f);
    system->setAutoRemoveOnFinish(true);
    scene_->addChild(system.get());
    stepFrames(2);
    EXPECT_GT(system->particleCount(), 0u);
    stepFrames(20);
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_EQ(system->parent(), nullptr);
}

TEST_F(ParticleClockTest, FreeParticlesKeepTheirPlaceInTheWorldWhenTheEmittersParentMoves) {
    // One particle, standing still; the emitter's parent then moves by (50, 0).
    struct Row {
        std::int32_t type;
        float drawnX;  // the drawing position after the move
    };
    for (const Row& row : {Row{kZTPositionTypeFree, -50}, Row{kZTPositionTypeRelative, 0},
                           Row{kZTPositionTypeGrouped, 0}}) {
        Ref<ZTNode> parent = ZTNode::node();
        scene_->addChild(parent.get());
        Ref<ZTParticleSystem> system = steadySystem(1, 64);
        system->setPositionType(row.type);
        parent->addChild(system.get());
        // One frame is longer than the interval of 1/64 s, so the first frame already emits, and
        // the capacity of 1 prevents a second birth.
        stepFrames(2);
        ASSERT_EQ(system->particleCount(), 1u);
        parent->setPosition(CGPoint{50, 0});
        stepFrames(1);
        const sZTParticle& p = system->particles()[0];
        // The point that birth positions are measured against: the emitter's place in the world
        // for free particles, its position in the parent for relative ones. Only the first changes
        // when the parent moves.
        const CGPoint reference = row.type == kZTPositionTypeFree ? system->convertToWorldSpace(CGPointZero)
                                  : row.type == kZTPositionTypeRelative ? system->position()
                                                                        : CGPointZero;
        // For a free particle this is 0 + 0 - 50 = -50, which cancels the parent's move of 50 and
        // leaves the particle where it was in the world. For a relative one the reference is still
        // 0, so the particle moves along with the parent.
        const float drawn = row.type == kZTPositionTypeGrouped ? p.position.x
                                                               : p.position.x + p.origin.x - reference.x;
        EXPECT_FLOAT_EQ(drawn, row.drawnX) << "type " << row.type;
        parent->removeFromParent();
    }
}

// ---- Stepping without the clock ------------------------------------------------------------

class ParticleStepTest : public ::testing::Test {
protected:
    // A fixed seed makes values drawn from random() repeat from run to run.
    void SetUp() override { srandom(7); }
    ZTAutoreleaseScope pool_;
};

// The particles stand at x = 0, 10 and 20. The middle one dies, and the last is copied into its
// slot, so the loop has to look at that slot again before going on.
TEST_F(ParticleStepTest, ADeadParticleTakesTheLastOneWhichIsSteppedInTheSameStep) {
    Ref<ZTParticleSystem> system = steadySystem(3, 0);
    const float lives[] = {1, 0.5f, 1};
    for (int i = 0; i < 3; ++i) {
        system->setLife(lives[i]);
        system->setSourcePosition(CGPoint{float(i) * 10, 0});
        ASSERT_TRUE(system->addParticle());
    }
    // The three places are taken, so a further birth is refused and nothing is overwritten.
    EXPECT_FALSE(system->addParticle());
    system->update(0.75f);
    ASSERT_EQ(system->particleCount(), 2u);
    EXPECT_EQ(system->particles()[1].position.x, 20.0f);
    // Had the moved particle been skipped, its life would still be 1; a second step would have
    // taken it to -0.5 and removed it.
    EXPECT_FLOAT_EQ(system->particles()[1].lifeLeft, 0.25f);  // stepped once, after the move
    EXPECT_FLOAT_EQ(system->particles()[0].lifeLeft, 0.25f);
    EXPECT_EQ(system->particleIdx(), 2u);
}

TEST_F(ParticleStepTest, ResetKillsEveryLivingParticleAtTheNextStepEvenWithoutTime) {
    Ref<ZTParticleSystem> system = steadySystem(5, 0);
    for (int i = 0; i < 5; ++i) system->addParticle();
    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->elapsed(), 0.0f);
    // The reset itself does not have to empty the list: the next step removes the particles, even
    // one of zero seconds.
    system->update(0);
    EXPECT_EQ(system->particleCount(), 0u);
}

// Visibility holds back only the particles' own step; births go on.
TEST_F(ParticleStepTest, AnInvisibleSystemEmitsButNeitherAgesNorMovesItsParticles) {
    Ref<ZTParticleSystem> system = steadySystem(10, 100);
    system->setLife(0.05f);
    system->setVisible(false);
    system->update(0.1f);
    const std::uint32_t born = system->particleCount();
    EXPECT_GT(born, 0u);
    system->update(0.1f);
    // Emission times fall close to the ends of the steps, so the exact number of births is left
    // open and the count may only stay or grow.
    EXPECT_GE(system->particleCount(), born);
    // 0.2 s have passed, four times the life, and the first particle still has all of it.
    EXPECT_FLOAT_EQ(system->particles()[0].lifeLeft, 0.05f);
}

// The radial direction is the particle's position made into a unit vector. At (0, 0) there is
// none, so the first step must leave out both the radial and the tangential part instead of
// dividing by zero.
TEST_F(ParticleStepTest, GravityModeIntegratesAccelerationsAndAParticleAtTheOriginHasNoRadialPull) {
    Ref<ZTParticleSystem> system = steadySystem(1, 0);
    system->setGravity(CGPoint{0, -10});
    system->setRadialAccel(100);
    system->setTangentialAccel(100);
    system->setPositionType(kZTPositionTypeGrouped);
    system->addParticle();  // at (0, 0), no speed
    system->update(1);
    // Only gravity: velocity (0, -10), then position (0, -10).
    EXPECT_FLOAT_EQ(system->particles()[0].position.x, 0);
    EXPECT_FLOAT_EQ(system->particles()[0].position.y, -10);
    system->update(1);
    // Radial (0, -1) × 100, tangential (1, 0) × 100, gravity (0, -10).
    EXPECT_FLOAT_EQ(system->particles()[0].velocity.x, 100);
    // The first step left -10; the second adds -100 of radial pull and -10 of gravity, giving
    // -120.
    EXPECT_FLOAT_EQ(system->particles()[0].velocity.y, -120);
}

TEST_F(ParticleStepTest, RadiusModeCirclesAndAnEndRadiusOfMinusOneKeepsTheRadius) {
    for (const float endRadius : {kZTParticleStartRadiusEqualToEndRadius, 0.0f}) {
        Ref<ZTParticleSystem> system = steadySystem(1, 0);
        system->setEmitterMode(kZTParticleModeRadius);
        system->setLife(2);
        system->setStartRadius(40);
        system->setEndRadius(endRadius);
        system->setRotatePerSecond(90);
        system->setPositionType(kZTPositionTypeGrouped);
        system->addParticle();
        system->update(1);
        const sZTParticle& p = system->particles()[0];
        // From 40 to 0 over a life of 2 s the radius loses 20 a second, so one second leaves 20.
        // The special value means no change and keeps 40.
        const float radius = endRadius == 0 ? 20.0f : 40.0f;
        EXPECT_FLOAT_EQ(p.radius, radius);
        EXPECT_NEAR(p.position.x, -std::cos(p.angle) * radius, 1e-4);
        // Degrees go in, radians are stored: 90 degrees a second for one second is half of pi.
        EXPECT_NEAR(p.angle, 3.14159265f / 2, 1e-5);
    }
}

TEST_F(ParticleStepTest, SizesAndColoursStayInRangeAndAnEndSizeOfMinusOneKeepsTheStartSize) {
    Ref<ZTParticleSystem> system = steadySystem(1, 0);
    system->setLife(1);
    system->setStartSize(-5);
    system->setEndSize(kZTParticleStartSizeEqualToEndSize);
    system->setStartColor(ztColor4F{2, -1, 0.5f, 1});
    system->setEndColor(ztColor4F{0, 0, 0, 3});
    system->addParticle();
    const sZTParticle& p = system->particles()[0];
    // A negative size is raised to 0, and the special end size gives a step of 0, not a change
    // towards -1.
    EXPECT_EQ(p.size, 0.0f);
    EXPECT_EQ(p.sizeStep, 0.0f);
    // Both colours are brought into 0 to 1 before the step is worked out. Alpha goes from 1 to 3
    // cut to 1, so its step is 0 and not 2; red starts at 2 cut to 1, so its step is -1.
    EXPECT_EQ(p.color, (ztColor4F{1, 0, 0.5f, 1}));
    EXPECT_EQ(p.colorStep, (ztColor4F{-1, 0, -0.5f, 0}));

    Ref<ZTParticleSystem> shrinking = steadySystem(1, 0);
    shrinking->setLife(1);
    shrinking->setStartSize(10);
    shrinking->setEndSize(0);
    shrinking->addParticle();
    shrinking->update(0.5f);
    shrinking->update(0.25f);
    // Ten points a second are lost for 0.75 s in all: 10 - 7.5 = 2.5.
    EXPECT_FLOAT_EQ(shrinking->particles()[0].size, 2.5f);
}

// Gravity mode and radius mode keep their settings in the same fields. Writing gravity also writes
// the start radius and its variance, speed writes the end radius, and tangential acceleration the
// rotation, so values for one mode must not be set after those of the other.
TEST_F(ParticleStepTest, TheModesShareTheirValues) {
    Ref<ZTParticleSystem> system = steadySystem(1, 0);
    system->setGravity(CGPoint{3, 4});
    system->setSpeed(5);
    system->setTangentialAccel(6);
    EXPECT_EQ(system->startRadius(), 3);
    EXPECT_EQ(system->startRadiusVar(), 4);
    EXPECT_EQ(system->endRadius(), 5);
    EXPECT_EQ(system->rotatePerSecond(), 6);
}

// ---- Particle files ----------------------------------------------------------------------------

class ParticleFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No director is set up in this fixture, so the GL surface that textures need is requested
        // here.
        testGLSurface();
        folder_.png("fx/spark.png", 8, 8);
    }
    void TearDown() override { ZTTextureCache::purgeSharedTextureCache(); }

    // A complete dictionary that loads as it stands; tests change single keys of it. It has no
    // emitterType, which reads as gravity mode, and its picture name is relative to the folder of
    // the property list.
    static json base() {
        return {{"maxParticles", 20},        {"angle", 90},          {"duration", -1},
                {"blendFuncSource", 770},    {"blendFuncDestination", 1}, {"particleLifespan", 4},
                {"startColorRed", 1},        {"startParticleSize", 12},   {"finishParticleSize", -1},
                {"sourcePositionx", 30},     {"sourcePositiony", 40},     {"textureFileName", "spark.png"},
                {"gravityy", -5},            {"speed", 7}};
    }
    Ref<ZTParticleSystemQuad> load(const json& dict) {
        folder_.plist("fx/effect.plist", dict);
        // Without this, the second pass of the inline image test would find fx/missing.png in the
        // cache and never decode its own data.
        ZTTextureCache::purgeSharedTextureCache();
        return ztMake<ZTParticleSystemQuad>(ZT_INIT(initWithFile, "fx/effect.plist"));
    }

    ZTAutoreleaseScope pool_;
    ResourceFolder folder_;
};

TEST_F(ParticleFileTest, ReadsTheEmitterKeysTheNodePositionAndTheTextureBesideTheFile) {
    Ref<ZTParticleSystemQuad> system = load(base());
    ASSERT_TRUE(system);
    EXPECT_EQ(system->totalParticles(), 20u);
    EXPECT_EQ(system->emitterMode(), kZTParticleModeGravity);
    EXPECT_EQ(system->gravity(), (CGPoint{0, -5}));
    EXPECT_EQ(system->speed(), 7);
    EXPECT_EQ(system->position(), (CGPoint{30, 40}));
    // The file's source position went to the node, so the source inside the system stays at zero;
    // using it in both places would shift the particles twice.
    EXPECT_EQ(system->sourcePosition(), (CGPoint{0, 0}));
    // The file has no rate key; it follows from 20 particles / 4 s of life.
    EXPECT_EQ(system->emissionRate(), 5.0f);
    EXPECT_EQ(system->blendFunc(), (ztBlendFunc{770, 1}));
    EXPECT_TRUE(system->isBlendAdditive());
    ASSERT_TRUE(system->texture());
    EXPECT_EQ(system->texture()->pixelsWide(), 8u);
}

TEST_F(ParticleFileTest, RadiusModeReadsItsOwnKeysAndAnUnknownTypeReadsNone) {
    json dict = base();
    dict.update({{"emitterType", 1}, {"maxRadius", 50}, {"maxRadiusVariance", 5}, {"minRadius", 10},
                 {"rotatePerSecond", 30}, {"rotatePerSecondVariance", 2}});
    Ref<ZTParticleSystemQuad> radius = load(dict);
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->startRadius(), 50);
    EXPECT_EQ(radius->startRadiusVar(), 5);
    EXPECT_EQ(radius->endRadius(), 10);
    // The dictionary has no variance for the inner radius, and a missing key reads as 0.
    EXPECT_EQ(radius->endRadiusVar(), 0);
    EXPECT_EQ(radius->rotatePerSecond(), 30);

    // Neither mode's block is read for type 7, so the 50 and the -5 in the dictionary have no
    // effect, yet the system is still created.
    dict["emitterType"] = 7;
    Ref<ZTParticleSystemQuad> unknown = load(dict);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->startRadius(), 0);
    EXPECT_EQ(unknown->gravity(), (CGPoint{0, 0}));
}

TEST_F(ParticleFileTest, ALifespanOfZeroFillsTheSystemAtTheFirstStep) {
    json dict = base();
    dict["particleLifespan"] = 0;
    Ref<ZTParticleSystemQuad> system = load(dict);
    ASSERT_TRUE(system);
    // The rate is 20 / 0, infinite in floating point. The interval between births is then zero,
    // and only the capacity ends the emission.
    EXPECT_TRUE(std::isinf(system->emissionRate()));
    system->update(0.01f);
    EXPECT_EQ(system->particleCount(), 0u);  // filled, then dead in the same step
    EXPECT_EQ(system->particleIdx(), 0u);
}

TEST_F(ParticleFileTest, TheInlineImageIsUsedWhenTheNamedFileGivesNone) {
    // Four pixels wide, where spark.png has eight, so the width tells which picture was used.
    const Bytes picture = png(cells(1, 1, 4, 2, {{10, 200, 30, 255}}));
    for (const bool gzip : {false, true}) {
        json dict = base();
        dict["textureFileName"] = "missing.png";
        // The compressed data may come in a gzip or a zlib wrapper; both have to give the same
        // picture.
        dict["textureImageData"] = base64(gzip ? fixtures::gzipStream(picture) : fixtures::zlibStream(picture));
        Ref<ZTParticleSystemQuad> system = load(dict);
        ASSERT_TRUE(system) << gzip;
        ASSERT_TRUE(system->texture());
        EXPECT_EQ(system->texture()->pixelsWide(), 4u);
        // The inline picture is cached under the path the named file would have had beside the
        // property list.
        EXPECT_EQ(ZTTextureCache::sharedTextureCache()->textureForKey("fx/missing.png"), system->texture());
    }
}

TEST_F(ParticleFileTest, FilesThatGiveNoSystemAreRefused) {
    // Each case changes the valid dictionary just enough for one ground of refusal, so a failure
    // points to one check.
    json bomb = base();
    bomb["textureFileName"] = "missing.png";
    // A stream that inflates far beyond any particle picture.
    bomb["textureImageData"] = base64(fixtures::zlibZeros(kZTParticleMaxInlineImageBytes + 1024));
    json escape = base();
    // Seen from the folder fx this leads back to a picture that exists, so the refusal comes from
    // the path leaving the folder and not from a missing file.
    escape["textureFileName"] = "../fx/spark.png";
    json noTexture = base();
    noTexture.erase("textureFileName");
    json badBase64 = base();
    badBase64["textureFileName"] = "missing.png";
    // Two characters without padding are an incomplete group, which the base64 decoder reports as
    // an error.
    badBase64["textureImageData"] = "QQ";
    json tooMany = base();
    // One above the highest allowed count; the case after it takes 0, just below the lowest.
    tooMany["maxParticles"] = kZTParticleMaxParticles + 1;
    json none = base();
    none["maxParticles"] = 0;
    const std::pair<const char*, json> cases[] = {{"bomb", bomb},     {"escape", escape},   {"no texture", noTexture},
                                                  {"bad base64", badBase64}, {"too many", tooMany}, {"none", none}};
    for (const auto& [name, dict] : cases) {
        // Refused files may print messages. Capturing them keeps the test log readable, and each
        // capture has to be ended before the next case starts one.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load(dict)) << name;
        (void)testing::internal::GetCapturedStdout();
        (void)testing::internal::GetCapturedStderr();
    }
    EXPECT_FALSE(ztMake<ZTParticleSystemQuad>(ZT_INIT(initWithFile, "fx/nothing.plist")));
}

}  // namespace
