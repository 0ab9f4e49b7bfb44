// The assisting-friend picker against the stand-in server's fixture friends
// ("pve/friendlist": two friends, two strangers, one page): the list area
// and the rows sliding into their places with their marks, the page arrows
// with wrap-around, an empty page, one choice per visit, skip, the way back
// by game mode, the title bar keeping its touches, the failures the server
// can be switched to, and a screenshot on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/adventure/AssistingFriendLayer.h"
#include "game/adventure/AssistingFriendNavBar.h"
#include "game/cards/RoleCardList.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "platform/bundle/Bundle.h"
#include "platform/kit/Analytics.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchCounter.h"

using nlohmann::json;

namespace {

using Uids = std::vector<std::string>;

// The fixture's candidates in the reply's order; the first two are friends.
const Uids kFixtureUids = {"10002", "10003", "20417", "20533"};

// A failure the server is switched to for one request (the rule without its
// path), and the alerts it shows.
struct Failure {
    const char* what;
    json rule;
    Uids alerts;
};

class AssistingFriendTest : public RootScreenTest {
protected:
    AssistingFriendTest() {
        // The lent cards' art.
        options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"};
    }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        KWUC* state = KWUC::sharedKWUC();
        state->setGameMode(0);
        state->setAssistingFriend(-1);
        // What the root scene loads for every screen.
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist"}) frames->addSpriteFramesWithFile(sheet);
    }
    void TearDown() override {
        if (picker_) picker_->removeFromParentAndCleanup(true);
        picker_ = nullptr;
        KWUC::sharedKWUC()->setAssistingFriend(0);
        KWUC::sharedKWUC()->setGameMode(0);
        ScreenTest::TearDown();
    }

    // A new picker on the root layer, its first page answered and its rows in place.
    AssistingFriendLayer* showPicker() {
        if (picker_) picker_->removeFromParentAndCleanup(true);
        picker_ = AssistingFriendLayer::layer();
        EXPECT_TRUE(picker_);
        root_->addChild(picker_.get());
        stepFrames(1);
        EXPECT_TRUE(settle());
        slideIn();
        return picker_.get();
    }
    // Frames until every row has slid in (the last one starts latest).
    void slideIn() {
        const std::size_t rows = picker_->itemList().size();
        advance(AssistingFriendLayer::rowDelay(rows) + AssistingFriendLayer::kSlideTime + 0.05);
    }
    // Runs a step of the picker and waits for every reply (and the frame after it).
    template <class Step>
    void answered(Step step) {
        step();
        ASSERT_TRUE(settle());
        stepFrames(1);
    }

    // The uid of each row, top to bottom.
    Uids rowUids() const {
        Uids uids;
        for (const Ref<RoleCardList>& row : picker_->itemList()) uids.push_back((*row->itemDict()).value("f_uid", ""));
        return uids;
    }
    // Taps a row right of its card, where a tap chooses the candidate.
    void tapRow(std::size_t k) {
        ASSERT_LT(k, picker_->itemList().size());
        ZTSprite* background = picker_->itemList()[k]->backGround();
        ASSERT_NE(background, nullptr);
        const CGPoint middle = centreOf(background);
        tap(CGPointMake(middle.x + 60, middle.y));
    }
    std::vector<json> choices() const { return requestsOf(AssistingFriendLayer::kChoicePath); }
    std::vector<std::string> alerts() const {
        std::vector<std::string> texts;
        for (const auto& record : recorder_.recordsOf(Kind::Alert)) texts.push_back(record.text);
        return texts;
    }
    // The next `count` list requests answer with these members merged in.
    void answerListWith(const json& merge, int count) {
        ASSERT_TRUE(server().control(
            {{"path", AssistingFriendLayer::kListPath}, {"mode", "ok"}, {"merge", merge}, {"count", count}}));
    }

    Ref<AssistingFriendLayer> picker_;
};

