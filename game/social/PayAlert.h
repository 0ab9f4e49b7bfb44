#pragma once
// PayAlert: the pop-up that says the spirit stones are too few, shown by every
// shop page in place of a purchase. Its pay button opens the recharge page
// ("LOADLAYER" with "ShopBuyLayer"); its cancel button only closes it. A new
// pop-up each time, centred on the layer it is put on; it takes itself away
// when closed, and leaving the screen closes it.
//
// Touches: while up it claims and swallows every touch at kTouchPriority;
// its two buttons, registered after it at the same priority, are asked
// first. Its page view "PayAlert" runs while it is up.
//
// The layer is held weakly; with the call-back flag, a layer that implements
// PayAlertCloser hears of the close. Main thread only.

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class PayAlert;

// A layer that hears when the pop-up closes.
class PayAlertCloser {
public:
    virtual void payAlertClose(PayAlert* alert) = 0;

protected:
    ~PayAlertCloser() = default;
};

class PayAlert : public ZTLayer {
    ZT_CLASS(PayAlert)

public:
    static constexpr int kTouchPriority = -140;
    static constexpr int kZOrder = 90;

    // Builds the pop-up and adds it to the layer (autoreleased; null without a layer).
    static PayAlert* loadWithLayer(ZTLayer* layer, bool reCall);
    bool initWithLayer(ZTLayer* layer, bool reCall);

    // Brings it up (z kZOrder, visible) and closes the layer's wait overlay.
    void show();
    // When visible: hides it, takes it away, then the call-back when asked for.
    void close();
    // The buttons: the recharge page, then close; close.
    void pay(ZTObject* sender);
    void close(ZTObject* sender);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void onExit() override;

    ZTLayer* parentLayer() const { return parentLayer_.get(); }
    bool reCallFun() const { return reCallFun_; }

protected:
    ~PayAlert() override = default;

private:
    ZTWeak<ZTLayer> parentLayer_;
    bool reCallFun_ = false;
};
