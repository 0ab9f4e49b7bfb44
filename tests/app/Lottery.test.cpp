// The card lottery as a player walks it, one headless run of the client per
// phone screen against the stand-in server: home's shop tab opens the
// lottery with its free draw, the free draw and its book reveal (the close
// button only at the end), the countdown after it, then a paid draw whose
// stones the top bar rolls down. The scene trees, the server's request log
// and the screenshots of every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string lotteryScript() {
    // The info comes under the wait overlay (at least 0.6 s, taking every
    // touch); each draw's reply too, after which the reveal runs 2.78 s.
    std::string script = loginScript(false, false);
    script += "wait 0.5\n";
    script += "tapFrame MainBottomShopOff\nwait 1.5\nmark lottery\nwait 0.1\n";
    script += "tapFrame ShopLottery2Off\nwait 1.0\nmark free-reveal-opening\nwait 3.0\nmark free-reveal\nwait 0.1\n";
    script += "tapFrame LotteryBookClose\nwait 0.5\nmark counting-down\nwait 0.1\n";
    script += "tapFrame ShopLottery2Off\nwait 4.0\nmark paid-reveal\nwait 0.1\n";
    script += "tapFrame LotteryBookClose\nwait 2.5\nmark paid\nwait 0.1\n";
    return script;
}

class LotteryRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LotteryRunTest, FromHomesShopTabAFreeDrawItsRevealTheCountdownAndAPaidDraw) {
    const std::string device = GetParam();
    prepare({});

    const ClientRun result = run(lotteryScript(), device);
    keepShots("lottery-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    EXPECT_EQ(requestsOf("lottery/getinfo").size(), 1u);
    EXPECT_EQ(requestsOf("lottery/byMoney").size(), 2u) << "the free draw, then the paid one";
    EXPECT_TRUE(requestsOf("lottery/byMoney10").empty());
    EXPECT_TRUE(requestsOf("lottery/byPveScore").empty());

    const struct {
        const char* mark;
        const char* className;
        std::string text;  // a text it shows, "" for none
    } screens[] = {
        {"lottery", "ShopLayer", "今日1次免费机会"},
        {"lottery", "ShopLayer", "280"},
        {"lottery", "ShopNavBar", ""},
        {"free-reveal-opening", "LotteryBook", ""},
        {"free-reveal", "MiddleCard", ""},
        {"counting-down", "ShopLayer", "后免费"},
        {"paid-reveal", "LotteryBook", ""},
        {"paid", "TopBar", "20"},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.mark);
        EXPECT_TRUE(shows(screen.mark, screen.className)) << screen.className << ": " << tree(screen.mark).dump(1);
        if (!screen.text.empty()) {
            EXPECT_TRUE(showsIn(screen.mark, screen.className, screen.text))
                << screen.className << " shows " << screen.text;
        }
    }
    EXPECT_FALSE(shows("lottery", "LotteryBook")) << "the dry run is gone";
    EXPECT_FALSE(shows("counting-down", "LotteryBook"));
    EXPECT_FALSE(shows("paid", "LotteryBook"));

    // The reveal: the darkened screen, and the close button only at the end.
    const platform::Image opening = shot("free-reveal-opening");
    const platform::Image reveal = shot("free-reveal");
    ASSERT_GT(opening.width(), 0);
    ASSERT_GT(reveal.width(), 0);
    const float h = heightOf(reveal);
    const auto dark = [](int r, int g, int b) { return r < 20 && g < 20 && b < 20; };
    EXPECT_GT(shareOf(reveal, 0, h * 0.25f, 5, h * 0.75f, dark), 0.9) << "the backdrop covers the page";
    // The close button stands 159 points under the middle (170 on the 4-inch screen); it pulses.
    const float closeY = h / 2 + (h > 500 ? 170 : 159);
    const auto closeColour = [](int r, int g, int b) { return r > 90 && r > g && g > b && b < 100; };
    EXPECT_LT(shareOf(opening, 128, closeY - 4, 148, closeY + 4, closeColour), 0.05) << "not yet";
    EXPECT_GT(shareOf(reveal, 128, closeY - 4, 148, closeY + 4, closeColour), 0.5) << "shown at the end";
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, LotteryRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
