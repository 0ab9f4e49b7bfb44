// The sprite memory policy against the packaged placeholder sheets and
// animation lists: what each operation keeps, the tabs' drop sets through the
// root scene, and what dropping leaves alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/support/ZTArray.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/entry/RootLayer.h"
#include "game/shell/ScreenServices.h"
#include "game/entry/SpriteManager.h"
#include "tests/game/foundation/ui/OverlayFixture.h"

namespace {

using Names = std::set<std::string>;

// These sixteen sheets are the shared base of the tab expectations below, which add their own
// names with with() or insert(). The battle and login expectations are spelled out separately,
// because those operations keep only part of this set.
const Names kCoreSheets = {"Loading_AniSheet.plist",        "BSICardFrameSprite_Sheet.plist",
                           "CommonBar_Sheet.plist",         "Common_Sheet.plist",
                           "ItemsSprite_Sheet.plist",       "List_Sheet.plist",
                           "MCardFrameSprite_Sheet.plist",  "SmallWeaponSprite_Sheet.plist",
                           "SmallZhenfaSprite_Sheet.plist", "Teacher_Sheet.plist",
                           "New_AniSheet.plist",            "Money_AniSheet.plist",
                           "FAQ_AniSheet.plist",            "CommonLight_Sheet.plist",
                           "Tip_Sheet.plist",               "TipTitle_Sheet.plist"};
// The animations the tabs keep, by the names the screens fetch them with.
const Names kCoreAnimations = {"ZLoading", "SLoading", "NewEnd",       "NewWait",     "NewEnter",    "MoneyNor",
                               "MoneyPro", "FAQ",      "CommonLightA", "ShopVipBtnWait", "TipMaidWait", "TipMaidWaitB"};

Names with(const Names& base, std::initializer_list<const char*> more) {
    Names out = base;
    out.insert(more.begin(), more.end());
    return out;
}

// Cuts the last six characters, the length of ".plist", so "FAQ.plist" becomes "FAQ", the name its
// animation is looked up by. The suffix is not checked, so pass only file names that end in it.
std::string stem(const std::string& plist) { return plist.substr(0, plist.size() - 6); }

// Every sheet and animation list of both sets, as screens and battles load them.
void loadEverything() {
    // Tests call this again before each release they want to measure, since the previous release
    // has already emptied part of the caches and a keep list can only be proved against full ones.
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    for (const auto* list : {&SpriteManager::screenSheets(), &SpriteManager::battleSheets()}) {
        for (const std::string& sheet : *list) frames->addSpriteFramesWithFile(sheet);
    }
    ZTAnimationCache* animations = ZTAnimationCache::sharedAnimationCache();
    for (const auto* list : {&SpriteManager::screenAnimations(), &SpriteManager::battleAnimations()}) {
        for (const std::string& plist : *list) animations->addAnimationsWithFile(plist);
    }
}

// Reads the frame cache itself, not a record held by the manager, and covers sheets from outside
// the two fixed sets as well. An equality check on the result therefore fails both when a kept
// sheet is gone and when an unexpected one is still loaded. Turning the list into a set removes
// load order from the comparison.
Names managerSheets() {
    const auto& loaded = ZTSpriteFrameCache::sharedSpriteFrameCache()->loadedFilenames();
    return Names(loaded.begin(), loaded.end());
}

// The animations of both sets still in the cache.
Names loadedAnimations() {
    // The cache is asked name by name, so only animations from the two fixed lists can show up
    // here; one loaded from any other list goes unnoticed. Results are stems without ".plist",
    // matching the form of kCoreAnimations.
    Names out;
    for (const auto* list : {&SpriteManager::screenAnimations(), &SpriteManager::battleAnimations()}) {
        for (const std::string& plist : *list) {
            if (ZTAnimationCache::sharedAnimationCache()->animationByName(stem(plist))) out.insert(stem(plist));
        }
    }
    return out;
}

// Both caches are shared by the whole process, so this fixture empties them before and after each
// test. Without that, sheets left by one test would show up in the exact set comparisons of the
// next.
class SpriteManagerTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        ZTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        ZTAnimationCache::purgeSharedAnimationCache();
    }
    void TearDown() override {
        // An empty scene takes over first, and the two frames let the director complete the
        // switch, so the tested scene is no longer running when the caches are emptied. The base
        // fixture is torn down last because its director is still needed here.
        director_->replaceScene(ZTScene::node());
        stepFrames(2);
        ZTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        ZTAnimationCache::purgeSharedAnimationCache();
        OverlayTest::TearDown();
    }
};

