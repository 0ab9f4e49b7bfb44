// The headless fight replay: a whole fixture fight to its end with the drop
// counters and the result, hostile scripts that must still end, and
// screenshots of acts mid-way on both screen profiles.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/nodes/ZTScene.h"
#include "engine/render/labels/ZTLabelAtlas.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/FightCard.h"
#include "game/battle/FightMan.h"
#include "game/battle/FightReplayLayer.h"
#include "game/battle/FightScript.h"
#include "game/foundation/json/JsonPack.h"
#include "game/foundation/state/KWUC.h"
#include "tests/support/ScreenFixture.h"

namespace {

using nlohmann::json;

// The fixture fights of the test data folder.
std::filesystem::path fightsFolder() {
    const char* data = std::getenv("ZT_TEST_DATA");
    return std::filesystem::path(data ? data : ZT_SOURCE_DIR "/tests/data") / "fights";
}

json fightFile(const std::string& name) {
    std::ifstream in(fightsFolder() / name);
    std::stringstream text;
    text << in.rdbuf();
    return ztParseJSON(text.str());
}

// An act of `who` on the side `where` ("0" ours) at the targets of the side `zone`.
json act(int who, const char* where, const char* zone, const char* show, json targets, const char* effect = "0") {
    return {{"who", std::to_string(who)}, {"where", where}, {"zone", zone}, {"show", show},
            {"effect", effect},           {"m_effect", "0"}, {"hp", "0"},   {"act", std::move(targets)}};
}

json hit(int obj, int hp, const char* effect = "0") {
    return {{"obj", std::to_string(obj)}, {"hp", std::to_string(hp)}, {"show", "1"}, {"effect", effect}};
}

// A script of five cards a side (HP 1000 each, the opponent's of card ids 301 to 305) and these rounds.
json scriptWith(json rounds, const char* win = "1") {
    json our = json::array(), monster = json::array();
    for (int i = 0; i < 5; ++i) {
        our.push_back({{"hp", "1000"}});
        monster.push_back({{"id", std::to_string(301 + i)}, {"hp", "1000"}, {"type", i == 0 ? "1" : "0"}});
    }
    return {{"our", our}, {"monster", monster}, {"fight", std::move(rounds)}, {"result", {{"win", win}}},
            {"general_pk", "0"}, {"our_z", "0"}, {"monster_z", "0"}};
}

class FightReplayTest : public ScreenTest {
protected:
    // The content host serves the generated card art.
    FightReplayTest() { options_.contentFolders = {ZT_RESOURCES_DIR "/content"}; }

    void SetUp() override {
        ScreenTest::SetUp();
        KWUC::sharedKWUC()->setGameSpeed(1.0f);
        KWUC::sharedKWUC()->setLastFightDict(nullptr);
        // Frames step without drawing; a screenshot draws its own frame.
        director_->setDrawsFrames(false);
    }
    void TearDown() override {
        KWUC::sharedKWUC()->setGameSpeed(1.0f);
        KWUC::sharedKWUC()->setLastFightDict(nullptr);
        ScreenTest::TearDown();
    }

    // Shows the replay of the reply on our fixture team; null (and a failure) when the reply is no script.
    FightReplayLayer* play(const json& reply) {
        const std::optional<FightScript> script = FightScript::read(reply);
        EXPECT_TRUE(script) << reply.dump().substr(0, 200);
        if (!script) return nullptr;
        const json team = FightReplayLayer::teamOfCardIds({201, 202, 203, 204, 205});
        show(FightReplayLayer::sceneWithScript(*script, team));
        return running<FightReplayLayer>();
    }

