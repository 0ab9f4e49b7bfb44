/*
 * Checks a clock that moves only when told to: advance() adds a step and refuses negative or
 * non-finite ones, while setNow() may also go back.
 */
#include "platform/clock/VirtualClock.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using platform::VirtualClock;

TEST(VirtualClock, StepsExactFrames) {
    VirtualClock clock;
    EXPECT_EQ(clock.now(), 0.0);
    // Eight eighths add up to exactly 1.0, so equality holds; 1.0 / 60 has no exact binary form
    // and needs a tolerance.
    for (int frame = 0; frame < 8; ++frame) clock.advance(0.125);  // exact in binary
    EXPECT_EQ(clock.now(), 1.0);
    for (int frame = 0; frame < 60; ++frame) clock.advance(1.0 / 60);
    EXPECT_NEAR(clock.now(), 2.0, 1e-12);
    clock.advance(0);
    EXPECT_NEAR(clock.now(), 2.0, 1e-12);

    const platform::FrameClock& asFrameClock = clock;
    clock.setNow(5.5);
    EXPECT_EQ(asFrameClock.now(), 5.5);
    clock.setNow(1.0);  // a test may rewind on purpose
    EXPECT_EQ(clock.now(), 1.0);
}

TEST(VirtualClock, RefusesToRunBackwardsOrToNowhere) {
    VirtualClock clock;
    clock.advance(0.5);
    for (double bad : {-0.001, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(clock.advance(bad), std::invalid_argument) << bad;
    EXPECT_THROW(clock.setNow(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    // The refused calls must leave the time untouched.
    EXPECT_EQ(clock.now(), 0.5);
}
