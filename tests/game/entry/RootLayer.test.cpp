// The root scene: the screen table, the PvP gate, the trial return rules, the
// caches a switch clears, refused switches, the children's order, and a
// picture of the scene on both phone screens.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/RVSimpleAudio.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/support/ZTArray.h"
#include "engine/core/support/ZTFileUtils.h"
#include "game/foundation/ui/NotBuiltLayer.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/entry/MainLayer.h"
#include "game/entry/RootLayer.h"
#include "game/shell/ScreenServices.h"
#include "game/foundation/hock/HockMan.h"
#include "platform/image/Screenshot.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/ExpectMisuse.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TouchCounter.h"

namespace {

// A bar stand-in that the shell's load function attaches at the bar's z order.
class BarProbe : public ZTLayer {
    ZT_CLASS(BarProbe)

protected:
    ~BarProbe() override = default;
};

// The screen services of the case: the switch sound and the info line are
// counted and listed; the bars are whatever loadBars does (none by default).
class RootServices : public RecordingScreenServices {
public:
    void clickSound() override { ++clicks; }
    void hideInfoBar(bool hide) override { infoLine.push_back(hide ? "hide" : "show"); }
    void loadBars(ZTLayer* root) override {
        if (onLoadBars) onLoadBars(dynamic_cast<RootLayer*>(root));
    }
    int clicks = 0;
    std::vector<std::string> infoLine;
    std::function<void(RootLayer*)> onLoadBars;
};

class RootLayerTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        KWUC* state = KWUC::sharedKWUC();
        state->setUserLevel(20);
        state->removeCache();
        state->setGameMode(0);
        state->setGameSubMode(0);
    }

    void TearDown() override {
        director_->replaceScene(ZTScene::node());
        stepFrames(2);
        root_ = nullptr;
        KWUC::sharedKWUC()->removeCache();
        // Home starts its music: the streaming channel ends before the process does.
        RVSimpleAudio::end();
        OverlayTest::TearDown();
    }

    // A new root scene running, with its layer.
    RootLayer* showRoot() {
        ZTScene* scene = RootLayer::scene();
        director_->replaceScene(scene);
        stepFrames(2);
        root_ = dynamic_cast<RootLayer*>(scene->children()->objectAtIndex(0));
        return root_;
    }

    // Posts as a screen's handler does; the switch comes at the end of that event.
    static void post(const std::string& name) {
        ZTNotificationCenter::defaultCenter().postNotificationName(RootLayer::kLoadLayer,
                                                                  ZTString::stringWithString(name));
        ZTDirector::sharedDirector()->endOfEvent();
    }

    // What shownName answers for a screen name: the class a built screen is
    // made of where several names build one class, the name otherwise.
    static std::string shownFor(const std::string& name) {
        for (const char* trial : {"normalTrialLayer", "hardTrialLayer", "towerTrialLayer", "returnTrialLayer"}) {
            if (name == trial) return "TrialLayer";
        }
        if (name.rfind("selectItemWith", 0) == 0) return "SelectItemCard";
        if (name.starts_with("StrengthenLayer")) return "StrengthenLayer";  // one screen in three kinds
        if (name.starts_with("MessageLayer")) return "MessageLayer";  // one screen in four tabs
        if (name.starts_with("selectPv") || name.starts_with("selectWith")) return "SelectRoleCard";
        return name;
    }
    // The name the running screen shows ("" when there is none or it is built).
    std::string shownName() const {
        ZTLayer* running = root_ ? root_->runLayer() : nullptr;
        if (auto* screen = dynamic_cast<NotBuiltLayer*>(running)) return screen->screenName();
        return running ? running->className() : "";
    }

    // The toasts on the root layer.
    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (ZTObject* child : *root_->children()) {
            if (auto* tip = dynamic_cast<CloudTip*>(child)) texts.push_back(tip->text());
        }
        return texts;
    }

    RootServices services_;
    ScopedScreenServices installed_{&services_};
    RootLayer* root_ = nullptr;
    int& clicks_ = services_.clicks;
    std::vector<std::string>& infoLine_ = services_.infoLine;
};

