// The tour: one headless run of the client per phone screen against the
// stand-in server that, after the login of the fixture player (of level 20,
// with news waiting), opens every screen of the root scene's table that this
// player reaches by taps, the way a player reaches it (the bottom bar, the home buttons and card strip, the tab
// bars, the return buttons, the rows that lead deeper) and the pop-ups on the
// way (the sort pop-up, the item and card views, the maid, the announcement
// page, the news notifier), with a mark at each. Each mark's scene tree shows
// the screen expected and no "not built yet" layer; the screenshots are kept
// for a person to look at. No battle runs: the line-up is the end of the
// fight road.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// One stop of the tour: the script that gets there from the stop before, the
// mark, and the class its scene tree must show.
struct TourStop {
    std::string steps;
    std::string mark;
    std::string shows;
};

// Waits: a list screen gets its reply within 1.5 s; a screen that asks
// nothing is up at once; a pop-up needs a few frames.
const std::string kTourList = "wait 1.5\n";
const std::string kTourScreen = "wait 0.6\n";
const std::string kTourPopUp = "wait 0.4\n";
// The tab tapped last stays lit, the home tab too while screens opened from home show.
const std::string kTourHome = "tapFrame MainBottomCampOn\n" + kTourScreen;
const std::string kTourHomeTab = "tapFrame MainBottomCampOff\n" + kTourScreen;
const std::string kTourBack = "tapFrame CommonReturnButtonOff\n";

