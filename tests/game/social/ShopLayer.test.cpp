// The card lottery against the stand-in server: the info's costs and the free
// draw against its countdown (free, taken, counting down, free again at
// zero), each draw's request, analytics label and currency roll, the book
// reveal of the reply (ten cards through the page), the balance checks, the
// failures (a refusal, an error, a dropped connection: the page as it was,
// its draws ready again and the tutorial's step given back), a reply without
// cards, a reply without a readable figure (the figure stays), a reply to a
// page that is gone, and screenshots on both phones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "game/adventure/LotteryBook.h"
#include "game/cards/MiddleCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/shell/TopBar.h"
#include "game/social/PayAlert.h"
#include "game/social/ShopLayer.h"
#include "game/social/ShopNavBar.h"
#include "platform/kit/Analytics.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

namespace {

using json = nlohmann::json;

// Runs a real lottery page under a root layer and follows each draw from the tap to the figures it
// changes. SetUp prepares the player database, the sprite sheets and the top bar; open() adds a
// page and waits for its info reply, drawWith() taps and waits for the draw's reply, and
// closeReveal() ends the card reveal that the reply brought up. The tests then compare the places
// that keep a balance: the page, KWUC, the top bar and the SqlMan row. LotteryBook, TopBar, KWUC
// and SqlMan are shared instances, so TearDown detaches the book and the page and closes the top
// bar before the base class cleans up.
class ShopLayerTest : public ScreenTest {
protected:
    // Set in the constructor, which gtest runs before SetUp, so the options are in place when
    // ScreenTest::SetUp runs.
    ShopLayerTest() {
        options_.rootLayer = true;
        options_.recordOverlays = true;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base only returns from the base's own SetUp, so it has to be
        // asked about here before the lines below use root_ and director_.
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        director_->setAnimationInterval(0.1);
        for (const char* sheet : {"Shop_Sheet.plist", "List_Sheet.plist", "Bag_Sheet.plist", "Tip_Sheet.plist",
                                  "MCardFrameSprite_Sheet.plist", "Common_Sheet.plist", "CommonBar_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("ShopVipBtnWait.plist");
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
        // The stand-in server's player: 50 spirit stones, 1200 trial points.
        KWUC* state = KWUC::sharedKWUC();
        state->setUserMoney(50);
        // Starts at 0 although the server's player has 1200: a test that reads 1200 from KWUC
        // after open() thereby knows that the info reply put it there.
        state->setUserPveScore(0);
    }
    void TearDown() override {
        LotteryBook* book = LotteryBook::sharedLotteryBook();
        // The book ignores close() while its reveal runs, so the time is advanced first. Without
        // that the shared book would stay attached to this test's page.
        if (book->parent()) {
            advance(LotteryBook::kTenCloseTime);
            book->close(nullptr);
        }
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        TopBar::sharedTopBar()->close();
        ScreenTest::TearDown();
    }
    // Replaces the page of an earlier call, and the new one asks for the info again, so a rule
    // given to the server before open() shows in it. page_ holds the page; a pointer from an
    // earlier open() must not be used once this has run.
    ShopLayer* open() {
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = ShopLayer::layer();
        root_->addChild(page_.get());
        EXPECT_TRUE(settle());
        advance(0.3);
        return page_.get();
    }
    // Taps the draw's button as a player does, and lets the reply, if any, come.
    void drawWith(int type) {
        tap(centreOf(page_->lotteryButton(type)));
        ASSERT_TRUE(settle());
        stepFrames(1);
    }
    // Lets the reveal end and closes it.
    void closeReveal() {
        LotteryBook* book = LotteryBook::sharedLotteryBook();
        // Waits the ten-card time whatever was drawn, with 0.1 s to spare. canStopAct() is
        // asserted first because a close() that comes too early does nothing.
        advance(LotteryBook::kTenCloseTime + 0.1);
        ASSERT_TRUE(book->canStopAct());
        book->close(nullptr);
        ASSERT_EQ(book->parent(), nullptr);
    }
    // Besides answering, this checks that the free text excludes both the countdown and its tip,
    // and that isFree() agrees with what is visible. It needs the labels to exist, so it cannot be
    // used on a page whose info failed: there rmbTimerLabel() is null.
    bool showsFree() const {
        const bool free = page_->rmbFreeLabel()->isVisible();
        EXPECT_NE(free, page_->rmbTimerLabel()->isVisible()) << "the free text or the countdown";
        EXPECT_EQ(free, !page_->rmbTimerTipLabel()->isVisible());
        EXPECT_EQ(free, page_->isFree());
        return free;
    }
    // Looks only at the direct children of the root and only at tips still running, so a toast
    // that has ended does not count even if it is still attached.
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (ZTObject* child : *root_->children()) {
            if (auto* tip = dynamic_cast<CloudTip*>(child); tip && tip->running()) out.push_back(tip->text());
        }
        return out;
    }
    PayAlert* payAlert() const { return find<PayAlert>(root_.get()); }
    // The alerts since the last recorder_.clear(), in the order they were recorded.
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const auto& record : recorder_.recordsOf(Kind::Alert)) out.push_back(record.text);
        return out;
    }
    // The labels add up over a test, so a later draw is checked against the whole list so far. An
    // event without a label appears as "?" rather than being skipped, which makes the comparison
    // fail.
    static std::vector<std::string> lotteryLabels() {
        std::vector<std::string> out;
        for (const auto& record : platform::Analytics::shared().records()) {
            if (record.kind == platform::Analytics::Record::Kind::Event && record.name == "Lottery") {
                out.push_back(record.attributes.count("label") ? record.attributes.at("label") : "?");
            }
        }
        return out;
    }
    // The info reply with these members in place of the server's.
    void infoWith(const json& merge) {
        ASSERT_TRUE(server().control({{"path", ShopLayer::kInfoPath}, {"mode", "ok"}, {"merge", merge}}));
    }

