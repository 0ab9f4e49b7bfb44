// A fight on the PvP ladder as a player makes it, one headless run of the
// client per phone screen against the stand-in server: a level 16 player
// opens the ladder (ranked 120), challenges the player ranked 119, passes the
// check, starts from the PvP line-up, wins the battle and reads the result
// screen (the new ranking and title, the silver captured, the power after the
// fight, stored by the top bar); closed, it is back on the ladder, now ranked
// 119. The scene trees, the server's request log and the
// screenshots of every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// Each list comes under the wait overlay (at least 0.6 s, taking every
// touch): the steps wait 1.0 s. The battle of the fixture's script lasts
// about 20 s; the result screen's numbers roll for 2.5 s.
std::string pvpFightScript() {
    std::string script = loginScript(false, false);
    script += "wait 0.5\ntapFrame MainBottomPvpOff\nwait 1.0\nmark ladder\nwait 0.1\n";
    script += "tapFrame ButtonPVPOff\nwait 1.0\nmark lineup\nwait 0.1\n";
    script += "tapFrame PveLineUpStartButtonOff\nwait 2.0\nmark battle\nwait 0.1\n";
    script += "wait 40\nmark result\nwait 0.1\n";
    script += "tapFrame FightEndBtnYesOff\nwait 1.5\nmark back\nwait 0.1\n";
    return script;
}

class PvpFightTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Whether some node of the mark's tree shows the text.
    bool showsText(const std::string& mark, const std::string& text) const {
        return findNode(tree(mark), [&](const nlohmann::json& node) { return node.value("text", "") == text; }) != nullptr;
    }
};

TEST_P(PvpFightTest, FromTheLadderThroughABattleToItsResultAndBackToTheLadder) {
    const std::string device = GetParam();
    prepare({"pvp_fighter"});

    const ClientRun result = run(pvpFightScript(), device);
    keepShots("pvp-fight-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    const struct {
        const char* mark;
        const char* className;
        bool shown;
    } screens[] = {
        {"ladder", "PvpListLayer", true}, {"lineup", "LineUpLayer", true}, {"battle", "FightLayer", true},
        {"battle", "TopBar", false},      {"result", "PvpEndLayer", true}, {"result", "TopBar", true},
        {"back", "PvpListLayer", true},   {"back", "PvpEndLayer", false},
    };
    for (const auto& screen : screens) {
        EXPECT_EQ(shows(screen.mark, screen.className), screen.shown)
            << screen.mark << " " << screen.className << ": " << tree(screen.mark).dump(1);
    }

    // The calls of the road: the ladder, the check, the PvP team, the fight
    // against the player chosen with the line-up's places, the ladder again.
    EXPECT_EQ(requestsOf("pvp/players").size(), 2u);
    ASSERT_EQ(requestsOf("BeforeFight/checkpvp").size(), 1u);
    EXPECT_EQ(requestsOf("pvp/getteam").size(), 1u);
    EXPECT_TRUE(requestsOf("fight/do").empty());
    EXPECT_EQ(keysOf("pk/do", {"type", "pk_uid", "fight_team"}),
              (std::vector<nlohmann::json>{{{"type", "4"}, {"pk_uid", "10003"}, {"fight_team", "10000501,0,0,0,0,0,"}}}));

    // The result: both players, the standing after the fight, the figures
    // rolled up, and the top bar's silver (12000 + 900) and power (8 - 1).
    for (const char* text : {"Lv16 测试玩家", "Lv17 碧霄", "真仙", "第119名", "缴获银两：", "45", "900", "12900",
                             "7/10"}) {
        EXPECT_TRUE(showsText("result", text)) << text;
    }
    // Back on the ladder: the new standing in the header and on the rows,
    // the silver and power kept.
    EXPECT_TRUE(showsIn("back", "PvpNavBar", "第119名")) << tree("back").dump(1);
    EXPECT_TRUE(showsIn("back", "PvpListItem", "第120名")) << "the beaten player below";
    EXPECT_TRUE(showsIn("back", "PvpNavBar", "4")) << "today's fights";
    EXPECT_TRUE(showsIn("back", "TopBar", "12900"));
    EXPECT_TRUE(showsIn("back", "TopBar", "7/10"));
    expectNoSecret(result);

    // The result's picture: the title of a won fight above the players.
    const platform::Image shot = this->shot("result");
    const float height = heightOf(shot);
    const float titleY = height / 2 - 118 - (height == 568 ? 45 - 20 : 0);  // from the top
    auto gold = [](int r, int g, int b) { return std::abs(r - 230) < 10 && std::abs(g - 180) < 10 && std::abs(b - 40) < 10; };
    // Above the frame's name, right of its corner mark.
    EXPECT_GT(shareOf(shot, 120, titleY - 12, 150, titleY - 8, gold), 0.9) << "the title of a won fight";
}

INSTANTIATE_TEST_SUITE_P(Profiles, PvpFightTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