    // Frames until the replay has ended; false when it has not within the limit.
    bool playToEnd(FightReplayLayer* layer, double limit) {
        return secondsUntil([layer] { return layer->isEnded(); }, limit) >= 0;
    }
};

// The fixture fight of 30 rounds and more, at the fastest speed: every act is
// handed over, the late rounds show the 30th round frame, every drop reaches
// its counter and the script becomes the last fight. The one whole fixture
// fight of the tests: some 10,000 frames, about 2 s under the sanitizers.
TEST_F(FightReplayTest, ThirtyRoundFixturePlaysToItsEnd) {
    const json reply = fightFile("thirty_rounds.json");
    ASSERT_TRUE(reply.is_object());
    KWUC::sharedKWUC()->setGameSpeed(0.4f);
    FightReplayLayer* layer = play(reply);
    ASSERT_NE(layer, nullptr);

    std::size_t acts = 0;
    for (const json& round : reply["fight"]) acts += round.size();
    bool sawLastRound = false;
    const double seconds = secondsUntil(
        [&] {
            if (shows(layer->fightLabelValue(), "SmallRound_30_30")) sawLastRound = true;
            return layer->isEnded();
        },
        600);
    ASSERT_GE(seconds, 0) << "acts handed: " << layer->actsHanded() << " of " << acts;
    EXPECT_EQ(layer->actsHanded(), acts);
    EXPECT_TRUE(sawLastRound);
    // Drops land after the dying card's fade: give the last ones their time.
    advance(3);
    // The fixture's silver drops add up to 409, and one box drops.
    EXPECT_EQ(layer->moneyNum(), 409);
    EXPECT_EQ(layer->boxNum(), 1);
    EXPECT_EQ(layer->moneyLabel()->string(), std::to_string(layer->moneyNum()));
    EXPECT_EQ(layer->boxLabel()->string(), std::to_string(layer->boxNum()));
    EXPECT_EQ(KWUC::sharedKWUC()->lastFightDict(), reply);
    ASSERT_NE(layer->resultLabel(), nullptr);
    EXPECT_EQ(layer->resultLabel()->string(), reply["result"]["win"] == "1" ? "win" : "lose");
}

// Scripts the server should never send still end the replay, with what the
// sound parts of them show. Some twenty replays, each building both teams
// and fetching their art: a few seconds under the sanitizers, one case so the
// scene, the database and the server are set up once.
TEST_F(FightReplayTest, HostileScriptsEndCleanly) {
    struct Case {
        const char* name;
        json reply;
        bool win;
        std::size_t actsHanded;
        int money = 0;
        int boxes = 0;
        double dropTime = 0;  // after the end, for the drops' flights
    };
    json silver = hit(1, -5000);
    silver["die"] = "1";
    silver["drop"] = "1";
    silver["drop_type"] = "1";
    silver["drop_id"] = std::to_string(INT_MAX);
    json silver2 = silver;
    silver2["obj"] = "2";
    json box = hit(3, -5000);
    box["die"] = "1";
    box["drop"] = "1";
    box["drop_type"] = "12";
    json deadlyTreasure = hit(0, -5000);
    deadlyTreasure["die"] = "1";
    deadlyTreasure["drop"] = "1";
    deadlyTreasure["drop_type"] = "1";
    deadlyTreasure["drop_id"] = "50";
    json manyUnknown = json::array();
    for (int i = 0; i < 5000; ++i) manyUnknown.push_back(act(0, "0", "1", "7", json::array({hit(0, -1)})));
    json longOur = scriptWith(json::array({json::array({act(4, "0", "1", "0", json::array({hit(0, -10)}))})}));
    for (int i = 0; i < 4; ++i) longOur["our"].push_back({{"hp", "77"}});
    json oddDuel = scriptWith(json::array(), "0");
    oddDuel["general_pk"] = "7";
    oddDuel["our_z"] = "3";

    const std::vector<Case> cases = {
        {"an empty reply", json::object(), false, 0},
        {"no rounds", scriptWith(json::array()), true, 0},
        {"empty rounds", scriptWith(json::array({json::array(), json::array(), json::array()}), "0"), false, 0},
        {"a list where a round belongs", scriptWith(json::array({json::object(), "x", 7})), true, 0},
        {"an unknown act kind",
         scriptWith(json::array({json::array({act(0, "0", "1", "9", json::array({hit(0, -10)})),
                                              act(1, "0", "1", "0", json::array({hit(0, -10)}))})})),
         true, 2},
        {"actor and target off their lists",
         scriptWith(json::array({json::array({act(99, "0", "1", "0", json::array({hit(0, -10)})),
                                              act(-1, "1", "0", "1", json::array({hit(0, -10)})),
                                              act(0, "0", "1", "2", json::array({hit(42, -10), hit(1, -10)}))})})),
         true, 3},
        {"five thousand acts that end at once", scriptWith(json::array({manyUnknown})), true, 5000},
        {"silver past the counter's range and a box",
         scriptWith(json::array({json::array({act(0, "0", "1", "0", json::array({silver, silver2, box}))})})), true,
         1, INT_MAX, 1, 2.5},
        {"a treasure act that claims a kill and a drop",
         scriptWith(json::array({json::array({act(0, "0", "1", "4", json::array({deadlyTreasure}), "3")})})), true,
         1, 0, 0, 2.5},
        {"more of our entries than cards", longOur, true, 1},
        {"a duel outcome out of range", oddDuel, false, 0},
    };
    // At the fastest speed: what is checked here does not depend on it.
    KWUC::sharedKWUC()->setGameSpeed(0.4f);
    // The broken fixture replies: those that read as a script end.
    int scripts = 0;
    for (const auto& file : std::filesystem::directory_iterator(fightsFolder() / "hostile")) {
        SCOPED_TRACE(file.path().filename().string());
        const json reply = fightFile("hostile/" + file.path().filename().string());
        if (!FightScript::read(reply)) continue;
        ++scripts;
        FightReplayLayer* layer = play(reply);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(playToEnd(layer, 60)) << "acts handed: " << layer->actsHanded();
    }
    EXPECT_GT(scripts, 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightReplayLayer* layer = play(c.reply);
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(playToEnd(layer, 60)) << "acts handed: " << layer->actsHanded();
        advance(c.dropTime);
        EXPECT_EQ(layer->won(), c.win);
        EXPECT_EQ(layer->actsHanded(), c.actsHanded);
        EXPECT_EQ(layer->moneyNum(), c.money);
        EXPECT_EQ(layer->boxNum(), c.boxes);
        ASSERT_NE(layer->resultLabel(), nullptr);
        EXPECT_EQ(layer->resultLabel()->string(), c.win ? "win" : "lose");
        for (FightCard* card : layer->ourTeam()) EXPECT_LE(card->curHP(), card->maxHP());
    }
}

// The treasure act changes no HP whatever its targets say.
TEST_F(FightReplayTest, TreasureActLeavesHitPointsAlone) {
    json target = hit(1, -400, "2");
    target["die"] = "1";
    FightReplayLayer* layer =
        play(scriptWith(json::array({json::array({act(0, "0", "1", "4", json::array({target}), "3")})})));
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(playToEnd(layer, 20));
    EXPECT_EQ(layer->monsterTeam()[1]->curHP(), 1000);
    EXPECT_FALSE(layer->monsterTeam()[1]->isDie());
}

// The layout: both teams at their slots, scaled, face up, HP bars on the real cards.
class FightReplayProfileTest : public FightReplayTest, public testing::WithParamInterface<const char*> {
protected:
    std::string profileKey() const override { return GetParam(); }

