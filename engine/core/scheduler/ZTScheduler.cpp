#include "engine/core/scheduler/ZTScheduler.h"

#include <vector>

#include <fmt/format.h>

#include "engine/core/base/ZTException.h"
#include "engine/core/scheduler/ZTUpdateProtocol.h"
#include "engine/core/support/ZTCArray.h"

// One per-frame update, linked into one of the three priority lists. The target
// is retained on its behalf (see addUpdateRecord / removeUpdateFromHash).
struct ZTScheduler::ListEntry {
    ListEntry* prev = nullptr;
    ListEntry* next = nullptr;
    UpdateList* list = nullptr;
    ZTUpdateProtocol* updater = nullptr;  // the target as an update target, looked up once
    ZTObject* target = nullptr;
    std::int32_t priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
};

// The timers of one target. The record retains the target; its array retains the timers.
struct ZTScheduler::TimerRecord {
    ztObjectArray* timers = nullptr;
    ZTObject* target = nullptr;
    std::int32_t timerIndex = 0;      // the timer being stepped; -1 when removals moved it before the first
    ZTTimer* currentTimer = nullptr;  // the timer being stepped, null otherwise
    bool currentTimerSalvaged = false;
    bool paused = false;
    TimerRecord* prev = nullptr;  // creation order
    TimerRecord* next = nullptr;
};

namespace {

constexpr std::uint32_t kTimerArrayCapacity = 10;

ZTTimer* timerAt(const ztObjectArray* timers, std::uint32_t index) { return static_cast<ZTTimer*>(timers->items[index]); }

}  // namespace

bool ZTScheduler::init() {
    timeScale_ = 1.0f;
    return true;
}

ZTScheduler::~ZTScheduler() { unscheduleAll(); }

std::string ZTScheduler::description() const {
    return fmt::format("<{} = {} | timeScale = {:0.2f} >", className(), static_cast<const void*>(this), timeScale_);
}

// --- Timer records -----------------------------------------------------------------

ZTScheduler::TimerRecord* ZTScheduler::timerRecordFor(ZTObject* target, bool paused) {
    auto found = hashForTimers_.find(target);
    if (found != hashForTimers_.end()) return found->second;

    auto* record = new TimerRecord();
    record->target = target;
    target->retain();
    record->paused = paused;
    record->timers = objectArrayCreate(kTimerArrayCapacity);
    record->prev = timersTail_;
    if (timersTail_) timersTail_->next = record;
    else timersHead_ = record;
    timersTail_ = record;
    hashForTimers_.emplace(target, record);
    return record;
}

ZTTimer* ZTScheduler::findTimer(TimerRecord* record, std::uint32_t* index, ZTTimerSelector selector) const {
    for (std::uint32_t i = 0; i < record->timers->count; ++i) {
        auto* timer = dynamic_cast<ZTTimerTargetSelector*>(timerAt(record->timers, i));
        if (timer && timer->selector() == selector) {
            *index = i;
            return timer;
        }
    }
    return nullptr;
}

ZTTimer* ZTScheduler::findTimer(TimerRecord* record, std::uint32_t* index, const std::string& key) const {
    for (std::uint32_t i = 0; i < record->timers->count; ++i) {
        auto* timer = dynamic_cast<ZTTimerBlock*>(timerAt(record->timers, i));
        if (timer && timer->key() == key) {
            *index = i;
            return timer;
        }
    }
    return nullptr;
}

// Takes over the caller's reference to a new timer.
void ZTScheduler::scheduleTimer(TimerRecord* record, const Ref<ZTTimer>& timer) {
    if (!timer) return;
    timer->scheduler_ = this;
    objectArrayAppendGrowing(record->timers, timer);
}

void ZTScheduler::scheduleSelector(ZTTimerSelector selector, ZTObject* target, float interval,
                                   std::uint32_t repeat, float delay, bool paused) {
    if (!target) throw ZTException(ZTInvalidArgumentException, "scheduleSelector: the target must not be null");
    if (!selector) throw ZTException(ZTInvalidArgumentException, "scheduleSelector: the selector must not be empty");
    selector.checkTarget(target, "scheduleSelector");

    TimerRecord* record = timerRecordFor(target, paused);
    std::uint32_t index = 0;
    if (ZTTimer* existing = findTimer(record, &index, selector)) {
        existing->setInterval(interval);
        return;
    }
    scheduleTimer(record, ztMake<ZTTimerTargetSelector>(ZT_INIT(initWithTarget, target, selector, interval, repeat, delay)));
}

void ZTScheduler::scheduleSelector(ZTTimerSelector selector, ZTObject* target, float interval, bool paused) {
    scheduleSelector(selector, target, interval, ztRepeatForever, 0.0f, paused);
}

