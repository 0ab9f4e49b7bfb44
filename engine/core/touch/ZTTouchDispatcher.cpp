#include "engine/core/touch/ZTTouchDispatcher.h"

#include <algorithm>
#include <optional>
#include <utility>

int touchHandlerPriorityCompare(const ZTTouchHandler* a, const ZTTouchHandler* b) {
    if (a->priority() < b->priority()) return -1;
    if (a->priority() > b->priority()) return 1;
    return 0;
}

namespace {

// Inserts the handler in front of every handler of the same priority: at the
// index equal to the number of handlers whose priority is strictly lower.
template <class Handler>
void insertByPriority(std::vector<Ref<Handler>>& handlers, Handler* handler) {
    auto lower = std::count_if(handlers.begin(), handlers.end(),
                               [handler](const Ref<Handler>& h) { return h->priority() < handler->priority(); });
    handlers.insert(handlers.begin() + lower, Ref<Handler>(handler));
}

// Takes the first handler of the delegate out of the list and hands it back,
// so that it is released only once the list is consistent again (releasing it
// may release the delegate, whose destructor may call the dispatcher).
template <class Handler>
Ref<Handler> takeFirstHandler(std::vector<Ref<Handler>>& handlers, ZTObject* delegate) {
    auto it = std::find_if(handlers.begin(), handlers.end(),
                           [delegate](const Ref<Handler>& h) { return h->delegate() == delegate; });
    if (it == handlers.end()) return nullptr;
    Ref<Handler> taken = std::move(*it);
    handlers.erase(it);
    return taken;
}

// Releases the handlers of a list taken out of the dispatcher, last first.
template <class Handler>
void releaseLastFirst(std::vector<Ref<Handler>>& handlers) {
    while (!handlers.empty()) handlers.pop_back();
}

template <class Handler>
void sortByPriority(std::vector<Ref<Handler>>& handlers) {
    std::stable_sort(handlers.begin(), handlers.end(), [](const Ref<Handler>& a, const Ref<Handler>& b) {
        return touchHandlerPriorityCompare(a.get(), b.get()) < 0;
    });
}

}  // namespace

ZTTouchDispatcher* ZTTouchDispatcher::dispatcher() {
    return ztCreate<ZTTouchDispatcher>(ZT_INIT(init));
}

bool ZTTouchDispatcher::init() {
    targetedHandlers_.reserve(8);
    standardHandlers_.reserve(4);
    handlersToAdd_.reserve(8);
    handlersToRemove_.reserve(8);
    dispatchEvents_ = true;
    handlerHelperData_[ztTouchTypeBegan] = {&ZTTouchAllAtOnceDelegate::ztTouchesBegan, nullptr,
                                            ztTouchSelectorBeganBit};
    handlerHelperData_[ztTouchTypeMoved] = {&ZTTouchAllAtOnceDelegate::ztTouchesMoved,
                                            &ZTTouchOneByOneDelegate::ztTouchMoved, ztTouchSelectorMovedBit};
    handlerHelperData_[ztTouchTypeEnded] = {&ZTTouchAllAtOnceDelegate::ztTouchesEnded,
                                            &ZTTouchOneByOneDelegate::ztTouchEnded, ztTouchSelectorEndedBit};
    handlerHelperData_[ztTouchTypeCancelled] = {&ZTTouchAllAtOnceDelegate::ztTouchesCancelled,
                                                &ZTTouchOneByOneDelegate::ztTouchCancelled,
                                                ztTouchSelectorCancelledBit};
    return true;
}

ZTTouchDispatcher::~ZTTouchDispatcher() {
    // Queued work dies with the dispatcher; the registrations go last first.
    priorityChanges_.clear();
    handlersToAdd_.clear();
    handlersToRemove_.clear();
    forceRemoveAllDelegates();
}

// --- registration -----------------------------------------------------------

void ZTTouchDispatcher::addTargetedDelegate(ZTObject* delegate, int priority, bool swallowsTouches) {
    ZTTargetedTouchHandler::requireDelegate(delegate);
    auto handler = ztMake<ZTTargetedTouchHandler>(ZT_INIT(initWithDelegate, delegate, priority, swallowsTouches));
    addHandler(handler);
}

void ZTTouchDispatcher::addStandardDelegate(ZTObject* delegate, int priority) {
    ZTStandardTouchHandler::requireDelegate(delegate);
    auto handler = ztMake<ZTStandardTouchHandler>(ZT_INIT(initWithDelegate, delegate, priority));
    addHandler(handler);
}

