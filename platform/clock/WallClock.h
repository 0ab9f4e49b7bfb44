#pragma once
// A frame clock on the system's steady clock; its origin is its creation.

#include <chrono>

#include "platform/clock/FrameClock.h"

namespace platform {

class WallClock : public FrameClock {
public:
    WallClock() : origin_(std::chrono::steady_clock::now()) {}

    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
    }

private:
    std::chrono::steady_clock::time_point origin_;
};

}  // namespace platform
