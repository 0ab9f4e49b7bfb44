// The formation effect: formation ids onto the eleven sets, where the
// animation, the text and the buff flash stand per side, screen height and
// game mode, the text's rise started twice, and every node gone at the end.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/FightMan.h"
#include "game/foundation/state/KWUC.h"
#include "tests/game/foundation/ui/OverlayFixture.h"

namespace {

// What playZhenfa put on the scene layer.
struct Placed {
    // Set only for a sprite whose scale is not exactly 2, which is how placed() tells it from the
    // flash.
    ZTSprite* formation = nullptr;  // shows a formation frame
    ZTLayerRGBA* text = nullptr;
    ZTLabelTTF* label = nullptr;
    ZTSprite* flash = nullptr;  // the "empty.png" carrier at scale 2
    // Direct children of the layer only. The label sits inside the text layer and is not counted,
    // so a complete formation gives 3.
    std::size_t nodes = 0;
};

// (side, game mode) -> the formation, text and flash offsets from the centre.
struct Offsets {
    int side;
    int mode;
    float formation, text, flash;
};

class FormationTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        KWUC* state = KWUC::sharedKWUC();
        // KWUC is a shared object that outlives the test, so speed and mode are saved here and put
        // back in TearDown for the tests that follow.
        savedSpeed_ = state->gameSpeed();
        savedMode_ = state->gameMode();
        state->setGameSpeed(1.0f);
        state->setGameMode(0);
        FightMan::sharedFightMan()->loadFightSprite(0);
        layer_ = ZTLayer::node();
        scene_->addChild(layer_.get());
    }
    void TearDown() override {
        layer_->removeFromParentAndCleanup(true);
        layer_ = nullptr;
        KWUC::sharedKWUC()->setGameSpeed(savedSpeed_);
        KWUC::sharedKWUC()->setGameMode(savedMode_);
        OverlayTest::TearDown();
    }

    // Sorts the layer's children by type, then tells the two sprites apart by scale. A later match
    // overwrites an earlier one, so the layer has to be emptied between plays for the pointers to
    // belong to one formation.
    Placed placed() const {
        Placed p;
        const ZTArray* children = layer_->children();
        // A layer without children may hand back a null array. It counts as zero nodes, which also
        // keeps the loop below from touching it.
        p.nodes = children ? children->count() : 0;
        for (std::uint32_t i = 0; i < p.nodes; ++i) {
            ZTObject* child = children->objectAtIndex(i);
            if (auto* text = dynamic_cast<ZTLayerRGBA*>(child)) {
                p.text = text;
                for (std::uint32_t k = 0; text->children() && k < text->children()->count(); ++k) {
                    if (auto* label = dynamic_cast<ZTLabelTTF*>(text->children()->objectAtIndex(k))) p.label = label;
                }
            } else if (auto* sprite = dynamic_cast<ZTSprite*>(child)) {
                (sprite->scale() == 2.0f ? p.flash : p.formation) = sprite;
            }
        }
        return p;
    }
    // Plays the formation for the case and checks where its parts stand.
    void checkOffsets(const Offsets& c, int zhenfa, float height) {
        // The mode has to be set before the call, because playZhenfa chooses the offsets from it.
        KWUC::sharedKWUC()->setGameMode(c.mode);
        FightMan::sharedFightMan()->playZhenfa(c.side, zhenfa, "Text", layer_.get());
        const Placed p = placed();
        const std::string name = "side " + std::to_string(c.side) + ", mode " + std::to_string(c.mode);
        // p.text needs no check of its own: a label is only ever found inside a text layer, so a
        // set label proves both.
        ASSERT_TRUE(p.formation && p.label && p.flash) << name;
        EXPECT_EQ(p.formation->position().x, 160.0f) << name;
        // On the 480 point screen the centre is 240, so side 1 in mode 1 expects the formation at
        // 360.
        EXPECT_EQ(p.formation->position().y, height / 2 + c.formation) << name;
        EXPECT_EQ(p.formation->scale(), 1.5f);
        EXPECT_EQ(p.formation->opacity(), 200);
        EXPECT_EQ(p.formation->zOrder(), 9);
        EXPECT_EQ(p.label->position().x, 160.0f) << name;
        // This position is relative to the text layer. The rise moves that layer, not the label.
        EXPECT_EQ(p.label->position().y, height / 2 + c.text) << name;
        EXPECT_EQ(p.text->zOrder(), 100);
        EXPECT_EQ(p.flash->position().x, 160.0f) << name;
        EXPECT_EQ(p.flash->position().y, height / 2 + c.flash) << name;
        EXPECT_EQ(p.flash->zOrder(), 9);
        // The layer runs actions of its own, which removing its children does not stop. Left
        // running, the delayed text step of this play could reach into the next case.
        layer_->stopAllActions();
        layer_->removeAllChildrenWithCleanup(true);
    }
    static bool shows(ZTSprite* sprite, const std::string& frame) {
        return sprite &&
               sprite->isFrameDisplayed(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame));
    }

    Ref<ZTLayer> layer_;
    float savedSpeed_ = 1.0f;
    GameMode savedMode_ = 0;
};