void ZTScheduler::scheduleBlockForKey(const std::string& key, ZTObject* target, float interval,
                                      std::uint32_t repeat, float delay, bool paused, ZTTimerBlockFunction block) {
    if (!target) throw ZTException(ZTInvalidArgumentException, "scheduleBlockForKey: the target must not be null");
    if (!block) throw ZTException(ZTInvalidArgumentException, "scheduleBlockForKey: the block must not be empty");

    TimerRecord* record = timerRecordFor(target, paused);
    std::uint32_t index = 0;
    if (ZTTimer* existing = findTimer(record, &index, key)) {
        existing->setInterval(interval);
        return;
    }
    scheduleTimer(record, ztMake<ZTTimerBlock>(ZT_INIT(initWithTarget, target, interval, repeat, delay, key, std::move(block))));
}

void ZTScheduler::removeTimerAt(TimerRecord* record, std::uint32_t index) {
    ZTTimer* timer = timerAt(record->timers, index);
    // A timer removed during its own call stays alive until the call returns.
    if (timer == record->currentTimer && !record->currentTimerSalvaged) {
        timer->retain();
        record->currentTimerSalvaged = true;
    }
    timer->scheduler_ = nullptr;

    // Held until the bookkeeping is done, so that whatever its destruction
    // runs finds the tables consistent.
    timer->retain();
    objectArrayRemoveAt(record->timers, index);
    if (record->timerIndex >= static_cast<std::int32_t>(index)) record->timerIndex -= 1;
    if (record->timers->count == 0) {
        if (record == currentTarget_) currentTargetSalvaged_ = true;
        else removeHashElement(record);
    }
    timer->release();
}

void ZTScheduler::unscheduleSelector(ZTTimerSelector selector, ZTObject* target) {
    if (!target || !selector) return;
    auto found = hashForTimers_.find(target);
    if (found == hashForTimers_.end()) return;
    std::uint32_t index = 0;
    if (findTimer(found->second, &index, selector)) removeTimerAt(found->second, index);
}

void ZTScheduler::unscheduleBlockForKey(const std::string& key, ZTObject* target) {
    if (!target) return;
    auto found = hashForTimers_.find(target);
    if (found == hashForTimers_.end()) return;
    std::uint32_t index = 0;
    if (findTimer(found->second, &index, key)) removeTimerAt(found->second, index);
}

void ZTScheduler::removeHashElement(TimerRecord* record) {
    // Unlinked first: releasing the timers and the target may run code that
    // comes back to the scheduler.
    if (record == timersWalkNext_) timersWalkNext_ = record->next;
    if (record == currentTarget_) currentTarget_ = nullptr;
    hashForTimers_.erase(record->target);
    if (record->prev) record->prev->next = record->next;
    else timersHead_ = record->next;
    if (record->next) record->next->prev = record->prev;
    else timersTail_ = record->prev;

    for (std::uint32_t i = 0; i < record->timers->count; ++i) timerAt(record->timers, i)->scheduler_ = nullptr;
    objectArrayFree(record->timers);
    ZTObject* target = record->target;
    delete record;
    target->release();
}

// --- Per-frame updates ----------------------------------------------------------------

void ZTScheduler::scheduleUpdateForTarget(ZTObject* target, std::int32_t priority, bool paused) {
    if (!target) {
        throw ZTException(ZTInvalidArgumentException, "scheduleUpdateForTarget: the target must not be null");
    }
    auto found = hashForUpdates_.find(target);
    if (found != hashForUpdates_.end()) {
        // Scheduled again before a deferred removal: the removal is cancelled.
        found->second->markedForDeletion = false;
        return;
    }
    auto* updater = dynamic_cast<ZTUpdateProtocol*>(target);
    if (!updater) {
        throw ZTException(ZTInvalidArgumentException,
                          fmt::format("scheduleUpdateForTarget: {} must implement ZTUpdateProtocol (update(float)) "
                                      "to get per-frame updates; schedule a selector timer with interval 0 otherwise",
                                      target->className()));
    }
    if (priority == 0) appendIn(updates0_, target, updater, paused);
    else if (priority < 0) priorityIn(updatesNeg_, target, updater, priority, paused);
    else priorityIn(updatesPos_, target, updater, priority, paused);
}

void ZTScheduler::priorityIn(UpdateList& list, ZTObject* target, ZTUpdateProtocol* updater, std::int32_t priority,
                             bool paused) {
    auto* entry = new ListEntry();
    entry->updater = updater;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    // In front of the first entry of strictly greater priority: equal
    // priorities keep their order of registration.
    ListEntry* after = list.head;
    while (after && after->priority <= priority) after = after->next;
    if (after) {
        entry->next = after;
        entry->prev = after->prev;
        if (after->prev) after->prev->next = entry;
        else list.head = entry;
        after->prev = entry;
    } else {
        entry->prev = list.tail;
        if (list.tail) list.tail->next = entry;
        else list.head = entry;
        list.tail = entry;
    }
    addUpdateRecord(entry, list, target);
}

