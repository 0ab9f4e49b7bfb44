#pragma once
// A frame clock that only moves when told: starts at 0.

#include "platform/clock/FrameClock.h"

namespace platform {

class VirtualClock : public FrameClock {
public:
    double now() const override { return now_; }

    // Moves the clock on by dt seconds. Throws std::invalid_argument for a
    // negative or non-finite dt: a frame clock never runs backwards.
    void advance(double dt);
    // Sets the time outright (a test may rewind on purpose); throws
    // std::invalid_argument when t is not finite.
    void setNow(double t);

private:
    double now_ = 0;
};

}  // namespace platform
