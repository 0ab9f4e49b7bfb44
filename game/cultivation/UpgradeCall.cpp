/*
 * Keeps the silver a reply reports and builds the timed steps of the screens' sequences out of
 * engine actions. The steps run as actions of a node and last no longer than it: chargeSilver
 * hangs its roll on the top bar, while a screen passes itself to after. loadLevelUpEffects has to
 * run before playEffectOnce, which looks its animation up by name in the shared cache.
 */
#include "game/cultivation/UpgradeCall.h"

#include <optional>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/TopBar.h"

namespace upgrade {

// Buttons made here all stand at the same point, so a screen that makes several has to keep just
// one of them visible at a time.
AniButton* addMainButton(ZTLayer* screen, const char* off, const char* on, const AniButton::Selector& click) {
    AniButton* button = AniButton::loadButton(screen, off, off, on, click);
    button->setPosition(Helper::sharedHelper()->cp(0, -168, 0, 20));
    button->setUseWorldPoint(true);
    button->setTouchPriority(0);
    button->setIsEnabled(true);
    screen->addChild(button);
    return button;
}

void chargeSilver(const nlohmann::json& reply, float delay, float seconds) {
    const std::optional<int> silver = ztJsonFigureOf(reply, "f_gold");
    if (!silver) return;
    SqlMan::sharedSqlMan()->setPlayerGold(*silver);
    KWUC::sharedKWUC()->setUserGold(*silver);
    // The bar rolls to what is kept then: a later reply's figure, if one came meanwhile.
    TopBar* bar = TopBar::sharedTopBar();
    after(bar, delay, [bar, seconds] { bar->subGoldTo(KWUC::sharedKWUC()->userGold(), seconds); });
}

void after(ZTNode* node, float delay, std::function<void()> block) {
    node->runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(delay), ZTCallBlock::actionWithBlock(std::move(block))}));
}

void loadLevelUpEffects(std::initializer_list<const char*> animations) {
    ui::loadSheet("LevelUpEffectA1", "LevelUpEffect_Sheet.plist");
    ZTAnimationCache* cache = ZTAnimationCache::sharedAnimationCache();
    for (const char* name : animations) {
        if (!cache->animationByName(name)) cache->addAnimationsWithFile(std::string(name) + ".plist");
    }
}

ZTSprite* playEffectOnce(ZTNode* parent, const char* frame, const char* animation, CGPoint position, int z) {
    ZTSprite* sprite = ui::addSprite(parent, frame, position, z);
    // Without the named animation in the cache the sprite still appears, as the still first frame.
    if (ZTAnimation* ani = ZTAnimationCache::sharedAnimationCache()->animationByName(animation)) {
        sprite->runAction(ZTAnimate::actionWithAnimation(ani));
    }
    return sprite;
}

void blinkForever(ZTNode* node, float seconds, bool inFirst) {
    ZTFiniteTimeAction* in = ZTFadeIn::actionWithDuration(seconds);
    ZTFiniteTimeAction* out = ZTFadeOut::actionWithDuration(seconds);
    // One round takes twice the seconds: 1.8 gives a blink of 3.6 seconds. Fading out first suits
    // a node that is already fully shown.
    node->runAction(ZTRepeatForever::actionWithAction(
        static_cast<ZTActionInterval*>(inFirst ? ZTSequence::actions({in, out}) : ZTSequence::actions({out, in}))));
}

void fadeOut(ZTNode* node, float seconds) {
    // The descent stops at the first node that takes an opacity; what lies below it is left to
    // that node's own cascading.
    if (dynamic_cast<ZTRGBAProtocol*>(node)) {
        node->runAction(ZTFadeOut::actionWithDuration(seconds));
        return;
    }
    if (!node->children()) return;
    for (ZTObject* child : *node->children()) {
        if (auto* childNode = dynamic_cast<ZTNode*>(child)) fadeOut(childNode, seconds);
    }
}

void swallow(ZTNode* node) {
    // The longest part lasts 0.5 seconds, and the node stays in the tree afterwards, so the caller
    // has to wait at least that long before removing it.
    node->runAction(ZTSpawn::actions(
        {ZTScaleTo::actionWithDuration(0.5f, 0.01f), ZTRotateBy::actionWithDuration(0.4f, -720)}));
    fadeOut(node, 0.3f);
}

}  // namespace upgrade
