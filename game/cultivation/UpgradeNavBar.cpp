/*
 * Lays out five picture tabs over a plate and turns a tap on one into a change of screen.
 * initWithType builds the plate, the tabs and the line; each tab's handler passes its own index to
 * open, which empties the hand-over caches and posts the screen's name under "LOADLAYER". One
 * index ties together a tab's place, art, handler and screen name, so the tables here and the
 * constants in the header must keep the same order.
 */
#include "game/cultivation/UpgradeNavBar.h"

#include <string>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"

namespace {

// Neighbouring tabs stand 63 units apart.
constexpr float kUpgradeNavTabX[UpgradeNavBar::kTabs] = {-158, -95, -32, 31, 94};
constexpr const char* kUpgradeNavScreens[UpgradeNavBar::kTabs] = {
    "UpgradeLayer", "EvolveLayer", "StrengthenLayer", "StrengthenLayerWithZhenfa", "StrengthenLayerWithSkill"};

}  // namespace

// An index outside 0 to 4 gives an empty name rather than null, so the result can always go into a
// string.
const char* UpgradeNavBar::screenOf(int tab) {
    return tab >= 0 && tab < kTabs ? kUpgradeNavScreens[tab] : "";
}

void UpgradeNavBar::loadSheet() { ui::loadSheet("HeroUpgradeProgressBar", "HeroUpgradeSprite_Sheet.plist"); }

UpgradeNavBar* UpgradeNavBar::loadWithType(int tab, ZTLayer* commander) {
    return ztCreate<UpgradeNavBar>(ZT_INIT(initWithType, tab, commander));
}

bool UpgradeNavBar::initWithType(int tab, ZTLayer* commander) {
    if (!ZTLayer::init()) return false;
    // Before the sprites and buttons below, which look up their frames by name.
    loadSheet();
    curTab_ = tab;
    parentCommander_ = commander;
    enableOneByOneTouches(kTouchPriority, true);
    const Helper* helper = Helper::sharedHelper();
    navBG_ = ui::addSprite(this, "CommonListNavBG", helper->cp(0, 139));

    // Each tab is a window-sized menu scaled to 0.8 about the window's centre,
    // so its item lands a fifth of the half window further up and right than
    // the menu's own place.
    const CGPoint shrink = CGPointMake(0.2f * helper->winSizeW(), 0.2f * helper->winSizeH());
    // In tab order: actions[i] belongs to the tab at kUpgradeNavTabX[i].
    const ZTMenuSelector actions[kTabs] = {
        ZT_SELECTOR(UpgradeNavBar, upgradeMenuClick), ZT_SELECTOR(UpgradeNavBar, evolveMenuClick),
        ZT_SELECTOR(UpgradeNavBar, strengthenMenuClick), ZT_SELECTOR(UpgradeNavBar, learnMenuClick),
        ZT_SELECTOR(UpgradeNavBar, understandMenuClick)};
    for (int i = 0; i < kTabs; ++i) {
        // The art counts from 1, so tab 0 uses "HeroUpgradeNav1On" and "HeroUpgradeNav1Off". The
        // current tab shows the lit picture at rest, the others only while pressed.
        const std::string on = "HeroUpgradeNav" + std::to_string(i + 1) + "On";
        const std::string off = "HeroUpgradeNav" + std::to_string(i + 1) + "Off";
        const CGPoint at = helper->cp(kUpgradeNavTabX[i], 88, 0, -9);
        tabs_[i] = ui::addButton(this, {.normal = i == tab ? on : off, .pressed = on, .pressAnimation = false,
                                        .priority = kTouchPriority},
                                 CGPointMake(at.x + shrink.x, at.y + shrink.y), this, actions[i]);
        tabs_[i]->setScale(0.8f);
    }
    ui::addSprite(this, "CommonNavLine", helper->cp(0, 123));
    return true;
}

void UpgradeNavBar::open(int tab) {
    // Cleared before the post, so the screen being opened cannot pick up the cards chosen for the
    // old one.
    KWUC::sharedKWUC()->removeCache();
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screenOf(tab)));
}

void UpgradeNavBar::upgradeMenuClick(ZTObject*) { open(kUpgrade); }
void UpgradeNavBar::evolveMenuClick(ZTObject*) { open(kEvolve); }
void UpgradeNavBar::strengthenMenuClick(ZTObject*) { open(kStrengthen); }
void UpgradeNavBar::learnMenuClick(ZTObject*) { open(kLearn); }
void UpgradeNavBar::understandMenuClick(ZTObject*) { open(kUnderstand); }

bool UpgradeNavBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // There is no plate until initWithType has run; until then no touch is claimed.
    return navBG_ && ui::touchInBox(navBG_.get(), touch, false);
}
