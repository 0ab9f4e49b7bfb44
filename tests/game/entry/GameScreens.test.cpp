// The client's screen services and its way back after a login ended: a
// logout and an expired login close the bars, so the next root scene builds
// its top bar from the player row as it stands then, with its countdowns and
// its news ticker running. The battle scene a screen hands over to.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "engine/render/labels/ZTLabelTTF.h"
#include "game/battle/scenes/FightLayer.h"
#include "game/battle/scenes/HardFightLayer.h"
#include "game/entry/GameScreens.h"
#include "game/entry/LoginOrRegLayer.h"
#include "game/entry/RootLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/net/CryptMan.h"
#include "game/shell/BottomBar.h"
#include "game/shell/Teacher.h"
#include "game/shell/TopBar.h"
#include "tests/support/ScreenFixture.h"

namespace {

using nlohmann::json;

// A player row: energy below its cap with the next point `energyDate` seconds away.
json playerRow(const std::string& nick, int energy, int energyDate) {
    return {{"f_nick", nick},     {"f_level", 4},         {"f_exp", 1100},       {"f_next_exp", 1300},
            {"f_energy", energy}, {"f_max_energy", 40},   {"f_energy_date", energyDate},
            {"f_power", 8},       {"f_max_power", 10},    {"f_power_date", 120}, {"f_camp", 1}};
}

class GameScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        FoundationUI::setShared(&drawn_);
        KWUC* state = KWUC::sharedKWUC();
        state->setInitGame(1);
        state->setDefaultLayer("ShopLayer");
    }
    void TearDown() override {
        settle();
        TopBar::sharedTopBar()->close();
        BottomBar::sharedBottomBar()->close();
        BottomBar::sharedBottomBar()->setVisible(true);
        KWUC* state = KWUC::sharedKWUC();
        state->setInitGame(0);
        state->setDefaultLayer("MainLayer");
        ScreenTest::TearDown();
    }

    // A new root scene on the current player row, its first poll answered.
    void showRootScene() {
        show(RootLayer::scene());
        stepFrames(1);
        ASSERT_TRUE(settle());
        ASSERT_NE(running<RootLayer>(), nullptr);
    }

    GameScreenServices services_;
    ScopedScreenServices installed_{&services_};
    DrawnFoundationUI drawn_{backToLoginScene};
};

TEST_F(GameScreensTest, AnEndedLoginClosesTheBarsAndTheNextRootSceneBuildsThemAnewWithTheirClocksRunning) {
    struct Case {
        const char* name;
        std::function<void()> endLogin;
    };
    const Case cases[] = {
        {"logout", [] { HockMan::sharedHockMan()->logout(false); }},
        {"expired login",
         [this] {
             // A verified reply answering SYS0001; confirming its alert leads back to the login scene.
             CryptMan::sharedCryptMan()->decryptWithDict(json{{"r", 0}, {"c", "SYS0001"}}.dump(),
                                                         running<RootLayer>());
             ASSERT_TRUE(ZTAlert::sharedZTAlert()->running());
             ZTAlert::sharedZTAlert()->close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqlMan::sharedSqlMan()->resetPlayer(playerRow("甲", 38, 10));
        showRootScene();
        TopBar* bar = TopBar::sharedTopBar();
        ASSERT_TRUE(bar->initChildren());
        EXPECT_EQ(bar->nickLabel()->string(), "甲");

        c.endLogin();
        stepFrames(2);
        EXPECT_NE(running<LoginOrRegLayer>(), nullptr);
        EXPECT_FALSE(bar->initChildren()) << "the bars were not closed";
        EXPECT_EQ(bar->parent(), nullptr);

        // Another player logs in: the next root scene shows that player's row.
        SqlMan::sharedSqlMan()->resetPlayer(playerRow("乙", 20, 30));
        const std::size_t polls = requestsOf("system/Radio").size();
        showRootScene();
        ASSERT_TRUE(bar->initChildren());
        EXPECT_EQ(bar->parent(), running<RootLayer>());
        EXPECT_EQ(bar->nickLabel()->string(), "乙");
        EXPECT_EQ(bar->energyLabel()->string(), "20/40");
        // The countdown to the next point runs.
        EXPECT_TRUE(bar->energyTimer()->isVisible());
        EXPECT_EQ(bar->energyTimer()->text(), "00:00:30");
        stepSeconds(2.05);
        EXPECT_EQ(bar->energyTimer()->text(), "00:00:28");
        // The ticker polled again and scrolls.
        EXPECT_EQ(requestsOf("system/Radio").size(), polls + 1);
        ASSERT_TRUE(settle());
        const CGPoint before = bar->radioLabel()->position();
        stepSeconds(1);
        EXPECT_NE(bar->radioLabel()->position().x, before.x) << "the ticker stands still";

        services_.closeBars();
        show(ZTScene::node());
    }
}

}  // namespace

// A screen that hands over to the coming fight gets the battle scene of
// normal stages, or the multi-stage one, each asking for its fight.
TEST_F(GameScreensTest, TheBattleScenesOfOneAndOfThreeStages) {
    ASSERT_TRUE(server().control({{"path", "fight/do"}, {"mode", "drop"}}));
    show(services_.battleScene(false));
    EXPECT_NE(running<FightLayer>(), nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("fight/do").size(), 1u);
    ASSERT_TRUE(server().control({{"path", "HardFight/do"}, {"mode", "drop"}}));
    show(services_.battleScene(true));
    EXPECT_NE(running<HardFightLayer>(), nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("HardFight/do").size(), 1u);
}

namespace {

// The screens' tutorial reports reach the overlay: on the root scene's layer,
// or on the layer a screen of a scene of its own passes; a failed wait comes back.
TEST_F(GameScreensTest, TheTutorialReportsReachTheOverlay) {
    KWUC* state = KWUC::sharedKWUC();
    state->setUserEmail("teacher@kwomb.test");
    ASSERT_TRUE(UserMan::sharedUserMan()->userLogin());
    // The tutorial starts once the root scene stands, so that only this
    // test's reports move it.
    showRootScene();
    ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(0));
    state->setNeedTeach(1);
    state->setRunningLayer("MainLayer");
    Teacher* teacher = Teacher::sharedTeacher();

    services_.checkTutorial();
    EXPECT_EQ(teacher->parent(), state->rootLayer());
    EXPECT_EQ(UserMan::sharedUserMan()->getLesson(), 1);

    ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(5));
    state->setRunningLayer("FightEndLayer");
    Ref<ZTLayer> result = ZTLayer::node();
    shownScene()->addChild(result.get());
    services_.checkTutorialOn(result.get());
    EXPECT_EQ(teacher->parent(), result.get());

    ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(14));
    state->setRunningLayer("UpgradeLayer");
    services_.checkTutorial();
    EXPECT_FALSE(teacher->canBeNext());
    services_.tutorialStepFailed();
    EXPECT_TRUE(teacher->canBeNext());
    EXPECT_EQ(teacher->shownLesson(), 13);

    teacher->close();
    state->setNeedTeach(0);
    state->setRunningLayer("");
}

}  // namespace
