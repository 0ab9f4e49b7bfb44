// The battle scene against the stand-in server: the request of each mode and
// of the tutorial, a fight played from its reply to the result screen, the
// opening's length at the four speeds, the speed button and the auto-fight
// switch, the resume of a stored fight with its attempt count, the ways back
// when the request fails, and screenshots mid-battle on both profiles.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/nodes/ZTScene.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/battle/FightCard.h"
#include "game/battle/FightReplayLayer.h"
#include "game/battle/scenes/FightEndLayer.h"
#include "game/battle/scenes/FightLayer.h"
#include "game/battle/scenes/PvpEndLayer.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "tests/support/ScreenFixture.h"

namespace {

using nlohmann::json;

constexpr const char* kEmail = "fighter@kwomb.test";

class FightLayerTest : public ScreenTest {
protected:
    FightLayerTest() {
        options_.contentFolders = {ZT_RESOURCES_DIR "/content"};
        options_.recordOverlays = true;
    }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        director_->setDrawsFrames(false);
        KWUC* state = KWUC::sharedKWUC();
        state->setUserEmail(kEmail);
        ASSERT_TRUE(UserMan::sharedUserMan()->userLogin());
        state->setGameSpeed(1.0f);
        state->setGameAutoFight(false);
        state->setGameMode(0);
        state->setGameSubMode(0);
        state->setGameSubStage(12);
        state->setNeedTeach(0);
        state->setFightFinished(1);
        state->setUserLevel(60);
        state->setUserVip(5);
        state->setDefaultLayer("MainLayer");
        state->setLastFightDict(nullptr);
        setTeam();
    }

    // Five cards, the first one the master.
    static void setTeam() {
        const json team = FightReplayLayer::teamOfCardIds({201, 202, 203, 204, 205});
        std::string teamString;
        for (const json& card : team) teamString += card["f_player_card_id"].get<std::string>() + ",";
        KWUC::sharedKWUC()->setTeamArr(team);
        KWUC::sharedKWUC()->setTeamString(teamString);
    }

    void TearDown() override {
        KWUC* state = KWUC::sharedKWUC();
        state->setGameSpeed(1.0f);
        state->setGameAutoFight(false);
        state->setFightFinished(1);
        state->setNeedTeach(0);
        state->setTeamArr(json::array());
        state->setLastFightDict(nullptr);
        ScreenTest::TearDown();
    }

    // The battle scene shown; null (and a failure) when it is not.
    FightLayer* startBattle() {
        show(FightLayer::scene());
        FightLayer* layer = running<FightLayer>();
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    // The fight's reply has come and its opening runs.
    bool replied(FightLayer* layer) {
        return waitFor([layer] { return layer->isDoFight(); });
    }
    // The fixture reply of the stand-in server's "fight/do".
    static json fixtureFight() {
        std::ifstream in(std::string(ZT_SOURCE_DIR) + "/resources/devserver/fixtures/fight/do.json");
        return json::parse(in, nullptr, false);
    }
    // A reply as the client reads it: the payload with the login keys it carries.
    static json withoutKeys(json reply) {
        for (const char* key : {"u", "t", "s", "k"}) reply.erase(key);
        return reply;
    }
    std::vector<std::string> recordedScenes() const { return screenServices_.callsOf("rootScene"); }
};

// The request carries the mode, the stage and the team, under the path of
// the tutorial's lesson while it runs; every request of the battle is
// tagged "fightDo".
TEST_F(FightLayerTest, RequestOfEachModeAndLesson) {
    struct Case {
        const char* name;
        int mode, needTeach, lesson;
        const char* path;
        json keys;
    };
    const std::string team = KWUC::sharedKWUC()->teamString();
    const std::vector<Case> cases = {
        {"a normal stage", 0, 0, 0, "fight/do", {{"type", "0"}, {"sl_id", "12"}, {"fight_team", team}}},
        {"the tutorial's lost fight", 0, 1, 5, "teacher/lose", {{"type", "0"}, {"sl_id", "12"}, {"fight_team", team}}},
        {"another lesson", 0, 1, 7, "teacher/win", {{"type", "0"}, {"sl_id", "12"}, {"fight_team", team}}},
        {"a fight against a player", 4, 0, 0, "pk/do", {{"type", "4"}, {"pk_uid", "777"}, {"fight_team", team}}},
    };
    KWUC::sharedKWUC()->setPkUserID("777");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().reset();
        KWUC::sharedKWUC()->setGameMode(c.mode);
        KWUC::sharedKWUC()->setNeedTeach(c.needTeach);
        ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(c.lesson));
        // The reply does not matter here: each path answers with an error.
        ASSERT_TRUE(server().control({{"path", c.path}, {"mode", "error"}, {"m", "x"}}));
        show(FightLayer::scene());
        settle();
        const std::vector<json> sent = requestsOf(c.path);
        ASSERT_EQ(sent.size(), 1u);
        for (auto it = c.keys.begin(); it != c.keys.end(); ++it) EXPECT_EQ(sent[0]["params"][it.key()], it.value()) << it.key();
        EXPECT_EQ(sent[0]["params"]["u"], "1001");
    }
}

