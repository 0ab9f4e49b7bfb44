/*
 * Builds three on/off rows and carries a tap through storage, process state and the feature
 * itself. loadPage gives each row an open and a close button wired to one selector; the setter
 * tells them apart by comparing the sender with the stored open button, then calls turn, which
 * ends by swapping the visible button. The order of the Switch values ties this together: it is
 * the index into buttons_, and the setters use it as plain 0, 1 and 2.
 */
#include "game/social/HelpSettingLayer.h"

#include "engine/core/base/ZTNotificationCenter.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "platform/device/IdleTimer.h"

namespace {

constexpr ztColor3B kHelpSettingTextColour{80, 29, 15};

// Text, place and wiring of one row; which also selects the button pair that the row fills.
struct HelpSettingRow {
    HelpSettingLayer::Switch which;
    const char* text;
    float y;  // above the window's middle plus the 4-inch offset
    ZTMenuSelector selector;
};

}  // namespace

HelpSettingLayer* HelpSettingLayer::layer() { return ztCreate<HelpSettingLayer>(ZT_INIT(init)); }

bool HelpSettingLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("HelpMainTitle", "Help_Sheet.plist");
    setTouchEnabled(true);
    ui::logPageView(this, "HelpSettingLayer");
    const Helper* helper = Helper::sharedHelper();
    const float w = helper->winSizeW();
    const float h = helper->winSizeH();
    const float f = helper->winSizeHFix();
    ui::addSprite(this, "ScrollViewBG", CGPointMake(w, h + 7 - f));
    ui::addSprite(this, "CommonNavBG", CGPointMake(w, h + f + 133));
    ui::addSprite(this, "HelpSettingTitle", CGPointMake(w, h + f + 133));
    loadPage();
    ui::addButton(this, {"CommonReturnButtonOff", "CommonReturnButtonOn"}, CGPointMake(w - 105, h + f + 140), this,
                  ZT_SELECTOR(HelpSettingLayer, returnLayer));
    return true;
}

// Meant to run once, from init: it adds sprites and overwrites buttons_ without taking earlier
// ones away.
void HelpSettingLayer::loadPage() {
    const Helper* helper = Helper::sharedHelper();
    const float w = helper->winSizeW();
    const float h = helper->winSizeH();
    const float f = helper->winSizeHFix();
    // The offsets 80, 10 and -60 put the row centres 70 points apart.
    const HelpSettingRow rows[] = {
        {Switch::Music, kMusicText, 80, ZT_SELECTOR(HelpSettingLayer, setMusicSetting)},
        {Switch::Sound, kSoundText, 10, ZT_SELECTOR(HelpSettingLayer, setSoundSetting)},
        {Switch::ScreenSaver, kScreenText, -60, ZT_SELECTOR(HelpSettingLayer, setScreenSaverSetting)},
    };
    for (const HelpSettingRow& row : rows) {
        const float y = h + f + row.y;
        ui::addSprite(this, "HelpSubListBg", CGPointMake(w, y));
        ui::addLabel(this, row.text, {.size = 24, .colour = kHelpSettingTextColour}, CGPointMake(w - 50, y));
        const CGPoint at = CGPointMake(w + 60, y - 2);
        Buttons& buttons = buttons_[index(row.which)];
        buttons.open = ui::addButton(this, {"HelpBtnOpenOff", "HelpBtnOpenOn"}, at, this, row.selector);
        buttons.close = ui::addButton(this, {"HelpBtnCloseOff", "HelpBtnCloseOn"}, at, this, row.selector);
        // Both buttons have just been put on the same spot, so one must be hidden before the page
        // is seen.
        showState(row.which, featureOn(row.which));
    }
}

// The two sound flags have the reverse sense: 1 means closed, and any other value counts as on.
// Screen sleep asks the platform instead, so the page shows what the device is doing now.
bool HelpSettingLayer::featureOn(Switch which) {
    KWUC* state = KWUC::sharedKWUC();
    switch (which) {
        case Switch::Music: return state->closeMusic() != 1;
        case Switch::Sound: return state->closeSound() != 1;
        case Switch::ScreenSaver: return !platform::idleTimerDisabled();
    }
    // Reached only by a value outside the enum, which counts as off.
    return false;
}

// Any sender other than the open button turns the feature off; the same holds for the two setters
// below.
void HelpSettingLayer::setMusicSetting(ZTObject* sender) { turn(Switch::Music, sender == buttons_[0].open); }
void HelpSettingLayer::setSoundSetting(ZTObject* sender) { turn(Switch::Sound, sender == buttons_[1].open); }
void HelpSettingLayer::setScreenSaverSetting(ZTObject* sender) {
    turn(Switch::ScreenSaver, sender == buttons_[2].open);
}

bool HelpSettingLayer::turn(Switch which, bool on) {
    // Storage and process state keep "closed", the opposite of on: turning on writes 0, turning
    // off writes 1.
    const int closed = on ? 0 : 1;
    UserMan* store = UserMan::sharedUserMan();
    KWUC* state = KWUC::sharedKWUC();
    // The row first: a switch that could not be stored stays as it was. The
    // process state before the feature, which reads it (music restarts only
    // while its switch says on).
    switch (which) {
        case Switch::Music:
            if (!store->setMusic(closed)) return false;
            state->setCloseMusic(closed);
            if (on) {
                SoundController::sharedSoundController()->restartBGM();
            } else {
                SoundController::sharedSoundController()->stopBGM();
            }
            break;
        case Switch::Sound:
            if (!store->setSound(closed)) return false;
            state->setCloseSound(closed);
            break;
        case Switch::ScreenSaver:
            if (!store->setScreen(closed)) return false;
            state->setCloseScreen(closed);
            // Reversed once more: sleep switched on passes false, which leaves the idle timer
            // running.
            platform::setIdleTimerDisabled(!on);
            break;
    }
    // Reached only after a good write, so after a failed one the buttons still show the old state.
    showState(which, on);
    return true;
}

void HelpSettingLayer::showState(Switch which, bool on) {
    const Buttons& buttons = buttons_[index(which)];
    // Each button sits in a menu of its own, so hiding one menu leaves the other showing. The
    // button offers the opposite of the present state: while the feature is on, only close can be
    // seen.
    ui::menuOf(buttons.open)->setVisible(!on);
    ui::menuOf(buttons.close)->setVisible(on);
}

void HelpSettingLayer::returnLayer(ZTObject* /*sender*/) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString("HelpMainLayer"));
}
