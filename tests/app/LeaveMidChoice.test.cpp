// Leaving a screen that holds a choice: for every screen on which the player
// chooses something (cards, materials, ticks, a friend, a line-up, a sort, a
// switch, a purchase under way), one headless run of the client (iphone4)
// against the stand-in server makes the choices and leaves one way, comes
// back, makes them again and leaves the next way: by a bottom tab, by the
// screen's own tabs, by its back button and, last, through the login expiring
// (the stand-in server answers a call the screen sends with the choices made
// with "SYS0001"; the alert confirmed, the login scene shows). After each exit
// the mark's tree shows the screen the exit leads to, and the run ends with
// status 0 and no engine report in its output. A screen without a bottom bar,
// own tabs or a back button leaves that exit out, and its row says why.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// What a mark's tree must show: a node of the class, with the text or the
// sprite frame when one is given, inside a node of the screen class when one
// is given.
struct LeaveSeen {
    std::string className;
    std::string text = {};
    std::string frame = {};
    std::string inside = {};
};

// One way out of the screen: its steps (taken with the choices made), what
// the next screen shows, and the steps from there back home.
struct LeaveExit {
    std::string name;
    std::string steps;
    LeaveSeen shows;
    std::string home;
};

// One screen that holds a choice. The script goes from home `in` to the
// screen, makes the `choices` there and checks that it `holds` them; then
// each exit in turn and, last, the expiring call.
struct LeaveRow {
    std::string name;
    std::vector<std::string> variants;
    std::string once;  // from home back home, before the first round
    std::string in;
    std::string choices;
    LeaveSeen holds;
    std::vector<LeaveExit> exits;
    std::string leftOut;  // the exits the screen has not, and why
    // The login expiring: the steps that send the call with the choices made,
    // its path, and how many calls of the path the earlier rounds sent (they
    // are answered as usual). No path: the screen sends nothing, as leftOut says.
    std::string expireSteps;
    std::string expirePath;
    int expireAfter = 0;
};

void PrintTo(const LeaveRow& row, std::ostream* out) { *out << row.name; }

const std::string kHomeOn = "tapFrame MainBottomCampOn\nwait 1\n";
const std::string kHomeOff = "tapFrame MainBottomCampOff\nwait 1\n";
const LeaveExit kToFriends = {"bottom-tab", "tapFrame MainBottomFriendOff\nwait 1.5\n", {"FriendLayer"}, kHomeOff};
const std::string kBack = "tapFrame CommonReturnButtonOff\nwait 1.5\n";
const std::string kExpiredText = "操作已过期,请重新登录";

// The adventure hub's strip holds five entries; calling and rebirth come into view dragged to the left.
const std::string kHub = "tapFrame MainBottomLotteryOff\nwait 2\n";
const std::string kHubDragged = kHub + "drag 250 107 40 107\nwait 1\n";
const std::string kStageFight = "tapFrame MainBottomTrialOff\nwait 1\ntapText 西岐城外\nwait 1.2\n";