void ZTScheduler::appendIn(UpdateList& list, ZTObject* target, ZTUpdateProtocol* updater, bool paused) {
    auto* entry = new ListEntry();
    entry->updater = updater;
    entry->target = target;
    entry->paused = paused;
    entry->prev = list.tail;
    if (list.tail) list.tail->next = entry;
    else list.head = entry;
    list.tail = entry;
    addUpdateRecord(entry, list, target);
}

void ZTScheduler::addUpdateRecord(ListEntry* entry, UpdateList& list, ZTObject* target) {
    entry->list = &list;
    target->retain();
    hashForUpdates_.emplace(target, entry);
}

void ZTScheduler::unscheduleUpdateForTarget(ZTObject* target) {
    if (!target) return;
    auto found = hashForUpdates_.find(target);
    if (found == hashForUpdates_.end()) return;
    if (updateHashLocked_) found->second->markedForDeletion = true;
    else removeUpdateFromHash(found->second);
}

void ZTScheduler::removeUpdateFromHash(ListEntry* entry) {
    hashForUpdates_.erase(entry->target);
    UpdateList& list = *entry->list;
    if (entry->prev) entry->prev->next = entry->next;
    else list.head = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    else list.tail = entry->prev;
    ZTObject* target = entry->target;
    delete entry;
    // Last: the target may go with this reference.
    target->release();
}

// --- Everything ---------------------------------------------------------------------------

void ZTScheduler::unscheduleAllForTarget(ZTObject* target) {
    if (!target) return;
    // Held while its work goes (the records hold it, so it is alive): the
    // releases below must not destroy it before its update is removed.
    Ref<ZTObject> keep;
    auto found = hashForTimers_.find(target);
    if (found != hashForTimers_.end()) {
        keep = target;
        TimerRecord* record = found->second;
        ztObjectArray* timers = record->timers;
        if (record->currentTimer && !record->currentTimerSalvaged &&
            objectArrayContains(timers, record->currentTimer)) {
            record->currentTimer->retain();
            record->currentTimerSalvaged = true;
        }
        // Taken out of the record before they are released (last first), so that
        // whatever their destruction runs sees a record without timers.
        std::vector<ZTObject*> dropped(timers->items, timers->items + timers->count);
        timers->count = 0;
        for (ZTObject* timer : dropped) static_cast<ZTTimer*>(timer)->scheduler_ = nullptr;
        for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) (*it)->release();

        // Looked up again: the releases may have run code that changed the records.
        found = hashForTimers_.find(target);
        if (found != hashForTimers_.end() && found->second->timers->count == 0) {
            if (found->second == currentTarget_) currentTargetSalvaged_ = true;
            else removeHashElement(found->second);
        }
    }
    unscheduleUpdateForTarget(target);
}

template <class Visit>
void ZTScheduler::forEachUpdateAtMinPriority(std::int32_t minPriority, Visit visit) {
    // Successors are taken before each visit.
    if (minPriority < 0) {
        for (ListEntry* e = updatesNeg_.head; e;) {
            ListEntry* next = e->next;
            if (e->priority >= minPriority) visit(e);
            e = next;
        }
    }
    if (minPriority <= 0) {
        for (ListEntry* e = updates0_.head; e;) {
            ListEntry* next = e->next;
            visit(e);
            e = next;
        }
    }
    for (ListEntry* e = updatesPos_.head; e;) {
        ListEntry* next = e->next;
        if (e->priority >= minPriority) visit(e);
        e = next;
    }
}

void ZTScheduler::unscheduleAllWithMinPriority(std::int32_t minPriority) {
    // The targets are collected (and held) first: removing one may release the
    // last reference to it, and whatever its destruction runs may unschedule
    // other targets of the walk.
    {
        std::vector<Ref<ZTObject>> timerTargets;
        timerTargets.reserve(hashForTimers_.size());
        for (TimerRecord* r = timersHead_; r; r = r->next) timerTargets.emplace_back(r->target);
        for (const Ref<ZTObject>& target : timerTargets) unscheduleAllForTarget(target);
    }
    std::vector<Ref<ZTObject>> updateTargets;
    forEachUpdateAtMinPriority(minPriority, [&](ListEntry* e) { updateTargets.emplace_back(e->target); });
    for (const Ref<ZTObject>& target : updateTargets) unscheduleUpdateForTarget(target);
}

void ZTScheduler::unscheduleAll() { unscheduleAllWithMinPriority(INT32_MIN); }

