// The tower's stages on a real root scene against the stand-in server's
// fixture player: "towerTrialLayer" shows the group list in mode 3 with no
// tab lit and the normal groups' names, a group's floors come from the normal
// stage tables, a floor without attempts offers the reset (of the tower's
// floor), a floor's fight check goes as type 3 and opens the picker only when
// allowed, and every way back stays in the tower until a tab leaves it.
// Pictures of both lists on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/menus/ZTMenuItemSprite.h"
#include "game/adventure/AssistingFriendLayer.h"
#include "game/adventure/TrialLayer.h"
#include "game/adventure/TrialSubLayer.h"
#include "game/entry/GameScreens.h"
#include "game/entry/RootLayer.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Overlays.h"
#include "game/shell/BottomBar.h"
#include "game/shell/TipMaid.h"
#include "game/shell/TopBar.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/ScreenFixture.h"

namespace {

using Texts = std::vector<std::string>;

class TowerTrialTest : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    TowerTrialTest() {
        options_.recordOverlays = true;
        // The stage titles and the drops' card art.
        options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"};
    }
    std::string profileKey() const override { return GetParam(); }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        KWUC* state = KWUC::sharedKWUC();
        state->setInitGame(1);
        state->setGameMode(0);
        state->setGameSubMode(0);
        state->setResetList(true);
    }
    void TearDown() override {
        settle();
        TipMaid::sharedTipMaid()->close();
        TipMaid::sharedTipMaid()->removeFromParentAndCleanup(false);
        TopBar::sharedTopBar()->close();
        BottomBar::sharedBottomBar()->close();
        BottomBar::sharedBottomBar()->setVisible(true);
        KWUC* state = KWUC::sharedKWUC();
        state->setInitGame(0);
        state->setDefaultLayer("MainLayer");
        state->setResetList(true);
        ScreenTest::TearDown();
    }

    // The screen the root scene shows now, as class T (null when it is another).
    template <class T>
    T* shown() const {
        RootLayer* root = running<RootLayer>();
        return root ? dynamic_cast<T*>(root->runLayer()) : nullptr;
    }
    // The replies in, the rows slid into place.
    void settleList() {
        ASSERT_TRUE(settle());
        advance(0.5);
    }
    void tapAndSettle(CGPoint gl) {
        tap(gl);
        ASSERT_TRUE(settle());
        ZTDirector::sharedDirector()->endOfEvent();
        settleList();
    }
    // The tabs that show their lit frame.
    static Texts litTabs(TrialLayer* screen) {
        static const char* const kOn[] = {"TrialNavNormalOn", "TrialNavHardOn", "TrialNavHellOn"};
        Texts lit;
        for (int i = 0; i < 3; ++i) {
            if (shows(dynamic_cast<ZTSprite*>(screen->tab(i)->normalImage()), kOn[i])) lit.emplace_back(kOn[i]);
        }
        return lit;
    }
    static Texts firstLabels(const std::vector<Ref<TrialRow>>& rows) {
        Texts names;
        for (const Ref<TrialRow>& row : rows) names.push_back(labelTexts(row.get()).at(0));
        return names;
    }
    // The toasts running on the root scene.
    Texts toasts() const {
        Texts out;
        for (CloudTip* tip : findAll<CloudTip>()) {
            if (tip->running()) out.push_back(tip->text());
        }
        return out;
    }

    GameScreenServices services_;
    ScopedScreenServices installed_{&services_};
};

