#pragma once
// The screen kit: the one way a screen puts its drawing on a layer. Sprites
// from frames, framed buttons, labels and outlined labels are made and added
// here, so that every screen places them the same way and a new screen copies
// a few calls instead of a few lines per node; the analytics page view of a
// screen is one call too. Tappable cells are TapCell (TapCell.h).
//
//     ui::addSprite(this, "MainCenterBG", helper->cp(0, -96, 0, 45));
//     ui::addButton(this, {"MainHeroButton", "MainHeroButtonOn"}, helper->cp(-115, -70),
//                   this, ZT_SELECTOR(MainLayer, heroMenuClick));
//     ui::addLabel(this, "Lv 5", {.size = 9, .colour = kTextColour}, helper->cp(-98, 49));
//     ui::logPageView(this, "MainLayer");
//
// Everything made here is a child of the parent it was added to and lives as
// long as it stays one; the answered pointers are not owners. A frame name that
// no loaded sheet holds gives a sprite that draws nothing (the sheets of a
// screen are loaded and checked before it is shown), so there is nothing to
// test for null. Main thread only.

#include <string>

#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/textures/ZTTextTypes.h"

class ZTLabelTTF;
class ZTNode;
class ZTRenderTexture;
class ZTSprite;

namespace ui {

// The game's own font.
inline constexpr const char* kGameFont = "FZPangWa-M18S";

// Loads a sprite sheet into the frame cache unless a frame of it (the probe)
// is there already.
void loadSheet(const char* probeFrame, const char* plist);

// A sprite of the named frame at the position, added to the parent at z.
ZTSprite* addSprite(ZTNode* parent, const std::string& frame, CGPoint position, int z = 0);

// What a framed button shows and how it behaves.
struct Button {
    std::string normal;
    std::string pressed{};   // empty: the normal frame again
    std::string disabled{};  // empty: a disabled button shows its normal frame
    // Shrinks while pressed and bounces back when the finger slides off (useScale).
    bool pressAnimation = true;
    int priority = kZTMenuHandlerPriority;  // the touch priority of its menu
    int z = 0;                              // its menu's z order in the parent
};

// A framed button alone in a menu of its own, the menu at the position in the
// parent; the answer is the button (its parent is that menu). The selector
// form holds the target weakly: a target that is gone is never called. The
// block form's block lives as long as the button: capture `this` only for a
// button of this screen's own tree, a Ref or a ZTWeak otherwise.
ZTMenuItemImage* addButton(ZTNode* parent, const Button& button, CGPoint position, ZTObject* target,
                           const ZTMenuSelector& selector);
ZTMenuItemImage* addButton(ZTNode* parent, const Button& button, CGPoint position, ZTMenuItemBlock block);
// The menu a button of addButton sits in (to show, hide, move or scale the button with it).
inline ZTMenu* menuOf(ZTMenuItem* button) { return static_cast<ZTMenu*>(button->parent()); }

// How a label's text is drawn.
struct TextStyle {
    const char* font = kGameFont;
    float size = 12;
    ztColor3B colour{255, 255, 255};
    // Zero: the label is as large as its text. Otherwise the text is laid out
    // in this box, aligned as `align` says and centred vertically.
    CGSize box{0, 0};
    ztHAlignment align = kZTTextAlignmentCenter;
    ztLineBreakMode lineBreak = kZTLineBreakModeWordWrap;
};

// A label of the text, not added anywhere (for a node that keeps it before it has a parent).
ZTLabelTTF* makeLabel(const std::string& text, const TextStyle& style);
// A label at the position, added to the parent at z.
ZTLabelTTF* addLabel(ZTNode* parent, const std::string& text, const TextStyle& style, CGPoint position, int z = 0);

// The outline drawn round a label's letters (Helper::createStroke).
struct Outline {
    float width = 1;
    ztColor3B colour{0, 0, 0};
};

// A label over its outline: the outline, then the label, both added to the
// parent at z (so the label draws over its own outline). The outline is drawn
// once, from the text as it stands: a later setString does not redraw it.
ZTLabelTTF* addOutlinedLabel(ZTNode* parent, const std::string& text, const TextStyle& style, CGPoint position,
                             const Outline& outline = {}, int z = 0);

// A label over an outline that is drawn again with each new text: the label
// at z 1 and its outline at z 0 of the parent. Neither is owned here; both
// live as the parent's children.
struct StrokedLabel {
    ZTLabelTTF* label = nullptr;
    ZTRenderTexture* stroke = nullptr;
    Outline outline;
    // New text, and a new outline (shown as the label is) in place of the old one.
    void setText(ZTNode* parent, const std::string& text);
    // The label and its outline to a new place.
    void moveTo(CGPoint position);
};
StrokedLabel addStrokedLabel(ZTNode* parent, const std::string& text, const TextStyle& style, CGPoint position,
                             const Outline& outline = {});

// Reports the page to the analytics kit as shown from each time the screen
// enters the stage until it leaves it: one call in the screen's init, in place
// of the begin and end calls in onEnter and onExit. It rides on a child node
// that draws nothing; a screen that removes all its children removes it too
// and calls this again after.
void logPageView(ZTNode* screen, const std::string& page);

}  // namespace ui