TEST_F(RootLayerTest, EveryScreenNameSwitchesAsItsRowSays) {
    constexpr int kSame = -1;
    struct Case {
        const char* name;
        int gameMode, gameSubMode;  // kSame: as they were (7 / 9)
        bool hidesInfo;
        bool clearsCaches;
        bool releasesArt;
    };
    const Case cases[] = {
        {"MainLayer", kSame, kSame, false, true, true},
        {"TrialLayer", 0, 0, false, true, true},
        {"PvpListLayer", 4, 0, false, true, true},
        {"AdventureLayer", kSame, kSame, true, true, true},
        {"FriendLayer", kSame, kSame, false, true, true},
        {"ShopLayer", kSame, kSame, false, true, true},
        {"returnTrialLayer", kSame, kSame, false, false, false},
        {"normalTrialLayer", 0, kSame, false, false, false},
        {"hardTrialLayer", 1, kSame, false, false, false},
        {"TrialActivityLayer", 2, kSame, false, false, false},
        {"towerTrialLayer", 3, kSame, false, false, false},
        {"MessageLayer", kSame, kSame, false, false, false},
        {"MessageLayerWithFriend", kSame, kSame, false, false, false},
        {"StrengthenLayerWithSkill", kSame, kSame, false, false, false},
        {"selectPveMaster", kSame, kSame, true, false, false},
        {"selectWithEquipZhenfa", kSame, kSame, true, false, false},
        {"selectItemWithOtherSkill", kSame, kSame, true, false, false},
        {"TrialSubLayer", kSame, kSame, true, false, false},
        {"HelpBindingLayer", kSame, kSame, true, false, false},
        {"LineUpLayer", kSame, kSame, true, false, false},
        {"SoulLayer", kSame, kSame, false, true, false},
        {"HeroLayer", kSame, kSame, false, true, false},
        {"UpgradeLayer", kSame, kSame, false, false, false},
        {"ShopBuyLayer", kSame, kSame, false, false, false},
    };
    showRoot();
    ASSERT_NE(root_, nullptr);
    KWUC* state = KWUC::sharedKWUC();
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->setGameMode(7);
        state->setGameSubMode(9);
        state->setCacheString("picked");
        state->setDefaultLayer("ShopLayer");
        // A screen sheet and a battle sheet that no screen keeps.
        frames->addSpriteFramesWithFile("Help_Sheet.plist");
        frames->addSpriteFramesWithFile("FightSprite_FightSheet.plist");
        infoLine_.clear();
        const int clicks = clicks_;
        // Held, so that the new screen cannot take the old one's address.
        Ref<ZTLayer> before(root_->runLayer());

        post(c.name);

        EXPECT_EQ(state->runningLayer(), c.name);
        EXPECT_EQ(shownName(), shownFor(c.name));
        EXPECT_NE(root_->runLayer(), before.get());
        EXPECT_EQ(root_->runLayer()->parent(), root_);
        EXPECT_EQ(clicks_, clicks + 1);
        EXPECT_EQ(state->gameMode(), c.gameMode == kSame ? 7 : c.gameMode);
        EXPECT_EQ(state->gameSubMode(), c.gameSubMode == kSame ? 9 : c.gameSubMode);
        const std::vector<std::string> infoLine =
            c.hidesInfo ? std::vector<std::string>{"show", "hide"} : std::vector<std::string>{"show"};
        EXPECT_EQ(infoLine_, infoLine);
        EXPECT_EQ(state->cacheString(), c.clearsCaches ? "0" : "picked");
        EXPECT_EQ(state->defaultLayer(), c.clearsCaches ? "MainLayer" : "ShopLayer");
        EXPECT_EQ(frames->loadedFilenames().count("Help_Sheet.plist"), c.releasesArt ? 0u : 1u);
        EXPECT_EQ(frames->loadedFilenames().count("FightSprite_FightSheet.plist"), c.releasesArt ? 0u : 1u);
    }
}

