// The top bar against the stand-in server on the virtual clock: the figures of
// the player row, regeneration over 300 s, caps, the news ticker's path and
// timing, the news flags and the notifiers they launch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "game/shell/WingSaber.h"
#include "tests/game/shell/FixturePlayer.h"

namespace {

using nlohmann::json;

class TopBarTest : public ShellTest {
protected:
    TopBar* bar() { return TopBar::sharedTopBar(); }
    // The bar on the root layer, its first poll answered.
    void loadBar() {
        bar()->load(root_.get());
        ASSERT_TRUE(settle());
    }
    std::string playerColumn(const char* column) {
        return SqlMan::sharedSqlMan()->getPlayerData().value(column, std::string("?"));
    }
    std::vector<WingSaber*> notifiersOnRoot() {
        std::vector<WingSaber*> found;
        if (!root_->children()) return found;
        for (ZTNode* child : root_->children()->as<ZTNode>()) {
            if (auto* saber = dynamic_cast<WingSaber*>(child)) found.push_back(saber);
        }
        return found;
    }
};

TEST_F(TopBarTest, ShowsThePlayerRowAndPollsTheNewsWithTheLoginKeysOnly) {
    loadBar();
    EXPECT_EQ(bar()->parent(), root_.get());
    EXPECT_EQ(bar()->zOrder(), TopBar::kZOrder);
    EXPECT_EQ(bar()->levelLabel()->string(), "4");
    EXPECT_EQ(bar()->nickLabel()->string(), "测试玩家");
    EXPECT_EQ(bar()->energyLabel()->string(), "38/40");
    EXPECT_EQ(bar()->powerLabel()->string(), "8/10");
    EXPECT_EQ(bar()->rmbLabel()->text(), "300");
    EXPECT_EQ(bar()->goldLabel()->text(), "12000");
    EXPECT_EQ(bar()->energyTimer()->text(), "00:00:10");
    EXPECT_EQ(bar()->powerTimer()->text(), "00:02:00");
    stepFrames(2);  // an action of no duration ends at its second step
    EXPECT_FLOAT_EQ(bar()->expProTimer()->percentage(), (1100.0f - 740.0f) / (1300.0f - 740.0f) * 100.0f);
    EXPECT_FLOAT_EQ(bar()->energyProTimer()->percentage(), 95.0f);
    EXPECT_FLOAT_EQ(bar()->powerProTimer()->percentage(), 80.0f);
    EXPECT_EQ(KWUC::sharedKWUC()->userNextExp(), 1300);
    EXPECT_EQ(KWUC::sharedKWUC()->userMaxExp(), 740);

    const std::vector<json> polls = requestsOf("system/Radio");
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0]["params"], (json{{"u", "1001"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "feedface"}}));
    EXPECT_EQ(bar()->radioList().size(), 3u);
    EXPECT_GT(KWUC::sharedKWUC()->serverTime(), 1700000000);

    // A second load onto another layer only moves the bar.
    Ref<ZTLayer> other = ZTLayer::node();
    scene_->addChild(other.get());
    bar()->load(other.get());
    EXPECT_EQ(bar()->parent(), other.get());
    EXPECT_EQ(requestsOf("system/Radio").size(), 1u);
    bar()->close();
    other->removeFromParentAndCleanup(true);
}

// 300 s of play on one-second frames: a point every 300 s below the cap,
// the countdown restarting at 00:05:00 and gone at the cap.
TEST_F(TopBarTest, RegeneratesAPointEveryThreeHundredSecondsUpToTheCap) {
    loadBar();
    bar()->setAllowGetRadio(false);
    director_->setAnimationInterval(1.0);
    KWUC* state = KWUC::sharedKWUC();

    const double first = secondsUntil([&] { return state->userEnergy() == 39; }, 20);
    EXPECT_NEAR(first, 10, 1.01);
    EXPECT_EQ(bar()->energyLabel()->string(), "39/40");
    EXPECT_EQ(bar()->energyTimer()->text(), "00:05:00") << "restarted at once";
    EXPECT_TRUE(bar()->energyTimer()->isVisible());
    EXPECT_EQ(state->userEnergyDate(), 300);
    EXPECT_EQ(playerColumn("f_energy"), "39");

    stepFrames(1);
    EXPECT_EQ(bar()->energyTimer()->text(), "00:04:59");
    const double second = secondsUntil([&] { return state->userEnergy() == 40; }, 320);
    EXPECT_NEAR(second + 1.0, 300, 1.01);
    EXPECT_FALSE(bar()->energyTimer()->isVisible()) << "the cap is reached";
    EXPECT_EQ(playerColumn("f_energy"), "40");
    // Power came from 8 with 120 s to go: one point at 120 s, the next 300 s later.
    EXPECT_EQ(state->userPower(), 9);
    EXPECT_EQ(bar()->powerLabel()->string(), "9/10");
    EXPECT_TRUE(bar()->powerTimer()->isVisible());

    const double third = secondsUntil([&] { return state->userPower() == 10; }, 120);
    EXPECT_NEAR(first + 1.0 + second + third, 420, 2.01);
    EXPECT_FALSE(bar()->powerTimer()->isVisible());
    for (int i = 0; i < 10; ++i) stepFrames(1);
    EXPECT_EQ(state->userEnergy(), 40) << "no point above the cap";
    EXPECT_EQ(state->userPower(), 10);
}

