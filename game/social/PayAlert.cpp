/*
 * Puts a picture with a pay and a cancel button on a given layer, and makes sure its closing is
 * handled once whichever way it comes. Init already adds it to the layer; show() then lifts it
 * above its siblings. Both buttons and onExit end in close(), where visibility serves as the mark
 * that it is still open.
 */
#include "game/social/PayAlert.h"

#include "engine/core/base/ZTNotificationCenter.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/ScreenKit.h"

PayAlert* PayAlert::loadWithLayer(ZTLayer* layer, bool reCall) {
    return ztCreate<PayAlert>(ZT_INIT(initWithLayer, layer, reCall));
}

bool PayAlert::initWithLayer(ZTLayer* layer, bool reCall) {
    if (!ZTLayer::init() || !layer) return false;
    ui::loadSheet("ShopListInfo", "Shop_Sheet.plist");
    parentLayer_ = layer;
    reCallFun_ = reCall;
    enableOneByOneTouches(kTouchPriority, true);
    ui::addSprite(this, "PayAlert", CGPointZero);
    ui::addButton(this, {"PayAlertBtnOff", "PayAlertBtnOn", {}, true, kTouchPriority}, CGPointMake(46, -142), this,
                  ZT_SELECTOR(PayAlert, pay));
    ui::addButton(this, {"CancelButtonOff", "CancelButtonOn", {}, true, kTouchPriority}, CGPointMake(-46, -142), this,
                  ztSelector(static_cast<void (PayAlert::*)(ZTObject*)>(&PayAlert::close), "close"));
    ui::logPageView(this, "PayAlert");
    const Helper* helper = Helper::sharedHelper();
    setPosition(CGPointMake(helper->winSizeW(), helper->winSizeH()));
    layer->addChild(this);
    return true;
}

void PayAlert::show() {
    if (ZTNode* on = parent()) on->reorderChild(this, kZOrder);
    setVisible(true);
    if (Ref<ZTLayer> layer = parentLayer_.lock()) FoundationUI::shared().closeLoading(layer.get());
}

void PayAlert::close() {
    if (!isVisible()) return;
    // Removal may drop the last reference, and members are still read after it.
    Ref<PayAlert> keep(this);
    // Hidden before removal: leaving the stage calls close() again through onExit, and that nested
    // call must stop at the visibility check.
    setVisible(false);
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
    if (!reCallFun_) return;
    // The layer may have gone by now; then the cast gives null and nobody is called.
    Ref<ZTLayer> layer = parentLayer_.lock();
    if (auto* closer = dynamic_cast<PayAlertCloser*>(layer.get())) closer->payAlertClose(this);
}

void PayAlert::pay(ZTObject*) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString("ShopBuyLayer"));
    close();
}

void PayAlert::close(ZTObject*) { close(); }

bool PayAlert::ztTouchBegan(ZTTouch*, ZTEvent*) { return true; }

void PayAlert::onExit() {
    ZTLayer::onExit();
    close();
}
