// The multi-stage battle scene against the stand-in server: three stages
// with a death in the first, the pause between stages (a drag that reorders
// the next stage's team, the paid revival prompt and its request), the walk
// and the scroll, the boss music, the counters over the stages and the result
// screen; automatic revival with its count; a lost stage; the resume of a
// stored stage; the ways out when a request fails.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/RVAudioManager.h"
#include "engine/audio/RVLongAudioSource.h"
#include "engine/audio/RVSimpleAudio.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/battle/FightCard.h"
#include "game/battle/FightReplayLayer.h"
#include "game/battle/scenes/FightEndLayer.h"
#include "game/battle/scenes/HardFightLayer.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "tests/support/ScreenFixture.h"

namespace {

using nlohmann::json;

constexpr const char* kStagesEmail = "stages@kwomb.test";
// The team: five cards and an empty sixth slot.
constexpr const char* kTeamString = "2,3,4,5,6,0,";

class HardFightLayerTest : public ScreenTest {
protected:
    HardFightLayerTest() {
        options_.contentFolders = {ZT_RESOURCES_DIR "/content"};
        options_.recordOverlays = true;
    }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        director_->setDrawsFrames(false);
        KWUC* state = KWUC::sharedKWUC();
        state->setUserEmail(kStagesEmail);
        ASSERT_TRUE(UserMan::sharedUserMan()->userLogin());
        state->setGameSpeed(0.4f);
        state->setGameAutoFight(false);
        state->setGameMode(1);
        state->setGameSubMode(0);
        state->setGameSubStage(3);
        state->setNeedTeach(0);
        state->setFightFinished(1);
        state->setUserLevel(60);
        state->setUserVip(5);
        state->setDefaultLayer("MainLayer");
        state->setLastFightDict(nullptr);
        setTeam();
    }

    static void setTeam() {
        json team = FightReplayLayer::teamOfCardIds({201, 202, 203, 204, 205});
        team.push_back({{"f_system_card_id", "0"}, {"f_player_card_id", "0"}, {"f_is_master", "0"}});
        KWUC::sharedKWUC()->setTeamArr(team);
        KWUC::sharedKWUC()->setTeamString(kTeamString);
    }

    void TearDown() override {
        KWUC* state = KWUC::sharedKWUC();
        state->setGameSpeed(1.0f);
        state->setGameAutoFight(false);
        state->setFightFinished(1);
        state->setGameMode(0);
        state->setTeamArr(json::array());
        state->setLastFightDict(nullptr);
        ScreenTest::TearDown();
    }

    // Frames until pred() holds, each call the scene sends answered before
    // the next frame; the virtual seconds it took, or -1 past the limit.
    template <class Pred>
    double playUntil(Pred pred, double limit) {
        return secondsUntil(
            [&] {
                if (GameCall::inFlightCount() > 0) settle();
                return pred();
            },
            limit);
    }