// The whole road of a stage fight: the reply is stored for a resume (its
// resume count back to 0), both teams rise, the masters duel, the rounds
// hand over every act, the reply is kept as the last fight, and the result
// screen takes the scene's place. The team waits face down off the screen
// until the reply comes.
TEST_F(FightLayerTest, RequestRoundsEndAndResultScreen) {
    UserMan* user = UserMan::sharedUserMan();
    ASSERT_TRUE(user->fightLog(json{{"old", "1"}}));
    ASSERT_TRUE(user->setFightFinishedRetryCount(2));
    ASSERT_TRUE(user->fightFinished(1));
    KWUC::sharedKWUC()->setGameSpeed(0.4f);

    FightLayer* layer = startBattle();
    ASSERT_NE(layer, nullptr);
    const CGSize win = helper_->myWinSize();
    ASSERT_EQ(layer->ourTeam().size(), 5u);
    ASSERT_NE(layer->selfMasterCard(), nullptr);
    EXPECT_EQ(layer->selfMasterCard(), layer->ourTeam()[0]);
    EXPECT_EQ(layer->ourSlaveCard().size(), 4u);
    for (FightCard* card : layer->ourTeam()) {
        EXPECT_TRUE(card->isFlip());
        EXPECT_FLOAT_EQ(card->position().y, -40);
    }
    // The fan: the first slave left of the master, the second right of it.
    EXPECT_FLOAT_EQ(layer->ourSlaveCard()[0]->position().x, win.width / 2 - 45);
    EXPECT_FLOAT_EQ(layer->ourSlaveCard()[3]->position().x, win.width / 2 + 90);

    ASSERT_TRUE(replied(layer));
    const json reply = fixtureFight();
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(withoutKeys(user->getFightData()), reply);
    EXPECT_EQ(user->getFightFinished(), 0);
    EXPECT_EQ(user->getFightFinishedRetryCount(), 0) << "a new fight counts its own resumes";
    ASSERT_EQ(layer->monsterTeam().size(), reply["monster"].size());
    ASSERT_NE(layer->monsterMasterCard(), nullptr);
    EXPECT_EQ(layer->monsterMasterCard(), layer->monsterTeam()[0]);

    std::size_t acts = 0;
    for (const json& round : reply["fight"]) acts += round.size();
    // Before the rounds the masters rise and duel, and everyone takes its slot.
    ASSERT_GE(secondsUntil([&] { return layer->actsHanded() > 0; }, 20), 0);
    for (const FightTeam* team : {&layer->ourTeam(), &layer->monsterTeam()}) {
        for (FightCard* card : *team) {
            EXPECT_TRUE(CGPointEqualToPoint(card->position(), card->fightPoint()));
            EXPECT_FALSE(card->isFlip());
        }
    }
    EXPECT_EQ(layer->ourTeam()[0]->maxHP(), 1200);
    ASSERT_GE(secondsUntil([&] { return layer->isEnded(); }, 60), 0);
    EXPECT_EQ(layer->actsHanded(), acts);
    EXPECT_EQ(withoutKeys(KWUC::sharedKWUC()->lastFightDict()), reply);

    ASSERT_GE(secondsUntil([&] { return running<FightEndLayer>() != nullptr; }, 10), 0);
    EXPECT_EQ(withoutKeys(KWUC::sharedKWUC()->lastFightDict()), reply);
}

