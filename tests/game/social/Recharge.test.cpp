// The recharge page against the stand-in server and the stand-in channel kit
// (whose payments the server's "kit/pay" ends): the packs under the
// first-recharge banner or without it, the VIP strip (a maximum of 0 shows
// an empty bar), the privilege list, orders paid, given up and failed, the
// bounded retry of a refused order check, replies without the player's
// figures that leave them, failures that unlock, replies to a page that is
// gone, and screenshots on both phones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TipMaid.h"
#include "game/shell/TopBar.h"
#include "game/social/GoodsItem.h"
#include "game/social/ShopBuyLayer.h"
#include "game/social/ShopNavBar.h"
#include "game/social/VipIntro.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/StandInChannelKit.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

namespace {

using json = nlohmann::json;
using Attributes = std::map<std::string, std::string>;

// Shared ground for the cases below: SetUp() builds the game state and a payment kit, open() puts
// a page on the root, and order() or buyClick() drives a purchase through the server and the kit.
// page_ holds the page under test or null, so a case that removes the page itself also clears
// page_.
class RechargeTest : public ScreenTest {
protected:
    // Chosen in the constructor because ScreenTest::SetUp() runs first thing in SetUp(). The
    // recorded overlays are what alerts() reads later.
    RechargeTest() {
        options_.rootLayer = true;
        options_.recordOverlays = true;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure inside the base SetUp() returns from that function alone, so it has to
        // be asked for here before root_ and director_ are used.
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        director_->setAnimationInterval(0.1);
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet :
             {"Shop_Sheet.plist", "List_Sheet.plist", "Bag_Sheet.plist", "ItemsSprite_Sheet.plist", "Tip_Sheet.plist",
              "TipTitle_Sheet.plist", "Common_Sheet.plist", "CommonBar_Sheet.plist"}) {
            frames->addSpriteFramesWithFile(sheet);
        }
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("ShopVipBtnWait.plist");
        TopBar::sharedTopBar()->load(root_.get());
        // Starting from false means that a true reading in lockables() was switched on after this
        // point, by the code under test.
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
        KWUC* state = KWUC::sharedKWUC();
        // The balance the credit checks count from: pack 51 leads to 50 + 300 = 350, and pack 50
        // to 50 + 60 = 110.
        state->setUserMoney(50);
        state->setUserVip(0);
        state->setAllowClickMenu(true);
        state->setHockName("qrkw");
        // The shared channel adapter on this case's kit, attached as the root scene attaches it.
        kit_ = std::make_unique<platform::StandInChannelKit>(client(), "http://" + Settings::shared().accountHost);
        HockMan* hock = HockMan::sharedHockMan();
        // HockMan is shared and outlives the case, while kit_ does not. The former kit is kept so
        // that TearDown() can put it back before this one is destroyed.
        savedKit_ = hock->kit();
        hock->setKit(kit_.get());
        hock->load(root_.get(), nullptr, HockMan::kRootScene, false);
    }
    // The order matters: the page goes first, then the shared layers are closed, HockMan gets its
    // former kit back, and the client runs dry. After that kit_ can be destroyed, with neither
    // HockMan nor a running request still tied to it.
    void TearDown() override {
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        VipIntro::sharedVipIntro()->close();
        TopBar::sharedTopBar()->close();
        HockMan* hock = HockMan::sharedHockMan();
        hock->removeFromParentAndCleanup(false);
        hock->setKit(savedKit_);
        settle();
        waitFor([this] { return client().runningCount() == 0; });
        kit_.reset();
        // The flag lives in shared state, so a case that stopped in the middle of an order would
        // otherwise hand locked menus to the next one.
        KWUC::sharedKWUC()->setAllowClickMenu(true);
        ScreenTest::TearDown();
    }