class TallFormationTest : public FormationTest {
protected:
    std::string profileKey() const override { return "iphone5"; }
};

TEST_F(FormationTest, IdsGoFiveToASetAndEverythingFromFiftyOneToTheLast) {
    struct Case {
        int id;
        const char* set;  // null: nothing at all
    };
    const Case cases[] = {
        {1, "Zhenfa001"},  {5, "Zhenfa001"},   {6, "Zhenfa006"},  {10, "Zhenfa006"},
        {11, "Zhenfa011"}, {45, "Zhenfa041"},  {46, "Zhenfa046"}, {50, "Zhenfa046"},
        {51, "Zhenfa051"}, {120, "Zhenfa051"}, {0, nullptr},      {-4, nullptr},
    };
    // A set is named after the first id of its five: 45 gives (45 - 1) / 5 = 8 and so 8 × 5 + 1 =
    // 41. From 51 on the number stays at 51.
    for (const Case& c : cases) {
        FightMan::sharedFightMan()->playZhenfa(0, c.id, "Formation", layer_.get());
        const Placed p = placed();
        if (!c.set) {
            // This count relies on the case before having emptied the layer. Nothing was placed
            // here, so skipping the cleanup below is fine.
            EXPECT_EQ(p.nodes, 0u) << c.id;
            continue;
        }
        ASSERT_EQ(p.nodes, 3u) << c.id;
        EXPECT_TRUE(shows(p.formation, std::string(c.set) + "_01")) << c.id;
        ASSERT_NE(p.label, nullptr) << c.id;
        EXPECT_EQ(p.label->string(), "Formation");
        EXPECT_TRUE(KWUC::sharedKWUC()->gameAniDict().contains(c.set)) << "its delay through the cache";
        layer_->stopAllActions();
        layer_->removeAllChildrenWithCleanup(true);
    }
}

// Only the formation's own offset depends on the mode: 0 in modes 0 and 4, 120 towards the side's
// half in modes 1 and 2. Text and flash follow the side alone.
TEST_F(FormationTest, OffsetsOnTheShortScreenFollowTheSideAndTheGameMode) {
    const Offsets cases[] = {
        {0, 0, 0, -180, -120},    {1, 0, 0, 100, 280},   {0, 4, 0, -180, -120}, {1, 4, 0, 100, 280},
        {0, 1, -120, -180, -120}, {1, 1, 120, 100, 280}, {3, 2, 120, 100, 280},  // any side but 0 is the opponent's
    };
    for (const Offsets& c : cases) checkOffsets(c, 7, 480);
}

TEST_F(TallFormationTest, OnTheTallScreenTheTextAndTheOpponentsFlashMoveBy45) {
    const Offsets cases[] = {
        {0, 0, 0, -225, -120},
        {1, 0, 0, 145, 325},
        {0, 3, -120, -225, -120},
        {1, 3, 120, 145, 325},
    };
    // Half of 568 is 284, so the opponent's text is expected at 284 + 145 = 429.
    for (const Offsets& c : cases) checkOffsets(c, 33, 568);
}

