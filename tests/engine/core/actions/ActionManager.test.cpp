/*
 * Checks in which order the action manager steps targets and their actions, what happens when
 * actions are added or removed in the middle of a pass, and how long it keeps both alive. Actions
 * and targets write to one shared log, where "~a" marks the end of a, so an expected log pins the
 * order of calls and the moment of release together. run() adds an action, frame() makes one pass
 * and hands back the log, and callbacks placed in onStep or onStop change the manager while it is
 * stepping.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "tests/engine/core/actions/LogAction.h"
#include "tests/support/Probe.h"

namespace {

// There is no shared target here: each test makes its own, because the moment a target dies is
// often part of what is checked.
class ActionManagerTest : public ::testing::Test {
protected:
    ActionManagerTest()
        : manager(ztMake<ZTActionManager>(ZT_INIT(init))) {}

    Ref<Probe> target(const std::string& name) { return Probe::make(log, name); }
    // Adds a new action that only the manager holds; answers it.
    LogAction* run(const std::string& name, ZTObject* t, float duration = 1.0f, bool paused = false) {
        // This reference ends on return, so the pointer answered is good only while the manager
        // holds the action. Once the action has finished or been removed, it must not be used.
        Ref<LogAction> a = LogAction::make(log, name, duration);
        manager->addAction(a, t, paused);
        return a.get();
    }
    ProbeLog frame(float dt = 0.1f) {
        manager->update(dt);
        // Emptying the log here lets each frame be compared alone. Entries written before the
        // call, such as the start of a new action, are still in it unless the test clears them
        // first.
        return std::exchange(log, {});
    }

    ProbeLog log;  // outlives everything below, whose ends it records
    ZTAutoreleaseScope pool;
    Ref<ZTActionManager> manager;
};

// ---- Order --------------------------------------------------------------------------

struct Updater : ZTObject, ZTUpdateProtocol {
    ZT_CLASS(Updater)

    ProbeLog* log;
    std::string name;
    // Writes to the same log as the actions, so the order between the two shows. The log pointer
    // must be set before the scheduler's first update.
    void update(float) override { log->push_back(name + ":update"); }
};

TEST_F(ActionManagerTest, ActionsAreSteppedBeforeEveryOtherUpdateOfTheScheduler) {
    // Registered after an update of the next priority up: the priority alone puts it first.
    auto sched = ztMake<ZTScheduler>(ZT_INIT(init));
    auto early = ztMake<Updater>();
    early->log = &log;
    early->name = "early";
    sched->scheduleUpdateForTarget(early, ztPrioritySystem + 1, false);
    sched->scheduleUpdateForTarget(manager, ztPrioritySystem, false);
    auto t = target("t");
    run("a", t);
    log.clear();
    sched->update(0.1f);
    EXPECT_EQ(std::exchange(log, {}), (ProbeLog{"a:step", "early:update"}));

    // Removing everything removes the manager's update too: actions stand still.
    sched->unscheduleAll();
    sched->update(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST_F(ActionManagerTest, TargetsAreSteppedInTheOrderTheyGotActionsAndActionsInTheOrderAdded) {
    auto t1 = target("t1");
    auto t2 = target("t2");
    run("b1", t2);
    run("a1", t1);
    run("b2", t2);
    EXPECT_EQ(log, (ProbeLog{"b1:start", "a1:start", "b2:start"}));
    log.clear();
    // t2 got its first action before t1, so both of its actions run first, even though b2 was
    // added after a1.
    EXPECT_EQ(frame(), (ProbeLog{"b1:step", "b2:step", "a1:step"}));

    // A target whose record was deleted comes last when it gets actions again.
    manager->removeAllActionsFromTarget(t2);
    run("b3", t2);
    // Drops the ends of b1 and b2 along with the start of b3.
    log.clear();
    EXPECT_EQ(frame(), (ProbeLog{"a1:step", "b3:step"}));
}

TEST_F(ActionManagerTest, ActionsAddedDuringThePassAreSteppedInIt) {
    auto t1 = target("t1");
    auto t2 = target("t2");
    LogAction* a = run("a", t1);
    frame();
    // Set after the first frame, so it fires in the next one. It would add two more actions on
    // every later step, hence the single frame below.
    a->onStep = [this, &t1, &t2] {
        run("same", t1);   // the target being stepped
        run("other", t2);  // a new record, at the end
    };
    // Both starts are logged at once, inside the step of a; the steps follow when the pass gets
    // there. A pass that fixed its counts at the beginning would miss them.
    EXPECT_EQ(frame(), (ProbeLog{"a:step", "same:start", "other:start", "same:step", "other:step"}));
}

// ---- Finishing and removing -------------------------------------------------------------

TEST_F(ActionManagerTest, FinishedActionIsStoppedAndReleasedAndItsTargetWithIt) {
    Ref<Probe> t = Probe::make(log, "t");
    run("a", t, 0.25f);
    t.reset();  // the manager holds the target now
    log.clear();
    EXPECT_EQ(frame(), (ProbeLog{"a:step"}));  // the first step counts as zero
    EXPECT_EQ(frame(), (ProbeLog{"a:step"}));  // 0.1 s
    EXPECT_EQ(frame(), (ProbeLog{"a:step"}));  // 0.2 s
    // 0.3 s is past the duration of 0.25. The stop comes while the target is still alive, then the
    // action goes, and the target goes last because its record has become empty.
    EXPECT_EQ(frame(), (ProbeLog{"a:step", "a:stop", "~a", "~t"}));
}

TEST_F(ActionManagerTest, RemovingActionsDuringAStepSkipsNoneAndRepeatsNone) {
    struct Case {
        const char* name;
        // Run inside the step of the given action (a, b or c, added in that order).
        std::string stepper;
        // The pointers are plain ones, and removal can end the action behind them, so each case
        // reads what it needs before removing.
        std::function<void(ZTActionManager*, LogAction* a, LogAction* b, LogAction* c)> inStep;
        // The log from the stepper's own step on. An action other than the stepper is released at
        // once when removed, while the stepper's own end comes after ":after", once its step has
        // returned.
        ProbeLog sameFrame;
        ProbeLog nextFrame;
    };
    const std::vector<Case> cases = {
        {"b removes itself", "b", [](ZTActionManager* m, LogAction*, LogAction* b, LogAction*) { m->removeAction(b); },
         {"b:step", "b:after", "~b", "c:step"}, {"a:step", "c:step"}},
        {"a removes itself and b", "a",
         [](ZTActionManager* m, LogAction* a, LogAction* b, LogAction*) {
             // Removing a and then b moves c from the third place to the first. The pass has to
             // move its position back as well, or c would be skipped in this frame.
             m->removeAction(a);
             m->removeAction(b);
         },
         {"a:step", "~b", "a:after", "~a", "c:step"}, {"c:step"}},
        {"b removes a", "b", [](ZTActionManager* m, LogAction* a, LogAction*, LogAction*) { m->removeAction(a); },
         {"b:step", "~a", "b:after", "c:step"}, {"b:step", "c:step"}},
        {"b removes c", "b", [](ZTActionManager* m, LogAction*, LogAction*, LogAction* c) { m->removeAction(c); },
         {"b:step", "~c", "b:after"}, {"a:step", "b:step"}},
        {"b removes all", "b",
         [](ZTActionManager* m, LogAction* a, LogAction*, LogAction*) {
             // The target is held by nobody but the manager here. It still outlives the step of b,
             // which is why "~t" comes last.
             m->removeAllActionsFromTarget(a->originalTarget());
         },
         {"b:step", "~c", "~a", "b:after", "~b", "~t"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeLog l;
        auto m = ztMake<ZTActionManager>(ZT_INIT(init));
        Ref<Probe> t = Probe::make(l, "t");
        std::vector<LogAction*> actions;
        for (const char* name : {"a", "b", "c"}) {
            Ref<LogAction> action = LogAction::make(l, name);
            m->addAction(action, t, false);
            actions.push_back(action.get());
        }
        t.reset();
        // Uses up the zero step before the callback is in place, so the removal happens in an
        // ordinary frame.
        m->update(0.1f);
        l.clear();

        LogAction* stepper = c.stepper == "a" ? actions[0] : actions[1];
        ZTActionManager* pm = m.get();
        bool fired = false;
        stepper->onStep = [&c, &l, &fired, pm, stepper, actions] {
            // A stepper that survives, as in "b removes a", is stepped again in the second frame.
            // Without this guard it would pass on pointers to actions that are already gone, and
            // log ":after" once more.
            if (std::exchange(fired, true)) return;
            c.inStep(pm, actions[0], actions[1], actions[2]);
            // The stepping action is still alive, whatever was removed.
            l.push_back(stepper->name() + ":after");
        };
        m->update(0.1f);
        ProbeLog same = std::exchange(l, {});
        // Steps of the actions before the stepper are left out of the expectation.
        while (!same.empty() && same.front() == "a:step" && c.stepper != "a") same.erase(same.begin());
        EXPECT_EQ(same, c.sameFrame);
        m->update(0.1f);
        EXPECT_EQ(l, c.nextFrame);
        l.clear();
        m = nullptr;  // releases what is left before the log goes
    }
}

TEST_F(ActionManagerTest, LastActionRemovedWhileSteppedKeepsTheRecordWhenANewOneArrives) {
    auto t = target("t");
    LogAction* a = run("a", t);
    frame();
    Probe* pt = t.get();
    // The removal comes first, so the target's record is empty for a moment while it is being
    // stepped. If it were deleted on the strength of that alone, b would be lost; whether it is
    // empty has to be judged after the step.
    a->onStep = [this, pt, a] {
        manager->removeAction(a);
        run("b", pt);
    };
    EXPECT_EQ(frame(), (ProbeLog{"a:step", "b:start", "~a", "b:step"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t), 1u);
    EXPECT_EQ(frame(), (ProbeLog{"b:step"}));
}

TEST_F(ActionManagerTest, ActionRemovedByItsOwnStopIsReleasedOnce) {
    auto t = target("t");
    LogAction* a = run("a", t, 0.05f);
    run("b", t);
    // A plain pointer, so the callback stored in the action does not add to the retain count
    // checked at the end.
    Probe* pt = t.get();
    a->onStop = [this, pt] { manager->removeAllActionsFromTarget(pt); };
    frame();
    // a finishes, and its stop removes every action of the target: a is neither
    // leaked nor released twice, and b goes without a stop.
    EXPECT_EQ(frame(), (ProbeLog{"a:step", "a:stop", "~b", "~a"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t), 0u);
    EXPECT_EQ(t->retainCount(), 1u);
}

TEST_F(ActionManagerTest, RemovalDoesNotStop) {
    auto t = target("t");
    Ref<LogAction> a = LogAction::make(log, "a");
    manager->addAction(a, t, false);
    manager->removeAction(a);
    EXPECT_EQ(log, (ProbeLog{"a:start"}));
    EXPECT_EQ(a->target(), t.get());  // left as the run last set it
    // The action still points to the target but does not retain it, so that pointer is good only
    // as long as someone else keeps the target alive.
    EXPECT_EQ(t->retainCount(), 1u);

    // A removed action may run again.
    manager->addAction(a, t, false);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t), 1u);
}

TEST_F(ActionManagerTest, AnActionThatThrowsEndsThePassButLeavesTheManagerUsable) {
    auto t = target("t");
    auto other = target("other");
    LogAction* a = run("a", t);
    run("b", other);
    frame();
    // The exception leaves update() while a is being stepped and already removed. The log and the
    // retain count below show that a and its target are released all the same, and that the pass
    // ends before b gets its step.
    a->onStep = [this, a] {
        manager->removeAction(a);
        throw std::runtime_error("boom");
    };
    EXPECT_THROW(manager->update(0.1f), std::runtime_error);
    EXPECT_EQ(std::exchange(log, {}), (ProbeLog{"a:step", "~a"}));
    EXPECT_EQ(t->retainCount(), 1u);
    EXPECT_EQ(frame(), ProbeLog{"b:step"});
}

// ---- Tags, counts, pausing -----------------------------------------------------------------

TEST_F(ActionManagerTest, TagsFindAndRemoveTheFirstMatchOnly) {
    auto t = target("t");
    auto other = target("other");
    LogAction* untagged = run("untagged", t);
    LogAction* first = run("first", t);
    LogAction* second = run("second", t);
    first->setTag(7);
    second->setTag(7);
    EXPECT_EQ(manager->getActionByTag(7, t), first);
    // Actions without a tag share this value, so looking it up finds the first untagged one
    // instead of nothing.
    EXPECT_EQ(manager->getActionByTag(ztActionTagInvalid, t), untagged);
    EXPECT_EQ(manager->getActionByTag(8, t), nullptr);
    EXPECT_EQ(manager->getActionByTag(7, other), nullptr);

    manager->removeActionByTag(7, other);  // not its target: nothing
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t), 3u);
    manager->removeActionByTag(7, t);
    EXPECT_EQ(manager->getActionByTag(7, t), second);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t), 2u);
}

TEST_F(ActionManagerTest, PausedRecordsAreCountedButNotStepped) {
    auto t = target("t");
    run("a", t, 1.0f, true);
    // Pausing belongs to the target, not to the action: the flag counts only when the first action
    // creates the record, so the false given here changes nothing.
    run("b", t, 1.0f, false);  // a known target keeps its paused state
    log.clear();
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t), 2u);
    EXPECT_TRUE(frame().empty());
    manager->resumeTarget(t);
    EXPECT_EQ(frame(), (ProbeLog{"a:step", "b:step"}));
    manager->pauseTarget(t);
    EXPECT_TRUE(frame().empty());
}

TEST_F(ActionManagerTest, PauseAllRunningActionsAnswersOnlyTheTargetsItPaused) {
    auto running = target("running");
    auto paused = target("paused");
    run("r", running);
    run("p", paused, 1.0f, true);
    log.clear();
    ZTObjectSet set = manager->pauseAllRunningActions();
    // The target that was paused before is left out, so handing the set to resumeTargets() does
    // not wake it by mistake.
    EXPECT_EQ(set, ZTObjectSet{Ref<ZTObject>(running.get())});
    EXPECT_TRUE(frame().empty());
    manager->resumeTargets(set);
    EXPECT_EQ(frame(), ProbeLog{"r:step"});
}

TEST_F(ActionManagerTest, PausingTheTargetBeingSteppedTakesEffectNextFrame) {
    auto t = target("t");
    LogAction* a = run("a", t);
    run("b", t);
    log.clear();
    Probe* pt = t.get();
    a->onStep = [this, pt] { manager->pauseTarget(pt); };
    // b belongs to the same target and is still stepped, since the pause is not looked at between
    // the actions of one target.
    EXPECT_EQ(frame(), (ProbeLog{"a:step", "b:step"}));
    EXPECT_TRUE(frame().empty());
}

// ---- Ownership and misuse --------------------------------------------------------------------

TEST_F(ActionManagerTest, TargetLivesWhileItHasActions) {
    Ref<Probe> t = Probe::make(log, "t");
    // Holds nothing and only names the target in the calls below. It stays good while b is still
    // in the manager.
    Probe* target = t;
    run("a", t);
    run("b", t);
    t.reset();
    log.clear();
    manager->removeActionByTag(ztActionTagInvalid, target);
    EXPECT_EQ(log, ProbeLog{"~a"});
    manager->removeAllActions();
    EXPECT_EQ(log, (ProbeLog{"~a", "~b", "~t"}));
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesActionsThenTargets) {
    Ref<Probe> t = Probe::make(log, "t");
    run("a", t);
    t.reset();
    log.clear();
    // Drops the last reference, so the manager ends here and not with the fixture.
    manager = nullptr;
    EXPECT_EQ(log, (ProbeLog{"~a", "~t"}));
}

TEST_F(ActionManagerTest, RefusesNullsAndAnActionAlreadyRunningOnTheTarget) {
    auto t = target("t");
    LogAction* a = run("a", t);
    log.clear();
    EXPECT_THROW(manager->addAction(nullptr, t, false), ZTException);
    EXPECT_THROW(manager->addAction(a, nullptr, false), ZTException);
    // Written out because the name and the reason are checked too, not only the type. The reason
    // must mention copy(), the way to run the same action twice on one target.
    try {
        manager->addAction(a, t, false);
        FAIL() << "expected ZTException";
    } catch (const ZTException& e) {
        EXPECT_STREQ(e.name().c_str(), ZTInvalidArgumentException);
        EXPECT_NE(e.reason().find("copy()"), std::string::npos) << e.reason();
    }
    // The refusal comes before anything is changed, so the run already under way goes on
    // undisturbed.
    EXPECT_TRUE(log.empty());  // not started again
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t), 1u);
}

TEST_F(ActionManagerTest, UnknownTargetsAndActionsAreIgnored) {
    auto t = target("t");
    Ref<LogAction> loose = LogAction::make(log, "loose");
    manager->removeAction(nullptr);
    manager->removeAction(loose);
    manager->removeAllActionsFromTarget(nullptr);
    manager->removeAllActionsFromTarget(t);
    manager->removeActionByTag(1, t);
    manager->pauseTarget(t);
    manager->resumeTarget(nullptr);
    EXPECT_EQ(manager->getActionByTag(ztActionTagInvalid, t), nullptr);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(nullptr), 0u);
    // A record would retain its target, so a count of 1 shows that none of these calls,
    // pauseTarget() included, created one.
    EXPECT_EQ(t->retainCount(), 1u);
}

}  // namespace