    // Replaces any page still up, so a case can call it again after changing the server's reply.
    // The pointer returned is good until the next open() or until the case removes the page; page_
    // holds the reference.
    ShopBuyLayer* open() {
        if (page_) page_->removeFromParentAndCleanup(true);
        ShopBuyLayer* page = ShopBuyLayer::layer();
        page_ = page;
        root_->addChild(page);
        EXPECT_TRUE(settle());
        // Lets the opening movements end, so that the rows' x positions and the VIP bar are read
        // at rest.
        advance(1.0);
        return page;
    }
    // Every request in flight answered, the kit's too (a payment's end sends the next check),
    // a held one let go.
    void flow() {
        // Both counters must be zero at the same moment, since the end of one request can start
        // another. A timeout fails the case but returns from flow() alone; the caller's next lines
        // still run.
        ASSERT_TRUE(settleUntil([this] { return GameCall::inFlightCount() == 0 && client().runningCount() == 0; }));
        stepFrames(1);
    }
    // Looks a pack up by the f_id of its data, not by its place in the list. ADD_FAILURE does not
    // stop the case, so an unknown id is reported and null goes back to the caller.
    GoodsItem* row(const std::string& id) const {
        for (const Ref<GoodsItem>& row : page_->itemList()) {
            if (row->itemDict().value("f_id", "") == id) return row.get();
        }
        ADD_FAILURE() << "no pack " << id;
        return nullptr;
    }
    // Taps the pack's button and lets the whole order run.
    void order(const std::string& id) {
        GoodsItem* pack = row(id);
        ASSERT_NE(pack, nullptr);
        // Calls the button's handler directly, with no sender, so the tap does not depend on where
        // the row is scrolled.
        pack->buyClick(nullptr);
        flow();
    }
    // Texts of the alerts recorded since the recorder was last cleared, closed ones included.
    // Loops that check one alert per round therefore clear the recorder first.
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const auto& record : recorder_.recordsOf(Kind::Alert)) out.push_back(record.text);
        return out;
    }
    // Unlike alerts(), this reads the present moment: toasts that still run as children of the
    // root. One that has faded out is no longer listed.
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (ZTObject* child : *root_->children()) {
            if (auto* tip = dynamic_cast<CloudTip*>(child); tip && tip->running()) out.push_back(tip->text());
        }
        return out;
    }
    std::vector<Attributes> events(const std::string& name) const {
        std::vector<Attributes> out;
        for (const auto& record : platform::Analytics::shared().records()) {
            if (record.kind == platform::Analytics::Record::Kind::Event && record.name == name) {
                out.push_back(record.attributes);
            }
        }
        return out;
    }
    // Order ids in the order they were sent to the path, with an empty string where a request had
    // none. Comparing two paths shows whether the same order was carried from one step to the
    // next.
    std::vector<std::string> trades(const std::string& path) const {
        std::vector<std::string> out;
        for (const json& request : requestsOf(path)) out.push_back(request["params"].value("trade", ""));
        return out;
    }
    // Takes the first label among the layer's children, or an empty string if there is none, so a
    // missing text fails a comparison instead of crashing.
    std::string vipText() const {
        for (ZTObject* child : *page_->vipTextLayer()->children()) {
            if (auto* label = dynamic_cast<ZTLabelTTF*>(child)) return label->string();
        }
        return {};
    }
    bool titleShows(const std::string& frame) const { return shows(page_->vipTitle(), frame); }
    // What the order locks, each as it stands (true: on).
    std::vector<bool> lockables() const {
        // Five flags, matched by the 5 in allOn() and allOff(); a flag added here needs both
        // changed. A partly released lock equals neither list, so it fails either check.
        return {page_->isTouchEnabled(), page_->vipBtn()->isBtnEnabled(), page_->shopNavBar()->isBtnEnabled(),
                KWUC::sharedKWUC()->allowClickMenu(), TopBar::sharedTopBar()->allowGetRadio()};
    }
    static float listHeight() { return ScrollMan::sharedScrollMan()->scrollView()->contentSize().height; }
    static std::vector<bool> allOn() { return std::vector<bool>(5, true); }
    static std::vector<bool> allOff() { return std::vector<bool>(5, false); }
    // Decides how the kit's next payment ends by merging the outcome into the reply to "kit/pay".
    // The result says whether the server took the rule, so callers assert it before ordering.
    bool kitPayRule(const std::string& outcome) {
        return server().control({{"path", "kit/pay"}, {"mode", "ok"}, {"merge", {{"outcome", outcome}}}});
    }

    // Owned by the case and lent to HockMan as a plain pointer between SetUp() and TearDown().
    std::unique_ptr<platform::StandInChannelKit> kit_;
    platform::ChannelKit* savedKit_ = nullptr;
    Ref<ShopBuyLayer> page_;
};

