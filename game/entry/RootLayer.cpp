#include "game/entry/RootLayer.h"

#include <optional>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/AdventureLayer.h"
#include "game/adventure/AssistingFriendLayer.h"
#include "game/adventure/PvpListLayer.h"
#include "game/adventure/PvpTeamLayer.h"
#include "game/adventure/SalaryLayer.h"
#include "game/adventure/TrialActivityLayer.h"
#include "game/adventure/TrialActivitySubLayer.h"
#include "game/adventure/TrialLayer.h"
#include "game/adventure/TrialSubLayer.h"
#include "game/cards/HeroLayer.h"
#include "game/cards/LineUpLayer.h"
#include "game/cards/SelectItemCard.h"
#include "game/cards/SelectRoleCard.h"
#include "game/cultivation/BagItemPage.h"
#include "game/cultivation/EvolveLayer.h"
#include "game/cultivation/ItemLayer.h"
#include "game/cultivation/PackageLayer.h"
#include "game/cultivation/SaleLayer.h"
#include "game/cultivation/SoulLayer.h"
#include "game/cultivation/StrengthenLayer.h"
#include "game/cultivation/UpgradeLayer.h"
#include "game/cultivation/ZeroLayer.h"
#include "game/entry/MainLayer.h"
#include "game/entry/SpriteManager.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/NotBuiltLayer.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"
#include "game/social/EnemyLayer.h"
#include "game/social/FriendAddLayer.h"
#include "game/social/FriendLayer.h"
#include "game/social/HelpBindingLayer.h"
#include "game/social/HelpCardsLayer.h"
#include "game/social/HelpCardsSubLayer.h"
#include "game/social/HelpItemsLayer.h"
#include "game/social/HelpMainLayer.h"
#include "game/social/HelpSettingLayer.h"
#include "game/social/HelpWeaponsLayer.h"
#include "game/social/HelpZhenFasLayer.h"
#include "game/social/MessageLayer.h"
#include "game/social/ShopBuyLayer.h"
#include "game/social/ShopDealLayer.h"
#include "game/social/ShopItemsLayer.h"
#include "game/social/ShopLayer.h"
#include "platform/log/Log.h"

