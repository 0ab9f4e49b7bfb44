#include "game/foundation/ui/Overlays.h"

#include <chrono>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "platform/clock/FrameClock.h"

namespace {

constexpr int kAlertButtonPriority = -209;
constexpr int kAlertPriority = -208;
constexpr int kLoadingPriority = -178;
constexpr int kToastPriority = -128;
// The alert's place above the screens of its layer.
constexpr int kAlertZOrder = 100;

// The common sheet, loaded when its frame "MainHorn" is missing.
void loadCommonSheet() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->checkSpriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
}

// One of the alert's buttons, in its menu at the position.
ZTMenu* alertButton(ZTNode* alert, const std::string& off, const std::string& on, CGPoint position,
                    ZTMenuItemBlock action) {
    ZTMenuItem* item = ui::addButton(alert, {.normal = off, .pressed = on, .priority = kAlertButtonPriority}, position,
                                     std::move(action));
    // The shared alert is taken down with cleanup and shown again: its buttons keep their actions.
    item->setReleaseBlockAtCleanup(false);
    return ui::menuOf(item);
}

// Seconds on the director's frame clock (the display link's time base).
double overlayNow() { return ZTDirector::sharedDirector()->frameClock()->now(); }

}  // namespace

// ---- ZTAlert ---------------------------------------------------------------------------

ZTAlert* ZTAlert::sharedZTAlert() {
    static ZTAlert* shared = ztMake<ZTAlert>().detach();  // lives as long as the process
    return shared;
}

bool ZTAlert::init() {
    if (!ZTLayer::init()) return false;
    loadCommonSheet();
    setContentSize(CGSizeZero);
    ui::addSprite(this, "AlertBorder", CGPointZero);
    messageLabel_ = ui::addLabel(this, " ", {.size = 14, .colour = {63, 23, 13}, .box = {238, 160}}, CGPointMake(0, 16));

    ZTWeak<ZTAlert> self(this);
    confirmMenu_ = alertButton(this, "ConfirmButtonOff", "ConfirmButtonOn", CGPointMake(50, -30), [self](ZTMenuItem* item) {
        if (Ref<ZTAlert> alert = self.lock()) alert->close(item);
    });
    cancelMenu_ = alertButton(this, "CancelButtonOff", "CancelButtonOn", CGPointMake(-50, -30), [self](ZTMenuItem* item) {
        if (Ref<ZTAlert> alert = self.lock()) alert->cancel(item);
    });

    enableOneByOneTouches(kAlertPriority, true);
    return true;
}

void ZTAlert::show(bool twoButtons, const std::optional<std::string>& message, ZTNode* layer, bool reCall) {
    // Also off a layer that left the stage with the alert on it (see onExit).
    if (running_ || parent()) takeDown();
    ++shows_;
    parentLayer_ = layer;
    reCallFun_ = reCall;
    running_ = true;
    // What the last caller handed over stays with the last caller.
    parentCommander_.reset();
    callTag_.clear();
    confirmData_ = nullptr;

    messageLabel_->setString(FoundationUI::messageText(message));
    if (twoButtons) {
        confirmMenu_->setPosition(CGPointMake(50, -30));
        cancelMenu_->setPosition(CGPointMake(-50, -30));
        cancelMenu_->setVisible(true);
    } else {
        confirmMenu_->setPosition(CGPointMake(0, -30));
        cancelMenu_->setVisible(false);
    }
    confirmMenu_->setVisible(true);
    confirmMenu_->setTouchPriority(kAlertButtonPriority);
    cancelMenu_->setTouchPriority(kAlertButtonPriority);

    setPosition(Helper::sharedHelper()->cp(0, 0));
    setVisible(true);
    setTouchEnabled(true);
    if (layer) layer->addChild(this, kAlertZOrder);
    Loading::sharedLoading()->close(layer);
}

void ZTAlert::setTextAlignLeft(bool left) {
    messageLabel_->setHorizontalAlignment(left ? kZTTextAlignmentLeft : kZTTextAlignmentCenter);
}

const std::string& ZTAlert::message() const { return messageLabel_->string(); }

Ref<ZTObject> ZTAlert::callTarget() const {
    if (Ref<ZTObject> commander = parentCommander_.lock()) return commander;
    return Ref<ZTObject>(parentLayer_.get());
}

void ZTAlert::close(ZTObject*) { close(); }

void ZTAlert::close() {
    if (!running_) return;
    Ref<ZTAlert> keep(this);
    const std::uint64_t shown = shows_;
    if (reCallFun_) {
        Ref<ZTObject> target = callTarget();
        if (auto* commander = dynamic_cast<ZTAlertCommander*>(target.get())) commander->zTAClose(this);
    }
    // A call-back that showed the alert anew keeps that new alert up.
    if (shows_ == shown) takeDown();
}

void ZTAlert::cancel(ZTObject*) {
    Ref<ZTAlert> keep(this);
    const std::uint64_t shown = shows_;
    if (reCallFun_) {
        Ref<ZTObject> target = callTarget();
        if (auto* commander = dynamic_cast<ZTAlertCommander*>(target.get())) commander->zTACancel(this);
    }
    if (shows_ == shown) takeDown();
}

bool ZTAlert::moveTo(ZTNode* layer) {
    if (!running_ || !layer) return false;
    if (parent() == layer) return true;
    Ref<ZTAlert> keep(this);
    // Leaving the old layer's stage marks it down (onExit): it is up again on the new one.
    removeFromParentAndCleanup(true);
    parentLayer_ = layer;
    running_ = true;
    setVisible(true);
    setTouchEnabled(true);
    layer->addChild(this, kAlertZOrder);
    return true;
}