std::vector<LeaveRow> leaveRows() {
    return {
        {"LevelUp",
         {},
         "",
         "tapFrame MainUpgradeButton\nwait 1\n",
         "tapFrame HeroUpgradeSelectButtonOff\nwait 1.5\ntapText 青锋剑客\nwait 1\n"
         "tapFrame HeroUpgradeSelectSlaveButtonOff\nwait 1.5\ntapText 玄门道童\nwait 0.3\n"
         "tapFrame SelectCardToolBarButtonOff\nwait 1\n",
         {"SmallCard", "", "", "UpgradeLayer"},
         {kToFriends, {"own-tab", "tapFrame HeroUpgradeNav2Off\nwait 1\n", {"EvolveLayer"}, kHomeOn}},
         "back button: the level-up screen has none",
         "tapFrame HeroUpgradeButtonOff\nwait 1\n",
         "card/upgrade"},
        {"Strengthening",
         {"rich_player"},
         "",
         "tapFrame MainUpgradeButton\nwait 1\ntapFrame HeroUpgradeNav3Off\nwait 1\n",
         "tapFrame SelectStrengthenBtnOff\nwait 1.5\ntapText 打神鞭+1\nwait 1\n"
         "tapFrame SelectWeaponBtnOff\nwait 1.5\ntapText 乾坤圈\nwait 0.3\n"
         "tapFrame SelectCardToolBarButtonOff\nwait 1\n",
         {"ZTLabelTTF", "13.33％", "", "StrengthenLayer"},
         {kToFriends, {"own-tab", "tapFrame HeroUpgradeNav1Off\nwait 1\n", {"UpgradeLayer"}, kHomeOn}},
         "back button: the strengthening screen has none",
         "tapFrame HeroStrengthenBtnOff\nwait 1\n",
         "weapon/upgrade"},
        {"FormationStudy",
         {"rich_player"},
         "",
         "tapFrame MainUpgradeButton\nwait 1\ntapFrame HeroUpgradeNav4Off\nwait 1\n",
         "tapFrame SelectZhenfaBtnOff\nwait 1.5\ntapText 九曲黄河阵+1\nwait 1\n"
         "tapFrame SelectUsedZhenfaBtnOff\nwait 1.5\ntapText 九曲黄河阵+2\nwait 0.3\n"
         "tapFrame SelectCardToolBarButtonOff\nwait 1\n",
         {"ZTLabelTTF", "26.67％", "", "StrengthenLayer"},
         {kToFriends, {"own-tab", "tapFrame HeroUpgradeNav1Off\nwait 1\n", {"UpgradeLayer"}, kHomeOn}},
         "back button: the formation study has none",
         "tapFrame HeroLearnBtnOff\nwait 1\n",
         "zhenfa/upgrade"},
        // No card of the fixture player is at the level its evolution needs, so
        // the picker offers none: the card comes from its view in the barracks.
        {"Evolution",
         {"rich_player"},
         "",
         "tapFrame MainHeroButton\nwait 1.5\n",
         "tap 55 215\nwait 0.5\ntapText 转生\nwait 1.5\n",
         {"ZTLabelTTF", "青锋剑客·觉醒", "", "EvolveLayer"},
         {kToFriends, {"own-tab", "tapFrame HeroUpgradeNav1Off\nwait 1\n", {"UpgradeLayer"}, kHomeOn}},
         "back button: the evolution screen has none",
         "tapFrame HeroEvolveBtnOff\nwait 1\n",
         "card/evolve"},
        {"Barracks",
         {},
         "",
         "tapFrame MainHeroButton\nwait 1.5\n",
         "tapFrame ButtonOrderOff\nwait 0.4\ntapFrame FilterTimeOff\nwait 1.5\n",
         {"ZTLabelTTF", "排序: 时间", "", "HeroLayer"},
         {kToFriends, {"own-tab", "tapFrame HeroNavButtonSaleOff\nwait 1.5\n", {"SaleLayer"}, kHomeOn}},
         "back button: the barracks has none",
         "tap 55 215\nwait 0.5\ntapText 锁定\nwait 1\n",
         "card/lock"},
        {"Sale",
         {},
         "",
         "tapFrame MainHeroButton\nwait 1.5\ntapFrame HeroNavButtonSaleOff\nwait 1.5\n",
         "tapFrame ButtonFilterOff\nwait 1.2\ntapText 南宫适\nwait 0.5\n",
         {"BottomToolsBar", "", "", "SaleLayer"},
         {{"own-tab", "tapFrame HeroNavButtonZeroOff\nwait 1.5\n", {"ZeroLayer"}, kHomeOff}},
         "bottom tab: the tool bar of the ticked cards stands in the bottom bar's place; back button: the sale page "
         "has none",
         "tapFrame SelectCardToolBarButtonOff\nwait 1\n",
         "card/sale"},
        // A card locked and unlocked in its view (each reloads the list); the
        // dissolve button of the first row, whose frame the rows under the
        // bottom bar show too, by its place.
        {"Dissolve",
         {},
         "",
         "tapFrame MainHeroButton\nwait 1.5\ntapFrame HeroNavButtonZeroOff\nwait 1.5\n",
         "tap 55 215\nwait 0.5\ntapText 锁定\nwait 1\ntapText 解锁\nwait 1\ntapText 关闭\nwait 1.5\n",
         {"ZeroLayer"},
         {kToFriends, {"own-tab", "tapFrame HeroNavButtonSoulOff\nwait 1.5\n", {"SoulLayer"}, kHomeOn}},
         "back button: the dissolve page has none",
         "tap 258 190\nwait 1\n",
         "blocks/split"},
        {"Souls",
         {},
         "",
         "tapFrame MainHeroButton\nwait 1.5\ntapFrame HeroNavButtonSoulOff\nwait 1.5\n",
         "tapFrame SelectCardItemCheckBoxEmpty\nwait 0.3\n",
         {"ZTSprite", "", "SelectCardItemCheckBoxFull", "SoulLayer"},
         {kToFriends, {"own-tab", "tapFrame HeroNavButtonHeroOff\nwait 1.5\n", {"HeroLayer"}, kHomeOn}},
         "back button: the soul page has none",
         "tapFrame SoulButtonOff\nwait 1\n",
         "blocks/unite"},
        {"TeamPicker",
         {},
         "",
         "tap 128 153\nwait 1.5\n",
         // Sorted by time first, as the team picker's own run does: unsorted, 杨戬 stands under the tool bar.
         "tapFrame ButtonBrownOrderOff\nwait 0.3\ntapFrame FilterTimeOff\nwait 1\n"
         "tapText 杨戬\nwait 0.3\ntapText 玄门道童\nwait 0.3\n",
         {"BottomToolsBar", "", "", "SelectRoleCard"},
         {{"back", kBack, {"MainLayer"}, ""}},
         "bottom tab: the picker's tool bar stands in the bottom bar's place; own tabs: the picker has none",
         "tapFrame SelectCardToolBarButtonOff\nwait 1\n",
         "card/change"},
        // The treasures a treasure eats; the list's second page asked for with one ticked.
        {"ItemPicker",
         {"rich_player"},
         "",
         "tapFrame MainUpgradeButton\nwait 1\ntapFrame HeroUpgradeNav3Off\nwait 1\n"
         "tapFrame SelectStrengthenBtnOff\nwait 1.5\ntapText 打神鞭+1\nwait 1\n"
         "tapFrame SelectWeaponBtnOff\nwait 1.5\n",
         "tapText 乾坤圈\nwait 0.3\n",
         {"ZTSprite", "", "SelectCardItemCheckBoxFull", "SelectItemCard"},
         {{"back", kBack, {"StrengthenLayer"}, kHomeOff}},
         "bottom tab: the picker hides the bottom bar; own tabs: the picker has none",
         "tap 306 281\nwait 1\n",
         "list/eatweaponlist",
         2},
        // The treasures' second page; a treasure of it given to a card in the card picker.
        {"Bag",
         {},
         "",
         "tapFrame MainBoxButton\nwait 1.5\ntapFrame BagNavWeaponOff\nwait 1.5\n",
         "tap 306 281\nwait 1.5\n",
         {"ZTLabelTTF", "页码: 2/2", "", "WeaponLayer"},
         {kToFriends, {"own-tab", "tapFrame BagNavZhenfaOff\nwait 1.5\n", {"ZhenfaLayer"}, kHomeOn}},
         "back button: the bag has none",
         "tap 55 190\nwait 0.5\ntapFrame MViewButtonEquipOff\nwait 1.5\ntapText 玄门道童\nwait 1\n",
         "weapon/change"},
        // The stage chosen: its fight check passed, the friend picker holds it.
        {"TrialFriend",
         {},
         "",
         kStageFight,
         "tapText 西岐城外·一\nwait 1.5\n",
         {"AssistingFriendLayer"},
         {{"bottom-tab", "tapFrame MainBottomCampOff\nwait 1\n", {"MainLayer"}, ""},
          {"back", kBack, {"TrialSubLayer"}, kHomeOff}},
         "own tabs: the friend picker has none (its skip goes on to the line-up)",
         "tapText 云中子\nwait 1\n",
         "pve/setfriend"},
        {"TrialLineUp",
         {},
         "",
         kStageFight + "tapText 西岐城外·一\nwait 1.5\ntapText 云中子\nwait 1.5\n",
         "drag 80 180 160 180\nwait 0.8\n",
         {"LineUpLayer"},
         {{"bottom-tab", "tapFrame MainBottomCampOff\nwait 1\n", {"MainLayer"}, ""},
          {"back", kBack, {"AssistingFriendLayer"}, kHomeOff}},
         "own tabs: the line-up has none",
         "tapFrame PveLineUpStartButtonOff\nwait 1\n",
         "BeforeFight/checkpve",
         3},
        // A member place of the PvP team given in the picker (the same card
        // each round: in, out, in); the last round's change expires.
        {"PvpTeam",
         {"pvp_team"},
         "",
         "tapFrame MainBottomPvpOff\nwait 1.5\ntapFrame PvpListBuZhenOff\nwait 1.5\n",
         "tap 128 232\nwait 1.5\ntapText 玄门道童\nwait 0.3\ntapFrame SelectCardToolBarButtonOff\nwait 1.5\n",
         {"PvpTeamLayer"},
         {{"bottom-tab", "tapFrame MainBottomCampOff\nwait 1\n", {"MainLayer"}, ""},
          {"own-tab", "tapFrame PvpListFengLuOff\nwait 1.5\n", {"SalaryLayer"}, kHomeOff}},
         "back button: the team page has none",
         "tap 128 232\nwait 1.5\ntapText 玄门道童\nwait 0.3\ntapFrame SelectCardToolBarButtonOff\nwait 1\n",
         "pvp/change",
         3},
        // A PvP start sends nothing of the line-up's own: the battle it hands
        // over to asks for the fight, and that call expires.
        {"PvpLineUp",
         {"pvp_fighter"},
         "",
         "tapFrame MainBottomPvpOff\nwait 1.5\ntapFrame ButtonPVPOff\nwait 1.5\n",
         "drag 80 180 160 180\nwait 0.8\n",
         {"LineUpLayer"},
         {{"bottom-tab", "tapFrame MainBottomCampOff\nwait 1\n", {"MainLayer"}, ""},
          {"back", kBack, {"PvpListLayer"}, kHomeOff}},
         "own tabs: the line-up has none",
         "tapFrame PveLineUpStartButtonOff\nwait 3\n",
         "pk/do"},
        // Two cards offered from the picker; the offer of the round expires.
        {"Rebirth",
         {},
         "",
         kHubDragged + "tapFrame AdventureRebornOff\nwait 2\n",
         "tapFrame RebornBtnPsychic01\nwait 1.5\ntap 80 250\nwait 0.3\ntap 150 250\nwait 0.3\n"
         "tapFrame ConfirmButtonOff\nwait 1.5\n",
         {"MiniCard", "", "", "RebornLayer"},
         {kToFriends, {"own-tab", "tapFrame AdventureCallOff\nwait 2\n", {"CallingLayer"}, kHomeOff}},
         "back button: the rebirth page has none",
         "tapFrame RebornBtnPsychic01\nwait 1\n",
         "card/toReborn"},
        {"Calling",
         {},
         "",
         kHubDragged + "tapFrame AdventureCallOff\nwait 2\n",
         "tapFrame CallingCardTip\nwait 1.5\ntap 72 358\nwait 0.3\ntapFrame ConfirmButtonOff\nwait 1\n",
         {"FileMan", "", "", "CallingLayer"},
         {kToFriends, {"own-tab", "tapFrame AdventureRebornOff\nwait 2\n", {"RebornLayer"}, kHomeOff}},
         "back button: the calling page has none",
         "tapFrame BtnCallingOff\nwait 1\n",
         "activity/call"},
        // The catch of the first round waits to be eaten or packed: each visit
        // opens its dialog at once.
        {"Fishing",
         {},
         kHub + "tapFrame AdventureFishOff\nwait 2\ntapFrame BtnFisherOff\nwait 2.5\n" + kHomeOff,
         kHub + "tapFrame AdventureFishOff\nwait 2\n",
         "",
         {"ZTLabelTTF", "吃", "", "FisherLayer"},
         {kToFriends, {"own-tab", "tapFrame AdventureNvwaOff\nwait 2\n", {"NvwaLayer"}, kHomeOff}},
         "back button: the fishing page has none",
         "tapText 吃\nwait 1\n",
         "activity/eatfish"},
        // A draw for trial points (300 of the 1200) and its reveal closed.
        {"Lottery",
         {},
         "",
         "tapFrame MainBottomShopOff\nwait 1.5\n",
         "tapFrame ShopLottery1Off\nwait 4\ntapFrame LotteryBookClose\nwait 0.5\n",
         {"ShopLayer"},
         {{"bottom-tab", "tapFrame MainBottomCampOff\nwait 1\n", {"MainLayer"}, ""},
          {"own-tab", "tapFrame ShopNavItems\nwait 1.5\n", {"ShopItemsLayer"}, kHomeOff}},
         "back button: the lottery has none",
         "tapFrame ShopLottery1Off\nwait 1\n",
         "lottery/byPveScore",
         3},
        // Energy bought (10 of the 50 spirit stones) and left as its toast goes.
        {"Shop",
         {},
         "",
         "tapFrame MainBottomShopOff\nwait 1.5\ntapFrame ShopNavItems\nwait 1.5\ndrag 160 420 160 200\nwait 1.5\n",
         "tap 276 235\nwait 2\n",
         {"ShopItemsLayer"},
         {{"bottom-tab", "tapFrame MainBottomCampOff\nwait 1\n", {"MainLayer"}, ""},
          {"own-tab", "tapFrame ShopNavDeal\nwait 1.5\n", {"ShopDealLayer"}, kHomeOff}},
         "back button: the shop has none",
         "tap 276 235\nwait 1\n",
         "shop/buyitem",
         3},
        // An offer for silver exchanged (three in stock) and left as its toast goes.
        {"Exchange",
         {"rich_player"},
         "",
         "tapFrame MainBottomShopOff\nwait 1.5\ntapFrame ShopNavDeal\nwait 1.5\n",
         "tap 276 163\nwait 2\n",
         {"ShopDealLayer"},
         {{"bottom-tab", "tapFrame MainBottomCampOff\nwait 1\n", {"MainLayer"}, ""},
          {"own-tab", "tapFrame ShopNavBuy\nwait 1.5\n", {"ShopBuyLayer"}, kHomeOff}},
         "back button: the exchange has none",
         "tap 276 163\nwait 1\n",
         "shop/buylimit",
         3},
        // A pack paid through the channel kit and left as its toast goes.
        {"Recharge",
         {},
         "",
         "tapFrame MainBottomShopOff\nwait 1.5\ntapFrame ShopNavBuy\nwait 1.5\n",
         "tap 276 403\nwait 3\n",
         {"ShopBuyLayer"},
         {{"bottom-tab", "tapFrame MainBottomCampOff\nwait 1\n", {"MainLayer"}, ""},
          {"own-tab", "tapFrame ShopNavDeal\nwait 1.5\n", {"ShopDealLayer"}, kHomeOff}},
         "back button: the recharge page has none",
         "tap 276 403\nwait 1\n",
         "api/qrtrade",
         3},
        // A friend's panel opened and closed; its first line sends energy.
        {"Friends",
         {},
         "",
         "tapFrame MainBottomFriendOff\nwait 1.5\n",
         "tap 265 202\nwait 1\ntapFrame CloseButtonCircle\nwait 0.5\n",
         {"FriendLayer"},
         {{"bottom-tab", "tapFrame MainBottomCampOff\nwait 1\n", {"MainLayer"}, ""},
          {"own-tab", "tapFrame FriendNavEnemyOff\nwait 1.5\n", {"EnemyLayer"}, kHomeOff}},
         "back button: the friend list has none",
         "tap 265 202\nwait 1\ntap 160 217\nwait 1\n",
         "friend/seenergy"},
        // A reply to a friend's letter written and its composer closed; the last one sent.
        {"Mail",
         {"new_mail"},
         "",
         "tapFrame MainEmailOff\nwait 1.5\n",
         "tapFrame MessageButtonRetOff\nwait 1\ntapText 仙友～近日可好！\nwait 0.3\ntext 改日再叙\nwait 0.3\n"
         "tapFrame CloseButtonOff\nwait 0.5\n",
         {"MessageLayer"},
         {kToFriends,
          {"own-tab", "tapFrame MessageNavSysOff\nwait 1.5\n", {"ZTSprite", "", "MessageNavSysOn"}, kHomeOn}},
         "back button: the mailbox has none",
         "tapFrame MessageButtonRetOff\nwait 1\ntapText 仙友～近日可好！\nwait 0.3\ntext 改日再叙\nwait 0.3\n"
         "tapFrame sendButtonOff\nwait 1\n",
         "friend/msg"},
        // The music switched (off, on, off): the switches are kept on the device.
        {"Settings",
         {},
         "",
         "tapFrame MainHelpButton\nwait 1\ndrag 160 400 160 120 0.5\nwait 1\ntapFrame HelpMainListSetting\nwait 1\n",
         "tap 220 161\nwait 0.5\n",
         {"HelpSettingLayer"},
         {kToFriends, {"back", kBack, {"HelpMainLayer"}, kHomeOn}},
         "own tabs: the settings page has none; login expiring: the page sends no call",
         "",
         ""},
    };
}

