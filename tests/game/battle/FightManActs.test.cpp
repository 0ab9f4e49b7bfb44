// The act replay on a headless battle: when each kind of act reports its end
// at normal and fastest speed, HP changes, deaths and drops, treasure acts,
// acts that cannot be played, and a scene or card that goes mid-act.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/director/ZTDirector.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "tests/game/battle/BattleTestScene.h"

namespace {

// The treasure cut-in: the "suduxian" animation at its own frame delay
// beside the fixed one-second branch of the reveal, whichever is longer.
double cutInSeconds() {
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName("suduxian");
    const double animationSeconds = animation ? animation->duration() * animation->loops() : 0.0;
    return std::max(animationSeconds, 1.0);
}

// Whether a child at that z order is on the layer (the cut-in's black
// background stands at 201 until the cut-in ends).
bool hasChildAtZ(ZTNode* layer, int z) {
    if (!layer->children()) return false;
    for (ZTObject* child : *layer->children()) {
        if (static_cast<ZTNode*>(child)->zOrder() == z) return true;
    }
    return false;
}

// A scene layer whose end reports go to a counter that outlives it.
int lostSceneEnds = 0;
class LostSceneLayer : public ZTLayer, public FightActEndReceiver, public FightDropReceiver {
    ZT_CLASS(LostSceneLayer)

public:
    void endAction(FightMan*) override { ++lostSceneEnds; }
    void addMoneyNum(const FightTarget&) override { ++lostSceneEnds; }
    void addBoxNum(const FightTarget&) override { ++lostSceneEnds; }

protected:
    ~LostSceneLayer() override = default;
};

}  // namespace

using FightManActsTest = BattleTest;

// Each kind reports its end within one frame of its timeline (seconds × speed
// after the act starts; a treasure act counted from the end of its cut-in,
// whose length does not follow the speed).
TEST_F(FightManActsTest, EachKindOfActEndsOnItsFrameAtNormalAndFastestSpeed) {
    struct Case {
        FightActKind kind;
        double seconds;  // at speed 1
    };
    const Case cases[] = {{FightActKind::Close, 0.77},
                          {FightActKind::Ranged, 0.80},
                          {FightActKind::Skill, 0.80},
                          {FightActKind::HeavySkill, 1.30},
                          {FightActKind::Treasure, 1.75}};
    for (float speed : {1.0f, 0.4f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("kind " + std::to_string(int(c.kind)) + " at speed " + std::to_string(speed));
            KWUC::sharedKWUC()->setGameSpeed(speed);
            FightAct a = act(c.kind, {target(0, -10, "1"), target(1, -10, "0")});
            a.weapon = 1;
            const int before = layer_->ends;
            startAct(a);
            if (c.kind == FightActKind::Treasure) {
                ASSERT_TRUE(hasChildAtZ(layer_.get(), 201)) << "the cut-in's background is up";
                const int cutIn = framesUntil([&] { return !hasChildAtZ(layer_.get(), 201); }, 10);
                EXPECT_NEAR(cutIn, cutInSeconds() * 60, 1.0) << "the cut-in keeps its own time";
            }
            const int frames = framesUntil([&] { return layer_->ends > before; }, 10);
            EXPECT_NEAR(frames, c.seconds * speed * 60, 1.0);
            EXPECT_EQ(layer_->ends, before + 1) << "one end per act";
            // Nothing more comes from the act.
            advance(0.5);
            EXPECT_EQ(layer_->ends, before + 1);
        }
    }
}

