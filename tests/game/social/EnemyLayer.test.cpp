// The enemy list against the stand-in server's fixture player (three players
// who beat him, one of them a friend): the rows and their places under the
// enemies' tab bar, the paging with the re-ask of page 1, the revenge's fight
// check and the line-up it opens in the revenge sub-mode, a refused check,
// the failures, replies to a page that is gone, and screenshots of both phone
// screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/RoleCardList.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/social/EnemyLayer.h"
#include "game/social/FriendNavBar.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/PlayerListFixture.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

using EnemyUids = std::vector<std::string>;
const EnemyUids kEnemyFixtureUids = {"10003", "20604", "20417"};

class EnemyListTest : public PlayerListTest<EnemyLayer> {
protected:
    std::string profileKey() const override { return profile_; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        KWUC* state = KWUC::sharedKWUC();
        state->setUserID("10001");
        state->setWingSaberFriendRe(false);
        state->setGameMode(0);
        state->setGameSubMode(0);
        state->setPkUserID("");
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet :
             {"Common_Sheet.plist", "CommonBar_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "HeroList_Sheet.plist",
              "RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist"}) {
            frames->addSpriteFramesWithFile(sheet);
        }
    }

    void avenge(std::size_t k) {
        ASSERT_LT(k, screen_->itemList().size());
        ZTSprite* button = nodeShowing("ButtonAvengeOff", screen_->itemList()[k].get());
        ASSERT_NE(button, nullptr);
        answered([&] { tap(centreOf(button)); });
    }
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> pages;
        for (const json& request : requestsOf(EnemyLayer::kListPath))
            pages.push_back(request["params"].value("page", ""));
        return pages;
    }

    std::string profile_ = "iphone4";
};

class EnemyListProfiles : public EnemyListTest, public testing::WithParamInterface<const char*> {
protected:
    EnemyListProfiles() { profile_ = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Screens, EnemyListProfiles, testing::Values("iphone4", "iphone5"));

}  // namespace

TEST_P(EnemyListProfiles, EnemiesSlideInUnderTheEnemiesTab) {
    showScreen();
    const std::vector<json> asked = requestsOf(EnemyLayer::kListPath);
    ASSERT_EQ(asked.size(), 1u);
    const json& params = asked[0]["params"];
    EXPECT_EQ(params.value("page", ""), "1");
    EXPECT_EQ(params.value("rows", ""), "0");
    EXPECT_EQ(params.value("type", ""), "0");
    EXPECT_FALSE(params.contains("pages")) << "the enemy list takes no \"pages\"";

    expectListScroller(297);
    EXPECT_FALSE(ScrollMan::sharedScrollMan()->arrowLeftMenu()->isVisible());

    EXPECT_EQ(rowUids(), kEnemyFixtureUids);
    expectRowsFrom(254);
    const auto& rows = screen_->itemList();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k]->funType(), RoleCardList::kEnemy);
        EXPECT_NE(nodeShowing("ButtonAvengeOff", rows[k].get()), nullptr);
    }
    EXPECT_NE(nodeWithText("昨天击败你", rows[0].get()), nullptr);
    EXPECT_NE(nodeWithText("3天前击败你", rows[1].get()), nullptr);
    EXPECT_NE(nodeWithText("12-14击败你", rows[2].get()), nullptr);
    // The enemy who is a friend brings the friend's trial points.
    EXPECT_EQ((*rows[0]->itemDict()).value("get_pve_score", ""), "10");
    EXPECT_EQ((*rows[1]->itemDict()).value("get_pve_score", ""), "0");

    FriendNavBar* bar = screen_->friendNavBar();
    EXPECT_EQ(bar->curLayer(), FriendNavBar::kEnemies);
    EXPECT_EQ(bar->bagLabel()->string(), "宿敌: 3");
    EXPECT_EQ(bar->pageLabel()->string(), "页码: 1/1");
    EXPECT_TRUE(shows(static_cast<ZTSprite*>(bar->tab(FriendNavBar::kEnemies)->normalImage()), "FriendNavEnemyOn"));
    saveShot("EnemyLayer");
}

