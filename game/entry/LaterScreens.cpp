#include "game/entry/LaterScreens.h"

#include <vector>

// One block of includes and one block of entries per group of screens, so
// that each group grows in its own place.

// PvP: the team page, the feud log, the salary.

// Level-up, evolution, strengthening.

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

// Bag.

// Friends, enemies, mail.

// Help, settings, binding, the adventure hub and its events.

namespace {

const std::vector<LaterScreen> kLater = {
    // PvP: the team page, the feud log, the salary.

    // Level-up, evolution, strengthening.

    // Sale, dissolve, souls.
    {"SaleLayer", [] () -> ZTLayer* { return SaleLayer::layer(); }, kSaleArt},
    {"ZeroLayer", [] () -> ZTLayer* { return ZeroLayer::layer(); }, kSaleArt},
    {"SoulLayer", [] () -> ZTLayer* { return SoulLayer::layer(); }, kSaleArt},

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