std::vector<TourStop> tourStops() {
    return {
        // Home; the ticker's first poll brings the message news.
        {"wait 1\n", "home", "MainLayer"},
        // The card strip: the master's place and a member's.
        {"tap 62 153\n" + kTourList, "pve-master", "SelectRoleCard"},
        {kTourBack + kTourScreen + "tap 128 153\n" + kTourList, "pve-slave", "SelectRoleCard"},
        // The barracks and its tabs.
        {kTourBack + kTourScreen + "tapFrame MainHeroButton\n" + kTourList, "barracks", "HeroLayer"},
        {"tap 55 215\n" + kTourPopUp, "big-card", "BigCard"},
        {"tapText 关闭\n" + kTourPopUp + "tapFrame ButtonOrderOff\n" + kTourPopUp, "barracks-sort", "Filter"},
        {"tapFrame FilterTimeOff\n" + kTourList, "barracks-sorted", "HeroLayer"},
        {"tapFrame HeroNavButtonSaleOff\n" + kTourList, "sale", "SaleLayer"},
        {"tapFrame HeroNavButtonZeroOff\n" + kTourList, "zero", "ZeroLayer"},
        {"tapFrame HeroNavButtonSoulOff\n" + kTourList, "soul", "SoulLayer"},
        // Home again; the message news of the ticker's poll waits on the top bar, and its notifier opens the mailbox.
        {"tapFrame HeroNavButtonHeroOff\n" + kTourList + kTourHomeTab, "home-news", "WingSaber"},
        {"tap 206 50\n" + kTourList, "news-mail", "MessageLayer"},
        // Cultivation: level-up, evolution, the three strengthenings, their pickers.
        {kTourHome + "tapFrame MainUpgradeButton\n" + kTourScreen, "upgrade", "UpgradeLayer"},
        {"tapFrame HeroUpgradeSelectButtonOff\n" + kTourList, "upgrade-picker", "SelectRoleCard"},
        {"tapText 青锋剑客\n" + kTourScreen, "upgrade-master", "UpgradeLayer"},
        {"tapFrame HeroUpgradeSelectSlaveButtonOff\n" + kTourList, "upgrade-food-picker", "SelectRoleCard"},
        {kTourBack + kTourScreen + "tapFrame HeroUpgradeNav2Off\n" + kTourScreen, "evolve", "EvolveLayer"},
        {"tapFrame HeroEvolveSelectBtnOff\n" + kTourList, "evolve-picker", "SelectRoleCard"},
        {kTourBack + kTourScreen + "tapFrame HeroUpgradeNav3Off\n" + kTourScreen, "strengthen-treasure",
         "StrengthenLayer"},
        {"tapFrame SelectStrengthenBtnOff\n" + kTourList, "treasure-picker", "SelectItemCard"},
        {"tapText 打神鞭+1\n" + kTourScreen, "treasure-chosen", "StrengthenLayer"},
        {"tapFrame SelectWeaponBtnOff\n" + kTourList, "treasure-food-picker", "SelectItemCard"},
        {kTourBack + kTourScreen + "tapFrame HeroUpgradeNav4Off\n" + kTourScreen, "strengthen-formation",
         "StrengthenLayer"},
        {"tapFrame SelectZhenfaBtnOff\n" + kTourList, "formation-picker", "SelectItemCard"},
        {"tapText 九曲黄河阵+1\n" + kTourScreen + "tapFrame SelectUsedZhenfaBtnOff\n" + kTourList,
         "formation-food-picker", "SelectItemCard"},
        {kTourBack + kTourScreen + "tapFrame HeroUpgradeNav5Off\n" + kTourScreen, "strengthen-skill",
         "StrengthenLayer"},
        {"tapFrame SelectSkillBtnOff\n" + kTourList, "skill-picker", "SelectItemCard"},
        {"tapText 青锋斩\n" + kTourScreen + "tapFrame SelectUsedSkillBtnOff\n" + kTourList, "skill-food-picker",
         "SelectItemCard"},
        {kTourBack + kTourScreen + kTourHome + "tapFrame MainChangeButton\n" + kTourScreen, "home-strengthen",
         "StrengthenLayer"},
        // The bag's five pages.
        {kTourHome + "tapFrame MainBoxButton\n" + kTourList, "bag-goods", "PackageLayer"},
        {"tapFrame BagNavWeaponOff\n" + kTourList, "bag-treasures", "WeaponLayer"},
        // The first treasure is on a card, the second formation on none.
        {"tap 55 190\n" + kTourPopUp, "treasure-view", "OtherCard"},
        {"tapFrame MViewButtonChangeOff\n" + kTourList, "treasure-equip-picker", "SelectRoleCard"},
        {kTourBack + kTourList + "tapFrame BagNavZhenfaOff\n" + kTourList, "bag-formations", "ZhenfaLayer"},
        {"tap 55 276\n" + kTourPopUp, "formation-view", "OtherCard"},
        {"tapFrame MViewButtonEquipOff\n" + kTourList, "formation-equip-picker", "SelectRoleCard"},
        {kTourBack + kTourList, "formation-equip-return", "ZhenfaLayer"},
        {"tapFrame BagNavSkillOff\n" + kTourList, "bag-skills", "SkillLayer"},
        {"tapFrame BagNavItemOff\n" + kTourList, "bag-items", "ItemLayer"},
        // The help menu, its albums, the announcement page and the settings.
        {kTourHome + "tapFrame MainHelpButton\n" + kTourScreen, "help", "HelpMainLayer"},
        {"tapFrame HelpMainListCards\n" + kTourScreen, "help-cards", "HelpCardsLayer"},
        {"tapFrame HelpCardsJob7off\n" + kTourScreen, "help-class", "HelpCardsSubLayer"},
        {kTourBack + kTourScreen + kTourBack + kTourScreen + "tapFrame HelpMainListWeapons\n" + kTourScreen,
         "help-treasures", "HelpWeaponsLayer"},
        {kTourBack + kTourScreen + "tapFrame HelpMainListZhenfas\n" + kTourScreen, "help-formations",
         "HelpZhenFasLayer"},
        {kTourBack + kTourScreen + "drag 160 400 160 120 0.5\nwait 0.8\ntapFrame HelpMainListItems\n" + kTourList,
         "help-items", "HelpItemsLayer"},
        {kTourBack + kTourScreen + "drag 160 400 160 120 0.5\nwait 0.8\ntapFrame HelpMainListAD\n" + kTourScreen,
         "notice", "Notice"},
        {"tapFrame ConfirmButtonOff\n" + kTourPopUp + "tapFrame HelpMainListSetting\n" + kTourScreen, "help-settings",
         "HelpSettingLayer"},
        // The mailbox and its tabs.
        {kTourHome + "tapFrame MainEmailOff\n" + kTourList, "mail", "MessageLayer"},
        {"tapFrame MessageNavSysOff\n" + kTourList, "mail-system", "MessageLayer"},
        {"tapFrame MessageNavFightOff\n" + kTourList, "mail-battle", "MessageLayer"},
        {"tapFrame MessageNavFriendOff\n" + kTourList, "mail-friend", "MessageLayer"},
        // The trials: the groups by mode, the stages, the maid, the assisting friend, the line-up.
        {"tapFrame MainBottomTrialOff\n" + kTourScreen, "trials", "TrialLayer"},
        {"tapFrame TrialNavHardOff\n" + kTourScreen, "trials-hard", "TrialLayer"},
        {"tapFrame TrialNavNormalOff\n" + kTourScreen, "trials-normal", "TrialLayer"},
        {"tapText 西岐城外\n" + kTourList, "stages", "TrialSubLayer"},
        {kTourBack + kTourScreen, "trials-return", "TrialLayer"},
        {"tapText 西岐城外\n" + kTourList + "tapText 西岐城外·二\n" + kTourScreen + kTourPopUp, "stage-maid",
         "TipMaid"},
        {"tap 300 30\n" + kTourPopUp + "tapText 西岐城外·一\n" + kTourList, "assisting-friend", "AssistingFriendLayer"},
        {"tapText 云中子\n" + kTourScreen, "lineup", "LineUpLayer"},
        {kTourBack + kTourList, "lineup-return", "AssistingFriendLayer"},
        {"tapFrame MainBottomTrialOn\n" + kTourList + "tapFrame TrialNavHellOff\n" + kTourList, "activities",
         "TrialActivityLayer"},
        {"tapText 周营试炼\n" + kTourScreen, "activity-stages", "TrialActivitySubLayer"},
        // The ladder, its team page and pickers, the salary, the line-up of a ladder fight.
        {"tapFrame MainBottomPvpOff\n" + kTourList, "ladder", "PvpListLayer"},
        {"tapFrame PvpListBuZhenOff\n" + kTourList, "pvp-team", "PvpTeamLayer"},
        {"tap 62 232\n" + kTourList, "pvp-master", "SelectRoleCard"},
        {kTourBack + kTourList + "tap 128 232\n" + kTourList, "pvp-slave", "SelectRoleCard"},
        {kTourBack + kTourList + "tapFrame PvpListFengLuOff\n" + kTourList, "salary", "SalaryLayer"},
        {"tapFrame PvpListYunXuBangOff\n" + kTourList + "tapFrame ButtonPVPOff\n" + kTourScreen, "pvp-lineup",
         "LineUpLayer"},
        // The adventure hub.
        {"tapFrame MainBottomLotteryOff\n" + kTourList, "adventure", "AdventureLayer"},
        // Friends, enemies, requests.
        {"tapFrame MainBottomFriendOff\n" + kTourList, "friends", "FriendLayer"},
        {"tapFrame FriendNavEnemyOff\n" + kTourList, "enemies", "EnemyLayer"},
        {"tapFrame FriendNavAddOff\n" + kTourList, "friend-requests", "FriendAddLayer"},
        // The shop's four pages.
        {"tapFrame MainBottomShopOff\n" + kTourList, "shop", "ShopLayer"},
        {"tapFrame ShopNavItems\n" + kTourList, "shop-items", "ShopItemsLayer"},
        {"tapFrame ShopNavDeal\n" + kTourList, "shop-deal", "ShopDealLayer"},
        {"tapFrame ShopNavBuy\n" + kTourList, "shop-recharge", "ShopBuyLayer"},
        // Home again, where the message news waits; its notifier opens the mailbox.
        {kTourHomeTab + "wait 1\n", "home-again", "MainLayer"},
    };
}