TEST_F(FormationTest, TheTextRisesTwiceAndEveryNodeLeavesOnItsOwn) {
    for (const float s : {1.0f, 0.4f}) {
        KWUC::sharedKWUC()->setGameSpeed(s);
        FightMan::sharedFightMan()->playZhenfa(1, 12, "", layer_.get());
        const Placed p = placed();
        ASSERT_TRUE(p.text && p.formation && p.flash);
        // Keeps the text alive after the layer has dropped it, since its parent and actions are
        // still read at the end.
        Ref<ZTLayerRGBA> text(p.text);
        EXPECT_EQ(text->opacity(), 0) << "the text starts transparent";
        EXPECT_EQ(p.label->string(), "");
        const float startY = text->position().y;
        // The duration is used as it stands, while the delays around it are multiplied by s.
        const float animation = ZTAnimationCache::sharedAnimationCache()->animationByName("Zhenfa011")->duration();
        ASSERT_GT(animation, 0.6f * s) << "the placeholder animation outlasts the first delay";

        // The scene layer's text step at 0.6 s×s: one rise, fading in.
        stepSeconds(0.7 * s);
        EXPECT_EQ(text->numberOfRunningActions(), 1u) << s;
        EXPECT_GT(text->opacity(), 30) << s;
        EXPECT_LT(text->opacity(), 230) << s;
        // The formation animation's end starts the same step again beside the
        // first: its fade-in begins from transparent once more.
        stepFrames(int((animation - 0.7f * s) * 60 + 0.5f) + 3);
        EXPECT_EQ(text->numberOfRunningActions(), 2u) << s;
        EXPECT_LT(text->opacity(), 128) << s;
        EXPECT_GT(text->position().y, startY) << "rising";

        // At 2.2 s×s the scene layer takes the text away; the formation and the flash have gone.
        stepSeconds(2.2 * s - animation + 0.05);
        EXPECT_EQ(text->parent(), nullptr) << s;
        EXPECT_EQ(text->numberOfRunningActions(), 0u);
        EXPECT_EQ(placed().nodes, 0u) << s;
        EXPECT_EQ(layer_->numberOfRunningActions(), 0u);
    }
}

TEST_F(FormationTest, TheSetLoadsOnDemandAndAMissingAnimationOrLayerShowsNothing) {
    // Nothing to compare here: the call passes by returning with a null layer.
    FightMan::sharedFightMan()->playZhenfa(0, 3, "x", nullptr);

    // Earlier tests may have left the set in the shared caches. Both are emptied, then the common
    // fight sprites are loaded again.
    ZTSpriteFrameCache::purgeSharedSpriteFrameCache();
    ZTAnimationCache::purgeSharedAnimationCache();
    FightMan::sharedFightMan()->loadFightSprite(0);
    // Without this the three nodes below would not prove loading on demand.
    ASSERT_FALSE(ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("Zhenfa016_01"));
    FightMan::sharedFightMan()->playZhenfa(0, 17, "x", layer_.get());
    EXPECT_EQ(placed().nodes, 3u) << "the set's sheet and animation read when first needed";
    layer_->stopAllActions();
    layer_->removeAllChildrenWithCleanup(true);

    // The first frame cached but the animation gone: nothing is shown.
    ZTAnimationCache::sharedAnimationCache()->removeAnimationByName("Zhenfa016");
    // Ids 17 and 20 both fall into set 16, so this play needs the very animation just removed.
    FightMan::sharedFightMan()->playZhenfa(1, 20, "x", layer_.get());
    EXPECT_EQ(placed().nodes, 0u);
    // No delayed text step may stay scheduled for a formation that was not shown.
    EXPECT_EQ(layer_->numberOfRunningActions(), 0u);
}

}  // namespace