// The row as a script: login; `once`; each exit in turn (the way in, the
// choices, a mark of them, the exit, a mark of where it led, home); then the
// way in and the choices once more and the expiring call, its alert confirmed.
std::string leaveScript(const LeaveRow& row) {
    std::string script = loginScript(false, false) + "wait 1\n" + row.once;
    auto round = [&](const std::string& name) {
        script += row.in + row.choices + "mark " + name + "-chosen\nwait 0.1\n";
    };
    for (const LeaveExit& exit : row.exits) {
        round(exit.name);
        script += exit.steps + "mark " + exit.name + "\nwait 0.1\n" + exit.home;
    }
    if (!row.expirePath.empty()) {
        round("expire");
        script += row.expireSteps + "mark expired\nwait 0.1\n";
        script += "tapFrame ConfirmButtonOff\nwait 1\nmark login-again\nwait 0.1\n";
    }
    return script;
}

class LeaveMidChoiceTest : public ClientRunTest, public ::testing::WithParamInterface<LeaveRow> {
protected:
    bool showsSeen(const std::string& mark, const LeaveSeen& seen) const {
        auto matches = [&](const nlohmann::json& node) {
            return node.value("class", "") == seen.className &&
                   (seen.text.empty() || node.value("text", "") == seen.text) &&
                   (seen.frame.empty() || node.value("frame", "") == seen.frame);
        };
        return findNode(tree(mark), [&](const nlohmann::json& node) {
                   if (seen.inside.empty()) return matches(node);
                   return node.value("class", "") == seen.inside && findNode(node, matches) != nullptr;
               }) != nullptr;
    }
};