    HardFightLayer* startBattle() {
        show(HardFightLayer::scene());
        HardFightLayer* layer = running<HardFightLayer>();
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    // The pause between stages has come (the Go button shows).
    bool paused(HardFightLayer* layer, double limit = 60) {
        return playUntil([&] { return layer->fightGoMenu()->isVisible() && layer->runCards() == 0; }, limit) >= 0;
    }
    // The stage's rounds have begun.
    bool fighting(HardFightLayer* layer, double limit = 30) {
        return playUntil([&] { return layer->actsHanded() > actsBefore_ && layer->isDoFight(); }, limit) >= 0;
    }
    // A sprite shows the frame within the limit.
    bool shownWithin(const char* frame, double limit) {
        return playUntil([&] { return nodeShowing(frame) != nullptr; }, limit) >= 0;
    }
    std::vector<std::string> sent(const std::string& path, const char* key) const {
        std::vector<std::string> values;
        for (const json& request : requestsOf(path)) values.push_back(request["params"].value(key, ""));
        return values;
    }
    static std::vector<std::string> cardIds(HardFightLayer* layer) {
        std::vector<std::string> ids;
        for (FightCard* card : layer->ourTeam()) ids.push_back(card->cardDict().value("f_player_card_id", ""));
        return ids;
    }
    static std::string music() {
        RVAudioManager* audio = RVSimpleAudio::audioManager();
        if (!audio || !audio->backgroundMusic()) return "";
        return std::filesystem::path(audio->backgroundMusic()->audioSourceFilePath()).filename().string();
    }
    static bool barShown(FightCard* card) { return card->HPBG() && card->HPBG()->isVisible(); }
    void drag(CGPoint from, CGPoint to) {
        began(1, from);
        stepFrames(1);
        moved(1, CGPointMake((from.x + to.x) / 2, (from.y + to.y) / 2));
        stepFrames(1);
        moved(1, to);
        stepFrames(1);
        ended(1, to);
        stepFrames(1);
    }
    static json fixtureStages(const char* variant = nullptr) {
        const std::string folder = std::string(ZT_SOURCE_DIR) + "/resources/devserver/fixtures/" +
                                   (variant ? std::string("variants/") + variant + "/" : std::string());
        std::ifstream in(folder + "HardFight/do.json");
        return json::parse(in, nullptr, false)["stages"];
    }
    std::size_t actsBefore_ = 0;
};

// The whole battle: stage 0 loses a card, the pause lets the player move a
// card onto the empty slot and pay for the dead one, Go sends the team in its
// new order, the team walks while the background scrolls, stage 1 opens with
// its banner, stage 2 with the boss music; the counters add up and the result
// screen shows the last stage's reply.
TEST_F(HardFightLayerTest, ThreeStagesWithADeathAReorderAndARevival) {
    Ref<HardFightLayer> layer = startBattle();
    ASSERT_NE(layer, nullptr);
    const CGSize win = helper_->myWinSize();
    ASSERT_EQ(layer->ourTeam().size(), 6u);
    EXPECT_FALSE(layer->ourTeam()[5]->isVisible()) << "the empty slot keeps an invisible card";
    EXPECT_TRUE(layer->fightLabel1()->isVisible());
    EXPECT_FALSE(layer->fightTeamFrame()->isVisible());
    EXPECT_FLOAT_EQ(layer->sceneBG()->position().y, 0) << "the background stands on the bottom";

    // Stage 0: the battle music, the start animation and the first banner.
    ASSERT_TRUE(shownWithin("FightStartFrame02", 5));
    EXPECT_EQ(music(), "02.BattleMuisc.mp3");
    ASSERT_TRUE(shownWithin("Round1-3_01", 5));
    ASSERT_TRUE(fighting(layer.get()));
    EXPECT_FALSE(layer->fightLabel1()->isVisible());
    ASSERT_EQ(layer->monsterTeam().size(), 3u);
    EXPECT_FLOAT_EQ(layer->monsterTeam()[1]->scale(), 0.83f) << "the master monster stands larger";
    EXPECT_FLOAT_EQ(layer->monsterTeam()[0]->scale(), 0.63f);
    ASSERT_TRUE(paused(layer.get()));
    EXPECT_TRUE(requestsOf("HardFight/relivegold").empty());
    EXPECT_EQ(layer->bigRound(), 0);
    EXPECT_TRUE(layer->monsterTeam().empty()) << "the monsters leave";
    EXPECT_TRUE(layer->fightTeamFrame()->isVisible());
    EXPECT_TRUE(layer->fightLabel1()->isVisible());
    FightCard* dead = layer->ourTeam()[1];
    EXPECT_TRUE(dead->isDie());
    for (FightCard* card : layer->ourTeam()) {
        EXPECT_TRUE(card->canMove());
        EXPECT_FALSE(barShown(card));
    }
    EXPECT_EQ(layer->moneyNum(), 100);
    EXPECT_EQ(layer->boxNum(), 1);

    // The first card dragged onto the empty sixth slot: the invisible card takes its place.
    FightCard* first = layer->ourTeam()[0];
    FightCard* empty = layer->ourTeam()[5];
    const CGPoint slot1 = first->fightPoint();
    const CGPoint slot6 = empty->fightPoint();
    drag(first->position(), slot6);
    advance(0.5);
    EXPECT_EQ(cardIds(layer.get()), (std::vector<std::string>{"0", "3", "4", "5", "6", "2"}));
    EXPECT_EQ(first->order(), 6);
    EXPECT_EQ(first->cardDict().value("f_order", ""), "6");
    EXPECT_TRUE(CGPointEqualToPoint(first->position(), slot6));
    EXPECT_TRUE(CGPointEqualToPoint(empty->position(), slot1));
    // A card dropped where it stands glides back to its own slot.
    FightCard* third = layer->ourTeam()[2];
    const CGPoint slot3 = third->fightPoint();
    drag(third->position(), CGPointMake(slot3.x + 10, slot3.y - 6));
    advance(0.5);
    EXPECT_TRUE(CGPointEqualToPoint(third->position(), slot3));
    EXPECT_EQ(layer->ourTeam()[2], third);

    // The dead card tapped: its price, the prompt, then the revival.
    tap(dead->position());
    settle();
    ASSERT_EQ(sent("HardFight/relivegold", "card_id"), std::vector<std::string>{"3"});
    const auto alerts = recorder_.recordsOf(Kind::Alert);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().text, "您现有元宝350个\n复活这位武将需要20元宝，确定复活吗？");
    EXPECT_EQ(alerts.back().text, HardFightLayer::revivePrompt({{"need_gold", "20"}, {"total_gold", "350"}}));
    EXPECT_TRUE(alerts.back().options.twoButtons);
    EXPECT_EQ(alerts.back().options.callTag, HardFightLayer::kReviveTag);
    EXPECT_EQ(layer->reviveCard(), dead);
    ASSERT_TRUE(recorder_.confirmLastAlert());
    settle();
    EXPECT_EQ(sent("HardFight/relive", "card_id"), std::vector<std::string>{"3"});
    EXPECT_FALSE(dead->isDie());
    EXPECT_FALSE(barShown(dead)) << "the bar waits for the next stage's HP";
    EXPECT_EQ(layer->reviveCard(), nullptr);

