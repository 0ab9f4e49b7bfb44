#pragma once
// ZTScheduler calls game and engine code as time passes. The director owns the
// one scheduler and calls update(dt) once per frame unless it is paused.
//
// Per target it keeps two kinds of work:
// - a per-frame update: the target's ZTUpdateProtocol::update(dt), every step,
//   ordered by a signed priority: negative priorities ascending, then
//   priority 0 in order of registration, then positive priorities ascending
//   (equal priorities keep registration order). The action manager sits at
//   ztPrioritySystem, so actions are stepped before everything else;
// - any number of timers (ZTTimer.h), stepped after all per-frame updates,
//   target by target in the order the targets got their first timer.
//
// The scheduler retains every target that has a timer or a per-frame update,
// so a target lives until all of its work is unscheduled (nodes do this in
// cleanup). Timers do not retain their targets.
//
// Changes made during a step (from inside any call-back) are safe:
// - an update unscheduled during a step is not called again and is removed at
//   the end of the step; scheduling it again in the same step only cancels the
//   removal (priority and place unchanged);
// - a timer unscheduled during its own call stays alive until the call returns;
//   removing a timer of the target being stepped never skips the next timer;
//   timers added to the target being stepped are stepped in the same pass;
// - a target that loses all its timers while its timers are being stepped keeps
//   its record until its pass ends; other records go at once;
// - targets that get their first timer during a step are reached in that step.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/scheduler/ZTTimer.h"

class ZTUpdateProtocol;
struct ztObjectArray;

// The priority of the action manager's update: the lowest signed 32-bit value.
inline constexpr std::int32_t ztPrioritySystem = INT32_MIN;

// A set of targets, answered by the pause-all operations (retains its members).
using ZTObjectSet = std::unordered_set<Ref<ZTObject>>;

class ZTScheduler : public ZTObject {
    ZT_CLASS(ZTScheduler)

public:
    ZTScheduler() = default;
    // Time scale 1.0, nothing scheduled.
    bool init();

    // Factor applied to every delta time before timers and updates see it.
    float timeScale() const { return timeScale_; }
    void setTimeScale(float timeScale) { timeScale_ = timeScale; }
    // Always false: nothing pauses the scheduler as a whole (the director stops stepping it instead).
    bool isPaused() const { return false; }

    // One step: per-frame updates, then timers, then the removals deferred
    // during the step. dt is multiplied by timeScale first. An exception from a
    // call-back ends the step early (the rest is not called) and propagates;
    // the deferred removals are still made.
    void update(float dt);

    // --- Timers --------------------------------------------------------------
    // Calls selector on target every interval seconds (0: every step), repeat + 1
    // times (ztRepeatForever: forever), the first call after delay seconds when
    // delay > 0. A target new to the timer table takes `paused`; one that has
    // timers keeps its paused state. Scheduling a selector that is already
    // scheduled for the target only sets its interval.
    // Raises ZTInvalidArgumentException for a null target or an empty selector.
    void scheduleSelector(ZTTimerSelector selector, ZTObject* target, float interval, std::uint32_t repeat,
                          float delay, bool paused);
    // Repeating forever, no delay.
    void scheduleSelector(ZTTimerSelector selector, ZTObject* target, float interval, bool paused);
    // The same for a block found again by (key, target); the block gets the elapsed time.
    // Raises ZTInvalidArgumentException for a null target or an empty block.
    void scheduleBlockForKey(const std::string& key, ZTObject* target, float interval, std::uint32_t repeat,
                             float delay, bool paused, ZTTimerBlockFunction block);

    // Removes the first selector timer of target with that selector; nothing when there is none.
    void unscheduleSelector(ZTTimerSelector selector, ZTObject* target);
    // Removes the first block timer of target with that key; nothing when there is none.
    void unscheduleBlockForKey(const std::string& key, ZTObject* target);

