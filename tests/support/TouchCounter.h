#pragma once
// A layer that counts the touches that reach it: put under a widget to see
// whether the widget lets touches through (priority 0, one by one, claims and swallows each).
// onTouch, when set, runs for each touch (a button's handler in a test).

#include <functional>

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
        if (onTouch) onTouch();
        return true;
    }
    int touches = 0;
    std::function<void()> onTouch;

protected:
    ~TouchCounter() override = default;
};
