// The mailbox against the stand-in server's fixture letters (seven letters,
// five a page): each tab's path and letters, the rows' buttons, the letter
// texts with the attack reports, collecting an attachment (its toast, the
// top bar's counter rolling in 2 s, the list again without the button; a
// reply without a readable total leaving the figure),
// deleting, replying through the composer, paging, the new-mail news cleared
// as the mailbox opens, the failures and replies to a mailbox that is gone,
// and screenshots of both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TopBar.h"
#include "game/shell/WingSaber.h"
#include "game/social/FriendMsgBox.h"
#include "game/social/MessageItem.h"
#include "game/social/MessageLayer.h"
#include "game/social/MessageNavBar.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

using MailIds = std::vector<std::string>;

class MailboxTest : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    MailboxTest() {
        options_.rootLayer = true;
        options_.recordOverlays = true;
    }
    std::string profileKey() const override { return GetParam(); }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        for (const char* sheet :
             {"Common_Sheet.plist", "CommonBar_Sheet.plist", "List_Sheet.plist", "Message_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
    }
    void TearDown() override {
        MsgBox::sharedMsgBox()->close();
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        for (WingSaber* saber : WingSaber::runningNotifiers()) saber->close();
        TopBar::sharedTopBar()->close();
        ScreenTest::TearDown();
    }

    MessageLayer* open(MessageLayer* (*factory)() = &MessageLayer::layerWithAll) {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = factory();
        EXPECT_TRUE(screen_);
        root_->addChild(screen_.get());
        stepFrames(1);
        EXPECT_TRUE(settle());
        slideIn();
        return screen_.get();
    }
    void slideIn() {
        advance(MessageLayer::kRowStagger * double(screen_->itemList().size()) + MessageLayer::kSlideTime + 0.05);
    }
    MailIds rowIds() const {
        MailIds ids;
        for (const Ref<MessageItem>& row : screen_->itemList()) ids.push_back(row->itemDict().value("f_id", ""));
        return ids;
    }
    MessageItem* rowOf(const std::string& id) const {
        for (const Ref<MessageItem>& row : screen_->itemList()) {
            if (row->itemDict().value("f_id", "") == id) return row.get();
        }
        return nullptr;
    }
    // Taps a button of a row, lets the reply (and the list after it) come.
    void tapAndSettle(ZTNode* button) {
        ASSERT_NE(button, nullptr);
        tap(centreOf(button));
        stepFrames(1);
        ASSERT_TRUE(settle());
        stepFrames(1);
        ASSERT_TRUE(settle());
        slideIn();
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (const auto& record : recorder_.recordsOf(Kind::Toast)) out.push_back(record.text);
        return out;
    }
    // A server rule for the next request of the path; held: its reply waits for the next settle.
    void rule(const char* path, const char* mode, bool held = false) {
        json control = {{"path", path}, {"mode", mode}};
        if (std::string(mode) == "error") control.update({{"c", "MAIL_X"}, {"m", "不行"}});
        if (held) {
            holdReplies(control);
            return;
        }
        ASSERT_TRUE(server().control(control)) << control.dump();
    }

    Ref<MessageLayer> screen_;
};

INSTANTIATE_TEST_SUITE_P(Screens, MailboxTest, testing::Values("iphone4", "iphone5"));

}  // namespace

