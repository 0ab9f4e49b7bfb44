#pragma once

#include <string_view>

#include "game/entry/RootLayer.h"

// The factories of the screens of the cultivation, social and later adventure
// and battle screens, by the screen table's name. The table's row of such a
// screen says "not built" (kNotBuilt) and keeps its switch rules; its factory,
// and its art when the row names none, come from here.
struct LaterScreen {
    std::string_view name;
    RootLayer::ScreenFactory build;
    RootLayer::ScreenArt art = {};
};

// The entry of the name; null when it has none.
const LaterScreen* laterScreen(std::string_view name);
