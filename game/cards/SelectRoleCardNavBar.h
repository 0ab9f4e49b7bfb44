#pragma once
// SelectRoleCardNavBar: the title bar over the card picker (SelectRoleCard):
// the return button, the title of the picker's scene and the sort button.
//
// The return button leaves for the screen that opened the scene: the home
// screen (scenes 0 and 1), the PvP formation (2, 3), the level-up screen (4,
// and 5 after the chosen materials are dropped), the evolution screen (6), the
// treasures (7) and the formations (8). The sort button opens the shared sort
// pop-up (Filter) over the bar, with the picker as the screen that reloads.
//
// Touches: the bar takes touches one by one at priority -130 while on stage
// and swallows one that begins strictly inside its background, so a touch on
// the bar never reaches the list beneath. Its buttons' menus, at -130 too and
// registered after it, are asked first.
//
// Who outlives whom: the picker (the commander, held weakly) owns the bar as
// its child. Main thread only.

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTMenu;
class ZTSprite;

class SelectRoleCardNavBar : public ZTLayer {
    ZT_CLASS(SelectRoleCardNavBar)

public:
    static constexpr int kTouchPriority = -130;

    // The title frame of a scene (any other scene: the level-up one's).
    static const char* titleOf(int sceneType);
    // The screen the return button of a scene leads to.
    static const char* returnScreenOf(int sceneType);

    // A new bar for the scene over the picker; autoreleased.
    static SelectRoleCardNavBar* loadWithType(int sceneType, ZTObject* commander);
    bool initWithType(int sceneType, ZTObject* commander);

    // The return button.
    void returnLayer(ZTObject* sender);
    // The sort button.
    void showFilter(ZTObject* sender);

    int sceneType() const { return sceneType_; }
    ZTObject* parentCommander() const { return parentCommander_.get(); }
    ZTSprite* navBG() const { return navBG_; }
    ZTSprite* title() const { return title_; }
    ZTMenu* returnButton() const { return returnButton_; }
    ZTMenu* filterButton() const { return filterButton_; }

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~SelectRoleCardNavBar() override = default;

private:
    // A point of the bar: x from the window's centre, y above it by `up` (plus the 4-inch fix).
    CGPoint at(float x, float up) const;

    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    int sceneType_ = 0;
    ZTWeak<ZTObject> parentCommander_;
    // Children: live as long as the bar.
    ZTSprite* navBG_ = nullptr;
    ZTSprite* title_ = nullptr;
    ZTMenu* returnButton_ = nullptr;
    ZTMenu* filterButton_ = nullptr;
};