void ZTTouchDispatcher::addHandler(ZTTouchHandler* handler) {
    if (!isLocked()) {
        forceAddHandler(handler);
        return;
    }
    // Re-adding a delegate whose removal is queued keeps the old registration.
    if (removeDelegateFromRemoveQueue(handler->delegate())) return;
    handlersToAdd_.emplace_back(handler);
    toAdd_ = true;
}

void ZTTouchDispatcher::forceAddHandler(ZTTouchHandler* handler) {
    if (auto* targeted = dynamic_cast<ZTTargetedTouchHandler*>(handler)) {
        insertByPriority(targetedHandlers_, targeted);
    } else if (auto* standard = dynamic_cast<ZTStandardTouchHandler*>(handler)) {
        insertByPriority(standardHandlers_, standard);
    }
}

void ZTTouchDispatcher::removeDelegate(ZTObject* delegate) {
    if (!delegate) return;
    if (!isLocked()) {
        forceRemoveDelegate(delegate);
        return;
    }
    // Removing a delegate whose addition is queued just takes the addition back.
    if (removeDelegateFromAddQueue(delegate)) return;
    handlersToRemove_.emplace_back(delegate);
    toRemove_ = true;
}

void ZTTouchDispatcher::forceRemoveDelegate(ZTObject* delegate) {
    Ref<ZTTargetedTouchHandler> targeted = takeFirstHandler(targetedHandlers_, delegate);
    Ref<ZTStandardTouchHandler> standard = takeFirstHandler(standardHandlers_, delegate);
}

bool ZTTouchDispatcher::removeDelegateFromAddQueue(ZTObject* delegate) {
    auto it = std::find_if(handlersToAdd_.begin(), handlersToAdd_.end(),
                           [delegate](const Ref<ZTTouchHandler>& h) { return h->delegate() == delegate; });
    if (it == handlersToAdd_.end()) return false;
    Ref<ZTTouchHandler> found = *it;
    std::erase(handlersToAdd_, found);
    return true;
}

bool ZTTouchDispatcher::removeDelegateFromRemoveQueue(ZTObject* delegate) {
    auto it = std::find(handlersToRemove_.begin(), handlersToRemove_.end(), delegate);
    if (it == handlersToRemove_.end()) return false;
    Ref<ZTObject> found = *it;
    std::erase(handlersToRemove_, found);
    return true;
}

void ZTTouchDispatcher::removeAllDelegates() {
    if (isLocked()) {
        toQuit_ = true;
        return;
    }
    forceRemoveAllDelegates();
}

void ZTTouchDispatcher::forceRemoveAllDelegates() {
    std::vector<Ref<ZTStandardTouchHandler>> standard = std::move(standardHandlers_);
    std::vector<Ref<ZTTargetedTouchHandler>> targeted = std::move(targetedHandlers_);
    standardHandlers_.clear();
    targetedHandlers_.clear();
    releaseLastFirst(standard);
    releaseLastFirst(targeted);
}

ZTTouchHandler* ZTTouchDispatcher::findHandler(ZTObject* delegate) const {
    for (const auto& h : targetedHandlers_)
        if (h->delegate() == delegate) return h.get();
    for (const auto& h : standardHandlers_)
        if (h->delegate() == delegate) return h.get();
    if (toAdd_) {
        for (const auto& h : handlersToAdd_)
            if (h->delegate() == delegate) return h.get();
    }
    return nullptr;
}

void ZTTouchDispatcher::setPriority(int priority, ZTObject* delegate) {
    ZTTouchHandler* handler = findHandler(delegate);
    if (!isLocked()) {
        if (handler) handler->setPriority(priority);
        rearrangeHandlers();
        return;
    }
    if (!handler) return;
    // A queued addition is not walked yet: it takes the priority at once and is
    // inserted with it. A live one is re-sorted when the dispatch ends, since
    // the lists must not move while they are walked.
    bool queued = std::find(handlersToAdd_.begin(), handlersToAdd_.end(), handler) != handlersToAdd_.end();
    if (queued) {
        handler->setPriority(priority);
    } else {
        priorityChanges_.push_back({handler, priority});
    }
}

void ZTTouchDispatcher::rearrangeHandlers() {
    sortByPriority(targetedHandlers_);
    sortByPriority(standardHandlers_);
}

// --- dispatch -----------------------------------------------------------------

void ZTTouchDispatcher::touchesBegan(const ZTTouchSet& touches, ZTEvent* event) {
    if (dispatchEvents_) this->touches(touches, event, ztTouchTypeBegan);
}

