#pragma once
// The client's screen services (ScreenServices): the shell's bars, notice page
// and news notifiers, card art from the art cache, the button sound, and the
// tutorial (none is built yet: its check finds no lesson). The client installs
// one set at start and keeps it for the run; screens know only the
// interface, so each can be built and tested alone.
//
// Main thread only.

#include "game/shell/ScreenServices.h"

class GameScreenServices : public ScreenServices {
public:
    ZTNode* cardArt(const std::string& path, const std::string& md5, int type) override;
    void showNotice(ZTLayer* layer) override;
    ZTNode* showNewsNotifier(ZTLayer* layer, int count) override;
    void closeNewsNotifier(ZTNode* notifier) override;
    void checkTutorial() override;
    void checkTutorialOn(ZTNode* layer) override;
    void tutorialStepFailed() override;
    void loadBars(ZTLayer* root) override;
    void hideInfoBar(bool hidden) override;
    void closeBars() override;
    void clickSound() override;
    ZTScene* battleScene(bool multiStage) override;
    ZTScene* rootScene() override;
    void releaseOtherArt(KeptArt kept) override;
};

// The way back after a login ended (logout, an expired login, a wrong
// signature), which the client installs as FoundationUI's login-scene hook:
// the bars close, so that the next root scene builds them anew from the
// player row, then a new login scene replaces the running one.
void backToLoginScene();
