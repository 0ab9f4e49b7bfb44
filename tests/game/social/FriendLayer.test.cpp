// The friend list, its tab bar, the friend panel and the message composer
// against the stand-in server's fixture friends ("friend/list": five friends
// on one page): the rows and their places, the figures of the bar, the
// paging with the re-ask of page 1, the panel's energy rules and calls, the
// deletion reloading at the same offset, the composer sending once, the
// failures, replies to a panel that was closed, and screenshots of both
// phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/labels/ZTTextInput.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/RoleCardList.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/social/FriendLayer.h"
#include "game/social/FriendMsgBox.h"
#include "game/social/FriendNavBar.h"
#include "game/social/FriendTool.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/PlayerListFixture.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchCounter.h"

using nlohmann::json;

namespace {

using FriendUids = std::vector<std::string>;
const FriendUids kFriendFixtureUids = {"10002", "10003", "10004", "10005", "10006"};

class FriendListTest : public PlayerListTest<FriendLayer, RootScreenTest> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        KWUC* state = KWUC::sharedKWUC();
        state->setUserMaxFriend(30);
        state->setUserEnergy(10);
        state->setUserMaxEnergy(40);
        state->setWingSaberFriendRe(false);
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist", "List_Sheet.plist",
                                  "BSICardFrameSprite_Sheet.plist", "HeroList_Sheet.plist"}) {
            frames->addSpriteFramesWithFile(sheet);
        }
    }
    void TearDown() override {
        FriendTool::sharedFriendTool()->close();
        MsgBox::sharedMsgBox()->close();
        PlayerListTest::TearDown();
    }

    // The step and its replies (the rows left as they are).
    template <class Step>
    void answered(Step step) {
        step();
        ASSERT_TRUE(settle());
        stepFrames(1);
    }
    void answerWith(const char* path, const json& merge, int count) {
        ASSERT_TRUE(server().control({{"path", path}, {"mode", "ok"}, {"merge", merge}, {"count", count}}));
    }
    // Opens the panel of the k-th row through its friend button and waits for "friend/more".
    FriendTool* openPanel(std::size_t k) {
        EXPECT_LT(k, screen_->itemList().size());
        if (k >= screen_->itemList().size()) return nullptr;
        ZTSprite* button = nodeShowing("ButtonSnsOff", screen_->itemList()[k].get());
        EXPECT_NE(button, nullptr);
        if (!button) return nullptr;
        answered([&] { tap(centreOf(button)); });
        return FriendTool::sharedFriendTool();
    }
    // Taps the panel's option line k (0 send, 1 accept, 2 write, 3 delete, 4 close).
    void tapOption(int k) {
        FriendTool* panel = FriendTool::sharedFriendTool();
        answered([&] { tap(panel->convertToWorldSpace(CGPointMake(0, FriendTool::kLineY[k]))); });
    }
};

// Cases on the one phone screen.
INSTANTIATE_TEST_SUITE_P(Phone, FriendListTest, testing::Values("iphone4"));

// Cases on both phone screens.
class FriendListProfiles : public FriendListTest {};

INSTANTIATE_TEST_SUITE_P(Screens, FriendListProfiles, testing::Values("iphone4", "iphone5"));

}  // namespace

