#pragma once
// The screens that the login hands the player over to (HockScreens), as the
// client installs them. Each hand-over replaces the running scene by the scene
// of handOverScene(), without a transition unless it asks for one. When the
// art of the next screen cannot be read, the running scene stays and the root
// scene's screen alert (RootLayer::showScreenAlert) goes on its first child.
//
// Main thread only.

#include <string>

#include "game/entry/RootLayer.h"
#include "game/foundation/hock/HockScreens.h"

class ZTScene;

enum class HandOver { CampChoice, RootScene, DailyDraw, Fight, HardFight };

// The class name of the screen a hand-over shows ("RegSelCampLayer", ...).
const char* handOverName(HandOver to);
// The sheets and animation lists the hand-over's screen draws from, named
// only here: handOverScene loads them before it builds the screen.
const RootLayer::ScreenArt& handOverArt(HandOver to);
// A new scene for the hand-over, its art loaded (null when the art cannot be
// read): the one place where a finished screen is wired in.
ZTScene* handOverScene(HandOver to);

class EntryScreens : public HockScreens {
public:
    void showCampChoice() override;
    void showRootScene() override;
    // Through the engine's fade in white.
    void fadeToRootScene(float seconds) override;
    void showDailyDraw() override;
    // The top bar attached to the login scene's layer and hidden, the
    // stored fight's stage background fetched when missing, and every
    // screen's art dropped but the battle's.
    void prepareFightResume(ZTLayer* layer) override;
    void showFight(bool hard) override;
    // The top bar and the bottom bar close (the screen services' closeBars).
    void closeBars() override;
    void restartBuffClocks() override;

private:
    // `fadeSeconds` > 0: through a white fade of that length.
    void show(HandOver to, float fadeSeconds = 0);
};
