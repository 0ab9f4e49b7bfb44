#include "game/entry/LaterScreens.h"

#include <vector>

// One block of includes and one block of entries per group of screens, so
// that each group grows in its own place.

// PvP: the team page, the feud log, the salary.
#include "game/adventure/PvpTeamLayer.h"

// Level-up, evolution, strengthening.
#include "game/cultivation/EvolveLayer.h"
#include "game/cultivation/UpgradeLayer.h"

// Sale, dissolve, souls.

// Rebirth, soul calling.

// Shop, lotteries, recharge.

// Bag.
#include "game/cultivation/BagItemPage.h"
#include "game/cultivation/ItemLayer.h"
#include "game/cultivation/PackageLayer.h"

// Friends, enemies, mail.
#include "game/social/FriendLayer.h"

// Help, settings, binding, the adventure hub and its events.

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

    // Sale, dissolve, souls.

    // Rebirth, soul calling.

    // Shop, lotteries, recharge.

    // Bag.
    {"PackageLayer", [] () -> ZTLayer* { return PackageLayer::layer(); }, kBagArt},
    {"WeaponLayer", [] () -> ZTLayer* { return WeaponLayer::layer(); }, kBagArt},
    {"ZhenfaLayer", [] () -> ZTLayer* { return ZhenfaLayer::layer(); }, kBagArt},
    {"SkillLayer", [] () -> ZTLayer* { return SkillLayer::layer(); }, kBagArt},
    {"ItemLayer", [] () -> ZTLayer* { return ItemLayer::layer(); }, kBagArt},

    // Friends, enemies, mail.
    // The friend list (its art is the row's: the tab bar and panel load the friend sheet themselves).
    {"FriendLayer", [] () -> ZTLayer* { return FriendLayer::layer(); }, {}},

    // Help, settings, binding, the adventure hub and its events.

};

}  // namespace

const LaterScreen* laterScreen(std::string_view name) {
    for (const LaterScreen& screen : kLater) {
        if (screen.name == name) return &screen;
    }
    return nullptr;
}