void ZTAlert::takeDown() {
    running_ = false;
    stopAllActions();
    removeFromParentAndCleanup(true);
}

bool ZTAlert::ztTouchBegan(ZTTouch*, ZTEvent*) {
    if (KWUC::sharedKWUC()->needTeach() == 1) close();
    return true;
}

void ZTAlert::onExit() {
    ZTLayer::onExit();
    if (!running_) return;
    // Its layer left the stage while the alert was up. The alert stays that
    // layer's child until the next show takes it away (it cannot leave a parent
    // that is walking its children); should the layer come back meanwhile, the
    // alert neither shows nor takes touches.
    running_ = false;
    setVisible(false);
    setTouchEnabled(false);
}

// ---- CloudTip --------------------------------------------------------------------------

CloudTip* CloudTip::load(ZTNode* layer, ZTObject*) { return ztCreate<CloudTip>(ZT_INIT(initWithLayer, layer)); }

bool CloudTip::initWithLayer(ZTNode* layer) {
    if (!ZTLayerRGBA::init()) return false;
    parentLayer_ = layer;
    loadCommonSheet();
    setContentSize(CGSizeZero);
    setCascadeOpacityEnabled(true);
    cloudTipSprite_ = ui::addSprite(this, "CloudTip", CGPointZero);
    cloudTipLabel_ = ui::addLabel(this, "", {.colour = {154, 40, 15}, .box = {140, 50}}, CGPointMake(-12, 3));
    // Claims every touch without swallowing: the screen under it still works.
    enableOneByOneTouches(kToastPriority, false);
    return true;
}

const std::string& CloudTip::text() const { return cloudTipLabel_->string(); }

void CloudTip::show(const std::string& text) {
    Loading::sharedLoading()->hideForToast();
    cloudTipLabel_->setString(FoundationUI::messageText(text));
    running_ = true;
    setAnchorPoint(CGPointZero);
    const Helper* helper = Helper::sharedHelper();
    setPosition(helper->cp(0, 0));
    setVisible(true);
    Ref<ZTNode> layer = parentLayer_.lock();
    if (layer && parent() != layer.get()) layer->addChild(this, 850);

    runAction(ZTSequence::actions(
        {ZTScaleTo::actionWithDuration(0.1f, 1.3f), ZTScaleTo::actionWithDuration(0.1f, 1.0f)}));
    ZTWeak<CloudTip> self(this);
    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(1.0f),
                                   ZTMoveTo::actionWithDuration(0.2f, helper->cp(0, 98)),
                                   ZTDelayTime::actionWithDuration(1.0f), ZTFadeOut::actionWithDuration(0.8f),
                                   ZTCallBlock::actionWithBlock([self] {
                                       if (Ref<CloudTip> tip = self.lock()) tip->close();
                                   })}));
}

void CloudTip::close() {
    if (!running_) return;
    Ref<CloudTip> keep(this);
    running_ = false;
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

// ---- Loading ---------------------------------------------------------------------------

Loading* Loading::sharedLoading() {
    static Loading* shared = ztMake<Loading>().detach();  // lives as long as the process
    return shared;
}

bool Loading::init() {
    if (!ZTLayer::init()) return false;
    if (!ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("ZLoading01")) {
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Loading_AniSheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("LoadingZ.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("LoadingS.plist");
    }
    const Helper* helper = Helper::sharedHelper();
    loadingSprite_ = ui::addSprite(this, "ZLoading01", CGPointMake(helper->winSizeW(), helper->winSizeH()));
    enableOneByOneTouches(kLoadingPriority, true);
    return true;
}

void Loading::show(ZTNode* layer, bool animated) {
    // Drops a pending close with it; also off a layer that left the stage with
    // the overlay on it (see onExit).
    if (running_ || parent()) removeFromParentAndCleanup(true);
    closing_ = false;
    loadingSprite_->stopAllActions();
    const char* name = KWUC::sharedKWUC()->userCamp() == 2 ? "LoadingS" : "LoadingZ";
    if (ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name)) {
        loadingSprite_->runAction(ZTRepeatForever::actionWithAction(ZTAnimate::actionWithAnimation(animation)));
    }
    loadingSprite_->setVisible(animated);
    running_ = true;
    setVisible(true);
    setTouchEnabled(true);
    if (layer) layer->addChild(this, 800);
    showTime_ = overlayNow();
}

void Loading::close(ZTNode*) {
    if (!running_) return;
    if (overlayNow() - showTime_ >= 2.0) {
        takeDown();
        return;
    }
    closeAfter(0.6f);
}

void Loading::delayClose(float delay) { closeAfter(delay); }

void Loading::closeAfter(float delay) {
    closing_ = true;
    ZTWeak<Loading> self(this);
    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(delay), ZTCallBlock::actionWithBlock([self] {
                                       if (Ref<Loading> loading = self.lock()) loading->takeDown();
                                   })}));
}

void Loading::hide() { setVisible(false); }

void Loading::hideForToast() {
    hide();
    // Its request is over: what is left is the minimum time, and nothing shows for it.
    if (running_ && closing_) takeDown();
}

void Loading::takeDown() {
    Ref<Loading> keep(this);
    running_ = false;
    closing_ = false;
    removeFromParentAndCleanup(true);
}

void Loading::onExit() {
    ZTLayer::onExit();
    if (!running_) return;
    // Its layer went: nothing is left to wait over. The overlay stays that
    // layer's child until the next show takes it away (it cannot leave a parent
    // that is walking its children); should the layer come back meanwhile, it
    // neither shows nor swallows touches.
    running_ = false;
    closing_ = false;
    stopAllActions();
    setVisible(false);
    setTouchEnabled(false);
}
