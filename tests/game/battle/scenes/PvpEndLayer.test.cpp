// The result screen of a fight against another player, from a fixture
// "pk/do" reply: the won and lost forms with both players, the standing and
// the rolling figures, the silver and power handed to the top bar and the
// stored fight finished (a lost fight never takes the silver below 0),
// replies missing keys or cards, the team view, the way back (the ladder,
// the enemy list after an avenge, home after a resumed fight), and
// screenshots on both screen profiles.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/nodes/ZTScene.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/battle/scenes/PvpEndLayer.h"
#include "game/battle/scenes/PvpViewTeam.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/shell/TopBar.h"
#include "tests/game/battle/scenes/FightEndFixture.h"

namespace {

using nlohmann::json;

// The fixture PvP fight of the test data: won, 1260 silver, 45 points,
// ranking 128 as 金仙, power 7.
json pvpEndFixtureFight() {
    const char* data = std::getenv("ZT_TEST_DATA");
    return fightend::readJson(std::filesystem::path(data ? data : ZT_SOURCE_DIR "/tests/data") / "fights" /
                              "pvp.json");
}

class PvpEndTest : public ScreenTest {
protected:
    PvpEndTest() { options_.contentFolders = {ZT_RESOURCES_DIR "/content"}; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        SqlMan::sharedSqlMan()->resetPlayer(fightend::fixturePlayer());
        TopBar::sharedTopBar()->close();
        fight_ = pvpEndFixtureFight();
        ASSERT_TRUE(fight_.is_object());
        director_->setDrawsFrames(false);
    }

    void TearDown() override {
        PvpViewTeam::sharedPvpViewTeam()->close();
        KWUC* state = KWUC::sharedKWUC();
        state->setLastFightDict(nullptr);
        state->setGameMode(0);
        state->setGameSubMode(0);
        state->setFightFinished(1);
        state->setDefaultLayer("MainLayer");
        TopBar::sharedTopBar()->close();
        ScreenTest::TearDown();
    }

    // The screen for the fight reply, with the silver it starts from; the
    // player row read anew and the fight stored unfinished.
    PvpEndLayer* start(const json& fight, int silver = 12000) {
        json player = fightend::fixturePlayer();
        player["f_gold"] = std::to_string(silver);
        SqlMan::sharedSqlMan()->resetPlayer(player);
        TopBar::sharedTopBar()->close();
        UserMan::sharedUserMan()->fightLog(fight.is_object() ? fight : json::object());
        KWUC::sharedKWUC()->setLastFightDict(fight);
        show(PvpEndLayer::scene());
        PvpEndLayer* screen = running<PvpEndLayer>();
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // The x of the winner's mark, relative to the screen's centre.
    float winnerMarkX() const {
        ZTSprite* mark = nodeShowing("PvpEndWinTitle");
        return mark ? mark->position().x - helper_->winSizeW() : 0;
    }

    json fight_;
};

TEST_F(PvpEndTest, TheOutcomeDecidesTheFormAndTheSilver) {
    struct Case {
        const char* win;
        bool won;
        int silverAfter;
    };
    const Case cases[] = {{"0", false, 10740}, {"2", false, 10740}, {"1", true, 13260}, {"3", true, 13260}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("win ") + c.win);
        json fight = fight_;
        fight["result"]["win"] = c.win;
        PvpEndLayer* screen = start(fight);
        ASSERT_TRUE(screen);
        KWUC* state = KWUC::sharedKWUC();
        EXPECT_EQ(state->runningLayer(), "PvpEndLayer");
        EXPECT_EQ(screen->fightWin(), c.won ? 1 : 0);
        EXPECT_NE(nodeShowing(c.won ? "PvpEndTitleWin" : "PvpEndTitleLose"), nullptr);
        EXPECT_FLOAT_EQ(winnerMarkX(), c.won ? -102 : 102);
        EXPECT_NE(nodeWithText(c.won ? "缴获银两：" : "损失银两："), nullptr);
        EXPECT_EQ(screen->introLabel()->string(),
                  fight[c.won ? "f_win_intro" : "f_lose_intro"].get<std::string>());

        // Both players with their levels and lead cards.
        EXPECT_NE(nodeWithText(fmt::format("Lv{} {}", state->userLevel(), state->userNick())), nullptr);
        EXPECT_NE(nodeWithText("Lv35 截教门徒"), nullptr);
        ASSERT_TRUE(screen->playerCard() && screen->opponentCard());
        EXPECT_EQ(ztJsonString(ztJsonMember(*screen->playerCard()->thisCardDict(), "f_system_card_id")), "202");
        EXPECT_EQ(ztJsonString(ztJsonMember(*screen->opponentCard()->thisCardDict(), "f_system_card_id")), "205");
        EXPECT_LT(screen->playerCard()->position().x, screen->opponentCard()->position().x);
        EXPECT_NE(nodeWithText("Lv40"), nullptr);
        EXPECT_NE(nodeWithText("Lv42"), nullptr);
        EXPECT_NE(nodeWithText("金仙"), nullptr);
        EXPECT_NE(nodeWithText("第128名"), nullptr);

        // 0.1 s in: the top bar rolls the silver (stored at once), the power
        // and the stored fight; the screen's numbers take 2.5 s.
        EXPECT_EQ(UserMan::sharedUserMan()->getFightFinished(), 0);
        EXPECT_EQ(state->userGold(), 12000);
        advance(0.15);
        EXPECT_EQ(UserMan::sharedUserMan()->getFightFinished(), 1);
        EXPECT_EQ(state->userGold(), c.silverAfter);
        EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData()["f_gold"], std::to_string(c.silverAfter));
        EXPECT_EQ(state->userPower(), 7);
        advance(PvpEndLayer::kRollSeconds);
        EXPECT_EQ(screen->rewardRoll()->getCurNum(), 45);
        EXPECT_EQ(screen->silverRoll()->getCurNum(), 1260);
        EXPECT_EQ(TopBar::sharedTopBar()->goldLabel()->getCurNum(), c.silverAfter);
        EXPECT_EQ(state->userPvpRanking(), 0) << "the ladder keeps the standing";
    }
}

