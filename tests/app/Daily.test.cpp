// The daily login draw as a player meets it, one headless run of the client
// per phone screen against the stand-in server: a login whose reply asks for
// the draw ("f_login_lottery" 0, the daily_draw variant), the nine backs, two
// taps (money 60, then a card), the reveal of the seven others, and the
// confirm into the root scene, whose top bar shows the money the draw
// booked. The scene trees, the server's request log and the screenshots of
// every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// Half the window's height in view points, by phone screen.
int halfHeight(const std::string& device) { return device == "iphone5" ? 284 : 240; }

std::string dailyScript(const std::string& device) {
    const int h = halfHeight(device);
    // The backs' rows lie 50 points above and 40 below the window's middle;
    // the draw's list comes under the wait overlay (taking every touch).
    std::string script = loginScript(false, false);
    script += "wait 1.0\nmark draw\nwait 0.1\n";
    script += "tap 161 " + std::to_string(h + 40) + "\nwait 0.7\nmark first\nwait 0.1\n";
    script += "tap 74 " + std::to_string(h - 50) + "\nwait 0.1\nmark second\nwait 2.0\nmark revealed\nwait 0.1\n";
    script += "tapFrame DailyLotteryYesOff\nwait 1.5\nmark home\nwait 0.1\n";
    return script;
}

class DailyRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DailyRunTest, LoginThenTheDrawWithTwoTapsThenTheConfirmLeadsHome) {
    const std::string device = GetParam();
    prepare({"daily_draw"});

    const ClientRun result = run(dailyScript(device), device);
    keepShots("daily-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    ASSERT_EQ(requestsOf("lottery/loginlot").size(), 1u) << "one draw per login";
    EXPECT_FALSE(requestsOf("lottery/loginlot")[0]["params"].value("u", "").empty()) << "with the login keys";
    // The draw comes after the login and before anything of the root scene.
    const std::vector<nlohmann::json> log = server_.log();
    int login = -1, draw = -1;
    for (int i = 0; i < int(log.size()); ++i) {
        if (log[std::size_t(i)].value("path", "") == "qr/login") login = i;
        if (log[std::size_t(i)].value("path", "") == "lottery/loginlot") draw = i;
    }
    EXPECT_LT(login, draw);
    for (int i = draw + 1; i < int(log.size()); ++i) {
        EXPECT_NE(log[std::size_t(i)].value("path", ""), "qr/login") << "no second login";
    }

    EXPECT_TRUE(shows("draw", "DailyLayer"));
    EXPECT_FALSE(shows("draw", "NotBuiltLayer"));
    EXPECT_FALSE(shows("draw", "TopBar")) << "the draw is a scene of its own";
    EXPECT_TRUE(showsIn("first", "DailyLayer", "x60")) << tree("first").dump(1);
    EXPECT_TRUE(showsIn("second", "DailyLayer", "x60"));
    EXPECT_FALSE(showsIn("second", "DailyLayer", "x5000")) << "the others are still face down";
    EXPECT_TRUE(showsIn("revealed", "DailyLayer", "x5000")) << tree("revealed").dump(1);
    EXPECT_FALSE(shows("home", "DailyLayer"));
    EXPECT_TRUE(shows("home", "TopBar")) << tree("home").dump(1);
    EXPECT_TRUE(showsIn("home", "TopBar", "110")) << "50 and the 60 turned; the revealed 60 not";
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DailyRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