TEST_P(TowerTrialTest, TheTowerRoadFromItsGroupsToThePickerAndBack) {
    KWUC* state = KWUC::sharedKWUC();
    state->setDefaultLayer("towerTrialLayer");
    show(RootLayer::scene());
    settleList();

    // The group list in the tower mode: the normal groups, no tab lit.
    TrialLayer* groups = shown<TrialLayer>();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(state->runningLayer(), "towerTrialLayer");
    EXPECT_EQ(state->gameMode(), 3);
    ASSERT_EQ(requestsOf("pve/list").size(), 1u);
    EXPECT_EQ(requestsOf("pve/list")[0]["params"].value("type", ""), "3");
    EXPECT_EQ(litTabs(groups), Texts{});
    EXPECT_EQ(firstLabels(groups->itemList()), (Texts{"西岐城外", "金鸡岭"}));
    stepFrames(1);
    saveShot("tower-groups");

    // The first group's floors, with the normal stages' names.
    tapAndSettle(centreOf(groups->itemList()[0]->background()));
    TrialSubLayer* floors = shown<TrialSubLayer>();
    ASSERT_NE(floors, nullptr);
    EXPECT_EQ(state->gameStage(), 1);
    const nlohmann::json sublist = requestsOf("pve/sublist").back()["params"];
    EXPECT_EQ(sublist.value("stage", ""), "1");
    EXPECT_EQ(sublist.value("type", ""), "3");
    ASSERT_EQ(floors->itemList().size(), 3u);
    EXPECT_EQ(firstLabels(floors->itemList()), (Texts{"西岐城外·一", "西岐城外·二", "西岐城外·三"}));
    EXPECT_EQ(labelTexts(floors->itemList()[0].get()).back(), "今日剩余0次");
    stepFrames(1);
    saveShot("tower-floors");

    // A floor climbed today: the reset offer, and the reset names the tower's floor.
    useVariants({"goods_in_stock"});
    tapAndSettle(centreOf(floors->itemList()[0]->background()));
    EXPECT_TRUE(requestsOf(TrialSubLayer::kCheckPath).empty()) << "no check without attempts";
    ASSERT_TRUE(TipMaid::sharedTipMaid()->running());
    ASSERT_TRUE(tapOn("使用"));
    ASSERT_TRUE(settle());
    settleList();
    ASSERT_EQ(requestsOf("item/reset").size(), 1u);
    EXPECT_EQ(requestsOf("item/reset")[0]["params"].value("type", ""), "3");
    EXPECT_EQ(requestsOf("item/reset")[0]["params"].value("stage_id", ""), "1");
    floors = shown<TrialSubLayer>();
    ASSERT_NE(floors, nullptr);
    ASSERT_EQ(floors->itemList().size(), 3u);
    EXPECT_EQ(labelTexts(floors->itemList()[0].get()).back(), "今日剩余5次");
    EXPECT_EQ(labelTexts(floors->itemList()[2].get()).back(), "今日剩余1次") << "the normal stage 3 has 10";

    // The third floor: refused once by the server, then allowed.
    ASSERT_TRUE(server().control({{"path", TrialSubLayer::kCheckPath},
                                  {"mode", "ok"},
                                  {"merge", {{"f_ret", "0"}, {"msg", "塔门未开"}, {"code", "BCCE02"}}}}));
    tapAndSettle(centreOf(floors->itemList()[2]->background()));
    EXPECT_EQ(toasts(), Texts{"塔门未开"});
    ASSERT_EQ(shown<TrialSubLayer>(), floors) << "a refused floor stays on its list";
    for (CloudTip* tip : findAll<CloudTip>()) tip->close();
    tapAndSettle(centreOf(floors->itemList()[2]->background()));
    const std::vector<nlohmann::json> checks = requestsOf(TrialSubLayer::kCheckPath);
    ASSERT_EQ(checks.size(), 2u);
    for (const nlohmann::json& check : checks) {
        EXPECT_EQ(check["params"].value("sl_id", ""), "3");
        EXPECT_EQ(check["params"].value("type", ""), "3");
    }
    EXPECT_EQ(state->gameSubStage(), 3);
    EXPECT_EQ(state->fightBG(), "stage_bg/t003");
    ASSERT_NE(shown<AssistingFriendLayer>(), nullptr);

    // The picker's return leads to the floors, the floors' return to the tower's groups.
    ASSERT_TRUE(tapOn("CommonReturnButtonOff"));
    ZTDirector::sharedDirector()->endOfEvent();
    settleList();
    ASSERT_NE(shown<TrialSubLayer>(), nullptr);
    EXPECT_EQ(requestsOf("pve/sublist").back()["params"].value("type", ""), "3");
    ASSERT_TRUE(tapOn("CommonReturnButtonOff"));
    ZTDirector::sharedDirector()->endOfEvent();
    settleList();
    groups = shown<TrialLayer>();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(state->runningLayer(), "returnTrialLayer");
    EXPECT_EQ(state->gameMode(), 3);
    EXPECT_EQ(requestsOf("pve/list").back()["params"].value("type", ""), "3");
    EXPECT_EQ(litTabs(groups), Texts{});
    EXPECT_EQ(groups->itemList().size(), 2u);

    // The normal tab leaves the tower.
    ASSERT_TRUE(tapOn("TrialNavNormalOff"));
    ZTDirector::sharedDirector()->endOfEvent();
    settleList();
    groups = shown<TrialLayer>();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(state->gameMode(), 0);
    EXPECT_EQ(litTabs(groups), Texts{"TrialNavNormalOn"});
}

INSTANTIATE_TEST_SUITE_P(Profiles, TowerTrialTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
