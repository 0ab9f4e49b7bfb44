// The level-up as a player reaches it, in one headless run of the client per
// phone screen against the stand-in server: home's level-up button opens the
// empty level-up screen; the master picker, a card chosen; the eaten-card
// picker, one card ticked and confirmed; the level-up sent and its sequence
// caught half-way and at its end, and the barracks list showing the result. The scene tree at each mark, the calls
// and the screenshots are checked; the screenshots are kept for a person. And
// the screen left with its cards chosen, every way a player leaves it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string upgradeScript() {
    std::string script = loginScript(false, false);
    script += "wait 1\nmark home\nwait 0.1\n";
    script += "tapFrame MainUpgradeButton\nwait 1\nmark empty\nwait 0.1\n";
    script += "tapFrame HeroUpgradeSelectButtonOff\nwait 1\nmark master-picker\nwait 0.1\n";
    script += "tapText 青锋剑客\nwait 1\nmark master\nwait 0.1\n";
    script += "tapFrame HeroUpgradeSelectSlaveButtonOff\nwait 1\nmark eat-picker\nwait 0.1\n";
    script += "tapText 玄门道童\nwait 0.3\nmark ticked\nwait 0.1\n";
    script += "tapFrame SelectCardToolBarButtonOff\nwait 1\nmark ready\nwait 0.1\n";
    script += "tapFrame HeroUpgradeButtonOff\nwait 1.9\nmark eating\nwait 0.6\nmark rolling\nwait 3\nmark done\n";
    script += "wait 0.1\ntapFrame MainBottomCampOff\nwait 1\n";
    script += "tapFrame MainHeroButton\nwait 1\nmark barracks-after\nwait 0.1\n";
    return script;
}

class UpgradeRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UpgradeRunTest, HomesLevelUpButtonLeadsToALevelUpThatTheBarracksShow) {
    const std::string device = GetParam();
    prepare({});
    const ClientRun result = run(upgradeScript(), device);
    keepShots("upgrade-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    // The empty screen, then the master chosen in the picker: its name and the eaten-card state.
    EXPECT_TRUE(shows("empty", "UpgradeLayer")) << tree("empty").dump(1);
    EXPECT_TRUE(shows("empty", "ZTLabelTTF", "请选择要修真的将星"));
    EXPECT_TRUE(shows("master-picker", "SelectRoleCard"));
    EXPECT_TRUE(shows("master", "UpgradeLayer")) << tree("master").dump(1);
    EXPECT_TRUE(shows("master", "UpgradeNavBar"));
    EXPECT_TRUE(shows("master", "ZTLabelTTF", "青锋剑客"));
    EXPECT_TRUE(shows("master", "ZTLabelTTF", "请选择要传功的将星"));
    EXPECT_TRUE(shows("eat-picker", "SelectRoleCard"));
    EXPECT_FALSE(shows("eat-picker", "UpgradeLayer"));

    // Ready: one eaten card (level 4 x 30 x 1.5 = 180 experience): 380 + 180 reaches level 6.
    EXPECT_TRUE(shows("ready", "UpgradeLayer")) << tree("ready").dump(1);
    EXPECT_TRUE(shows("ready", "SmallCard"));
    EXPECT_TRUE(shows("ready", "ZTLabelTTF", "Lv 6"));

    const auto upgrades = keysOf("card/upgrade", {"master", "eat"});
    ASSERT_EQ(upgrades.size(), 1u) << result.output;
    EXPECT_EQ(upgrades[0], (nlohmann::json{{"master", "10000501"}, {"eat", "10000502,"}}));

    // Half-way the eaten card is gone; at the end the figures stand at level 6.
    EXPECT_FALSE(shows("eating", "SmallCard"));
    EXPECT_TRUE(shows("done", "UpgradeLayer"));
    EXPECT_TRUE(shows("done", "ZTLabelTTF", "11500")) << "the silver of the reply in the top bar";

    // The barracks again: the card's new level, the eaten card gone.
    EXPECT_TRUE(shows("barracks-after", "HeroLayer")) << tree("barracks-after").dump(1);
    EXPECT_FALSE(shows("barracks-after", "ZTLabelTTF", "玄门道童"));
    EXPECT_TRUE(shows("barracks-after", "ZTLabelTTF", "Lv 6/50"));
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, UpgradeRunTest, ::testing::Values("iphone4", "iphone5"));

// The level-up screen with a master and an eaten card chosen, then left three
// ways in one run: by a bottom tab, by its own tab to evolution, and after the
// alert of a refused level-up. Each time the client goes on to the screen
// asked for, and the screen opened again starts empty.
TEST_F(ClientRunTest, TheLevelUpScreenWithCardsChosenCanBeLeftEveryWay) {
    prepare({});
    ASSERT_TRUE(server_.control({{"path", "card/upgrade"}, {"mode", "error"}, {"m", "传功失败"}, {"c", "UP01"}}));
    const std::string choose =
        "tapFrame HeroUpgradeSelectButtonOff\nwait 1\ntapText 青锋剑客\nwait 1\n"
        "tapFrame HeroUpgradeSelectSlaveButtonOff\nwait 1\ntapText 玄门道童\nwait 0.3\n"
        "tapFrame SelectCardToolBarButtonOff\nwait 1\n";
    std::string script = loginScript(false, false) + "wait 1\n";
    script += "tapFrame MainUpgradeButton\nwait 1\n" + choose + "mark ready\nwait 0.1\n";
    script += "tapFrame MainBottomCampOff\nwait 1\nmark left-by-bottom-tab\nwait 0.1\n";
    script += "tapFrame MainUpgradeButton\nwait 1\nmark again\nwait 0.1\n" + choose;
    script += "tapFrame HeroUpgradeNav2Off\nwait 1\nmark left-by-own-tab\nwait 0.1\n";
    script += "tapFrame HeroUpgradeNav1Off\nwait 1\n" + choose;
    script += "tapFrame HeroUpgradeButtonOff\nwait 1\nmark refused\nwait 0.1\n";
    script += "tapFrame ConfirmButtonOff\nwait 0.3\n";
    script += "tapFrame MainBottomTrialOff\nwait 1\nmark left-after-refusal\nwait 0.1\n";
    const ClientRun result = run(script);
    ASSERT_EQ(result.status, 0) << result.output;

    EXPECT_TRUE(shows("ready", "SmallCard")) << tree("ready").dump(1);
    EXPECT_TRUE(shows("left-by-bottom-tab", "MainLayer")) << tree("left-by-bottom-tab").dump(1);
    EXPECT_FALSE(shows("left-by-bottom-tab", "UpgradeLayer"));
    EXPECT_TRUE(shows("again", "ZTLabelTTF", "请选择要修真的将星")) << tree("again").dump(1);
    EXPECT_TRUE(shows("left-by-own-tab", "EvolveLayer")) << tree("left-by-own-tab").dump(1);
    EXPECT_FALSE(shows("left-by-own-tab", "UpgradeLayer"));
    EXPECT_TRUE(shows("refused", "ZTLabelTTF", "传功失败")) << tree("refused").dump(1);
    EXPECT_TRUE(shows("left-after-refusal", "TrialLayer")) << tree("left-after-refusal").dump(1);
    EXPECT_EQ(keysOf("card/upgrade", {"master", "eat"}).size(), 1u) << "the refused level-up, once";
}

}  // namespace