    // --- Per-frame updates -----------------------------------------------------
    // Calls target->update(dt) every step at the given priority. A target that
    // already has an update keeps its priority, place and paused state.
    // Raises ZTInvalidArgumentException when the target is null or does not
    // implement ZTUpdateProtocol.
    void scheduleUpdateForTarget(ZTObject* target, std::int32_t priority, bool paused);
    // Removes target's update: at once, or at the end of the step when called during one.
    void unscheduleUpdateForTarget(ZTObject* target);

    // --- Everything ------------------------------------------------------------
    // All timers and the update of target.
    void unscheduleAllForTarget(ZTObject* target);
    // All timers, and the updates with priority >= minPriority.
    void unscheduleAllWithMinPriority(std::int32_t minPriority);
    // Everything, the action manager's update included.
    void unscheduleAll();

    // --- Pausing ---------------------------------------------------------------
    // A paused target's timers are not stepped (their elapsed time is frozen)
    // and its update is not called. Unknown and null targets are ignored.
    void pauseTarget(ZTObject* target);
    void resumeTarget(ZTObject* target);
    // The timers' paused state when target has timers, else its update's, else false.
    bool isTargetPaused(ZTObject* target) const;
    // Pauses every target with timers and every update with priority >= minPriority;
    // answers the targets it paused.
    ZTObjectSet pauseAllTargetsWithMinPriority(std::int32_t minPriority);
    ZTObjectSet pauseAllTargets();
    void resumeTargets(const ZTObjectSet& targets);

    // "<ZTScheduler = 0x... | timeScale = 1.00 >"
    std::string description() const override;

    // ---- Older names (forward to the operations above) ----
    // The shared director's scheduler.
    static ZTScheduler* sharedScheduler();
    // scheduleSelector with paused moved to the end.
    void scheduleSelectorForTargetIntervalPausedRepeatDelay(ZTTimerSelector selector, ZTObject* target, float interval,
                                                           bool paused, std::uint32_t repeat, float delay);
    void unscheduleAllSelectorsForTarget(ZTObject* target);
    void unscheduleAllSelectorsWithMinPriority(std::int32_t minPriority);
    void unscheduleAllSelectors();

protected:
    // unscheduleAll.
    ~ZTScheduler() override;

private:
    struct ListEntry;
    struct TimerRecord;
    struct UpdateList {
        ListEntry* head = nullptr;
        ListEntry* tail = nullptr;
    };

    TimerRecord* timerRecordFor(ZTObject* target, bool paused);
    ZTTimer* findTimer(TimerRecord* record, std::uint32_t* index, ZTTimerSelector selector) const;
    ZTTimer* findTimer(TimerRecord* record, std::uint32_t* index, const std::string& key) const;
    void scheduleTimer(TimerRecord* record, const Ref<ZTTimer>& timer);
    void removeTimerAt(TimerRecord* record, std::uint32_t index);
    void removeHashElement(TimerRecord* record);
    void priorityIn(UpdateList& list, ZTObject* target, ZTUpdateProtocol* updater, std::int32_t priority,
                    bool paused);
    void appendIn(UpdateList& list, ZTObject* target, ZTUpdateProtocol* updater, bool paused);
    void addUpdateRecord(ListEntry* entry, UpdateList& list, ZTObject* target);
    void removeUpdateFromHash(ListEntry* entry);
    void runUpdates(float dt);
    void runTimers(float dt);
    // Removes the updates unscheduled during the step and unlocks.
    void endStep();
    template <class Visit>
    void forEachUpdateAtMinPriority(std::int32_t minPriority, Visit visit);

    float timeScale_ = 1.0f;
    UpdateList updatesNeg_;
    UpdateList updates0_;
    UpdateList updatesPos_;
    std::unordered_map<ZTObject*, ListEntry*> hashForUpdates_;
    // Timer records by target, and the same records in creation order.
    std::unordered_map<ZTObject*, TimerRecord*> hashForTimers_;
    TimerRecord* timersHead_ = nullptr;
    TimerRecord* timersTail_ = nullptr;
    TimerRecord* currentTarget_ = nullptr;
    bool currentTargetSalvaged_ = false;
    // The record the timer pass goes on with; kept right when that record is removed.
    TimerRecord* timersWalkNext_ = nullptr;
    bool updateHashLocked_ = false;
};
