// The tip panel's fishing dialog with its goods list, eating, packing and
// buying of a box; the requests and what the stand-in server answers, an eat
// reply without the energy, the failures, a commander that is gone, and
// screenshots on both screens. The evolve-material sources list is tested
// with the rows its caller, the evolution screen, makes
// (tests/game/cultivation/EvolveSources.test.cpp).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/shell/Tip.h"
#include "game/shell/TipMaid.h"
#include "tests/game/shell/FixturePlayer.h"

namespace {

// The fishing page: counts the resets it hears.
class FishingPage : public ZTObject, public TipResetFishingCommander {
    ZT_CLASS(FishingPage)

public:
    bool init() { return true; }
    void resetFishing(Tip*) override { ++resets; }
    int resets = 0;

protected:
    ~FishingPage() override = default;
};

class TipTest : public ShellTest {
protected:
    TipTest() { options_.recordOverlays = true; }

    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
        KWUC::sharedKWUC()->setUserMoney(50);  // the server's fixture player
        page_ = ztMake<FishingPage>();
        recorder_.clear();
        director_->setAnimationInterval(0.1);
    }
    void TearDown() override {
        tip()->close();
        tip()->removeFromParentAndCleanup(false);
        TipMaid::sharedTipMaid()->close();
        ShellTest::TearDown();
    }

    static Tip* tip() { return Tip::sharedTip(); }
    // The fishing dialog for a green fish worth 25 energy, once the goods list came.
    void openFishing(int restTime = 600, const char* fish = "0") {
        tip()->getFish(root_.get(), page_.get(),
                       {{"f_rest_time", std::to_string(restTime)}, {"f_fish", fish}, {"f_get_energy", "25"}});
        ASSERT_TRUE(settle());
        ASSERT_TRUE(tip()->running());
        advance(0.5);
    }
    void tapAndSettle(const std::string& frameOrText) {
        ASSERT_TRUE(tapOn(frameOrText));
        ASSERT_TRUE(settle());
        stepFrames(1);
    }
    // The visible pack (green) or buy (orange) button of a column ("cheaper", "advanced").
    AniButton* button(const std::string& tag, bool pack) {
        for (AniButton* b : findAll<AniButton>(tip())) {
            if (b->selectTag() == tag && b->isVisible() && shows(b->normalSprite(), pack ? "TipBtnGreen" : "TipBtnOrange")) {
                return b;
            }
        }
        return nullptr;
    }
    void tapButton(AniButton* b) {
        ASSERT_NE(b, nullptr);
        tap(centreOf(b->normalSprite()));
        ASSERT_TRUE(settle());
        stepFrames(1);
    }
    std::vector<std::string> texts(Kind kind) const {
        std::vector<std::string> out;
        for (const auto& record : recorder_.recordsOf(kind)) out.push_back(record.text);
        return out;
    }

    Ref<FishingPage> page_;
};

TEST_F(TipTest, TheFishingDialogShowsTheCatchAndTheBoxes) {
    openFishing(0);
    const std::vector<nlohmann::json> lists = requestsOf("item/allgoods");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]["params"],
              (nlohmann::json{{"u", "1001"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "feedface"}}));
    EXPECT_NE(nodeShowing("GreenFish"), nullptr);
    EXPECT_NE(nodeWithText("立刻! 精力+25"), nullptr);
    RollNumber* countdown = find<RollNumber>(tip());
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->text(), "00:15:00") << "no time left reads as 900 s";
    EXPECT_NE(nodeWithText("打包 精力+42"), nullptr);
    EXPECT_NE(nodeWithText("打包 精力+70"), nullptr);
    // None of the cheaper box: its price and buy button; one of the advanced box: its pack button.
    EXPECT_NE(button("cheaper", false), nullptr);
    EXPECT_EQ(button("cheaper", true), nullptr);
    EXPECT_NE(button("advanced", true), nullptr);
    EXPECT_EQ(button("advanced", false), nullptr);
    EXPECT_NE(nodeWithText("x0"), nullptr);
    EXPECT_NE(nodeWithText("x1"), nullptr);
    EXPECT_EQ(tip()->position().y, Helper::sharedHelper()->cp(0, -60, 0, 45).y);

    // A touch outside does nothing to it.
    tap(CGPointMake(4, 4));
    stepFrames(1);
    EXPECT_TRUE(tip()->running());
    EXPECT_EQ(page_->resets, 0);
}