// Hurt reactions: a hit jolts and tints its target when it lands, a miss only
// returns the tint to white; a card that hits itself only flashes red, but
// in a heavy skill it gets the full reaction late, after its number.
TEST_F(FightManActsTest, HurtReactionsFollowTheKindAndTheTarget) {
    struct Case {
        const char* name;
        FightActKind kind;
        bool self;         // the actor hits itself (our card 0)
        int hp;
        double red;        // seconds to the first red tint after the first step; < 0 never
        double hpChange;   // seconds to the HP change; < 0 never
        bool jolts;        // the target leaves its place
    };
    const Case cases[] = {
        {"close hit", FightActKind::Close, false, -10, 0.27, 0.27, true},
        {"close miss", FightActKind::Close, false, 0, -1, -1, false},
        {"ranged without projectile", FightActKind::Ranged, false, -10, 0.30, 0.30, true},
        {"skill on itself", FightActKind::Skill, true, -10, 0.30, 0.30, false},
        {"heavy skill on itself", FightActKind::HeavySkill, true, -10, 0.80, 0.70, false},
        {"heavy skill", FightActKind::HeavySkill, false, -10, 0.80, 0.70, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightAct a = act(c.kind, {target(0, c.hp, "0")});
        a.effect = "0";
        if (c.self) a.zoneOurs = true;
        FightCard* hit = c.self ? our_[0] : monster_[0];
        const CGPoint place = hit->position();
        const int hp = hit->curHP();
        const std::size_t children = layer_->children()->count();
        const int before = layer_->ends;
        startAct(a);
        int red = -1, changed = -1;
        bool moved = false;
        // Frame n: n frames after the first step.
        for (int frame = 0; layer_->ends == before && frame < 200; ++frame) {
            if (red < 0 && hit->color().g < 255) red = frame;
            if (changed < 0 && hit->curHP() != hp) changed = frame;
            moved = moved || hit->position().x != place.x || hit->position().y != place.y;
            if (c.kind == FightActKind::Ranged) {
                EXPECT_LE(layer_->children()->count(), children + 1) << "no projectile, only the number";
            }
            stepFrames(1);
        }
        EXPECT_NEAR(red, c.red < 0 ? -1 : c.red * 60, 2.0);
        EXPECT_NEAR(changed, c.hpChange < 0 ? -1 : c.hpChange * 60, 2.0);
        if (!c.self) {
            EXPECT_EQ(moved, c.jolts);
        }
        EXPECT_EQ(hit->color().g, 255) << "white again";
        advance(1.0);
        hit->setCurHP(1000);
    }
}

// The actor's own change and a target's: a heal stops at the maximum, damage
// goes below zero and the bar shows empty.
TEST_F(FightManActsTest, HpIsCappedAtTheMaximumAndNeverFloored) {
    our_[0]->setCurHP(900);
    monster_[0]->setCurHP(300);
    monster_[1]->setCurHP(990);
    FightAct a = act(FightActKind::Close, {target(0, -5000), target(1, 400)});
    a.hp = 500;
    ASSERT_GT(playAct(a), 0);
    EXPECT_EQ(our_[0]->curHP(), 1000) << "the actor's heal stops at the maximum";
    EXPECT_EQ(monster_[0]->curHP(), -4700) << "damage is never floored";
    EXPECT_EQ(monster_[1]->curHP(), 1000) << "a target's heal stops at the maximum";
    advance(0.5);
    EXPECT_FLOAT_EQ(monster_[0]->HPProgress()->percentage(), 0.0f) << "the bar shows empty";
    EXPECT_FLOAT_EQ(monster_[1]->HPProgress()->percentage(), 100.0f);

    // A heavy skill's change lands later, and two hits on one card add up.
    monster_[2]->setCurHP(1000);
    ASSERT_GT(playAct(act(FightActKind::HeavySkill, {target(2, -100), target(2, -150)})), 0);
    EXPECT_EQ(monster_[2]->curHP(), 750);
}

TEST_F(FightManActsTest, DeathsAndDropsReachTheScene) {
    // Opponents: one drops silver, one a box, one nothing.
    FightTarget silver = target(0, -2000);
    silver.die = silver.drop = true;
    silver.drop_type = 1;
    silver.drop_id = 250;
    FightTarget box = target(1, -2000);
    box.die = box.drop = true;
    box.drop_type = 5;
    FightTarget plain = target(2, -2000);
    plain.die = true;
    ASSERT_GT(playAct(act(FightActKind::Ranged, {silver, box, plain})), 0);
    advance(3.0);
    EXPECT_EQ(layer_->money, 250);
    EXPECT_EQ(layer_->moneyDrops, 1);
    EXPECT_EQ(layer_->boxes, 1);
    for (FightCard* card : monster_) {
        EXPECT_EQ(card->opacity(), 0) << "a dying opponent fades out";
        EXPECT_FALSE(card->isDie()) << "and stays where it was";
    }

    // Our card: die is called after its delay (0.3 s × speed after the hit).
    FightTarget ours = target(1, -3000);
    ours.die = true;
    FightAct hit = act(FightActKind::Close, {ours}, 0, false);
    startAct(hit);
    const int frames = framesUntil([&] { return our_[1]->isDie(); }, 5);
    EXPECT_NEAR(frames, (0.27 + 0.3) * 60, 1.0);
    EXPECT_FALSE(our_[1]->HPProgress()->isVisible());
    EXPECT_FALSE(our_[1]->HPBG()->isVisible());
    advance(1.0);
    EXPECT_EQ(our_[1]->opacity(), 255) << "our dead card does not fade";
}

// A treasure act changes no HP whatever the entries say, and its buff marks
// follow the hit effect: a mark only where the target has one.
TEST_F(FightManActsTest, TreasureActLeavesHpAndSetsBuffMarksOnlyWithAHitEffect) {
    FightTarget starts = target(0, -500, "3");
    starts.set_buff = 12;
    starts.die = true;
    starts.drop = true;
    starts.drop_type = 1;
    starts.drop_id = 99;
    FightTarget removes = target(1, -500, "3");
    removes.set_buff = 0;
    FightTarget noEffect = target(2, -500, "0");
    noEffect.set_buff = 0;
    monster_[1]->buffSprite()->setVisible(true);
    monster_[2]->buffSprite()->setVisible(true);
    FightAct a = act(FightActKind::Treasure, {starts, removes, noEffect});
    a.hp = -300;
    a.weapon = 1;
    ASSERT_GT(playAct(a), 0);
    EXPECT_EQ(our_[0]->curHP(), 1000);
    for (FightCard* card : monster_) {
        EXPECT_EQ(card->curHP(), 1000);
        EXPECT_FALSE(card->isDie());
        EXPECT_EQ(card->opacity(), 255);
    }
    EXPECT_EQ(layer_->moneyDrops, 0);
    EXPECT_TRUE(monster_[0]->buffSprite()->isVisible()) << "set_buff 12 starts a mark";
    EXPECT_EQ(monster_[0]->buffSprite()->opacity(), 255) << "faded in";
    EXPECT_FALSE(monster_[1]->buffSprite()->isVisible()) << "set_buff 0 removes it";
    EXPECT_TRUE(monster_[2]->buffSprite()->isVisible()) << "no hit effect: the mark stays as it was";
}

// Acts that cannot be played end from the end of the event, so a long run of
// them never nests calls; the act after them plays.
TEST_F(FightManActsTest, UnknownAndSkippedActsEndAndTheNextActPlays) {
    std::vector<FightAct> acts;
    for (int i = 0; i < 10000; ++i) {
        FightAct bad = act(i % 3 == 0 ? FightActKind::Unknown : FightActKind::Close, {target(0, -1)});
        if (i % 3 == 1) bad.skipped = true;
        if (i % 3 == 2) bad.who = 99;  // off the team list
        acts.push_back(bad);
    }
    acts.push_back(act(FightActKind::Close, {target(0, -100), target(42, -100)}));
    std::size_t next = 0;
    layer_->onEnd = [&] {
        if (++next < acts.size()) FightMan::sharedFightMan()->doAttack(acts[next], our_, monster_, layer_.get());
    };
    startAct(acts[0]);
    const int frames = framesUntil([&] { return layer_->ends == int(acts.size()); }, 5);
    EXPECT_NEAR(frames, 0.77 * 60, 1.0) << "the bad acts take no time";
    EXPECT_EQ(monster_[0]->curHP(), 900) << "the last act played; its target off the list was left out";
    layer_->onEnd = nullptr;
}

// A scene that goes mid-act hears nothing more, and a card that goes is
// never touched by the steps that outlive it.
TEST_F(FightManActsTest, ASceneOrCardThatGoesMidActGetsNoCall) {
    {
        Ref<LostSceneLayer> lost = ztMake<LostSceneLayer>();
        scene_->addChild(lost.get());
        FightTeam our = makeTeam(lost.get(), {1}, 180);
        FightTeam monster = makeTeam(lost.get(), {2, 3}, 330);
        FightTarget dying = target(0, -2000);
        dying.die = dying.drop = true;
        dying.drop_type = 1;
        FightAct a = act(FightActKind::HeavySkill, {dying, target(1, -5)});
        lostSceneEnds = 0;
        FightMan::sharedFightMan()->doAttack(a, our, monster, lost.get());
        advance(0.5);
        for (FightCard* card : our) card->release();
        for (FightCard* card : monster) card->release();
        lost->removeFromParentAndCleanup(true);
    }
    advance(3.0);
    EXPECT_EQ(lostSceneEnds, 0);

    // A target card that goes after the hit (its number lands later from the
    // scene): the act still ends and nothing touches the card.
    FightCard* gone = FightCard::loadCardWithDict(SqlMan::sharedSqlMan()->getRoleCardDataByID(1));
    ASSERT_NE(gone, nullptr);
    gone->setMaxHP(100);
    gone->setCurHP(100);
    layer_->addChild(gone);
    FightTeam monster = {gone};
    FightTarget hit = target(0, -50);
    hit.die = true;
    const int before = layer_->ends;
    FightMan::sharedFightMan()->doAttack(act(FightActKind::HeavySkill, {hit}), our_, monster, layer_.get());
    advance(0.45);
    gone->removeFromParentAndCleanup(true);
    advance(2.0);
    EXPECT_EQ(layer_->ends, before + 1);
}