// A lost fight takes what silver there is and no more; nothing else moves
// the silver the wrong way.
TEST_F(PvpEndTest, SilverNeverGoesBelowZero) {
    struct Case {
        int silver, amount;
        bool won;
        int after;
    };
    const Case cases[] = {{12000, 1260, false, 10740}, {500, 1260, false, 0},   {1260, 1260, false, 0},
                          {500, 0, false, 500},        {500, -300, false, 500}, {500, -300, true, 500},
                          {-20, 100, true, 100},       {INT_MAX - 5, 100, true, INT_MAX}};
    for (const Case& c : cases) {
        EXPECT_EQ(PvpEndLayer::silverAfter(c.silver, c.amount, c.won), c.after)
            << c.silver << (c.won ? " + " : " - ") << c.amount;
    }

    json lost = fight_;
    lost["result"]["win"] = "0";
    PvpEndLayer* screen = start(lost, 500);
    ASSERT_TRUE(screen);
    advance(0.15 + PvpEndLayer::kSilverSeconds);
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 0);
    EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData()["f_gold"], "0");
    EXPECT_EQ(TopBar::sharedTopBar()->goldLabel()->getCurNum(), 0);
}

// Replies short of keys or cards: the screen comes up with those texts
// empty and without those cards; without the power figures the power stays.
TEST_F(PvpEndTest, ShortRepliesShowEmpty) {
    struct Case {
        const char* what;
        json fight;
        bool playerCard, opponentCard;
        std::string intro;
        const char* ranking;
        int power;
    };
    json noSides = fight_;
    noSides.erase("our_data");
    noSides["pk_data"] = "gone";
    json noCards = fight_;
    noCards["our_data"]["f_pvp"] = json::array();
    noCards["pk_data"]["f_pvp"] = json::array({"card", 7});
    json unknownCard = fight_;
    unknownCard["our_data"]["f_pvp"][0]["f_system_card_id"] = "987654";
    unknownCard["pk_data"]["f_pvp"][0] = json::object();
    json noTexts = fight_;
    for (const char* key : {"f_win_intro", "f_pvp_title", "f_pvp_ranking", "f_pvp_power", "f_power_date",
                            "f_pvp_reward", "f_pvp_gold"}) {
        noTexts.erase(key);
    }
    const int storedPower = ztJsonInt(fightend::fixturePlayer()["f_power"]);
    const std::string intro = fight_["f_win_intro"].get<std::string>();
    const std::vector<Case> cases{
        {"no reply", nullptr, false, false, "", "", storedPower},
        {"no sides", noSides, false, false, intro, "第128名", 7},
        {"no cards", noCards, false, false, intro, "第128名", 7},
        // A card id without a row still stands; an entry without one is an empty place.
        {"a card the game does not know, and an empty place", unknownCard, true, false, intro, "第128名", 7},
        {"no texts or figures", noTexts, true, true, "", "", storedPower},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PvpEndLayer* screen = start(c.fight);
        ASSERT_TRUE(screen);
        advance(0.15 + PvpEndLayer::kRollSeconds);
        EXPECT_EQ(screen->playerCard() != nullptr, c.playerCard);
        EXPECT_EQ(screen->opponentCard() != nullptr, c.opponentCard);
        EXPECT_EQ(screen->introLabel()->string(), c.intro);
        EXPECT_EQ(nodeWithText("第名"), nullptr);
        if (*c.ranking) {
            EXPECT_NE(nodeWithText(c.ranking), nullptr);
        }
        EXPECT_EQ(KWUC::sharedKWUC()->userPower(), c.power);
        EXPECT_EQ(UserMan::sharedUserMan()->getFightFinished(), 1);
        // The team view opens on whatever the reply holds.
        ASSERT_TRUE(tapOn("FightEndBtnTeamOff"));
        EXPECT_TRUE(PvpViewTeam::sharedPvpViewTeam()->running());
        PvpViewTeam::sharedPvpViewTeam()->close();
    }
}

