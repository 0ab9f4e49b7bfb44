#pragma once
// The receiver of the GL view's raw touch events, in the four phases of a
// touch. `touches` holds the touches whose phase the call reports; `event`
// holds every touch that is down. Both stay valid for the call only unless the
// receiver retains what it keeps.

#include "engine/core/gl/ZTTouch.h"

class ZTTouchDelegate {
public:
    virtual void touchesBegan(const ZTTouchSet& touches, ZTEvent* event) = 0;
    virtual void touchesMoved(const ZTTouchSet& touches, ZTEvent* event) = 0;
    virtual void touchesEnded(const ZTTouchSet& touches, ZTEvent* event) = 0;
    virtual void touchesCancelled(const ZTTouchSet& touches, ZTEvent* event) = 0;

protected:
    ~ZTTouchDelegate() = default;
};