// Each tab asks its own path with the paging keys and shows its letters in the
// server's order, with the figures, the buttons each letter earns and the
// rows slid into their places.
TEST_P(MailboxTest, EachTabAsksItsPathAndShowsItsLetters) {
    struct TabCase {
        MessageLayer* (*factory)();
        const char* path;
        MailIds ids;
        const char* count;
        const char* pages;
        MailIds collect;
        MailIds reply;
    };
    const TabCase cases[] = {
        {&MessageLayer::layerWithAll,
         "message/list",
         {"9001", "9002", "9003", "9004", "9005"},
         "信件: 7",
         "页码: 1/2",
         {"9001", "9004"},
         {"9003"}},
        {&MessageLayer::layerWithSys, "message/system", {"9001", "9004"}, "信件: 2", "页码: 1/1", {"9001", "9004"}, {}},
        {&MessageLayer::layerWithFight, "message/battle", {"9002", "9005", "9006"}, "信件: 3", "页码: 1/1", {}, {}},
        {&MessageLayer::layerWithFriend,
         "message/friend",
         {"9003", "9007"},
         "信件: 2",
         "页码: 1/1",
         {},
         {"9003", "9007"}},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t before = requestsOf(c.path).size();
        MessageLayer* mailbox = open(c.factory);
        const std::vector<json> asked = requestsOf(c.path);
        ASSERT_EQ(asked.size(), before + 1);
        const json& params = asked.back()["params"];
        EXPECT_EQ(params.value("page", ""), "1");
        EXPECT_EQ(params.value("pages", ""), "0");
        EXPECT_EQ(params.value("rows", ""), "0");
        EXPECT_FALSE(params.contains("type"));
        EXPECT_EQ(rowIds(), c.ids);
        EXPECT_EQ(mailbox->messageNavBar()->bagLabel()->string(), c.count);
        EXPECT_EQ(mailbox->messageNavBar()->pageLabel()->string(), c.pages);
        EXPECT_EQ(mailbox->messageNavBar()->sceneType(), mailbox->viewMode());
        MailIds collect;
        MailIds reply;
        for (const Ref<MessageItem>& row : mailbox->itemList()) {
            EXPECT_NE(row->delButton(), nullptr);
            if (row->getButton()) collect.push_back(row->itemDict().value("f_id", ""));
            if (row->retButton()) reply.push_back(row->itemDict().value("f_id", ""));
        }
        EXPECT_EQ(collect, c.collect) << "an attachment not collected yet";
        EXPECT_EQ(reply, c.reply) << "friends' letters";
        const float height = ScrollMan::sharedScrollMan()->scrollView()->contentSize().height;
        EXPECT_EQ(height, MessageLayer::contentHeightFor(c.ids.size()));
        for (std::size_t k = 0; k < mailbox->itemList().size(); ++k) {
            const MessageItem* row = mailbox->itemList()[k].get();
            EXPECT_FLOAT_EQ(row->position().x, row->contentSize().width / 2 + 15) << "slid into place";
            EXPECT_FLOAT_EQ(row->position().y, height - 50 - 100 * float(k));
        }
        EXPECT_EQ(ScrollMan::sharedScrollMan()->arrowLeftMenu()->isVisible(), c.ids.size() == 5);
        if (c.path == std::string("message/list")) {
            EXPECT_EQ(labelTexts(mailbox->itemList()[0].get())[0],
                      "恭喜道友在仙阶斗法中名列前茅，特奉上银两若干，请查收。");
            EXPECT_EQ(labelTexts(mailbox->itemList()[1].get())[0],
                      "【西周】申公豹 Lv32 主动找你斗法并击败了你，仙阶跌落至 7 【散仙】");
            saveShot("mailbox-all");
        }
    }
    EXPECT_EQ(MessageLayer::contentHeightFor(9), 900);
    EXPECT_EQ(MessageLayer::contentHeightFor(2), 297);
    EXPECT_EQ(MessageLayer::rowPlace(290, 297, 0).y, 247);
}