TEST_F(EnemyListTest, AvengingChecksTheFightAndOpensTheLineUpAsARevenge) {
    showScreen();
    avenge(2);
    ASSERT_EQ(requestsOf(EnemyLayer::kCheckPath).size(), 1u);
    KWUC* state = KWUC::sharedKWUC();
    EXPECT_EQ(state->pkUserID(), "20417");
    EXPECT_EQ(state->fightBG(), (*screen_->itemList()[2]->itemDict()).value("f_bg", ""))
        << "the background against him";
    EXPECT_FALSE(state->fightBG().empty());
    EXPECT_EQ(state->gameMode(), 4);
    EXPECT_EQ(state->gameSubMode(), 1);
    EXPECT_EQ(probe_->names, std::vector<std::string>{"LineUpLayer"});

    // A refused check: its text, and the modes and screen as they were.
    state->setGameMode(0);
    state->setGameSubMode(0);
    probe_->names.clear();
    ASSERT_TRUE(server().control(
        {{"path", EnemyLayer::kCheckPath}, {"merge", {{"f_ret", "0"}, {"msg", "今日复仇次数已用完"}}}}));
    recorder_.clear();
    avenge(1);
    EXPECT_EQ(texts(Kind::Toast), std::vector<std::string>{"今日复仇次数已用完"});
    EXPECT_EQ(state->pkUserID(), "20604");
    EXPECT_EQ(state->gameMode(), 0);
    EXPECT_EQ(state->gameSubMode(), 0);
    EXPECT_TRUE(probe_->names.empty());

    // A dropped connection and an error reply: the alert, nothing opened; the button works again.
    for (const char* mode : {"drop", "error"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(server().control({{"path", EnemyLayer::kCheckPath}, {"mode", mode}, {"m", "对手不存在"}}));
        recorder_.clear();
        avenge(0);
        EXPECT_EQ(texts(Kind::Alert).size(), 1u);
        EXPECT_TRUE(overlayClosed());
        EXPECT_EQ(state->gameSubMode(), 0);
        EXPECT_TRUE(probe_->names.empty());
    }
    avenge(0);
    EXPECT_EQ(state->pkUserID(), "10003");
    EXPECT_EQ(state->gameSubMode(), 1);
    EXPECT_EQ(probe_->names, std::vector<std::string>{"LineUpLayer"});
}

TEST_F(EnemyListTest, PagesWrapAndAnEmptyLaterPageAsksPageOneAgain) {
    ASSERT_TRUE(server().control({{"path", EnemyLayer::kListPath}, {"merge", {{"pages", "4"}}}, {"count", 3}}));
    showScreen();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    EXPECT_TRUE(scroller->arrowLeftMenu()->isVisible());
    EXPECT_EQ(screen_->friendNavBar()->pageLabel()->string(), "页码: 1/4");
    answered([&] { scroller->scrollPageUp(nullptr); });
    answered([&] { scroller->scrollPageNext(nullptr); });
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "4", "1"}));
    EXPECT_EQ(requestsOf(EnemyLayer::kListPath).back()["params"].value("rows", ""), "3");

    // Page 3 of 4 comes back empty: its (empty) page is drawn and page 1 asked at once.
    ASSERT_TRUE(server().control({{"path", EnemyLayer::kListPath}, {"merge", {{"pages", "4"}}}, {"count", 1}}));
    ASSERT_TRUE(server().control({{"path", EnemyLayer::kListPath},
                                  {"merge", {{"pages", "4"}, {"total", "0"}, {"list", json::array()}}},
                                  {"count", 1}}));
    answered([&] {
        scroller->scrollPageUp(nullptr);
        ASSERT_TRUE(settle());
        scroller->scrollPageUp(nullptr);
    });
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "4", "1", "4", "3", "1"}));
    EXPECT_EQ(screen_->page(), 1);
    slideIn();
    EXPECT_EQ(rowUids(), kEnemyFixtureUids);

    // One page: the arrows hidden and turning nothing.
    EXPECT_FALSE(scroller->arrowLeftMenu()->isVisible());
    screen_->pageUp(scroller);
    screen_->pageNext(scroller);
    EXPECT_EQ(requestsOf(EnemyLayer::kListPath).size(), 6u);

    // No enemy at all: no row, the floor's height.
    ASSERT_TRUE(
        server().control({{"path", EnemyLayer::kListPath}, {"merge", {{"list", json::array()}, {"total", "0"}}}}));
    answered([&] { screen_->loadPage(); });
    EXPECT_TRUE(screen_->itemList().empty());
    EXPECT_EQ(scroller->scrollView()->contentSize().height, 297);
    EXPECT_EQ(screen_->friendNavBar()->bagLabel()->string(), "宿敌: 0");

    // A page that fails to come leaves the rows shown.
    answered([&] { screen_->loadPage(); });
    ASSERT_TRUE(server().control({{"path", EnemyLayer::kListPath}, {"mode", "drop"}}));
    recorder_.clear();
    answered([&] { screen_->loadPage(); });
    EXPECT_EQ(texts(Kind::Alert), std::vector<std::string>{GameCallOptions::kNetworkErrorText});
    EXPECT_EQ(rowUids(), kEnemyFixtureUids);
}

// The page went while its replies were on the way: the list reply is dropped
// unread (under the address sanitizer a call into the freed page would stop
// the test), and a passed check for a page off the stage opens no line-up
// over whatever the root scene shows by then.
TEST_F(EnemyListTest, RepliesToAPageThatIsGoneAreDropped) {
    ASSERT_NO_FATAL_FAILURE(showAndLeaveAtOnce());
    EXPECT_EQ(requestsOf(EnemyLayer::kListPath).size(), 1u);

    ASSERT_NO_FATAL_FAILURE(tapThenLeave("ButtonAvengeOff", EnemyLayer::kCheckPath));
    EXPECT_EQ(requestsOf(EnemyLayer::kCheckPath).size(), 1u);
    EXPECT_TRUE(probe_->names.empty());
    EXPECT_EQ(KWUC::sharedKWUC()->gameSubMode(), 0);
}
