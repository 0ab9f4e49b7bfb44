#include "engine/core/actions/ZTActionManager.h"

#include <vector>

#include <fmt/format.h>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/support/ZTCArray.h"

// The running actions of one target. The record retains the target; its list
// retains the actions.
struct ZTActionManager::Element {
    ztObjectArray* actionList = nullptr;
    std::int32_t stepIndex = 0;       // the action being stepped; -1 when removals moved it before the first
    bool stepActionSalvaged = false;  // stepAction was removed during its step and is held until it returns
    bool paused = false;
    Element* prev = nullptr;  // creation order
    Element* next = nullptr;
    ZTObject* targetObject = nullptr;
    ZTAction* stepAction = nullptr;  // not retained by the record
};

namespace {

constexpr std::uint32_t kActionListCapacity = 4;

ZTAction* actionAt(const ztObjectArray* list, std::uint32_t index) { return static_cast<ZTAction*>(list->items[index]); }

}  // namespace

bool ZTActionManager::init() { return true; }

ZTActionManager::~ZTActionManager() { removeAllActions(); }

std::string ZTActionManager::description() const { return ZTObject::description(); }

ZTActionManager::Element* ZTActionManager::elementFor(ZTObject* target) const {
    auto found = targets_.find(target);
    return found == targets_.end() ? nullptr : found->second;
}

void ZTActionManager::deleteHashElement(Element* element) {
    // Unlinked first: releasing the actions and the target may run code that
    // comes back to the manager.
    if (element == walkNext_) walkNext_ = element->next;
    if (element == currentTarget_) currentTarget_ = nullptr;
    targets_.erase(element->targetObject);
    if (element->prev) element->prev->next = element->next;
    else head_ = element->next;
    if (element->next) element->next->prev = element->prev;
    else tail_ = element->prev;

    ztObjectArray* list = element->actionList;
    ZTObject* target = element->targetObject;
    delete element;
    objectArrayFree(list);
    target->release();
}

// --- Adding ------------------------------------------------------------------------

void ZTActionManager::addAction(ZTAction* action, ZTObject* target, bool paused) {
    if (!action || !target) {
        throw ZTException(ZTInvalidArgumentException, "addAction: the action and the target must not be null");
    }
    Element* element = elementFor(target);
    if (element && objectArrayContains(element->actionList, action)) {
        throw ZTException(ZTInvalidArgumentException,
                          fmt::format("addAction: {} already runs on this target; run a copy() of it instead",
                                      action->description()));
    }
    if (!element) {
        element = new Element();
        element->paused = paused;
        element->targetObject = target;
        target->retain();
        element->actionList = objectArrayCreate(kActionListCapacity);
        element->prev = tail_;
        if (tail_) tail_->next = element;
        else head_ = element;
        tail_ = element;
        targets_.emplace(target, element);
    }
    objectArrayAppendGrowing(element->actionList, action);
    try {
        action->startWithTarget(target);
    } catch (...) {
        // An action that refuses its target does not stay in the list half started.
        if (Element* e = elementFor(target)) {
            std::uint32_t index = objectArrayIndexOf(e->actionList, action);
            if (index != ZTNotFound) removeActionAtIndex(index, e);
        }
        throw;
    }
}

// --- Removing ----------------------------------------------------------------------

void ZTActionManager::removeActionAtIndex(std::uint32_t index, Element* element) {
    ZTAction* action = actionAt(element->actionList, index);
    // An action removed during its own step is held until the step returns.
    if (action == element->stepAction && !element->stepActionSalvaged) {
        action->retain();
        element->stepActionSalvaged = true;
    }

    // Held until the bookkeeping is done, so that whatever its destruction runs
    // finds the records consistent.
    action->retain();
    objectArrayRemoveAt(element->actionList, index);
    // The pass goes on with the action that followed the removed one.
    if (static_cast<std::int32_t>(index) <= element->stepIndex) element->stepIndex -= 1;
    if (element->actionList->count == 0) {
        if (element == currentTarget_) currentTargetSalvaged_ = true;
        else deleteHashElement(element);
    }
    action->release();
}

void ZTActionManager::removeAction(ZTAction* action) {
    if (!action) return;
    Element* element = elementFor(action->originalTarget());
    if (!element) return;
    std::uint32_t index = objectArrayIndexOf(element->actionList, action);
    if (index != ZTNotFound) removeActionAtIndex(index, element);
}

void ZTActionManager::removeActionByTag(std::int32_t tag, ZTObject* target) {
    Element* element = target ? elementFor(target) : nullptr;
    if (!element) return;
    for (std::uint32_t i = 0; i < element->actionList->count; ++i) {
        ZTAction* action = actionAt(element->actionList, i);
        if (action->tag() == tag && action->originalTarget() == target) {
            removeActionAtIndex(i, element);
            return;
        }
    }
}