    // Go: the team in its new order, the walk and the scroll, then stage 1.
    ASSERT_TRUE(tapOn("FightGoOff"));
    EXPECT_FALSE(layer->fightGoMenu()->isVisible());
    EXPECT_EQ(KWUC::sharedKWUC()->teamString(), "0,3,4,5,6,2,");
    EXPECT_EQ(KWUC::sharedKWUC()->teamArr()[5].value("f_player_card_id", ""), "2");
    ASSERT_TRUE(waitFor([&] { return layer->runCards() > 0; }));
    EXPECT_EQ(layer->bigRound(), 1);
    EXPECT_FALSE(layer->isDoFight()) << "the stage opens when the walk ends";
    const float h = layer->sceneBG()->contentSize().height;
    actsBefore_ = layer->actsHanded();
    ASSERT_TRUE(fighting(layer.get()));
    EXPECT_FLOAT_EQ(layer->sceneBG()->position().y, (win.height - h) / 2);
    EXPECT_TRUE(barShown(dead));
    EXPECT_EQ(dead->maxHP(), 900) << "the revived card takes its HP from the stage's \"our\"";
    EXPECT_EQ(music(), "02.BattleMuisc.mp3");

    ASSERT_TRUE(paused(layer.get()));
    EXPECT_EQ(layer->moneyNum(), 150);
    ASSERT_TRUE(tapOn("FightGoOff"));
    actsBefore_ = layer->actsHanded();
    ASSERT_TRUE(waitFor([&] { return layer->bigRound() == 2; }));
    ASSERT_TRUE(fighting(layer.get()));
    EXPECT_FLOAT_EQ(layer->sceneBG()->position().y, win.height - h);
    EXPECT_EQ(music(), "03.BattleBossMusic.mp3");