void ZTTouchDispatcher::touchesMoved(const ZTTouchSet& touches, ZTEvent* event) {
    if (dispatchEvents_) this->touches(touches, event, ztTouchTypeMoved);
}

void ZTTouchDispatcher::touchesEnded(const ZTTouchSet& touches, ZTEvent* event) {
    if (dispatchEvents_) this->touches(touches, event, ztTouchTypeEnded);
}

void ZTTouchDispatcher::touchesCancelled(const ZTTouchSet& touches, ZTEvent* event) {
    if (dispatchEvents_) this->touches(touches, event, ztTouchTypeCancelled);
}

void ZTTouchDispatcher::touches(const ZTTouchSet& touches, ZTEvent* event, int touchType) {
    if (touchType < 0 || touchType >= ztTouchTypeMax) return;
    // A call-back may drop the last outside reference to the dispatcher.
    Ref<ZTTouchDispatcher> keepAlive(this);
    ++lockDepth_;
    try {
        dispatch(touches, event, touchType);
    } catch (...) {
        // A call-back that throws still ends the dispatch: unlocked, queues applied.
        --lockDepth_;
        if (lockDepth_ == 0) applyQueuedWork();
        throw;
    }
    --lockDepth_;
    if (lockDepth_ == 0) applyQueuedWork();
}

void ZTTouchDispatcher::dispatch(const ZTTouchSet& touches, ZTEvent* event, int touchType) {
    // The lists do not change while locked, so they are walked in place; the
    // index loops stay valid even so.
    const std::size_t targetedCount = targetedHandlers_.size();
    const std::size_t standardCount = standardHandlers_.size();
    // Only when both kinds are registered can swallowing shrink what the
    // standard handlers see: only then is the set copied.
    std::optional<ZTTouchSet> remaining;
    if (targetedCount > 0 && standardCount > 0) remaining.emplace(touches);
    const ZTTouchSet& forStandard = remaining ? *remaining : touches;
    const ztTouchHandlerHelperData& helper = handlerHelperData_[touchType];

    if (targetedCount > 0) {
        for (ZTTouch* touch : touches) {
            for (std::size_t i = 0; i < targetedHandlers_.size(); ++i) {
                ZTTargetedTouchHandler* handler = targetedHandlers_[i];
                bool claimed = false;
                if (touchType == ztTouchTypeBegan) {
                    claimed = handler->oneByOneDelegate()->ztTouchBegan(touch, event);
                    if (claimed) handler->mutableClaimedTouches().addObject(touch);
                } else if (handler->claimedTouches().containsObject(touch)) {
                    claimed = true;
                    if (handler->enabledSelectors() & helper.type)
                        (handler->oneByOneDelegate()->*helper.touchSel)(touch, event);
                    if (touchType == ztTouchTypeEnded || touchType == ztTouchTypeCancelled)
                        handler->mutableClaimedTouches().removeObject(touch);
                }
                if (claimed && handler->swallowsTouches()) {
                    if (remaining) remaining->removeObject(touch);
                    break;
                }
            }
        }
    }

    if (standardCount > 0 && !forStandard.empty()) {
        for (std::size_t i = 0; i < standardHandlers_.size(); ++i) {
            ZTStandardTouchHandler* handler = standardHandlers_[i];
            if (handler->enabledSelectors() & helper.type)
                (handler->allAtOnceDelegate()->*helper.touchesSel)(forStandard, event);
        }
    }
}

void ZTTouchDispatcher::applyQueuedWork() {
    // Each queue is taken out before it is worked through, so that a delegate
    // released here whose destructor calls the dispatcher finds consistent lists.
    if (!priorityChanges_.empty()) {
        std::vector<PriorityChange> changes = std::move(priorityChanges_);
        priorityChanges_.clear();
        for (const PriorityChange& change : changes) change.handler->setPriority(change.priority);
        rearrangeHandlers();
    }
    if (toAdd_) {
        toAdd_ = false;
        std::vector<Ref<ZTTouchHandler>> added = std::move(handlersToAdd_);
        handlersToAdd_.clear();
        for (const auto& handler : added) forceAddHandler(handler);
    }
    if (toRemove_) {
        toRemove_ = false;
        std::vector<Ref<ZTObject>> removed = std::move(handlersToRemove_);
        handlersToRemove_.clear();
        for (const auto& delegate : removed) forceRemoveDelegate(delegate);
    }
    if (toQuit_) {
        toQuit_ = false;
        forceRemoveAllDelegates();
    }
}