// A fight against a player of the ladder: the reply kept with its result
// keys, and the PvP result screen at the end.
TEST_F(FightLayerTest, APlayerFightEndsOnThePvpResultScreen) {
    KWUC* state = KWUC::sharedKWUC();
    state->setGameMode(4);
    state->setPkUserID("20417");
    state->setGameSpeed(0.4f);
    FightLayer* layer = startBattle();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(replied(layer));
    ASSERT_GE(secondsUntil([&] { return running<PvpEndLayer>() != nullptr; }, 60), 0);
    EXPECT_EQ(running<FightEndLayer>(), nullptr);
    const json& kept = state->lastFightDict();
    EXPECT_EQ(kept["pk_data"].value("f_nick", ""), "黄天化");
    EXPECT_EQ(kept.value("f_pvp_ranking", ""), "118");
    EXPECT_EQ(requestsOf("pk/do").size(), 1u);
}

// The opening's length follows the speed: every step of it is timed by
// KWUC gameSpeed, the animations too.
TEST_F(FightLayerTest, OpeningAtTheFourSpeeds) {
    std::optional<double> atFull;
    for (const float speed : {1.0f, 0.8f, 0.6f, 0.4f}) {
        SCOPED_TRACE(speed);
        KWUC::sharedKWUC()->setGameSpeed(speed);
        FightLayer* layer = startBattle();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(replied(layer));
        const double seconds = secondsUntil([&] { return layer->actsHanded() > 0; }, 30);
        ASSERT_GE(seconds, 0);
        if (!atFull) atFull = seconds;
        EXPECT_NEAR(seconds, *atFull * speed, 3.0 / 60) << "the opening of the fixture fight at " << speed;
    }
    // The duel of the fixture shows our formation: the opening is long.
    EXPECT_GT(*atFull, FightLayer::kFormationLineUp + FightLayer::kRoundsDelay);
}

// The speed button walks the four modes; a mode the player may not have yet
// shows its fading refusal and falls back to the first.
TEST_F(FightLayerTest, SpeedButton) {
    struct Case {
        float from;
        int level, vip;
        float to;
        const char* refusal;  // null: none
    };
    const std::vector<Case> cases = {
        {1.0f, 4, 9, 1.0f, "FightSpeedNeed10"}, {1.0f, 5, 0, 0.8f, nullptr},
        {0.8f, 24, 9, 1.0f, "FightSpeedNeed20"}, {0.8f, 25, 0, 0.6f, nullptr},
        {0.6f, 49, 1, 1.0f, "FightSpeedNeedVIP"}, {0.6f, 10, 2, 0.4f, nullptr},
        {0.6f, 50, 0, 0.4f, nullptr},            {0.4f, 1, 0, 1.0f, nullptr},
    };
    const char* frames[] = {"FightSpeed1", "FightSpeed2", "FightSpeed3", "FightSpeed4"};
    const auto frameOf = [&](float speed) { return frames[int(std::lround((1.0f - speed) / 0.2f))]; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " at level " << c.level << ", VIP " << c.vip);
        ASSERT_TRUE(server().control({{"path", "fight/do"}, {"mode", "drop"}}));
        KWUC* state = KWUC::sharedKWUC();
        state->setGameSpeed(c.from);
        state->setUserLevel(c.level);
        state->setUserVip(c.vip);
        // The request fails: the scene stays with its buttons, and no wait overlay holds the touches.
        FightLayer* layer = startBattle();
        ASSERT_NE(layer, nullptr);
        settle();
        ASSERT_TRUE(tapOn(frameOf(c.from)));
        EXPECT_FLOAT_EQ(state->gameSpeed(), c.to);
        EXPECT_EQ(layer->gameSpeedMode(), int(std::lround((1.0f - c.to) / 0.2f)) + 1);
        if (c.refusal) {
            ZTSprite* refusal = nodeShowing(c.refusal);
            ASSERT_NE(refusal, nullptr);
            EXPECT_FLOAT_EQ(refusal->position().y, 26);
            advance(1.0);
            EXPECT_GT(refusal->position().y, 26);
            EXPECT_LT(refusal->opacity(), 255);
        }
        advance(2.0);
        EXPECT_NE(nodeShowing(frameOf(c.to)), nullptr);
        for (const char* frame : frames) {
            if (frame != frameOf(c.to)) {
                EXPECT_EQ(nodeShowing(frame), nullptr) << frame;
            }
        }
    }
}