TEST_P(FriendListProfiles, FriendsSlideInUnderTheTabBarWithTheirFigures) {
    showScreen();
    const std::vector<json> asked = requestsOf(FriendLayer::kListPath);
    ASSERT_EQ(asked.size(), 1u);
    const json& params = asked[0]["params"];
    EXPECT_EQ(params.value("page", ""), "1");
    EXPECT_EQ(params.value("pages", ""), "0");
    EXPECT_EQ(params.value("rows", ""), "0");
    EXPECT_EQ(params.value("type", ""), "0");

    expectListScroller(435);
    EXPECT_FALSE(ScrollMan::sharedScrollMan()->arrowLeftMenu()->isVisible()) << "one page: no arrows";

    EXPECT_EQ(rowUids(), kFriendFixtureUids);
    expectRowsFrom(392);
    const auto& rows = screen_->itemList();
    // "f_rec_energy" 0 waits to be accepted, 1 was accepted today, 2 shows no badge.
    EXPECT_NE(nodeWithText("接受论道", rows[0].get()), nullptr);
    EXPECT_NE(nodeWithText("今日已论道", rows[1].get()), nullptr);
    EXPECT_EQ(nodeWithText("接受论道", rows[2].get()), nullptr);
    EXPECT_EQ(nodeWithText("今日已论道", rows[2].get()), nullptr);

    const Helper* helper = Helper::sharedHelper();
    const float fix = helper->winSizeHFix();
    FriendNavBar* bar = screen_->friendNavBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->bagLabel()->string(), "仙友: 5/30");
    EXPECT_EQ(bar->pageLabel()->string(), "页码: 1/1");
    EXPECT_EQ(bar->navBG()->position(), CGPointMake(helper->winSizeW(), helper->winSizeH() + fix + 138));
    EXPECT_EQ(bar->bagLabel()->position(), CGPointMake(helper->winSizeW() - 66, helper->winSizeH() + fix + 111));
    EXPECT_TRUE(shows(static_cast<ZTSprite*>(bar->tab(FriendNavBar::kFriends)->normalImage()), "FriendNavMyOn"));
    EXPECT_TRUE(shows(static_cast<ZTSprite*>(bar->tab(FriendNavBar::kEnemies)->normalImage()), "FriendNavEnemyOff"));
    EXPECT_EQ(bar->idInput(), nullptr) << "the search field is the add bar's";
    saveShot("FriendLayer");

    // The panel of the first friend, filled by "friend/more".
    openPanel(0);
    saveShot("FriendTool");
    // The composer from the panel.
    tapOption(2);
    EXPECT_FALSE(FriendTool::sharedFriendTool()->running());
    ASSERT_TRUE(MsgBox::sharedMsgBox()->running());
    EXPECT_NE(nodeWithText("给云中子留言"), nullptr);
    saveShot("MsgBox");
}

TEST_P(FriendListTest, TwoFriendsFillTheFloorAndCardlessEntriesGiveNoRow) {
    const json two = json::parse(R"([
        {"f_uid": "10002", "f_nick": "云中子", "f_system_card_id": "201", "f_card_level": "3", "f_rec_energy": "2"},
        {"f_uid": "10009", "f_nick": "无卡", "f_system_card_id": "0"},
        {"f_uid": "10003", "f_nick": "碧霄", "f_system_card_id": "105", "f_card_level": "4", "f_rec_energy": "0"}])");
    answerWith(FriendLayer::kListPath, {{"list", two}, {"total", "3"}}, 1);
    showScreen();
    EXPECT_EQ(rowUids(), (FriendUids{"10002", "10003"}));
    EXPECT_EQ(ScrollMan::sharedScrollMan()->scrollView()->contentSize().height, 297);
    const auto& rows = screen_->itemList();
    EXPECT_EQ(rows[0]->position().y, 254);
    EXPECT_EQ(rows[1]->position().y, 167);
    EXPECT_EQ(screen_->friendNavBar()->bagLabel()->string(), "仙友: 3/30") << "the bar counts every entry";
}

TEST_P(FriendListTest, PagesWrapAndAnEmptyLaterPageAsksPageOneAgain) {
    answerWith(FriendLayer::kListPath, {{"pages", "3"}}, 3);
    showScreen();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    EXPECT_TRUE(scroller->arrowLeftMenu()->isVisible());
    answered([&] { scroller->scrollPageUp(nullptr); });
    EXPECT_EQ(requestsOf(FriendLayer::kListPath).back()["params"].value("page", ""), "3");
    EXPECT_EQ(requestsOf(FriendLayer::kListPath).back()["params"].value("pages", ""), "3");
    EXPECT_EQ(requestsOf(FriendLayer::kListPath).back()["params"].value("rows", ""), "5");
    answered([&] { scroller->scrollPageNext(nullptr); });
    EXPECT_EQ(requestsOf(FriendLayer::kListPath).back()["params"].value("page", ""), "1");

    // Page 2 of 2 asked again comes back empty (its friends were deleted): page 1 is asked at once.
    answerWith(FriendLayer::kListPath, {{"pages", "2"}}, 1);
    answered([&] { scroller->scrollPageNext(nullptr); });
    answerWith(FriendLayer::kListPath, {{"pages", "2"}, {"total", "0"}, {"list", json::array()}}, 1);
    const std::size_t before = requestsOf(FriendLayer::kListPath).size();
    answered([&] { screen_->reloadPage(); });
    ASSERT_TRUE(settle());
    const std::vector<json> asked = requestsOf(FriendLayer::kListPath);
    ASSERT_EQ(asked.size(), before + 2);
    EXPECT_EQ(asked[before]["params"].value("page", ""), "2");
    EXPECT_EQ(asked[before + 1]["params"].value("page", ""), "1");
    EXPECT_EQ(screen_->page(), 1);

    // One page: the arrows turn nothing.
    slideIn();
    EXPECT_FALSE(scroller->arrowLeftMenu()->isVisible());
    const std::size_t sent = requestsOf(FriendLayer::kListPath).size();
    screen_->pageUp(scroller);
    screen_->pageNext(scroller);
    EXPECT_EQ(requestsOf(FriendLayer::kListPath).size(), sent);
}

