/*
 * Counts scheduler steps and makes a call-back once the delay or the interval has passed. The base
 * does the timing in update(), reaches the call through the virtual trigger() and ends a finite
 * timer through the virtual cancel(). The two subclasses supply those ends: one calls a selector
 * on a target, the other a block held under a key. Their init methods run setupTimerWithInterval()
 * before the first step. Both trigger() methods pass elapsed() on, so update() changes the count
 * only after the call returns.
 */
#include "engine/core/scheduler/ZTTimer.h"

#include <fmt/format.h>

#include "engine/core/scheduler/ZTScheduler.h"

// --- ZTTimer -------------------------------------------------------------------

void ZTTimer::setupTimerWithInterval(float seconds, std::uint32_t repeat, float delay) {
    // update() compares for exactly this value and then also clears the call count, so setting a
    // timer up again restarts it.
    elapsed_ = -1.0f;
    interval_ = seconds;
    delay_ = delay;
    useDelay_ = delay > 0.0f;
    repeat_ = repeat;
    runForever_ = repeat == ztRepeatForever;
}

void ZTTimer::update(float dt) {
    // The first step only starts the count; its dt is not counted.
    if (elapsed_ == -1.0f) {
        elapsed_ = 0.0f;
        nTimesExecuted_ = 0;
        return;
    }

    // The common timer: forever, no delay. A long step gives one call and the
    // surplus past the interval is dropped.
    if (runForever_ && !useDelay_) {
        // A forever timer whose delay has passed also comes here. This path leaves nTimesExecuted_
        // alone, so it stays at 0, or at 1 after a delay.
        elapsed_ += dt;
        if (elapsed_ >= interval_) {
            trigger();
            elapsed_ = 0.0f;
        }
        return;
    }

    elapsed_ += dt;
    if (useDelay_) {
        // With a delay of 2 and counted steps of 0.75, the call comes at 2.25 and receives 2.25;
        // 0.25 then stays in the count.
        if (elapsed_ >= delay_) {
            trigger();
            // The time past the delay carries over into the first interval.
            elapsed_ -= delay_;
            nTimesExecuted_ += 1;
            useDelay_ = false;
        }
    } else if (elapsed_ >= interval_) {
        trigger();
        elapsed_ = 0.0f;
        nTimesExecuted_ += 1;
    }

    // The count must exceed repeat_, so repeat 2 gives three calls, the delayed one included. This
    // stays last because cancel() can make the scheduler drop the timer.
    if (!runForever_ && nTimesExecuted_ > repeat_) cancel();
}

// --- ZTTimerTargetSelector -------------------------------------------------------

ZTTimerTargetSelector* ZTTimerTargetSelector::timerWithTarget(ZTObject* target, ZTTimerSelector selector) {
    return timerWithTarget(target, selector, 0.0f);
}

ZTTimerTargetSelector* ZTTimerTargetSelector::timerWithTarget(ZTObject* target, ZTTimerSelector selector,
                                                              float seconds) {
    return ztCreate<ZTTimerTargetSelector>(ZT_INIT(initWithTarget, target, selector, seconds, ztRepeatForever, 0.0f));
}

bool ZTTimerTargetSelector::initWithTarget(ZTObject* target, ZTTimerSelector selector) {
    return initWithTarget(target, selector, 0.0f, ztRepeatForever, 0.0f);
}

bool ZTTimerTargetSelector::initWithTarget(ZTObject* target, ZTTimerSelector selector, float seconds,
                                           std::uint32_t repeat, float delay) {
    selector.checkTarget(target, "ZTTimer");
    target_ = target;
    selector_ = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void ZTTimerTargetSelector::trigger() {
    // An empty selector or a null target makes this step's call a no-op; update() still counts it.
    if (target_ && selector_) selector_(target_, elapsed());
}

void ZTTimerTargetSelector::cancel() {
    if (scheduler_) scheduler_->unscheduleSelector(selector_, target_);
}

std::string ZTTimerTargetSelector::description() const {
    return fmt::format("<{} = {} | target:{} selector:({})>", className(), static_cast<const void*>(this),
                       target_ ? target_->className() : std::string("(null)"), selector_.name());
}

// --- ZTTimerBlock -----------------------------------------------------------------

ZTTimerBlock* ZTTimerBlock::timerWithTarget(ZTObject* target, float seconds, const std::string& key,
                                            ZTTimerBlockFunction block) {
    return ztCreate<ZTTimerBlock>(ZT_INIT(initWithTarget, target, seconds, ztRepeatForever, 0.0f, key, std::move(block)));
}

bool ZTTimerBlock::initWithTarget(ZTObject* target, float seconds, std::uint32_t repeat, float delay,
                                  const std::string& key, ZTTimerBlockFunction block) {
    block_ = std::move(block);
    key_ = key;
    target_ = target;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void ZTTimerBlock::trigger() {
    // Calling an empty std::function would throw, hence the test.
    if (block_) block_(elapsed());
}

void ZTTimerBlock::cancel() {
    // The key and target together name the timer; without a scheduler there is nothing to remove.
    if (scheduler_) scheduler_->unscheduleBlockForKey(key_, target_);
}

std::string ZTTimerBlock::description() const {
    return fmt::format("<{} = {} | block>", className(), static_cast<const void*>(this));
}