    // A second hold on the page besides its parent's: a test that wants the page gone must remove
    // it from its parent and also clear this.
    Ref<ShopLayer> page_;
};

}  // namespace

// The first page shows the server's plain info; each case then replaces lingshi and opens a new
// page, since the info is asked for once per page.
TEST_F(ShopLayerTest, TheInfoShowsTheCostsTheTrialPointsAndTheFreeDrawOrItsCountdown) {
    ShopLayer* page = open();
    ASSERT_EQ(requestsOf(ShopLayer::kInfoPath).size(), 1u);
    EXPECT_EQ(page->need(ShopLayer::kPveScore), 300);
    EXPECT_EQ(page->need(ShopLayer::kMoneyOnce), 30);
    EXPECT_EQ(page->need(ShopLayer::kMoneyTen), 280);
    EXPECT_EQ(page->fMoney(), 50);
    EXPECT_EQ(KWUC::sharedKWUC()->userPveScore(), 1200);
    for (const char* text : {"300", "30", "280", "当前仙羽", "十连抽更划算", "今日1次免费机会"}) {
        EXPECT_NE(nodeWithText(text, page), nullptr) << text;
    }
    EXPECT_EQ(page->xianyuanNumLabel()->getCurNum(), 1200);
    EXPECT_EQ(page->shopNavBar()->curLayer(), ShopNavBar::kLottery);
    EXPECT_TRUE(showsFree());
    EXPECT_EQ(page->rmbTimerLabel()->getCurTime(), ShopLayer::kDefaultOpenTime) << "0 seconds: a week, hidden";

    struct Case {
        const char* what;
        json lingshi;
        bool free;
        int seconds;
        // Empty means not compared: the draw is free there and the countdown is hidden.
        std::string timeText;
        std::string freeText;
    };
    // Only the case with f_open 1 and f_count below f_limit_count is free: 1 of 1 is used up
    // although open, and 0 of 2 is not open. A time of 0, a negative one or none at all gives the
    // default, 7 * 24 * 3600 = 604800 seconds, shown as 168:00:00. The free text names the limit
    // and not what is left: 1 taken of 3 still reads 3.
    const Case cases[] = {
        {"all taken, though open",
         {{"f_count", "1"}, {"f_limit_count", "1"}, {"f_open", "1"}, {"f_open_time", "3600"}},
         false,
         3600,
         "01:00:00",
         "今日1次免费机会"},
        {"draws left, not open",
         {{"f_count", "0"}, {"f_limit_count", "2"}, {"f_open", "0"}, {"f_open_time", "0"}},
         false,
         604800,
         "168:00:00",
         "今日2次免费机会"},
        {"no lingshi", nullptr, false, 604800, "168:00:00", "今日0次免费机会"},
        {"open",
         {{"f_count", "1"}, {"f_limit_count", "3"}, {"f_open", "1"}, {"f_open_time", "-4"}},
         true,
         604800,
         "",
         "今日3次免费机会"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        infoWith({{"lingshi", c.lingshi}});
        page = open();
        EXPECT_EQ(showsFree(), c.free);
        EXPECT_EQ(page->rmbTimerLabel()->getCurTime(), c.seconds);
        if (!c.timeText.empty()) {
            EXPECT_EQ(page->rmbTimerLabel()->text(), c.timeText);
        }
        EXPECT_EQ(page->rmbFreeLabel()->string(), c.freeText);
    }
}

// Three draws on one page, each starting from what the last one left: the free one keeps the 50
// stones, the paid one leaves 50 - 30 = 20, and the trial-point one leaves 1200 - 300 = 900.
TEST_F(ShopLayerTest, AFreeDrawRevealsItsCardAndCountsDownThenPaidDrawsTakeTheirCurrency) {
    ShopLayer* page = open();
    ASSERT_TRUE(showsFree());
    // Emptied so that the click sound found below comes from this tap.
    screenServices_.clear();
    drawWith(ShopLayer::kMoneyOnce);
    ASSERT_EQ(requestsOf(ShopLayer::kMoneyPath).size(), 1u);
    EXPECT_EQ(lotteryLabels(), std::vector<std::string>{"MoneyFree"});
    EXPECT_FALSE(screenServices_.callsOf("clickSound").empty());
    LotteryBook* book = LotteryBook::sharedLotteryBook();
    ASSERT_EQ(book->parent(), page);
    EXPECT_EQ(book->lotteryType(), LotteryBook::kMoneyOnce);
    ASSERT_EQ(book->itemOtherList().size(), 1u);
    // Counting down from the reply's day.
    EXPECT_FALSE(showsFree());
    // A day is 24 * 3600 = 86400 seconds; the tolerance of 1 allows for a tick during the frames
    // that drawWith() steps.
    EXPECT_NEAR(page->rmbTimerLabel()->getCurTime(), 86400, 1);
    EXPECT_EQ(page->fMoney(), 50) << "free";
    // Close is ignored until the reveal ends.
    book->close(nullptr);
    EXPECT_EQ(book->parent(), page);
    closeReveal();
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 50);

    // Paid now: 30 of the 50 stones, rolled down in the top bar.
    drawWith(ShopLayer::kMoneyOnce);
    EXPECT_EQ(lotteryLabels(), (std::vector<std::string>{"MoneyFree", "MoneyOnce"}));
    // The page's own figure is right as soon as the reply is in. KWUC and the top bar's label are
    // read only after closeReveal(), whose waiting gives the roll time to finish.
    EXPECT_EQ(page->fMoney(), 20);
    closeReveal();
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 20);
    EXPECT_EQ(TopBar::sharedTopBar()->rmbLabel()->getCurNum(), 20);
    // The row keeps its figures as strings. value() with a string default throws on a member of
    // another type, so this also fixes how the figure is stored.
    EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData().value("f_money", std::string("?")), "20");

    // Trial points: 300 of 1200, the page's figure and the player's row.
    drawWith(ShopLayer::kPveScore);
    ASSERT_EQ(requestsOf(ShopLayer::kPveScorePath).size(), 1u);
    EXPECT_EQ(book->lotteryType(), LotteryBook::kPveScore);
    EXPECT_EQ(KWUC::sharedKWUC()->userPveScore(), 900);
    EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData().value("f_pve_score", std::string("?")), "900");
    closeReveal();
    // This label rolls too, so it is read after the reveal, while KWUC and the row above already
    // hold 900 when the reply has been handled.
    EXPECT_EQ(page->xianyuanNumLabel()->getCurNum(), 900);
    EXPECT_EQ(lotteryLabels(), (std::vector<std::string>{"MoneyFree", "MoneyOnce", "PveScore"}));
}

