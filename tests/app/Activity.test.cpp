// The activity road as a player walks it, one headless run of the client per
// phone screen against the stand-in server: the trial tab, its activity tab
// with the groups and their countdowns, a closed group (its toast), an open
// group's stages, a stage with no attempt left (its toast), a stage with free
// attempts, which passes the fight check and goes on to the assisting-friend
// picker, and the picker's return to the activity groups. The scene trees,
// the server's request log and the screenshots of every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string activityScript() {
    // Each list comes under the wait overlay (at least 0.6 s, taking every
    // touch): the steps wait 0.8 s. A toast takes no touch.
    std::string script = loginScript(false, false);
    script += "wait 0.5\n";
    script += "tapFrame MainBottomTrialOff\nwait 0.8\n";
    script += "tapFrame TrialNavHellOff\nwait 0.8\nmark groups\nwait 0.1\n";
    script += "tapText 碧游宫\nwait 0.3\nmark closed\nwait 0.1\n";
    script += "tapText 周营试炼\nwait 0.8\nmark stages\nwait 0.1\n";
    script += "tapText 周营试炼·三\nwait 0.3\nmark no-attempts\nwait 0.1\n";
    script += "tapText 周营试炼·一\nwait 1.2\nmark friend\nwait 0.1\n";
    script += "tapFrame CommonReturnButtonOff\nwait 0.8\nmark back\nwait 0.1\n";
    return script;
}

class ActivityTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ActivityTest, FromTheTrialTabThroughTheActivityGroupsAndStagesToTheAssistingFriendPicker) {
    const std::string device = GetParam();
    prepare({});

    const ClientRun result = run(activityScript(), device);
    keepShots("activity-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    using Keys = std::vector<nlohmann::json>;
    EXPECT_EQ(keysOf("act/list", {"type"}), (Keys{{{"type", "2"}}, {{"type", "2"}}})) << "the way back asks again";
    EXPECT_EQ(keysOf("act/sublist", {"stage", "type"}), (Keys{{{"stage", "1"}, {"type", "2"}}}))
        << "the closed group opens nothing";
    EXPECT_EQ(keysOf("BeforeFight/checkpve", {"sl_id", "type"}), (Keys{{{"sl_id", "1"}, {"type", "2"}}}))
        << "no check for the stage without attempts";
    EXPECT_EQ(requestsOf("pve/friendlist").size(), 1u);

    const struct {
        const char* mark;
        const char* className;
        std::string text;  // a text it shows, "" for none
    } screens[] = {
        {"groups", "TrialActivityLayer", "周营试炼"},
        {"groups", "TrialActivityItem", "封神台"},
        {"groups", "TrialActivityItem", "168:00:00"},
        {"closed", "CloudTip", "CD冷却中...大仙，请关卡开启后再来吧～"},
        {"closed", "TrialActivityLayer", "碧游宫"},
        {"stages", "TrialActivitySubLayer", "周营试炼·一"},
        {"stages", "TrialActivitySubItem", "今日免费2次"},
        {"stages", "TrialActivitySubItem", ": 30"},
        {"no-attempts", "CloudTip", "今日攻打次数已超限制...大仙，悠着点～"},
        {"no-attempts", "TrialActivitySubLayer", ""},
        {"friend", "AssistingFriendLayer", ""},
        {"back", "TrialActivityLayer", "周营试炼"},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.mark);
        EXPECT_TRUE(shows(screen.mark, screen.className)) << screen.className << ": " << tree(screen.mark).dump(1);
        if (!screen.text.empty()) {
            EXPECT_TRUE(showsIn(screen.mark, screen.className, screen.text)) << screen.className << " shows " << screen.text;
        }
    }
    EXPECT_FALSE(shows("friend", "TrialActivitySubLayer"));
    EXPECT_TRUE(shows("friend", "TopBar"));
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ActivityTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
