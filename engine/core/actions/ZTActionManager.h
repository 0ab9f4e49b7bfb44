#pragma once
// ZTActionManager keeps the running actions of every target and steps them once
// per frame. The director makes the one manager and schedules its update at
// ztPrioritySystem, so actions are stepped before every other update and timer
// of the frame. Nodes reach it through runAction and friends with themselves as
// target; targets need not be nodes.
//
// Ownership: the manager retains every running action and every target that has
// one, so a target lives until its last action is gone. Removing an action
// never sends it stop(); only actions that finish are stopped, by update().
//
// Changes made during update() (from an action's step, update or stop, or the
// game code they call) are safe:
// - an action removed during its own step is held until the step returns and
//   is not stepped or stopped again;
// - removing an action of the target being stepped never skips or repeats the
//   next one; actions added to that target are stepped in the same pass;
// - a target that loses its last action while being stepped keeps its record
//   until its pass ends (and keeps it if it gets a new action meanwhile);
// - a target that gets its first action during the pass is stepped in it;
// - pausing the target being stepped takes effect from the next frame.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/scheduler/ZTUpdateProtocol.h"

class ZTAction;
struct ztObjectArray;

// A set of targets, answered by pauseAllRunningActions (retains its members).
using ZTObjectSet = std::unordered_set<Ref<ZTObject>>;

class ZTActionManager : public ZTObject, public ZTUpdateProtocol {
    ZT_CLASS(ZTActionManager)

public:
    ZTActionManager() = default;
    // No targets.
    bool init();

    // Appends action to target's actions and starts it on target. A target new
    // to the manager gets a record paused as asked; a known target keeps its
    // paused state. Raises ZTInvalidArgumentException for a null action or
    // target, or an action that already runs on this target (run a copy()).
    void addAction(ZTAction* action, ZTObject* target, bool paused);

    // Every action of every target.
    void removeAllActions();
    // Every action of target; nothing for null or unknown targets.
    void removeAllActionsFromTarget(ZTObject* target);
    // The action, found on its originalTarget; nothing for null or unknown actions.
    void removeAction(ZTAction* action);
    // The first action of target (in order of adding) with the tag.
    void removeActionByTag(std::int32_t tag, ZTObject* target);

    // The first action of target with the tag, or null.
    ZTAction* getActionByTag(std::int32_t tag, ZTObject* target) const;
    // Actions of target, paused ones included.
    std::uint32_t numberOfRunningActionsInTarget(ZTObject* target) const;

    // A paused target's actions are not stepped. Unknown targets are ignored.
    void pauseTarget(ZTObject* target);
    void resumeTarget(ZTObject* target);
    // Pauses every target that is not paused; answers those targets.
    ZTObjectSet pauseAllRunningActions();
    void resumeTargets(const ZTObjectSet& targets);

    // Steps every running action of every unpaused target once, in the order
    // the targets got their records, and stops and removes those that finish.
    // An exception from an action ends the pass early and propagates; the
    // manager stays usable.
    void update(float dt) override;

    // "<ZTActionManager = 0x...>"
    std::string description() const override;

    // ---- Older names (forward to the operations above) ----
    // The shared director's action manager.
    static ZTActionManager* sharedManager();

protected:
    // removeAllActions.
    ~ZTActionManager() override;

private:
    struct Element;

    void stepAll(float dt);
    Element* elementFor(ZTObject* target) const;
    void removeActionAtIndex(std::uint32_t index, Element* element);
    void deleteHashElement(Element* element);

    std::unordered_map<ZTObject*, Element*> targets_;
    // The same records in creation order.
    Element* head_ = nullptr;
    Element* tail_ = nullptr;
    Element* currentTarget_ = nullptr;
    bool currentTargetSalvaged_ = false;
    // The record the update pass goes on with; kept right when that record is deleted.
    Element* walkNext_ = nullptr;
};
