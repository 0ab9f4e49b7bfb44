#pragma once
// Named profiling timers with average, minimum, maximum and total times,
// printed on request; a debugging aid that no part of the engine measures
// with. Main thread only.

#include <sys/time.h>

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

class ZTProfilingTimer : public ZTObject {
    ZT_CLASS(ZTProfilingTimer)

public:
    // The name and reset().
    virtual bool initWithName(const std::string& name);
    // Start now; average, max and total 0; min 10000 ms; no calls.
    void reset();
    // "name ::\tavg: %fms,\tmin: %fms,\tmax: %fms,\ttotal: %.2fs,\tnr calls: %ld"
    std::string description() const override;

    std::string name;
    timeval startTime{};
    double averageTime = 0;  // milliseconds
    double minTime = 10000.0;
    double maxTime = 0;
    double totalTime = 0;
    std::uint32_t numberOfCalls = 0;

protected:
    ~ZTProfilingTimer() override = default;
};

class ZTProfiler : public ZTObject {
    ZT_CLASS(ZTProfiler)

public:
    // The one profiler, made on first use and kept for the process.
    static ZTProfiler* sharedProfiler();
    virtual bool init() { return true; }

    // A new timer under the name, replacing any of that name; the profiler
    // holds it, the caller gets it without a reference of its own.
    ZTProfilingTimer* createAndAddTimerWithName(const std::string& name);
    void releaseTimer(const std::string& name);
    void releaseAllTimers();
    // Every timer's description on standard output, one line each.
    void displayTimers() const;

    const std::map<std::string, Ref<ZTProfilingTimer>>& activeTimers() const { return activeTimers_; }

protected:
    ~ZTProfiler() override = default;

private:
    std::map<std::string, Ref<ZTProfilingTimer>> activeTimers_;
};
