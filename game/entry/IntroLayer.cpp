/*
 * Builds the opening scene and moves on to the login scene. Entering the layer does the set-up and
 * then arms a one-shot timer, whose call-back swaps the scenes.
 */
#include "game/entry/IntroLayer.h"

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/transitions/ZTTransitionFade.h"
#include "game/entry/FirstStart.h"
#include "game/entry/LoginOrRegLayer.h"
#include "game/foundation/sound/SoundController.h"

ZTScene* IntroLayer::scene() {
    ZTScene* scene = ZTScene::node();
    scene->addChild(IntroLayer::node());
    return scene;
}

void IntroLayer::onEnter() {
    ZTLayer::onEnter();
    SoundController::sharedSoundController();
    prepareFirstStart();
    scheduleOnce(ZT_SELECTOR(IntroLayer, makeTransition), kDelay);
}

void IntroLayer::makeTransition(float /*dt*/) {
    // The login scene is built only now, after prepareFirstStart() has returned.
    ZTDirector::sharedDirector()->replaceScene(
        ZTTransitionFade::transitionWithDuration(kFadeDuration, LoginOrRegLayer::scene(), ztColor3B{255, 255, 255}));
}
