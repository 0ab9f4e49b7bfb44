// The task page against the stand-in server's task book (tasks 1, 4, 7, 9, 3
// with 1 and 7 complete; silver awards from a player of 12000): the rows in
// place, taps that claim nothing (a task in progress, the icon area), a claim
// that rolls the silver, says so and rebuilds the list at its scroll place,
// the empty list, a claim during the tutorial, an award of another kind, a
// failed or refused list or claim, a reply after the page went, and
// screenshots on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/RewardItem.h"
#include "game/adventure/RewardLayer.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TopBar.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/HubPageFixture.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

class RewardPageTest : public HubPageTest<RewardLayer> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        KWUC::sharedKWUC()->setUserGold(12000);
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
    }
    void TearDown() override {
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        KWUC::sharedKWUC()->setNeedTeach(0);
        TopBar::sharedTopBar()->close();
        ScreenTest::TearDown();
    }
    RewardLayer* open() {
        page_ = RewardLayer::layer();
        root_->addChild(page_.get());
        EXPECT_TRUE(settle());
        advance(1.0);
        return page_.get();
    }
    std::vector<std::string> taskIds() const {
        std::vector<std::string> ids;
        for (const Ref<RewardItem>& row : page_->itemList()) ids.push_back(row->itemDict().value("f_id", "?"));
        return ids;
    }
    RewardItem* row(const std::string& id) const {
        for (const Ref<RewardItem>& item : page_->itemList()) {
            if (item->itemDict().value("f_id", "") == id) return item.get();
        }
        return nullptr;
    }
    // Taps the row's body (right of its icon) and lets the claim and the list after it come.
    void claim(const std::string& id) {
        RewardItem* item = row(id);
        ASSERT_NE(item, nullptr) << id;
        tap(centreOf(item->backGround()));
        stepFrames(1);
        ASSERT_TRUE(settle());
        advance(2.5);
        ASSERT_TRUE(settle());
        advance(1.0);
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (const auto& toast : recorder_.recordsOf(Kind::Toast)) texts.push_back(toast.text);
        return texts;
    }
    static CGPoint offset() { return ScrollMan::sharedScrollMan()->getContentOffset(); }
};

TEST_F(RewardPageTest, TheTasksSlideInAndOnlyACompletedTasksBodyClaimsIt) {
    RewardLayer* page = open();
    EXPECT_EQ(taskIds(), (std::vector<std::string>{"1", "4", "7", "9", "3"}));
    EXPECT_EQ(page->contentHeight(), 5 * 86);
    for (std::size_t i = 0; i < page->itemList().size(); ++i) {
        const RewardItem* item = page->itemList()[i].get();
        EXPECT_EQ(item->showType(), RewardItem::kTask);
        EXPECT_EQ(item->position().y, 5 * 86 - 43 - 86 * float(i));
        EXPECT_EQ(item->position().x, item->contentSize().width / 2 + 14) << "slid into place";
    }
    EXPECT_TRUE(nodeWithText("角色等级达到5级"));
    EXPECT_TRUE(nodeWithText("12 / 30"));

    // A task in progress, and the icon of a completed one: nothing is sent.
    tap(centreOf(row("4")->backGround()));
    ZTSprite* background = row("1")->backGround();
    tap(background->convertToWorldSpace(CGPointMake(40, background->contentSize().height / 2)));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf(RewardLayer::kPrizePath).empty());

    const CGPoint top = offset();
    const CGPoint scrolled = CGPointMake(top.x, top.y + 60);
    ScrollMan::sharedScrollMan()->setContentOffsetForce(scrolled);
    stepFrames(1);
    claim("7");
    const auto claims = requestsOf(RewardLayer::kPrizePath);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["params"].value("prize", ""), "7");
    EXPECT_EQ(toasts(), std::vector<std::string>{RewardLayer::kDoneText});
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 17000);
    EXPECT_EQ(TopBar::sharedTopBar()->goldLabel()->getCurNum(), 17000) << "rolled in the top bar";
    EXPECT_EQ(requestsOf(RewardLayer::kListPath).size(), 2u);
    EXPECT_EQ(taskIds(), (std::vector<std::string>{"1", "4", "9", "3"})) << "the claimed task is gone";
    EXPECT_EQ(page->contentHeight(), 4 * 86);
    EXPECT_EQ(page->curListPoint(), scrolled);
    EXPECT_EQ(offset(), scrolled) << "the rebuilt list keeps its place";
}

