/*
 * Compares each pair of clock readings with the pair kept from the previous look, then keeps the
 * new pair.
 */
#include "platform/clock/ClockJumpWatch.h"

#include <chrono>
#include <cmath>

namespace platform {

bool ClockJumpWatch::check() {
    using Seconds = std::chrono::duration<double>;
    const double wall = Seconds(std::chrono::system_clock::now().time_since_epoch()).count();
    const double steady = Seconds(std::chrono::steady_clock::now().time_since_epoch()).count();
    return check(wall, steady);
}

bool ClockJumpWatch::check(double wallNow, double steadyNow) {
    if (!std::isfinite(wallNow) || !std::isfinite(steadyNow)) {
        hasLast_ = false;
        return false;
    }
    // Wall 100 to 160 with steady 50 to 50.5 differs by 59.5, a jump. The new readings are stored
    // either way, so one jump is reported once.
    const bool jumped = hasLast_ && std::fabs((wallNow - lastWall_) - (steadyNow - lastSteady_)) > kThreshold;
    hasLast_ = true;
    lastWall_ = wallNow;
    lastSteady_ = steadyNow;
    return jumped;
}

}  // namespace platform
