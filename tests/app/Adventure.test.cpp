// The adventure hub as a player walks it, one headless run of the client per
// phone screen against the stand-in server: from home the adventure tab
// opens the hub on the task list; the rebirth entry, five
// rounds each with a card chosen in the picker and offered, the maid's
// prompt declined and the reborn cards flying out; then the soul-calling
// entry, a card chosen, a call and its reveal, dismissed. The scene trees,
// the server's request log and the screenshots of every mark.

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
    const std::string rebirth = "tap 276 " + std::to_string(buttonY) + "\n";
    // The first card of the picker's second row, wholly in its window (the picker stands 38 points
    // below the centre, 7 on the 4-inch screen).
    const std::string firstCard = device == "iphone5" ? "tap 79 301\n" : "tap 79 250\n";
    // The camp picker's first card, where its top shows above the grid's lower edge.
    const std::string firstFiveStar = device == "iphone5" ? "tap 71 406\n" : "tap 71 355\n";
    std::string script = loginScript(false, false);
    script += "wait 0.5\n";
    script += "tapFrame MainBottomLotteryOff\nwait 1\nmark hub\nwait 0.1\n";
    // The strip shows three entries and a half: a drag brings rebirth and soul calling in.
    script += "drag 250 111 130 111 0.5\nwait 0.5\nmark strip-dragged\nwait 0.1\n";
    script += "tapFrame AdventureRebornOff\nwait 1\nmark reborn\nwait 0.1\n";
    for (int round = 1; round <= 5; ++round) {
        // With nothing offered the offer button opens the picker. The waits around the picker's list
    // leave its wait overlay (which takes every touch) time to close.
        script += offer + "wait 2\n";
        if (round == 1) script += "mark reborn-picker\nwait 0.1\n";
        script += firstCard + "wait 0.5\ntapFrame ConfirmButtonOff\nwait 2\n";
        if (round == 1) script += "mark reborn-chosen\nwait 0.1\n";
        script += offer + "wait 0.3\n";
        if (round == 1) script += "mark reborn-round-midway\nwait 0.1\n";
        script += "wait 3\nmark reborn-round-" + std::to_string(round) + "\nwait 0.1\n";
    }
    script += rebirth + "wait 2\nmark reborn-maid\nwait 0.1\n";
    script += "tapText 不用\nwait 0.5\nmark reborn-flying\nwait 0.1\nwait 2\nmark reborn-done\nwait 0.1\n";
    script += "tapFrame AdventureCallOff\nwait 2\nmark calling\nwait 0.1\n";
    script += "tapFrame BtnCallingOff\nwait 2\nmark calling-picker\nwait 0.1\n";
    script += firstFiveStar + "wait 0.5\ntapFrame ConfirmButtonOff\nwait 1\nmark calling-chosen\nwait 0.1\n";
    script += "tapFrame BtnCallingOff\nwait 1\nmark calling-midway\nwait 0.1\nwait 1.2\nmark calling-reveal\nwait 0.1\n";
    script += "tap 60 300\nwait 0.5\nmark calling-dismissed\nwait 0.1\n";
    return script;
}

class AdventureRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AdventureRunTest, FromHomeThroughTheHubToFiveRoundsOfRebirthAndASoulCall) {
    const std::string device = GetParam();
    prepare({});
    const ClientRun result = run(adventureScript(device), device);
    keepShots("adventure-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    // The hub: five entries, the task list.
    EXPECT_TRUE(shows("hub", "AdventureLayer")) << tree("hub").dump(1);
    EXPECT_TRUE(shows("hub", "RewardLayer"));
    EXPECT_EQ(requestsOf("activity/headerInfo").size(), 1u);

    EXPECT_TRUE(shows("strip-dragged", "RewardLayer")) << "a drag switches nothing";

    // Rebirth: five rounds of the first card of the picker, the maid, the reborn cards.
    EXPECT_TRUE(shows("reborn", "RebornLayer")) << tree("reborn").dump(1);
    EXPECT_TRUE(shows("reborn", "ZTLabelTTF", "进度: 0/5"));
    EXPECT_TRUE(shows("reborn-picker", "MiniRoleCard"));
    EXPECT_FALSE(shows("reborn-chosen", "MiniRoleCard"));
    for (int round = 1; round <= 5; ++round) {
        const std::string mark = "reborn-round-" + std::to_string(round);
        EXPECT_TRUE(shows(mark, "ZTLabelTTF", "进度: " + std::to_string(round) + "/5")) << tree(mark).dump(1);
    }
    const auto offers = keysOf("card/toReborn", {"card_ids"});
    ASSERT_EQ(offers.size(), 5u);
    EXPECT_EQ(keysOf("card/getReborn", {"card_ids"}), offers) << "each offer sends the choice";
    const std::string ids = offers[0].value("card_ids", "");
    EXPECT_TRUE(ids.size() > 1 && ids.back() == ',' && ids.find(',') == ids.size() - 1) << ids;
    EXPECT_TRUE(shows("reborn-maid", "TipMaid"));
    EXPECT_EQ(requestsOf("card/reborn").size(), 1u) << "declining the maid still reborn";
    EXPECT_TRUE(shows("reborn-done", "ZTLabelTTF", "进度: 5/5"));

    // Soul calling: the card of the picker called once, its reveal dismissed.
    EXPECT_TRUE(shows("calling", "CallingLayer")) << tree("calling").dump(1);
    EXPECT_FALSE(shows("calling", "RebornLayer"));
    EXPECT_TRUE(shows("calling", "ZTLabelTTF", "招魂次数: 0/3"));
    EXPECT_TRUE(shows("calling-picker", "MiniRoleCard"));
    const auto calls = keysOf("activity/call", {"card_id"});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0]["card_id"] == "201" || calls[0]["card_id"] == "202" || calls[0]["card_id"] == "203" ||
                calls[0]["card_id"] == "204")
        << calls[0].dump() << ": a five-star card of the player's camp";
    EXPECT_TRUE(shows("calling-reveal", "ZTLabelTTF", "魂魄X3")) << tree("calling-reveal").dump(1);
    EXPECT_TRUE(shows("calling-reveal", "ZTLabelTTF", "招魂次数: 1/3"));
    EXPECT_FALSE(shows("calling-dismissed", "ZTLabelTTF", "魂魄X3"));
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AdventureRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
