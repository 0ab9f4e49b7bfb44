/*
 * Builds the title bar and routes its two buttons. Skip is passed up to the commander, which
 * stores and sends the choice, while return posts the screen change itself and sends nothing to
 * the server. The bar knows its commander only as a layer and finds the skip interface by a cast.
 */
#include "game/adventure/AssistingFriendNavBar.h"

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"

AssistingFriendNavBar* AssistingFriendNavBar::loadWithLayer(ZTLayer* commander) {
    return ztCreate<AssistingFriendNavBar>(ZT_INIT(initWithLayer, commander));
}

void AssistingFriendNavBar::loadSheets() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // One frame stands for its whole sheet: if it is cached, the file is not read again. The
    // picker and the bar both call this, so the second call normally costs two lookups.
    if (!frames->checkSpriteFrameByName("SelectCardItemCheckBoxEmpty")) frames->addSpriteFramesWithFile("List_Sheet.plist");
    if (!frames->checkSpriteFrameByName("HeroUpgradeSelectTitle")) frames->addSpriteFramesWithFile("TitleSprite_Sheet.plist");
}

bool AssistingFriendNavBar::initWithLayer(ZTLayer* commander) {
    if (!ZTLayer::init()) return false;
    loadSheets();
    parentCommander_ = commander;
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    // The buttons below use this same priority; change them together, or the order in which bar
    // and buttons are asked changes.
    enableOneByOneTouches(kTouchPriority, true);

    navBG_ = ui::addSprite(this, "CommonNavBG", helper->cp(0, 134));
    ui::addSprite(this, "AssistingFriendTitle", helper->cp(0, 134));
    skipButton_ = ui::addButton(this, {.normal = "CommonSkipButtonOff", .pressed = "CommonSkipButtonOn",
                                       .priority = kTouchPriority},
                                helper->cp(105, 141), this, ZT_SELECTOR(AssistingFriendNavBar, skipClick));
    returnButton_ = ui::addButton(this, {.normal = "CommonReturnButtonOff", .pressed = "CommonReturnButtonOn",
                                         .priority = kTouchPriority},
                                  helper->cp(-105, 141), this, ZT_SELECTOR(AssistingFriendNavBar, returnLayer));
    return true;
}

void AssistingFriendNavBar::returnLayer(ZTObject*) {
    // The mode is read when the button is tapped, not when the bar is built.
    const char* screen = KWUC::sharedKWUC()->gameMode() == 2 ? "TrialActivityLayer" : "TrialSubLayer";
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screen));
}

void AssistingFriendNavBar::skipClick(ZTObject*) {
    // The strong reference keeps the commander alive until its skipClick returns. A commander that
    // is gone or has no skip interface makes the cast null, and the tap is dropped.
    Ref<ZTLayer> commander = parentCommander_.lock();
    if (auto* skipper = dynamic_cast<AssistingFriendSkipper*>(commander.get())) skipper->skipClick(this);
}

bool AssistingFriendNavBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    return navBG_ && ui::touchInBox(navBG_.get(), touch, false);
}