// The letter text: the content when it is text, an attack report written out
// from its record, and nothing for any other content.
TEST(MailboxLetterText, ReportsAreWrittenOutAndOtherContentShowsNoText) {
    const json report = {{"f_ret", "0"}, {"f_camp", "1"}, {"f_level", "32"}, {"f_ranking", "7"}, {"f_title", "散仙"}};
    json fell = report;
    fell["f_ret"] = "1";
    json shang = report;
    shang["f_camp"] = "2";
    const struct {
        json entry;
        const char* text;
    } cases[] = {
        {{{"f_type", "1"}, {"f_sub_type", "0"}, {"f_from_name", "Ann"}, {"f_content", report}},
         "【西周】Ann Lv32 主动找你斗法并击败了你"},
        {{{"f_type", "1"}, {"f_sub_type", "0"}, {"f_from_name", "Ann"}, {"f_content", fell}},
         "【西周】Ann Lv32 主动找你斗法并击败了你，仙阶跌落至 7 【散仙】"},
        {{{"f_type", 1}, {"f_sub_type", 0}, {"f_from_name", "Bo"}, {"f_content", shang}},
         "【殷商】Bo Lv32 主动找你斗法并击败了你"},
        {{{"f_type", "1"}, {"f_sub_type", "1"}, {"f_content", "守住了名次"}}, "守住了名次"},
        {{{"f_type", "2"}, {"f_content", "道友好"}}, "道友好"},
        // Records that are no report, and content that is no text: nothing.
        {{{"f_type", "1"}, {"f_sub_type", "1"}, {"f_content", report}}, ""},
        {{{"f_type", "0"}, {"f_sub_type", "0"}, {"f_content", report}}, ""},
        {{{"f_type", "1"}, {"f_sub_type", "0"}, {"f_content", {{"f_level", "3"}}}}, ""},
        {{{"f_type", "0"}, {"f_content", json::array({"a"})}}, ""},
        {{{"f_type", "0"}, {"f_content", 12}}, ""},
        {{{"f_type", "0"}}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageItem::letterText(c.entry), c.text) << c.entry.dump();
    }
}

// Collecting silver: the toast, the silver counter rolling to the server's
// total in 2 s, the list again without the collect button; premium currency
// rolls the other counter. A second collect of the same letter is refused.
TEST_P(MailboxTest, ACollectedAttachmentIsToastedRolledAndReloaded) {
    MessageLayer* mailbox = open(&MessageLayer::layerWithSys);
    TopBar* bar = TopBar::sharedTopBar();
    const std::size_t lists = requestsOf("message/system").size();
    tap(centreOf(rowOf("9001")->getButton()));
    stepFrames(1);
    ASSERT_TRUE(settle());
    const std::vector<json> sent = requestsOf("message/receive");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"].value("rec", ""), "9001");
    EXPECT_FALSE(sent[0]["params"].value("u", "").empty());
    EXPECT_EQ(toasts(), std::vector<std::string>{"领取成功！获得500银两"});
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 12500) << "stored at once";
    advance(1.0);
    EXPECT_GT(bar->goldLabel()->getCurNum(), 12000);
    EXPECT_LT(bar->goldLabel()->getCurNum(), 12500) << "rolling";
    advance(1.1);
    EXPECT_EQ(bar->goldLabel()->getCurNum(), 12500);
    ASSERT_TRUE(settle());
    slideIn();
    EXPECT_EQ(requestsOf("message/system").size(), lists + 1) << "the list again";
    ASSERT_NE(rowOf("9001"), nullptr);
    EXPECT_EQ(rowOf("9001")->getButton(), nullptr);
    EXPECT_FALSE(mailbox->busy());

    tapAndSettle(rowOf("9004")->getButton());
    EXPECT_EQ(toasts().back(), "领取成功！获得50灵石");
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 100);
    EXPECT_EQ(bar->rmbLabel()->getCurNum(), 100);
    EXPECT_EQ(rowOf("9004")->getButton(), nullptr);
    expectAlert(nullptr);
}