TEST_P(LeaveMidChoiceTest, EveryWayOutWithTheChoicesMadeLeavesTheClientRunning) {
    const LeaveRow& row = GetParam();
    // Each way out is taken, or the row says why the screen has it not.
    const std::pair<std::string, std::string> kinds[] = {
        {"bottom-tab", "bottom tab:"}, {"own-tab", "own tabs:"}, {"back", "back button:"}};
    for (const auto& kind : kinds) {
        const bool taken = std::any_of(row.exits.begin(), row.exits.end(),
                                       [&](const LeaveExit& exit) { return exit.name == kind.first; });
        EXPECT_NE(taken, row.leftOut.find(kind.second) != std::string::npos) << kind.first;
    }
    EXPECT_NE(row.expirePath.empty(), row.leftOut.find("login expiring:") == std::string::npos);
    prepare(row.variants);
    if (!row.expirePath.empty()) {
        if (row.expireAfter > 0) {
            ASSERT_TRUE(server_.control({{"path", row.expirePath}, {"mode", "ok"}, {"count", row.expireAfter}}));
        }
        ASSERT_TRUE(server_.control({{"path", row.expirePath}, {"mode", "sys0001"}}));
    }
    const ClientRun result = run(leaveScript(row));
    keepShots("leave-shots", row.name);
    // The client went on to the end, and the engine refused no change to a screen that had left.
    ASSERT_TRUE(result.status == 0 && result.output.find("taken off the stage") == std::string::npos)
        << "status " << result.status << "\n"
        << result.output;

    for (const LeaveExit& exit : row.exits) {
        EXPECT_TRUE(showsSeen(exit.name + "-chosen", row.holds))
            << exit.name << ": " << tree(exit.name + "-chosen").dump(1);
        EXPECT_TRUE(showsSeen(exit.name, exit.shows)) << exit.name << ": " << tree(exit.name).dump(1);
    }
    if (row.expirePath.empty()) return;
    EXPECT_TRUE(showsSeen("expire-chosen", row.holds)) << tree("expire-chosen").dump(1);
    EXPECT_EQ(requestsOf(row.expirePath).size(), std::size_t(row.expireAfter) + 1) << "the expiring call went once";
    EXPECT_TRUE(shows("expired", "ZTLabelTTF", kExpiredText)) << tree("expired").dump(1);
    EXPECT_TRUE(shows("login-again", "LoginOrRegLayer")) << tree("login-again").dump(1);
}

INSTANTIATE_TEST_SUITE_P(Screens, LeaveMidChoiceTest, ::testing::ValuesIn(leaveRows()),
                         [](const ::testing::TestParamInfo<LeaveRow>& row) { return row.param.name; });

}  // namespace
