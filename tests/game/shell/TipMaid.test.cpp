// The maid prompt dialog in its seven modes: the goods modes' purchase and
// use, the rename through the text field, the pay, VIP and binding prompts;
// the requests it sends and what the stand-in server answers; every failure
// (a refusal, an error reply, an expired login, a dropped connection); a
// commander that is gone; the pop on both screens; screenshots of each mode.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/render/labels/ZTTextInput.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/ui/AniButton.h"
#include "game/shell/TipMaid.h"
#include "platform/kit/Analytics.h"
#include "tests/game/shell/FixturePlayer.h"

namespace {

// A screen that opened the dialog: keeps the call-backs it hears, in order.
class MaidCommander : public ZTObject,
                      public TMPveTimesResetCommander,
                      public TMBuyFinishedCommander,
                      public TMReNameCommander,
                      public TMCancelCommander {
    ZT_CLASS(MaidCommander)

public:
    bool init() { return true; }
    void TMPveTimesReset(TipMaid*) override { calls.push_back("TMPveTimesReset"); }
    void TMBuyFinished(TipMaid*) override { calls.push_back("TMBuyFinished"); }
    void TMReName(const std::string& nick) override { calls.push_back("TMReName " + nick); }
    void TMCancel(TipMaid*) override { calls.push_back("TMCancel"); }
    std::vector<std::string> calls;

protected:
    ~MaidCommander() override = default;
};

class TipMaidTest : public ShellTest {
protected:
    TipMaidTest() { options_.recordOverlays = true; }

    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
        // The spirit stones of the server's fixture player.
        KWUC::sharedKWUC()->setUserMoney(50);
        KWUC::sharedKWUC()->setGameMode(1);
        KWUC::sharedKWUC()->setGameSubStage(12);
        commander_ = ztMake<MaidCommander>();
        recorder_.clear();
        // Frames of a tenth of a second: the pops and replies need no finer steps here.
        director_->setAnimationInterval(0.1);
    }
    void TearDown() override {
        maid()->close();
        maid()->removeFromParentAndCleanup(false);
        ShellTest::TearDown();
    }

    static TipMaid* maid() { return TipMaid::sharedTipMaid(); }
    // Opens a goods mode and waits for the goods list.
    void openGoods(void (TipMaid::*mode)(ZTNode*, ZTObject*)) {
        (maid()->*mode)(root_.get(), commander_.get());
        ASSERT_TRUE(settle());
        ASSERT_TRUE(maid()->running());
        advance(0.5);  // the pop
    }
    // A tap, and every reply it asked for.
    void tapAndSettle(const std::string& frameOrText) {
        ASSERT_TRUE(tapOn(frameOrText));
        ASSERT_TRUE(settle());
        stepFrames(1);
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> texts;
        for (const auto& record : recorder_.recordsOf(Kind::Alert)) texts.push_back(record.text);
        return texts;
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (const auto& record : recorder_.recordsOf(Kind::Toast)) texts.push_back(record.text);
        return texts;
    }

    Ref<MaidCommander> commander_;
};

// The stage ticket: bought with one tap, used with a second; the reset names
// the next fight's mode and stage, and the screen hears of it.
TEST_F(TipMaidTest, TheStageTicketIsBoughtThenUsed) {
    openGoods(&TipMaid::pveTimesReset);
    ASSERT_EQ(requestsOf("item/allgoods").size(), 1u);
    EXPECT_NE(nodeWithText(TipMaid::kPveTimesResetSay), nullptr);
    ASSERT_NE(nodeWithText("x0"), nullptr);
    EXPECT_EQ(nodeWithText("x0")->color().r, 255) << "none in stock: red";
    EXPECT_NE(nodeWithText("30"), nullptr) << "its price";
    EXPECT_EQ(nodeWithText("使用"), nullptr);

    tapAndSettle("RMB");
    const std::vector<nlohmann::json> buys = requestsOf("shop/buyitem");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0]["params"]["buy"], "29");
    const auto& events = platform::Analytics::shared().records();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "BuyItems");
    EXPECT_EQ(events.back().attributes, (std::map<std::string, std::string>{{"price", "30"}, {"name", "土遁符"}}));
    ASSERT_TRUE(maid()->running()) << "the dialog stays for the second tap";
    ASSERT_NE(nodeWithText("x1"), nullptr);
    EXPECT_EQ(nodeWithText("x1")->color().g, 255) << "in stock: green";
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 20) << "the server's new total";
    EXPECT_TRUE(commander_->calls.empty());

    tapAndSettle("使用");
    const std::vector<nlohmann::json> resets = requestsOf("item/reset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0]["params"]["type"], "1");
    EXPECT_EQ(resets[0]["params"]["stage_id"], "12");
    EXPECT_EQ(resets[0]["params"]["u"], "1001");
    EXPECT_EQ(commander_->calls, (std::vector<std::string>{"TMPveTimesReset"}));
    EXPECT_FALSE(maid()->running());
    EXPECT_EQ(maid()->parent(), nullptr);
    EXPECT_TRUE(alerts().empty());
}

