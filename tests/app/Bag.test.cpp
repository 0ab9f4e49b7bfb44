// From home into the bag, as a player goes there, in one headless run of the
// client per phone screen against the stand-in server: home's bag button, the
// goods page, one goods used, then each tab of the bag in turn. The scene tree
// at each mark, the bag's calls and the screenshots are checked; the
// screenshots are kept for a person.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string bagScript() {
    std::string script = loginScript(false, false);
    script += "wait 1\nmark home\nwait 0.1\n";
    // The list slides in within a second of its reply.
    script += "tapFrame MainBoxButton\nwait 1\nmark goods\nwait 0.1\n";
    // The first row's use button (the frame names every row's; the lower rows
    // run under the bottom bar): at the same view point on both phone screens.
    script += "tap 268 172\nwait 0.4\nmark used\nwait 1\nmark goods-again\nwait 0.1\n";
    script += "tapFrame BagNavWeaponOff\nwait 1\nmark treasures\nwait 0.1\n";
    script += "tapFrame BagNavZhenfaOff\nwait 1\nmark formations\nwait 0.1\n";
    script += "tapFrame BagNavSkillOff\nwait 1\nmark skills\nwait 0.1\n";
    script += "tapFrame BagNavItemOff\nwait 1\nmark items\nwait 0.1\n";
    return script;
}

int bagCountOf(const nlohmann::json& node, const std::string& className) {
    int n = node.value("class", "") == className ? 1 : 0;
    for (const char* key : {"outScene", "inScene"}) {
        if (node.contains(key)) n += bagCountOf(node[key], className);
    }
    if (node.contains("children")) {
        for (const nlohmann::json& child : node["children"]) n += bagCountOf(child, className);
    }
    return n;
}

class BagRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BagRunTest, FromHomeThroughEveryTabOfTheBag) {
    const std::string device = GetParam();
    prepare({});
    const ClientRun result = run(bagScript(), device);
    ASSERT_EQ(result.status, 0) << result.output;
    keepShots("bag-shots", device);

    EXPECT_TRUE(shows("home", "MainLayer"));
    // The goods page: the first request, five rows, the bar without page facts.
    const nlohmann::json goods = tree("goods");
    EXPECT_TRUE(shows("goods", "PackageLayer")) << goods.dump(1);
    EXPECT_EQ(bagCountOf(goods, "BagNavBar"), 1);
    EXPECT_EQ(bagCountOf(goods, "ItemCardList"), 5);
    EXPECT_TRUE(shows("goods", "TopBar")) << "the bars stay";
    EXPECT_TRUE(shows("goods", "ZTLabelTTF", "体力丹")) << "the first goods";
    const auto lists = requestsOf("item/usedList");
    ASSERT_GE(lists.size(), 2u) << result.output;
    const char* const keys[] = {"page", "pages", "rows", "type"};
    const char* const first[] = {"1", "0", "0", "0"};
    const char* const again[] = {"1", "2", "7", "0"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lists[0]["params"].value(keys[i], ""), first[i]) << keys[i];
        EXPECT_EQ(lists[1]["params"].value(keys[i], ""), again[i]) << keys[i];
    }

    // The first goods used: by its id, its toast, the page again with one fewer.
    const auto used = requestsOf("item/used");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]["params"].value("goods_id", ""), "1");
    EXPECT_TRUE(shows("used", "CloudTip")) << tree("used").dump(1);
    EXPECT_TRUE(shows("used", "ZTLabelTTF", "恢复了30点体力"));

    // Each tab: its page, its rows, its bar's facts.
    struct Tab {
        const char* mark;
        const char* screen;
        const char* path;
        const char* rowClass;
        int rows;
        const char* facts;
    };
    const Tab tabs[] = {
        {"treasures", "WeaponLayer", "weapon/list", "ItemCardList", 5, "法宝: 8"},
        {"formations", "ZhenfaLayer", "zhenfa/list", "ItemCardList", 5, "阵法: 5"},
        {"skills", "SkillLayer", "skill/list", "ItemCardList", 3, "奥义: 3"},
        {"items", "ItemLayer", "item/list", "SuitList", 3, nullptr},
    };
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.mark);
        const nlohmann::json page = tree(tab.mark);
        EXPECT_TRUE(shows(tab.mark, tab.screen)) << page.dump(1);
        EXPECT_FALSE(shows(tab.mark, "PackageLayer"));
        EXPECT_EQ(bagCountOf(page, tab.rowClass), tab.rows);
        if (tab.facts) {
            EXPECT_TRUE(shows(tab.mark, "ZTLabelTTF", tab.facts));
        }
        const auto asked = requestsOf(tab.path);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0]["params"].value("page", ""), "1");
        EXPECT_EQ(asked[0]["params"].value("pages", ""), "0");
    }
    EXPECT_FALSE(requestsOf("item/list")[0]["params"].contains("rows")) << "the items list sends no rows";
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, BagRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
