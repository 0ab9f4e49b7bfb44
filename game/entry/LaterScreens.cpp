#include "game/entry/LaterScreens.h"

#include <vector>

// One block of includes and one block of entries per group of screens, so
// that each group grows in its own place.

// PvP: the team page, the feud log, the salary.
#include "game/adventure/PvpTeamLayer.h"

// Level-up, evolution, strengthening.

// Sale, dissolve, souls.

// Rebirth, soul calling.

// Shop, lotteries, recharge.

// Bag.

// Friends, enemies, mail.

// Help, settings, binding.
#include "game/social/HelpBindingLayer.h"
#include "game/social/HelpMainLayer.h"
#include "game/social/HelpSettingLayer.h"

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

    // Sale, dissolve, souls.

    // Rebirth, soul calling.

    // Shop, lotteries, recharge.

    // Bag.

    // Friends, enemies, mail.

    // Help, settings, binding.
    {"HelpMainLayer", [] () -> ZTLayer* { return HelpMainLayer::layer(); },
     {.sheets = {"Help_Sheet.plist"}, .animations = {}}},
    {"HelpSettingLayer", [] () -> ZTLayer* { return HelpSettingLayer::layer(); },
     {.sheets = {"Help_Sheet.plist"}, .animations = {}}},
    {"HelpBindingLayer", [] () -> ZTLayer* { return HelpBindingLayer::layer(); },
     {.sheets = {"Help_Sheet.plist", "PassPort_Sheet.plist"}, .animations = {}}},

    // Help, settings, binding, the adventure hub and its events.

};

}  // namespace

const LaterScreen* laterScreen(std::string_view name) {
    for (const LaterScreen& screen : kLater) {
        if (screen.name == name) return &screen;
    }
    return nullptr;
}
