// The equip road as a player walks it, in one headless run of the client
// against the stand-in server, which keeps what the cards carry: from home
// into the bag's treasures, a treasure that no card carries opened and given
// to a card in the card picker; the same with a formation on the formations
// page; then the barracks. The bag pages after each change, the picker of the
// second change and the barracks' card list show the card carrying what it
// was given (and the formation it carried before coming off). The same run
// then pays a recharge and taps the shop's item tab the moment the paid toast
// shows: the tap opens the item shop (the wait overlay of the payment check,
// hidden by the toast, took it before). The scene trees, the calls and the
// screenshots are checked.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// The second row of a bag page has its icon here (the rows respond on their icon only).
const std::string kSecondRowIcon = "tap 55 276\n";

std::string equipScript() {
    std::string script = loginScript(false, false);
    script += "wait 0.5\n";
    script += "tapFrame MainBoxButton\nwait 1\n";
    script += "tapFrame BagNavWeaponOff\nwait 1\nmark treasures\nwait 0.1\n";
    script += kSecondRowIcon + "wait 0.4\nmark treasure-view\nwait 0.1\n";
    script += "tapFrame MViewButtonEquipOff\nwait 1.5\nmark treasure-picker\nwait 0.1\n";
    script += "tapText 昆仑力士\nwait 1.5\nmark treasure-given\nwait 0.1\n";
    script += "tapFrame BagNavZhenfaOff\nwait 1\nmark formations\nwait 0.1\n";
    script += kSecondRowIcon + "wait 0.4\nmark formation-view\nwait 0.1\n";
    script += "tapFrame MViewButtonEquipOff\nwait 1.5\nmark formation-picker\nwait 0.1\n";
    script += "tapText 昆仑力士\nwait 1.5\nmark formation-given\nwait 0.1\n";
    script += "tapFrame MainBottomCampOff\nwait 0.6\n";
    script += "tapFrame MainHeroButton\nwait 1.5\nmark barracks\nwait 0.1\n";
    // A recharge paid (the second pack, under the first-recharge banner), the item tab tapped with its toast.
    script += "tapFrame MainBottomShopOff\nwait 0.8\n";
    script += "tapFrame ShopNavBuy\nwait 1.5\nmark recharge\nwait 0.1\n";
    script += "tap 276 403\nwait 0.3\nmark paid-toast\n";
    script += "tapFrame ShopNavItems\nwait 1.5\nmark item-shop\nwait 0.1\n";
    return script;
}

class EquipRunTest : public ClientRunTest {
protected:
    // Whether the mark shows a node of the class that shows both texts inside it (a row and what it says).
    bool showsRow(const std::string& mark, const std::string& className, const std::string& text,
                  const std::string& also) const {
        return findNode(tree(mark), [&](const nlohmann::json& node) {
                   if (node.value("class", "") != className) return false;
                   const auto inside = [&node](const std::string& wanted) {
                       return findNode(node, [&](const nlohmann::json& inner) {
                                  return inner.value("visible", false) && inner.value("text", "") == wanted;
                              }) != nullptr;
                   };
                   return inside(text) && inside(also);
               }) != nullptr;
    }
};

TEST_F(EquipRunTest, TheEquipRoadThroughThePickerAndATabTappedAsTheRechargeToastShows) {
    prepare({});
    ASSERT_TRUE(server_.control({{"path", "kit/pay"}, {"mode", "ok"}}));
    const ClientRun result = run(equipScript());
    keepShots("equip-shots", "iphone4");
    ASSERT_EQ(result.status, 0) << result.output;

    using Keys = std::vector<nlohmann::json>;
    EXPECT_EQ(keysOf("weapon/change", {"card_id", "weapon_id"}),
              (Keys{{{"card_id", "10000503"}, {"weapon_id", "20002"}}}));
    EXPECT_EQ(keysOf("zhenfa/change", {"card_id", "zhenfa_id"}),
              (Keys{{{"card_id", "10000503"}, {"zhenfa_id", "30002"}}}));

    const std::string carrier = "装备于3★Lv4昆仑力士";
    const struct {
        const char* mark;
        const char* className;
        std::string text;  // "" for none
        std::string also;  // a second text the same node shows, "" for none
        bool shown;
    } checks[] = {
        {"treasures", "WeaponLayer", "", "", true},
        {"treasures", "ItemCardList", "打神鞭+1", carrier, false},
        {"treasure-view", "OtherCard", "打神鞭+1", "", true},
        {"treasure-picker", "SelectRoleCard", "", "", true},
        {"treasure-given", "WeaponLayer", "", "", true},
        {"treasure-given", "ItemCardList", "打神鞭+1", carrier, true},
        {"formations", "ItemCardList", "九曲黄河阵", carrier, true},
        {"formations", "ItemCardList", "九曲黄河阵+1", carrier, false},
        {"formation-view", "OtherCard", "九曲黄河阵+1", "", true},
        // The card list of the second picker already shows the treasure on its card.
        {"formation-picker", "RoleCardList", "昆仑力士", "打神鞭+1", true},
        {"formation-given", "ZhenfaLayer", "", "", true},
        {"formation-given", "ItemCardList", "九曲黄河阵+1", carrier, true},
        {"formation-given", "ItemCardList", "九曲黄河阵", carrier, false},
        {"barracks", "HeroLayer", "", "", true},
        {"barracks", "RoleCardList", "昆仑力士", "打神鞭+1", true},
        {"barracks", "RoleCardList", "昆仑力士", "九曲黄河阵+1", true},
        {"recharge", "ShopBuyLayer", "", "", true},
        {"paid-toast", "CloudTip", "充值成功啦!有了这些灵石,吾即将走向人生巅峰!", "", true},
        {"item-shop", "ShopItemsLayer", "", "", true},
        {"item-shop", "ShopBuyLayer", "", "", false},
    };
    for (const auto& check : checks) {
        SCOPED_TRACE(check.mark);
        const bool found = check.text.empty()   ? shows(check.mark, check.className)
                           : check.also.empty() ? showsIn(check.mark, check.className, check.text)
                                                : showsRow(check.mark, check.className, check.text, check.also);
        EXPECT_EQ(found, check.shown) << check.className << " " << check.text << " " << check.also << ": "
                                      << tree(check.mark).dump(1);
    }
    EXPECT_EQ(keysOf("api/qrckpay", {}).size(), 1u) << "the payment was checked once";
    expectNoSecret(result);
}

}  // namespace
