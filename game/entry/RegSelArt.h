#pragma once
// What the character-creation screens (camp choice, role choice) share: the
// frame buttons of their menus and the outlined labels. Their sheets come with
// the hand-over to camp choice (handOverArt in EntryScreens.h).

#include <string>

#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/textures/ZTTextTypes.h"

class ZTMenu;
class ZTNode;
class ZTLabelTTF;
class ZTSprite;

namespace regsel {

// The font and colour of the screens' texts.
inline constexpr const char* kFont = "FZPangWa-M18S";
inline constexpr ztColor3B kTextColour{222, 218, 206};

// A sprite of the frame at the position added to the parent; null (and
// nothing added) when the frame is missing.
ZTSprite* addFrame(ZTNode* parent, const std::string& frame, CGPoint position, int z = 0);

// A one-item menu of a frame button (null when a frame is missing) at the
// position, added to the parent; pressAnimation shrinks the item while pressed.
ZTMenu* addFrameButton(ZTNode* parent, const std::string& off, const std::string& on, bool pressAnimation,
                       CGPoint position, ZTMenuItemBlock action);

// A label in the screens' font and colour over a black outline of 1 point,
// both added to the parent (the outline first).
ZTLabelTTF* addOutlinedLabel(ZTNode* parent, const std::string& text, float size, CGSize box, ztHAlignment align,
                             CGPoint position);

}  // namespace regsel
