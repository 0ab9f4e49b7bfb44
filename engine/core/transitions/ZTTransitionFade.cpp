/*
 * Runs the whole fade as one sequence on a colour layer, so that layer's actions also swap the
 * scenes and finish the transition. For a duration of 1.2 s, the colour builds up for 0.6 s, the
 * scenes swap, and the colour clears for another 0.6 s.
 */
#include "engine/core/transitions/ZTTransitionFade.h"

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/nodes/ZTLayer.h"

ZTTransitionFade* ZTTransitionFade::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return ztCreate<ZTTransitionFade>(ZT_INIT(initWithDuration, duration, scene));
}

ZTTransitionFade* ZTTransitionFade::transitionWithDuration(float duration, ZTScene* scene, ztColor3B color) {
    if (refuseIncomingScene(scene)) return nullptr;
    return ztCreate<ZTTransitionFade>(ZT_INIT(initWithDuration, duration, scene, color));
}

bool ZTTransitionFade::initWithDuration(float t, ZTScene* s, ztColor3B color) {
    // The qualified call matters: the two-argument override of this class forwards here, so a
    // plain virtual call would recurse without end.
    if (!ZTTransitionScene::initWithDuration(t, s)) return false;
    // The alpha stays 0: the layer starts clear and the fade-in makes it opaque.
    color_.r = color.r;
    color_.g = color.g;
    color_.b = color.b;
    return true;
}

bool ZTTransitionFade::initWithDuration(float t, ZTScene* s) { return initWithDuration(t, s, ztColor3B{0, 0, 0}); }

void ZTTransitionFade::onEnter() {
    ZTTransitionScene::onEnter();

    ZTLayerColor* layer = ZTLayerColor::layerWithColor(color_);
    // The incoming scene is drawn on top, so left visible it would cover the outgoing one during
    // the first half.
    inScene_->setVisible(false);
    addChild(layer, 2, ztSceneFadeTag);

    const float half = duration_ / 2;
    getChildByTag(ztSceneFadeTag)
        ->runAction(ZTSequence::actions({
            ZTFadeIn::actionWithDuration(half),
            ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(ZTTransitionScene, hideOutShowIn)),
            ZTFadeOut::actionWithDuration(half),
            finishAction(),
        }));
}

void ZTTransitionFade::onExit() {
    ZTTransitionScene::onExit();
    removeChildByTag(ztSceneFadeTag, true);
}