TEST_F(PvpEndTest, TheTeamButtonLaysBothTeamsOverTheScreen) {
    PvpEndLayer* screen = start(fight_);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(tapOn("FightEndBtnTeamOff"));
    PvpViewTeam* view = PvpViewTeam::sharedPvpViewTeam();
    ASSERT_TRUE(view->running());
    EXPECT_EQ(view->parent(), screen);
    EXPECT_NE(nodeWithText("截教门徒", view), nullptr);
    // Leaving the screen takes the view with it.
    show(ZTScene::node());
    stepFrames(1);
    EXPECT_FALSE(view->running());
}

// Close: home after a fight resumed at start, the enemy list after an
// avenge, else the ladder; one tap only.
TEST_F(PvpEndTest, CloseGoesBackToWhereTheFightCameFrom) {
    struct Case {
        int fightFinished, gameSubMode;
        const char* layer;
    };
    const Case cases[] = {{1, 0, "PvpListLayer"}, {1, 1, "EnemyLayer"}, {0, 1, "MainLayer"}, {0, 0, "MainLayer"}};
    KWUC* state = KWUC::sharedKWUC();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fightFinished " << c.fightFinished << ", sub-mode " << c.gameSubMode);
        state->setGameMode(4);
        state->setGameSubMode(c.gameSubMode);
        state->setFightFinished(c.fightFinished);
        PvpEndLayer* screen = start(fight_);
        ASSERT_TRUE(screen);
        EXPECT_EQ(PvpEndLayer::returnLayerFor(c.fightFinished, c.gameSubMode), c.layer);
        screenServices_.clear();
        const CGPoint close = centreOf(screen->closeMenuItem());
        tap(close);
        tap(close);
        EXPECT_EQ(state->defaultLayer(), c.layer);
        EXPECT_EQ(state->fightFinished(), 1);
        EXPECT_EQ(screenServices_.callsOf("rootScene").size(), 1u);
        stepFrames(1);
        EXPECT_EQ(running<PvpEndLayer>(), nullptr);
    }
}

// Screenshots of a won fight and of a lost one.
class PvpEndScreensTest : public PvpEndTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(PvpEndScreensTest, WonAndLost) {
    ASSERT_TRUE(start(fight_));
    advance(3.0);
    // Card art comes from the content host.
    settle();
    advance(0.1);
    EXPECT_NE(nodeShowing("PvpEndTitleWin"), nullptr);
    director_->renderScene();
    expectFrameDrawn(nodeShowing("FightEndBtnTeamOff"), {130, 90, 170});
    saveShot("pvp-end-won");

    json lost = fight_;
    lost["result"]["win"] = "0";
    ASSERT_TRUE(start(lost, 500));
    advance(3.0);
    settle();
    advance(0.1);
    EXPECT_NE(nodeWithText("损失银两："), nullptr);
    director_->renderScene();
    saveShot("pvp-end-lost");
}

INSTANTIATE_TEST_SUITE_P(Profiles, PvpEndScreensTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