// --- Pausing ------------------------------------------------------------------------------

void ZTScheduler::pauseTarget(ZTObject* target) {
    if (!target) return;
    if (auto t = hashForTimers_.find(target); t != hashForTimers_.end()) t->second->paused = true;
    if (auto u = hashForUpdates_.find(target); u != hashForUpdates_.end()) u->second->paused = true;
}

void ZTScheduler::resumeTarget(ZTObject* target) {
    if (!target) return;
    if (auto t = hashForTimers_.find(target); t != hashForTimers_.end()) t->second->paused = false;
    if (auto u = hashForUpdates_.find(target); u != hashForUpdates_.end()) u->second->paused = false;
}

bool ZTScheduler::isTargetPaused(ZTObject* target) const {
    if (!target) return false;
    if (auto t = hashForTimers_.find(target); t != hashForTimers_.end()) return t->second->paused;
    if (auto u = hashForUpdates_.find(target); u != hashForUpdates_.end()) return u->second->paused;
    return false;
}

ZTObjectSet ZTScheduler::pauseAllTargetsWithMinPriority(std::int32_t minPriority) {
    ZTObjectSet paused(50);
    for (TimerRecord* r = timersHead_; r; r = r->next) {
        r->paused = true;
        paused.emplace(r->target);
    }
    forEachUpdateAtMinPriority(minPriority, [&](ListEntry* e) {
        e->paused = true;
        paused.emplace(e->target);
    });
    return paused;
}

ZTObjectSet ZTScheduler::pauseAllTargets() { return pauseAllTargetsWithMinPriority(INT32_MIN); }

void ZTScheduler::resumeTargets(const ZTObjectSet& targets) {
    for (const Ref<ZTObject>& target : targets) resumeTarget(target);
}

// --- The step -------------------------------------------------------------------------------

void ZTScheduler::update(float dt) {
    updateHashLocked_ = true;
    if (timeScale_ != 1.0f) dt *= timeScale_;
    try {
        runUpdates(dt);
        runTimers(dt);
    } catch (...) {
        // A call-back threw: the step ends here, but what it deferred is done,
        // so the scheduler stays usable.
        if (TimerRecord* record = currentTarget_) {
            ZTTimer* timer = record->currentTimer;
            const bool salvaged = record->currentTimerSalvaged;
            record->currentTimer = nullptr;
            record->currentTimerSalvaged = false;
            timersWalkNext_ = nullptr;
            if (currentTargetSalvaged_ && record->timers->count == 0) removeHashElement(record);
            if (salvaged) timer->release();
        }
        endStep();
        throw;
    }
    endStep();
}

void ZTScheduler::runUpdates(float dt) {
    // Nothing is unlinked while the lock is set, so the successor taken before
    // each call stays valid.
    for (UpdateList* list : {&updatesNeg_, &updates0_, &updatesPos_}) {
        for (ListEntry* e = list->head; e;) {
            ListEntry* next = e->next;
            if (!e->paused && !e->markedForDeletion) e->updater->update(dt);
            e = next;
        }
    }
}

void ZTScheduler::runTimers(float dt) {
    // Target by target in creation order. The successor is read after the
    // target's pass, so records removed or added meanwhile are respected.
    for (TimerRecord* record = timersHead_; record;) {
        currentTarget_ = record;
        currentTargetSalvaged_ = false;
        if (!record->paused) {
            for (record->timerIndex = 0; record->timerIndex < static_cast<std::int32_t>(record->timers->count);
                 ++record->timerIndex) {
                ZTTimer* timer = timerAt(record->timers, static_cast<std::uint32_t>(record->timerIndex));
                record->currentTimer = timer;
                record->currentTimerSalvaged = false;
                timer->update(dt);
                const bool salvaged = record->currentTimerSalvaged;
                record->currentTimer = nullptr;
                record->currentTimerSalvaged = false;
                // Removed during its own call: the reference held for it goes now.
                if (salvaged) timer->release();
            }
        }
        timersWalkNext_ = record->next;
        if (currentTargetSalvaged_ && record->timers->count == 0) removeHashElement(record);
        record = timersWalkNext_;
    }
    timersWalkNext_ = nullptr;
}

void ZTScheduler::endStep() {
    // Updates unscheduled during the step. Still locked: what the releases run
    // can only mark entries, never unlink the successor taken here.
    for (UpdateList* list : {&updatesNeg_, &updates0_, &updatesPos_}) {
        for (ListEntry* e = list->head; e;) {
            ListEntry* next = e->next;
            if (e->markedForDeletion) removeUpdateFromHash(e);
            e = next;
        }
    }
    updateHashLocked_ = false;
    currentTarget_ = nullptr;
}
