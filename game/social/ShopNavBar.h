#pragma once
// ShopNavBar: the tab bar over the four shop pages (the card lottery, the
// item shop, the limited exchange and the recharge page). Four tabs side by
// side over the bar's background, a selection mask under the tab of the page
// shown. A tab posts "LOADLAYER" with its page's name, also the tab of the
// page already shown (which rebuilds it), while the tabs are enabled; the
// recharge page turns them off while a payment runs.
//
// Touches: the bar registers one by one at kTouchPriority and swallows a
// touch that begins strictly inside its background, so the list under it
// never sees it; the tab menus, registered after it at the same priority,
// are asked first.
//
// The commander (the page that made the bar, its parent) is held weakly.
// Main thread only.

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTMenuItemImage;
class ZTSprite;

class ShopNavBar : public ZTLayer {
    ZT_CLASS(ShopNavBar)

public:
    static constexpr int kTouchPriority = -130;
    // The pages, by the bar's type.
    static constexpr int kLottery = 0;
    static constexpr int kItems = 1;
    static constexpr int kDeal = 2;
    static constexpr int kBuy = 3;
    static constexpr int kTabCount = 4;

    // A new bar for the page (autoreleased); the page adds it as a child.
    static ShopNavBar* loadWithType(int type, ZTLayer* commander);
    bool initWithType(int type, ZTLayer* commander);

    // The screen name a tab posts ("ShopLayer", "ShopItemsLayer", "ShopDealLayer", "ShopBuyLayer").
    static const char* screenOf(int type);
    // The selection mask's x from the centre: under the page's tab, -108 for a type of no tab.
    static float maskX(int type);

    // The tabs: while enabled, "LOADLAYER" with the tab's page.
    void getCardMenuClick(ZTObject* sender);
    void itemsMenuClick(ZTObject* sender);
    void dealMenuClick(ZTObject* sender);
    void buyMenuClick(ZTObject* sender);

    // Turns the four tabs on or off.
    void setIsEnabled(bool enabled) { isBtnEnabled_ = enabled; }
    bool isBtnEnabled() const { return isBtnEnabled_; }

    // Claims (and swallows) a touch that begins strictly inside navBG.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    int curLayer() const { return curLayer_; }
    ZTLayer* parentCommander() const { return parentCommander_.get(); }
    ZTSprite* navBG() const { return navBG_.get(); }
    ZTSprite* selMask() const { return selMask_.get(); }
    ZTMenuItemImage* tab(int type) const { return type >= 0 && type < kTabCount ? tabs_[type].get() : nullptr; }

protected:
    ~ShopNavBar() override = default;

private:
    void post(int type);

    int curLayer_ = kItems;
    ZTWeak<ZTLayer> parentCommander_;
    bool isBtnEnabled_ = true;
    Ref<ZTSprite> navBG_;
    Ref<ZTSprite> selMask_;
    Ref<ZTMenuItemImage> tabs_[kTabCount];
};
