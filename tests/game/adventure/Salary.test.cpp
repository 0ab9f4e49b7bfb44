// The salary exchange against the stand-in server's fixture list: the rows
// and the header's score and countdown from the list, an exchange of silver
// (the top bar rolls, the player's row and KWUC hold the new silver, the list
// comes again at the scroll place it had), the header's countdown end asking
// for the list again while a row's does not, and screenshots on both phones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "game/adventure/PvpNavBar.h"
#include "game/adventure/RewardItem.h"
#include "game/adventure/SalaryLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TopBar.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

namespace {

// Each test runs the real SalaryLayer against the test server and compares what the page shows
// with the requests that arrived and the state that KWUC and the player table hold. SetUp must
// write the player's database before it loads the top bar, and open() then attaches a page and
// lets its list arrive. The tests count list requests against a number taken after open(), because
// opening the page already asks for one. KWUC, the top bar, SqlMan and the scroll manager are
// shared objects, so TearDown takes the page down and closes the bar before the base fixture goes.
class SalaryTest : public ScreenTest {
protected:
    SalaryTest() {
        options_.rootLayer = true;
        options_.recordOverlays = true;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the lines below would run on a half-built screen.
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        director_->setAnimationInterval(0.1);
        for (const char* sheet : {"PvpListSprite_Sheet.plist", "List_Sheet.plist", "TaskSprite_Sheet.plist",
                                  "ItemsSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "Common_Sheet.plist",
                                  "CommonBar_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
    }
    void TearDown() override {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        TopBar::sharedTopBar()->close();
        ScreenTest::TearDown();
    }
    // Settling lets the list's reply arrive, and the extra second lets the rows finish sliding in,
    // so callers can compare final positions and tap rows where they rest.
    SalaryLayer* open() {
        screen_ = SalaryLayer::layer();
        root_->addChild(screen_.get());
        EXPECT_TRUE(settle());
        advance(1.0);
        return screen_.get();
    }
    // Reads the tips from the root's direct children and counts one only while it is running, so a
    // test has to look before the tip ends.
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (ZTObject* child : *root_->children()) {
            if (auto* tip = dynamic_cast<CloudTip*>(child)) {
                if (tip->running()) out.push_back(tip->text());
            }
        }
        return out;
    }

    Ref<SalaryLayer> screen_;
};

}  // namespace

TEST_F(SalaryTest, TheListFillsTheRowsTheScoreAndTheHeadersCountdown) {
    SalaryLayer* page = open();
    EXPECT_EQ(KWUC::sharedKWUC()->userPvpScore(), 1250);
    EXPECT_EQ(page->pvpNavBar()->xiuweiLabel()->string(), "1250");
    EXPECT_EQ(page->pvpNavBar()->timerLabel()->getCurTime(), SalaryLayer::kDefaultNextTime)
        << "a next refresh of 0 restarts the header at 600 s";

    const auto& rows = page->itemList();
    ASSERT_EQ(rows.size(), 6u);
    const float height = ScrollMan::sharedScrollMan()->scrollView()->contentSize().height;
    EXPECT_EQ(height, 6 * 86);
    // Rows are placed by their centres, 86 points apart and counted down from the top of the
    // content. With six rows the content is 516 high, so the first centre is at 473 and the last
    // at 43, half a row above the bottom.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RewardItem* row = rows[i].get();
        EXPECT_EQ(row->position().y, height - 43 - 86 * float(i));
        EXPECT_EQ(row->position().x, row->contentSize().width / 2 + 14) << "slid into place";
    }
    EXPECT_EQ(labelTexts(rows[0].get()), (std::vector<std::string>{"银两x10000", "200", "0 / 5"}));
    EXPECT_NE(rows[0]->exchangeButton(), nullptr);
    EXPECT_EQ(rows[2]->exchangeButton(), nullptr);
    ASSERT_NE(rows[2]->countdown(), nullptr);
    // The countdown starts at 3600 and has been running while open() let time pass, so up to two
    // seconds may be gone.
    EXPECT_GE(rows[2]->countdown()->getCurTime(), 3598);
    EXPECT_LE(rows[2]->countdown()->getCurTime(), 3600);
    EXPECT_EQ(rows[3]->exchangeButton(), nullptr);
    EXPECT_EQ(rows[3]->countdown(), nullptr) << "at the limit with nothing to wait for";
}