// A collect reply without a readable total (null, or no number) leaves the
// figure as it was, in KWUC, the player row and the top bar; the toast still
// says what was collected.
TEST_P(MailboxTest, ACollectReplyWithoutItsTotalLeavesTheFigure) {
    open(&MessageLayer::layerWithSys);
    TopBar* bar = TopBar::sharedTopBar();
    KWUC* state = KWUC::sharedKWUC();
    const int silver = state->userGold();
    const int stones = state->userMoney();
    ASSERT_EQ(silver, 12000);
    ASSERT_TRUE(server().control({{"path", "message/receive"}, {"mode", "ok"}, {"merge", {{"f_gold", nullptr}}}}));
    tapAndSettle(rowOf("9001")->getButton());
    EXPECT_EQ(toasts(), std::vector<std::string>{"领取成功！获得500银两"});
    ASSERT_TRUE(server().control({{"path", "message/receive"}, {"mode", "ok"}, {"merge", {{"f_money", "灵石"}}}}));
    tapAndSettle(rowOf("9004")->getButton());
    EXPECT_EQ(toasts().back(), "领取成功！获得50灵石");
    advance(2.1);
    const json row = SqlMan::sharedSqlMan()->getPlayerData();
    EXPECT_EQ(state->userGold(), silver);
    EXPECT_EQ(row.value("f_gold", std::string("?")), std::to_string(silver));
    EXPECT_EQ(bar->goldLabel()->getCurNum(), silver);
    EXPECT_EQ(state->userMoney(), stones);
    EXPECT_EQ(row.value("f_money", std::string("?")), std::to_string(stones));
    EXPECT_EQ(bar->rmbLabel()->getCurNum(), stones);
    expectAlert(nullptr);
}

// Deleting a letter asks for it by id and shows the list without it; the
// reply button opens the composer addressed to the sender.
TEST_P(MailboxTest, DeleteReloadsWithoutTheLetterAndReplyOpensTheComposer) {
    open(&MessageLayer::layerWithFriend);
    tapAndSettle(rowOf("9007")->delButton());
    const std::vector<json> sent = requestsOf("message/del");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"].value("del", ""), "9007");
    EXPECT_EQ(rowIds(), MailIds{"9003"});
    EXPECT_EQ(screen_->messageNavBar()->bagLabel()->string(), "信件: 1");

    tap(centreOf(rowOf("9003")->retButton()));
    stepFrames(1);
    MsgBox* composer = MsgBox::sharedMsgBox();
    ASSERT_NE(composer->parent(), nullptr);
    EXPECT_EQ(composer->thisDataDict().value("f_uid", ""), "10002");
    EXPECT_NE(nodeWithText("给云中子留言", composer), nullptr);
    saveShot("mailbox-reply");
}

