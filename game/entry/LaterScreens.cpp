#include "game/entry/LaterScreens.h"

#include <string>
#include <vector>

// One block of includes and one block of entries per group of screens, so
// that each group grows in its own place.

// PvP: the team page, the feud log, the salary.
#include "game/adventure/PvpTeamLayer.h"

// Level-up, evolution, strengthening.
#include "game/cultivation/EvolveLayer.h"
#include "game/cultivation/StrengthenLayer.h"
#include "game/cultivation/UpgradeLayer.h"

// Sale, dissolve, souls.
#include "game/cultivation/SaleLayer.h"
#include "game/cultivation/SoulLayer.h"
#include "game/cultivation/ZeroLayer.h"
namespace {
// The rows, the card icons on them, the tab bar and its sort pop-up.
const RootLayer::ScreenArt kSaleArt = {
    .sheets = {"List_Sheet.plist", "HeroList_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "MCardFrameSprite_Sheet.plist", "Filter_Sheet.plist"},
    .animations = {},
};
}  // namespace

// Rebirth, soul calling.

// Shop, lotteries, recharge.
#include "game/social/ShopBuyLayer.h"
#include "game/social/ShopDealLayer.h"
#include "game/social/ShopItemsLayer.h"
#include "game/social/ShopLayer.h"

// Bag.
#include "game/cultivation/BagItemPage.h"
#include "game/cultivation/ItemLayer.h"
#include "game/cultivation/PackageLayer.h"

// Friends, enemies, mail.
#include "game/social/EnemyLayer.h"
#include "game/social/FriendAddLayer.h"
#include "game/social/FriendLayer.h"
namespace {
// The requests, search results and enemies draw with what the friend list
// draws with: the rows, the small cards and camp marks on them, the tab bar.
const RootLayer::ScreenArt kFriendPagesArt = {
    .sheets = {"Friend_Sheet.plist", "List_Sheet.plist", "HeroList_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "PvpListSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist", "RegSel_Sheet.plist",
               "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist"},
    .animations = {},
};
}  // namespace
#include "game/social/MessageLayer.h"

// Help, settings, binding.
#include "game/social/HelpBindingLayer.h"
#include "game/social/HelpCardsLayer.h"
#include "game/social/HelpCardsSubLayer.h"
#include "game/social/HelpItemsLayer.h"
#include "game/social/HelpMainLayer.h"
#include "game/social/HelpSettingLayer.h"
#include "game/social/HelpWeaponsLayer.h"
#include "game/social/HelpZhenFasLayer.h"

// Help, settings, binding, the adventure hub and its events.
#include "game/adventure/AdventureLayer.h"

namespace {

// Bag.
// The bag pages: the tab bar (its page strip and sort button are the
// barracks'), the rows with their icons, the sort pop-up and the item detail
// pop-up.
const RootLayer::ScreenArt kBagArt = {
    .sheets = {"List_Sheet.plist", "Bag_Sheet.plist", "HeroList_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "ItemsSprite_Sheet.plist", "Filter_Sheet.plist", "MCardFrameSprite_Sheet.plist",
               "CommonBar_Sheet.plist", "ItemIntro_Sheet.plist", "BigCard_Sheet.plist"},
    .animations = {},
};

// Shop, lotteries, recharge.
// What every shop page draws with: the tab bar's and the rows' sheets.
const std::vector<std::string> kShopPageSheets = {"Shop_Sheet.plist", "List_Sheet.plist", "Bag_Sheet.plist",
                                                  "ItemsSprite_Sheet.plist"};
std::vector<std::string> shopSheetsWith(std::vector<std::string> more) {
    more.insert(more.begin(), kShopPageSheets.begin(), kShopPageSheets.end());
    return more;
}

const std::vector<LaterScreen> kLater = {
    // PvP: the team page, the feud log, the salary.
    // The team page: the PvP header, the team frame of home, the small cards of the team.
    {"PvpTeamLayer", [] () -> ZTLayer* { return PvpTeamLayer::layer(); },
     {.sheets = {"PvpListSprite_Sheet.plist", "List_Sheet.plist", "MainLayer_Sheet.plist",
                 "BSICardFrameSprite_Sheet.plist"},
      .animations = {}}},

    // Level-up, evolution, strengthening.
    {"UpgradeLayer", [] () -> ZTLayer* { return UpgradeLayer::layer(); },
     {.sheets = {"HeroUpgradeSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist", "LevelUpEffect_Sheet.plist",
                 "BSICardFrameSprite_Sheet.plist", "MCardFrameSprite_Sheet.plist"},
      .animations = {"LevelUpEffectA.plist", "LevelUpEffectB.plist", "LevelUpLights.plist"}}},
    {"EvolveLayer", [] () -> ZTLayer* { return EvolveLayer::layer(); },
     {.sheets = {"HeroUpgradeSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist", "LevelUpEffect_Sheet.plist",
                 "BSICardFrameSprite_Sheet.plist", "MCardFrameSprite_Sheet.plist", "ItemsSprite_Sheet.plist",
                 "Tip_Sheet.plist", "TipTitle_Sheet.plist"},
      .animations = {"LevelUpEffectA.plist", "LevelUpLights.plist"}}},
    {"StrengthenLayer", [] () -> ZTLayer* { return StrengthenLayer::layerWithWeapon(); },
     {.sheets = {"HeroUpgradeSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist", "LevelUpEffect_Sheet.plist",
                 "BSICardFrameSprite_Sheet.plist", "MCardFrameSprite_Sheet.plist"},
      .animations = {"LevelUpEffectA.plist", "LevelUpEffectB.plist", "LevelUpLights.plist"}}},
    {"StrengthenLayerWithZhenfa", [] () -> ZTLayer* { return StrengthenLayer::layerWithZhenfa(); },
     {.sheets = {"HeroUpgradeSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist", "LevelUpEffect_Sheet.plist",
                 "BSICardFrameSprite_Sheet.plist", "MCardFrameSprite_Sheet.plist"},
      .animations = {"LevelUpEffectA.plist", "LevelUpEffectB.plist", "LevelUpLights.plist"}}},
    {"StrengthenLayerWithSkill", [] () -> ZTLayer* { return StrengthenLayer::layerWithSkill(); },
     {.sheets = {"HeroUpgradeSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist", "LevelUpEffect_Sheet.plist",
                 "BSICardFrameSprite_Sheet.plist", "MCardFrameSprite_Sheet.plist", "ItemsSprite_Sheet.plist"},
      .animations = {"LevelUpEffectA.plist", "LevelUpEffectB.plist", "LevelUpLights.plist"}}},

    // Sale, dissolve, souls.
    {"SaleLayer", [] () -> ZTLayer* { return SaleLayer::layer(); }, kSaleArt},
    {"ZeroLayer", [] () -> ZTLayer* { return ZeroLayer::layer(); }, kSaleArt},
    {"SoulLayer", [] () -> ZTLayer* { return SoulLayer::layer(); }, kSaleArt},

    // Rebirth, soul calling.

    // Shop, lotteries, recharge.
    // The shop's bottom-bar tab keeps the lottery's art (both reveals) with the tab bar's; the card lottery
    // draws its prices and cards from the tip and middle-card sheets too.
    {"ShopLayer", [] () -> ZTLayer* { return ShopLayer::layer(); },
     {.sheets = {"LotteryBGLight_Sheet1.plist", "LotteryBGLight_Sheet2.plist", "LotteryBadBook_Sheet.plist",
                 "LotteryBook_Sheet.plist", "LotteryLight_Sheet1.plist", "LotteryLight_Sheet2.plist",
                 "LotteryRedBox_Sheet.plist", "LotteryYellowBox_Sheet.plist", "Shop_Sheet.plist", "RegSel_Sheet.plist",
                 "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist", "List_Sheet.plist", "Bag_Sheet.plist",
                 "Tip_Sheet.plist", "MCardFrameSprite_Sheet.plist"},
      .animations = {"LotteryBGLight.plist", "LotteryBGLight2.plist", "LotteryBadBook.plist", "LotteryBook.plist",
                     "LotteryLight.plist", "LotteryLight2.plist", "LotteryRedBox.plist", "LotteryYellowBox.plist",
                     "ShopVipBtnWait.plist"}}},
    {"ShopItemsLayer", [] () -> ZTLayer* { return ShopItemsLayer::layer(); },
     {.sheets = shopSheetsWith({"LotteryRedBox_Sheet.plist", "LotteryYellowBox_Sheet.plist",
                                "BSICardFrameSprite_Sheet.plist"}),
      .animations = {"ShopVipBtnWait.plist", "LotteryRedBox.plist", "LotteryYellowBox.plist"}}},
    {"ShopDealLayer", [] () -> ZTLayer* { return ShopDealLayer::layer(); },
     {.sheets = shopSheetsWith({"Tip_Sheet.plist"}), .animations = {"ShopVipBtnWait.plist"}}},
    // The recharge page: its VIP privilege list draws with the tip panel's close button and dimmer.
    {"ShopBuyLayer", [] () -> ZTLayer* { return ShopBuyLayer::layer(); },
     {.sheets = shopSheetsWith({"Tip_Sheet.plist", "TipTitle_Sheet.plist"}), .animations = {"ShopVipBtnWait.plist"}}},

    // Bag.
    {"PackageLayer", [] () -> ZTLayer* { return PackageLayer::layer(); }, kBagArt},
    {"WeaponLayer", [] () -> ZTLayer* { return WeaponLayer::layer(); }, kBagArt},
    {"ZhenfaLayer", [] () -> ZTLayer* { return ZhenfaLayer::layer(); }, kBagArt},
    {"SkillLayer", [] () -> ZTLayer* { return SkillLayer::layer(); }, kBagArt},
    {"ItemLayer", [] () -> ZTLayer* { return ItemLayer::layer(); }, kBagArt},

    // Friends, enemies, mail.
    // The friend list (its art is the row's: the tab bar and panel load the friend sheet themselves).
    {"FriendLayer", [] () -> ZTLayer* { return FriendLayer::layer(); }, {}},
    {"EnemyLayer", [] () -> ZTLayer* { return EnemyLayer::layer(); }, kFriendPagesArt},
    {"FriendAddLayer", [] () -> ZTLayer* { return FriendAddLayer::layer(); }, kFriendPagesArt},
    // The mailbox by tab: its rows and tab bar with its figures strip (the
    // composer loads its own sheets).
    {"MessageLayer", [] () -> ZTLayer* { return MessageLayer::layerWithAll(); },
     {.sheets = {"List_Sheet.plist", "Message_Sheet.plist", "HeroList_Sheet.plist"}, .animations = {}}},
    {"MessageLayerWithSys", [] () -> ZTLayer* { return MessageLayer::layerWithSys(); },
     {.sheets = {"List_Sheet.plist", "Message_Sheet.plist", "HeroList_Sheet.plist"}, .animations = {}}},
    {"MessageLayerWithFight", [] () -> ZTLayer* { return MessageLayer::layerWithFight(); },
     {.sheets = {"List_Sheet.plist", "Message_Sheet.plist", "HeroList_Sheet.plist"}, .animations = {}}},
    {"MessageLayerWithFriend", [] () -> ZTLayer* { return MessageLayer::layerWithFriend(); },
     {.sheets = {"List_Sheet.plist", "Message_Sheet.plist", "HeroList_Sheet.plist"}, .animations = {}}},

    // Help, settings, binding.
    {"HelpMainLayer", [] () -> ZTLayer* { return HelpMainLayer::layer(); },
     {.sheets = {"Help_Sheet.plist"}, .animations = {}}},
    {"HelpSettingLayer", [] () -> ZTLayer* { return HelpSettingLayer::layer(); },
     {.sheets = {"Help_Sheet.plist"}, .animations = {}}},
    {"HelpBindingLayer", [] () -> ZTLayer* { return HelpBindingLayer::layer(); },
     {.sheets = {"Help_Sheet.plist", "PassPort_Sheet.plist"}, .animations = {}}},
    // The albums: the small cards (and the card album's detail pop-up), the item-set rows.
    {"HelpCardsLayer", [] () -> ZTLayer* { return HelpCardsLayer::layer(); },
     {.sheets = {"Help_Sheet.plist"}, .animations = {}}},
    {"HelpCardsSubLayer", [] () -> ZTLayer* { return HelpCardsSubLayer::layer(); },
     {.sheets = {"Help_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "BigCard_Sheet.plist"}, .animations = {}}},
    {"HelpWeaponsLayer", [] () -> ZTLayer* { return HelpWeaponsLayer::layer(); },
     {.sheets = {"Help_Sheet.plist", "BSICardFrameSprite_Sheet.plist"}, .animations = {}}},
    {"HelpZhenFasLayer", [] () -> ZTLayer* { return HelpZhenFasLayer::layer(); },
     {.sheets = {"Help_Sheet.plist", "BSICardFrameSprite_Sheet.plist"}, .animations = {}}},
    {"HelpItemsLayer", [] () -> ZTLayer* { return HelpItemsLayer::layer(); },
     {.sheets = {"Help_Sheet.plist", "List_Sheet.plist", "ItemsSprite_Sheet.plist"}, .animations = {}}},

    // Help, settings, binding, the adventure hub and its events.
    {"AdventureLayer", [] () -> ZTLayer* { return AdventureLayer::layer(); }},
};

}  // namespace

const LaterScreen* laterScreen(std::string_view name) {
    for (const LaterScreen& screen : kLater) {
        if (screen.name == name) return &screen;
    }
    return nullptr;
}
