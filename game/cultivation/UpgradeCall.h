#pragma once
// The server calls of the level-up, evolution and strengthening screens, and
// the small steps their sequences share.
//
// A call puts its wait overlay and alerts on KWUC rootLayer (the screen itself
// when there is none), which outlives the screen, and hands the reply to the
// screen only while the screen lives. A reply the envelope dealt with (its
// alert is up) reaches the screen as null, and a transport failure (after its
// alert) reaches onFailure: a screen clears its busy flag on either, so it
// does not stay dead until it is opened again.
//
// Main thread only.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/state/KWUC.h"

class ZTNode;
class ZTSprite;

namespace upgrade {

// KWUC rootLayer, or the screen when there is none.
inline ZTLayer* requestLayer(ZTLayer* screen) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : screen;
}

template <class Screen>
bool call(Screen* screen, std::string_view path, const nlohmann::json& params,
          void (Screen::*onReply)(const nlohmann::json&), void (Screen::*onFailure)(), const std::string& action) {
    ZTWeak<Screen> weak(screen);
    GameCallOptions options;
    options.action = action;
    options.replyWhenDealtWith = true;
    return GameCall::send(
        requestLayer(screen), path, params,
        [weak, onReply](const nlohmann::json& payload) {
            if (Ref<Screen> alive = weak.lock()) (alive.get()->*onReply)(payload);
        },
        options,
        [weak, onFailure] {
            if (Ref<Screen> alive = weak.lock()) (alive.get()->*onFailure)();
        });
}

// The screen's main button: an AniButton of the frames at the foot of the
// screen, hit by its world box, touch priority 0, added to the screen.
AniButton* addMainButton(ZTLayer* screen, const char* off, const char* on, const AniButton::Selector& click);

// The silver a level-up, evolution or strengthening reply reports
// ("f_gold"), kept (KWUC and t_player) as the reply arrives, so that leaving
// the screen before its sequence has shown it loses nothing. The top bar's
// counter rolls down to the kept figure after the delay, over the seconds, by
// an action of the bar, which outlives the screen. A reply without a readable
// figure (ztJsonFigure) leaves the silver as it is.
void chargeSilver(const nlohmann::json& reply, float delay, float seconds);

// Takes each view off the screen with its children, and empties the list.
template <class View>
void removeViews(std::vector<Ref<View>>& views) {
    for (const Ref<View>& view : views) {
        view->stopAllActions();
        view->removeAllChildrenWithCleanup(true);
        view->removeFromParentAndCleanup(true);
    }
    views.clear();
}

// Runs the block after the delay, as an action of the node (it goes with the node).
void after(ZTNode* node, float delay, std::function<void()> block);
// Loads the level-up effect sheet and the named animations unless they are there.
void loadLevelUpEffects(std::initializer_list<const char*> animations);
// A sprite of the effect's first frame at the position that plays the animation once (it stays).
ZTSprite* playEffectOnce(ZTNode* parent, const char* frame, const char* animation, CGPoint position, int z = 0);
// Makes a node blink for ever: fade in, then fade out, each over the seconds.
void blinkForever(ZTNode* node, float seconds, bool inFirst = true);
// Fades the node out over the seconds: itself when it takes an opacity, else
// each of its descendants that does (a card view passes no opacity on by itself).
void fadeOut(ZTNode* node, float seconds);
// The eaten-card and material views' exit: shrinks, turns and fades at once.
void swallow(ZTNode* node);

}  // namespace upgrade
