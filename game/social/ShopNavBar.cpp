/*
 * Draws the shop's tab bar and turns a tap on a tab into a "LOADLAYER" notification carrying the
 * name of the page to load. One table indexed by page type supplies each tab's frame, its x and
 * its screen name, so the tab, the mask under it and the posted name agree. The four click
 * handlers only pass their type to post(), which is the one place that checks whether the tabs are
 * enabled.
 */
#include "game/social/ShopNavBar.h"

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"

namespace {

struct ShopNavTab {
    const char* frame;
    const char* screen;
    float x;
};
// The row order must match kLottery, kItems, kDeal and kBuy, and also the actions array in
// initWithType, because all of them are matched by index.
constexpr ShopNavTab kShopNavTabs[ShopNavBar::kTabCount] = {
    {"ShopNavGetCard", "ShopLayer", -118},
    {"ShopNavItems", "ShopItemsLayer", -40},
    {"ShopNavDeal", "ShopDealLayer", 38},
    {"ShopNavBuy", "ShopBuyLayer", 116},
};
constexpr float kShopNavY = 141;

}  // namespace

ShopNavBar* ShopNavBar::loadWithType(int type, ZTLayer* commander) {
    return ztCreate<ShopNavBar>(ZT_INIT(initWithType, type, commander));
}

// A type outside 0 to 3 gives an empty string instead of reading past the table.
const char* ShopNavBar::screenOf(int type) {
    return type >= 0 && type < kTabCount ? kShopNavTabs[type].screen : "";
}

float ShopNavBar::maskX(int type) { return type >= 0 && type < kTabCount ? kShopNavTabs[type].x : -108; }

bool ShopNavBar::initWithType(int type, ZTLayer* commander) {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("BagNavWeaponOff", "Bag_Sheet.plist");
    enableOneByOneTouches(kTouchPriority, true);
    curLayer_ = type;
    parentCommander_ = commander;
    isBtnEnabled_ = true;

    const Helper* helper = Helper::sharedHelper();
    navBG_ = ui::addSprite(this, "ShopNavBG", helper->cp(0, 142));
    selMask_ = ui::addSprite(this, "ShopNavSelMask", helper->cp(maskX(type), kShopNavY));
    // Handlers in table order: entry 2, dealMenuClick, goes on the tab at x 38 and posts
    // "ShopDealLayer".
    const ZTMenuSelector actions[kTabCount] = {
        ZT_SELECTOR(ShopNavBar, getCardMenuClick), ZT_SELECTOR(ShopNavBar, itemsMenuClick),
        ZT_SELECTOR(ShopNavBar, dealMenuClick), ZT_SELECTOR(ShopNavBar, buyMenuClick)};
    for (int i = 0; i < kTabCount; ++i) {
        tabs_[i] = ui::addButton(this, {.normal = kShopNavTabs[i].frame, .priority = kTouchPriority},
                                 helper->cp(kShopNavTabs[i].x, kShopNavY), this, actions[i]);
    }
    return true;
}

void ShopNavBar::post(int type) {
    if (!isBtnEnabled_) return;
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screenOf(type)));
}

void ShopNavBar::getCardMenuClick(ZTObject*) { post(kLottery); }
void ShopNavBar::itemsMenuClick(ZTObject*) { post(kItems); }
void ShopNavBar::dealMenuClick(ZTObject*) { post(kDeal); }
void ShopNavBar::buyMenuClick(ZTObject*) { post(kBuy); }

bool ShopNavBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // Until the background exists the bar claims no touch.
    return navBG_ && ui::touchInBox(navBG_.get(), touch, false);
}
