// Older operation names of the core: each only forwards to the current one.

#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "engine/core/touch/ZTTouchDispatcher.h"

// Asks the director at each call and keeps nothing, so the answer is the scheduler the director
// hands out at that moment.
ZTScheduler* ZTScheduler::sharedScheduler() { return ZTDirector::sharedDirector()->scheduler(); }

void ZTScheduler::scheduleSelectorForTargetIntervalPausedRepeatDelay(ZTTimerSelector selector, ZTObject* target,
                                                                     float interval, bool paused,
                                                                     std::uint32_t repeat, float delay) {
    // The argument order changes: paused moves from fourth place to last, behind repeat and delay.
    // Numbers and bool convert to one another silently, so a mix-up here could still compile.
    scheduleSelector(selector, target, interval, repeat, delay, paused);
}

void ZTScheduler::unscheduleAllSelectorsForTarget(ZTObject* target) { unscheduleAllForTarget(target); }

void ZTScheduler::unscheduleAllSelectorsWithMinPriority(std::int32_t minPriority) {
    unscheduleAllWithMinPriority(minPriority);
}

void ZTScheduler::unscheduleAllSelectors() { unscheduleAll(); }

// Like sharedScheduler, this is the director's manager and not a separate instance.
ZTActionManager* ZTActionManager::sharedManager() { return ZTDirector::sharedDirector()->actionManager(); }

ZTTouchDispatcher* ZTTouchDispatcher::sharedDispatcher() { return ZTDirector::sharedDirector()->touchDispatcher(); }