// The auto-fight switch: toggled by a player of VIP 3 or level 40, refused
// (and off) below; absent in PvP, where the flag is off.
TEST_F(FightLayerTest, AutoFightSwitch) {
    struct Case {
        int mode, level, vip;
        bool before, after;
        const char* shown;    // the switch's frame after the tap (null: no switch)
        bool refused;
    };
    const std::vector<Case> cases = {
        {0, 39, 2, false, false, "AutoFight", true},
        {0, 39, 2, true, false, "CancelAutoFight", true},
        {0, 40, 0, false, true, "CancelAutoFight", false},
        {0, 1, 3, true, false, "AutoFight", false},
        {4, 60, 9, true, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", level " << c.level << ", VIP " << c.vip);
        KWUC* state = KWUC::sharedKWUC();
        state->setGameMode(c.mode);
        state->setUserLevel(c.level);
        state->setUserVip(c.vip);
        state->setGameAutoFight(c.before);
        // The request fails: the scene stays with its buttons, and no wait overlay holds the touches.
        ASSERT_TRUE(server().control({{"path", c.mode == 4 ? "pk/do" : "fight/do"}, {"mode", "drop"}}));
        FightLayer* layer = startBattle();
        ASSERT_NE(layer, nullptr);
        settle();
        if (!c.shown) {
            EXPECT_EQ(layer->autoFight(), nullptr);
            EXPECT_EQ(nodeShowing("AutoFight"), nullptr);
            EXPECT_FALSE(state->gameAutoFight());
            continue;
        }
        ASSERT_TRUE(tapOn(c.before ? "CancelAutoFight" : "AutoFight"));
        EXPECT_EQ(state->gameAutoFight(), c.after);
        EXPECT_EQ(nodeShowing("AutoFightNeedVip") != nullptr, c.refused);
        advance(0.1);
        EXPECT_NE(nodeShowing(c.shown), nullptr);
    }
}