TEST_F(RechargeTest, ThePacksComeUnderTheFirstRechargeBannerUntilThePlayerPaid) {
    ShopBuyLayer* page = open();
    EXPECT_EQ(requestsOf(ShopBuyLayer::kListPath).size(), 1u);
    ASSERT_EQ(page->itemList().size(), 5u);
    ASSERT_NE(page->banner(), nullptr);
    // The list's height is tied to the banner's own height, so the expected figures follow the
    // artwork instead of repeating its size.
    const float h = page->banner()->contentSize().height;
    const float H = 5 * ShopBuyLayer::kRowPitch + h;
    EXPECT_FLOAT_EQ(listHeight(), H);
    for (std::size_t k = 0; k < page->itemList().size(); ++k) {
        GoodsItem* pack = page->itemList()[k].get();
        EXPECT_TRUE(pack->shopTagFirstPay()->isVisible()) << k;
        // Rows hang below the banner 90 apart. The first (k = 0) lies 45 + 90 = 135 under H - h /
        // 2 + 16, the second 225 under it.
        EXPECT_FLOAT_EQ(pack->position().y, (H - h / 2 + 16) - 45 - 90 * float(k + 1)) << k;
        EXPECT_FLOAT_EQ(pack->position().x, pack->contentSize().width / 2 + 10) << "slid in";
    }
    EXPECT_FLOAT_EQ(page->banner()->position().x, page->banner()->contentSize().width / 2);
    EXPECT_TRUE(nodeWithText("300灵石", page));
    EXPECT_EQ(page->shopNavBar()->curLayer(), ShopNavBar::kBuy);

    // A player who paid before: neither banner nor tags, the rows from the top.
    ASSERT_TRUE(server().control({{"path", ShopBuyLayer::kListPath}, {"merge", {{"f_pay", "1"}}}}));
    page = open();
    EXPECT_EQ(page->banner(), nullptr);
    EXPECT_EQ(nodeShowing("ShopFirstPayIntro", page), nullptr);
    ASSERT_EQ(page->itemList().size(), 5u);
    EXPECT_FLOAT_EQ(listHeight(), H - h);
    for (std::size_t k = 0; k < page->itemList().size(); ++k) {
        EXPECT_FALSE(page->itemList()[k]->shopTagFirstPay()->isVisible()) << k;
        // Without the banner the count starts at the top edge: the first row is 45 below H - h and
        // the fifth 45 + 4 * 90 = 405 below.
        EXPECT_FLOAT_EQ(page->itemList()[k]->position().y, H - h - 45 - 90 * float(k)) << k;
    }

    // One pack: the least height applies before the banner's is taken off.
    ASSERT_TRUE(server().control({{"path", ShopBuyLayer::kListPath},
                                  {"merge", {{"f_pay", "1"}, {"list", {{{"f_id", "50"}, {"f_price", "6"}}}}}}}));
    page = open();
    ASSERT_EQ(page->itemList().size(), 1u);
    // One row is too short to fill the view, so the minimum of kScrollH + 1 takes over and h then
    // comes off it. Were the steps swapped, the height would stay at kScrollH + 1.
    EXPECT_FLOAT_EQ(listHeight(), ShopBuyLayer::kScrollH + 1 - h);
}

