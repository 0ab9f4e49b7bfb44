/*
 * Builds the bar's three parts and turns the scene number into both what it shows and where it
 * leads. initWithType loads the sheets, copies the window figures, keeps the scene, then adds
 * background, title and return button at heights taken from those figures. SelectItemCard::sceneOf
 * is asked twice: for the title frame, and for the screen name that returnLayer posts under
 * "LOADLAYER".
 */
#include "game/cards/SelectItemCardNavBar.h"

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/SelectItemCard.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"

SelectItemCardNavBar* SelectItemCardNavBar::loadWithType(int sceneType, ZTObject* commander) {
    return ztCreate<SelectItemCardNavBar>(ZT_INIT(initWithType, sceneType, commander));
}

void SelectItemCardNavBar::loadSheets() {
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("HeroUpgradeSelectTitle", "TitleSprite_Sheet.plist");
}

bool SelectItemCardNavBar::initWithType(int sceneType, ZTObject* commander) {
    if (!ZTLayer::init()) return false;
    // Runs before any sprite is added, since the frames are looked up by name.
    loadSheets();
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    enableOneByOneTouches(kTouchPriority, true);
    sceneType_ = sceneType;
    parentCommander_ = commander;

    const float f = winSizeHFix_;
    navBG_ = ui::addSprite(this, "CommonNavBG", CGPointMake(winSizeW_, winSizeH_ + 133 + f));
    showTitle();
    returnButton_ = ui::addButton(this, {.normal = "CommonReturnButtonOff", .pressed = "CommonReturnButtonOn",
                                         .priority = kTouchPriority},
                                  CGPointMake(winSizeW_ - 105, winSizeH_ + 140 + f), this,
                                  ZT_SELECTOR(SelectItemCardNavBar, returnLayer));
    return true;
}

void SelectItemCardNavBar::showTitle() {
    // Needs the scene and the window figures already set. The title sits at the same point as the
    // background, so the two offsets must change together.
    title_ = ui::addSprite(this, SelectItemCard::sceneOf(sceneType_).title,
                           CGPointMake(winSizeW_, winSizeH_ + 133 + winSizeHFix_));
}

void SelectItemCardNavBar::returnLayer(ZTObject*) {
    if (sceneType_ != 0) KWUC::sharedKWUC()->cacheList() = nlohmann::json::array();
    ZTNotificationCenter::defaultCenter().postNotificationName(
        "LOADLAYER", ZTString::stringWithString(SelectItemCard::sceneOf(sceneType_).strengthen));
}

bool SelectItemCardNavBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // Without a background no touch is claimed.
    return navBG_ && ui::touchInBox(navBG_.get(), touch, false);
}
