/*
 * Runs Helper's looping sprite animations on a live scene and samples scale, position and opacity
 * at chosen times. Each test starts an animation through the fixture's helper, steps frames at 60
 * per second and compares the sprite with the expected peak or rest value. Samples fall slightly
 * past a turning point, which is why most comparisons allow a tolerance.
 */
#include <gtest/gtest.h>

#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "tests/game/foundation/ui/OverlayFixture.h"

namespace {

class HelperAnimationTest : public OverlayTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it makes the scene and the helper used here.
        OverlayTest::SetUp();
        sprite_ = ZTSprite::spriteWithSpriteFrameName("XianYuan");
        sprite_->setPosition(CGPointMake(100, 100));
        scene_->addChild(sprite_.get());
    }
    Ref<ZTSprite> sprite_;
};

TEST_F(HelperAnimationTest, HeartbeatBeatsTwiceAfterTheDelayThenRests) {
    helper_->spriteHeartbeat(scene_, sprite_.get(), 0.2f, 0.5f, true);
    stepSeconds(0.45);
    EXPECT_FLOAT_EQ(sprite_->scale(), 1.0f) << "the delay runs on the host";
    // Brings the total to about 0.65 s: the 0.5 s delay, then just past the 0.135 s rise to 1 +
    // 0.2.
    stepSeconds(0.05 + 0.135 + 0.02);
    EXPECT_NEAR(sprite_->scale(), 1.2f, 0.03f);
    stepSeconds(0.54);
    EXPECT_NEAR(sprite_->scale(), 1.0f, 0.03f);
    stepSeconds(1.5);
    EXPECT_FLOAT_EQ(sprite_->scale(), 1.0f) << "the pause of 2.2 s";
    // The 0.5 s delay, 0.54 s of beating and 2.2 s of pause put the next beat at about 3.24 s; the
    // steps so far reach about 3.48 s.
    stepSeconds(0.8);
    EXPECT_GT(sprite_->scale(), 1.0f) << "the next beat";
    helper_->spriteHeartbeat(scene_, sprite_.get(), 0.2f, 0.5f, false);
    EXPECT_EQ(sprite_->numberOfRunningActions(), 0u);
}

TEST_F(HelperAnimationTest, BreathingRisesFromWhereTheSpriteIsWhenItStarts) {
    helper_->spriteBreathing(scene_, sprite_.get(), 0.1f, 10, 1.0f, 0.2f, true);
    // The rise of 10 must count from this y, so the peak is 60 and not 110.
    sprite_->setPosition(CGPointMake(100, 50));  // moved before the delay ends
    stepSeconds(1.25);
    EXPECT_NEAR(sprite_->position().y, 60, 0.5f);
    EXPECT_NEAR(sprite_->scale(), 1.1f, 0.01f);
    stepSeconds(1.0);
    EXPECT_NEAR(sprite_->position().y, 50, 0.5f);
}

// Each half of the pulse takes a second: down to opacity 150 and scale 0.8, then back.
TEST_F(HelperAnimationTest, PulseFadesAndShrinks) {
    helper_->spriteScaleAni(scene_, sprite_.get(), 0, true);
    stepSeconds(1.05);
    EXPECT_NEAR(sprite_->opacity(), 150, 3);
    EXPECT_NEAR(sprite_->scale(), 0.8f, 0.01f);
    stepSeconds(1.0);
    EXPECT_NEAR(sprite_->opacity(), 255, 3);
}

TEST_F(HelperAnimationTest, AlternateBreathingFadesTheSecondSpriteOverTheFirst) {
    Ref<ZTSprite> other = ZTSprite::spriteWithSpriteFrameName("XianYuan");
    other->setOpacity(0);
    scene_->addChild(other.get());
    sprite_->setScale(2);
    helper_->spriteBreathingAlternate(scene_, sprite_.get(), other.get(), 0.5f, 20, 1.0f, 0, true);
    // Position and scale are copied by the call itself, before any frame runs.
    EXPECT_EQ(other->position(), sprite_->position());
    EXPECT_FLOAT_EQ(other->scale(), 2);
    stepSeconds(1.05);
    EXPECT_NEAR(other->opacity(), 255, 8);
    EXPECT_NEAR(other->position().y, 120, 0.5f);
    // The 0.5 is added to the starting scale, 2 + 0.5, not multiplied into it, which would give 3.
    EXPECT_NEAR(sprite_->scale(), 2.5f, 0.01f);
    stepSeconds(1.0);
    EXPECT_NEAR(other->opacity(), 0, 8);
}

}  // namespace