// Cases on the one phone screen.
INSTANTIATE_TEST_SUITE_P(Phone, AssistingFriendTest, testing::Values("iphone4"));

// Cases on both phone screens.
class AssistingFriendProfiles : public AssistingFriendTest {};

INSTANTIATE_TEST_SUITE_P(Screens, AssistingFriendProfiles, testing::Values("iphone4", "iphone5"));

}  // namespace

TEST_P(AssistingFriendProfiles, TheCandidatesSlideInUnderTheTitleBarWithTheirFriendMarks) {
    picker_ = AssistingFriendLayer::layer();
    root_->addChild(picker_.get());
    stepFrames(1);
    ASSERT_TRUE(settle());
    const std::vector<json> asked = requestsOf(AssistingFriendLayer::kListPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["params"].value("page", ""), "1");
    EXPECT_FALSE(asked[0]["params"].value("u", "").empty()) << "the login keys ride along";
    EXPECT_EQ(screenServices_.callsOf("checkTutorial").size(), 1u) << "a waiting lesson goes on";

    const Helper* helper = Helper::sharedHelper();
    const float fix = helper->winSizeHFix();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    EXPECT_EQ(scroller->parent(), picker_.get());
    EXPECT_EQ(scroller->position(), CGPointMake(0, helper->winSizeH() + 119 - 320 - fix));
    EXPECT_EQ(scroller->scrollViewSize().height, 320 + 2 * fix);
    EXPECT_FALSE(scroller->arrowLeftMenu()->isVisible()) << "one page: no arrows";

    // Four rows, 87 points apart from the top of a content 348 points high,
    // each starting 300 points right of its place and sliding in after the one above.
    EXPECT_EQ(rowUids(), kFixtureUids);
    const float height = 348;
    EXPECT_EQ(scroller->scrollView()->contentSize().height, height);
    const auto& rows = picker_->itemList();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k]->parent(), scroller->scrollView()->container());
        const float w = rows[k]->contentSize().width;
        EXPECT_EQ(rows[k]->position(), CGPointMake(w / 2 + 310, height - 43 - 87 * float(k)));
    }
    // At 0.15 s the first row is in, the second on its way and the last not yet moving.
    advance(0.15);
    const float w0 = rows[0]->contentSize().width, w1 = rows[1]->contentSize().width;
    const float w3 = rows[3]->contentSize().width;
    EXPECT_EQ(rows[0]->position().x, w0 / 2 + 10);
    EXPECT_GT(rows[1]->position().x, w1 / 2 + 10);
    EXPECT_LT(rows[1]->position().x, w1 / 2 + 310);
    EXPECT_EQ(rows[3]->position().x, w3 / 2 + 310);
    slideIn();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k]->position(), CGPointMake(rows[k]->contentSize().width / 2 + 10, height - 43 - 87 * float(k)))
            << k;
    }
    // "get_pve_score" 10 marks a friend; 5 a stranger.
    const std::vector<bool> friends = {true, true, false, false};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(rows[k]->isFriendTag(), nullptr);
        ASSERT_NE(rows[k]->notIsFriendTag(), nullptr);
        EXPECT_EQ(rows[k]->isFriendTag()->isVisible(), friends[k]);
        EXPECT_EQ(rows[k]->notIsFriendTag()->isVisible(), !friends[k]);
    }

    // The title bar: background and title at (0, 134), return left and skip right at 141.
    AssistingFriendNavBar* bar = picker_->assistingFriendNavBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->navBG()->position(), helper->cp(0, 134));
    ASSERT_NE(nodeShowing("AssistingFriendTitle", bar), nullptr);
    EXPECT_EQ(nodeShowing("AssistingFriendTitle", bar)->position(), helper->cp(0, 134));
    EXPECT_EQ(ui::menuOf(bar->skipButton())->position(), helper->cp(105, 141));
    EXPECT_EQ(ui::menuOf(bar->returnButton())->position(), helper->cp(-105, 141));
}

