#pragma once
// Timers: one call-back that the scheduler makes every interval, a given number
// of times, after an optional delay. The scheduler creates and owns them; game
// code schedules through ZTScheduler (or a node's own scheduling operations).
//
// A timer calls at most once per scheduler step. The argument of each call is
// the time accumulated since the previous call (or since the timer started
// counting), not the frame's delta time. The first step after scheduling only
// starts the count.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/base/ZTObject.h"
#include "engine/core/base/ZTSelector.h"

class ZTScheduler;

// The repeat count meaning "forever" (not 0xFFFFFFFF).
inline constexpr std::uint32_t ztRepeatForever = 0xFFFFFFFE;

// What a selector timer calls: a member of the target taking the elapsed time.
using ZTTimerSelector = ZTSelector<void(float)>;
// What a block timer calls, with the elapsed time.
using ZTTimerBlockFunction = std::function<void(float)>;

class ZTTimer : public ZTObject {
    ZT_CLASS(ZTTimer)

public:
    // elapsed := -1 (not started); useDelay := delay > 0; runForever := repeat is ztRepeatForever.
    void setupTimerWithInterval(float seconds, std::uint32_t repeat, float delay);

    float interval() const { return interval_; }
    void setInterval(float interval) { interval_ = interval; }

    // One scheduler step of dt seconds (already scaled by the scheduler's time scale).
    void update(float dt);
    // Makes the call; nothing in the base.
    virtual void trigger() {}
    // Removes the timer from its scheduler; nothing in the base.
    virtual void cancel() {}

    // Seconds accumulated since the last call; -1 before the first step.
    float elapsed() const { return elapsed_; }
    std::uint32_t nTimesExecuted() const { return nTimesExecuted_; }
    std::uint32_t repeat() const { return repeat_; }
    float delay() const { return delay_; }

protected:
    ~ZTTimer() override = default;

    // The scheduler whose table holds this timer, null when none does. Not
    // retained: the scheduler clears it whenever it drops the timer, so it never
    // outlives the scheduler.
    ZTScheduler* scheduler_ = nullptr;

private:
    friend class ZTScheduler;

    float interval_ = 0.0f;
    float elapsed_ = -1.0f;
    bool runForever_ = false;
    bool useDelay_ = false;
    std::uint32_t nTimesExecuted_ = 0;
    std::uint32_t repeat_ = 0;
    float delay_ = 0.0f;
};

// Calls a member function of a target. The target is not retained: the
// scheduler holds it for as long as the timer is scheduled.
class ZTTimerTargetSelector : public ZTTimer {
    ZT_CLASS(ZTTimerTargetSelector)

public:
    // Interval 0 (every step), repeating forever, no delay.
    static ZTTimerTargetSelector* timerWithTarget(ZTObject* target, ZTTimerSelector selector);
    // Repeating forever, no delay.
    static ZTTimerTargetSelector* timerWithTarget(ZTObject* target, ZTTimerSelector selector, float seconds);

    bool initWithTarget(ZTObject* target, ZTTimerSelector selector);
    bool initWithTarget(ZTObject* target, ZTTimerSelector selector, float seconds, std::uint32_t repeat,
                        float delay);

    ZTTimerSelector selector() const { return selector_; }
    ZTObject* target() const { return target_; }

    // Calls the target's member with the elapsed time.
    void trigger() override;
    // unscheduleSelector(selector, target) on the scheduler that holds the timer.
    void cancel() override;
    // "<ZTTimerTargetSelector = 0x... | target:Class selector:(name)>"
    std::string description() const override;

protected:
    ~ZTTimerTargetSelector() override = default;

private:
    ZTObject* target_ = nullptr;
    ZTTimerSelector selector_;
};

// Calls a block under a key. The target only identifies the timer's owner and is
// not retained (see ZTTimerTargetSelector).
class ZTTimerBlock : public ZTTimer {
    ZT_CLASS(ZTTimerBlock)

public:
    // Repeating forever, no delay.
    static ZTTimerBlock* timerWithTarget(ZTObject* target, float seconds, const std::string& key,
                                         ZTTimerBlockFunction block);

    bool initWithTarget(ZTObject* target, float seconds, std::uint32_t repeat, float delay, const std::string& key,
                        ZTTimerBlockFunction block);

    const std::string& key() const { return key_; }
    ZTObject* target() const { return target_; }

    // Calls the block with the elapsed time.
    void trigger() override;
    // unscheduleBlockForKey(key, target) on the scheduler that holds the timer.
    void cancel() override;
    // "<ZTTimerBlock = 0x... | block>"
    std::string description() const override;

protected:
    ~ZTTimerBlock() override = default;

private:
    ZTTimerBlockFunction block_;
    std::string key_;
    ZTObject* target_ = nullptr;
};
