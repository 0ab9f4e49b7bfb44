// A recharge as a player makes it, one headless run of the client per phone
// screen against the stand-in server, whose "kit/pay" ends the stand-in
// kit's payments: home's shop tab, the item shop until the spirit stones are
// too few, the pop-up that leads to the recharge page, the recharge tab, a
// pack paid (the payment check, the stones rolled to the absolute figure the
// order check announced, the VIP title and bar), then another pack given up
// in the kit (the cancel). The scene trees, the server's request log and the
// screenshots of every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string rechargeScript() {
    // The item shop's buy buttons stand at x 276, its first row 163 points
    // from the top and the next 86 lower. The recharge packs come under the
    // first-recharge banner: the first pack's button 313 points from the top
    // of both phone screens, the second one's 90 lower.
    std::string script = loginScript(false, false);
    script += "wait 0.5\n";
    script += "tapFrame MainBottomShopOff\nwait 0.8\n";
    script += "tapFrame ShopNavItems\nwait 1.5\n";
    // 50 stones: two card limits of 20, then a box of 30 is too dear.
    script += "tap 276 163\nwait 4.0\n";
    script += "tap 276 163\nwait 4.0\n";
    script += "tap 276 249\nwait 0.6\nmark pay-alert\nwait 0.1\n";
    script += "tapFrame PayAlertBtnOff\nwait 1.5\nmark recharge\nwait 0.1\n";
    script += "tapFrame ShopNavBuy\nwait 1.5\nmark recharge-tab\nwait 0.1\n";
    script += "tap 276 403\nwait 0.5\nmark paid-toast\nwait 2.5\nmark paid\nwait 0.1\n";
    script += "tap 276 313\nwait 1.0\nmark cancelled\nwait 0.1\n";
    return script;
}

bool hexOrder(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class RechargeRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RechargeRunTest, FromHomeThroughThePayAlertToAPaidAndACancelledRecharge) {
    const std::string device = GetParam();
    prepare({});
    // The kit's first payment goes through; the second is given up in the kit.
    ASSERT_TRUE(server_.control({{"path", "kit/pay"}, {"mode", "ok"}}));
    ASSERT_TRUE(server_.control({{"path", "kit/pay"}, {"mode", "ok"}, {"merge", {{"outcome", "cancelled"}}}}));

    const ClientRun result = run(rechargeScript(), device);
    keepShots("recharge-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    using Keys = std::vector<nlohmann::json>;
    EXPECT_EQ(keysOf("shop/buyitem", {"buy"}), (Keys{{{"buy", "12"}}, {{"buy", "12"}}})) << "the box sends nothing";
    EXPECT_EQ(keysOf("shop/paylist", {"type"}), (Keys(2, {{"type", "1"}}))) << "from the pop-up, then the tab";
    const std::vector<nlohmann::json> trades = keysOf("api/qrtrade", {"trade", "price"});
    ASSERT_EQ(trades.size(), 2u);
    EXPECT_EQ(trades[0]["price"], "30");
    EXPECT_EQ(trades[1]["price"], "6");
    const std::string paid = trades[0]["trade"], cancelled = trades[1]["trade"];
    EXPECT_TRUE(hexOrder(paid)) << paid;
    EXPECT_TRUE(hexOrder(cancelled)) << cancelled;
    EXPECT_NE(paid, cancelled);
    EXPECT_EQ(keysOf("kit/pay", {"order", "price", "name"}),
              (Keys{{{"order", paid}, {"price", "30"}, {"name", "300灵石"}},
                    {{"order", cancelled}, {"price", "6"}, {"name", "60灵石"}}}));
    EXPECT_EQ(keysOf("api/qrckpay", {"trade"}), (Keys{{{"trade", paid}}}));
    EXPECT_EQ(keysOf("api/qrcancel", {"trade"}), (Keys{{{"trade", cancelled}}}));

    const struct {
        const char* mark;
        const char* className;
        std::string text;  // a text it shows, "" for none
    } screens[] = {
        {"pay-alert", "PayAlert", ""},
        {"recharge", "ShopBuyLayer", "0/100"},
        {"recharge", "GoodsItem", "300灵石"},
        {"recharge-tab", "ShopBuyLayer", "0/100"},
        {"recharge-tab", "ShopNavBar", ""},
        {"paid-toast", "CloudTip", "充值成功啦!有了这些灵石,吾即将走向人生巅峰!"},
        {"paid", "ShopBuyLayer", "300/600"},
        {"paid", "TopBar", "310"},
        {"cancelled", "ShopBuyLayer", "300/600"},
        {"cancelled", "TopBar", "310"},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.mark);
        EXPECT_TRUE(shows(screen.mark, screen.className)) << screen.className << ": " << tree(screen.mark).dump(1);
        if (!screen.text.empty()) {
            EXPECT_TRUE(showsIn(screen.mark, screen.className, screen.text))
                << screen.className << " shows " << screen.text;
        }
    }
    EXPECT_FALSE(shows("recharge", "PayAlert"));
    EXPECT_FALSE(shows("cancelled", "ZTAlert")) << "a payment given up shows no alert";
    // The VIP title of level 2 (its placeholder's colour) where level 0's was.
    const auto title = [](int r, int g, int b) { return r == 140 && g == 60 && b == 150; };
    const platform::Image before = shot("recharge-tab");
    const platform::Image after = shot("paid");
    ASSERT_GT(after.width(), 0);
    EXPECT_LT(shareOf(before, 30, 128, 70, 140, title), 0.05);
    EXPECT_GT(shareOf(after, 30, 128, 70, 140, title), 0.5);
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, RechargeRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
