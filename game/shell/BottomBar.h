#pragma once
// BottomBar: the main menu along the bottom of the in-game root scene, six
// tabs that open the six main screens. A tab opens its screen by posting
// "LOADLAYER" with the screen's name (a ZTString) and stays highlighted; the
// root scene does the switching. One shared instance, made on first use and
// never destroyed: the root scene attaches it with load() (z order 20), the
// card-selection tool bar hides it while it stands in its place, and the
// paths that leave the root scene close it. Hiding also takes the flying news
// notifiers off the screen, and the top bar launches new ones only while this
// bar is visible.
//
// Touches: the bar (priority -137, swallowing) claims every touch inside its
// background, so nothing behind it gets them; its tab menus register after
// it at the same priority and so see a touch first.
//
// Main thread only.

#include <array>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTMenuItemImage;
class ZTSprite;

class BottomBar : public ZTLayer {
    ZT_CLASS(BottomBar)

public:
    static constexpr int kZOrder = 20;
    static constexpr int kTouchPriority = -137;

    // The tabs, in the order they stand from left to right.
    enum Tab : int { kCamp, kTrial, kPvp, kAdventure, kFriend, kShop, kTabCount };
    // A tab's frames and the screen it opens.
    struct TabInfo {
        const char* normalFrame;
        const char* selectedFrame;
        float x;
        const char* screenName;
    };
    static const std::array<TabInfo, kTabCount>& tabs();

    static BottomBar* sharedBottomBar();
    bool init() override;

    // Records the layer, moves the bar onto it (building the children first
    // when they are not built), visible, at z order 20.
    void load(ZTLayer* layer);
    // Removes everything; the next load builds anew.
    void close();
    void show();
    // Hides the bar and closes the notifiers of KWUC wingSaberList, clearing
    // the adventure and shop flags (the friend-request flag stays).
    void hide();
    // Every tab back to its normal frame.
    void highLightOff();

    void campClick(ZTObject* sender);
    void trialClick(ZTObject* sender);
    void pvpClick(ZTObject* sender);
    void adventureClick(ZTObject* sender);
    void friendClick(ZTObject* sender);
    void shopClick(ZTObject* sender);

    bool initChildren() const { return initChildren_; }
    void setInitChildren(bool built) { initChildren_ = built; }
    // The layer the bar was last attached to (weak: it may be gone).
    ZTLayer* parentLayer() const { return parentLayer_.get(); }
    ZTSprite* background() const { return background_.get(); }
    ZTMenuItemImage* tabItem(Tab tab) const { return items_[tab].get(); }

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~BottomBar() override = default;

private:
    void makeChildren();
    // A tab tap: nothing while hidden or while KWUC allowClickMenu is off.
    void tabClick(Tab tab);

    ZTWeak<ZTLayer> parentLayer_;
    Ref<ZTSprite> background_;
    // campItemImage, trialItemImage, pvpItemImage, adventureItemImage,
    // friendItemImage, shopItemImage.
    std::array<Ref<ZTMenuItemImage>, kTabCount> items_;
    bool initChildren_ = false;
};
