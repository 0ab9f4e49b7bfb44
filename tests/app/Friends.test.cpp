// The friend list as a player reaches it, in one headless run of the client
// per phone screen against the stand-in server: home, the bottom bar's
// friends button to the list under the friends' tab bar, a friend's button
// to the friend panel with the energy state the server keeps, the panel
// closed, and the friends tab rebuilding the list. The scene trees, the
// server's request log and the screenshots of each mark are checked; the
// screenshots are kept for a person.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string friendsScript() {
    std::string script = loginScript(false, false);
    script += "wait 1\nmark home\nwait 0.1\n";
    script += "tapFrame MainBottomFriendOff\nwait 1.5\nmark list\nwait 0.1\n";
    // The first row's friend button: 202 points from the top on both screens.
    script += "tap 265 202\nwait 1\nmark panel\nwait 0.1\n";
    script += "tapFrame CloseButtonCircle\nwait 0.5\nmark closed\nwait 0.1\n";
    script += "tapFrame FriendNavMyOn\nwait 1.5\nmark again\nwait 0.1\n";
    return script;
}

class FriendsRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FriendsRunTest, FromHomeToTheFriendListAndAFriendsPanel) {
    const std::string device = GetParam();
    prepare({});
    const ClientRun result = run(friendsScript(), device);
    keepShots("friends-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    EXPECT_TRUE(shows("list", "FriendLayer")) << tree("list").dump(1);
    EXPECT_FALSE(shows("list", "NotBuiltLayer"));
    EXPECT_TRUE(showsIn("list", "FriendNavBar", "页码: 1/1"));
    EXPECT_TRUE(showsIn("list", "FriendLayer", "云中子"));
    EXPECT_TRUE(showsIn("list", "FriendLayer", "广成子"));
    const auto lists = requestsOf("friend/list");
    ASSERT_EQ(lists.size(), 2u) << "once per visit, the tab rebuilding the list";
    EXPECT_EQ(lists[0]["params"].value("page", ""), "1");
    EXPECT_EQ(lists[0]["params"].value("rows", ""), "0");
    EXPECT_FALSE(lists[0]["params"].value("u", "").empty());

    // The first friend's panel: nothing sent yet, the friend's energy waiting.
    ASSERT_EQ(requestsOf("friend/more").size(), 1u);
    EXPECT_EQ(requestsOf("friend/more")[0]["params"].value("friend_id", ""), "10002");
    EXPECT_TRUE(showsIn("panel", "FriendTool", "云中子")) << tree("panel").dump(1);
    EXPECT_TRUE(showsIn("panel", "FriendTool", "谈经论道"));
    EXPECT_TRUE(showsIn("panel", "FriendTool", "接受论道"));
    EXPECT_TRUE(showsIn("panel", "FriendTool", "割袍断义"));
    EXPECT_FALSE(shows("closed", "FriendTool"));
    EXPECT_TRUE(shows("again", "FriendLayer")) << tree("again").dump(1);
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FriendsRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