TEST_P(AssistingFriendTest, ThePageArrowsShowWithMorePagesAndWrapBothWays) {
    // Three pages for the first load and the four turns.
    answerListWith({{"pages", "3"}}, 5);
    showPicker();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    EXPECT_TRUE(scroller->arrowLeftMenu()->isVisible());
    EXPECT_TRUE(scroller->arrowRightMenu()->isVisible());
    EXPECT_EQ(picker_->totalPage(), 3);

    struct Step {
        const char* what;
        void (ScrollMan::*turn)(ZTObject*);
        const char* page;
    };
    const Step steps[] = {
        {"back from page 1 wraps to page 3", &ScrollMan::scrollPageUp, "3"},
        {"on from page 3 wraps to page 1", &ScrollMan::scrollPageNext, "1"},
        {"on to page 2", &ScrollMan::scrollPageNext, "2"},
        {"back to page 1", &ScrollMan::scrollPageUp, "1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        answered([&] { (scroller->*step.turn)(nullptr); });
        EXPECT_EQ(requestsOf(AssistingFriendLayer::kListPath).back()["params"].value("page", ""), step.page);
        EXPECT_EQ(picker_->page(), std::stoi(step.page));
        EXPECT_EQ(rowUids(), kFixtureUids) << "the page's rows replace the old ones";
    }
    EXPECT_EQ(screenServices_.callsOf("checkTutorial").size(), 5u) << "every load lets a lesson go on";

    // Back to one page (the plain fixture): the arrows go and turn nothing.
    answered([&] { scroller->scrollPageNext(nullptr); });
    EXPECT_FALSE(scroller->arrowLeftMenu()->isVisible());
    const std::size_t sent = requestsOf(AssistingFriendLayer::kListPath).size();
    picker_->pageNext(scroller);
    picker_->pageUp(scroller);
    EXPECT_EQ(requestsOf(AssistingFriendLayer::kListPath).size(), sent);
}

TEST_P(AssistingFriendTest, ListsWithoutCandidatesOrCardsShowWhatTheyHave) {
    struct Case {
        const char* what;
        json list;
        Uids uids;
        float contentHeight;
    };
    const json noCard = {{"f_uid", "30001"}, {"f_nick", "无卡"}, {"f_system_card_id", "0"}, {"get_pve_score", "10"}};
    const json oneCard = {{"f_uid", "30002"}, {"f_nick", "一卡"}, {"f_system_card_id", "2"},
                          {"f_card_level", "3"}, {"get_pve_score", 10}};
    const Case cases[] = {
        {"an empty list", json::array(), {}, 321},
        {"a candidate without a card to lend gets no row", json::array({noCard, oneCard}), {"30002"}, 321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answerListWith({{"list", c.list}}, 1);
        showPicker();
        EXPECT_EQ(rowUids(), c.uids);
        EXPECT_EQ(ScrollMan::sharedScrollMan()->scrollView()->contentSize().height, c.contentHeight);
    }
    // A number 10 marks a friend as well as the text "10".
    ASSERT_EQ(picker_->itemList().size(), 1u);
    ASSERT_NE(picker_->itemList()[0]->isFriendTag(), nullptr);
    EXPECT_TRUE(picker_->itemList()[0]->isFriendTag()->isVisible());

}

TEST_P(AssistingFriendTest, TheFirstTappedCandidateIsChosenAndTheLineUpFollows) {
    showPicker();
    answered([&] { tapRow(2); });
    ASSERT_EQ(choices().size(), 1u);
    EXPECT_EQ(choices()[0]["params"].value("friend_uid", ""), "20417");
    EXPECT_EQ(KWUC::sharedKWUC()->AssistingFriend(), 20417);
    EXPECT_TRUE(picker_->isSelectFirend());
    EXPECT_EQ(probe_->names, std::vector<std::string>{"LineUpLayer"});

    // The picker is still up until the switch: a second candidate does nothing.
    answered([&] { tapRow(0); });
    EXPECT_EQ(choices().size(), 1u);
    EXPECT_EQ(KWUC::sharedKWUC()->AssistingFriend(), 20417);

    // A touch that moves over a row chooses nobody.
    showPicker();
    ZTSprite* background = picker_->itemList()[1]->backGround();
    const CGPoint at = centreOf(background);
    began(1, CGPointMake(at.x + 60, at.y));
    stepFrames(1);
    moved(1, CGPointMake(at.x + 60, at.y + 12));
    stepFrames(1);
    ended(1, CGPointMake(at.x + 60, at.y + 12));
    stepFrames(1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(choices().size(), 1u);
    EXPECT_FALSE(picker_->isSelectFirend()) << "a new visit may choose again";
}

TEST_P(AssistingFriendTest, AFailedChoiceLocksTheRowsButSkipStillSendsZero) {
    showPicker();
    const Failure cases[] = {
        {"dropped", {{"mode", "drop"}}, {GameCallOptions::kNetworkErrorText}},
        {"refused", {{"mode", "error"}, {"m", "大仙，这位道友暂时无法助阵"}, {"c", "E1"}}, {"大仙，这位道友暂时无法助阵"}},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.what);
        showPicker();
        recorder_.clear();
        probe_->names.clear();
        json rule = c.rule;
        rule["path"] = AssistingFriendLayer::kChoicePath;
        ASSERT_TRUE(server().control(rule));
        const std::size_t before = choices().size();
        answered([&] { tapRow(0); });
        EXPECT_EQ(choices().size(), before + 1);
        EXPECT_EQ(alerts(), c.alerts);
        EXPECT_FALSE(recorder_.recordsOf(Kind::CloseLoading).empty()) << "the overlay is closed";
        EXPECT_TRUE(probe_->names.empty()) << "no line-up without the server's yes";
        EXPECT_EQ(picker_->itemList().size(), 4u) << "the list stays";

        // Another candidate: ignored on this visit.
        answered([&] { tapRow(1); });
        EXPECT_EQ(choices().size(), before + 1);

        // Skip sends "0" and forgets the candidate tapped before.
        answered([&] { tapOn("CommonSkipButtonOff"); });
        ASSERT_EQ(choices().size(), before + 2);
        EXPECT_EQ(choices().back()["params"].value("friend_uid", ""), "0");
        EXPECT_EQ(KWUC::sharedKWUC()->AssistingFriend(), 0);
        EXPECT_EQ(probe_->names, std::vector<std::string>{"LineUpLayer"});
    }
}

TEST_P(AssistingFriendTest, ReturnLeadsToTheListTheFightWasChosenFrom) {
    showPicker();
    struct Case {
        int gameMode;
        const char* screen;
    };
    const Case cases[] = {{0, "TrialSubLayer"}, {1, "TrialSubLayer"}, {2, "TrialActivityLayer"}, {3, "TrialSubLayer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameMode);
        KWUC::sharedKWUC()->setGameMode(c.gameMode);
        probe_->names.clear();
        tapOn("CommonReturnButtonOff");
        EXPECT_EQ(probe_->names, std::vector<std::string>{c.screen});
    }
    EXPECT_TRUE(choices().empty()) << "returning tells the server nothing";
}

TEST_P(AssistingFriendTest, TheTitleBarKeepsTheTouchesThatBeginOnIt) {
    showPicker();
    Ref<TouchCounter> below = TouchCounter::layer();
    root_->addChild(below.get(), -1);
    stepFrames(1);
    const Helper* helper = Helper::sharedHelper();
    // Between the title and the buttons, on the bar's lower edge where the list's top runs under it.
    const CGPoint onBar = helper->cp(40, 116);
    tap(onBar);
    EXPECT_EQ(below->touches, 0);
    tap(helper->cp(40, 60));
    EXPECT_EQ(below->touches, 1) << "below the bar the touch goes on";
    EXPECT_TRUE(choices().empty());
}

TEST_P(AssistingFriendTest, FailedListsLeaveTheRowsAndAnEndedLoginChangesNothing) {
    answerListWith({{"pages", "2"}}, 1);
    showPicker();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    const Failure cases[] = {
        {"dropped", {{"mode", "drop"}}, {GameCallOptions::kNetworkErrorText}},
        {"refused", {{"mode", "error"}, {"m", "列表暂不可用"}, {"c", "E2"}}, {"列表暂不可用"}},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        json rule = c.rule;
        rule["path"] = AssistingFriendLayer::kListPath;
        ASSERT_TRUE(server().control(rule));
        answered([&] { scroller->scrollPageNext(nullptr); });
        EXPECT_EQ(alerts(), c.alerts);
        EXPECT_EQ(rowUids(), kFixtureUids);
        EXPECT_TRUE(scroller->arrowRightMenu()->isVisible());
    }

    ASSERT_TRUE(server().control({{"path", AssistingFriendLayer::kListPath}, {"mode", "sys0001"}}));
    recorder_.clear();
    answered([&] { scroller->scrollPageNext(nullptr); });
    EXPECT_TRUE(waitFor([&] { return requestsOf("user/offline").size() == 1; })) << "the login ended";
    EXPECT_EQ(alerts(), Uids{"操作已过期,请重新登录"});
    EXPECT_EQ(rowUids(), kFixtureUids);
    EXPECT_TRUE(probe_->names.empty());
}

// The picker went while its list or its choice was on the way: the reply is
// dropped unread, or (the picker still held elsewhere) asks for nothing
// (under the address sanitizer a call into the freed picker would stop the
// test).
TEST_P(AssistingFriendTest, APickerThatIsGoneGetsNoReply) {
    Ref<AssistingFriendLayer> gone = AssistingFriendLayer::layer();
    root_->addChild(gone.get());
    gone->removeFromParentAndCleanup(true);
    gone = nullptr;
    ASSERT_TRUE(settle());

    showPicker();
    picker_->rCLClick(picker_->itemList()[0].get());
    picker_->removeFromParentAndCleanup(true);
    picker_ = nullptr;
    ASSERT_TRUE(settle());
    EXPECT_EQ(choices().size(), 1u);
    EXPECT_EQ(probe_->names, std::vector<std::string>{}) << "no line-up asked for by a picker off the stage";
}

TEST_P(AssistingFriendTest, EntryReportsThePageUntilExit) {
    using PageKind = platform::Analytics::Record::Kind;
    showPicker();
    picker_->removeFromParentAndCleanup(true);
    std::vector<std::pair<PageKind, std::string>> pages;
    for (const auto& record : platform::Analytics::shared().records()) pages.emplace_back(record.kind, record.name);
    const std::vector<std::pair<PageKind, std::string>> expected = {{PageKind::PageBegin, "AssistingFriendLayer"},
                                                                    {PageKind::PageEnd, "AssistingFriendLayer"}};
    EXPECT_EQ(pages, expected);
}

TEST_P(AssistingFriendProfiles, Screenshot) {
    // The picker over the root scene's backdrop, the fixture's candidates in place.
    scene_->addChild(ZTLayerColor::layerWithColor(ztColor4B{40, 36, 60, 255}), -1);
    showPicker();
    advance(0.5);
    AssistingFriendNavBar* bar = picker_->assistingFriendNavBar();
    expectFrameDrawn(bar->navBG(), {120, 84, 50});
    expectFrameDrawn(nodeShowing("AssistingFriendTitle", bar), {240, 210, 110});
    expectFrameDrawn(nodeShowing("CommonSkipButtonOff", bar), {84, 148, 176});
    expectFrameDrawn(nodeShowing("CommonReturnButtonOff", bar), {170, 120, 60});
    saveShot("AssistingFriendLayer");
}
