// Selling, dissolving and summoning as a player does it, in one headless run
// of the client per phone screen against the stand-in server: home, the
// barracks, its sale tab (the automatic selection and one card ticked by
// hand, sold from the bottom tool bar), the dissolve tab (a card dissolved
// into essence) and the soul tab (essence first ticked, a card summoned). The
// scene tree at each mark, the calls and the screenshots are checked; the
// screenshots are kept for a person.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string saleRunScript() {
    std::string script = loginScript(false, false);
    script += "wait 1\n";
    script += "tapFrame MainHeroButton\nwait 1\n";
    script += "tapFrame HeroNavButtonSaleOff\nwait 0.1\nmark sale-sliding\nwait 0.9\nmark sale\n";
    // The wait overlay stays 0.6 s after a reply and takes every touch meanwhile.
    script += "tapFrame ButtonFilterOff\nwait 1.2\n";
    script += "tapText 南宫适\nwait 0.5\nmark ticked\nwait 0.1\n";
    script += "tapFrame SelectCardToolBarButtonOff\nwait 1.2\nmark sold\nwait 0.1\n";
    script += "tapFrame ConfirmButtonOff\nwait 1.5\nmark sale-after\nwait 0.1\n";
    script += "tapFrame HeroNavButtonZeroOff\nwait 1\nmark zero\nwait 0.1\n";
    script += "tapFrame ButtonZeroOff\nwait 1.2\nmark dissolved\nwait 0.1\n";
    script += "tapFrame ConfirmButtonOff\nwait 1.5\nmark zero-after\nwait 0.1\n";
    script += "tapFrame HeroNavButtonSoulOff\nwait 1\nmark soul\nwait 0.1\n";
    script += "tapFrame SelectCardItemCheckBoxEmpty\nwait 0.3\n";
    script += "tapFrame SoulButtonOff\nwait 1.2\nmark summoned\nwait 0.1\n";
    script += "tapFrame ConfirmButtonOff\nwait 1.5\nmark soul-after\n";
    return script;
}

int saleRunCount(const nlohmann::json& node, const std::string& className) {
    int n = node.value("class", "") == className ? 1 : 0;
    for (const char* key : {"outScene", "inScene"}) {
        if (node.contains(key)) n += saleRunCount(node[key], className);
    }
    if (node.contains("children")) {
        for (const nlohmann::json& child : node["children"]) n += saleRunCount(child, className);
    }
    return n;
}

class SaleRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SaleRunTest, FromTheBarracksASaleADissolveAndASummon) {
    const std::string device = GetParam();
    prepare({});
    const ClientRun result = run(saleRunScript(), device);
    ASSERT_EQ(result.status, 0) << result.output;
    keepShots("sale-shots", device);

    // The sale page: the cards outside the teams, in rows with prices.
    EXPECT_TRUE(shows("sale", "SaleLayer")) << tree("sale").dump(1);
    EXPECT_FALSE(shows("sale", "NotBuiltLayer"));
    EXPECT_EQ(saleRunCount(tree("sale"), "RoleCardList"), 5);
    EXPECT_TRUE(shows("sale", "ZTLabelTTF", "页码: 1/2"));
    EXPECT_TRUE(shows("sale", "ZTLabelTTF", "杨戬"));
    EXPECT_FALSE(shows("sale", "ZTLabelTTF", "青锋剑客")) << "a team card is not offered";

    // Four cards of the server's choice and one by hand: the tool bar counts five.
    EXPECT_TRUE(shows("ticked", "BottomToolsBar"));
    EXPECT_TRUE(showsIn("ticked", "BottomToolsBar", "5"));
    const auto sales = keysOf("card/sale", {"sale"});
    ASSERT_EQ(sales.size(), 1u) << result.output;
    EXPECT_EQ(sales[0]["sale"], "10000506,10000507,10000509,10000510,10000508,");
    ASSERT_EQ(requestsOf("card/selectsale").size(), 1u);
    EXPECT_TRUE(shows("sold", "ZTLabelTTF", "出售成功!获得767银两!")) << tree("sold").dump(1);
    EXPECT_TRUE(shows("sale-after", "SaleLayer"));
    EXPECT_FALSE(shows("sale-after", "BottomToolsBar")) << "closed with the alert";
    EXPECT_EQ(saleRunCount(tree("sale-after"), "RoleCardList"), 4) << "the sold cards left";
    EXPECT_TRUE(shows("sale-after", "ZTLabelTTF", "12767")) << "the silver in the top bar";

    // The dissolve page: the two cards left that give essence; the last one dissolved.
    EXPECT_TRUE(shows("zero", "ZeroLayer"));
    EXPECT_EQ(saleRunCount(tree("zero"), "RoleCardList"), 2);
    EXPECT_TRUE(shows("zero", "ZTLabelTTF", "可获得精元：30"));
    const auto splits = keysOf("blocks/split", {"split"});
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(splits[0]["split"], "10000505");
    EXPECT_TRUE(shows("dissolved", "ZTLabelTTF", "归元成功!获得30魂魄!"));
    EXPECT_EQ(saleRunCount(tree("zero-after"), "RoleCardList"), 1);

    // The soul page with 30 essence: three complete cards; the last summoned with essence first.
    EXPECT_TRUE(shows("soul", "SoulLayer"));
    EXPECT_EQ(saleRunCount(tree("soul"), "RoleCardList"), 5);
    EXPECT_TRUE(shows("soul", "ZTLabelTTF", "魂魄：45/60"));
    const auto unites = keysOf("blocks/unite", {"unite", "type"});
    ASSERT_EQ(unites.size(), 1u) << result.output;
    EXPECT_EQ(unites[0], (nlohmann::json{{"unite", "203"}, {"type", "1"}}));
    EXPECT_TRUE(shows("summoned", "ZTLabelTTF", "召唤成功!"));
    EXPECT_TRUE(shows("soul-after", "ZTLabelTTF", "魂魄：20/60")) << "40 souls and 20 essence spent";
    EXPECT_TRUE(shows("soul-after", "ZTLabelTTF", "10")) << "the essence left";
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, SaleRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