// Too few stones: the goods prompt turns into the pay prompt, whose confirm
// opens the recharge list through a new root scene.
TEST_F(TipMaidTest, TooFewStonesLeadToThePayPromptAndTheRechargeList) {
    openGoods(&TipMaid::reborn);  // goods 26 costs 100
    tapAndSettle("RMB");
    EXPECT_TRUE(requestsOf("shop/buyitem").empty());
    EXPECT_EQ(maid()->thisSelTag(), "pay");
    EXPECT_NE(nodeWithText(TipMaid::kPaySay), nullptr);
    EXPECT_NE(nodeWithText("取消"), nullptr);

    tapAndSettle("确认");
    EXPECT_EQ(KWUC::sharedKWUC()->defaultLayer(), "ShopBuyLayer");
    EXPECT_EQ(hock_.calls(), (std::vector<std::string>{"rootScene"}));
    EXPECT_FALSE(maid()->running());
    EXPECT_TRUE(commander_->calls.empty());
}

// The two-button and yes/no prompts: what each button does, by mode.
TEST_F(TipMaidTest, PromptButtonsByMode) {
    struct Case {
        const char* what;
        std::function<void()> open;
        const char* say;
        const char* tap;
        std::vector<std::string> rootScenes;
        std::vector<std::string> screens;
        std::vector<std::string> calls;
    };
    const std::string vip = "托管功能需要VIP3或人物等级达到40级开放，是否去充值马上成为尊贵VIP？";
    const std::vector<Case> cases = {
        {"pay, cancel", [&] { maid()->pay(root_.get(), commander_.get()); }, TipMaid::kPaySay, "取消", {}, {}, {}},
        {"VIP, confirm", [&] { maid()->needVip(vip, root_.get(), commander_.get()); }, vip.c_str(), "确认",
         {"rootScene"}, {}, {}},
        {"VIP, cancel", [&] { maid()->needVip(vip, root_.get(), commander_.get()); }, vip.c_str(), "取消", {}, {},
         {}},
        {"binding, yes", [&] { maid()->binding(root_.get(), commander_.get()); }, TipMaid::kBindingSay, "好的", {},
         {"HelpBindingLayer"}, {}},
        {"binding, no", [&] { maid()->binding(root_.get(), commander_.get()); }, TipMaid::kBindingSay, "不用", {}, {},
         {"TMCancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hock_.clear();
        probe_->names.clear();
        commander_->calls.clear();
        c.open();
        advance(0.5);
        ASSERT_TRUE(maid()->running());
        EXPECT_NE(nodeWithText(c.say), nullptr);
        tapAndSettle(c.tap);
        EXPECT_FALSE(maid()->running());
        EXPECT_EQ(hock_.calls(), c.rootScenes);
        EXPECT_EQ(probe_->names, c.screens);
        EXPECT_EQ(commander_->calls, c.calls);
    }
}

// Goods in stock: "使用" by mode, "不用" in the soul item's prompt, and the cake
// that has nothing to use.
TEST_F(TipMaidTest, GoodsInStockByMode) {
    useVariants({"goods_in_stock"});
    openGoods(&TipMaid::reborn);
    EXPECT_NE(nodeWithText("x1"), nullptr);
    tapAndSettle("使用");
    const std::vector<nlohmann::json> used = requestsOf("item/used");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]["params"]["goods_id"], "26");
    EXPECT_EQ(toasts(), (std::vector<std::string>{TipMaid::kSoulUsedToast}));
    EXPECT_EQ(commander_->calls, (std::vector<std::string>{"TMCancel"}));
    EXPECT_FALSE(maid()->running());

    commander_->calls.clear();
    openGoods(&TipMaid::reborn);
    tapAndSettle("不用");
    EXPECT_EQ(commander_->calls, (std::vector<std::string>{"TMCancel"}));
    EXPECT_EQ(requestsOf("item/used").size(), 1u);

    // The cake in stock: "使用" does nothing; only a touch outside closes, without a call-back.
    commander_->calls.clear();
    openGoods(&TipMaid::buyCake);
    tapAndSettle("使用");
    EXPECT_TRUE(maid()->running());
    tap(CGPointMake(4, 4));
    stepFrames(1);
    EXPECT_FALSE(maid()->running());
    EXPECT_TRUE(commander_->calls.empty());
}