TEST_F(RechargeTest, TheVipStripShowsTitlePointsAndBarAndAMaximumOfZeroAnEmptyBar) {
    struct Case {
        int points, max;
        float percent;
    };
    // The percentage is points * 100 / max, as in 300 of 600 giving 50. A maximum of zero or below
    // gives 0 whatever the points, so there is no division by zero for 700/0 and no negative bar
    // for 5/-1.
    for (const Case& c :
         {Case{60, 100, 60}, Case{0, 100, 0}, Case{300, 600, 50}, Case{0, 0, 0}, Case{700, 0, 0}, Case{5, -1, 0}}) {
        EXPECT_FLOAT_EQ(ShopBuyLayer::vipPercentOf(c.points, c.max), c.percent) << c.points << "/" << c.max;
    }

    ShopBuyLayer* page = open();
    EXPECT_EQ(vipText(), "0/100");
    EXPECT_TRUE(titleShows("VipTitle0"));

    ASSERT_TRUE(server().control({{"path", ShopBuyLayer::kListPath},
                                  {"merge", {{"f_vip", "12"}, {"f_pay_points", "800000"}, {"f_max_points", "0"}}}}));
    page = open();
    EXPECT_EQ(vipText(), "800000/0");
    EXPECT_TRUE(titleShows("VipTitle12"));
    // The page's computed figure and the bar's drawn one are checked apart, because the bar moves
    // to its value over time.
    EXPECT_FLOAT_EQ(page->vipPercentage(), 0);
    EXPECT_FLOAT_EQ(page->vipExpTimer()->percentage(), 0);

    ASSERT_TRUE(server().control({{"path", ShopBuyLayer::kListPath},
                                  {"merge", {{"f_vip", "3"}, {"f_pay_points", "1500"}, {"f_max_points", "2000"}}}}));
    page = open();
    EXPECT_EQ(vipText(), "1500/2000");
    EXPECT_TRUE(titleShows("VipTitle3"));
    // 1500 of 2000 is 75. The timer is read after the second that open() lets pass; earlier it
    // could still be on its way.
    EXPECT_FLOAT_EQ(page->vipExpTimer()->percentage(), 75) << "moved there within the second";
}

TEST_F(RechargeTest, TheVipListMarksThePlayersLevelAndBringsItIntoView) {
    // The two ends of the range lie 3000 apart over twelve levels, an average of 250 a level.
    EXPECT_EQ(VipIntro::offsetOf(0).y, -2939);
    EXPECT_EQ(VipIntro::offsetOf(12).y, 61);
    // The pair sits on either side of the step: sixteen characters still get 11, one more drops to
    // 9.
    EXPECT_EQ(VipIntro::introSize("一二三四五六七八九十一二三四五六"), 11) << "16 characters";
    EXPECT_EQ(VipIntro::introSize("一二三四五六七八九十一二三四五六七"), 9) << "17 characters";

    KWUC::sharedKWUC()->setUserVip(2);
    ShopBuyLayer* page = open();
    page->showVip(nullptr);
    VipIntro* intro = VipIntro::sharedVipIntro();
    ASSERT_TRUE(intro->running());
    EXPECT_EQ(intro->parent(), root_.get());
    EXPECT_FALSE(intro->infoLayer()->isVisible()) << "shown once it has popped up";
    // The info layer stays hidden during the pop-up, so this wait has to cover the whole animation
    // before the cards can be examined.
    advance(0.5);
    EXPECT_TRUE(intro->infoLayer()->isVisible());
    EXPECT_FLOAT_EQ(intro->scale(), 1.0f);
    // Twelve cards; the player's own (level 2) in the "On" frames with its four corners.
    EXPECT_EQ(intro->myScrollView()->contentSize().height, 3010);
    // Walks the whole subtree and counts sprites showing the frame, visible or not. The lambda
    // calls itself through the reference it captures, which is why its type is spelled out: an
    // auto variable cannot be used in its own initializer. A leaf may have no children array,
    // hence the null check.
    const std::function<int(ZTNode*, const char*)> count = [&count](ZTNode* node, const char* frame) {
        int n = 0;
        if (auto* sprite = dynamic_cast<ZTSprite*>(node); sprite && shows(sprite, frame)) ++n;
        if (node->children()) {
            for (ZTNode* child : node->children()->as<ZTNode>()) n += count(child, frame);
        }
        return n;
    };
    const int on = count(intro, "VipPrivilegeMaskOnH");
    const int corners = count(intro, "VipBorder");
    // Together the two counts prove that exactly one card is marked; a second one would give 4 and
    // 8.
    EXPECT_EQ(on, 2) << "header and footer of one card";
    EXPECT_EQ(corners, 4);
    EXPECT_TRUE(nodeWithText("关卡扫荡功能", intro)) << "a privilege of level 2";
    stepFrames(1);
    saveShot("recharge-vip-list");

    // A touch outside the panel closes it.
    tap(CGPointMake(2, 2));
    stepFrames(1);
    EXPECT_FALSE(intro->running());
    EXPECT_EQ(intro->parent(), nullptr);
}