TEST_F(SpriteManagerTest, ThePackageHoldsEveryNameOfBothSets) {
    EXPECT_EQ(SpriteManager::screenSheets().size(), 66u);
    EXPECT_EQ(SpriteManager::battleSheets().size(), 33u);
    EXPECT_EQ(SpriteManager::screenAnimations().size(), 56u);
    EXPECT_EQ(SpriteManager::battleAnimations().size(), 65u);
    loadEverything();
    // The totals are the sums of the list sizes, 66 + 33 = 99 sheets and 56 + 65 = 121 animations.
    // They come out only if each file loads and no name occurs twice, within a set or across both.
    // For animations, each list must also register one under its own stem.
    EXPECT_EQ(managerSheets().size(), 99u);
    EXPECT_EQ(loadedAnimations().size(), 121u);
}

TEST_F(SpriteManagerTest, EachOperationKeepsExactlyItsList) {
    using Op = void (SpriteManager::*)();
    // Set copies of the manager's lists, so the expected results for battles and result screens
    // follow those lists, while the tabs and login are compared with names written out here.
    const Names battleSheets(SpriteManager::battleSheets().begin(), SpriteManager::battleSheets().end());
    const Names screenSheets(SpriteManager::screenSheets().begin(), SpriteManager::screenSheets().end());
    Names screenAnimations, battleAnimations;
    for (const std::string& n : SpriteManager::screenAnimations()) screenAnimations.insert(stem(n));
    for (const std::string& n : SpriteManager::battleAnimations()) battleAnimations.insert(stem(n));
    // Ten of the sixteen core sheets stay for a battle; the list, money, FAQ, light and two tip
    // sheets go. With the 33 battle sheets added, 43 are expected.
    Names fightSheets = {"Loading_AniSheet.plist",       "BSICardFrameSprite_Sheet.plist", "CommonBar_Sheet.plist",
                         "Common_Sheet.plist",           "ItemsSprite_Sheet.plist",        "MCardFrameSprite_Sheet.plist",
                         "SmallWeaponSprite_Sheet.plist", "SmallZhenfaSprite_Sheet.plist", "Teacher_Sheet.plist",
                         "New_AniSheet.plist"};
    fightSheets.insert(battleSheets.begin(), battleSheets.end());
    Names fightAnimations = {"ZLoading", "SLoading", "NewEnd", "NewWait", "NewEnter"};
    fightAnimations.insert(battleAnimations.begin(), battleAnimations.end());
    // The whole screen set stays, plus three sheets of the battle set: 66 + 3 = 69. On the
    // animation side no battle list survives, so that case expects the screen animations alone.
    Names fightEndSheets = screenSheets;
    fightEndSheets.insert({"FightEndLayerSprite_EffectSheet.plist", "FightSprite_FightSheet.plist",
                           "PvpEndSprite_Sheet.plist"});

    // One row per operation: the label for failure messages, the member function to call, and the
    // exact contents both caches must have afterwards.
    struct Case {
        const char* what;
        Op op;
        Names sheets;
        Names animations;
    };
    // Row order does not matter, as the caches are refilled for each one. Home, for example,
    // expects the 16 core sheets plus 2 of its own, 18 in all. The last row's empty sets mean that
    // nothing at all may remain in the frame cache.
    const Case cases[] = {
        {"home", &SpriteManager::releaseSpriteExcludeMainLayer,
         with(kCoreSheets, {"MainLayer_Sheet.plist", "Notice_Sheet.plist"}), kCoreAnimations},
        {"trials", &SpriteManager::releaseSpriteExcludeTrialLayer,
         with(kCoreSheets, {"PveLineUpSprite_PveLineUpSheet.plist", "TitleSprite_Sheet.plist", "TrialSprite_Sheet.plist",
                            "RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist"}),
         kCoreAnimations},
        {"adventure", &SpriteManager::releaseSpriteExcludeAdventureLayer,
         with(kCoreSheets, {"Adventure_Sheet.plist", "CallingFire_Sheet.plist", "CallingMan_Sheet.plist",
                            "Calling_Sheet.plist", "FisherMan_Sheet.plist", "FisherWater_Sheet.plist",
                            "Fisher_Sheet.plist", "NvwaCome_Sheet.plist", "Nvwa_Sheet.plist", "TaskSprite_Sheet.plist",
                            "Reborn_Sheet.plist", "RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist",
                            "RegSelRoleZ_Sheet.plist"}),
         with(kCoreAnimations, {"CallingFire", "CallingMan", "FishMan", "FishWater", "NvwaCome", "RebornAmazing",
                                "RebornBtnDo", "RebornBtnPsychic", "RebornMan", "RebornSweat"})},
        {"before a battle", &SpriteManager::releaseSpriteExcludeFightLayer, fightSheets, fightAnimations},
        {"a result screen", &SpriteManager::releaseSpriteExcludeFightEndLayer, fightEndSheets, screenAnimations},
        {"the battle set", &SpriteManager::releaseFightAllSprite, screenSheets, screenAnimations},
        {"login", &SpriteManager::releaseSpriteExcludeLoginLayer,
         {"Loading_AniSheet.plist", "Common_Sheet.plist", "Welcome_Sheet.plist", "New_AniSheet.plist",
          "FAQ_AniSheet.plist", "CommonLight_Sheet.plist", "PassPort_Sheet.plist"},
         {"ZLoading", "SLoading", "NewEnd", "NewWait", "NewEnter", "FAQ", "CommonLightA", "ShopVipBtnWait",
          "TipMaidWait", "TipMaidWaitB"}},
        {"everything", &SpriteManager::releaseAllSprite, {}, {}},
    };
    SpriteManager* manager = SpriteManager::sharedSpriteManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for each row: after "home" only 18 sheets are left, so "trials" would lack
        // TrialSprite_Sheet.plist and fail although its operation had dropped nothing wrongly.
        loadEverything();
        (manager->*c.op)();
        EXPECT_EQ(managerSheets(), c.sheets);
        EXPECT_EQ(loadedAnimations(), c.animations);
        // A second call changes nothing.
        (manager->*c.op)();
        EXPECT_EQ(managerSheets(), c.sheets);
        EXPECT_EQ(loadedAnimations(), c.animations);
    }
}

