// From home to the barracks, as a player goes there, in one headless run of
// the client per phone screen against the stand-in server: the login of a
// known player, home, a bottom-bar tab and the home tab back, home's
// barracks button, the first page of cards, the time sort, and the sale tab.
// The scene tree at each mark, the list calls and the screenshots are
// checked; the screenshots are kept for a person.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string barracksScript() {
    std::string script = loginScript(false, false);
    // Each mark comes a little before the next tap, whose press would show in its picture.
    script += "wait 1\nmark home\nwait 0.1\n";
    script += "tapFrame MainBottomFriendOff\nwait 1.5\nmark friend\nwait 0.1\n";
    script += "tapFrame MainBottomCampOff\nwait 0.5\nmark home-again\nwait 0.1\n";
    // The list slides in within half a second of its reply.
    script += "tapFrame MainHeroButton\nwait 1\nmark barracks\nwait 0.1\n";
    script += "tapFrame ButtonOrderOff\nwait 0.3\nmark sort\nwait 0.1\n";
    script += "tapFrame FilterTimeOff\nwait 1\nmark sorted\nwait 0.1\n";
    script += "tapFrame HeroNavButtonSaleOff\nwait 0.3\nmark sale\nwait 0.1\n";
    return script;
}

class BarracksRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BarracksRunTest, FromHomeThroughTheBottomBarToTheBarracks) {
    const std::string device = GetParam();
    prepare({});
    const ClientRun result = run(barracksScript(), device);
    ASSERT_EQ(result.status, 0) << result.output;
    keepShots("barracks-shots", device);

    // Home, the friends' tab (its list loaded), home again through the bottom bar, then the barracks.
    EXPECT_TRUE(shows("home", "MainLayer")) << tree("home").dump(1);
    EXPECT_TRUE(shows("friend", "FriendLayer")) << tree("friend").dump(1);
    EXPECT_FALSE(shows("friend", "Loading")) << "the list's reply has come";
    EXPECT_TRUE(shows("home-again", "MainLayer"));
    EXPECT_FALSE(shows("home-again", "NotBuiltLayer"));
    const nlohmann::json barracks = tree("barracks");
    EXPECT_TRUE(shows("barracks", "HeroLayer")) << barracks.dump(1);
    EXPECT_FALSE(shows("barracks", "MainLayer"));
    EXPECT_EQ(countNodes(barracks, "HeroNavBar"), 1);
    EXPECT_EQ(countNodes(barracks, "RoleCardList"), 5) << "the first page";
    EXPECT_EQ(countNodes(barracks, "SmallCard"), 5);
    EXPECT_TRUE(shows("barracks", "TopBar")) << "the bars stay";
    EXPECT_TRUE(shows("barracks", "ZTLabelTTF", "页码: 1/3"));
    EXPECT_TRUE(shows("barracks", "ZTLabelTTF", "排序: 默认"));
    EXPECT_TRUE(shows("barracks", "ZTLabelTTF", "青锋剑客")) << "the first card's row";
    const nlohmann::json* count = findNode(barracks, [](const nlohmann::json& node) {
        return node.value("text", "").rfind("军营: 12/", 0) == 0;
    });
    EXPECT_NE(count, nullptr) << "the cards against the capacity";

    // The sort pop-up, then page 1 again, newest first.
    EXPECT_TRUE(shows("sort", "Filter"));
    EXPECT_TRUE(shows("sort", "ZTLabelTTF", "选择排序方式"));
    EXPECT_TRUE(shows("sorted", "ZTLabelTTF", "排序: 时间"));
    const auto lists = requestsOf("list/list");
    ASSERT_EQ(lists.size(), 2u) << result.output;
    const char* const first[] = {"1", "0", "0", "0"};
    const char* const sorted[] = {"1", "3", "12", "5"};
    const char* const keys[] = {"page", "pages", "rows", "type"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lists[0]["params"].value(keys[i], ""), first[i]) << keys[i];
        EXPECT_EQ(lists[1]["params"].value(keys[i], ""), sorted[i]) << keys[i];
    }
    EXPECT_FALSE(shows("sorted", "Filter")) << "the pop-up closed";

    // The sale tab: its page in the barracks' place; the bars stay.
    EXPECT_TRUE(shows("sale", "SaleLayer"));
    EXPECT_TRUE(shows("sale", "TopBar"));
    EXPECT_FALSE(shows("sale", "HeroLayer"));
    expectNoSecret(result);

    // The barracks' picture: the tab strip across the top of the list, the
    // rows' backgrounds under it.
    const platform::Image shot = this->shot("barracks");
    const float height = heightOf(shot);
    const float stripY = height / 2 - (height == 568 ? 45 : 1) - 138;  // from the top
    auto strip = [](int r, int g, int b) { return std::abs(r - 96) < 8 && std::abs(g - 62) < 8 && std::abs(b - 34) < 8; };
    EXPECT_GT(shareOf(shot, 82, stripY - 8, 85, stripY + 8, strip), 0.9) << "the tab strip between two tabs";
}

INSTANTIATE_TEST_SUITE_P(Profiles, BarracksRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
