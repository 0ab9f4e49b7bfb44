/*
 * Feeds one ClockJumpWatch a run of wall and steady readings and checks which it calls a jump.
 * Each look is compared with the one before, so the rows depend on their order.
 */
#include "platform/clock/ClockJumpWatch.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using platform::ClockJumpWatch;

// A sequence of looks (wall, steady) and what each answers.
TEST(ClockJumpWatch, AJumpIsTheWallClockMovingOtherwiseThanTheSteadyOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Look {
        double wall, steady;
        bool jumped;
        const char* what;
    };
    // What counts is the wall clock's step less the steady one's, in either direction. For the
    // sleep row that is (1601.0 - 1000.517) - (5.55 - 5.5165), about 600.45 s. The rows of 0.9 and
    // 1.1 hold the threshold between them.
    const std::vector<Look> looks = {
        {1000.0, 5.0, false, "the first look has nothing to compare with"},
        {1000.016, 5.016, false, "a frame later, both clocks moved alike"},
        {1000.516, 5.516, false, "a long frame moves both clocks alike: a stall is no jump"},
        {1000.517, 5.5165, false, "a time daemon's slewing is far below the threshold"},
        {1601.0, 5.55, true, "the machine slept ten minutes: the steady clock did not count them"},
        {1601.016, 5.566, false, "after the jump, frames are counted from it"},
        {1500.0, 5.6, true, "the time was set back"},
        {1500.9, 5.6, false, "0.9 s of difference is not a jump"},
        {1502.0, 5.6, true, "1.1 s of difference is"},
        {nan, 5.7, false, "a reading that is not finite answers false"},
        {9000.0, 5.8, false, "and is forgotten: the next look starts afresh"},
        {9000.1, 5.9, false, "and compares with that one"},
    };
    ClockJumpWatch watch;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        EXPECT_EQ(watch.check(look.wall, look.steady), look.jumped);
    }
}
