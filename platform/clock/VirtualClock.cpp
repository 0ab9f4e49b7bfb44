/*
 * Keeps a time that changes only through checked calls; a refused value throws before the time is
 * touched.
 */
#include "platform/clock/VirtualClock.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace platform {

void VirtualClock::advance(double dt) {
    // NaN compares false with 0, so the sign test alone would let it through and spoil every later
    // sum.
    if (!std::isfinite(dt) || dt < 0)
        throw std::invalid_argument("VirtualClock::advance: dt must be finite and not negative, got " +
                                    std::to_string(dt));
    now_ += dt;
}

void VirtualClock::setNow(double t) {
    if (!std::isfinite(t)) throw std::invalid_argument("VirtualClock::setNow: time must be finite");
    now_ = t;
}

}  // namespace platform
