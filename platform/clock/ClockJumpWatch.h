#pragma once
// Notices a jump of the wall clock between two looks at it: the machine slept
// (the wall clock went on while the steady clock, which on Linux does not count
// a suspend, stood still) or somebody set the time. Each look compares how far
// the wall clock moved with how far the steady clock moved since the look
// before. The frame clocks never jump (they are steady or virtual); the jump is
// news for whoever wants the next frame not to be counted from before it.

namespace platform {

class ClockJumpWatch {
public:
    // The smallest difference that counts as a jump, in seconds: far above the
    // slewing a time daemon does between two frames, far below a suspend.
    static constexpr double kThreshold = 1.0;

    // Looks at the system's wall clock and steady clock.
    bool check();
    // Looks at the given readings (seconds, each clock from its own origin):
    // whether the wall clock moved by more than kThreshold more or less than
    // the steady clock since the last look. The first look, and a look with a
    // reading that is not finite (which is forgotten), answer false.
    bool check(double wallNow, double steadyNow);

private:
    bool hasLast_ = false;
    double lastWall_ = 0;
    double lastSteady_ = 0;
};

}  // namespace platform