// A stored fight resumes without a request: twice replayed, the third time
// straight to the result; the stored count follows.
TEST_F(FightLayerTest, ResumeWithItsAttemptCount) {
    struct Case {
        int storedCount;
        bool replays;
        int countAfter, finishedAfter;
    };
    const json reply = fixtureFight();
    ASSERT_TRUE(reply.is_object());
    for (const Case& c : std::vector<Case>{{0, true, 1, 0}, {1, true, 2, 0}, {2, false, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "stored count " << c.storedCount);
        UserMan* user = UserMan::sharedUserMan();
        ASSERT_TRUE(user->fightLog(reply));
        ASSERT_TRUE(user->setFightFinishedRetryCount(c.storedCount));
        KWUC::sharedKWUC()->setFightFinished(0);
        KWUC::sharedKWUC()->setGameSpeed(0.4f);
        KWUC::sharedKWUC()->setLastFightDict(nullptr);
        screenServices_.clear();
        server().reset();

        // Held: the result screen replaces the scene.
        Ref<FightLayer> layer = startBattle();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(screenServices_.callsOf("closeBars").size(), 1u);
        EXPECT_EQ(user->getFightFinishedRetryCount(), c.countAfter);
        EXPECT_EQ(user->getFightFinished(), c.finishedAfter);
        if (c.replays) {
            EXPECT_TRUE(layer->isDoFight());
            ASSERT_GE(secondsUntil([&] { return layer->actsHanded() > 0; }, 20), 0);
        } else {
            // No opening, no rounds: the victory's wait, its animation and the result screen.
            EXPECT_FALSE(layer->isDoFight());
            EXPECT_EQ(KWUC::sharedKWUC()->lastFightDict(), reply);
            const CGPoint master = layer->selfMasterCard()->position();
            ASSERT_GE(secondsUntil([&] { return running<FightEndLayer>() != nullptr; }, 10), 0);
            EXPECT_EQ(layer->actsHanded(), 0u);
            EXPECT_FLOAT_EQ(master.y, -40);
        }
        settle();
        EXPECT_TRUE(requestsOf("fight/do").empty());
    }
}

// A stored fight whose script is gone: nothing to replay, the fight counts
// as finished, and the player goes home.
TEST_F(FightLayerTest, ResumeWithoutAStoredScriptGoesHome) {
    UserMan* user = UserMan::sharedUserMan();
    ASSERT_TRUE(user->fightLog(json::object()));
    ASSERT_TRUE(user->setFightFinishedRetryCount(1));
    KWUC::sharedKWUC()->setFightFinished(0);
    KWUC::sharedKWUC()->setDefaultLayer("TrialSubLayer");
    startBattle();
    advance(0.1);
    EXPECT_EQ(recordedScenes().size(), 1u);
    EXPECT_EQ(running<FightLayer>(), nullptr);
    EXPECT_EQ(user->getFightFinished(), 1);
    EXPECT_EQ(user->getFightFinishedRetryCount(), 0);
    EXPECT_EQ(KWUC::sharedKWUC()->fightFinished(), 1);
    EXPECT_EQ(KWUC::sharedKWUC()->defaultLayer(), "MainLayer");
    EXPECT_TRUE(requestsOf("fight/do").empty());
}

// A refused fight goes back to the list of its mode through a fresh root
// scene, and what the player was told goes with it: the server's message,
// or the alert's own text for a reply that said nothing readable (an HTTP
// error, an empty, cut-off or unreadable body, a signed reply that is no
// fight), on the new scene and nowhere else. An ended login keeps the scene
// under its alert; a failed request shows the network alert, whose closing
// goes to the list of the mode on a fresh root scene. Each reply held back
// 0.1 s: under two seconds.
TEST_F(FightLayerTest, FailedRequestsReturn) {
    struct Case {
        const char* name;
        int mode, subMode, needTeach, lesson;
        json rule;
        const char* alert;
        const char* defaultLayer;  // null: the scene stays under its alert
        const char* afterClose;    // the list its closing leads to (null: none)
    };
    const char* busy = FoundationUI::kAlertDefaultText;
    // A reply given as it stands: the status and the body.
    const auto raw = [](int status, json body) {
        json rule = {{"mode", "raw"}, {"status", status}, {"contentType", "text/html"}};
        rule.update(body);
        return rule;
    };
    const json tooManyCards(65, json::object());
    const std::vector<Case> cases = {
        {"a refused stage fight", 0, 0, 0, 0, {{"mode", "error"}, {"m", "服务器维护中"}}, "服务器维护中",
         "TrialSubLayer", nullptr},
        {"a refused activity fight", 2, 0, 0, 0, {{"mode", "error"}, {"m", "体力不足"}}, "体力不足",
         "TrialActivityLayer", nullptr},
        {"a refused fight of a player", 4, 0, 0, 0, {{"mode", "error"}, {"m", "x"}}, "x", "PvpListLayer", nullptr},
        {"a refused revenge", 4, 1, 0, 0, {{"mode", "error"}, {"m", "x"}}, "x", "EnemyLayer", nullptr},
        {"the tutorial's refused lost fight", 0, 0, 1, 5, {{"mode", "error"}, {"m", "y"}}, "y", "TrialSubLayer",
         nullptr},
        {"the tutorial's refused won fight", 0, 0, 1, 3, {{"mode", "error"}, {"m", "z"}}, "z", "TrialSubLayer",
         nullptr},
        {"an HTTP 500", 0, 0, 0, 0, raw(500, {{"body", "<h1>500</h1>"}}), busy, "TrialSubLayer", nullptr},
        {"an HTTP 404 of a player fight", 4, 0, 0, 0, raw(404, {{"body", "Not Found"}}), busy, "PvpListLayer", nullptr},
        {"an empty body", 0, 0, 0, 0, raw(200, {{"body", ""}}), busy, "TrialSubLayer", nullptr},
        {"a cut-off body", 0, 0, 0, 0, raw(200, {{"body", "{\"r\":1,\"m\":\"\",\"d\":\"3q2+7w"}}), busy,
         "TrialSubLayer", nullptr},
        {"an unreadable body", 0, 0, 0, 0, raw(200, {{"bodyBase64", "/wCA/v8Afw=="}}), busy, "TrialSubLayer", nullptr},
        {"a wrong signature", 0, 0, 0, 0, {{"mode", "badsig"}}, CryptMan::kExpiredLoginText, nullptr, nullptr},
        {"an ended login", 0, 0, 0, 0, {{"mode", "sys0001"}}, CryptMan::kExpiredLoginText, nullptr, nullptr},
        {"a dropped connection", 0, 0, 0, 0, {{"mode", "drop"}}, FightLayer::kNetworkAlert, nullptr, "TrialSubLayer"},
        {"a dropped connection of a revenge", 4, 1, 0, 0, {{"mode", "drop"}}, FightLayer::kNetworkAlert, nullptr,
         "EnemyLayer"},
        {"a signed reply that is no fight", 0, 0, 0, 0, {{"mode", "ok"}, {"merge", {{"our", tooManyCards}}}}, busy,
         "TrialSubLayer", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KWUC* state = KWUC::sharedKWUC();
        state->setGameMode(c.mode);
        state->setGameSubMode(c.subMode);
        state->setNeedTeach(c.needTeach);
        ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(c.lesson));
        state->setDefaultLayer("MainLayer");
        screenServices_.clear();
        recorder_.clear();
        json rule = c.rule;
        const char* tutorialPath = c.lesson == 5 ? "teacher/lose" : "teacher/win";
        rule["path"] = c.mode == 4 ? "pk/do" : c.needTeach == 1 ? tutorialPath : "fight/do";
        // Held until the scene is shown (the request goes out as it is made).
        holdReplies(rule);

        FightLayer* layer = startBattle();
        ASSERT_NE(layer, nullptr);
        settle();
        stepFrames(2);
        const auto alerts = recorder_.recordsOf(Kind::Alert);
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back().text, c.alert);
        EXPECT_EQ(UserMan::sharedUserMan()->getFightFinished(), 1) << "nothing stored";
        if (c.defaultLayer) {
            EXPECT_EQ(recordedScenes().size(), 1u);
            EXPECT_EQ(state->defaultLayer(), c.defaultLayer);
            EXPECT_EQ(running<FightLayer>(), nullptr);
            // The alert is on the scene that replaced the battle, once.
            ZTScene* root = director_->runningScene();
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(alerts.back().layer, static_cast<ZTNode*>(root)) << "the alert went with the battle";
            EXPECT_EQ(std::count_if(alerts.begin(), alerts.end(), [&](const auto& a) { return a.layer == root; }), 1);
            continue;
        }
        EXPECT_TRUE(recordedScenes().empty());
        EXPECT_EQ(running<FightLayer>(), layer);
        if (c.afterClose) {
            EXPECT_EQ(alerts.back().commander, static_cast<ZTAlertCommander*>(layer));
            ASSERT_TRUE(recorder_.confirmLastAlert());
            EXPECT_EQ(recordedScenes().size(), 1u);
            EXPECT_EQ(state->defaultLayer(), c.afterClose) << "every failed fight ends on its list";
            EXPECT_EQ(recorder_.recordsOf(Kind::Alert).size(), alerts.size()) << "no second alert";
            settle();
            stepFrames(2);
        }
        // The login scene of an ended login comes with its alert's closing;
        // the next case logs in again with its team.
        state->setUserServerID("s1");
        state->setUserSessionID("1001");
        state->setLoginTime("1700000000");
        state->setMd5Key("feedface");
        state->setUserEmail(kEmail);
        setTeam();
    }
}

// Mid-battle on both screen profiles: the stage's counters, the buttons and
// both teams at their slots while an act plays.
class FightLayerProfileTest : public FightLayerTest, public testing::WithParamInterface<const char*> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(FightLayerProfileTest, MidBattleScreenshot) {
    KWUC::sharedKWUC()->setGameSpeed(0.4f);
    FightLayer* layer = startBattle();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(replied(layer));
    ASSERT_GE(secondsUntil([&] { return layer->actsHanded() >= 3; }, 30), 0);
    advance(0.15);
    director_->renderScene();
    saveShot("fight-layer-mid");
    EXPECT_NE(nodeShowing("FightSpeed4"), nullptr);
    EXPECT_NE(nodeShowing("AutoFight"), nullptr);
    EXPECT_NE(nodeShowing("FightGiftBox"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FightLayerProfileTest, testing::Values("iphone4", "iphone5"));

}  // namespace
