// The adventure hub's tasks and events as a player walks them, one headless
// run of the client per phone screen against the stand-in server: from home
// the adventure tab opens the hub on the task list; a completed task claimed
// (the silver it brings, the list again without it); the fishing entry, the
// hook raised, the catch's reveal and the fish dialog, the fish eaten and the
// wait for the next hook; the worship entry, a visit that completes the run
// and its first prize revealed, then dismissed. The scene trees, the server's
// request log and the screenshots of every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string eventsScript() {
    std::string script = loginScript(false, false);
    script += "wait 0.5\n";
    script += "tapFrame MainBottomLotteryOff\nwait 2\nmark tasks\nwait 0.1\n";
    script += "tapText 角色等级达到5级\nwait 0.5\nmark task-claimed\nwait 0.1\nwait 2.5\nmark tasks-again\nwait 0.1\n";
    script += "tapFrame AdventureFishOff\nwait 2\nmark fishing\nwait 0.1\n";
    script += "tapFrame BtnFisherOff\nwait 1.0\nmark fishing-reveal\nwait 0.1\nwait 1.5\nmark fish-dialog\nwait 0.1\n";
    script += "tapText 吃\nwait 2.2\nmark fish-eaten\nwait 0.1\n";
    script += "tapFrame AdventureNvwaOff\nwait 2\nmark worship\nwait 0.1\n";
    script += "tapFrame BtnNvWaOff\nwait 1.2\nmark worship-prize\nwait 0.1\n";
    script += "tap 160 120\nwait 0.5\nmark worship-dismissed\nwait 0.1\n";
    return script;
}

class EventsRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Whether the mark's tree has a visible node showing the frame or the text (a hidden
    // ancestor is not looked at).
    bool showsVisible(const std::string& mark, const std::string& frameOrText) const {
        return findNode(tree(mark), [&](const nlohmann::json& node) {
                   return node.value("visible", false) &&
                          (node.value("frame", "") == frameOrText || node.value("text", "") == frameOrText);
               }) != nullptr;
    }
};

TEST_P(EventsRunTest, FromHomeThroughTheTasksFishingAndTheWorship) {
    const std::string device = GetParam();
    prepare({});
    const ClientRun result = run(eventsScript(), device);
    keepShots("events-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    // The task list, a task claimed.
    EXPECT_TRUE(shows("tasks", "RewardLayer")) << tree("tasks").dump(1);
    EXPECT_TRUE(shows("tasks", "RewardItem"));
    EXPECT_TRUE(shows("tasks", "ZTLabelTTF", "角色等级达到5级"));
    const auto claims = keysOf("task/prize", {"prize"});
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].value("prize", ""), "1");
    EXPECT_TRUE(shows("task-claimed", "ZTLabelTTF", "已成功领取奖励！")) << tree("task-claimed").dump(1);
    EXPECT_EQ(requestsOf("task/list").size(), 2u);
    EXPECT_FALSE(shows("tasks-again", "ZTLabelTTF", "角色等级达到5级")) << "the claimed task left the list";
    EXPECT_TRUE(shows("tasks-again", "ZTLabelTTF", "17000")) << "the silver rolled in the top bar";

    // Fishing: the catch, its dialog, eaten; the next hook waits.
    EXPECT_TRUE(shows("fishing", "FisherLayer")) << tree("fishing").dump(1);
    EXPECT_FALSE(shows("fishing", "RewardLayer"));
    EXPECT_TRUE(shows("fishing", "ZTLabelTTF", "正午（12点-13点）"));
    EXPECT_EQ(requestsOf("activity/Fish").size(), 1u);
    EXPECT_TRUE(showsVisible("fishing-reveal", "RedFish")) << tree("fishing-reveal").dump(1);
    EXPECT_TRUE(shows("fish-dialog", "Tip")) << tree("fish-dialog").dump(1);
    EXPECT_TRUE(shows("fish-dialog", "ZTLabelTTF", "立刻! 精力+10"));
    EXPECT_EQ(requestsOf("activity/eatfish").size(), 1u);
    EXPECT_FALSE(shows("fish-eaten", "Tip"));
    EXPECT_TRUE(showsVisible("fish-eaten", "后可起钩"));
    EXPECT_FALSE(showsVisible("fish-eaten", "RedFish")) << "the reveal went";
    EXPECT_TRUE(shows("fish-eaten", "ZTLabelTTF", "01:02:04") || shows("fish-eaten", "ZTLabelTTF", "01:02:03"))
        << tree("fish-eaten").dump(1);

    // The worship: the run completed, the first prize.
    EXPECT_TRUE(shows("worship", "NvwaLayer")) << tree("worship").dump(1);
    EXPECT_TRUE(shows("worship", "ZTLabelTTF", "叩拜三天,女娲显灵"));
    EXPECT_TRUE(shows("worship", "ZTLabelTTF", "已参拜2/3次"));
    EXPECT_EQ(requestsOf("activity/Nvwa").size(), 1u);
    EXPECT_TRUE(shows("worship-prize", "ZTLabelTTF", "已参拜3/3次")) << tree("worship-prize").dump(1);
    EXPECT_TRUE(shows("worship-prize", "ZTLabelTTF", "x5"));
    EXPECT_FALSE(shows("worship-dismissed", "ZTLabelTTF", "x5"));
    EXPECT_EQ(requestsOf("activity/headerInfo").size(), 1u);
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, EventsRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
