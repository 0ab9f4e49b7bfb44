// The strengthening of a treasure as a player reaches it, in one headless run
// of the client per phone screen against the stand-in server: home's level-up
// button, the cultivation tab bar's treasure tab, the treasure picker, the
// material picker with one treasure ticked and confirmed, and the attempt: a
// treasure of 13.33 % odds fails, its material is used up and its silver is
// charged. The scene tree at each mark, the calls and the screenshots are
// checked; the screenshots are kept for a person. And the screen and its
// formation-study tab left with a material chosen.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string strengthenScript() {
    std::string script = loginScript(false, false);
    script += "wait 1\nmark home\nwait 0.1\n";
    script += "tapFrame MainUpgradeButton\nwait 1\n";
    script += "tapFrame HeroUpgradeNav3Off\nwait 1\nmark empty\nwait 0.1\n";
    script += "tapFrame SelectStrengthenBtnOff\nwait 1\nmark picker\nwait 0.1\n";
    script += "tapText 打神鞭+1\nwait 1\nmark chosen\nwait 0.1\n";
    script += "tapFrame SelectWeaponBtnOff\nwait 1\nmark material-picker\nwait 0.1\n";
    script += "tapText 乾坤圈\nwait 0.3\nmark ticked\nwait 0.1\n";
    script += "tapFrame SelectCardToolBarButtonOff\nwait 1\nmark ready\nwait 0.1\n";
    script += "tapFrame HeroStrengthenBtnOff\nwait 3.5\nmark done\nwait 0.1\n";
    return script;
}

class StrengthenRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StrengthenRunTest, TheTreasureTabLeadsToAnAttemptThatFailsAndCharges) {
    const std::string device = GetParam();
    prepare({"rich_player"});
    const ClientRun result = run(strengthenScript(), device);
    keepShots("strengthen-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    EXPECT_TRUE(shows("empty", "StrengthenLayer")) << tree("empty").dump(1);
    EXPECT_TRUE(shows("empty", "ZTLabelTTF", "选择要强化的法宝"));
    EXPECT_TRUE(shows("picker", "SelectItemCard"));
    EXPECT_TRUE(shows("chosen", "StrengthenLayer")) << tree("chosen").dump(1);
    EXPECT_TRUE(shows("chosen", "ZTLabelTTF", "请选择被吸收的法宝"));
    EXPECT_TRUE(shows("material-picker", "SelectItemCard"));
    EXPECT_TRUE(shows("ready", "StrengthenLayer")) << tree("ready").dump(1);
    EXPECT_TRUE(shows("ready", "ZTLabelTTF", "13.33％"));

    const auto attempts = keysOf("weapon/upgrade", {"master", "eat"});
    ASSERT_EQ(attempts.size(), 1u) << result.output;
    EXPECT_EQ(attempts[0], (nlohmann::json{{"master", "20002"}, {"eat", "20006,"}}));

    EXPECT_TRUE(shows("done", "ZTLabelTTF", "参悟失败！")) << tree("done").dump(1);
    EXPECT_TRUE(shows("done", "ZTLabelTTF", "0％"));
    EXPECT_TRUE(shows("done", "ZTLabelTTF", "180000")) << "the silver of the reply in the top bar";
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, StrengthenRunTest, ::testing::Values("iphone4", "iphone5"));

// The strengthening screen with a treasure and its material chosen, left by a
// bottom tab, and its formation-study tab with a formation and its material
// chosen, left by the level-up tab, in one run: the client goes on each time.
TEST_F(ClientRunTest, TheStrengtheningScreensWithAMaterialChosenCanBeLeft) {
    prepare({});
    std::string script = loginScript(false, false) + "wait 1\n";
    script += "tapFrame MainUpgradeButton\nwait 1\ntapFrame HeroUpgradeNav3Off\nwait 1\n";
    script += "tapFrame SelectStrengthenBtnOff\nwait 1\ntapText 打神鞭+1\nwait 1\n";
    script += "tapFrame SelectWeaponBtnOff\nwait 1\ntapText 乾坤圈\nwait 0.3\n";
    script += "tapFrame SelectCardToolBarButtonOff\nwait 1\nmark treasure-ready\nwait 0.1\n";
    script += "tapFrame MainBottomCampOff\nwait 1\nmark left-treasure\nwait 0.1\n";
    script += "tapFrame MainUpgradeButton\nwait 1\ntapFrame HeroUpgradeNav4Off\nwait 1\n";
    script += "tapFrame SelectZhenfaBtnOff\nwait 1\ntapText 一字长蛇阵\nwait 1\n";
    script += "tapFrame SelectUsedZhenfaBtnOff\nwait 1\ntapText 九曲黄河阵+1\nwait 0.3\n";
    script += "tapFrame SelectCardToolBarButtonOff\nwait 1\nmark formation-ready\nwait 0.1\n";
    script += "tapFrame HeroUpgradeNav1Off\nwait 1\nmark left-formation\nwait 0.1\n";
    const ClientRun result = run(script);
    ASSERT_EQ(result.status, 0) << result.output;

    EXPECT_TRUE(shows("treasure-ready", "MiniCard")) << tree("treasure-ready").dump(1);
    EXPECT_TRUE(shows("left-treasure", "MainLayer")) << tree("left-treasure").dump(1);
    EXPECT_FALSE(shows("left-treasure", "StrengthenLayer"));
    EXPECT_TRUE(shows("formation-ready", "MiniCard")) << tree("formation-ready").dump(1);
    EXPECT_TRUE(shows("left-formation", "UpgradeLayer")) << tree("left-formation").dump(1);
    EXPECT_FALSE(shows("left-formation", "StrengthenLayer"));
}

}  // namespace