TEST_P(FriendListTest, ThePanelFollowsTheEnergyStateOfTheFriend) {
    showScreen();
    struct Case {
        const char* what;
        const char* give;
        const char* rec;
        int energy;
        const char* sendText;
        const char* recText;
        // After a tap on accept: the path asked, or the toast shown, or neither.
        bool asksRec;
        const char* toast;
    };
    const Case cases[] = {
        {"sent today, waiting", "1", "0", 10, "今日已请教", "接受论道", true, nullptr},
        {"not sent yet", "0", "0", 10, "谈经论道", "接受论道", false, FriendTool::kNotSentText},
        {"full energy", "1", "0", 40, "今日已请教", "接受论道", false, FriendTool::kFullText},
        {"accepted today", "1", "1", 10, "今日已请教", "今日论道获得7点精力值", false, nullptr},
        {"nothing sent by the friend", "0", "2", 10, "谈经论道", "没有论道请求", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KWUC::sharedKWUC()->setUserEnergy(c.energy);
        answerWith(FriendTool::kMorePath,
                   {{"f_give_energy", c.give}, {"f_rec_energy", c.rec}, {"f_last_rec_energy_points", "7"}}, 1);
        FriendTool* panel = openPanel(0);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(requestsOf(FriendTool::kMorePath).back()["params"].value("friend_id", ""), "10002");
        ASSERT_NE(panel->sendBtnLabel(), nullptr);
        EXPECT_EQ(panel->sendBtnLabel()->string(), c.sendText);
        EXPECT_EQ(panel->recBtnLabel()->string(), c.recText);
        // Every text of the panel hangs from the top of its box.
        for (ZTObject* child : *panel->children()) {
            if (auto* label = dynamic_cast<ZTLabelTTF*>(child)) {
                EXPECT_EQ(label->verticalAlignment(), kZTVerticalTextAlignmentTop) << label->string();
            }
        }
        EXPECT_NE(nodeWithText("等级：8", panel), nullptr);

        recorder_.clear();
        const std::size_t recs = requestsOf(FriendTool::kRecPath).size();
        tapOption(1);
        EXPECT_EQ(requestsOf(FriendTool::kRecPath).size(), recs + (c.asksRec ? 1 : 0));
        EXPECT_EQ(texts(Kind::Toast), c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
        const std::size_t sends = requestsOf(FriendTool::kSendPath).size();
        tapOption(0);
        EXPECT_EQ(requestsOf(FriendTool::kSendPath).size(), sends + (std::string(c.give) == "0" ? 1 : 0));
        panel->close();
    }
    KWUC::sharedKWUC()->setUserEnergy(10);

    // Not sent yet: sending marks the row, and then accepting is asked; the
    // energy above the cap is held at the cap and the row's badge goes.
    FriendTool* panel = openPanel(3);
    tapOption(0);
    EXPECT_EQ(panel->sendBtnLabel()->string(), "今日已请教");
    EXPECT_TRUE(panel->isSend());
    EXPECT_NE(nodeWithText("已请教", screen_->itemList()[3].get()), nullptr);
    answerWith(FriendTool::kRecPath, {{"f_energy", "99"}, {"f_rec_energy_points", "5"}}, 1);
    tapOption(1);
    ASSERT_EQ(requestsOf(FriendTool::kRecPath).back()["params"].value("friend_id", ""), "10005");
    EXPECT_EQ(panel->recBtnLabel()->string(), "今日论道获得5点精力值");
    EXPECT_EQ(KWUC::sharedKWUC()->userEnergy(), 40);
    EXPECT_EQ(nodeWithText("接受论道", screen_->itemList()[3].get()), nullptr);
    // The server holds it: the list shows it accepted.
    panel->close();
    answered([&] { screen_->reloadPage(); });
    slideIn();
    EXPECT_NE(nodeWithText("今日已论道", screen_->itemList()[3].get()), nullptr);
}

TEST_P(FriendListTest, DeletingAFriendAsksFirstAndReloadsAtTheSameOffset) {
    showScreen();
    FriendTool* panel = openPanel(1);
    ASSERT_NE(panel, nullptr);
    tapOption(3);
    EXPECT_EQ(texts(Kind::Alert), std::vector<std::string>{FriendTool::kDelQuestion});
    EXPECT_TRUE(requestsOf(FriendTool::kDelPath).empty()) << "only a confirmation sends";
    EXPECT_TRUE(panel->running());

    // Scrolled down a little, then confirmed: the list comes again where it was.
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    const CGPoint offset = CGPointMake(0, scroller->getContentOffset().y + 40);
    scroller->setContentOffsetForce(offset);
    const std::size_t lists = requestsOf(FriendLayer::kListPath).size();
    tapOption(3);
    answered([&] { panel->zTAClose(nullptr); });
    ASSERT_EQ(requestsOf(FriendTool::kDelPath).size(), 1u);
    EXPECT_EQ(requestsOf(FriendTool::kDelPath)[0]["params"].value("friend_id", ""), "10003");
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_EQ(requestsOf(FriendLayer::kListPath).size(), lists + 1);
    EXPECT_FALSE(panel->running()) << "the panel closes";
    EXPECT_EQ(screen_->curListPoint(), offset);
    EXPECT_EQ(scroller->getContentOffset(), offset);
    slideIn();
    EXPECT_EQ(rowUids(), (FriendUids{"10002", "10004", "10005", "10006"})) << "the friend left the list";
    EXPECT_EQ(screen_->friendNavBar()->bagLabel()->string(), "仙友: 4/30");
}

TEST_P(FriendListTest, FailedPanelCallsLeaveItAsItWasAndLateRepliesAreDropped) {
    showScreen();
    FriendTool* panel = openPanel(0);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(server().control({{"path", FriendTool::kSendPath}, {"mode", "drop"}}));
    recorder_.clear();
    tapOption(0);
    EXPECT_EQ(texts(Kind::Alert), std::vector<std::string>{GameCallOptions::kNetworkErrorText});
    EXPECT_EQ(panel->sendBtnLabel()->string(), "谈经论道");
    EXPECT_FALSE(panel->isSend());
    // A refusal: CryptMan's alert, nothing changed; the option still sends.
    ASSERT_TRUE(server().control({{"path", FriendTool::kSendPath}, {"mode", "error"}, {"m", "今日次数已满"}, {"c", "F1"}}));
    recorder_.clear();
    tapOption(0);
    EXPECT_EQ(texts(Kind::Alert), std::vector<std::string>{"今日次数已满"});
    EXPECT_FALSE(panel->isSend());
    EXPECT_EQ(requestsOf(FriendTool::kSendPath).size(), 2u);

    // The panel closed while "friend/more" is on its way: the reply fills nothing.
    ZTSprite* button = nodeShowing("ButtonSnsOff", screen_->itemList()[2].get());
    panel->close();
    tap(centreOf(button));
    EXPECT_TRUE(panel->running());
    panel->close();
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_EQ(panel->sendBtnLabel(), nullptr);
    EXPECT_EQ(panel->parent(), nullptr);
}

TEST_P(FriendListTest, TheComposerSendsOneMessageAndStaysOpenAfterAFailure) {
    MsgBox* box = MsgBox::sharedMsgBox();
    box->show({{"f_uid", "10002"}, {"f_nick", "云中子"}}, root_.get());
    stepFrames(1);
    recorder_.clear();
    answered([&] { tapOn("sendButtonOff"); });
    EXPECT_EQ(texts(Kind::Toast), std::vector<std::string>{MsgBox::kLengthText});
    EXPECT_TRUE(requestsOf(MsgBox::kPath).empty());

    // A dropped connection: the alert, the composer open with its text; close works again.
    box->msgInput()->setText("道友安好");
    ASSERT_TRUE(server().control({{"path", MsgBox::kPath}, {"mode", "drop"}}));
    box->sendClick(nullptr);
    EXPECT_TRUE(box->sending());
    box->closeClick(nullptr);
    EXPECT_TRUE(box->running()) << "no closing while the message is on its way";
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_FALSE(box->sending());
    EXPECT_TRUE(box->running());
    EXPECT_EQ(box->msgInput()->getText(), "道友安好");

    // Two quick taps send one message; its answer closes the composer.
    recorder_.clear();
    box->sendClick(nullptr);
    box->sendClick(nullptr);
    ASSERT_TRUE(settle());
    stepFrames(1);
    const std::vector<json> sent = requestsOf(MsgBox::kPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["params"].value("friend_id", ""), "10002");
    EXPECT_EQ(sent[1]["params"].value("content", ""), "道友安好");
    EXPECT_EQ(texts(Kind::Toast), std::vector<std::string>{MsgBox::kSentText});
    EXPECT_FALSE(box->running());

    // Seventy Chinese characters fill the field and pass.
    box->show({{"f_uid", "10003"}, {"f_nick", "碧霄"}}, root_.get());
    std::string seventy;
    for (int k = 0; k < 70; ++k) seventy += "道";
    box->msgInput()->setText(seventy);
    recorder_.clear();
    answered([&] { box->sendClick(nullptr); });
    EXPECT_EQ(requestsOf(MsgBox::kPath).size(), 3u);
}

TEST_P(FriendListTest, AMessageThatCannotBeSentLeavesTheComposerReadyToSendOrClose) {
    MsgBox* box = MsgBox::sharedMsgBox();
    box->show({{"f_uid", "10002"}, {"f_nick", "云中子"}}, root_.get());
    stepFrames(1);
    box->msgInput()->setText("道友安好");
    // No zone that is a host name: nothing can be sent, and nothing will answer.
    KWUC::sharedKWUC()->setUserServerID("not a host/");
    box->sendClick(nullptr);
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_FALSE(box->sending());
    EXPECT_TRUE(requestsOf(MsgBox::kPath).empty());
    EXPECT_TRUE(box->running());
    EXPECT_EQ(box->msgInput()->getText(), "道友安好");

    // Sending works again once there is a zone, and so does closing.
    KWUC::sharedKWUC()->setUserServerID("s1");
    answered([&] { box->sendClick(nullptr); });
    EXPECT_EQ(requestsOf(MsgBox::kPath).size(), 1u);
    EXPECT_FALSE(box->running()) << "sent";
    box->show({{"f_uid", "10003"}, {"f_nick", "碧霄"}}, root_.get());
    box->msgInput()->setText("再会");
    KWUC::sharedKWUC()->setUserServerID("not a host/");
    box->sendClick(nullptr);
    box->closeClick(nullptr);
    EXPECT_FALSE(box->running()) << "closed";
    KWUC::sharedKWUC()->setUserServerID("s1");
}

// The list went while its reply was on the way: the reply is dropped unread
// (under the address sanitizer a call into the freed screen would stop the
// test), and a panel reply after the panel was opened anew for another friend
// fills nothing of the old opening.
TEST_P(FriendListTest, RepliesToAListOrAnOpeningThatIsGoneAreDropped) {
    ASSERT_NO_FATAL_FAILURE(showAndLeaveAtOnce());
    EXPECT_EQ(requestsOf(FriendLayer::kListPath).size(), 1u);

    showScreen();
    FriendTool* panel = FriendTool::sharedFriendTool();
    panel->show(screen_->itemList()[0]->itemDict(), screen_.get());
    panel->show(screen_->itemList()[1]->itemDict(), screen_.get());
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_EQ(requestsOf(FriendTool::kMorePath).size(), 2u);
    int nicks = 0;
    for (const std::string& text : labelTexts(panel)) nicks += text == "云中子" || text == "碧霄";
    EXPECT_EQ(nicks, 1) << "only the opening on screen is filled";
    EXPECT_NE(nodeWithText("碧霄", panel), nullptr);
}
