// Fighting a stage again from its result screen as a player does it, one
// headless run of the client per phone screen against the stand-in server: a
// VIP 3 player with three attempts left on the first normal stage wins it,
// presses again and wins it a second time, switches auto fight on, and the
// third fight follows by itself; on its result screen auto fight tries once
// more, the server refuses the stage (no attempt left), the maid offers the
// attempts reset and auto fight is off. The scene trees, the server's
// request log and the screenshots of every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// A battle of the fixture's script lasts about 21 s from the battle scene's
// entry to the result screen. The result screen's figures arrive at once, the
// wait overlay stays up 0.6 s, and auto fight starts 3.0 s after the figures:
// the script taps again and auto 1.5 s into a result screen.
std::string autoFightScript() {
    std::string script = loginScript(false, false);
    script += "wait 0.5\ntapFrame MainBottomTrialOff\nwait 0.8\n";
    script += "tapText 西岐城外\nwait 0.8\n";
    script += "tapText 西岐城外·一\nwait 0.8\n";
    script += "tapText 云中子\nwait 0.8\n";
    script += "tapFrame PveLineUpStartButtonOff\nwait 22.5\nmark result-1\nwait 0.1\n";
    script += "tapFrame FightEndBtnAgainOff\nwait 2.0\nmark battle-2\n";
    script += "wait 20.5\nmark result-2\nwait 0.1\n";
    script += "tapFrame FightEndBtnAutoOff\nwait 1.0\nmark auto-on\n";
    script += "wait 2.0\nmark battle-3\n";
    script += "wait 21.0\nmark result-3\n";
    script += "wait 3.3\nmark reset-offer\nwait 0.1\n";
    return script;
}

class AutoFightTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The frame of the auto button at the mark ("" when the screen has none).
    std::string autoButtonFrame(const std::string& mark) const {
        const nlohmann::json scene = tree(mark);
        const nlohmann::json* button = findNode(scene, [](const nlohmann::json& node) {
            const std::string frame = node.value("frame", "");
            return frame.rfind("FightEndBtnAuto", 0) == 0 || frame.rfind("FightEndBtnCloseAuto", 0) == 0;
        });
        return button ? button->value("frame", "") : "";
    }
    std::vector<std::string> values(const std::string& path, const std::string& key) const {
        std::vector<std::string> found;
        for (const nlohmann::json& request : requestsOf(path)) found.push_back(request["params"].value(key, ""));
        return found;
    }
};

TEST_P(AutoFightTest, AgainThenAutoFightUntilTheStageHasNoAttemptLeft) {
    const std::string device = GetParam();
    prepare({"auto_fight"});
    // Each fight names the friend who assisted it, one the player already has.
    const nlohmann::json assisting = {{"f_uid", "10002"},  {"f_nick", "云中子"},      {"f_level", "8"},
                                      {"f_system_card_id", "201"}, {"get_pve_score", "10"}, {"f_pve_score", "140"}};
    ASSERT_TRUE(server_.control({{"path", "fight/do"}, {"mode", "ok"}, {"count", 3}, {"merge", {{"friend", assisting}}}}));

    const ClientRun result = run(autoFightScript(), device);
    keepShots("auto-fight-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    const struct {
        const char* mark;
        const char* className;
        bool shown;
    } screens[] = {
        {"result-1", "FightEndLayer", true}, {"battle-2", "FightLayer", true},    {"result-2", "FightEndLayer", true},
        {"auto-on", "FightEndLayer", true},  {"battle-3", "FightLayer", true},    {"result-3", "FightEndLayer", true},
        {"reset-offer", "TipMaid", true},    {"reset-offer", "FightLayer", false},
    };
    for (const auto& screen : screens) {
        EXPECT_EQ(shows(screen.mark, screen.className), screen.shown)
            << screen.mark << " " << screen.className << ": " << tree(screen.mark).dump(1);
    }
    EXPECT_TRUE(shows("reset-offer", "ZTLabelTTF",
                      "大仙～此关卡已达今日挑战上限，城门紧闭。是否找土行孙开个后门增加5次机会？"));
    EXPECT_EQ(autoButtonFrame("result-2"), "FightEndBtnAutoOff");
    EXPECT_EQ(autoButtonFrame("auto-on"), "FightEndBtnCloseAutoOff");
    EXPECT_EQ(autoButtonFrame("result-3"), "FightEndBtnCloseAutoOff");
    EXPECT_EQ(autoButtonFrame("reset-offer"), "FightEndBtnAutoOff") << "auto fight is off";

    // Three fights of stage 1, each checked first (the first by the stage
    // list and the line-up); the last check is refused.
    using Texts = std::vector<std::string>;
    EXPECT_EQ(values("fight/do", "sl_id"), (Texts{"1", "1", "1"}));
    EXPECT_EQ(values("fight/do", "type"), (Texts{"0", "0", "0"}));
    EXPECT_EQ(values("BeforeFight/checkpve", "sl_id"), (Texts{"1", "1", "1", "1", "1"}));
    // The again button and both auto steps asked the fight's friend; the
    // picker and both chains that reached a fight set one.
    EXPECT_EQ(values("friend/request", "friend_id"), (Texts{"10002", "10002", "10002"}));
    EXPECT_EQ(values("pve/setfriend", "friend_uid"), (Texts{"10002", "10002", "10002"}));
    EXPECT_EQ(requestsOf("pve/friendlist").size(), 3u);
    // The chain's order: the request, the check, the list, the friend, the fight.
    std::vector<std::string> chain;
    for (const nlohmann::json& entry : server_.log()) {
        const std::string path = entry.value("path", "");
        if (path == "friend/request" || path == "BeforeFight/checkpve" || path == "pve/friendlist" ||
            path == "pve/setfriend" || path == "fight/do") {
            chain.push_back(path);
        }
    }
    const Texts round = {"friend/request", "BeforeFight/checkpve", "pve/friendlist", "pve/setfriend", "fight/do"};
    Texts expected = {"BeforeFight/checkpve", "pve/friendlist", "pve/setfriend", "BeforeFight/checkpve", "fight/do"};
    expected.insert(expected.end(), round.begin(), round.end());
    expected.insert(expected.end(), round.begin(), round.end());
    expected.insert(expected.end(), {"friend/request", "BeforeFight/checkpve"});
    EXPECT_EQ(chain, expected);
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AutoFightTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