// Each reply still brings its cards, so the reveal must open and close as usual; only the figure
// in it cannot be read.
TEST_F(ShopLayerTest, ADrawReplyWithoutItsFigureLeavesTheFigure) {
    // The player's 50 stones and 1200 trial points, everywhere they are kept.
    KWUC* state = KWUC::sharedKWUC();
    // SetUp gives the 50 stones to KWUC alone. The row and the top bar are set here as well, so
    // that all of them start equal and any one that moves is noticed.
    SqlMan::sharedSqlMan()->setPlayerMoney(50);
    SqlMan::sharedSqlMan()->setPlayerPveScore(1200);
    TopBar::sharedTopBar()->subMoneyTo(50, 0);
    ShopLayer* page = open();
    ASSERT_EQ(state->userPveScore(), 1200);
    struct Case {
        const char* what;
        int type;
        const char* path;
        json merge;
    };
    // The order matters, as all the cases share one page: the first draw uses up the free one and
    // starts the countdown, which makes the second a paid one. The balances of 50 and 1200 cover
    // the costs of 30 and 300, so no draw is stopped before it is sent.
    const Case cases[] = {
        {"the free draw, stones null", ShopLayer::kMoneyOnce, ShopLayer::kMoneyPath, {{"f_money", nullptr}}},
        {"a paid draw, stones no number", ShopLayer::kMoneyOnce, ShopLayer::kMoneyPath, {{"f_money", "灵石"}}},
        {"a trial-point draw, points null", ShopLayer::kPveScore, ShopLayer::kPveScorePath, {{"f_pve_score", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted anew for each case, because the first two go to the same path.
        const std::size_t sent = requestsOf(c.path).size();
        ASSERT_TRUE(server().control({{"path", c.path}, {"mode", "ok"}, {"merge", c.merge}}));
        drawWith(c.type);
        ASSERT_EQ(requestsOf(c.path).size(), sent + 1);
        closeReveal();
        EXPECT_EQ(page->fMoney(), 50);
        EXPECT_EQ(state->userMoney(), 50);
        EXPECT_EQ(TopBar::sharedTopBar()->rmbLabel()->getCurNum(), 50);
        EXPECT_EQ(state->userPveScore(), 1200);
        EXPECT_EQ(page->xianyuanNumLabel()->getCurNum(), 1200);
        const json row = SqlMan::sharedSqlMan()->getPlayerData();
        // A null or a word turned into a number would leave 0 here, and the player would seem to
        // have lost the whole balance.
        EXPECT_EQ(row.value("f_money", std::string("?")), "50") << "not 0";
        EXPECT_EQ(row.value("f_pve_score", std::string("?")), "1200");
    }
}

// Both ways to zero are tried with real time passing, then doTimeUp() is called by hand to show
// that it looks at the tag.
TEST_F(ShopLayerTest, TheCountdownFreesTheDrawAtZeroAndAReplyOfNoTimeFreesItASecondLater) {
    ShopLayer* page = open();
    ASSERT_TRUE(server().control({{"path", ShopLayer::kMoneyPath}, {"mode", "ok"}, {"merge", {{"f_open_time", "2"}}}}));
    drawWith(ShopLayer::kMoneyOnce);
    EXPECT_FALSE(showsFree());
    EXPECT_EQ(page->rmbTimerLabel()->text(), "00:00:02");
    // Just past the two seconds of the reply. The reveal is still open at this point, so the
    // countdown has to run on behind it.
    advance(2.1);
    EXPECT_TRUE(showsFree()) << "free again at zero";
    closeReveal();

    // A reply of 0 seconds: "00:00:00" one second later, and free.
    ASSERT_TRUE(server().control({{"path", ShopLayer::kMoneyPath}, {"mode", "ok"}, {"merge", {{"f_open_time", "0"}}}}));
    drawWith(ShopLayer::kMoneyOnce);
    // In a draw's reply 0 is taken as it is, unlike in the info reply, where it becomes the
    // default week: the draw is locked at first and the next tick frees it.
    EXPECT_FALSE(showsFree());
    advance(1.05);
    EXPECT_EQ(page->rmbTimerLabel()->text(), "00:00:00");
    EXPECT_TRUE(page->isFree());
    EXPECT_TRUE(page->rmbFreeLabel()->isVisible());
    // Another countdown's tag is not this one's.
    page->freeTimer();
    page->doTimeUp("other");
    // The draw was free before freeTimer() took that away; a doTimeUp() that listened to any tag
    // would have given it back. The second reveal is still open here and is closed by TearDown.
    EXPECT_FALSE(page->isFree());
}

TEST_F(ShopLayerTest, TenCardsStandInTwoRowsOfFiveOverThePage) {
    ShopLayer* page = open();
    // The player cannot pay the ten cards: the reply is handed in.
    drawWith(ShopLayer::kMoneyTen);
    ASSERT_NE(payAlert(), nullptr);
    payAlert()->close();
    // 50 stones are short of the 280 that ten cards cost, so the tap ends at the pay alert and
    // nothing is sent.
    EXPECT_TRUE(requestsOf(ShopLayer::kMoneyTenPath).empty());
    // The stopped tap has still set the page's draw type. It is asserted because the reply handed
    // in below belongs to a ten-card draw.
    ASSERT_EQ(page->lotteryType(), ShopLayer::kMoneyTen);
    json list = json::array();
    for (const char* id : {"203", "102", "303", "304", "302", "204", "103", "301", "310", "306"}) {
        list.push_back({{"f_id", id}});
    }
    page->lottery3Finished({{"list", list}, {"f_money", "5"}});
    LotteryBook* book = LotteryBook::sharedLotteryBook();
    ASSERT_EQ(book->itemList().size(), 10u);
    // The cards move to their places during the reveal, so their positions are compared only after
    // it has ended.
    advance(LotteryBook::kTenCloseTime + 0.2);
    const float startY = director_->winSize().height / 2 + LotteryBook::bookOffset(director_->winSize().height);
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(book->itemList()[k]->position(), LotteryBook::cardPlace(k, startY)) << k;
    }
    // The loop above takes its places from cardPlace() itself, so the grid is also pinned with
    // plain numbers: the fifth card stands at x = 42 + 4 * 59 = 278, and the sixth begins a second
    // row 71 lower.
    EXPECT_EQ(book->itemList()[4]->position().x, 42 + 4 * 59) << "five a row";
    EXPECT_EQ(book->itemList()[5]->position().y, book->itemList()[0]->position().y - 71);
    EXPECT_EQ(page->fMoney(), 5);
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 5) << "rolled in the top bar";
}

// Short trial points give a toast and short stones give the pay alert; in both cases no request
// goes out.
TEST_F(ShopLayerTest, ShortBalancesStopADrawOnThePageAndEqualOnesDraw) {
    struct Case {
        const char* what;
        int type;
        int score;  // KWUC userPveScore
        json info;  // the info reply's members
        bool sent;
        bool toast;
        bool payAlert;
    };
    // The costs are 300, 30 and 280. One below is stopped (299, 29) and the exact cost goes
    // through (300, 30, 280), which would catch a comparison that is off by one. The stones cases
    // switch f_open to 0, since a free draw skips the balance check.
    const Case cases[] = {
        {"trial points short", ShopLayer::kPveScore, 299, json::object(), false, true, false},
        {"trial points equal", ShopLayer::kPveScore, 300, json::object(), true, false, false},
        {"stones short, none free",
         ShopLayer::kMoneyOnce,
         0,
         {{"f_money", "29"}, {"lingshi", {{"f_open", "0"}}}},
         false,
         false,
         true},
        {"stones equal",
         ShopLayer::kMoneyOnce,
         0,
         {{"f_money", "30"}, {"lingshi", {{"f_open", "0"}}}},
         true,
         false,
         false},
        {"free: no check", ShopLayer::kMoneyOnce, 0, {{"f_money", "0"}}, true, false, false},
        {"ten short", ShopLayer::kMoneyTen, 0, json::object(), false, false, true},
        {"ten: the page's figure, not KWUC's", ShopLayer::kMoneyTen, 0, {{"f_money", "280"}}, true, false, false},
    };
    // Indexed by the draw type, so the order has to follow the values of kPveScore, kMoneyOnce and
    // kMoneyTen.
    const char* paths[] = {ShopLayer::kPveScorePath, ShopLayer::kMoneyPath, ShopLayer::kMoneyTenPath};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the server's player back for each case. "free: no check" depends on it, since the
        // case before has already sent a stones draw.
        server().reset();
        if (!c.info.empty()) infoWith(c.info);
        open();
        // Has to come after open(), because the info reply writes its own trial points into KWUC.
        KWUC::sharedKWUC()->setUserPveScore(c.score);
        // 1000 stones would pay for any draw, so a stones case that is stopped proves that the
        // page compares its own fMoney().
        KWUC::sharedKWUC()->setUserMoney(1000);
        // Cleared for each case, so the alerts checked after the loop are those of the last case
        // alone.
        recorder_.clear();
        const std::size_t before = requestsOf(paths[c.type]).size();
        drawWith(c.type);
        EXPECT_EQ(requestsOf(paths[c.type]).size(), before + (c.sent ? 1 : 0));
        EXPECT_EQ(toasts(),
                  c.toast ? std::vector<std::string>{ShopLayer::kScoreShortText} : std::vector<std::string>{});
        EXPECT_EQ(payAlert() != nullptr, c.payAlert);
        if (PayAlert* alert = payAlert()) alert->close();
        // Only a reply with cards opens the book. The ten cards that the server refuses do not,
        // and closeReveal() would fail there.
        if (LotteryBook::sharedLotteryBook()->parent()) closeReveal();
        // Lets a toast run out, as the next case must find only its own.
        advance(3.5);
    }
    // The server keeps the last word: it refuses the ten cards the page let through.
    EXPECT_EQ(alerts(), std::vector<std::string>{"灵石不足"});
}

