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

// Friends, enemies, mail.

// Help, settings, binding, the adventure hub and its events.

namespace {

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

    // Friends, enemies, mail.

    // Help, settings, binding, the adventure hub and its events.

};

}  // namespace

const LaterScreen* laterScreen(std::string_view name) {
    for (const LaterScreen& screen : kLater) {
        if (screen.name == name) return &screen;
    }
    return nullptr;
}
