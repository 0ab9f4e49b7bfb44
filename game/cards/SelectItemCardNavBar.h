#pragma once
// SelectItemCardNavBar: the title bar of the item picker (SelectItemCard):
// the common bar background, the scene's title and a return button back to
// the strengthen screen the scene belongs to ("StrengthenLayer",
// "StrengthenLayerWithZhenfa" or "StrengthenLayerWithSkill"). In the scenes
// 1 to 5 the return first empties KWUC cacheList, so the materials ticked on
// this visit are dropped; only the picker's confirm carries them back.
//
// Touches: the bar registers one by one at kTouchPriority and swallows, but
// claims a touch only when it begins strictly inside its background, so a
// touch on the bar never reaches the rows scrolling below it. The return
// button's menu, registered after it at the same priority, is asked first.
//
// Who outlives whom: the commander (the picker) is held weakly; it is the
// bar's parent. Main thread only.

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTMenuItemImage;
class ZTSprite;

class SelectItemCardNavBar : public ZTLayer {
    ZT_CLASS(SelectItemCardNavBar)

public:
    static constexpr int kTouchPriority = -130;

    // A new bar for the scene of the picker (autoreleased); the caller adds it.
    static SelectItemCardNavBar* loadWithType(int sceneType, ZTObject* commander);
    bool initWithType(int sceneType, ZTObject* commander);

    // The two sheets the bar and the picker draw from, each read only when
    // its probe frame is not loaded yet.
    static void loadSheets();

    // The scene's title frame over the background.
    void showTitle();
    // Back to the strengthen screen (see the top of this file).
    void returnLayer(ZTObject* sender);

    // Claims (and swallows) a touch that begins strictly inside the background.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    int sceneType() const { return sceneType_; }
    ZTSprite* navBG() const { return navBG_.get(); }
    ZTSprite* title() const { return title_.get(); }
    ZTMenuItemImage* returnButton() const { return returnButton_.get(); }

protected:
    ~SelectItemCardNavBar() override = default;

private:
    ZTWeak<ZTObject> parentCommander_;
    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    int sceneType_ = 0;
    Ref<ZTSprite> navBG_;
    Ref<ZTSprite> title_;
    Ref<ZTMenuItemImage> returnButton_;
};