// Here the expectation is computed from the screen table, so it follows a row that changes. The
// release is called directly with the row, without a root scene or a screen that could load sheets
// of its own.
TEST_F(SpriteManagerTest, EachTabKeepsTheCoreAndWhatItsRowOfTheScreenTableNames) {
    // Counts the rows that pass the filter below. If none did, the loop would check nothing and
    // still succeed, so the total is compared at the end.
    int tabs = 0;
    for (const RootLayer::ScreenRow& row : RootLayer::screenTable()) {
        if (row.release != RootLayer::Release::OthersArt) continue;
        SCOPED_TRACE(row.name);
        ++tabs;
        loadEverything();
        SpriteManager::sharedSpriteManager()->releaseSpriteExcludeScreen(row);
        Names sheets = kCoreSheets;
        sheets.insert(row.art.sheets.begin(), row.art.sheets.end());
        EXPECT_EQ(managerSheets(), sheets);
        Names animations = kCoreAnimations;
        // Of the row's lists, those the fixed sets hold (the others are never dropped).
        const std::vector<std::string>& set = SpriteManager::screenAnimations();
        for (const std::string& list : row.art.animations) {
            // The row names files, so the search uses the full name and only the stem goes into
            // the expected set. Names outside the screen list are left out.
            if (std::find(set.begin(), set.end(), list) != set.end()) animations.insert(stem(list));
        }
        EXPECT_EQ(loadedAnimations(), animations);
    }
    EXPECT_EQ(tabs, 6) << "the six bottom-bar tabs";
}

