/*
 * Plays scene changes on still pictures: a scene is visited once into a window-sized render
 * texture, and the picture is then faded or shown through a progress timer. Each factory first
 * lets refuseIncomingScene turn the scene down, then builds its class. For the wipes, onEnter runs
 * the base entry, lets setupTransition choose the scene and the percentages, takes the picture and
 * asks the subclass for a timer; the choice comes first because the later steps read it. Both
 * kinds add their pictures at z 2 under a tag, by which onExit removes them before the base exit.
 */
#include "engine/render/effects/ZTTransitionProgress.h"

#include <GLES2/gl2.h>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"

namespace {

template <class T>
T* makeProgress(float duration, ZTScene* scene) {
    return ztCreate<T>(ZT_INIT(initWithDuration, duration, scene));
}

// A render texture of the window's size whose sprite is centred on the window.
ZTRenderTexture* windowTexture() {
    const CGSize size = ZTDirector::sharedDirector()->winSize();
    ZTRenderTexture* texture =
        ZTRenderTexture::renderTextureWithWidth(static_cast<int>(size.width), static_cast<int>(size.height));
    // Both the sprite and the node that carries it take their middle as anchor, so a 480 x 320
    // window puts the picture's centre at (240, 160).
    texture->sprite()->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    texture->setPosition(CGPointMake(size.width / 2, size.height / 2));
    texture->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    return texture;
}

void drawInto(ZTRenderTexture* texture, ZTScene* scene) {
    texture->begin();
    // The visit has to lie between begin and end to land in the texture. Without a scene the pair
    // still runs, so begin is not left open.
    if (scene) scene->visit();
    texture->end();
}

}  // namespace

// ---- Cross fade -----------------------------------------------------------------------------

ZTTransitionCrossFade* ZTTransitionCrossFade::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return makeProgress<ZTTransitionCrossFade>(duration, scene);
}

void ZTTransitionCrossFade::draw() {}

void ZTTransitionCrossFade::onEnter() {
    ZTTransitionScene::onEnter();

    ZTLayerColor* layer = ZTLayerColor::layerWithColor(ztColor4B{0, 0, 0, 0});
    ZTRenderTexture* inTexture = windowTexture();
    drawInto(inTexture, inScene_.get());
    ZTRenderTexture* outTexture = windowTexture();
    drawInto(outTexture, outScene_.get());

    // The incoming picture is added at full strength and the outgoing one is weighted by its
    // alpha: at a source alpha of 0.2 the result is 20 % outgoing and 80 % of what lies below.
    inTexture->sprite()->setBlendFunc(ztBlendFunc{GL_ONE, GL_ONE});
    outTexture->sprite()->setBlendFunc(ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    // The incoming picture goes in first so that the fading one is drawn over it.
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->sprite()->setOpacity(255);
    outTexture->sprite()->setOpacity(255);

    // The live scenes change places only when the fade has reached 0, and finishAction comes last,
    // so the incoming scene is already the shown one when the transition ends.
    outTexture->sprite()->runAction(ZTSequence::actions({
        ZTFadeTo::actionWithDuration(duration_, 0),
        ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(ZTTransitionScene, hideOutShowIn)),
        finishAction(),
    }));
    addChild(layer, 2, ztSceneFadeTag);
}

void ZTTransitionCrossFade::onExit() {
    removeChildByTag(ztSceneFadeTag, true);
    ZTTransitionScene::onExit();
}

// ---- Progress wipes -------------------------------------------------------------------------

ZTTransitionProgress* ZTTransitionProgress::transitionWithDuration(float duration, ZTScene* scene) {
    if (refuseIncomingScene(scene)) return nullptr;
    return makeProgress<ZTTransitionProgress>(duration, scene);
}

void ZTTransitionProgress::sceneOrder() { inSceneOnTop_ = false; }

void ZTTransitionProgress::setupTransition() {
    sceneToBeModified_ = outScene_.get();
    // These values go straight into the timer's action: with a duration of 2 seconds the picture
    // stands at 50 % after one second.
    from_ = 100;
    to_ = 0;
}

// With no timer, onEnter has already brought up the incoming scene and merely waits out the
// duration, so a wipe has to override this to show anything.
ZTProgressTimer* ZTTransitionProgress::progressTimerNodeWithRenderTexture(ZTRenderTexture*) { return nullptr; }