TEST_F(TipTest, EatingAtFullEnergyIsRefusedElseTheEnergyComesBack) {
    openFishing(600, "1");
    EXPECT_NE(nodeShowing("RedFish"), nullptr);
    EXPECT_NE(nodeWithText("打包 精力+72"), nullptr);
    EXPECT_NE(nodeWithText("打包 精力+120"), nullptr);
    KWUC* state = KWUC::sharedKWUC();
    state->setUserEnergy(state->userMaxEnergy());
    tapAndSettle("吃");
    EXPECT_EQ(texts(Kind::Toast), (std::vector<std::string>{Tip::kFullEnergyToast}));
    EXPECT_TRUE(requestsOf("activity/eatfish").empty());
    EXPECT_TRUE(tip()->running());

    state->setUserEnergy(10);
    tapAndSettle("吃");
    ASSERT_EQ(requestsOf("activity/eatfish").size(), 1u);
    EXPECT_EQ(state->userEnergy(), 40) << "the server's energy";
    EXPECT_EQ(TopBar::sharedTopBar()->energyLabel()->string(), "40/40");
    EXPECT_EQ(page_->resets, 1);
    EXPECT_FALSE(tip()->running());
}

// An eat reply without a readable energy (null, or no number) leaves the
// energy as it is, in KWUC, the player row and the top bar; the fish was
// eaten all the same, so the page resets and the dialog closes.
TEST_F(TipTest, AnEatReplyWithoutTheEnergyLeavesIt) {
    KWUC* state = KWUC::sharedKWUC();
    TopBar* bar = TopBar::sharedTopBar();
    int resets = 0;
    for (const nlohmann::json& energy : {nlohmann::json(nullptr), nlohmann::json("满"), nlohmann::json::object()}) {
        SCOPED_TRACE(energy.dump());
        server().reset();  // a new catch to eat
        openFishing();
        bar->setPlayerEnergy(12);
        const std::string row = SqlMan::sharedSqlMan()->getPlayerData().value("f_energy", std::string("?"));
        ASSERT_EQ(row, "12");
        ASSERT_TRUE(server().control({{"path", "activity/eatfish"}, {"mode", "ok"}, {"merge", {{"f_energy", energy}}}}));
        tapAndSettle("吃");
        advance(1.0);
        EXPECT_EQ(state->userEnergy(), 12);
        EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData().value("f_energy", std::string("?")), "12");
        EXPECT_EQ(bar->energyLabel()->string(), "12/40");
        EXPECT_EQ(page_->resets, ++resets);
        EXPECT_FALSE(tip()->running());
    }
}

// A box bought turns its buy button into a pack button; packing sends the
// box's type, and the page resets.
TEST_F(TipTest, BuyingABoxThenPackingTheFish) {
    openFishing();
    tapButton(button("cheaper", false));
    const std::vector<nlohmann::json> buys = requestsOf("shop/buyitem");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0]["params"]["buy"], "14");
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 40);
    EXPECT_EQ(nodeWithText("x0"), nullptr);
    EXPECT_NE(button("cheaper", true), nullptr);
    EXPECT_EQ(button("cheaper", false), nullptr);
    EXPECT_EQ(nodeShowing("RMB"), nullptr) << "no price left to show";
    EXPECT_TRUE(tip()->running());

    tapButton(button("cheaper", true));
    const std::vector<nlohmann::json> packs = requestsOf("activity/packfish");
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]["params"]["type"], "0");
    EXPECT_EQ(texts(Kind::Toast), (std::vector<std::string>{Tip::kPackedToast}));
    EXPECT_EQ(page_->resets, 1);
    EXPECT_FALSE(tip()->running());

    // The catch was dealt with: the server refuses a second pack, in the advanced box this time.
    openFishing();
    tapButton(button("advanced", true));
    ASSERT_EQ(requestsOf("activity/packfish").size(), 2u);
    EXPECT_EQ(requestsOf("activity/packfish")[1]["params"]["type"], "1");
    EXPECT_EQ(texts(Kind::Alert), (std::vector<std::string>{"鱼已经处理过了"}));
    EXPECT_TRUE(tip()->running());
    EXPECT_EQ(page_->resets, 1);
}

