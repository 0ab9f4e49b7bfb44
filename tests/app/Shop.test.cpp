// The shop as a player walks it, one headless run of the client per phone
// screen against the stand-in server: home's shop tab (the card lottery
// under the shop's tab bar), the item shop, a larger card limit
// (its toast), a box of items and its reveal until it is closed, the pop-up
// for too few spirit stones, the limited exchange with a silver exchange and
// an offer of trial points the player lacks, and the recharge tab. The scene
// trees, the server's request log and the screenshots of every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string shopScript() {
    // The buy and exchange buttons stand 116 points right of their row's
    // centre (x 276); the first row's centre is 163 points from the top of
    // both phone screens, the second one's 86 points lower. Each list comes
    // under the wait overlay (at least 0.6 s, taking every touch).
    std::string script = loginScript(false, false);
    script += "wait 0.5\n";
    script += "tapFrame MainBottomShopOff\nwait 0.8\nmark lottery-tab\nwait 0.1\n";
    script += "tapFrame ShopNavItems\nwait 1.2\nmark items\nwait 0.1\n";
    script += "tap 276 163\nwait 0.8\nmark card-limit\nwait 3.5\n";
    script += "tap 276 249\nwait 1.5\nmark reveal-opening\nwait 3.0\nmark reveal\nwait 0.1\n";
    script += "tapFrame LotteryBoxClose\nwait 0.5\nmark reveal-closed\nwait 0.1\n";
    script += "tap 276 163\nwait 0.5\nmark pay-alert\nwait 0.1\n";
    script += "tapFrame CancelButtonOff\nwait 0.3\n";
    script += "tapFrame ShopNavDeal\nwait 1.2\nmark deal\nwait 0.1\n";
    script += "tap 276 163\nwait 0.8\nmark exchanged\nwait 3.5\n";
    script += "tap 276 249\nwait 0.5\nmark score-short\nwait 3.5\n";
    script += "tapFrame ShopNavBuy\nwait 0.8\nmark recharge-tab\nwait 0.1\n";
    return script;
}

class ShopRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShopRunTest, FromHomesShopTabThroughTheItemShopItsBoxRevealAndTheLimitedExchange) {
    const std::string device = GetParam();
    prepare({});

    const ClientRun result = run(shopScript(), device);
    keepShots("shop-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    using Keys = std::vector<nlohmann::json>;
    EXPECT_EQ(keysOf("shop/buyitem", {"buy"}), (Keys{{{"buy", "12"}}, {{"buy", "7"}}}))
        << "the third tap, too poor, sends nothing";
    EXPECT_EQ(keysOf("shop/itemlist", {"type"}), (Keys(2, {{"type", "1"}}))) << "no reload after the box";
    EXPECT_EQ(keysOf("shop/buylimit", {"buy"}), (Keys{{{"buy", "40"}}})) << "nothing sent without the trial points";
    EXPECT_EQ(keysOf("shop/limitlist", {"type"}), (Keys(2, {{"type", "1"}})));

    const struct {
        const char* mark;
        const char* className;
        std::string text;  // a text it shows, "" for none
    } screens[] = {
        {"lottery-tab", "ShopLayer", ""},
        {"lottery-tab", "ShopNavBar", ""},
        {"items", "ShopItemsLayer", "将星扩充"},
        {"items", "GoodsItem", "如意宝箱"},
        {"card-limit", "CloudTip", "将星上限增加至65"},
        {"reveal-opening", "LotteryBox", ""},
        {"reveal", "LotteryBox", ""},
        {"reveal-closed", "ShopItemsLayer", ""},
        {"pay-alert", "PayAlert", ""},
        {"deal", "ShopDealLayer", "大还丹"},
        {"deal", "GoodsItem", "龙魄 x5"},
        {"exchanged", "CloudTip", "兑换成功"},
        {"score-short", "CloudTip", "大仙～仙羽不足够兑换这件物品..."},
        {"recharge-tab", "ShopBuyLayer", ""},
        {"recharge-tab", "ShopNavBar", ""},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.mark);
        EXPECT_TRUE(shows(screen.mark, screen.className)) << screen.className << ": " << tree(screen.mark).dump(1);
        if (!screen.text.empty()) {
            EXPECT_TRUE(showsIn(screen.mark, screen.className, screen.text)) << screen.className << " shows " << screen.text;
        }
    }
    EXPECT_FALSE(shows("reveal-closed", "LotteryBox"));
    EXPECT_FALSE(shows("items", "LotteryBox"));

    // The reveal: the darkened screen with the box, and the close button only at the end.
    const platform::Image opening = shot("reveal-opening");
    const platform::Image reveal = shot("reveal");
    ASSERT_GT(opening.width(), 0);
    ASSERT_GT(reveal.width(), 0);
    const float h = heightOf(reveal);
    const auto dark = [](int r, int g, int b) { return r < 20 && g < 20 && b < 20; };
    // The bars of the root scene stay over it; between them the screen is dark.
    EXPECT_GT(shareOf(reveal, 0, h * 0.25f, 5, h * 0.75f, dark), 0.9) << "the backdrop covers the page";
    const auto closeColour = [](int r, int g, int b) { return r > 90 && g > 60 && b < 70 && r > g; };
    // The close button stands 160 points under the middle.
    const float closeTop = h / 2 + 160 - 10;
    EXPECT_LT(shareOf(opening, 140, closeTop, 180, closeTop + 20, closeColour), 0.05) << "not yet";
    EXPECT_GT(shareOf(reveal, 140, closeTop, 180, closeTop + 20, closeColour), 0.3) << "shown at the end";
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ShopRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