// The three releases run in sequence with no refill between them, so each starts from what the one
// before left, as in a battle, its result screen and the tab opened next.
TEST_F(SpriteManagerTest, ABattleKeepsItsArtTheResultScreenKeepsThreeSheetsTheNextTabNone) {
    SpriteManager* manager = SpriteManager::sharedSpriteManager();
    loadEverything();
    // A sprite of a sheet that goes keeps its texture and rectangle.
    ZTSprite* shown = ZTSprite::spriteWithSpriteFrameName("PvpListTitle");
    ASSERT_NE(shown, nullptr);
    // Holds a reference of the test's own, so the sprite is still alive for the checks made after
    // its sheet has been dropped.
    Ref<ZTSprite> keep(shown);
    ZTTexture2D* texture = shown->texture();
    const CGRect rect = shown->textureRect();

    manager->releaseSpriteExcludeFightLayer();
    for (const std::string& sheet : SpriteManager::battleSheets()) EXPECT_EQ(managerSheets().count(sheet), 1u) << sheet;
    // PvpListTitle belongs to PvpListSprite_Sheet.plist, which the battle does not keep, so its
    // frame must be gone. The two checks after this show that the sprite still has the same
    // texture object and an equal rectangle.
    EXPECT_FALSE(ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("PvpListTitle"));
    EXPECT_EQ(shown->texture(), texture);
    EXPECT_EQ(shown->textureRect(), rect);

    manager->releaseSpriteExcludeFightEndLayer();
    // Only battle sheets are collected, because the result screen's release is judged here by how
    // far it reduces that set: from 33 to 3.
    Names battleLeft;
    for (const std::string& sheet : SpriteManager::battleSheets()) {
        if (managerSheets().count(sheet)) battleLeft.insert(sheet);
    }
    EXPECT_EQ(battleLeft, (Names{"FightEndLayerSprite_EffectSheet.plist", "FightSprite_FightSheet.plist",
                                 "PvpEndSprite_Sheet.plist"}));

    manager->releaseSpriteExcludeShopLayer();
    // The three sheets the result screen spared must go as well, so opening a tab ends the
    // battle's hold on memory completely.
    for (const std::string& sheet : SpriteManager::battleSheets()) EXPECT_EQ(managerSheets().count(sheet), 0u) << sheet;
    // A screen built afterwards finds its frame missing and loads the sheet again.
    ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("PvpListSprite_Sheet.plist");
    EXPECT_TRUE(ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("PvpListTitle"));
}

// The tabs through the root scene.
class SpriteTabsTest : public SpriteManagerTest {
protected:
    // The caches are cleared first, then the user level and default layer are set, and only then
    // is the root scene built, so it starts with those values in place.
    void SetUp() override {
        SpriteManagerTest::SetUp();
        KWUC::sharedKWUC()->setUserLevel(20);
        KWUC::sharedKWUC()->setDefaultLayer("MainLayer");
        director_->replaceScene(RootLayer::scene());
        stepFrames(2);
    }
    void TearDown() override {
        SpriteManagerTest::TearDown();
    }
    // Posts as a screen's handler does; the switch comes at the end of that event.
    static void post(const std::string& name) {
        // Posting alone only requests the screen. The tests run outside a real event, so the
        // helper ends the event itself; otherwise the checks that follow would see the state
        // before the switch.
        ZTNotificationCenter::defaultCenter().postNotificationName(RootLayer::kLoadLayer,
                                                                  ZTString::stringWithString(name));
        ZTDirector::sharedDirector()->endOfEvent();
    }
    // Must be declared before installed_, which takes its address. Members are destroyed in
    // reverse order, so the installation ends while this object still exists, and both outlive
    // TearDown, where the scene is replaced.
    RecordingScreenServices services_;
    ScopedScreenServices installed_{&services_};
};

