#include "game/entry/LaterScreens.h"

#include <vector>

// One block of includes and one block of entries per group of screens, so
// that each group grows in its own place.

// PvP: the team page, the feud log, the salary.

// Level-up, evolution, strengthening.

// Sale, dissolve, souls.

// Rebirth, soul calling.

// Shop, lotteries, recharge.

// Bag.

// Friends, enemies, mail.

// Help, settings, binding, the adventure hub and its events.
#include "game/adventure/AdventureLayer.h"

namespace {

const std::vector<LaterScreen> kLater = {
    // PvP: the team page, the feud log, the salary.

    // Level-up, evolution, strengthening.

    // Sale, dissolve, souls.

    // Rebirth, soul calling.

    // Shop, lotteries, recharge.

    // Bag.

    // Friends, enemies, mail.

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