TEST_F(SalaryTest, ASilverExchangeRollsTheGoldWritesThePlayerAndKeepsTheScrollPlace) {
    SalaryLayer* page = open();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    const CGPoint top = scroller->getContentOffset();
    // The place must differ from where a new list starts, or the check at the end would also pass
    // for a list that had jumped back to its start.
    const CGPoint scrolled = CGPointMake(top.x, top.y + 120);
    scroller->setContentOffsetForce(scrolled);
    stepFrames(1);

    // The first row whose exchange button the scrolled list still shows.
    VKScrollView* view = scroller->scrollView();
    const CGPoint low = view->parent()->convertToWorldSpace(view->position());
    const float high = low.y + view->viewSize().height;
    RewardItem* shown = nullptr;
    for (const Ref<RewardItem>& row : page->itemList()) {
        if (!row->exchangeButton()) continue;
        const float y = centreOf(row->exchangeButton()).y;
        // The button's centre must lie at least 10 points inside the view's lower and upper edges,
        // so that the tap lands on a part of the list that shows.
        if (y > low.y + 10 && y < high - 10) {
            shown = row.get();
            break;
        }
    }
    ASSERT_NE(shown, nullptr);
    // The id is copied before the tap, because the exchange rebuilds the list and the row behind
    // this pointer may go with it.
    const std::string rewardId = shown->itemDict().value("f_id", "");
    const std::size_t listsBefore = requestsOf("pvp/rewardList").size();
    tap(centreOf(shown->exchangeButton()));
    stepFrames(1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(toasts(), std::vector<std::string>{SalaryLayer::kDoneText});
    advance(2.5);
    ASSERT_TRUE(settle());
    advance(1.0);

    // The table gives its numbers as text, and the "?" default makes a missing field fail the
    // comparison. The fixture's player starts at 12000.
    EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData().value("f_gold", std::string("?")), "15000")
        << "t_player holds the silver";
    const std::vector<nlohmann::json> sent = requestsOf("pvp/pvpReward");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"].value("reward_id", ""), rewardId);
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 15000);
    EXPECT_EQ(TopBar::sharedTopBar()->goldLabel()->getCurNum(), 15000) << "rolled in the top bar";
    EXPECT_EQ(requestsOf("pvp/rewardList").size(), listsBefore + 1) << "the list again";
    EXPECT_EQ(page->curListPoint(), scrolled);
    EXPECT_EQ(scroller->getContentOffset(), scrolled) << "the rebuilt list keeps its place";
    EXPECT_EQ(page->itemList().size(), 6u);
}

TEST_F(SalaryTest, TheHeadersCountdownEndAsksForTheListAgainAndARowsDoesNot) {
    SalaryLayer* page = open();
    const std::size_t lists = requestsOf("pvp/rewardList").size();
    RollNumber* rowTimer = page->itemList()[2]->countdown();
    ASSERT_NE(rowTimer, nullptr);
    // One second is left, so the row's countdown surely ends within the three seconds that follow.
    rowTimer->setCounterTime(1);
    advance(3.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("pvp/rewardList").size(), lists) << "a row's countdown only shows the time";

    page->pvpNavBar()->timerLabel()->setCounterTime(2);
    advance(4.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("pvp/rewardList").size(), lists + 1);
    advance(1.0);
    EXPECT_EQ(page->itemList().size(), 6u);
    // The countdown starts again at 600 partway through the four seconds above and runs on through
    // the last one, so it reads slightly under 600. A header that had not restarted would be near
    // zero.
    EXPECT_EQ(page->pvpNavBar()->timerLabel()->getCurTime() > 590, true) << "restarted from the new list";
}

