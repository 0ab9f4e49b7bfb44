// The PvP team page as a player reaches it, in one headless run of the client
// per phone screen against the stand-in server (the pvp_team variant: a
// player of level 20 whose PvP team holds 青锋剑客 as leader and 杨戬 in the
// third place): home, the bottom bar's PvP tab to the ladder, the team tab
// to the team page with its totals and the feud log, an empty place to the
// member picker, a member ticked and saved, the team page again with the new
// totals, and the salary tab. The scene trees, the server's request log and
// the screenshots of each mark are checked; the screenshots are kept for a
// person.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/image/Image.h"
#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// The team page's second place stands 7.5 points above the centre plus the
// 4-inch offset, 32 points left of it: 232 points from the top on both screens.
std::string pvpTeamScript() {
    std::string script = loginScript(false, false);
    script += "wait 1\nmark home\nwait 0.1\n";
    script += "tapFrame MainBottomPvpOff\nwait 1\nmark ladder\nwait 0.1\n";
    script += "tapFrame PvpListBuZhenOff\nwait 1\nmark team\nwait 0.1\n";
    script += "tap 128 232\nwait 1\nmark picker\nwait 0.1\n";
    script += "tapText 玄门道童\nwait 0.3\nmark ticked\nwait 0.1\n";
    script += "tapFrame SelectCardToolBarButtonOff\nwait 1\nmark team-after\nwait 0.1\n";
    script += "tapFrame PvpListFengLuOff\nwait 1.5\nmark salary\nwait 0.1\n";
    return script;
}

class PvpTeamRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PvpTeamRunTest, FromTheLadderToTheTeamPageItsFeudLogAndThePickerOfAPlace) {
    const std::string device = GetParam();
    prepare({"pvp_team"});
    const ClientRun result = run(pvpTeamScript(), device);
    keepShots("pvpteam-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    EXPECT_TRUE(shows("ladder", "PvpListLayer")) << tree("ladder").dump(1);
    EXPECT_TRUE(shows("ladder", "PvpListItem"));

    // The team of the login: 青锋剑客 level 5 (6 LP, 350 attack) and 杨戬 level 30 (15 LP, 1250 attack) of 60 LP.
    const nlohmann::json team = tree("team");
    EXPECT_TRUE(shows("team", "PvpTeamLayer")) << team.dump(1);
    EXPECT_FALSE(shows("team", "NotBuiltLayer"));
    EXPECT_FALSE(shows("team", "PvpListLayer"));
    EXPECT_TRUE(showsIn("team", "PvpTeamLayer", "21/60"));
    EXPECT_TRUE(showsIn("team", "PvpTeamLayer", "1600"));
    EXPECT_TRUE(showsIn("team", "PvpNavBar", "第120名")) << "the ladder's standing in the header";
    // The feud log.
    EXPECT_TRUE(showsIn("team", "PvpTeamLayer", "12-16 21:05"));
    EXPECT_TRUE(showsIn("team", "PvpTeamLayer", "【西周】云中君 Lv24 主动找你斗法并击败了你，仙阶跌落至 121 【真仙】"));
    EXPECT_TRUE(showsIn("team", "PvpTeamLayer", "【殷商】碧霄 Lv19 主动找你斗法并击败了你"));
    ASSERT_EQ(requestsOf("message/enyuan").size(), 2u) << "once per visit of the page";
    EXPECT_FALSE(requestsOf("message/enyuan")[0]["params"].value("u", "").empty());

    // An empty place opens the member picker of the PvP team; its save comes back to the page.
    EXPECT_TRUE(shows("picker", "SelectRoleCard")) << tree("picker").dump(1);
    EXPECT_FALSE(shows("picker", "PvpTeamLayer"));
    ASSERT_EQ(requestsOf("list/pvplist").size(), 1u);
    const auto changes = requestsOf("pvp/change");
    ASSERT_EQ(changes.size(), 1u) << result.output;
    EXPECT_EQ(changes[0]["params"].value("team", ""), "10000501,10000504,10000502,0,0,");
    EXPECT_TRUE(shows("team-after", "PvpTeamLayer")) << tree("team-after").dump(1);
    // 玄门道童 level 4 adds 6 LP and 292 attack.
    EXPECT_TRUE(showsIn("team-after", "PvpTeamLayer", "27/60"));
    EXPECT_TRUE(showsIn("team-after", "PvpTeamLayer", "1892"));

    EXPECT_TRUE(shows("salary", "SalaryLayer")) << tree("salary").dump(1);
    EXPECT_TRUE(showsIn("salary", "PvpNavBar", "1250"));

    // The team frame is drawn where the page puts it: from 170 to 295 points
    // under the window's top on both screens (its strip right of the title
    // and above the cards).
    const platform::Image shot = this->shot("team");
    ASSERT_GT(shot.width(), 0);
    EXPECT_GT(shareOf(shot, 110, 176, 300, 198,
                      [](int r, int g, int b) { return r > 150 && g > 110 && b > 60 && r > b + 40; }),
              0.8)
        << "the team frame";
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, PvpTeamRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