    // Frames until act n (1-based) has been handed over, then `into` seconds more.
    void stepIntoAct(FightReplayLayer* layer, std::size_t n, double into) {
        ASSERT_GE(secondsUntil([&] { return layer->actsHanded() >= n; }, 30), 0);
        advance(into);
    }
};

TEST_P(FightReplayProfileTest, TeamsStandAtTheirSlots) {
    json reply = scriptWith(json::array());
    reply["monster"][4]["id"] = "0";  // an invisible card keeps its place
    FightReplayLayer* layer = play(reply);
    ASSERT_NE(layer, nullptr);
    const CGSize win = helper_->myWinSize();
    ASSERT_EQ(layer->ourTeam().size(), 5u);
    ASSERT_EQ(layer->monsterTeam().size(), 5u);
    for (int side = 0; side < 2; ++side) {
        const FightTeam& team = side == 0 ? layer->ourTeam() : layer->monsterTeam();
        for (std::size_t i = 0; i < team.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "side " << side << ", card " << i);
            FightCard* card = team[i];
            const CGPoint slot = *fightSlot(int(i) + 1, side == 0, win);
            EXPECT_TRUE(CGPointEqualToPoint(card->position(), slot));
            EXPECT_TRUE(CGPointEqualToPoint(card->fightPoint(), slot));
            EXPECT_FLOAT_EQ(card->scale(), FightReplayLayer::kCardScale);
            EXPECT_FALSE(card->isFlip());
            EXPECT_EQ(card->curHP(), 1000);
            const bool real = !(side == 1 && i == 4);
            EXPECT_EQ(card->isVisible(), real);
            ASSERT_NE(card->HPBG(), nullptr);
            EXPECT_EQ(card->HPBG()->isVisible(), real);
        }
    }
    // Front row a card's width apart, the back row behind it.
    EXPECT_FLOAT_EQ(fightSlot(1, true, win)->y, win.height / 2 - 75.5f);
    EXPECT_FLOAT_EQ(fightSlot(6, false, win)->x, win.width / 2 + 86);
    EXPECT_FLOAT_EQ(fightSlot(6, false, win)->y, win.height / 2 + 174);
    EXPECT_FALSE(fightSlot(7, true, win));
}

