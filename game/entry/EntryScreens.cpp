/*
 * Carries the player from the login to the next screen by replacing the running scene. The show
 * methods and the fade all end in show(), which gets its scene from handOverScene(); that loads
 * the art listed by handOverArt() before it builds the screen. A null scene stops the hand-over
 * before the director is touched, so the old scene keeps running. The remaining methods replace no
 * scene: they pass work on to the bars, the stage background, the sprite manager and the buff
 * clocks.
 */
#include "game/entry/EntryScreens.h"

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/transitions/ZTTransitionFade.h"
#include "game/adventure/DailyLayer.h"
#include "game/battle/StageMan.h"
#include "game/battle/scenes/FightLayer.h"
#include "game/battle/scenes/HardFightLayer.h"
#include "game/entry/RegSelCampLayer.h"
#include "game/entry/RootLayer.h"
#include "game/entry/SpriteManager.h"
#include "game/foundation/net/CryptMan.h"
#include "game/shell/Detail.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TopBar.h"
#include "platform/log/Log.h"

const char* handOverName(HandOver to) {
    switch (to) {
        case HandOver::CampChoice: return "RegSelCampLayer";
        case HandOver::RootScene: return "RootLayer";
        case HandOver::DailyDraw: return "DailyLayer";
        case HandOver::Fight: return "FightLayer";
        case HandOver::HardFight: return "HardFightLayer";
    }
    // Reached only by a value outside the enumerators; the empty name keeps the log lines valid.
    return "";
}

// Both tables are function statics, so the returned reference stays valid after the call.
const RootLayer::ScreenArt& handOverArt(HandOver to) {
    // Camp choice and the role choice it leads to draw from the creation sheets.
    static const RootLayer::ScreenArt creation = {
        .sheets = {"RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist"},
        .animations = {},
    };
    // The root scene loads each screen's art from its own table.
    static const RootLayer::ScreenArt none = {};
    return to == HandOver::CampChoice ? creation : none;
}

ZTScene* handOverScene(HandOver to) {
    // The load comes first, so that a failure returns null with no screen half built.
    if (!RootLayer::loadArt(handOverArt(to))) return nullptr;
    switch (to) {
        case HandOver::CampChoice: return RegSelCampLayer::scene();
        case HandOver::RootScene: return RootLayer::scene();
        case HandOver::DailyDraw: return DailyLayer::scene();
        case HandOver::Fight: return FightLayer::scene();
        case HandOver::HardFight: return HardFightLayer::scene();
    }
    return nullptr;
}

void EntryScreens::show(HandOver to, float fadeSeconds) {
    platform::log::gameLog.debug("hand-over: {}", handOverName(to));
    ZTScene* scene = handOverScene(to);
    if (!scene) {
        // The player stays on the scene he is on (the login scene), told so,
        // and may try again.
        platform::log::gameLog.error("hand-over: {} cannot be shown", handOverName(to));
        // With no first child to carry the alert, the log line above is the only sign of the
        // failure.
        if (ZTNode* on = CryptMan::runningSceneFirstChild()) RootLayer::showScreenAlert(on);
        return;
    }
    // A length of 0, the default, skips the wrapping: showDailyDraw() swaps at once, while
    // fadeToRootScene(1.0f) wraps the scene in a one-second fade. If no transition can be made,
    // scene still holds the plain screen and the hand-over goes ahead without a fade.
    if (fadeSeconds > 0) {
        if (ZTScene* fade = ZTTransitionFade::transitionWithDuration(fadeSeconds, scene, ztColor3B{255, 255, 255})) {
            scene = fade;
        }
    }
    ZTDirector::sharedDirector()->replaceScene(scene);
}

void EntryScreens::showCampChoice() { show(HandOver::CampChoice); }
void EntryScreens::showRootScene() { show(HandOver::RootScene); }
void EntryScreens::fadeToRootScene(float seconds) { show(HandOver::RootScene, seconds); }
void EntryScreens::showDailyDraw() { show(HandOver::DailyDraw); }
void EntryScreens::prepareFightResume(ZTLayer* layer) {
    TopBar* topBar = TopBar::sharedTopBar();
    topBar->load(layer);
    topBar->hide();
    // The login scene answers no call-back: the battle shows the background
    // once it is there, or the plain scene.
    StageMan::loadStageBG(layer);
    // Only the art is dropped here; the scene itself changes in showFight().
    SpriteManager::sharedSpriteManager()->releaseSpriteExcludeFightLayer();
}
void EntryScreens::showFight(bool hard) { show(hard ? HandOver::HardFight : HandOver::Fight); }

void EntryScreens::closeBars() { ScreenServices::shared().closeBars(); }

void EntryScreens::restartBuffClocks() {
    Detail::sharedDetail()->restartExpBuffTime();
    Detail::sharedDetail()->restartGoldBuffTime();
}