TEST_F(SpriteTabsTest, TheShopKeepsTheLotteryArtAndTheFriendListKeepsWhatThePvpListKeeps) {
    // List_Sheet.plist and BSICardFrameSprite_Sheet.plist are already in the core, so the eight
    // names add six sheets: 16 + 6 = 22. The friend list expects these and Friend_Sheet.plist, 23
    // in all.
    const Names pvpKeeps = with(with(kCoreSheets, {"PvpListSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist",
                                                   "List_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
                                                   "HeroList_Sheet.plist"}),
                                {"RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist"});
    struct Case {
        const char* tab;
        Names sheets;
        Names animations;
    };
    // The shop row names fourteen sheets, one of them already in the core, so 16 + 13 = 29 are
    // expected. Its eight lottery animations bring the twelve core ones to 20.
    const Case cases[] = {
        {"ShopLayer",
         with(with(kCoreSheets, {"LotteryBGLight_Sheet1.plist", "LotteryBGLight_Sheet2.plist",
                                 "LotteryBadBook_Sheet.plist", "LotteryBook_Sheet.plist", "LotteryLight_Sheet1.plist",
                                 "LotteryLight_Sheet2.plist", "LotteryRedBox_Sheet.plist",
                                 "LotteryYellowBox_Sheet.plist", "Shop_Sheet.plist", "List_Sheet.plist",
                                 "Bag_Sheet.plist"}),
              {"RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist"}),
         with(kCoreAnimations, {"LotteryBGLight", "LotteryBGLight2", "LotteryBadBook", "LotteryBook", "LotteryLight",
                                "LotteryLight2", "LotteryRedBox", "LotteryYellowBox"})},
        {"PvpListLayer", pvpKeeps, kCoreAnimations},
        // The friends' tab bar loads its own sheet.
        {"FriendLayer", with(pvpKeeps, {"Friend_Sheet.plist"}), kCoreAnimations},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        loadEverything();
        post(c.tab);
        // Confirms that the switch really took place, so a mismatch in the sets below points at
        // the release or at what the new screen loaded, not at a request that was ignored.
        EXPECT_EQ(KWUC::sharedKWUC()->runningLayer(), c.tab);
        EXPECT_EQ(managerSheets(), c.sheets);
        EXPECT_EQ(loadedAnimations(), c.animations);
    }
    // Any other tab afterwards drops the lottery and the shop.
    post("ShopLayer");
    // Refills the caches while the shop is the running tab, so its sheets and the lottery art are
    // certainly present when the trial tab is opened and their absence afterwards is due to that
    // switch.
    loadEverything();
    post("TrialLayer");
    for (const char* sheet : {"Shop_Sheet.plist", "LotteryBook_Sheet.plist"})
        EXPECT_EQ(managerSheets().count(sheet), 0u);
    EXPECT_EQ(ZTAnimationCache::sharedAnimationCache()->animationByName("LotteryBook"), nullptr);
}

// Follows one session through the root scene, refilling the caches before each switch. Sheets must
// come down to 18 for home, 22 for the trials and 18 again, so nothing accumulates from one visit
// to the next.
TEST_F(SpriteTabsTest, FromHomeToAListAndBackTheSheetsInMemoryAreTheKeepList) {
    const Names homeKeeps = with(kCoreSheets, {"MainLayer_Sheet.plist", "Notice_Sheet.plist"});
    const Names trialKeeps =
        with(kCoreSheets, {"PveLineUpSprite_PveLineUpSheet.plist", "TitleSprite_Sheet.plist", "TrialSprite_Sheet.plist",
                           "RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist"});
    // The screens and a battle in between load whatever they use.
    loadEverything();
    post("MainLayer");
    EXPECT_EQ(managerSheets(), homeKeeps);
    loadEverything();
    post("TrialLayer");
    EXPECT_EQ(managerSheets(), trialKeeps);
    loadEverything();
    post("MainLayer");
    // The return home must also remove what the trials kept, such as TrialSprite_Sheet.plist,
    // which shows that the result depends on the tab being opened and not on the one being left.
    EXPECT_EQ(managerSheets(), homeKeeps);
    EXPECT_EQ(loadedAnimations(), kCoreAnimations);
}

}  // namespace