TEST_F(SalaryTest, AnExchangeOfOtherKindsOrOneThatFailsRollsOnlyWhatItsReplyNames) {
    struct Case {
        const char* what;
        nlohmann::json rule;
        int money;            // the premium currency afterwards
        const char* alert;    // the alert shown, or null
        bool done;            // the toast, and the list asked for again
    };
    // The player starts with 300 premium currency and 12000 silver. The first reply also names a
    // silver of 0 and the card's reply names 999 for both, so a page that copied the amounts
    // without looking at f_type would fail here.
    const Case cases[] = {
        {"premium currency", {{"mode", "ok"}, {"merge", {{"f_type", 7}, {"f_money", "410"}, {"f_gold", "0"}}}}, 410,
         nullptr, true},
        {"a card", {{"mode", "ok"}, {"merge", {{"f_type", 0}, {"f_money", "999"}, {"f_gold", "999"}}}}, 300, nullptr,
         true},
        {"transport failure", {{"mode", "drop"}}, 300, "网络错误，请稍后重试", false},
        {"error reply", {{"mode", "error"}, {"m", "修为不足"}, {"c", "PVP0003"}}, 300, "修为不足", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves 410 premium currency behind, so each case writes the player
        // afresh. The bar is loaded again only after that write, and the old page leaves the root
        // before open() replaces it.
        writeGameDatabase(kFixturePlayerSql);
        TopBar::sharedTopBar()->close();
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        if (screen_) screen_->removeFromParentAndCleanup(true);
        SalaryLayer* page = open();
        // Opening the page may record overlays of its own, so they are cleared to leave just those
        // of the exchange.
        recorder_.clear();
        const std::size_t lists = requestsOf("pvp/rewardList").size();
        nlohmann::json rule = c.rule;
        rule["path"] = SalaryLayer::kRewardPath;
        ASSERT_TRUE(server().control(rule));
        // Calls the commander's method directly, so no scroll place or touch plays a part in these
        // cases.
        page->exchangeClick(page->itemList()[0].get());
        ASSERT_TRUE(settle());
        advance(2.5);
        ASSERT_TRUE(settle());

        expectAlert(c.alert);
        Kind lastOverlay = Kind::CloseLoading;
        for (const auto& record : recorder_.records()) {
            // Alerts and other records may come between, so only the two loading kinds count, and
            // the last of them tells whether the wait overlay is left open.
            if (record.kind == Kind::ShowLoading || record.kind == Kind::CloseLoading) lastOverlay = record.kind;
        }
        EXPECT_EQ(lastOverlay, Kind::CloseLoading) << "the wait overlay closes";
        EXPECT_EQ(toasts(), c.done ? std::vector<std::string>{SalaryLayer::kDoneText} : std::vector<std::string>{});
        EXPECT_EQ(requestsOf("pvp/rewardList").size(), lists + (c.done ? 1 : 0));
        EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), c.money);
        EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 12000) << "the silver only moves for type 8";
        const nlohmann::json player = SqlMan::sharedSqlMan()->getPlayerData();
        EXPECT_EQ(player.value("f_money", std::string("?")), std::to_string(c.money));
        EXPECT_EQ(player.value("f_gold", std::string("?")), "12000");
        EXPECT_EQ(page->itemList().size(), 6u) << "the rows stay or come again";
    }
}

// Gives the fixture a phone profile from the test parameter. The tests of SalaryTest itself are
// not repeated for each profile, only the TEST_P below.
class SalaryShotTest : public SalaryTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(SalaryShotTest, ThePageAsAPlayerSeesIt) {
    open();
    stepFrames(1);
    expectFrameDrawn(nodeShowing("PvpExchangeBtnOff"), {196, 120, 40});
    saveShot("salary");
}

INSTANTIATE_TEST_SUITE_P(Profiles, SalaryShotTest, ::testing::Values("iphone4", "iphone5"));