TEST_F(RechargeTest, APaidOrderCreditsTheAbsoluteFiguresAndUnlocks) {
    ShopBuyLayer* page = open();
    GoodsItem* pack = row("51");
    ASSERT_NE(pack, nullptr);
    // buyClick() is used here instead of order(), because order() would run the whole purchase and
    // the locked state in between could not be seen.
    pack->buyClick(nullptr);
    EXPECT_EQ(lockables(), allOff()) << "locked while the order check runs";
    // This second tap must leave no trace: the checks below find one order check and one payment,
    // both for pack 51.
    row("50")->buyClick(nullptr);  // one order at a time
    flow();

    ASSERT_EQ(requestsOf(ShopBuyLayer::kTradePath).size(), 1u);
    const json trade = requestsOf(ShopBuyLayer::kTradePath)[0]["params"];
    EXPECT_EQ(trade.value("price", ""), "30");
    // The id made for the order check is the thread through the purchase: the kit's payment and
    // the payment check must both carry the same one.
    const std::string id = trade.value("trade", "");
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    ASSERT_EQ(kit_->payments().size(), 1u);
    EXPECT_EQ(kit_->payments()[0].orderId, id);
    EXPECT_EQ(kit_->payments()[0].productName, "300灵石");
    EXPECT_EQ(kit_->payments()[0].price, 30.0);
    EXPECT_EQ(trades(ShopBuyLayer::kCheckPayPath), std::vector<std::string>{id});
    EXPECT_EQ(toasts(), std::vector<std::string>{ShopBuyLayer::kPaidToast});
    EXPECT_EQ(lockables(), allOn());
    // Buying pack 51 moves the strip from 0/100 at level 0 to 300/600 at level 2.
    EXPECT_EQ(vipText(), "300/600");
    EXPECT_TRUE(titleShows("VipTitle2"));
    EXPECT_EQ(KWUC::sharedKWUC()->userVip(), 2);
    // 50 + 300 = 350, given by the server as a total. Setting a total instead of adding an amount
    // is what lets the same result arrive twice without paying out twice.
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 350) << "the stones the order check announced";
    EXPECT_TRUE(alerts().empty());
    // The amount in both events is the balance after the purchase, 350, not the 300 stones of the
    // pack.
    const Attributes expected{{"price", "30"}, {"amount", "350"}, {"name", "300灵石"}};
    EXPECT_EQ(events("PayClick"), std::vector<Attributes>{expected});
    EXPECT_EQ(events("PayFinished"), std::vector<Attributes>{expected});
    advance(2.5);
    saveShot("recharge-paid");

    // A second result for the same order checks again: the same figure, credited once on the server.
    kit_->requestHide();
    flow();
    EXPECT_EQ(trades(ShopBuyLayer::kCheckPayPath), (std::vector<std::string>{id, id}));
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 350);
    // The event follows the results, not the orders: two results for one order log it twice.
    EXPECT_EQ(events("PayFinished").size(), 2u);
    // The next order starts from the credited figures.
    order("50");
    // Pack 50 adds 60 to both figures: 350 + 60 = 410 stones and 300 + 60 = 360 points, still
    // short of the 600 for the next level.
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 410);
    EXPECT_EQ(vipText(), "360/600");
    EXPECT_NE(trades(ShopBuyLayer::kTradePath)[1], id) << "a new order id for every order";
    (void)page;
}