// The cake bought: the screen hears of it and the dialog closes.
TEST_F(TipMaidTest, ABoughtCakeReachesTheScreen) {
    openGoods(&TipMaid::buyCake);
    tapAndSettle("RMB");
    ASSERT_EQ(requestsOf("shop/buyitem").size(), 1u);
    EXPECT_EQ(requestsOf("shop/buyitem")[0]["params"]["buy"], "18");
    EXPECT_EQ(commander_->calls, (std::vector<std::string>{"TMBuyFinished"}));
    EXPECT_FALSE(maid()->running());
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 30);
}

// A cake bought with a reply that lacks the balance (or holds no number) leaves the balance as it is.
TEST_F(TipMaidTest, ACakeReplyWithoutTheBalanceLeavesIt) {
    for (const nlohmann::json& money : {nlohmann::json(nullptr), nlohmann::json("many")}) {
        SCOPED_TRACE(money.dump());
        server().reset();  // no cake in stock
        const int before = KWUC::sharedKWUC()->userMoney();
        ASSERT_TRUE(server().control({{"path", "shop/buyitem"}, {"mode", "ok"}, {"merge", {{"f_money", money}}}}));
        openGoods(&TipMaid::buyCake);
        tapAndSettle("RMB");
        ASSERT_EQ(requestsOf("shop/buyitem").size(), 1u);
        advance(1.1);
        EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), before);
        EXPECT_EQ(commander_->calls, (std::vector<std::string>{"TMBuyFinished"})) << "the cake is bought all the same";
        commander_->calls.clear();
    }
}

// The rename: an empty field shows its toast and sends nothing; a nick typed
// into the field reaches the server, the top bar and the screen; the rename
// goods is used up, so a second rename is refused by the server.
TEST_F(TipMaidTest, RenameThroughTheTextField) {
    maid()->reName(root_.get(), commander_.get());
    advance(0.5);
    ASSERT_NE(maid()->nameInput(), nullptr);
    EXPECT_EQ(maid()->position().y, Helper::sharedHelper()->cp(0, 40).y) << "clear of the keyboard";
    tapAndSettle("确认");
    EXPECT_EQ(toasts(), (std::vector<std::string>{TipMaid::kEmptyNickToast}));
    EXPECT_TRUE(requestsOf("player/changenick").empty());
    ASSERT_TRUE(maid()->running());

    // A touch on the field opens the keyboard and leaves the dialog open.
    ASSERT_TRUE(tapOn("TipInputBG"));
    ASSERT_TRUE(maid()->nameInput()->textField()->isFirstResponder());
    ASSERT_TRUE(maid()->running());
    script_.typeText(clock_.now(), "新名字");
    stepFrames(1);
    EXPECT_EQ(maid()->nameInput()->getText(), "新名字");
    // Another touch inside the dialog closes the keyboard.
    const CGPoint panel = centreOf(maid()->tipBG());
    tap(CGPointMake(panel.x - 40, panel.y + 40));
    stepFrames(1);
    EXPECT_FALSE(maid()->nameInput()->textField()->isFirstResponder());
    EXPECT_TRUE(maid()->running());

    tapAndSettle("确认");
    const std::vector<nlohmann::json> renames = requestsOf("player/changenick");
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0]["params"]["nick"], "新名字");
    EXPECT_EQ(toasts().back(), TipMaid::kReNamedToast);
    EXPECT_EQ(commander_->calls, (std::vector<std::string>{"TMReName 新名字"}));
    EXPECT_EQ(TopBar::sharedTopBar()->nickLabel()->string(), "新名字");
    EXPECT_EQ(KWUC::sharedKWUC()->userNick(), "新名字");
    EXPECT_FALSE(maid()->running());

    // The field counts an ideograph twice: seven of them do not fit in 12.
    maid()->reName(root_.get(), commander_.get());
    advance(0.5);
    ASSERT_TRUE(tapOn("TipInputBG"));
    script_.typeText(clock_.now(), "一二三四五六七");
    stepFrames(1);
    EXPECT_EQ(maid()->nameInput()->getText(), "");
    script_.typeText(clock_.now(), "又一名");
    stepFrames(1);
    tapAndSettle("确认");
    EXPECT_EQ(requestsOf("player/changenick").size(), 2u);
    EXPECT_EQ(alerts(), (std::vector<std::string>{"道具数量不足"})) << "the rename goods was used up";
    EXPECT_TRUE(maid()->running()) << "a refused rename leaves the dialog open";
    EXPECT_EQ(commander_->calls.size(), 1u);
}