namespace {

using Row = RootLayer::ScreenRow;
constexpr auto kShown = RootLayer::InfoLine::Shown;
constexpr auto kHide = RootLayer::InfoLine::Hidden;
constexpr int kSame = RootLayer::kUnchanged;
constexpr bool kClear = true;
constexpr bool kKeep = false;

constexpr auto kNoRelease = RootLayer::Release::None;
// A bottom-bar tab: other screens' art goes, this row's stays.
constexpr auto kTab = RootLayer::Release::OthersArt;

using Art = RootLayer::ScreenArt;
using Names = std::vector<std::string>;

// The camp sheets the lists, the PvP and friend tabs, adventure and the shop show cards with.
const Names kCampSheets = {"RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist"};

Names with(Names names, const Names& more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// ---- Home, trials, PvP, adventure

// Home: its own sheet, the strip's small card frames, the notice it opens, the falling petals.
const Art kHomeArt = {
    .sheets = {"MainLayer_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "Notice_Sheet.plist"},
    .animations = {"Petal.plist"},
};
const Art kTrialArt = {
    .sheets = with({"PveLineUpSprite_PveLineUpSheet.plist", "TitleSprite_Sheet.plist", "TrialSprite_Sheet.plist"},
                   kCampSheets),
    .animations = {},
};
// The stage list: its rows' sheet, the drops' icon frames and item icons.
const Art kTrialSubArt = {
    .sheets = {"TrialSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "ItemsSprite_Sheet.plist"},
    .animations = {},
};
ZTLayer* trialLayer() { return TrialLayer::layer(); }
ZTLayer* trialSubLayer() { return TrialSubLayer::layer(); }
// The friend list draws with what the PvP list draws with (the friends' tab
// bar and panel load the friend sheet themselves).
const Art kPvpArt = {
    .sheets = with({"PvpListSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist", "List_Sheet.plist",
                    "BSICardFrameSprite_Sheet.plist", "HeroList_Sheet.plist"},
                   kCampSheets),
    .animations = {},
};
// The PvP team page: the PvP header, the team frame of home, the small cards of the team.
const Art kPvpTeamArt = {
    .sheets = {"PvpListSprite_Sheet.plist", "List_Sheet.plist", "MainLayer_Sheet.plist",
               "BSICardFrameSprite_Sheet.plist"},
    .animations = {},
};
// The salary exchange: the PvP header, its rows' background and frames, the reward icons.
const Art kSalaryArt = {
    .sheets = {"PvpListSprite_Sheet.plist", "List_Sheet.plist", "TaskSprite_Sheet.plist", "ItemsSprite_Sheet.plist",
               "BSICardFrameSprite_Sheet.plist"},
    .animations = {},
};
const Art kAdventureArt = {
    .sheets = with({"Adventure_Sheet.plist", "CallingFire_Sheet.plist", "CallingMan_Sheet.plist", "Calling_Sheet.plist",
                    "FisherMan_Sheet.plist", "FisherWater_Sheet.plist", "Fisher_Sheet.plist", "NvwaCome_Sheet.plist",
                    "Nvwa_Sheet.plist", "TaskSprite_Sheet.plist", "Reborn_Sheet.plist"},
                   kCampSheets),
    .animations = {"CallingFire.plist", "CallingMan.plist", "FishMan.plist", "FishWater.plist", "NvwaCome.plist",
                   "RebornAmazing.plist", "RebornBtnDo.plist", "RebornBtnPsychic.plist", "RebornMan.plist",
                   "RebornSweat.plist"},
};
// The assisting-friend picker: the list and title sheets, and the card frames and
// job icons of the candidates' rows.
const Art kAssistingFriendArt = {
    .sheets = {"List_Sheet.plist", "TitleSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "MCardFrameSprite_Sheet.plist"},
    .animations = {},
};

// ---- Shop, lotteries, recharge

// The shop's bottom-bar tab keeps the lottery's art (both reveals) with the tab bar's; the card lottery
// draws its prices and cards from the tip and middle-card sheets too.
const Art kShopArt = {
    .sheets = with({"LotteryBGLight_Sheet1.plist", "LotteryBGLight_Sheet2.plist", "LotteryBadBook_Sheet.plist",
                    "LotteryBook_Sheet.plist", "LotteryLight_Sheet1.plist", "LotteryLight_Sheet2.plist",
                    "LotteryRedBox_Sheet.plist", "LotteryYellowBox_Sheet.plist", "Shop_Sheet.plist"},
                   with(kCampSheets, {"List_Sheet.plist", "Bag_Sheet.plist", "Tip_Sheet.plist",
                                      "MCardFrameSprite_Sheet.plist"})),
    .animations = {"LotteryBGLight.plist", "LotteryBGLight2.plist", "LotteryBadBook.plist", "LotteryBook.plist",
                   "LotteryLight.plist", "LotteryLight2.plist", "LotteryRedBox.plist", "LotteryYellowBox.plist",
                   "ShopVipBtnWait.plist"},
};
// What every other shop page draws with: the tab bar's and the rows' sheets.
const Names kShopPageSheets = {"Shop_Sheet.plist", "List_Sheet.plist", "Bag_Sheet.plist", "ItemsSprite_Sheet.plist"};
// The item shop: its goods rows and the box reveal.
const Art kShopItemsArt = {
    .sheets = with(kShopPageSheets,
                   {"LotteryRedBox_Sheet.plist", "LotteryYellowBox_Sheet.plist", "BSICardFrameSprite_Sheet.plist"}),
    .animations = {"ShopVipBtnWait.plist", "LotteryRedBox.plist", "LotteryYellowBox.plist"},
};
const Art kShopDealArt = {
    .sheets = with(kShopPageSheets, {"Tip_Sheet.plist"}),
    .animations = {"ShopVipBtnWait.plist"},
};
// The recharge page: its VIP privilege list draws with the tip panel's close button and dimmer.
const Art kShopBuyArt = {
    .sheets = with(kShopPageSheets, {"Tip_Sheet.plist", "TipTitle_Sheet.plist"}),
    .animations = {"ShopVipBtnWait.plist"},
};

// ---- Friends, enemies, mail

// The requests, search results and enemies draw with what the friend list
// draws with: the rows, the small cards and camp marks on them, the tab bar.
const Art kFriendPagesArt = {
    .sheets = with({"Friend_Sheet.plist", "List_Sheet.plist", "HeroList_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
                    "PvpListSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist"},
                   kCampSheets),
    .animations = {},
};
// The mailbox by tab: its rows and tab bar with its figures strip (the
// composer loads its own sheets).
const Art kMessageArt = {
    .sheets = {"List_Sheet.plist", "Message_Sheet.plist", "HeroList_Sheet.plist"},
    .animations = {},
};

// ---- Cards, cultivation, bag

// The barracks: its tab bar and rows, the small cards on them, the sort pop-up.
const Art kBarracksArt = {
    .sheets = {"List_Sheet.plist", "HeroList_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "Filter_Sheet.plist"},
    .animations = {},
};
// Sale, dissolve and souls: the rows, the card icons on them, the tab bar and its sort pop-up.
const Art kSaleArt = {
    .sheets = {"List_Sheet.plist", "HeroList_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "MCardFrameSprite_Sheet.plist", "Filter_Sheet.plist"},
    .animations = {},
};
// The item picker: its rows and title bar, the icons on the rows.
const Art kItemPickerArt = {
    .sheets = {"List_Sheet.plist", "TitleSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "ItemsSprite_Sheet.plist"},
    .animations = {},
};
// The card picker: its rows and title bar, the small and mini cards on them, the sort pop-up.
const Art kPickerArt = {
    .sheets = {"List_Sheet.plist", "TitleSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "MCardFrameSprite_Sheet.plist", "Filter_Sheet.plist"},
    .animations = {},
};
// Level-up, evolution and strengthening: the cultivation sheet, the line-up's
// frames, the effects and the cards.
const Names kCultivationSheets = {"HeroUpgradeSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist",
                                  "LevelUpEffect_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
                                  "MCardFrameSprite_Sheet.plist"};
const Names kLevelUpEffects = {"LevelUpEffectA.plist", "LevelUpEffectB.plist", "LevelUpLights.plist"};
const Art kUpgradeArt = {.sheets = kCultivationSheets, .animations = kLevelUpEffects};
// Evolution: the materials' item icons and the tip panel of its result too.
const Art kEvolveArt = {
    .sheets = with(kCultivationSheets, {"ItemsSprite_Sheet.plist", "Tip_Sheet.plist", "TipTitle_Sheet.plist"}),
    .animations = {"LevelUpEffectA.plist", "LevelUpLights.plist"},
};
// Skills show as item icons.
const Art kSkillStrengthenArt = {
    .sheets = with(kCultivationSheets, {"ItemsSprite_Sheet.plist"}),
    .animations = kLevelUpEffects,
};
// The bag pages: the tab bar (its page strip and sort button are the
// barracks'), the rows with their icons, the sort pop-up and the item detail
// pop-up.
const Art kBagArt = {
    .sheets = {"List_Sheet.plist", "Bag_Sheet.plist", "HeroList_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "ItemsSprite_Sheet.plist", "Filter_Sheet.plist", "MCardFrameSprite_Sheet.plist",
               "CommonBar_Sheet.plist", "ItemIntro_Sheet.plist", "BigCard_Sheet.plist"},
    .animations = {},
};

// ---- Help

const Art kHelpArt = {.sheets = {"Help_Sheet.plist"}, .animations = {}};
// The albums' small cards.
const Art kHelpGridArt = {.sheets = {"Help_Sheet.plist", "BSICardFrameSprite_Sheet.plist"}, .animations = {}};

// The screen names, the first matching row from the top applies. Each row
// names the factory of its screen and the art the screen draws from (its init
// loads none); a row whose factory is null has no screen, and the switch
// shows NotBuiltLayer with its name.
// The six bottom-bar tabs come first; only they release other screens' art.
const std::vector<Row> kRows = {
    // name, factory, info line, art released, gameMode, gameSubMode, caches, art
    {"MainLayer", [] () -> ZTLayer* { return MainLayer::layer(); }, kShown, kTab, kSame, kSame, kClear, kHomeArt},
    {"TrialLayer", trialLayer, kShown, kTab, 0, 0, kClear, kTrialArt},
    {"PvpListLayer", [] () -> ZTLayer* { return PvpListLayer::layer(); }, kShown, kTab, 4, 0, kClear, kPvpArt},
    {"AdventureLayer", [] () -> ZTLayer* { return AdventureLayer::layer(); }, kHide, kTab, kSame, kSame, kClear,
     kAdventureArt},
    {"FriendLayer", [] () -> ZTLayer* { return FriendLayer::layer(); }, kShown, kTab, kSame, kSame, kClear, kPvpArt},
    {"ShopLayer", [] () -> ZTLayer* { return ShopLayer::layer(); }, kShown, kTab, kSame, kSame, kClear, kShopArt},
    // The trial lists by mode (TrialLayer layer reads the mode).
    {"returnTrialLayer", trialLayer, kShown, kNoRelease, kSame, kSame, kKeep, kTrialArt},
    {"normalTrialLayer", trialLayer, kShown, kNoRelease, 0, kSame, kKeep, kTrialArt},
    {"hardTrialLayer", trialLayer, kShown, kNoRelease, 1, kSame, kKeep, kTrialArt},
    {"TrialActivityLayer", [] () -> ZTLayer* { return TrialActivityLayer::layer(); }, kShown, kNoRelease, 2, kSame,
     kKeep, kTrialArt},
    {"towerTrialLayer", trialLayer, kShown, kNoRelease, 3, kSame, kKeep, kTrialArt},
    // The mailbox by tab.
    {"MessageLayer", [] () -> ZTLayer* { return MessageLayer::layerWithAll(); }, kShown, kNoRelease, kSame, kSame,
     kKeep, kMessageArt},
    {"MessageLayerWithSys", [] () -> ZTLayer* { return MessageLayer::layerWithSys(); }, kShown, kNoRelease, kSame,
     kSame, kKeep, kMessageArt},
    {"MessageLayerWithFight", [] () -> ZTLayer* { return MessageLayer::layerWithFight(); }, kShown, kNoRelease,
     kSame, kSame, kKeep, kMessageArt},
    {"MessageLayerWithFriend", [] () -> ZTLayer* { return MessageLayer::layerWithFriend(); }, kShown, kNoRelease,
     kSame, kSame, kKeep, kMessageArt},
    // Strengthening of treasures, formations and skills.
    {"StrengthenLayer", [] () -> ZTLayer* { return StrengthenLayer::layerWithWeapon(); }, kShown, kNoRelease, kSame,
     kSame, kKeep, kUpgradeArt},
    {"StrengthenLayerWithZhenfa", [] () -> ZTLayer* { return StrengthenLayer::layerWithZhenfa(); }, kShown,
     kNoRelease, kSame, kSame, kKeep, kUpgradeArt},
    {"StrengthenLayerWithSkill", [] () -> ZTLayer* { return StrengthenLayer::layerWithSkill(); }, kShown, kNoRelease,
     kSame, kSame, kKeep, kSkillStrengthenArt},
    // SelectRoleCard layerWith<Mode>.
    {"selectPveMaster", [] () -> ZTLayer* { return SelectRoleCard::layerWithPveMaster(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectPveSlave", [] () -> ZTLayer* { return SelectRoleCard::layerWithPveSlave(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectPvpMaster", [] () -> ZTLayer* { return SelectRoleCard::layerWithPvpMaster(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectPvpSlave", [] () -> ZTLayer* { return SelectRoleCard::layerWithPvpSlave(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectWithUpgrade", [] () -> ZTLayer* { return SelectRoleCard::layerWithUpgrade(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectWithForUpgrade", [] () -> ZTLayer* { return SelectRoleCard::layerWithForUpgrade(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kPickerArt},
    {"selectWithEvolve", [] () -> ZTLayer* { return SelectRoleCard::layerWithEvolve(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectWithEquipWeapon", [] () -> ZTLayer* { return SelectRoleCard::layerWithEquipWeapon(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kPickerArt},
    {"selectWithEquipZhenfa", [] () -> ZTLayer* { return SelectRoleCard::layerWithEquipZhenfa(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kPickerArt},
    // SelectItemCard layerWith<Mode>.
    {"selectItemWithWeapon", [] () -> ZTLayer* { return SelectItemCard::layerWithWeapon(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kItemPickerArt},
    {"selectItemWithOtherWeapon", [] () -> ZTLayer* { return SelectItemCard::layerWithOtherWeapon(); }, kHide,
     kNoRelease, kSame, kSame, kKeep, kItemPickerArt},
    {"selectItemWithZhenfa", [] () -> ZTLayer* { return SelectItemCard::layerWithZhenfa(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kItemPickerArt},
    {"selectItemWithOtherZhenfa", [] () -> ZTLayer* { return SelectItemCard::layerWithOtherZhenfa(); }, kHide,
     kNoRelease, kSame, kSame, kKeep, kItemPickerArt},
    {"selectItemWithSkill", [] () -> ZTLayer* { return SelectItemCard::layerWithSkill(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kItemPickerArt},
    {"selectItemWithOtherSkill", [] () -> ZTLayer* { return SelectItemCard::layerWithOtherSkill(); }, kHide,
     kNoRelease, kSame, kSame, kKeep, kItemPickerArt},
    // Screens of their class's name, layer, without the info line.
    {"TrialSubLayer", trialSubLayer, kHide, kNoRelease, kSame, kSame, kKeep, kTrialSubArt},
    {"TrialActivitySubLayer", [] () -> ZTLayer* { return TrialActivitySubLayer::layer(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kTrialSubArt},
    {"HelpMainLayer", [] () -> ZTLayer* { return HelpMainLayer::layer(); }, kHide, kNoRelease, kSame, kSame, kKeep,
     kHelpArt},
    {"HelpCardsLayer", [] () -> ZTLayer* { return HelpCardsLayer::layer(); }, kHide, kNoRelease, kSame, kSame, kKeep,
     kHelpArt},
    // The card album's small cards open the big card.
    {"HelpCardsSubLayer", [] () -> ZTLayer* { return HelpCardsSubLayer::layer(); }, kHide, kNoRelease, kSame, kSame,
     kKeep, {.sheets = with(kHelpGridArt.sheets, {"BigCard_Sheet.plist"}), .animations = {}}},
    {"HelpWeaponsLayer", [] () -> ZTLayer* { return HelpWeaponsLayer::layer(); }, kHide, kNoRelease, kSame, kSame,
     kKeep, kHelpGridArt},
    {"HelpZhenFasLayer", [] () -> ZTLayer* { return HelpZhenFasLayer::layer(); }, kHide, kNoRelease, kSame, kSame,
     kKeep, kHelpGridArt},
    // The item-set rows and their icons.
    {"HelpItemsLayer", [] () -> ZTLayer* { return HelpItemsLayer::layer(); }, kHide, kNoRelease, kSame, kSame, kKeep,
     {.sheets = {"Help_Sheet.plist", "List_Sheet.plist", "ItemsSprite_Sheet.plist"}, .animations = {}}},
    {"HelpSettingLayer", [] () -> ZTLayer* { return HelpSettingLayer::layer(); }, kHide, kNoRelease, kSame, kSame,
     kKeep, kHelpArt},
    {"HelpBindingLayer", [] () -> ZTLayer* { return HelpBindingLayer::layer(); }, kHide, kNoRelease, kSame, kSame,
     kKeep, {.sheets = {"Help_Sheet.plist", "PassPort_Sheet.plist"}, .animations = {}}},
    {"AssistingFriendLayer", [] () -> ZTLayer* { return AssistingFriendLayer::layer(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kAssistingFriendArt},
    // The line-up releases the art of the other screens itself, once the team is sent off.
    {"LineUpLayer", [] () -> ZTLayer* { return LineUpLayer::layer(); }, kHide, kNoRelease, kSame, kSame, kKeep,
     {.sheets = {"PveLineUpSprite_PveLineUpSheet.plist"}, .animations = {}}},
    // Screens of their class's name that clear the hand-over caches.
    {"HeroLayer", [] () -> ZTLayer* { return HeroLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kClear,
     kBarracksArt},
    {"SaleLayer", [] () -> ZTLayer* { return SaleLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kClear,
     kSaleArt},
    {"ZeroLayer", [] () -> ZTLayer* { return ZeroLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kClear,
     kSaleArt},
    {"SoulLayer", [] () -> ZTLayer* { return SoulLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kClear,
     kSaleArt},
    // Every other screen the game posts by its class's name.
    {"UpgradeLayer", [] () -> ZTLayer* { return UpgradeLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kUpgradeArt},
    {"EvolveLayer", [] () -> ZTLayer* { return EvolveLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kEvolveArt},
    {"PvpTeamLayer", [] () -> ZTLayer* { return PvpTeamLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kPvpTeamArt},
    {"WeaponLayer", [] () -> ZTLayer* { return WeaponLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kBagArt},
    {"ZhenfaLayer", [] () -> ZTLayer* { return ZhenfaLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kBagArt},
    {"PackageLayer", [] () -> ZTLayer* { return PackageLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kBagArt},
    {"SkillLayer", [] () -> ZTLayer* { return SkillLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kBagArt},
    {"ItemLayer", [] () -> ZTLayer* { return ItemLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kBagArt},
    {"EnemyLayer", [] () -> ZTLayer* { return EnemyLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kFriendPagesArt},
    {"FriendAddLayer", [] () -> ZTLayer* { return FriendAddLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kFriendPagesArt},
    {"SalaryLayer", [] () -> ZTLayer* { return SalaryLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kSalaryArt},
    {"ShopItemsLayer", [] () -> ZTLayer* { return ShopItemsLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kShopItemsArt},
    {"ShopDealLayer", [] () -> ZTLayer* { return ShopDealLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kShopDealArt},
    {"ShopBuyLayer", [] () -> ZTLayer* { return ShopBuyLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kShopBuyArt},
};

}  // namespace

const std::vector<RootLayer::ScreenRow>& RootLayer::screenTable() { return kRows; }

const RootLayer::ScreenRow* RootLayer::findScreen(const std::string& name) {
    for (const Row& row : kRows) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

std::vector<std::string> RootLayer::notBuiltScreens() {
    std::vector<std::string> names;
    for (const Row& row : kRows) {
        if (!row.build) names.emplace_back(row.name);
    }
    return names;
}

ZTScene* RootLayer::scene() {
    ZTScene* scene = ZTScene::node();
    if (RootLayer* layer = RootLayer::layer()) scene->addChild(layer);
    return scene;
}

RootLayer::~RootLayer() {
    if (observing_) ZTNotificationCenter::defaultCenter().removeObserver(this);
    KWUC* state = KWUC::sharedKWUC();
    if (state->rootLayer() == this) state->setRootLayer(nullptr);
}

bool RootLayer::init() {
    if (!ZTLayer::init()) return false;
    // The background and the bars draw from the shared sheets.
    loadArt({});

    setTouchEnabled(true);
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();

    KWUC* state = KWUC::sharedKWUC();
    state->setRootLayer(this);

    // 246 points from the bottom on both phone screens.
    ui::addSprite(this, kBackgroundFrame, CGPointMake(winSizeW_, winSizeH_ + 7 - winSizeHFix_));
    addBars();
    // Nothing is on the stack of a scene being built: the first screen comes at once.
    switchLayer(state->defaultLayer());
    HockMan::sharedHockMan()->load(this, this, HockMan::kRootScene, false);
    return true;
}

void RootLayer::addBars() {
    // The shell's bars attach here, bottom bar first, each at its own z order.
    ScreenServices::shared().loadBars(this);
}

void RootLayer::onEnter() {
    ZTNotificationCenter::defaultCenter().addObserver(this, ZT_SELECTOR(RootLayer, loadLayer), kLoadLayer);
    observing_ = true;
    ZTLayer::onEnter();
}

void RootLayer::onExit() {
    ZTNotificationCenter::defaultCenter().removeObserver(this, kLoadLayer);
    observing_ = false;
    ZTLayer::onExit();
}

void RootLayer::loadLayer(ZTNotification* notification) {
    if (notification) selfLoadLayer(notification->objectText());
}

void RootLayer::selfLoadLayer(std::string name) {
    const bool queued = pendingLayer_.has_value();
    pendingLayer_ = std::move(name);
    if (queued) return;
    ZTWeak<RootLayer> self(this);
    ZTDirector::sharedDirector()->runAtEndOfEvent([self] {
        if (Ref<RootLayer> root = self.lock()) root->applyPendingLayer();
    });
}

void RootLayer::applyPendingLayer() {
    if (!pendingLayer_) return;
    std::string name = std::move(*pendingLayer_);
    pendingLayer_.reset();
    switchLayer(std::move(name));
}

void RootLayer::switchLayer(std::string name) {
    if (!checkLayer(name)) return;
    removeLayer();
    ScreenServices::shared().clickSound();
    getLayer(name);
    addLayer();
}

bool RootLayer::loadArt(const ScreenArt& art) {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    const auto sheetReady = [frames](const std::string& sheet) {
        if (frames->loadedFilenames().count(sheet)) return true;
        frames->addSpriteFramesWithFile(sheet);
        if (frames->loadedFilenames().count(sheet)) return true;
        platform::log::gameLog.error("the sheet \"{}\" cannot be loaded", sheet);
        return false;
    };
    // An animation list is stored under its stem ("Petal.plist" holds "Petal").
    ZTAnimationCache* animations = ZTAnimationCache::sharedAnimationCache();
    const auto animationReady = [animations](const std::string& list) {
        const std::string name = list.substr(0, list.rfind('.'));
        if (animations->animationByName(name)) return true;
        animations->addAnimationsWithFile(list);
        if (animations->animationByName(name)) return true;
        platform::log::gameLog.error("the animation list \"{}\" cannot be loaded", list);
        return false;
    };
    bool ready = sheetReady(kCommonSheet) && sheetReady(kBarSheet);
    for (const std::string& sheet : art.sheets) ready = ready && sheetReady(sheet);
    for (const std::string& list : art.animations) ready = ready && animationReady(list);
    return ready;
}

bool RootLayer::loadArtOf(const std::string& name) {
    const ScreenRow* row = findScreen(name);
    return row && loadArt(row->art);
}

void RootLayer::showScreenAlert(ZTNode* layer) { ZTAlert::sharedZTAlert()->show(false, std::nullopt, layer, false); }

void RootLayer::showAlert() {
    ZTNode* on = KWUC::sharedKWUC()->rootLayer();
    showScreenAlert(on ? on : this);
}

bool RootLayer::checkLayer(const std::string& name) {
    const ScreenRow* row = findScreen(name);
    if (!row) {
        platform::log::gameLog.error("LOADLAYER: no screen is named \"{}\"", name);
        return false;
    }
    if (name == "PvpListLayer" && KWUC::sharedKWUC()->userLevel() <= kPvpGateLevel) {
        ZTNode* on = KWUC::sharedKWUC()->rootLayer();
        if (CloudTip* tip = CloudTip::load(on ? on : this, this)) tip->show(kPvpGateText);
        return false;
    }
    if (!loadArt(row->art)) {
        platform::log::gameLog.error("LOADLAYER: the art of \"{}\" cannot be loaded", name);
        showAlert();
        return false;
    }
    return true;
}

void RootLayer::removeLayer() {
    Ref<ZTLayer> screen(runLayer_.get());
    runLayer_ = nullptr;
    // At the end of an event no handler of the screen is on the stack: it can go at once.
    if (screen) screen->takeOffStage();
}

void RootLayer::getLayer(const std::string& name) {
    KWUC* state = KWUC::sharedKWUC();
    state->setRunningLayer(name);
    ScreenServices& services = ScreenServices::shared();
    services.hideInfoBar(false);
    const ScreenRow* row = findScreen(name);
    if (!row) return;
    if (row->info == InfoLine::Hidden) services.hideInfoBar(true);
    if (row->release == Release::OthersArt) SpriteManager::sharedSpriteManager()->releaseSpriteExcludeScreen(*row);
    if (row->gameMode != kUnchanged) state->setGameMode(row->gameMode);
    if (row->gameSubMode != kUnchanged) state->setGameSubMode(row->gameSubMode);
    if (row->clearCache) state->removeCache();
    ZTLayer* screen = row->build ? row->build() : NotBuiltLayer::layerWithName(name);
    runLayer_ = screen;
    if (!screen) {
        platform::log::gameLog.error("LOADLAYER: the screen \"{}\" could not be made", name);
        showAlert();
    }
}

void RootLayer::addLayer() {
    if (ZTLayer* screen = runLayer_.get()) addChild(screen);
}