// Paging wraps both ways and each page asks with the last reply's figures.
TEST_P(MailboxTest, PagesTurnWithWrapAround) {
    MessageLayer* mailbox = open();
    mailbox->pageNext(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    slideIn();
    EXPECT_EQ(mailbox->page(), 2);
    EXPECT_EQ(rowIds(), (MailIds{"9006", "9007"}));
    const json params = requestsOf("message/list").back()["params"];
    EXPECT_EQ(params.value("pages", ""), "2");
    EXPECT_EQ(params.value("rows", ""), "7");
    mailbox->pageNext(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    EXPECT_EQ(mailbox->page(), 1);
    mailbox->pageUp(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    EXPECT_EQ(mailbox->page(), 2);
}

// Opening any tab clears the new-mail news before the list comes, and the
// message notifiers standing for it go; other news stays.
TEST_P(MailboxTest, OpeningClearsTheMailNewsAndItsNotifiersFirst) {
    KWUC* state = KWUC::sharedKWUC();
    state->setWingSaberMain(true);
    state->setWingSaberMsg(true);
    state->setWingSaberMsgNum(3);
    state->setWingSaberShop(true);
    Ref<WingSaber> message(WingSaber::loadWingSaber());
    message->msgFromAny(3);
    root_->addChild(message.get(), WingSaber::kZOrder);
    Ref<WingSaber> shop(WingSaber::loadWingSaber());
    shop->fromShop(1);
    root_->addChild(shop.get(), WingSaber::kZOrder);
    holdReplies({{"path", "message/battle"}});

    screen_ = MessageLayer::layerWithFight();
    root_->addChild(screen_.get());
    EXPECT_EQ(GameCall::inFlightCount(), 1u) << "the list not come yet";
    EXPECT_FALSE(state->wingSaberMain());
    EXPECT_FALSE(state->wingSaberMsg());
    EXPECT_EQ(state->wingSaberMsgNum(), 0);
    EXPECT_FALSE(message->running());
    EXPECT_EQ(message->parent(), nullptr);
    EXPECT_TRUE(shop->running());
    EXPECT_TRUE(state->wingSaberShop());
    ASSERT_TRUE(settle());
}

// A refused, failed or dropped call leaves the rows as they were and gives the
// buttons back; a failure shows the network alert.
TEST_P(MailboxTest, FailuresLeaveTheRowsAndGiveTheButtonsBack) {
    const struct {
        const char* mode;
        const char* alert;
        bool collectedFirst;
    } cases[] = {{"error", "不行", false},
                 {"drop", GameCallOptions::kNetworkErrorText, true},
                 {"badsig", nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        recorder_.clear();
        MessageLayer* mailbox = open(&MessageLayer::layerWithSys);
        const MailIds before = rowIds();
        const std::size_t lists = requestsOf("message/system").size();
        rule("message/receive", c.mode, true);
        tap(centreOf(rowOf("9001")->getButton()));
        stepFrames(1);
        EXPECT_TRUE(mailbox->busy());
        tap(centreOf(rowOf("9001")->getButton()));  // held while the first is on its way
        ASSERT_TRUE(settle());
        stepFrames(1);
        EXPECT_FALSE(mailbox->busy());
        EXPECT_EQ(requestsOf("message/receive").size(), 1u);
        EXPECT_TRUE(toasts().empty());
        EXPECT_EQ(rowIds(), before);
        EXPECT_EQ(requestsOf("message/system").size(), lists) << "no list again";
        if (c.alert) {
            ASSERT_FALSE(recorder_.recordsOf(Kind::Alert).empty());
            EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, c.alert);
        }
        // The button works again. A refused collect goes through now; one whose
        // reply was lost or spoiled was done by the server, which refuses a second.
        tapAndSettle(rowOf("9001")->getButton());
        EXPECT_EQ(requestsOf("message/receive").size(), 2u);
        EXPECT_FALSE(mailbox->busy());
        if (c.collectedFirst) {
            EXPECT_TRUE(toasts().empty());
            EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, "附件已经领取过了");
        } else {
            EXPECT_EQ(toasts(), std::vector<std::string>{"领取成功！获得500银两"});
        }
        // The next case starts from the fixture letters and an empty log.
        server().reset();
    }
}

// A list that failed changes nothing.
TEST_P(MailboxTest, AFailedListChangesNothing) {
    MessageLayer* mailbox = open();
    const MailIds before = rowIds();
    rule("message/list", "drop");
    mailbox->loadPage();
    ASSERT_TRUE(settle());
    EXPECT_EQ(rowIds(), before);
    expectAlert(GameCallOptions::kNetworkErrorText);
}

// Replies to a mailbox that went are dropped unread: no rows, no toast, no roll.
TEST_P(MailboxTest, RepliesToAMailboxThatWentAreDropped) {
    open(&MessageLayer::layerWithSys);
    rule("message/receive", "ok", true);
    tap(centreOf(rowOf("9001")->getButton()));
    stepFrames(1);
    ZTWeak<MessageLayer> gone(screen_.get());
    screen_->removeFromParentAndCleanup(true);
    screen_ = nullptr;
    stepFrames(2);
    EXPECT_FALSE(gone);
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 12000);
    EXPECT_EQ(requestsOf("message/system").size(), 1u) << "no list asked after";

    rule("message/list", "ok", true);
    Ref<MessageLayer> opened(MessageLayer::layerWithAll());
    root_->addChild(opened.get());
    ZTWeak<MessageLayer> second(opened.get());
    opened->removeFromParentAndCleanup(true);
    opened = nullptr;
    stepFrames(2);
    EXPECT_FALSE(second);
    ASSERT_TRUE(settle());
    stepFrames(1);
    expectAlert(nullptr);
}