// A box bought with a reply that lacks the balance leaves the balance as it is.
TEST_F(TipTest, ABoxReplyWithoutTheBalanceLeavesIt) {
    openFishing();
    const int money = KWUC::sharedKWUC()->userMoney();
    ASSERT_TRUE(server().control({{"path", "shop/buyitem"}, {"mode", "ok"}, {"merge", {{"f_money", nullptr}}}}));
    tapButton(button("cheaper", false));
    ASSERT_EQ(requestsOf("shop/buyitem").size(), 1u);
    advance(1.1);
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), money);
    EXPECT_NE(button("cheaper", true), nullptr) << "the box is bought all the same";
}

TEST_F(TipTest, TooFewStonesOpenTheMaidsPayPrompt) {
    openFishing();
    KWUC::sharedKWUC()->setUserMoney(5);
    tapButton(button("cheaper", false));
    EXPECT_TRUE(requestsOf("shop/buyitem").empty());
    EXPECT_TRUE(TipMaid::sharedTipMaid()->running());
    EXPECT_EQ(TipMaid::sharedTipMaid()->thisSelTag(), "pay");
    EXPECT_EQ(TipMaid::sharedTipMaid()->parentCommander(), tip());
    EXPECT_TRUE(tip()->running());
}

// Failed requests leave the dialog as it was; the next tap is sent.
TEST_F(TipTest, FailedRequestsLeaveTheDialogUsable) {
    struct Case {
        const char* what;
        nlohmann::json rule;
        std::string alert;
    };
    const std::vector<Case> cases = {
        {"error", {{"mode", "error"}, {"m", "活动已结束"}, {"c", "E100"}}, "活动已结束"},
        {"dropped", {{"mode", "drop"}}, "网络错误，请稍后重试"},
    };
    openFishing();
    KWUC::sharedKWUC()->setUserEnergy(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        nlohmann::json rule = c.rule;
        rule["path"] = "activity/eatfish";
        ASSERT_TRUE(server().control(rule));
        const std::size_t before = requestsOf("activity/eatfish").size();
        tapAndSettle("吃");
        EXPECT_EQ(requestsOf("activity/eatfish").size(), before + 1);
        EXPECT_EQ(texts(Kind::Alert), (std::vector<std::string>{c.alert}));
        ASSERT_FALSE(recorder_.recordsOf(Kind::CloseLoading).empty()) << "the overlay is closed";
        EXPECT_TRUE(tip()->running());
        EXPECT_EQ(page_->resets, 0);
    }
    // An expired login ends the login; the dialog calls no one.
    ASSERT_TRUE(server().control({{"path", "activity/eatfish"}, {"mode", "sys0001"}}));
    tapAndSettle("吃");
    EXPECT_TRUE(waitFor([&] { return requestsOf("user/offline").size() == 1; })) << "the login ended";
    EXPECT_EQ(page_->resets, 0);
}

// The fishing page is not kept: gone while its reply was in flight, it is called by no one.
TEST_F(TipTest, AFishingPageThatIsGoneIsNotCalled) {
    openFishing();
    KWUC::sharedKWUC()->setUserEnergy(10);
    ASSERT_TRUE(tapOn("吃"));
    page_ = nullptr;
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("activity/eatfish").size(), 1u);
    EXPECT_FALSE(tip()->running());
    EXPECT_EQ(tip()->parentCommander(), nullptr);
}

class TipScreensTest : public TipTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(TipScreensTest, TheFishingDialog) {
    openFishing();
    saveShot("tip-getfish");
    expectFrameDrawn(tip()->tipBG(), {236, 214, 170}, 0.03f, 0.05f);
    expectFrameDrawn(nodeShowing("GreenFish"), {80, 200, 90});
}

INSTANTIATE_TEST_SUITE_P(Profiles, TipScreensTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