// Every failure of a request leaves the dialog as it was and calls no one: a
// refusal and an error reply show the server's text, an expired login ends
// it, a dropped connection closes the overlay and shows the network alert.
// The dialog still works afterwards.
TEST_F(TipMaidTest, FailedRequestsLeaveTheDialogUsable) {
    struct Case {
        const char* what;
        nlohmann::json rule;  // null: the server's own refusal (the soul item costs more than it holds)
        std::string alert;
        bool loggedOut;
        // The goods: the soul item costs more than the server's 50 stones, the ticket less.
        void (TipMaid::*mode)(ZTNode*, ZTObject*) = &TipMaid::reborn;
        const char* tag = "reborn";
    };
    // The expired login goes last: it ends the login.
    const std::vector<Case> cases = {
        {"refusal", nullptr, "灵石不足", false},
        {"error", {{"mode", "error"}, {"m", "服务器维护中"}, {"c", "E500"}}, "服务器维护中", false},
        {"dropped", {{"mode", "drop"}}, "网络错误，请稍后重试", false, &TipMaid::pveTimesReset, "pveTimesReset"},
        {"expired login", {{"mode", "sys0001"}}, "操作已过期,请重新登录", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maid()->close();
        openGoods(c.mode);
        recorder_.clear();
        // The client believes it holds enough stones.
        KWUC::sharedKWUC()->setUserMoney(500);
        if (!c.rule.is_null()) {
            nlohmann::json rule = c.rule;
            rule["path"] = "shop/buyitem";
            ASSERT_TRUE(server().control(rule));
        }
        const std::size_t before = requestsOf("shop/buyitem").size();
        tapAndSettle("RMB");
        EXPECT_EQ(requestsOf("shop/buyitem").size(), before + 1);
        ASSERT_FALSE(alerts().empty());
        EXPECT_EQ(alerts().back(), c.alert);
        const auto& records = recorder_.records();
        const auto lastLoading = std::find_if(records.rbegin(), records.rend(), [](const auto& record) {
            return record.kind == Kind::ShowLoading || record.kind == Kind::CloseLoading;
        });
        ASSERT_NE(lastLoading, records.rend());
        EXPECT_EQ(lastLoading->kind, Kind::CloseLoading) << "the overlay is closed again";
        EXPECT_TRUE(commander_->calls.empty());
        if (c.loggedOut) {
            EXPECT_TRUE(waitFor([&] { return requestsOf("user/offline").size() == 1; })) << "the login ended";
            continue;
        }
        EXPECT_TRUE(maid()->running());
        EXPECT_EQ(maid()->thisSelTag(), c.tag);
        EXPECT_NE(nodeWithText("x0"), nullptr);
        // Still usable: the next tap is sent.
        tapAndSettle("RMB");
        EXPECT_EQ(requestsOf("shop/buyitem").size(), before + 2);
    }
}

// The commander is not kept: a screen that went away while its reply was in
// flight is called by no one, and the dialog still ends its flow.
TEST_F(TipMaidTest, ACommanderThatIsGoneIsNotCalled) {
    useVariants({"goods_in_stock"});
    openGoods(&TipMaid::pveTimesReset);
    ZTWeak<MaidCommander> weak(commander_.get());
    ASSERT_TRUE(tapOn("使用"));
    commander_ = nullptr;  // the screen is replaced before the reply comes
    ASSERT_TRUE(weak.expired());
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("item/reset").size(), 1u);
    EXPECT_FALSE(maid()->running());
    EXPECT_EQ(maid()->parentCommander(), nullptr);
}