TEST_F(TopBarTest, EnergyAndPowerAreCappedStoredAndShown) {
    loadBar();
    struct Case {
        int given;
        int shown;
    };
    const Case cases[] = {{45, 40}, {40, 40}, {12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        bar()->setPlayerEnergy(c.given);
        EXPECT_EQ(KWUC::sharedKWUC()->userEnergy(), c.shown);
        EXPECT_EQ(bar()->energyLabel()->string(), std::to_string(c.shown) + "/40");
        EXPECT_EQ(playerColumn("f_energy"), std::to_string(c.shown));
        stepSeconds(0.9);
        EXPECT_FLOAT_EQ(bar()->energyProTimer()->percentage(), float(c.shown) / 40 * 100);
    }
    bar()->setPlayerPower(11);
    EXPECT_EQ(bar()->powerLabel()->string(), "10/10");
    EXPECT_EQ(playerColumn("f_power"), "10");
    // Below the cap with no seconds given: no countdown and no point.
    bar()->setPlayerEnergy(20);
    bar()->showEnergyTimer(0);
    EXPECT_FALSE(bar()->energyTimer()->isVisible());
    stepSeconds(2);
    EXPECT_EQ(KWUC::sharedKWUC()->userEnergy(), 20);
}

// A bar with nothing to fill (no player row: caps 0; the last level: no
// next level) shows full, never a division by zero.
TEST_F(TopBarTest, ABarWithNothingToFillIsFull) {
    ASSERT_TRUE(SqlMan::sharedSqlMan()->executeSQL("DELETE FROM t_player", {}));
    loadBar();
    stepFrames(2);
    EXPECT_FLOAT_EQ(bar()->energyProTimer()->percentage(), 100.0f);
    EXPECT_FLOAT_EQ(bar()->powerProTimer()->percentage(), 100.0f);
    EXPECT_FLOAT_EQ(bar()->expProTimer()->percentage(), 100.0f);
    EXPECT_EQ(bar()->energyLabel()->string(), "0/0");
    bar()->setPlayerEnergy(3);
    stepSeconds(0.9);
    EXPECT_FLOAT_EQ(bar()->energyProTimer()->percentage(), 100.0f);

    // Level 60 is the last of the level table: there is no next level.
    bar()->setPlayerExp(500000, 60, true);
    stepSeconds(1.5);
    EXPECT_EQ(bar()->levelLabel()->string(), "60");
    EXPECT_FLOAT_EQ(bar()->expProTimer()->percentage(), 100.0f);
    EXPECT_EQ(playerColumn("f_exp"), "") << "no row to store into";
}

TEST_F(TopBarTest, ExperienceReadsTheNewLevelStepsOnlyWhenTheLevelRises) {
    loadBar();
    KWUC* state = KWUC::sharedKWUC();
    bar()->setPlayerExp(1200, 4, false);
    EXPECT_EQ(state->userMaxExp(), 740);
    EXPECT_EQ(state->userNextExp(), 1300);
    stepSeconds(1.1);
    EXPECT_NEAR(bar()->expProTimer()->percentage(), (1200.0f - 740) / (1300 - 740) * 100, 0.01);
    EXPECT_EQ(playerColumn("f_exp"), "1100") << "not stored";

    bar()->setPlayerExp(1400, 5, true);
    EXPECT_EQ(state->userMaxExp(), 1300);
    EXPECT_EQ(state->userNextExp(), 2050);
    EXPECT_EQ(bar()->levelLabel()->string(), "5");
    EXPECT_EQ(playerColumn("f_exp"), "1400");
    // From the recorded 64 % past the level: full first, then from empty.
    stepSeconds(0.35);
    EXPECT_FLOAT_EQ(bar()->expProTimer()->percentage(), 100.0f);
    stepSeconds(1.1);
    EXPECT_NEAR(bar()->expProTimer()->percentage(), (1400.0f - 1300) / (2050 - 1300) * 100, 0.01);
}

TEST_F(TopBarTest, CountersRollToTheNewTotalWhichIsStoredAtOnce) {
    loadBar();
    bar()->addGoldTo(13000, 1.0f);
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 13000);
    EXPECT_EQ(playerColumn("f_gold"), "13000");
    stepSeconds(0.5);
    const int halfway = bar()->goldLabel()->getCurNum();
    EXPECT_GT(halfway, 12000);
    EXPECT_LT(halfway, 13000);
    stepSeconds(0.6);
    EXPECT_EQ(bar()->goldLabel()->text(), "13000");
    bar()->subMoneyTo(100, 0.5f);
    EXPECT_EQ(playerColumn("f_money"), "100");
    stepSeconds(0.6);
    EXPECT_EQ(bar()->rmbLabel()->text(), "100");
}