void ZTActionManager::removeAllActionsFromTarget(ZTObject* target) {
    if (!target) return;
    Element* element = elementFor(target);
    if (!element) return;
    // The record holds the target, so it can be held here too; it goes last.
    Ref<ZTObject> keep(target);

    ztObjectArray* list = element->actionList;
    if (element->stepAction && !element->stepActionSalvaged && objectArrayContains(list, element->stepAction)) {
        element->stepAction->retain();
        element->stepActionSalvaged = true;
    }
    // Taken out of the list before they are released (last first), so that
    // whatever their destruction runs sees an empty list.
    std::vector<ZTObject*> dropped(list->items, list->items + list->count);
    list->count = 0;
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) (*it)->release();

    // Looked up again: the releases may have run code that changed the records.
    element = elementFor(target);
    if (!element || element->actionList->count != 0) return;
    if (element == currentTarget_) currentTargetSalvaged_ = true;
    else deleteHashElement(element);
}

void ZTActionManager::removeAllActions() {
    // The targets are collected (and held) first: removing the actions of one may
    // release it, and whatever its destruction runs may change other records.
    std::vector<Ref<ZTObject>> all;
    all.reserve(targets_.size());
    for (Element* e = head_; e; e = e->next) all.emplace_back(e->targetObject);
    for (const Ref<ZTObject>& target : all) removeAllActionsFromTarget(target);
}

// --- Queries and pausing ---------------------------------------------------------------

ZTAction* ZTActionManager::getActionByTag(std::int32_t tag, ZTObject* target) const {
    Element* element = target ? elementFor(target) : nullptr;
    if (!element) return nullptr;
    for (std::uint32_t i = 0; i < element->actionList->count; ++i) {
        ZTAction* action = actionAt(element->actionList, i);
        if (action->tag() == tag) return action;
    }
    return nullptr;
}

std::uint32_t ZTActionManager::numberOfRunningActionsInTarget(ZTObject* target) const {
    Element* element = target ? elementFor(target) : nullptr;
    return element ? element->actionList->count : 0;
}

void ZTActionManager::pauseTarget(ZTObject* target) {
    if (Element* element = target ? elementFor(target) : nullptr) element->paused = true;
}

void ZTActionManager::resumeTarget(ZTObject* target) {
    if (Element* element = target ? elementFor(target) : nullptr) element->paused = false;
}

ZTObjectSet ZTActionManager::pauseAllRunningActions() {
    ZTObjectSet paused(50);
    for (Element* e = head_; e; e = e->next) {
        if (e->paused) continue;
        e->paused = true;
        paused.emplace(e->targetObject);
    }
    return paused;
}

void ZTActionManager::resumeTargets(const ZTObjectSet& targets) {
    for (const Ref<ZTObject>& target : targets) resumeTarget(target);
}

// --- The step ------------------------------------------------------------------------------

void ZTActionManager::update(float dt) {
    try {
        stepAll(dt);
    } catch (...) {
        // An action threw: the pass ends here (the action stays in its list),
        // but the reference held for a removed action and a record left empty
        // are dealt with, so the manager stays usable.
        if (Element* element = currentTarget_) {
            ZTAction* action = element->stepAction;
            const bool salvaged = element->stepActionSalvaged;
            element->stepAction = nullptr;
            element->stepActionSalvaged = false;
            walkNext_ = nullptr;
            if (currentTargetSalvaged_ && element->actionList->count == 0) deleteHashElement(element);
            if (salvaged) action->release();
        }
        walkNext_ = nullptr;
        currentTarget_ = nullptr;
        throw;
    }
}

void ZTActionManager::stepAll(float dt) {
    for (Element* element = head_; element;) {
        currentTarget_ = element;
        currentTargetSalvaged_ = false;
        if (!element->paused) {
            // The length is read anew before every action: actions added to this
            // target during the pass are stepped in it.
            for (element->stepIndex = 0;
                 element->stepIndex < static_cast<std::int32_t>(element->actionList->count);
                 ++element->stepIndex) {
                ZTAction* action = actionAt(element->actionList, static_cast<std::uint32_t>(element->stepIndex));
                element->stepAction = action;
                element->stepActionSalvaged = false;
                action->step(dt);

                if (!element->stepActionSalvaged && action->isDone()) {
                    // Still the step action while it stops: an action removed by
                    // its own stop is held and released below like one removed by
                    // its step.
                    action->stop();
                    if (!element->stepActionSalvaged) {
                        element->stepAction = nullptr;
                        std::uint32_t index = objectArrayIndexOf(element->actionList, action);
                        if (index != ZTNotFound) removeActionAtIndex(index, element);
                    }
                }
                const bool salvaged = element->stepActionSalvaged;
                element->stepAction = nullptr;
                element->stepActionSalvaged = false;
                // Removed during its own step (or stop): the reference held for it goes now.
                if (salvaged) action->release();
            }
        }
        // The successor is read after the pass and kept right if that record goes.
        walkNext_ = element->next;
        if (currentTargetSalvaged_ && element->actionList->count == 0) deleteHashElement(element);
        element = walkNext_;
    }
    walkNext_ = nullptr;
    currentTarget_ = nullptr;
}