TEST_F(RootLayerTest, ThePvpListOpensFromLevelFifteenAndOtherwiseToastsAndStays) {
    KWUC* state = KWUC::sharedKWUC();
    state->setDefaultLayer("TrialLayer");
    showRoot();
    ZTLayer* trial = root_->runLayer();
    ASSERT_EQ(shownName(), "TrialLayer");

    state->setUserLevel(14);
    state->setGameMode(1);
    state->setCacheString("picked");
    const int clicks = clicks_;
    infoLine_.clear();
    post("PvpListLayer");
    EXPECT_EQ(root_->runLayer(), trial);
    EXPECT_EQ(state->runningLayer(), "TrialLayer");
    EXPECT_EQ(state->gameMode(), 1);
    EXPECT_EQ(state->cacheString(), "picked");
    EXPECT_EQ(clicks_, clicks);
    EXPECT_TRUE(infoLine_.empty());
    EXPECT_EQ(toasts(), std::vector<std::string>{"大仙，斗法太过刺激，15级再来吧"});

    state->setUserLevel(15);
    post("PvpListLayer");
    EXPECT_EQ(shownName(), "PvpListLayer");
    EXPECT_EQ(state->runningLayer(), "PvpListLayer");
    EXPECT_EQ(state->gameMode(), 4);
    EXPECT_EQ(state->gameSubMode(), 0);
}

TEST_F(RootLayerTest, ANewRootSceneOfThePvpListBelowLevelFifteenShowsTheToastAndNoScreen) {
    KWUC* state = KWUC::sharedKWUC();
    state->setUserLevel(14);
    state->setRunningLayer("FightEndLayer");
    state->setDefaultLayer("PvpListLayer");
    showRoot();
    EXPECT_EQ(root_->runLayer(), nullptr);
    EXPECT_EQ(state->runningLayer(), "FightEndLayer");
    EXPECT_EQ(toasts(), std::vector<std::string>{RootLayer::kPvpGateText});
    EXPECT_EQ(clicks_, 0);

    // The first screen of a new root scene plays the sound and sets the running name.
    state->setDefaultLayer("HeroLayer");
    showRoot();
    EXPECT_EQ(shownName(), "HeroLayer");
    EXPECT_EQ(state->runningLayer(), "HeroLayer");
    EXPECT_EQ(clicks_, 1);
}

TEST_F(RootLayerTest, TrialListsReturnToTheModeOfTheLastTrialEntry) {
    KWUC* state = KWUC::sharedKWUC();
    showRoot();
    struct Step {
        const char* name;
        int gameMode, gameSubMode;  // after the switch
    };
    const Step steps[] = {
        {"hardTrialLayer", 1, 1},  {"TrialSubLayer", 1, 1},      {"returnTrialLayer", 1, 1},
        {"towerTrialLayer", 3, 1}, {"selectPveMaster", 3, 1},    {"returnTrialLayer", 3, 1},
        {"UpgradeLayer", 3, 1},    {"TrialActivityLayer", 2, 1}, {"normalTrialLayer", 0, 1},
        {"TrialLayer", 0, 0},      {"returnTrialLayer", 0, 0},
    };
    // The avenge variant, left by a fight, in some mode.
    state->setGameMode(5);
    state->setGameSubMode(1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        post(s.name);
        EXPECT_EQ(shownName(), shownFor(s.name));
        EXPECT_EQ(state->gameMode(), s.gameMode);
        EXPECT_EQ(state->gameSubMode(), s.gameSubMode);
    }
}

TEST_F(RootLayerTest, SwitchingToTheShownScreenBuildsANewOneAndTheOldOneLeavesTheTree) {
    showRoot();
    post("UpgradeLayer");
    Ref<ZTLayer> first(root_->runLayer());
    const int clicks = clicks_;
    post("UpgradeLayer");
    EXPECT_NE(root_->runLayer(), first.get());
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(first->isTakenOffStage());
    EXPECT_EQ(clicks_, clicks + 1);
    EXPECT_EQ(shownName(), "UpgradeLayer");
}

TEST_F(RootLayerTest, NamesTheTableDoesNotKnowAndPostsOffStageSwitchNothing) {
    showRoot();
    ZTLayer* home = root_->runLayer();
    post("NoSuchLayer");
    EXPECT_EQ(root_->runLayer(), home);
    EXPECT_EQ(KWUC::sharedKWUC()->runningLayer(), "MainLayer");

    // Off stage the root scene does not listen.
    Ref<RootLayer> keep(root_);
    director_->replaceScene(ZTScene::node());
    stepFrames(2);
    post("UpgradeLayer");
    EXPECT_EQ(root_->runLayer(), home);
    EXPECT_EQ(KWUC::sharedKWUC()->runningLayer(), "MainLayer");
}

