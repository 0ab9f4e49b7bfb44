#pragma once
// The time base of the frame loop, the stand-in for the phone's display link:
// the window runs on the wall clock, headless runs on a virtual clock that a
// test steps by exact frame lengths.

namespace platform {

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds since the clock's own origin; never goes back unless set back.
    virtual double now() const = 0;
};

}  // namespace platform