// The ticker: a short text travels 420 points in 8.4 s, a text about 300
// points wide (w = width + 10) starts w right of the centre and travels 2w
// at 50 points a second; 0.1 s after an item has left the next one starts,
// and 0.1 s after the third the bar polls again.
TEST_F(TopBarTest, TickerPathsDurationsAndThePollAfterTheThirdItem) {
    loadBar();
    // The first two items on frames of 1/20 s, the third on frames of 1/60 s.
    director_->setAnimationInterval(1.0 / 20);
    ZTLabelTTF* label = bar()->radioLabel();
    const Helper* helper = Helper::sharedHelper();
    const json list = bar()->radioList();
    ASSERT_EQ(list.size(), 3u);

    double itemStart = clock_.now();
    for (std::size_t item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        const double frame = item < 2 ? 1.0 / 20 : 1.0 / 60;
        EXPECT_EQ(label->string(), list[item]["c"].get<std::string>());
        const float w = label->contentSize().width + 10;
        if (item == 1) {
            EXPECT_GT(w, 250) << "the fixture's middle text is about 300 points wide";
            EXPECT_LT(w, 350);
        } else {
            EXPECT_LT(w, 210) << "a short text";
        }
        const float x = std::max(w, 210.0f);
        EXPECT_FLOAT_EQ(label->position().x, helper->cp(x, 230.5f).x);
        EXPECT_FLOAT_EQ(label->position().y, helper->cp(x, 230.5f).y);
        const double travel = 2 * x * 0.02;
        // Arrives on the far side after the travel time.
        const double arrived = secondsUntil([&] { return label->position().x <= helper->cp(-x, 230.5f).x; }, 30);
        EXPECT_NEAR(clock_.now() - itemStart, travel, 2.5 * frame);
        EXPECT_GT(arrived, 0);
        if (item < 2) {
            const std::string before = label->string();
            const double gap = secondsUntil([&] { return label->string() != before; }, 1);
            EXPECT_NEAR(gap, 0.1, 2.5 * frame);
            itemStart = clock_.now();
            if (item == 1) director_->setAnimationInterval(1.0 / 60);
        }
    }
    EXPECT_EQ(GameCall::inFlightCount(), 0u);
    const double poll = secondsUntil([] { return GameCall::inFlightCount() == 1; }, 1);
    EXPECT_NEAR(poll, 0.1, 2.5 / 60);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("system/Radio").size(), 2u);
    EXPECT_EQ(bar()->radioIndex(), 0);
    EXPECT_EQ(label->string(), list[0]["c"].get<std::string>());
}

TEST_F(TopBarTest, AnEmptyNewsListPollsAgainAfterThreeSecondsAndAStoppedTickerDoesNot) {
    useVariants({"radio_quiet"});
    loadBar();
    const double again = secondsUntil([] { return GameCall::inFlightCount() == 1; }, 5);
    EXPECT_NEAR(again, 3.0, 2.5 / 60);
    ASSERT_TRUE(settle());
    bar()->setAllowGetRadio(false);
    stepSeconds(4);
    EXPECT_EQ(GameCall::inFlightCount(), 0u);
    EXPECT_EQ(requestsOf("system/Radio").size(), 2u);
}