TEST_F(ShopLayerTest, FailuresLeaveThePageAsItWasAndItsDrawsReady) {
    struct Case {
        const char* what;
        json rule;
        std::vector<std::string> alerts;
    };
    // A refusal shows the server's own message from m, while a dropped connection and a status 500
    // each have a fixed text.
    const Case cases[] = {
        {"refused", {{"mode", "error"}, {"m", "灵石不足"}, {"c", "MONEY_SHORT"}}, {"灵石不足"}},
        {"dropped", {{"mode", "drop"}}, {"网络错误，请稍后重试"}},
        {"an error page", {{"mode", "raw"}, {"status", 500}, {"body", "oops"}}, {"系统繁忙, 请稍候重试"}},
    };
    // One page for all the cases: each tap also proves that the failure before it left the button
    // working.
    ShopLayer* page = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        screenServices_.clear();
        json rule = c.rule;
        rule["path"] = ShopLayer::kMoneyPath;
        ASSERT_TRUE(server().control(rule));
        drawWith(ShopLayer::kMoneyOnce);
        EXPECT_EQ(alerts(), c.alerts);
        EXPECT_EQ(LotteryBook::sharedLotteryBook()->parent(), nullptr);
        EXPECT_TRUE(showsFree()) << "still free";
        EXPECT_EQ(page->fMoney(), 50);
        // Starts as a kind that is neither showing nor closing, so the check below also fails if
        // the overlay was never recorded.
        Kind last = Kind::Alert;
        for (const auto& record : recorder_.records()) {
            if (record.kind == Kind::ShowLoading || record.kind == Kind::CloseLoading) last = record.kind;
        }
        EXPECT_EQ(last, Kind::CloseLoading) << "the wait overlay closed again";
        // Exactly one, counted since the clear at the start of the case: a failure must not hand
        // the step back twice.
        EXPECT_EQ(screenServices_.callsOf("tutorialStepFailed").size(), 1u) << "the tutorial's step comes again";
    }
    // The draw answers the next tap.
    recorder_.clear();
    screenServices_.clear();
    drawWith(ShopLayer::kMoneyOnce);
    EXPECT_EQ(LotteryBook::sharedLotteryBook()->parent(), page);
    EXPECT_TRUE(screenServices_.callsOf("tutorialStepFailed").empty());
    closeReveal();

    // A reply without cards changes nothing, not even the figures.
    const int money = page->fMoney();
    // Both replies lack "list" and carry figures that differ from the present ones, so taking any
    // of them over would show below.
    page->lottery2Finished({{"f_money", "1"}, {"f_open_time", "5"}});
    page->lottery1Finished({{"f_pve_score", "1"}});
    EXPECT_EQ(page->fMoney(), money);
    // Still counting down from the draw just made.
    EXPECT_FALSE(page->isFree());
    EXPECT_EQ(KWUC::sharedKWUC()->userPveScore(), 1200);
    EXPECT_EQ(LotteryBook::sharedLotteryBook()->parent(), nullptr);

    // A failed info: the costs stay 0 and every draw goes to the server.
    ASSERT_TRUE(server().control({{"path", ShopLayer::kInfoPath}, {"mode", "drop"}}));
    page = open();
    EXPECT_EQ(page->need(ShopLayer::kPveScore), 0);
    // 0 points against a cost of 0 count as enough, just as equal balances do, so the tap is sent
    // and the server decides.
    KWUC::sharedKWUC()->setUserPveScore(0);
    const std::size_t sent = requestsOf(ShopLayer::kPveScorePath).size();
    drawWith(ShopLayer::kPveScore);
    EXPECT_EQ(requestsOf(ShopLayer::kPveScorePath).size(), sent + 1);
    EXPECT_EQ(page->rmbTimerLabel(), nullptr) << "no countdown without the info";
}