// A touch outside the dialog closes it without a call-back; the layer leaving
// the stage takes it down, and the next show puts it on another layer.
TEST_F(TipMaidTest, OutsideTouchesAndLeavingTheStageClose) {
    maid()->pay(root_.get(), commander_.get());
    advance(0.5);
    ASSERT_TRUE(tapOn(TipMaid::kPaySay));  // inside: stays
    EXPECT_TRUE(maid()->running());
    tap(CGPointMake(4, 4));
    stepFrames(1);
    EXPECT_FALSE(maid()->running());
    EXPECT_TRUE(commander_->calls.empty());

    Ref<ZTLayer> screen = ZTLayer::node();
    root_->addChild(screen.get());
    maid()->binding(screen.get(), commander_.get());
    screen->removeFromParentAndCleanup(true);
    EXPECT_FALSE(maid()->running());
    maid()->pay(root_.get(), commander_.get());
    EXPECT_EQ(maid()->parent(), root_.get());
    EXPECT_EQ(maid()->zOrder(), TipMaid::kZOrder);
}

// The pop and a screenshot of every mode, on the 3.5-inch and the 4-inch screen.
class TipMaidScreensTest : public TipMaidTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(TipMaidScreensTest, PopsBelowTheCentreAndShowsEachMode) {
    director_->setAnimationInterval(1.0 / 60);
    maid()->pay(root_.get(), commander_.get());
    const float below = GetParam() == "iphone5" ? 163 : 118;
    EXPECT_FLOAT_EQ(maid()->position().x, director_->winSize().width / 2);
    EXPECT_FLOAT_EQ(maid()->position().y, winHeight_ / 2 - below);
    EXPECT_FLOAT_EQ(maid()->scale(), 0.01f);
    stepFrames(1);  // the pop starts with the first frame
    EXPECT_NEAR(secondsUntil([] { return maid()->scale() >= 1.1f - 1e-4f; }, 1), 0.2, 0.02) << "up to 1.1";
    EXPECT_NEAR(secondsUntil([] { return maid()->scale() <= 1.0f + 1e-6f; }, 1), 0.2, 0.02) << "then settles";
    advance(0.5);
    EXPECT_FLOAT_EQ(maid()->scale(), 1.0f);
    director_->setAnimationInterval(0.1);

    useVariants({"goods_in_stock"});
    struct Shot {
        const char* name;
        std::function<void()> open;
    };
    const std::vector<Shot> shots = {
        {"pay", [&] { maid()->pay(root_.get(), commander_.get()); }},
        {"binding", [&] { maid()->binding(root_.get(), commander_.get()); }},
        {"needvip",
         [&] {
             maid()->needVip("托管功能需要VIP3或人物等级达到40级开放，是否去充值马上成为尊贵VIP？", root_.get(),
                             commander_.get());
         }},
        {"pvetimesreset", [&] { maid()->pveTimesReset(root_.get(), commander_.get()); }},
        {"rename", [&] { maid()->reName(root_.get(), commander_.get()); }},
        {"buycake", [&] { maid()->buyCake(root_.get(), commander_.get()); }},
        {"reborn", [&] { maid()->reborn(root_.get(), commander_.get()); }},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        shot.open();
        ASSERT_TRUE(settle());
        advance(0.5);
        ASSERT_TRUE(maid()->running());
        saveShot(std::string("tipmaid-") + shot.name);
        expectFrameDrawn(maid()->tipBG(), {236, 214, 170}, 0.03f, 0.08f);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, TipMaidScreensTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