// The news flags: on another screen the message notifier comes at once, the
// adventure one 0.36 s later, then the friend and shop ones; the bottom bar
// hidden: the message notifier only; on a fight or result screen nothing.
TEST_F(TopBarTest, NewsFlagsLaunchTheNotifiersInTurn) {
    useVariants({"radio_news"});
    struct Case {
        const char* screen;
        bool bottomBarVisible;
        std::vector<int> kinds;  // of the notifiers on the root layer, after 2 s
    };
    const Case cases[] = {
        {"HeroListLayer", true, {WingSaber::kMessage, WingSaber::kAdventure, WingSaber::kMain, WingSaber::kShop}},
        {"HeroListLayer", false, {WingSaber::kMessage}},
        {"MainLayer", true, {WingSaber::kAdventure, WingSaber::kMain, WingSaber::kShop}},
        {"FightLayer", true, {}},
        {"PvpEndLayer", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + (c.bottomBarVisible ? "" : ", bottom bar hidden"));
        KWUC* state = KWUC::sharedKWUC();
        state->flushCache();
        state->setRootLayer(root_.get());
        state->setRunningLayer(c.screen);
        BottomBar::sharedBottomBar()->load(root_.get());
        if (!c.bottomBarVisible) BottomBar::sharedBottomBar()->hide();

        loadBar();
        const bool fight = c.kinds.empty();
        EXPECT_EQ(state->wingSaberMsgNum(), fight ? 0 : 3);
        EXPECT_EQ(state->wingSaberReward(), !fight);
        EXPECT_EQ(state->wingSaberFisher(), !fight);
        EXPECT_FALSE(state->wingSaberNvwa());
        EXPECT_EQ(state->wingSaberAdventureNum(), fight ? 0 : 2);
        EXPECT_EQ(state->wingSaberMain(), std::string(c.screen) == "MainLayer");
        if (c.kinds.size() > 1 && c.kinds[0] == WingSaber::kMessage) {
            ASSERT_EQ(notifiersOnRoot().size(), 1u) << "the message notifier at once";
            EXPECT_EQ(notifiersOnRoot()[0]->wingSaberNumLabel()->string(), "3");
            const double later = secondsUntil([&] { return notifiersOnRoot().size() == 2; }, 1);
            EXPECT_NEAR(later, 0.36, 2.5 / 60) << "the adventure notifier";
        }
        director_->setAnimationInterval(0.1);
        advance(2);
        director_->setAnimationInterval(1.0 / 60);
        std::vector<int> kinds;
        for (WingSaber* saber : notifiersOnRoot()) kinds.push_back(saber->wingSaberType());
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(state->wingSaberAdventure(), c.bottomBarVisible && !fight);
        EXPECT_EQ(state->wingSaberShop(), c.bottomBarVisible && !fight);
        EXPECT_EQ(state->wingSaberFriendRe(), c.bottomBarVisible && !fight);
        EXPECT_EQ(state->wingSaberList().size(), c.bottomBarVisible && !fight ? 3u : 0u);

        bar()->close();
        BottomBar::sharedBottomBar()->close();
        BottomBar::sharedBottomBar()->setVisible(true);
        for (WingSaber* saber : notifiersOnRoot()) saber->close();
        settle();
    }
}

// Pressing the player panel shows the status pop-up on the root layer while
// the finger stays down.
TEST_F(TopBarTest, APressOnThePanelShowsTheStatusPopUpUntilTheFingerLifts) {
    loadBar();
    const CGPoint panel = centreOf(bar()->mainUserInfo());
    began(1, panel);
    stepFrames(1);
    EXPECT_TRUE(Detail::sharedDetail()->running());
    EXPECT_EQ(Detail::sharedDetail()->parent(), root_.get());
    ended(1, panel);
    stepFrames(1);
    EXPECT_FALSE(Detail::sharedDetail()->running());
    EXPECT_EQ(Detail::sharedDetail()->parent(), nullptr);

    // Outside the panel: not claimed, nothing shown.
    tap(CGPointMake(160, winHeight_ / 2));
    EXPECT_FALSE(Detail::sharedDetail()->running());
    // On a fight screen the press shows nothing.
    KWUC::sharedKWUC()->setRunningLayer("FightLayer");
    began(1, panel);
    stepFrames(1);
    EXPECT_FALSE(Detail::sharedDetail()->running());
    ended(1, panel);
    stepFrames(1);
    ASSERT_TRUE(settle());
}

}  // namespace