void ZTTransitionProgress::onEnter() {
    ZTTransitionScene::onEnter();
    setupTransition();

    ZTRenderTexture* texture = windowTexture();
    // Opaque black first, so that places the scene does not paint come out black in the picture.
    texture->clear(0, 0, 0, 1);
    drawInto(texture, sceneToBeModified_);
    // Only after the picture is taken may the live outgoing scene give way; it would otherwise
    // stay visible behind its own shrinking picture. When the incoming scene is the pictured one,
    // the live scenes stay as they are.
    if (sceneToBeModified_ && sceneToBeModified_ == outScene_.get()) hideOutShowIn();

    ZTProgressTimer* node = progressTimerNodeWithRenderTexture(texture);
    if (!node) {
        // A wipe without a timer still ends after its duration.
        runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(duration_), finishAction()}));
        return;
    }
    node->runAction(ZTSequence::actions({ZTProgressFromTo::actionWithDuration(duration_, from_, to_), finishAction()}));
    addChild(node, 2, ztSceneRadialTag);
}

void ZTTransitionProgress::onExit() {
    removeChildByTag(ztSceneRadialTag, true);
    ZTTransitionScene::onExit();
}

ZTProgressTimer* ZTTransitionProgress::centredTimer(ZTRenderTexture* texture) {
    const CGSize size = ZTDirector::sharedDirector()->winSize();
    ZTProgressTimer* node = ZTProgressTimer::progressWithSprite(texture->sprite());
    // Render textures hold their rows bottom up, so the sprite is flipped to show the scene
    // upright.
    node->sprite()->setFlipY(true);
    node->setPosition(CGPointMake(size.width / 2, size.height / 2));
    node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    return node;
}

namespace {

// A bar timer with the midpoint and change rate given, at the percentage.
ZTProgressTimer* barTimer(ZTProgressTimer* node, CGPoint midpoint, CGPoint rate, float percentage) {
    // The percentage given should equal the from_ of the class, so that the timer already shows
    // the right amount before its action takes the first step.
    node->setType(kZTProgressTimerTypeBar);
    node->setMidpoint(midpoint);
    node->setBarChangeRate(rate);
    node->setPercentage(percentage);
    return node;
}

ZTProgressTimer* radialTimer(ZTProgressTimer* node, bool reverse) {
    node->setType(kZTProgressTimerTypeRadial);
    node->setReverseDirection(reverse);
    node->setPercentage(100);
    return node;
}

}  // namespace

// A static factory is not virtual, so each wipe needs its own to have makeProgress build that very
// class.
#define ZT_PROGRESS_FACTORY(Class)                                         \
    Class* Class::transitionWithDuration(float duration, ZTScene* scene) { \
        if (refuseIncomingScene(scene)) return nullptr;                    \
        return makeProgress<Class>(duration, scene);                       \
    }

ZT_PROGRESS_FACTORY(ZTTransitionProgressRadialCCW)
ZT_PROGRESS_FACTORY(ZTTransitionProgressRadialCW)
ZT_PROGRESS_FACTORY(ZTTransitionProgressHorizontal)
ZT_PROGRESS_FACTORY(ZTTransitionProgressVertical)
ZT_PROGRESS_FACTORY(ZTTransitionProgressOutIn)
ZT_PROGRESS_FACTORY(ZTTransitionProgressInOut)

#undef ZT_PROGRESS_FACTORY

ZTProgressTimer* ZTTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(ZTRenderTexture* texture) {
    return radialTimer(centredTimer(texture), false);
}

ZTProgressTimer* ZTTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(ZTRenderTexture* texture) {
    return radialTimer(centredTimer(texture), true);
}

ZTProgressTimer* ZTTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(ZTRenderTexture* texture) {
    // A rate of 1 on x and 0 on y changes the width alone; the vertical wipe swaps the two.
    return barTimer(centredTimer(texture), CGPointMake(1, 0), CGPointMake(1, 0), 100);
}

ZTProgressTimer* ZTTransitionProgressVertical::progressTimerNodeWithRenderTexture(ZTRenderTexture* texture) {
    return barTimer(centredTimer(texture), CGPointMake(0, 0), CGPointMake(0, 1), 100);
}

ZTProgressTimer* ZTTransitionProgressOutIn::progressTimerNodeWithRenderTexture(ZTRenderTexture* texture) {
    return barTimer(centredTimer(texture), CGPointMake(0.5f, 0.5f), CGPointMake(1, 1), 100);
}

// The live outgoing scene stays on top and hides the live incoming one while the picture of the
// latter grows.
void ZTTransitionProgressInOut::sceneOrder() { inSceneOnTop_ = false; }

void ZTTransitionProgressInOut::setupTransition() {
    sceneToBeModified_ = inScene_.get();
    from_ = 0;
    to_ = 100;
}

ZTProgressTimer* ZTTransitionProgressInOut::progressTimerNodeWithRenderTexture(ZTRenderTexture* texture) {
    // Starts at 0 to match from_; 100 would show the whole incoming picture before the action
    // begins.
    return barTimer(centredTimer(texture), CGPointMake(0.5f, 0.5f), CGPointMake(1, 1), 0);
}
