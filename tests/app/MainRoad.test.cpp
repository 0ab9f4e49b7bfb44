// The main road as a player walks it, one headless run of the client per
// phone screen against the stand-in server: home, the trial tab, a group, a
// stage, an assisting friend, the line-up, the battle to its end, the result
// screen and, closed, the stage list again on a fresh root scene. Then a
// battle cut short by the end of the run (as by a crash) is played again at
// the next start, without a new fight request. The scene trees, the
// server's request log and the screenshots of every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// From home to the battle scene's start. Each list comes under the wait
// overlay (at least 0.6 s, taking every touch): the steps wait 0.8 s.
std::string toTheBattle() {
    std::string script = loginScript(false, false);
    script += "wait 0.5\nmark home\nwait 0.1\n";
    script += "tapFrame MainBottomTrialOff\nwait 0.8\n";
    script += "tapText 西岐城外\nwait 0.8\nmark stages\nwait 0.1\n";
    script += "tapText 西岐城外·一\nwait 0.8\nmark friend\nwait 0.1\n";
    script += "tapText 云中子\nwait 0.8\nmark lineup\nwait 0.1\n";
    script += "tapFrame PveLineUpStartButtonOff\nwait 2.0\nmark battle\nwait 0.1\n";
    return script;
}

class MainRoadTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MainRoadTest, FromHomeThroughAStageBattleToItsResultAndBackToTheStageList) {
    const std::string device = GetParam();
    prepare({});

    std::string script = toTheBattle();
    script += "wait 90\nmark result\nwait 0.1\n";
    script += "tapFrame FightEndBtnYesOff\nwait 1.5\nmark back\nwait 0.1\n";
    const ClientRun result = run(script, device);
    keepShots("main-road-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    // The calls of the road, in their order, each once.
    const char* paths[] = {"pve/list",      "pve/sublist", "BeforeFight/checkpve", "pve/friendlist", "pve/setfriend",
                           "pve/getteam",   "fight/do",    "base/playerbase"};
    for (const char* path : paths) EXPECT_FALSE(requestsOf(path).empty()) << path;
    ASSERT_EQ(requestsOf("fight/do").size(), 1u);
    const nlohmann::json fight = requestsOf("fight/do")[0]["params"];
    EXPECT_EQ(fight.value("type", ""), "0");
    EXPECT_EQ(fight.value("sl_id", ""), "1");
    EXPECT_FALSE(fight.value("fight_team", "").empty());
    EXPECT_EQ(requestsOf("pve/setfriend")[0]["params"].value("friend_uid", ""), "10002");

    const struct {
        const char* mark;
        const char* className;
    } screens[] = {
        {"home", "MainLayer"},         {"stages", "TrialSubLayer"}, {"friend", "AssistingFriendLayer"},
        {"lineup", "LineUpLayer"},     {"battle", "FightLayer"},    {"result", "FightEndLayer"},
        {"back", "TrialSubLayer"},     {"back", "TopBar"},
    };
    for (const auto& screen : screens) {
        EXPECT_TRUE(shows(screen.mark, screen.className)) << screen.mark << " " << screen.className << ": "
                                                          << tree(screen.mark).dump(1);
    }
    EXPECT_FALSE(shows("battle", "TopBar")) << "the battle scene has no bars";
    EXPECT_FALSE(shows("back", "FightEndLayer"));
    expectNoSecret(result);
}

TEST_P(MainRoadTest, ABattleCutShortIsPlayedAgainAtTheNextStart) {
    const std::string device = GetParam();
    prepare({});

    // The run ends a few seconds into the battle: the stored fight stays unfinished.
    ClientRun result = run(toTheBattle() + "wait 3\nmark cut\n", device);
    ASSERT_EQ(result.status, 0) << result.output;
    ASSERT_TRUE(shows("cut", "FightLayer")) << tree("cut").dump(1);
    ASSERT_EQ(requestsOf("fight/do").size(), 1u);

    // The next start: the login goes straight back into the battle, which
    // replays the stored script without asking for a new fight.
    std::string again = loginScript(false, false);
    again += "wait 2\nmark resumed\nwait 90\nmark result\nwait 0.1\n";
    result = run(again, device);
    keepShots("main-road-resume-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(shows("resumed", "FightLayer")) << tree("resumed").dump(1);
    EXPECT_TRUE(shows("result", "FightEndLayer")) << tree("result").dump(1);
    EXPECT_EQ(requestsOf("fight/do").size(), 1u) << "the stored fight is replayed, not asked again";
}

// The list screens share one list scroller: each one that leaves gives it
// back, so the next takes it whichever came before.
TEST_P(MainRoadTest, TheListScreensHandTheSharedScrollerOnWhicheverCameBefore) {
    const std::string device = GetParam();
    prepare({});

    std::string script = loginScript(false, false);
    script += "wait 1\ntapFrame MainHeroButton\nwait 1\nmark barracks\nwait 0.1\n";
    script += "tapFrame MainBottomTrialOff\nwait 0.8\nmark groups\nwait 0.1\n";
    script += "tapText 西岐城外\nwait 0.8\n";
    script += "tapText 西岐城外·一\nwait 0.8\nmark friend\nwait 0.1\n";
    script += "tapFrame MainBottomCampOff\nwait 0.8\ntapFrame MainHeroButton\nwait 1\nmark barracks-again\nwait 0.1\n";
    const ClientRun result = run(script, device);
    ASSERT_EQ(result.status, 0) << result.output;
    for (const auto& [mark, screen] : {std::pair{"barracks", "HeroLayer"}, std::pair{"groups", "TrialLayer"},
                                       std::pair{"friend", "AssistingFriendLayer"},
                                       std::pair{"barracks-again", "HeroLayer"}}) {
        EXPECT_TRUE(shows(mark, screen)) << mark << ": " << tree(mark).dump(1);
        EXPECT_TRUE(shows(mark, "ScrollMan")) << mark << ": the list scroller is on the screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, MainRoadTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
