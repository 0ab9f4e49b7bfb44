#pragma once
// HelpSettingLayer: the settings page of the help menu, three switches:
// background music ("背景音乐"), sound effects ("游戏音效") and screen sleep
// ("屏幕休眠"). Each switch shows one of two buttons at the same place: the
// open button while its feature is off, the close button while it is on; a
// tap turns the feature the other way.
//
// A turn is written first into the device's account row (UserMan: 1 off, 0
// on); a failed write changes nothing, silently. After a good write the
// process state takes the switch (KWUC closeMusic / closeSound / closeScreen,
// 1 off), then the feature follows it: music restarts or stops (the sound
// controller reads the switch, so it is set before), effects check the switch
// as they play, and the platform's idle timer is on while sleep is allowed
// and off while the screen is kept awake. The screen-sleep switch shows the
// idle timer's state, not the stored value. Main thread only.

#include "engine/core/nodes/ZTLayer.h"

class ZTMenuItemImage;

class HelpSettingLayer : public ZTLayer {
    ZT_CLASS(HelpSettingLayer)

public:
    enum class Switch { Music, Sound, ScreenSaver };

    static constexpr const char* kMusicText = "背景音乐";
    static constexpr const char* kSoundText = "游戏音效";
    static constexpr const char* kScreenText = "屏幕休眠";

    static HelpSettingLayer* layer();
    bool init() override;

    // The three rows, each showing the button of its feature's state.
    void loadPage();
    // The tapped button (open: turn on; close: turn off).
    void setMusicSetting(ZTObject* sender);
    void setSoundSetting(ZTObject* sender);
    void setScreenSaverSetting(ZTObject* sender);
    // Turns a switch: false (and nothing changed) when its write failed.
    bool turn(Switch which, bool on);
    void returnLayer(ZTObject* sender);

    // Whether the feature is on, as the page shows it.
    static bool featureOn(Switch which);
    ZTMenuItemImage* openButton(Switch which) const { return buttons_[index(which)].open; }
    ZTMenuItemImage* closeButton(Switch which) const { return buttons_[index(which)].close; }

protected:
    ~HelpSettingLayer() override = default;

private:
    struct Buttons {
        ZTMenuItemImage* open = nullptr;   // in a menu of its own, a child
        ZTMenuItemImage* close = nullptr;  // likewise
    };
    static int index(Switch which) { return static_cast<int>(which); }
    void showState(Switch which, bool on);

    Buttons buttons_[3];
};