TEST_F(RootLayerTest, AScreenWhoseSheetsCannotLoadShowsTheAlertAndTheOldScreenStays) {
    KWUC* state = KWUC::sharedKWUC();
    state->setDefaultLayer("TrialLayer");
    showRoot();
    ZTLayer* trial = root_->runLayer();
    ZTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile("MainLayer_Sheet.plist");
    ZTFileUtils* files = ZTFileUtils::sharedFileUtils();
    const ZTFileUtils::Dictionary lookup = files->filenameLookup();
    // The home screen's sheet is broken: its name now leads to no file.
    files->setFilenameLookup({{"MainLayer_Sheet.plist", "Missing_Sheet.plist"}});
    files->purgeCachedEntries();
    state->setCacheString("picked");
    const int clicks = clicks_;

    post("MainLayer");

    files->setFilenameLookup(lookup);
    files->purgeCachedEntries();
    EXPECT_TRUE(ZTAlert::sharedZTAlert()->running());
    EXPECT_EQ(ZTAlert::sharedZTAlert()->parent(), root_);
    EXPECT_EQ(ZTAlert::sharedZTAlert()->message(), ZTAlert::kDefaultText);
    EXPECT_EQ(root_->runLayer(), trial);
    EXPECT_EQ(trial->parent(), root_);
    EXPECT_EQ(state->runningLayer(), "TrialLayer");
    EXPECT_EQ(state->cacheString(), "picked");
    EXPECT_EQ(clicks_, clicks);

    // With the sheet readable again the switch goes through.
    ZTAlert::sharedZTAlert()->close();
    post("MainLayer");
    EXPECT_EQ(shownName(), "MainLayer");
    EXPECT_EQ(ZTSpriteFrameCache::sharedSpriteFrameCache()->loadedFilenames().count("MainLayer_Sheet.plist"), 1u);
}

TEST_F(RootLayerTest, AScreensHandlerRunsToItsEndOnAWholeScreenAndTheLastSwitchAskedForComesAtTheEndOfTheEvent) {
    // A screen that asks the server nothing as it is built.
    KWUC::sharedKWUC()->setDefaultLayer("HelpMainLayer");
    showRoot();
    Ref<ZTLayer> screen = root_->runLayer();
    // A button of the screen: a touch anywhere runs its handler.
    TouchCounter* button = TouchCounter::layer();
    screen->addChild(button);
    const int clicks = clicks_;
    std::vector<std::string> seen;
    button->onTouch = [&] {
        // As a handler posts: the event has not ended.
        ZTNotificationCenter::defaultCenter().postNotificationName(RootLayer::kLoadLayer,
                                                                  ZTString::stringWithString("TrialLayer"));
        seen.push_back(fmt::format("after the post: {} showing, {} asked, on stage {}", shownName(),
                                   root_->pendingLayer(), screen->isRunning()));
        ZTNotificationCenter::defaultCenter().postNotificationName(RootLayer::kLoadLayer,
                                                                  ZTString::stringWithString("FriendLayer"));
        // The handler may still change its own screen.
        screen->addChild(ZTNode::node());
        seen.push_back(fmt::format("at the end of the handler: {} asked", root_->pendingLayer()));
    };
    tap(CGPointMake(160, 240));

    EXPECT_EQ(seen, (std::vector<std::string>{"after the post: HelpMainLayer showing, TrialLayer asked, on stage true",
                                              "at the end of the handler: FriendLayer asked"}));
    EXPECT_EQ(shownName(), "FriendLayer");
    EXPECT_EQ(KWUC::sharedKWUC()->runningLayer(), "FriendLayer");
    EXPECT_EQ(root_->pendingLayer(), "");
    EXPECT_EQ(clicks_, clicks + 1) << "one switch";

    // The old screen is off the stage for good: work that still holds it is reported and refused.
    EXPECT_TRUE(screen->isTakenOffStage());
    EXPECT_EQ(screen->parent(), nullptr);
    const std::uint32_t children = screen->children()->count();
    {
        ExpectMisuse refused(screen->className(), "addChild");
        screen->addChild(ZTNode::node());
        ASSERT_EQ(refused.reports().size(), 1u);
        EXPECT_NE(refused.reports()[0].reason.find("taken off the stage"), std::string::npos)
            << refused.reports()[0].reason;
    }
    EXPECT_EQ(screen->children()->count(), children);
}

