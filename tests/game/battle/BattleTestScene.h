#pragma once
// The headless battle of the battle tests: a scene layer that answers the act
// player's call-backs and counts them (BattleTestLayer), and a fixture
// (BattleTest) that puts it on a running scene with the battle art loaded and
// two teams of battle cards built from the fixture database's card records,
// at speed 1.0. Time moves only where a case steps frames (fixed 1/60 s);
// frames are not drawn.
//
// playAct hands one act to FightMan and steps single frames until the scene
// hears its end; the frames it took say when the act reported it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/battle/FightCard.h"
#include "game/battle/FightMan.h"
#include "game/battle/FightScript.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "tests/support/ScreenFixture.h"

// A battle scene layer that counts what the act player tells it.
class BattleTestLayer : public ZTLayer, public FightActEndReceiver, public FightDropReceiver {
    ZT_CLASS(BattleTestLayer)

public:
    void endAction(FightMan*) override {
        ++ends;
        if (onEnd) onEnd();
    }
    void addMoneyNum(const FightTarget& target) override {
        money += target.drop_id;
        ++moneyDrops;
    }
    void addBoxNum(const FightTarget&) override { ++boxes; }

    int ends = 0;
    long long money = 0;
    int moneyDrops = 0;
    int boxes = 0;
    // Runs at every endAction (a stepping loop hands over the next act here).
    std::function<void()> onEnd;

protected:
    ~BattleTestLayer() override = default;
};

// A scene layer that hears the end of an act but takes no drops.
class EndOnlyBattleLayer : public ZTLayer, public FightActEndReceiver {
    ZT_CLASS(EndOnlyBattleLayer)

public:
    void endAction(FightMan*) override { ++ends; }
    int ends = 0;

protected:
    ~EndOnlyBattleLayer() override = default;
};

class BattleTest : public ScreenTest {
protected:
    BattleTest() {
        options_.server = false;
        options_.loggedIn = false;
    }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // Frames are stepped, not drawn: the cases look at nodes and timing.
        director_->setDrawsFrames(false);
        KWUC::sharedKWUC()->setGameSpeed(1.0f);
        FightMan::sharedFightMan()->loadFightSprite(0);
        layer_ = ztMake<BattleTestLayer>();
        scene_->addChild(layer_.get());
        our_ = makeTeam(layer_.get(), {1, 2, 3}, 180);
        monster_ = makeTeam(layer_.get(), {2, 3, 1}, 330);
    }

    void TearDown() override {
        for (FightCard* card : our_) card->release();
        for (FightCard* card : monster_) card->release();
        our_.clear();
        monster_.clear();
        if (layer_) layer_->removeFromParentAndCleanup(true);
        layer_ = nullptr;
        KWUC::sharedKWUC()->setGameSpeed(1.0f);
        ScreenTest::TearDown();
    }

    // A team of retained cards of the fixture's system card ids, in a row at
    // height y on the layer, each with 1000 HP of 1000.
    static FightTeam makeTeam(ZTLayer* layer, const std::vector<int>& ids, float y) {
        FightTeam team;
        float x = 60;
        for (int id : ids) {
            FightCard* card = FightCard::loadCardWithDict(SqlMan::sharedSqlMan()->getRoleCardDataByID(id));
            EXPECT_NE(card, nullptr) << "card " << id;
            if (!card) continue;
            card->retain();
            card->setMaxHP(1000);
            card->setCurHP(1000);
            card->setPosition(CGPointMake(x, y));
            card->setScale(0.63f);
            layer->addChild(card);
            team.push_back(card);
            x += 100;
        }
        return team;
    }

    // A target entry.
    static FightTarget target(int obj, int hp, const std::string& effect = "0") {
        FightTarget t;
        t.obj = obj;
        t.hp = hp;
        t.show = true;
        t.effect = effect;
        return t;
    }
    // An act of our card `who` on the opponent's side (or the reverse).
    static FightAct act(FightActKind kind, std::vector<FightTarget> targets, int who = 0, bool ours = true) {
        FightAct a;
        a.who = who;
        a.whereOurs = ours;
        a.zoneOurs = !ours;
        a.show = kind;
        a.effect = "1";
        a.m_effect = "0";
        a.act = std::move(targets);
        return a;
    }

    // Hands the act to FightMan on the fixture's layer between two frames and
    // steps the frame of its first step, in which its actions start their
    // clock (as they do when a scene hands over the next act from the end of
    // the last one, inside a frame).
    void startAct(const FightAct& a) {
        FightMan::sharedFightMan()->doAttack(a, our_, monster_, layer_.get());
        stepFrames(1);
    }
    // startAct, then single frames until the act reports its end: the frames
    // after its first step, or -1 when no end came within the limit.
    int playAct(const FightAct& a, double limitSeconds = 10) {
        const int before = layer_->ends;
        startAct(a);
        return framesUntil([&] { return layer_->ends > before; }, limitSeconds);
    }
    // Single frames until pred() holds: how many, or -1 past the limit.
    template <class Pred>
    int framesUntil(Pred pred, double limitSeconds) {
        const double seconds = secondsUntil(pred, limitSeconds);
        return seconds < 0 ? -1 : int(std::lround(seconds * 60));
    }

    Ref<BattleTestLayer> layer_;
    FightTeam our_;
    FightTeam monster_;
};
