/*
 * Connects the screen services interface to the shell's shared objects, the art cache, the sound
 * controller and the scene classes. The methods keep no state of their own: each call looks up the
 * shared object and passes the request on. The bars are loaded and closed as a pair, and a
 * notifier handed out by showNewsNotifier() is meant to come back through closeNewsNotifier().
 */
#include "game/entry/GameScreens.h"

#include "engine/core/nodes/ZTLayer.h"
#include "game/battle/scenes/FightLayer.h"
#include "game/battle/scenes/HardFightLayer.h"
#include "game/entry/LoginOrRegLayer.h"
#include "game/entry/RootLayer.h"
#include "game/entry/SpriteManager.h"
#include "game/foundation/download/FileMan.h"
#include "game/foundation/sound/SoundController.h"
#include "game/shell/BottomBar.h"
#include "game/shell/Notice.h"
#include "game/shell/Teacher.h"
#include "game/shell/TopBar.h"
#include "game/shell/WingSaber.h"

ZTNode* GameScreenServices::cardArt(const std::string& path, const std::string& md5, int type) {
    return FileMan::loadWithPath(path, md5, type);
}

void GameScreenServices::showNotice(ZTLayer* layer) { Notice::sharedNotice()->show(layer); }

ZTNode* GameScreenServices::showNewsNotifier(ZTLayer* layer, int count) {
    WingSaber* notifier = WingSaber::loadWingSaber();
    // Without a layer the notifier is never attached, and the caller gets null just as when
    // loading failed.
    if (notifier == nullptr || layer == nullptr) return nullptr;
    // The count is handed over before the notifier joins the layer.
    notifier->msgFromMain(count);
    layer->addChild(notifier, WingSaber::kZOrder);
    return notifier;
}

void GameScreenServices::closeNewsNotifier(ZTNode* notifier) {
    // The cast gives null for a null node or one of another class, so such a call does nothing.
    if (auto* saber = dynamic_cast<WingSaber*>(notifier)) saber->close();
}

// Passes null where checkTutorialOn() passes its layer.
void GameScreenServices::checkTutorial() { Teacher::sharedTeacher()->checkTouchEnd(nullptr); }

void GameScreenServices::checkTutorialOn(ZTNode* layer) { Teacher::sharedTeacher()->checkTouchEnd(layer); }

void GameScreenServices::tutorialStepFailed() { Teacher::sharedTeacher()->stepFailed(); }

void GameScreenServices::loadBars(ZTLayer* root) {
    BottomBar::sharedBottomBar()->load(root);
    TopBar::sharedTopBar()->load(root);
}

void GameScreenServices::hideInfoBar(bool hidden) { TopBar::sharedTopBar()->hideInfoBar(hidden); }

void GameScreenServices::closeBars() {
    TopBar::sharedTopBar()->close();
    BottomBar::sharedBottomBar()->close();
}

void GameScreenServices::clickSound() { SoundController::sharedSoundController()->buttonClickSound(); }

ZTScene* GameScreenServices::battleScene(bool multiStage) {
    return multiStage ? HardFightLayer::scene() : FightLayer::scene();
}

ZTScene* GameScreenServices::rootScene() { return RootLayer::scene(); }

void GameScreenServices::releaseOtherArt(KeptArt kept) {
    SpriteManager* sprites = SpriteManager::sharedSpriteManager();
    if (kept == KeptArt::Fight) {
        // Every kept value other than Fight takes the else branch and keeps the fight-end art.
        sprites->releaseSpriteExcludeFightLayer();
    } else {
        sprites->releaseSpriteExcludeFightEndLayer();
    }
}

void backToLoginScene() {
    // Goes through the installed services, not this class directly, and runs before the login
    // scene is shown.
    ScreenServices::shared().closeBars();
    showFreshLoginScene();
}
