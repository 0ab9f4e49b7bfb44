#pragma once
// What the character-creation screens (camp choice, role choice) share: the
// look of their texts, each over a black outline of 1 point
// (ui::addOutlinedLabel). Their sheets come with the hand-over to camp choice
// (handOverArt in EntryScreens.h).

#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/render/textures/ZTTextTypes.h"
#include "game/foundation/ui/ScreenKit.h"

namespace regsel {

// The font and colour of the screens' texts.
inline constexpr const char* kFont = ui::kGameFont;
inline constexpr ztColor3B kTextColour{222, 218, 206};

// The screens' text in a box of the given size, aligned in it.
inline ui::TextStyle text(float size, CGSize box, ztHAlignment align) {
    return {.font = kFont, .size = size, .colour = kTextColour, .box = box, .align = align};
}

}  // namespace regsel