// Replies that do not report the player's figures (null, or no number)
// leave them as they are: the list's VIP level shows the player's own, and an
// order paid after a check without the figures keeps the stones (KWUC, the
// player row, the top bar), the VIP level (KWUC, the strip) and the strip's
// points.
TEST_F(RechargeTest, RepliesWithoutThePlayersFiguresLeaveThem) {
    KWUC* state = KWUC::sharedKWUC();
    TopBar* bar = TopBar::sharedTopBar();
    // Two ways of not giving a number: a null and a text that does not parse as one. Both must be
    // treated like a missing figure, not like 0.
    for (const json& none : {json(nullptr), json("未知")}) {
        SCOPED_TRACE(none.dump());
        state->setUserVip(2);
        // The top bar and the level are shared and carry over from one round to the next, so each
        // round sets its own starting figures.
        bar->subMoneyTo(50, 0);
        // Just the level is missing from this reply. The points are real, so the strip must take
        // 120/600 while the title falls back on the player's level.
        ASSERT_TRUE(server().control({{"path", ShopBuyLayer::kListPath},
                                      {"merge", {{"f_vip", none}, {"f_pay_points", "120"}, {"f_max_points", "600"}}}}));
        open();
        EXPECT_TRUE(titleShows("VipTitle2")) << "the player's level";
        EXPECT_EQ(vipText(), "120/600");

        ASSERT_TRUE(server().control(
            {{"path", ShopBuyLayer::kTradePath},
             {"merge", {{"f_money", none}, {"f_vip", none}, {"f_pay_points", none}, {"f_max_points", none}}}}));
        // With figures in the reply this order would lift the balance to 350; without them it
        // still ends as paid, with toast and unlock.
        order("51");
        EXPECT_EQ(toasts(), std::vector<std::string>{ShopBuyLayer::kPaidToast});
        EXPECT_EQ(lockables(), allOn());
        // The next round expects a single toast, so this one needs time to leave the root first.
        advance(2.5);
        EXPECT_EQ(state->userMoney(), 50);
        // The default "?" makes a row without the field fail here instead of passing for an
        // unchanged balance.
        EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData().value("f_money", std::string("?")), "50");
        EXPECT_EQ(bar->rmbLabel()->getCurNum(), 50);
        EXPECT_EQ(state->userVip(), 2);
        EXPECT_TRUE(titleShows("VipTitle2"));
        EXPECT_EQ(vipText(), "120/600");
        // 120 * 100 / 600 = 20, the bar's value from the list reply, untouched by the order.
        EXPECT_FLOAT_EQ(page_->vipPercentage(), 20);
        EXPECT_TRUE(alerts().empty());
        server().reset();
    }
}

TEST_F(RechargeTest, AnOrderGivenUpIsCancelledAndAFailedOneEndsInTheSubmittedAlert) {
    open();
    ASSERT_TRUE(kitPayRule("cancelled"));
    order("52");
    const std::vector<std::string> first = trades(ShopBuyLayer::kTradePath);
    ASSERT_EQ(first.size(), 1u);
    // A cancelled payment reports the very id of its order check to the cancel path and skips the
    // payment check. PayClick is logged all the same, as it belongs to the start of the order.
    EXPECT_EQ(trades(ShopBuyLayer::kCancelPath), first);
    EXPECT_TRUE(requestsOf(ShopBuyLayer::kCheckPayPath).empty());
    EXPECT_EQ(lockables(), allOn());
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 50);
    EXPECT_EQ(events("PayClick").size(), 1u);
    EXPECT_TRUE(events("PayFinished").empty());
    EXPECT_TRUE(alerts().empty());

    ASSERT_TRUE(kitPayRule("failed"));
    order("52");
    // A failed payment is still checked with the server, unlike a cancelled one.
    EXPECT_EQ(requestsOf(ShopBuyLayer::kCheckPayPath).size(), 1u);
    EXPECT_TRUE(alerts().empty()) << "0.2 s later";
    // The alert comes with a delay after the last reply, and the page stays locked through that
    // gap, so no second order can slip in before the player has been told.
    EXPECT_EQ(lockables(), allOff());
    advance(0.3);
    EXPECT_EQ(alerts(), std::vector<std::string>{ShopBuyLayer::kSubmittedAlert});
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 50) << "nothing credited";
    EXPECT_TRUE(toasts().empty());
    // The case calls the alert's close handler itself; that call is what releases the locks.
    page_->zTAClose(nullptr);
    EXPECT_EQ(lockables(), allOn());
}

