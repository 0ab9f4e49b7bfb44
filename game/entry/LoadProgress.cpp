/*
 * Shows download progress in a dialog that lives under the given layer. Building attaches it
 * hidden, show() raises it, setProgress() animates the bar, and close() takes the whole node
 * apart. It claims touches for as long as it is on stage.
 */
#include "game/entry/LoadProgress.h"

#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/textures/ZTTextTypes.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

LoadProgress* LoadProgress::loadWithLayer(ZTLayer* layer) {
    return ztCreate<LoadProgress>(ZT_INIT(initWithLayer, layer));
}

// Defined here because the header only forward-declares the types that the two Ref members
// release.
LoadProgress::~LoadProgress() = default;

bool LoadProgress::initWithLayer(ZTLayer* layer) {
    if (!ZTNode::init()) return false;
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // "MainHorn" is the probe for Common_Sheet. The frame "Progress" is not loaded here unless
    // that sheet holds it: LoginOrRegLayer::init() loads Welcome_Sheet for it beforehand.
    if (!frames->spriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    parentLayer_ = layer;

    ui::addSprite(this, "ProgressBackground", CGPointMake(0, 10));
    ZTProgressTimer* progress = ZTProgressTimer::progressWithSprite(ZTSprite::spriteWithSpriteFrameName("Progress"));
    progress->setType(kZTProgressTimerTypeBar);
    progress->setPosition(CGPointMake(0, 10));
    // The midpoint on the left edge and a change rate in x alone make the bar grow rightwards at
    // full height.
    progress->setMidpoint(CGPointMake(0, 0.5f));
    progress->setBarChangeRate(CGPointMake(1, 0));
    progress->setPercentage(0);
    setDownloadProgress(progress);
    addChild(progress);
    setDownloadFilename(ui::addLabel(this, "",
                                     {.font = "Helvetica", .colour = {175, 10, 45}, .box = {200, 30},
                                      .lineBreak = kZTLineBreakModeCharacterWrap},
                                     CGPointMake(0, -5)));

    setPosition(Helper::sharedHelper()->cp(0, -150));
    if (layer) layer->addChild(this, 0);
    setVisible(false);
    return true;
}

void LoadProgress::show() {
    setZOrder(80);
    setVisible(true);
}

void LoadProgress::close() {
    if (!isVisible()) return;
    // Leaving the parent may drop the last outside reference, so this one keeps the object alive
    // until the method returns.
    Ref<LoadProgress> keep(this);
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

void LoadProgress::setProgress(double fraction) {
    if (!downloadProgress_) return;
    // Two runs at once would both write the percentage. A fraction of 0.25 gives a run to 25.
    downloadProgress_->stopAllActions();
    downloadProgress_->runAction(ZTProgressTo::actionWithDuration(0.15f, static_cast<float>(fraction * 100)));
}

void LoadProgress::setDownloadProgress(ZTProgressTimer* value) { downloadProgress_ = value; }
void LoadProgress::setDownloadFilename(ZTLabelTTF* value) { downloadFilename_ = value; }

void LoadProgress::onEnter() {
    // Registration follows the stage, not show(); onExit() must undo it.
    ZTDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    ZTNode::onEnter();
}

void LoadProgress::onExit() {
    ZTDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    ZTNode::onExit();
}

bool LoadProgress::ztTouchBegan(ZTTouch* /*touch*/, ZTEvent* /*event*/) { return true; }
