#pragma once
// The two kinds of touch delegate that the touch dispatcher serves.
//
// A delegate is a ZTObject that also implements one (or both) of these
// interfaces; the dispatcher finds the interface with dynamic_cast when the
// delegate is registered and refuses an object that lacks it.
//
// One by one (targeted): each touch is offered alone. ztTouchBegan answers
// true to claim the touch: the claimer then gets that touch's moved, ended and
// cancelled phases, and when it registered as swallowing nobody after it sees
// the touch. The later phases do nothing unless overridden.
//
// All at once (standard): the touches of one phase that no one-by-one delegate
// swallowed, in one call. Every phase does nothing unless overridden.
//
// The touches and the event stay valid for the call only; retain what you keep.

#include "engine/core/gl/ZTTouch.h"

class ZTTouchOneByOneDelegate {
public:
    // Answers true to claim the touch for the rest of its life.
    virtual bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) = 0;
    virtual void ztTouchMoved(ZTTouch* /*touch*/, ZTEvent* /*event*/) {}
    virtual void ztTouchEnded(ZTTouch* /*touch*/, ZTEvent* /*event*/) {}
    virtual void ztTouchCancelled(ZTTouch* /*touch*/, ZTEvent* /*event*/) {}

protected:
    ~ZTTouchOneByOneDelegate() = default;
};

class ZTTouchAllAtOnceDelegate {
public:
    virtual void ztTouchesBegan(const ZTTouchSet& /*touches*/, ZTEvent* /*event*/) {}
    virtual void ztTouchesMoved(const ZTTouchSet& /*touches*/, ZTEvent* /*event*/) {}
    virtual void ztTouchesEnded(const ZTTouchSet& /*touches*/, ZTEvent* /*event*/) {}
    virtual void ztTouchesCancelled(const ZTTouchSet& /*touches*/, ZTEvent* /*event*/) {}

protected:
    ~ZTTouchAllAtOnceDelegate() = default;
};