    ASSERT_GE(playUntil([&] { return layer->isEnded(); }, 60), 0);
    EXPECT_EQ(KWUC::sharedKWUC()->lastFightDict().value("stage", ""), "2");
    ASSERT_GE(playUntil([&] { return running<FightEndLayer>() != nullptr; }, 10), 0);
    // The last box flies to its counter after the end.
    EXPECT_EQ(layer->moneyNum(), 350);
    EXPECT_EQ(layer->boxNum(), 2);

    EXPECT_EQ(sent("HardFight/do", "fight_team"),
              (std::vector<std::string>{kTeamString, "0,3,4,5,6,2,", "0,3,4,5,6,2,"}));
    EXPECT_EQ(sent("HardFight/do", "type"), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(sent("HardFight/do", "sl_id"), (std::vector<std::string>{"3", "3", "3"}));
}

// Auto fight between stages: the server's count of revivals, then Go by itself.
TEST_F(HardFightLayerTest, AutomaticRevivalWithItsCount) {
    struct Case {
        const char* count;
        bool revived;
    };
    for (const Case& c : std::vector<Case>{{"1", true}, {"0", false}}) {
        SCOPED_TRACE(c.count);
        server().reset();
        setTeam();
        KWUC::sharedKWUC()->setGameAutoFight(true);
        ASSERT_TRUE(server().control({{"path", "HardFight/autoRelive"}, {"mode", "ok"}, {"merge", {{"f_count", c.count}}}}));
        HardFightLayer* layer = startBattle();
        ASSERT_NE(layer, nullptr);
        ASSERT_GE(playUntil([&] { return layer->fightTeamFrame()->isVisible(); }, 60), 0);
        FightCard* dead = layer->ourTeam()[1];
        ASSERT_TRUE(waitFor([&] { return !requestsOf("HardFight/autoRelive").empty() && GameCall::inFlightCount() == 0; }));
        EXPECT_EQ(!dead->isDie(), c.revived);
        EXPECT_EQ(requestsOf("HardFight/do").size(), 1u);
        advance(0.15);
        settle();
        EXPECT_EQ(requestsOf("HardFight/do").size(), 2u) << "Go 0.1 s after the reply";
        actsBefore_ = layer->actsHanded();
        ASSERT_TRUE(fighting(layer));
        EXPECT_EQ(layer->bigRound(), 1);
        EXPECT_EQ(barShown(dead), c.revived) << "a dead card keeps no bar in the next stage";
        EXPECT_EQ(dead->isDie(), !c.revived);
        // During a stage a dead card may not move: a tap on it asks nothing.
        tap(dead->position());
        settle();
        EXPECT_TRUE(requestsOf("HardFight/relivegold").empty());
    }
}

// A battle uses one attempt of its stage, however many stages it plays: the
// stand-in server counts the request of its first stage.
TEST_F(HardFightLayerTest, TheFirstStageUsesAnAttemptOfTheStage) {
    KWUC::sharedKWUC()->setGameSubStage(1);
    KWUC::sharedKWUC()->setGameAutoFight(true);
    HardFightLayer* layer = startBattle();
    ASSERT_NE(layer, nullptr);
    ASSERT_GE(playUntil([&] { return layer->bigRound() == 1; }, 60), 0);
    EXPECT_EQ(requestsOf("HardFight/do").size(), 2u);
    std::string left;
    GameCall::send(
        layer, "pve/sublist", {{"type", "1"}, {"stage", "1"}},
        [&left](const json& reply) {
            for (const json& stage : reply.value("list", json::array())) {
                if (stage.value("f_id", "") == "1") left = stage.value("f_rest_time", "");
            }
        },
        {.loading = GameCallOptions::Loading::None});
    settle();
    EXPECT_EQ(left, "2") << "three attempts, one used";
}

// A lost stage ends the battle with the result screen; the server starts the
// next battle at stage 0 again.
TEST_F(HardFightLayerTest, ALostStageEndsTheBattle) {
    useVariants({"hard_lose"});
    KWUC::sharedKWUC()->setGameAutoFight(true);
    ASSERT_TRUE(server().control({{"path", "HardFight/autoRelive"}, {"mode", "ok"}, {"merge", {{"f_count", "0"}}}}));
    Ref<HardFightLayer> layer = startBattle();
    ASSERT_NE(layer, nullptr);
    ASSERT_GE(playUntil([&] { return running<FightEndLayer>() != nullptr; }, 90), 0);
    EXPECT_EQ(layer->bigRound(), 1);
    EXPECT_EQ(KWUC::sharedKWUC()->lastFightDict().value("stage", ""), "1");
    EXPECT_EQ(KWUC::sharedKWUC()->lastFightDict()["result"].value("win", ""), "0");
    EXPECT_FALSE(layer->fightGoMenu()->isVisible());
    EXPECT_EQ(requestsOf("HardFight/do").size(), 2u);

    setTeam();
    layer = startBattle();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(waitFor([&] { return layer->isDoFight(); }));
    EXPECT_EQ(layer->bigRound(), 0);
}

// A battle cut off in stage 1 resumes that stage from its stored script: no
// request, no walk, the background at its bottom, the "Round02" banner and no
// battle music started; won, it pauses for the next stage. A stage the
// server never sends opens with "Round01" and ends as stage 0 or 1 does.
TEST_F(HardFightLayerTest, ResumeOfAStoredStage) {
    struct Case {
        const char* stage;
        const char* bannerFrame;  // the first frame of its banner
        int bigRound;
    };
    for (const Case& c : std::vector<Case>{{"1", "Round1-3_09", 1}, {"7", "Round1-3_01", 7}}) {
        SCOPED_TRACE(c.stage);
        json stored = fixtureStages()[1];
        stored["stage"] = c.stage;
        UserMan* user = UserMan::sharedUserMan();
        ASSERT_TRUE(user->fightLog(stored));
        ASSERT_TRUE(user->setFightFinishedRetryCount(0));
        KWUC::sharedKWUC()->setFightFinished(0);
        screenServices_.clear();
        server().reset();
        setTeam();
        HardFightLayer* layer = startBattle();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(screenServices_.callsOf("closeBars").size(), 1u);
        EXPECT_EQ(user->getFightFinishedRetryCount(), 1);
        EXPECT_EQ(layer->bigRound(), c.bigRound);
        EXPECT_TRUE(layer->isDoFight());
        EXPECT_EQ(layer->runCards(), 0);
        ASSERT_TRUE(shownWithin(c.bannerFrame, 3));
        EXPECT_EQ(nodeShowing("FightStartFrame02"), nullptr);
        EXPECT_NE(music(), "02.BattleMuisc.mp3") << "no battle music started";
        EXPECT_NE(music(), "03.BattleBossMusic.mp3");
        EXPECT_FLOAT_EQ(layer->sceneBG()->position().y, 0);
        ASSERT_TRUE(paused(layer));
        settle();
        EXPECT_TRUE(requestsOf("HardFight/do").empty());
    }
}

// A failed request closes the overlay and shows the network alert, tagged
// apart from the revival prompt, whose closing leaves for the mode's stage
// list; a reply the server refused (or one that said nothing readable)
// leaves at once, its alert going with the player onto the new scene. At
// the start and between stages alike.
TEST_F(HardFightLayerTest, FailedRequestsLeaveForTheStageList) {
    struct Case {
        const char* name;
        int mode;
        const char* path;
        json rule;
        const char* alert;
        const char* list;
    };
    const std::vector<Case> cases = {
        {"the first stage's connection dropped", 1, "HardFight/do", {{"mode", "drop"}}, HardFightLayer::kNetworkAlert,
         "TrialSubLayer"},
        {"an activity stage's connection dropped", 2, "HardFight/do", {{"mode", "drop"}},
         HardFightLayer::kNetworkAlert, "TrialActivityLayer"},
        {"a refused stage", 3, "HardFight/do", {{"mode", "error"}, {"m", "体力不足"}}, "体力不足", "TrialSubLayer"},
        {"an HTTP 500 of an activity stage", 2, "HardFight/do", {{"mode", "raw"}, {"status", 500}, {"body", "oops"}},
         FoundationUI::kAlertDefaultText, "TrialActivityLayer"},
        {"the price refused between stages", 1, "HardFight/relivegold", {{"mode", "error"}, {"m", "服务器维护中"}},
         "服务器维护中", "TrialSubLayer"},
        {"the next stage refused", 1, "HardFight/do", {{"mode", "error"}, {"m", "服务器维护中"}, {"skip", 1}},
         "服务器维护中", "TrialSubLayer"},
        {"the price's connection dropped between stages", 1, "HardFight/relivegold", {{"mode", "drop"}},
         HardFightLayer::kNetworkAlert, "TrialSubLayer"},
        {"the next stage's connection dropped", 2, "HardFight/do", {{"mode", "drop"}, {"skip", 1}},
         HardFightLayer::kNetworkAlert, "TrialActivityLayer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().reset();
        setTeam();
        KWUC* state = KWUC::sharedKWUC();
        state->setGameMode(c.mode);
        state->setDefaultLayer("MainLayer");
        screenServices_.clear();
        recorder_.clear();
        const bool later = std::string(c.path) != "HardFight/do" || c.rule.contains("skip");
        json rule = c.rule;
        rule.erase("skip");
        rule["path"] = c.path;
        // Held until the scene is shown (the first stage's request goes out as it is made).
        if (!later) holdReplies(rule);
        HardFightLayer* layer = startBattle();
        ASSERT_NE(layer, nullptr);
        if (later) {
            ASSERT_TRUE(paused(layer));
            holdReplies(rule);
            recorder_.clear();
            if (std::string(c.path) == "HardFight/relivegold") {
                tap(layer->ourTeam()[1]->position());
            } else {
                ASSERT_TRUE(tapOn("FightGoOff"));
            }
        }
        settle();
        stepFrames(2);
        const auto alerts = recorder_.recordsOf(Kind::Alert);
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back().text, c.alert);
        EXPECT_FALSE(recorder_.recordsOf(Kind::CloseLoading).empty()) << "the wait overlay closed";
        if (std::string(c.alert) == HardFightLayer::kNetworkAlert) {
            EXPECT_EQ(alerts.back().options.callTag, HardFightLayer::kFailureTag);
            EXPECT_NE(alerts.back().options.callTag, HardFightLayer::kReviveTag);
            EXPECT_TRUE(screenServices_.callsOf("rootScene").empty()) << "the alert waits for the player";
            ASSERT_TRUE(recorder_.confirmLastAlert());
        } else {
            // Shown on the battle scene by the reply's check, it is on the scene that replaced it.
            stepFrames(1);
            EXPECT_EQ(running<HardFightLayer>(), nullptr);
            EXPECT_EQ(alerts.back().layer, static_cast<ZTNode*>(director_->runningScene()))
                << "the alert went with the battle";
        }
        EXPECT_EQ(screenServices_.callsOf("rootScene").size(), 1u);
        EXPECT_EQ(state->defaultLayer(), c.list);
        EXPECT_TRUE(requestsOf("HardFight/relive").empty()) << "the failure's alert asks for no revival";
        const std::vector<json> fights = requestsOf("HardFight/do");
        ASSERT_FALSE(fights.empty());
        EXPECT_EQ(fights.back()["params"].value("type", ""), std::to_string(c.mode)) << "the stage's mode";
    }
}

}  // namespace
