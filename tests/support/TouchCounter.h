#pragma once
// A layer that counts the touches that reach it: put under a widget to see
// whether the widget lets touches through (priority 0, one by one, claims and swallows each).

#include "engine/core/nodes/ZTLayer.h"

class TouchCounter : public ZTLayer {
    ZT_CLASS(TouchCounter)

public:
    bool init() override {
        if (!ZTLayer::init()) return false;
        enableOneByOneTouches(0, true);
        return true;
    }
    bool ztTouchBegan(ZTTouch*, ZTEvent*) override {
        ++touches;
        return true;
    }
    int touches = 0;

protected:
    ~TouchCounter() override = default;
};