TEST_F(RewardPageTest, AnEmptyListTheTutorialAndAnAwardOfAnotherKind) {
    ASSERT_TRUE(
        server().control({{"path", RewardLayer::kListPath}, {"mode", "ok"}, {"merge", {{"list", json::array()}}}}));
    RewardLayer* page = open();
    EXPECT_TRUE(page->itemList().empty());
    EXPECT_EQ(page->contentHeight(), RewardLayer::kMinContentH);
    page_->removeFromParentAndCleanup(true);

    // During the tutorial the list after a claim starts at its top; a card award rolls no counter.
    KWUC::sharedKWUC()->setNeedTeach(1);
    page = open();
    ScrollMan::sharedScrollMan()->setContentOffsetForce(CGPointMake(offset().x, offset().y + 60));
    stepFrames(1);
    ASSERT_TRUE(server().control({{"path", RewardLayer::kPrizePath}, {"mode", "ok"}, {"merge", {{"f_type", "2"}}}}));
    claim("7");
    EXPECT_EQ(toasts(), std::vector<std::string>{RewardLayer::kDoneText});
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 12000) << "neither silver nor premium currency";
    EXPECT_EQ(taskIds(), (std::vector<std::string>{"1", "4", "9", "3"}));
    const float viewH = ScrollMan::sharedScrollMan()->scrollView()->viewSize().height;
    EXPECT_EQ(offset().y, viewH - 4 * 86) << "the rebuilt list at its top";
}

TEST_F(RewardPageTest, AFailedOrRefusedRequestLeavesTheListAndTheNextClaimGoes) {
    RewardLayer* page = open();
    const struct {
        const char* path;
        const char* mode;
        const char* alert;
    } cases[] = {{RewardLayer::kListPath, "drop", "网络错误，请稍后重试"},
                 {RewardLayer::kListPath, "error", "列表出错"},
                 {RewardLayer::kPrizePath, "drop", "网络错误，请稍后重试"},
                 {RewardLayer::kPrizePath, "error", "领取失败"}};
    for (const auto& c : cases) {
        holdReplies({{"path", c.path}, {"mode", c.mode}, {"m", c.alert}});
        if (std::string(c.path) == RewardLayer::kListPath) {
            page->loadPage();
        } else {
            page->prizeClick(row("1"));
            EXPECT_TRUE(page->claiming());
            page->prizeClick(row("7"));
        }
        ASSERT_TRUE(settle());
        stepFrames(2);
        EXPECT_FALSE(page->claiming()) << c.path << " " << c.mode;
        EXPECT_EQ(taskIds(), (std::vector<std::string>{"1", "4", "7", "9", "3"})) << c.path << " " << c.mode;
        ASSERT_FALSE(recorder_.recordsOf(Kind::Alert).empty());
        EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, c.alert) << c.path << " " << c.mode;
        EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().layer, root_.get()) << c.path << " " << c.mode;
    }
    EXPECT_EQ(requestsOf(RewardLayer::kPrizePath).size(), 2u) << "one claim each, nothing while one ran";
    EXPECT_TRUE(toasts().empty());
    // The server had counted the dropped claim: the task is claimed, and a new list shows it gone.
    page->loadPage();
    ASSERT_TRUE(settle());
    advance(1.0);
    EXPECT_EQ(taskIds(), (std::vector<std::string>{"4", "7", "9", "3"}));
    claim("7");
    EXPECT_EQ(toasts(), std::vector<std::string>{RewardLayer::kDoneText});
    EXPECT_EQ(taskIds(), (std::vector<std::string>{"4", "9", "3"}));
}

TEST_F(RewardPageTest, RepliesAfterThePageWentAreDropped) {
    // The list, then a claim, of a page that went (the hub drops its pages with cleanup).
    holdReplies({{"path", RewardLayer::kListPath}});
    ASSERT_NO_FATAL_FAILURE(leaveAtOnce());

    open();
    ASSERT_NO_FATAL_FAILURE(stepThenLeave(RewardLayer::kPrizePath, [&] { page_->prizeClick(row("1")); }));
    advance(0.5);
    EXPECT_EQ(requestsOf(RewardLayer::kPrizePath).size(), 1u);
    EXPECT_EQ(requestsOf(RewardLayer::kListPath).size(), 2u) << "no list after the claim";
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(findAll<RewardItem>().empty());
    EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).empty());
}

class RewardShotTest : public RewardPageTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(RewardShotTest, TheTaskListAsAPlayerSeesIt) {
    open();
    stepFrames(1);
    saveShot("tasks");
    page_->removeFromParentAndCleanup(true);

    // Two tasks start at the top of the list's area on either screen.
    ASSERT_TRUE(server().control(
        {{"path", RewardLayer::kListPath},
         {"mode", "ok"},
         {"merge",
          {{"list", json::array({{{"f_id", "1"}, {"f_cur", "5"}, {"f_need", "5"}, {"f_ret", "1"}},
                                 {{"f_id", "4"}, {"f_cur", "2"}, {"f_need", "4"}, {"f_ret", "0"}}})}}}}));
    RewardLayer* page = open();
    const float viewH = ScrollMan::sharedScrollMan()->scrollView()->viewSize().height;
    if (GetParam() == "iphone4") {
        EXPECT_EQ(page->contentHeight(), RewardLayer::kMinContentH);
    } else {
        EXPECT_EQ(page->contentHeight(), viewH);
    }
    EXPECT_EQ(offset().y, viewH - page->contentHeight()) << "at the top";
    stepFrames(1);
    saveShot("tasks-short");
}

INSTANTIATE_TEST_SUITE_P(Profiles, RewardShotTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