// A close, a heavy-skill and a treasure act, each photographed mid-way.
TEST_P(FightReplayProfileTest, ActsMidWayScreenshots) {
    json heavy1 = hit(1, -320, "5");
    heavy1["is_sk"] = "1";
    json heavy2 = hit(2, -280, "5");
    json treasure = hit(3, 0, "2");
    treasure["set_buff"] = "8";
    const json rounds = json::array({
        json::array({act(1, "0", "1", "0", json::array({hit(1, -120)}))}),
        json::array({act(0, "1", "0", "3", json::array({heavy1, heavy2}), "3")}),
        json::array({act(2, "0", "1", "4", json::array({treasure}), "3")}),
    });
    json reply = scriptWith(rounds);
    reply["fight"][2][0]["weapon"] = "1";
    FightReplayLayer* layer = play(reply);
    ASSERT_NE(layer, nullptr);

    // Close: the targets are hit 0.27 s in; the hurt mark grows over 0.15 s.
    stepIntoAct(layer, 1, 0.33);
    director_->renderScene();
    saveShot("fight-replay-close");
    // Left of the cards the field's colour shows.
    expectColourAt(CGPointMake(8, winHeight_ / 2), ztColor3B{28, 36, 52});
    EXPECT_NE(nodeShowing("hurt_00000"), nullptr);
    EXPECT_NE(find<ZTLabelAtlas>(layer), nullptr) << "the red number";
    EXPECT_EQ(layer->monsterTeam()[1]->curHP(), 880);
    EXPECT_TRUE(shows(layer->fightLabelValue(), "SmallRound_1_30"));

    // Heavy skill: the hits land 0.3 s after the targets step (0.4 s in).
    stepIntoAct(layer, 2, 0.8);
    director_->renderScene();
    saveShot("fight-replay-heavy-skill");
    EXPECT_EQ(layer->ourTeam()[1]->curHP(), 680);
    EXPECT_EQ(layer->ourTeam()[2]->curHP(), 720);
    EXPECT_TRUE(shows(layer->fightLabelValue(), "SmallRound_2_30"));

    // Treasure: the cut-in covers the field for a second, the card's art sliding over it.
    stepIntoAct(layer, 3, 0.6);
    director_->renderScene();
    saveShot("fight-replay-treasure");
    bool cutIn = false;
    for (ZTObject* child : *layer->children()) {
        auto* node = dynamic_cast<ZTNode*>(child);
        if (node && node->zOrder() == 201 && node->isVisible()) cutIn = true;
    }
    EXPECT_TRUE(cutIn) << "the black background of the cut-in";
    expectColourAt(CGPointMake(8, winHeight_ / 2), ztColor3B{0, 0, 0});
    EXPECT_EQ(layer->monsterTeam()[3]->curHP(), 1000);
    EXPECT_TRUE(shows(layer->fightLabelValue(), "SmallRound_3_30"));

    ASSERT_TRUE(playToEnd(layer, 20));
    advance(2.0);
    director_->renderScene();
    saveShot("fight-replay-end");
    EXPECT_NE(nodeWithText("win"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FightReplayProfileTest, testing::Values("iphone4", "iphone5"));

}  // namespace