TEST_F(RechargeTest, ARefusedOrderCheckIsAskedAgainABoundedNumberOfTimes) {
    struct Case {
        const char* what;
        int refusals;
        bool paid;
    };
    open();
    // Both sides of the limit. If kMaxOrderChecks were 3, the first case would refuse twice and
    // pay on the third check, and the second would refuse three times and stop without a fourth.
    for (const Case& c : {Case{"accepted at the last check", ShopBuyLayer::kMaxOrderChecks - 1, true},
                          Case{"refused every time", ShopBuyLayer::kMaxOrderChecks, false}}) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        // The request log and the kit's payments run on through both cases, so each case counts
        // from where it started.
        const std::size_t before = requestsOf(ShopBuyLayer::kTradePath).size();
        const std::size_t payments = kit_->payments().size();
        ASSERT_TRUE(
            server().control({{"path", ShopBuyLayer::kTradePath}, {"count", c.refusals}, {"merge", {{"f_ret", 0}}}}));
        order("50");
        std::vector<std::string> ids = trades(ShopBuyLayer::kTradePath);
        // Drops the ids of the earlier case, leaving those this order sent.
        ids.erase(ids.begin(), ids.begin() + long(before));
        // One request per refusal plus the accepted one, capped at the limit: with a limit of 3,
        // two refusals give min(3, 3) = 3 and three give min(4, 3) = 3.
        EXPECT_EQ(ids.size(), std::size_t(std::min(c.refusals + 1, ShopBuyLayer::kMaxOrderChecks)));
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "a new order id each";
        EXPECT_EQ(kit_->payments().size(), payments + (c.paid ? 1 : 0));
        if (c.paid) {
            EXPECT_TRUE(alerts().empty());
            EXPECT_EQ(lockables(), allOn());
        } else {
            EXPECT_EQ(alerts(), std::vector<std::string>{ShopBuyLayer::kNetworkAlert});
            EXPECT_EQ(lockables(), allOff()) << "until the alert is closed";
            page_->zTAClose(nullptr);
            EXPECT_EQ(lockables(), allOn());
        }
    }
}