TEST_F(RootLayerTest, ChildrenComeInTheOrderBackgroundBarsScreenAdapter) {
    std::vector<std::string> order;
    services_.onLoadBars = [&order](RootLayer* root) {
        // The background is in, the screen not yet.
        order.push_back(fmt::format("bars after {} child(ren), screen {}", root->children()->count(),
                                    root->runLayer() ? "in" : "out"));
        BarProbe* bottom = BarProbe::layer();
        root->addChild(bottom, 20);
        BarProbe* top = BarProbe::layer();
        root->addChild(top, 10);
    };
    // A screen at the default z order (home raises itself above the top bar)
    // that asks the server nothing, so no overlay joins the children.
    KWUC::sharedKWUC()->setDefaultLayer("HelpMainLayer");
    showRoot();
    EXPECT_EQ(order, std::vector<std::string>{"bars after 1 child(ren), screen out"});
    EXPECT_EQ(KWUC::sharedKWUC()->rootLayer(), root_);

    // Children by z order, then arrival: background, screen, adapter, top bar, bottom bar
    // (sorted for drawing).
    drawNow();
    const ZTArray* children = root_->children();
    ASSERT_EQ(children->count(), 5u);
    auto* background = dynamic_cast<ZTSprite*>(children->objectAtIndex(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->position(), CGPointMake(160, 246));
    EXPECT_EQ(children->objectAtIndex(1), root_->runLayer());
    EXPECT_EQ(children->objectAtIndex(2), HockMan::sharedHockMan());
    EXPECT_EQ(HockMan::sharedHockMan()->onLayer(), "RootLayer");
    EXPECT_EQ(dynamic_cast<ZTNode*>(children->objectAtIndex(3))->zOrder(), 10);
    EXPECT_EQ(dynamic_cast<ZTNode*>(children->objectAtIndex(4))->zOrder(), 20);
}

// Empties both art caches, as a fresh start has them.
void forgetAllArt() {
    ZTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    ZTAnimationCache::purgeSharedAnimationCache();
}

std::set<std::string> loadedSheets() { return ZTSpriteFrameCache::sharedSpriteFrameCache()->loadedFilenames(); }

TEST_F(RootLayerTest, EveryRowsArtIsInThePackagedResources) {
    for (const RootLayer::ScreenRow& row : RootLayer::screenTable()) {
        SCOPED_TRACE(row.name);
        forgetAllArt();
        EXPECT_TRUE(RootLayer::loadArt(row.art));
        for (const std::string& sheet : row.art.sheets) EXPECT_EQ(loadedSheets().count(sheet), 1u) << sheet;
        for (const std::string& list : row.art.animations) {
            EXPECT_NE(ZTAnimationCache::sharedAnimationCache()->animationByName(list.substr(0, list.rfind('.'))), nullptr)
                << list;
        }
    }
}

TEST_F(RootLayerTest, SwitchingToAScreenLoadsExactlyTheSharedSheetsAndItsRowsSheets) {
    KWUC::sharedKWUC()->setDefaultLayer("UpgradeLayer");
    showRoot();
    // The barracks last: it leaves the wait overlay of its list on itself
    // while the loop (no frame, no drained pool) still holds it.
    for (const char* name : {"MainLayer", "TrialLayer", "PvpListLayer", "AdventureLayer", "FriendLayer", "ShopLayer",
                             "MessageLayer", "HeroLayer"}) {
        SCOPED_TRACE(name);
        forgetAllArt();
        post(name);
        ASSERT_EQ(KWUC::sharedKWUC()->runningLayer(), name);
        std::set<std::string> expected = {RootLayer::kCommonSheet, RootLayer::kBarSheet};
        const RootLayer::ScreenArt& art = RootLayer::findScreen(name)->art;
        expected.insert(art.sheets.begin(), art.sheets.end());
        // A screen that asks the server as it is built shows the wait
        // overlay, which loads its own sheet (a row may name it too).
        if (loadedSheets().count("Loading_AniSheet.plist")) expected.insert("Loading_AniSheet.plist");
        // The friends' tab bar loads its own sheet.
        if (std::string(name) == "FriendLayer") expected.insert("Friend_Sheet.plist");
        EXPECT_EQ(loadedSheets(), expected);
        for (const std::string& list : art.animations) {
            EXPECT_NE(ZTAnimationCache::sharedAnimationCache()->animationByName(list.substr(0, list.rfind('.'))), nullptr)
                << list;
        }
    }
    // Home's row names what home draws: its sheet, the strip's card frames, the petals.
    const RootLayer::ScreenArt& home = RootLayer::findScreen("MainLayer")->art;
    for (const char* sheet : {"MainLayer_Sheet.plist", "BSICardFrameSprite_Sheet.plist"}) {
        EXPECT_NE(std::find(home.sheets.begin(), home.sheets.end(), sheet), home.sheets.end()) << sheet;
    }
    EXPECT_EQ(home.animations, std::vector<std::string>{"Petal.plist"});
}

TEST_F(RootLayerTest, HomesInitLoadsNoArtOfItsOwn) {
    KWUC::sharedKWUC()->setDefaultLayer("UpgradeLayer");
    showRoot();
    forgetAllArt();
    ASSERT_TRUE(RootLayer::loadArt({}));
    Ref<ZTLayer> home(MainLayer::layer());
    EXPECT_EQ(loadedSheets(), (std::set<std::string>{RootLayer::kCommonSheet, RootLayer::kBarSheet}));
    EXPECT_EQ(ZTAnimationCache::sharedAnimationCache()->animationByName("Petal"), nullptr);
}

TEST(RootLayerTable, EveryNameOfTheTableIsListedOnceAndEveryRowIsBuilt) {
    std::vector<std::string> names;
    for (const RootLayer::ScreenRow& row : RootLayer::screenTable()) {
        EXPECT_EQ(std::count(names.begin(), names.end(), row.name), 0) << row.name;
        names.emplace_back(row.name);
    }
    for (const char* name : {"MainLayer", "TrialLayer", "PvpListLayer", "AdventureLayer", "FriendLayer",
                             "ShopLayer", "ShopBuyLayer", "HelpBindingLayer", "selectItemWithOtherSkill"}) {
        EXPECT_NE(RootLayer::findScreen(name), nullptr) << name;
    }
    // The tower list was the last row without a screen.
    EXPECT_EQ(RootLayer::notBuiltScreens(), std::vector<std::string>{});
    EXPECT_NE(RootLayer::findScreen("towerTrialLayer")->build, nullptr);
    EXPECT_EQ(RootLayer::findScreen("FightLayer"), nullptr);
}

// The scene on each phone screen, with a screen and with none.
class RootLayerPicture : public RootLayerTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(RootLayerPicture, SavesTheRootSceneWithAScreenAndWithNone) {
    const CGSize pixels = director_->winSizeInPixels();
    const auto save = [&](const std::string& what) {
        stepFrames(1);
        drawNow();
        saveTestShot(fmt::format("root-{}-{}", what, GetParam()), int(pixels.width), int(pixels.height));
    };
    KWUC::sharedKWUC()->setDefaultLayer("HelpMainLayer");
    showRoot();
    ASSERT_EQ(shownName(), "HelpMainLayer");
    save("help");

    // Refused below level 15: the background and the toast, no screen.
    KWUC::sharedKWUC()->setUserLevel(14);
    KWUC::sharedKWUC()->setDefaultLayer("PvpListLayer");
    showRoot();
    ASSERT_EQ(root_->runLayer(), nullptr);
    auto* background = dynamic_cast<ZTSprite*>(root_->children()->objectAtIndex(0));
    ASSERT_NE(background, nullptr);
    // 246 points from the bottom on both screens.
    EXPECT_FLOAT_EQ(background->position().y, 246);
    stepFrames(20);
    save("pvp-refused");
}

INSTANTIATE_TEST_SUITE_P(Profiles, RootLayerPicture, ::testing::Values("iphone4", "iphone5"));

}  // namespace
