// The card picker as a player reaches it, in one headless run of the client
// per phone screen against the stand-in server: from home a tap on a member
// of the team opens the member picker; the sort, a member ticked and one
// unticked, the save; home then shows the new team with its empty places,
// and a tap on an empty place opens the picker again with the new team
// ticked. The scene tree at each mark, the calls and the screenshots are
// checked; the screenshots are kept for a person.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// Home's team places stand 86.5 points above the centre (on both screens),
// the second at x -32 and the fourth at x 68 from the centre.
std::string pickerScript() {
    std::string script = loginScript(false, false);
    script += "wait 1\nmark home\nwait 0.1\n";
    script += "tap 128 153\nwait 1\nmark picker\nwait 0.1\n";
    script += "tapFrame ButtonBrownOrderOff\nwait 0.3\nmark sort\nwait 0.1\n";
    script += "tapFrame FilterTimeOff\nwait 1\nmark sorted\nwait 0.1\n";
    script += "tapText 杨戬\nwait 0.3\ntapText 玄门道童\nwait 0.3\nmark ticked\nwait 0.1\n";
    script += "tapFrame SelectCardToolBarButtonOff\nwait 1\nmark home-after\nwait 0.1\n";
    script += "tap 228 153\nwait 1\nmark picker-again\nwait 0.1\n";
    return script;
}

class PickerRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PickerRunTest, AHomeTeamPlaceOpensThePickerWhoseSaveChangesTheTeamHomeShows) {
    const std::string device = GetParam();
    prepare({});
    const ClientRun result = run(pickerScript(), device);
    ASSERT_EQ(result.status, 0) << result.output;
    keepShots("picker-shots", device);

    // Home with the login's team of three.
    EXPECT_TRUE(shows("home", "MainLayer")) << tree("home").dump(1);
    EXPECT_FALSE(shows("home", "ZTLabelTTF", "Lv 30"));

    // The member picker: its title bar, the stored members ticked, the leadership on the tool bar.
    const nlohmann::json picker = tree("picker");
    EXPECT_TRUE(shows("picker", "SelectRoleCard")) << picker.dump(1);
    EXPECT_FALSE(shows("picker", "MainLayer"));
    EXPECT_EQ(countNodes(picker, "SelectRoleCardNavBar"), 1);
    EXPECT_EQ(countNodes(picker, "RoleCardList"), 5) << "the first page";
    EXPECT_TRUE(shows("picker", "BottomToolsBar"));
    EXPECT_TRUE(shows("picker", "ZTLabelTTF", "18/45"));
    EXPECT_TRUE(shows("picker", "ZTLabelTTF", "2/4"));
    EXPECT_TRUE(shows("sort", "Filter"));
    EXPECT_FALSE(shows("sorted", "Filter"));

    // 杨戬 (15 leadership) ticked, 玄门道童 unticked.
    EXPECT_TRUE(shows("ticked", "ZTLabelTTF", "27/45")) << tree("ticked").dump(1);
    EXPECT_TRUE(shows("ticked", "ZTLabelTTF", "2/4"));

    const auto lists = requestsOf("list/pvelist");
    ASSERT_EQ(lists.size(), 3u) << result.output;
    EXPECT_EQ(lists[0]["params"].value("type", ""), "0");
    EXPECT_EQ(lists[1]["params"].value("type", ""), "5") << "the time sort";
    const auto changes = requestsOf("card/change");
    ASSERT_EQ(changes.size(), 1u) << result.output;
    EXPECT_EQ(changes[0]["params"].value("team", ""), "10000501,10000503,10000504,0,0,");

    // Home with the new team: 杨戬's level, two empty places.
    const nlohmann::json after = tree("home-after");
    EXPECT_TRUE(shows("home-after", "MainLayer")) << after.dump(1);
    EXPECT_FALSE(shows("home-after", "SelectRoleCard"));
    EXPECT_FALSE(shows("home-after", "BottomToolsBar")) << "the tool bar went with the picker";
    EXPECT_TRUE(shows("home-after", "ZTLabelTTF", "Lv 30"));
    EXPECT_EQ(countNodes(after, "ZTLabelTTF", "Lv 4"), 1) << "玄门道童 left";
    EXPECT_EQ(countNodes(after, "SmallCard"), 5);

    // An empty place opens the member picker, the new members ticked.
    EXPECT_TRUE(shows("picker-again", "SelectRoleCard")) << tree("picker-again").dump(1);
    EXPECT_TRUE(shows("picker-again", "ZTLabelTTF", "27/45"));
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, PickerRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