TEST_F(RechargeTest, AFailedRequestUnlocksAndAReplyToAPageThatWentIsDropped) {
    struct Case {
        const char* what;
        const char* path;
        json rule;
        bool alertUnlocks;  // locked until the network alert closes; else unlocked at once
    };
    // Two kinds of failure at two steps of the order. A dropped request raises the network alert
    // and holds the locks until it closes; an error from the server also raises one alert but
    // unlocks at once.
    const Case cases[] = {
        {"order check dropped", ShopBuyLayer::kTradePath, {{"mode", "drop"}}, true},
        {"order check refused by the server", ShopBuyLayer::kTradePath, {{"mode", "error"}, {"m", "订单错误"}}, false},
        {"payment check dropped", ShopBuyLayer::kCheckPayPath, {{"mode", "drop"}}, true},
        {"payment check refused by the server",
         ShopBuyLayer::kCheckPayPath,
         {{"mode", "error"}, {"m", "订单错误"}},
         false},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        // The table is const, so the path goes into a copy of the rule.
        json rule = c.rule;
        rule["path"] = c.path;
        ASSERT_TRUE(server().control(rule));
        // The last two cases need the order check and the payment to go through normally, as their
        // rule bites at the payment check.
        order("50");
        EXPECT_EQ(alerts().size(), 1u);
        // This holds for the payment check's failures too: a payment the kit has finished credits
        // nothing on the page until the check confirms it.
        EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 50);
        if (c.alertUnlocks) {
            EXPECT_EQ(alerts(), std::vector<std::string>{ShopBuyLayer::kNetworkAlert});
            EXPECT_EQ(lockables(), allOff());
            page_->zTAClose(nullptr);
        }
        EXPECT_EQ(lockables(), allOn());
    }

    // The order check answers after the page went: no payment, and the menus are given back.
    recorder_.clear();
    // Must be set before the tap, so that the reply is still held back when the page is removed;
    // flow() lets it go afterwards.
    holdReplies({{"path", ShopBuyLayer::kTradePath}});
    const std::size_t payments = kit_->payments().size();
    row("50")->buyClick(nullptr);
    EXPECT_FALSE(KWUC::sharedKWUC()->allowClickMenu());
    page_->removeFromParentAndCleanup(true);
    page_ = nullptr;
    flow();
    EXPECT_EQ(kit_->payments().size(), payments);
    // The menu and top bar flags are shared, not the page's own. A page leaving in mid-order has
    // to release them, or the rest of the game would stay locked.
    EXPECT_TRUE(KWUC::sharedKWUC()->allowClickMenu());
    EXPECT_TRUE(TopBar::sharedTopBar()->allowGetRadio());
    EXPECT_TRUE(alerts().empty());

    // The payment check answers after the page went: nothing is shown or credited.
    open();
    holdReplies({{"path", ShopBuyLayer::kCheckPayPath}});
    // Taken before the tap, so the wait below can recognise this order's payment among those
    // already recorded.
    const std::size_t paid = kit_->payments().size();
    row("50")->buyClick(nullptr);
    // The kit's payment has ended and the payment check is on its way.
    ASSERT_TRUE(waitFor([&] {
        // All three conditions are needed to hit the moment: the payment was made, it is no longer
        // pending, and the payment check has been sent. Removing the page any sooner would test an
        // earlier step.
        return kit_->payments().size() == paid + 1 && !kit_->pendingPayment() && GameCall::inFlightCount() == 1;
    }));
    page_->removeFromParentAndCleanup(true);
    page_ = nullptr;
    flow();
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 50);
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(KWUC::sharedKWUC()->allowClickMenu());
}

TEST_F(RechargeTest, OnTheBindingChannelAnUnboundAccountIsAskedFirst) {
    KWUC* state = KWUC::sharedKWUC();
    state->setHockName(ShopBuyLayer::kBindingChannel);
    // The placeholder address is what marks the account as unbound; the assertion below confirms
    // it before the case builds on it.
    state->setUserEmail(Settings::shared().placeholderEmail);
    ASSERT_FALSE(state->isBinding());
    open();
    row("50")->buyClick(nullptr);
    flow();
    TipMaid* maid = TipMaid::sharedTipMaid();
    EXPECT_TRUE(maid->running());
    EXPECT_EQ(maid->thisSelTag(), "binding");
    // The question comes before the order check, so nothing has been sent or locked while the
    // player decides.
    EXPECT_TRUE(requestsOf(ShopBuyLayer::kTradePath).empty());
    EXPECT_TRUE(KWUC::sharedKWUC()->allowClickMenu()) << "not locked before the order";
    // Declining goes on with the order.
    maid->close();
    // Stands for the player's refusal: the page's cancel handler is called with the dialog and
    // resumes the purchase that was held back.
    page_->TMCancel(maid);
    flow();
    EXPECT_EQ(requestsOf(ShopBuyLayer::kTradePath).size(), 1u);
    // 50 + 60 = 110, so the pack tapped before the question is the one bought.
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 110);
}

// Adds a phone profile as the parameter while keeping the fixture's set-up. The TEST_F cases above
// belong to RechargeTest and are not repeated per profile.
class RechargeShotTest : public RechargeTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Hands the parameter to the screen fixture, so each instance runs on the phone it names.
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(RechargeShotTest, ThePageAsAPlayerSeesIt) {
    open();
    stepFrames(1);
    expectFrameDrawn(nodeShowing("ShopFirstPayIntro"), {230, 110, 90});
    expectFrameDrawn(nodeShowing("ShopVipBG"), {96, 58, 32});
    saveShot("recharge-page");
}

// Runs the page case once for each name; a further phone needs just its profile key added here.
INSTANTIATE_TEST_SUITE_P(Profiles, RechargeShotTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