std::string tourScript() {
    std::string script = loginScript(false, false);
    for (const TourStop& stop : tourStops()) script += stop.steps + "mark " + stop.mark + "\nwait 0.1\n";
    return script;
}

void tourCount(const nlohmann::json& node, const std::string& className, int& count) {
    if (!node.is_object()) return;
    if (node.value("class", "") == className) ++count;
    if (node.contains("children")) {
        for (const nlohmann::json& child : node["children"]) tourCount(child, className, count);
    }
}

class TourRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    int countOf(const std::string& mark, const std::string& className) const {
        int count = 0;
        tourCount(tree(mark), className, count);
        return count;
    }
};

TEST_P(TourRunTest, EveryScreenOfTheTableAndThePopUpsOnTheWay) {
    const std::string device = GetParam();
    prepare({"pvp_team", "radio_news"});
    const ClientRun result = run(tourScript(), device);
    keepShots("tour-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    for (const TourStop& stop : tourStops()) {
        EXPECT_TRUE(shows(stop.mark, stop.shows)) << stop.mark << ": " << tree(stop.mark).dump(1);
        EXPECT_FALSE(shows(stop.mark, "NotBuiltLayer")) << stop.mark;
    }
    EXPECT_LT(countOf("news-mail", "WingSaber"), countOf("home-news", "WingSaber")) << "the message notifier is gone";
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, TourRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
