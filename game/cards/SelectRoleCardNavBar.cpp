/*
 * Builds the bar from a scene number, which picks both the title picture and the name of the
 * screen to go back to. initWithType must store the window measures before it places anything,
 * because at() reads them from the fields. The two buttons then call returnLayer and showFilter.
 * Leaving is sent as a "LOADLAYER" notification that carries the screen's name, while sorting
 * hands the picker on to the shared pop-up.
 */
#include "game/cards/SelectRoleCardNavBar.h"

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/Filter.h"
#include "game/cards/SelectRoleCard.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"
#include "game/shell/ScreenServices.h"

namespace {

// The length of both tables. A new scene needs a higher count and an entry in each table: an entry
// left out would be a null pointer, and the range checks in the lookups would let it through.
constexpr int kRoleNavScenes = 9;
constexpr const char* kTitles[kRoleNavScenes] = {
    "SelectMainCardTitle",      "SelectSlaveCardTitle",   "SelectPvpMainCardTitle",
    "SelectPvpSlaveCardTitle",  "HeroUpgradeSelectTitle", "HeroUpgradeSelectSlaveTitle",
    "HeroEvolveSelectBtnTitle", "SelectEquipTitle",       "SelectEquipTitle",
};
// Uses the same index as kTitles, so the order must match: scene 6 pairs
// "HeroEvolveSelectBtnTitle" with "EvolveLayer". Scenes 7 and 8 share a title and differ only
// here.
constexpr const char* kReturns[kRoleNavScenes] = {
    "MainLayer",    "MainLayer",   "PvpTeamLayer", "PvpTeamLayer", "UpgradeLayer",
    "UpgradeLayer", "EvolveLayer", "WeaponLayer",  "ZhenfaLayer",
};

}  // namespace

const char* SelectRoleCardNavBar::titleOf(int sceneType) {
    return sceneType >= 0 && sceneType < kRoleNavScenes ? kTitles[sceneType] : "HeroUpgradeSelectTitle";
}

const char* SelectRoleCardNavBar::returnScreenOf(int sceneType) {
    return sceneType >= 0 && sceneType < kRoleNavScenes ? kReturns[sceneType] : "MainLayer";
}

SelectRoleCardNavBar* SelectRoleCardNavBar::loadWithType(int sceneType, ZTObject* commander) {
    return ztCreate<SelectRoleCardNavBar>(ZT_INIT(initWithType, sceneType, commander));
}

bool SelectRoleCardNavBar::initWithType(int sceneType, ZTObject* commander) {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("HeroUpgradeSelectTitle", "TitleSprite_Sheet.plist");
    const Helper* helper = Helper::sharedHelper();
    // These come before the first at() call. The fields start at 0, so with this order turned
    // round the background would land at (0, 133) itself instead of 133 above the window's centre.
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    enableOneByOneTouches(kTouchPriority, true);
    sceneType_ = sceneType;
    parentCommander_ = commander;

    navBG_ = ui::addSprite(this, "CommonNavBG", at(0, 133));
    title_ = ui::addSprite(this, titleOf(sceneType_), at(0, 133));
    ZTMenuItemImage* back = ui::addButton(
        this, {.normal = "CommonReturnButtonOff", .pressed = "CommonReturnButtonOn", .priority = kTouchPriority},
        at(-105, 140), this, ZT_SELECTOR(SelectRoleCardNavBar, returnLayer));
    // The field keeps the menu around the button, not the button item that addButton returns; the
    // sort button below is kept the same way.
    returnButton_ = ui::menuOf(back);
    ZTMenuItemImage* sort = ui::addButton(
        this, {.normal = "ButtonBrownOrderOff", .pressed = "ButtonBrownOrderOn", .priority = kTouchPriority},
        at(108, 140), this, ZT_SELECTOR(SelectRoleCardNavBar, showFilter));
    sort->setScale(0.7f);
    filterButton_ = ui::menuOf(sort);
    return true;
}

CGPoint SelectRoleCardNavBar::at(float x, float up) const {
    return CGPointMake(winSizeW_ + x, winSizeH_ + winSizeHFix_ + up);
}

void SelectRoleCardNavBar::returnLayer(ZTObject*) {
    // The materials chosen for a level-up go when the player leaves without saving them.
    if (sceneType_ == SelectRoleCard::kForUpgrade) {
        // The commander is held weakly and typed as a plain object. If it is gone or is not a
        // SelectRoleCard, the cast gives null, the clean-up is skipped and the player still
        // leaves.
        if (auto* picker = dynamic_cast<SelectRoleCard*>(parentCommander_.get())) {
            picker->cleanSelectItemListInterface(this);
        }
    }
    // Posted last, so that the choices are dropped while the picker is still the current screen.
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                               ZTString::stringWithString(returnScreenOf(sceneType_)));
}

void SelectRoleCardNavBar::showFilter(ZTObject*) {
    Filter* filter = Filter::sharedFilter();
    filter->show(this, 0);
    // The pop-up is one shared object, so the picker is handed over at each opening; otherwise a
    // commander set by an earlier screen could still be in place.
    filter->setParentCommander(parentCommander_.get());
    ScreenServices::shared().checkTutorial();  // tutorial: the sort pop-up is open
}

// Returning true claims the touch; false lets it go on to handlers asked later. A bar without a
// background claims nothing.
bool SelectRoleCardNavBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    return navBG_ && ui::touchInBox(navBG_, touch, false);
}
