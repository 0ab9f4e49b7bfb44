// A hard stage as a player walks it, one headless run of the client per
// phone screen against the stand-in server: the trial tab, the hard groups,
// a hard stage, an assisting friend, the line-up, and the battle of three
// stages: a card dies in the first, the pause between stages lets the player
// pay for its revival and move a card onto an empty slot, Go sends the team
// in its new order, the team walks on while the stage scrolls, and after the
// boss stage the result screen shows. The scene trees, the server's request
// log and the screenshots of every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// Our slots in view points (y down) on a screen of the height: slot 1 is
// the front row's left, slot 2 its middle, slot 4 the back row's left.
struct Slots {
    float slot1x, slot2x, front, back;
};
Slots slotsOf(float height) { return {160 - 86, 160, height / 2 + 75.5f, height / 2 + 174}; }

std::string fmtPoint(float x, float y) { return std::to_string(int(x)) + " " + std::to_string(int(y)); }

std::string hardScript(float height) {
    const Slots s = slotsOf(height);
    // Each list comes under the wait overlay (at least 0.6 s, taking every
    // touch): the steps wait 0.8 s. A mark shows the frame after the touches
    // due at its time: a step waits a frame after it.
    std::string script = loginScript(false, false);
    script += "wait 0.5\n";
    script += "tapFrame MainBottomTrialOff\nwait 0.8\n";
    script += "tapFrame TrialNavHardOff\nwait 0.8\nmark hard\nwait 0.1\n";
    script += "tapText 西岐城外·险\nwait 0.8\nmark stages\nwait 0.1\n";
    script += "tapText 西岐城外·险一\nwait 0.8\nmark friend\nwait 0.1\n";
    script += "tapText 云中子\nwait 0.8\nmark lineup\nwait 0.1\n";
    script += "tapFrame PveLineUpStartButtonOff\nwait 3.0\nmark stage0\nwait 0.1\n";
    // Stage 0 ends with the second card dead: the pause.
    script += "wait 22\nmark pause\nwait 0.1\n";
    // Its price, the prompt confirmed, the revival.
    script += "tap " + fmtPoint(s.slot2x, s.front) + "\nwait 0.8\nmark prompt\nwait 0.1\n";
    script += "tapFrame ConfirmButtonOff\nwait 0.8\nmark revived\nwait 0.1\n";
    // The master card moved onto the empty fourth slot.
    script += "drag " + fmtPoint(s.slot1x, s.front) + " " + fmtPoint(s.slot1x, s.back) + " 0.5\nwait 0.5\n";
    script += "mark reordered\nwait 0.1\n";
    script += "tapFrame FightGoOff\nwait 1.5\nmark walk\nwait 0.1\n";
    script += "wait 20\nmark pause2\nwait 0.1\n";
    script += "tapFrame FightGoOff\nwait 1.5\nmark walk2\nwait 0.1\n";
    script += "wait 40\nmark result\nwait 0.1\n";
    return script;
}

class HardFightTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HardFightTest, FromTheHardTabThroughThreeStagesToTheResult) {
    const std::string device = GetParam();
    prepare({});

    const float height = device == std::string("iphone5") ? 568 : 480;
    const ClientRun result = run(hardScript(height), device);
    keepShots("hard-fight-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    const struct {
        const char* mark;
        const char* className;
    } screens[] = {
        {"hard", "TrialLayer"},       {"stages", "TrialSubLayer"},  {"friend", "AssistingFriendLayer"},
        {"lineup", "LineUpLayer"},    {"stage0", "HardFightLayer"}, {"pause", "HardFightLayer"},
        {"walk", "HardFightLayer"},   {"pause2", "HardFightLayer"}, {"result", "FightEndLayer"},
    };
    for (const auto& screen : screens) {
        EXPECT_TRUE(shows(screen.mark, screen.className)) << screen.mark << " " << screen.className << ": "
                                                          << tree(screen.mark).dump(1);
    }

    // Three stages, the revival of the second card, the team in its new order from stage 1 on.
    const std::vector<nlohmann::json> stages = requestsOf("HardFight/do");
    ASSERT_EQ(stages.size(), 3u);
    for (const nlohmann::json& stage : stages) {
        EXPECT_EQ(stage["params"].value("type", ""), "1");
        EXPECT_EQ(stage["params"].value("sl_id", ""), "1");
    }
    EXPECT_EQ(stages[0]["params"].value("fight_team", ""), "10000501,10000502,10000503,0,0,1,");
    EXPECT_EQ(stages[1]["params"].value("fight_team", ""), "0,10000502,10000503,10000501,0,1,");
    EXPECT_EQ(stages[2]["params"].value("fight_team", ""), "0,10000502,10000503,10000501,0,1,");
    ASSERT_EQ(requestsOf("HardFight/relivegold").size(), 1u);
    EXPECT_EQ(requestsOf("HardFight/relivegold")[0]["params"].value("card_id", ""), "10000502");
    ASSERT_EQ(requestsOf("HardFight/relive").size(), 1u);
    EXPECT_EQ(requestsOf("HardFight/relive")[0]["params"].value("card_id", ""), "10000502");
    EXPECT_TRUE(shows("prompt", "ZTLabelTTF", "您现有元宝350个\n复活这位武将需要20元宝，确定复活吗？"))
        << tree("prompt").dump(1);
    EXPECT_FALSE(shows("stage0", "TopBar")) << "the battle scene has no bars";
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, HardFightTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