TEST_F(ShopLayerTest, AReplyAfterThePageWentIsDropped) {
    open();
    recorder_.clear();
    // The reply is held back so that the page can be removed between the tap and the answer.
    holdReplies({{"path", ShopLayer::kMoneyPath}});
    // Tapped directly, because drawWith() would wait for the reply while the page is still there.
    tap(centreOf(page_->lotteryButton(ShopLayer::kMoneyOnce)));
    page_->removeFromParentAndCleanup(true);
    // Drops the fixture's own hold; otherwise the page would outlive its removal and the reply
    // would still find it.
    page_ = nullptr;
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_EQ(LotteryBook::sharedLotteryBook()->parent(), nullptr) << "no reveal on anything";
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 50);

    // A refused draw whose page went still gives the tutorial's step back.
    open();
    screenServices_.clear();
    holdReplies({{"path", ShopLayer::kMoneyPath}, {"mode", "error"}, {"m", "灵石不足"}});
    tap(centreOf(page_->lotteryButton(ShopLayer::kMoneyOnce)));
    page_->removeFromParentAndCleanup(true);
    page_ = nullptr;
    ASSERT_TRUE(settle());
    EXPECT_EQ(screenServices_.callsOf("tutorialStepFailed").size(), 1u);
}

// The same fixture, run once for each device profile named by the test parameter.
class ShopLayerShotTest : public ShopLayerTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(ShopLayerShotTest, TheLotteryPageFreeAndCountingDownAsAPlayerSeesIt) {
    ShopLayer* page = open();
    stepFrames(1);
    expectFrameDrawn(page->lotteryButton(ShopLayer::kMoneyOnce), {200, 80, 50});
    saveShot("lottery-free");
    drawWith(ShopLayer::kMoneyOnce);
    // The book lies over the page, so it has to be closed before the countdown can be seen in the
    // picture.
    closeReveal();
    stepFrames(1);
    EXPECT_TRUE(page->rmbTimerLabel()->isVisible());
    saveShot("lottery-countdown");
}

// Both phones are 320 points wide but 480 and 568 high, so the pictures show how the page uses the
// extra height.
INSTANTIATE_TEST_SUITE_P(Profiles, ShopLayerShotTest, ::testing::Values("iphone4", "iphone5"));
