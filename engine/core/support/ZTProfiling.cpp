/*
 * Keeps timing figures under names and prints them as text. The profiler makes a timer already
 * reset and holds it in its map; the code here only resets and formats the figures, so whoever
 * measures must update the fields.
 */
#include "engine/core/support/ZTProfiling.h"

#include <cstdio>

#include <fmt/format.h>

bool ZTProfilingTimer::initWithName(const std::string& timerName) {
    name = timerName;
    reset();
    return true;
}

void ZTProfilingTimer::reset() {
    gettimeofday(&startTime, nullptr);
    averageTime = 0;
    // Starts high so that a shorter time can replace it; an unused timer therefore prints a
    // minimum of 10000 ms.
    minTime = 10000.0;
    maxTime = 0;
    totalTime = 0;
    numberOfCalls = 0;
}

std::string ZTProfilingTimer::description() const {
    // Only the total is turned into seconds: 2500 ms prints as 2.50s.
    return fmt::format("{} ::\tavg: {:f}ms,\tmin: {:f}ms,\tmax: {:f}ms,\ttotal: {:.2f}s,\tnr calls: {}", name,
                       averageTime, minTime, maxTime, totalTime / 1000.0, numberOfCalls);
}

ZTProfiler* ZTProfiler::sharedProfiler() {
    // Never released: it lives for the process.
    static ZTProfiler* shared = [] {
        Ref<ZTProfiler> profiler = ztMake<ZTProfiler>(ZT_INIT(init));
        // Gives up the Ref's hold without releasing, so the object outlives this lambda.
        return profiler.detach();
    }();
    return shared;
}

ZTProfilingTimer* ZTProfiler::createAndAddTimerWithName(const std::string& timerName) {
    Ref<ZTProfilingTimer> timer = ztMake<ZTProfilingTimer>(ZT_INIT(initWithName, timerName));
    // The map's reference keeps the returned pointer valid; reusing or releasing the name drops
    // it.
    activeTimers_[timerName] = timer;
    return timer.get();
}

void ZTProfiler::releaseTimer(const std::string& timerName) { activeTimers_.erase(timerName); }

void ZTProfiler::releaseAllTimers() { activeTimers_.clear(); }

void ZTProfiler::displayTimers() const {
    // The map yields timers sorted by name, not by creation.
    for (const auto& [timerName, timer] : activeTimers_) std::puts(timer->description().c_str());
}
