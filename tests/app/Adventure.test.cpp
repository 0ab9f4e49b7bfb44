// The adventure hub as a player walks it, one headless run of the client per
// phone screen against the stand-in server: from home the adventure tab
// opens the hub on the task list (not built yet); a drag of the strip; the
// rebirth entry with its first info and the picker its offer button opens;
// the soul-calling entry with the day's calls and the picker its call button
// opens. The scene trees, the server's request log and the screenshots of
// every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// The page's animated buttons change their frame while idle: they are tapped
// where they stand, 176 points below the centre (221 on the 4-inch screen).
std::string adventureScript(const std::string& device) {
    const int buttonY = device == "iphone5" ? 284 + 221 : 240 + 176;
    const std::string offer = "tap 198 " + std::to_string(buttonY) + "\n";
    std::string script = loginScript(false, false);
    script += "wait 0.5\n";
    script += "tapFrame MainBottomLotteryOff\nwait 1\nmark hub\nwait 0.1\n";
    // The strip shows three entries and a half: a drag brings rebirth and soul calling in.
    script += "drag 250 111 130 111 0.5\nwait 0.5\nmark strip-dragged\nwait 0.1\n";
    script += "tapFrame AdventureRebornOff\nwait 1\nmark reborn\nwait 0.1\n";
    // With nothing offered the offer button opens the picker, which sends nothing on cancel.
    script += offer + "wait 1\nmark reborn-picker\nwait 0.1\n";
    script += "tapFrame CancelButtonOff\nwait 0.5\nmark reborn-cancelled\nwait 0.1\n";
    script += "tapFrame AdventureCallOff\nwait 1\nmark calling\nwait 0.1\n";
    // Without a card the call button opens the picker of the camp's five-star cards.
    script += "tapFrame BtnCallingOff\nwait 1\nmark calling-picker\nwait 0.1\n";
    script += "tapFrame CancelButtonOff\nwait 0.5\nmark calling-cancelled\nwait 0.1\n";
    return script;
}

class AdventureRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AdventureRunTest, FromHomeThroughTheHubToTheRebirthAndSoulCallingPagesAndTheirPickers) {
    const std::string device = GetParam();
    prepare({});
    const ClientRun result = run(adventureScript(device), device);
    keepShots("adventure-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    // The hub: five entries, the task list not built yet.
    EXPECT_TRUE(shows("hub", "AdventureLayer")) << tree("hub").dump(1);
    EXPECT_TRUE(shows("hub", "NotBuiltLayer"));
    EXPECT_TRUE(shows("hub", "ZTLabelTTF", "RewardLayer — not built yet"));
    EXPECT_EQ(requestsOf("activity/headerInfo").size(), 1u);

    EXPECT_TRUE(shows("strip-dragged", "NotBuiltLayer")) << "a drag switches nothing";

    // Rebirth: its first info, the picker opened by the offer button, nothing offered.
    EXPECT_TRUE(shows("reborn", "RebornLayer")) << tree("reborn").dump(1);
    EXPECT_TRUE(shows("reborn", "ZTLabelTTF", "进度: 0/5"));
    EXPECT_TRUE(shows("reborn-picker", "MiniRoleCard"));
    EXPECT_FALSE(shows("reborn-cancelled", "MiniRoleCard"));
    EXPECT_EQ(requestsOf("card/rebornInfo").size(), 1u);
    EXPECT_EQ(requestsOf("list/rebornList").size(), 1u);
    EXPECT_TRUE(requestsOf("card/getReborn").empty());
    EXPECT_TRUE(requestsOf("card/toReborn").empty());

    // Soul calling: the day's calls, the picker from the call button, nothing called.
    EXPECT_TRUE(shows("calling", "CallingLayer")) << tree("calling").dump(1);
    EXPECT_FALSE(shows("calling", "RebornLayer")) << "one page at a time";
    EXPECT_TRUE(shows("calling", "ZTLabelTTF", "招魂次数: 0/3"));
    EXPECT_TRUE(shows("calling-picker", "MiniRoleCard"));
    EXPECT_FALSE(shows("calling-cancelled", "MiniRoleCard"));
    EXPECT_TRUE(requestsOf("activity/call").empty());
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AdventureRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
