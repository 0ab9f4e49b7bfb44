/*
 * Pins down the object runtime: who owns a reference, when an object dies, and how selectors,
 * notifications and queued tasks reach their targets. Lifetime cases give a Probe a ProbeLog,
 * which receives "~name" on destruction, so both the moment and the order of release can be
 * compared. The default notification center is shared by the cases that use it, so each of them
 * ends by checking that no observer is left. The task queue cases use real threads and keep the
 * recording vector on the owner's side.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTSelector.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/base/ZTWeak.h"
#include "tests/support/Probe.h"

namespace {

TEST(Runtime, RefRetainsAndReleases) {
    ProbeLog log;
    Ref<Probe> owner = Probe::make(log, "a");
    // A raw pointer takes no reference, so the count read through it is that of the Refs alone.
    Probe* p = owner;
    EXPECT_EQ(p->retainCount(), 1u);
    {
        Ref<Probe> r1(p);
        EXPECT_EQ(p->retainCount(), 2u);
        Ref<Probe> r2 = r1;
        EXPECT_EQ(p->retainCount(), 3u);
        // A move hands r2's reference over instead of taking another, so the count stays at 3.
        Ref<Probe> r3 = std::move(r2);
        EXPECT_EQ(p->retainCount(), 3u);
        Ref<ZTObject> base = r3;  // upcast shares the object
        EXPECT_EQ(p->retainCount(), 4u);
    }
    // r1, r3 and base each gave one reference back and the moved-from r2 had none to give: 4 - 3 =
    // 1.
    EXPECT_EQ(p->retainCount(), 1u);
    EXPECT_TRUE(log.empty());
    owner.reset();
    EXPECT_EQ(log, ProbeLog{"~a"});
}

// Assigning a Ref its own object, when that Ref holds the only reference: the
// object must survive (retain before release).
TEST(Runtime, SelfAssignmentOfTheOnlyReferenceKeepsTheObject) {
    ProbeLog log;
    Ref<Probe> only = Probe::make(log, "a");
    ASSERT_EQ(only->retainCount(), 1u);
    Probe* raw = only;
    only = raw;
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(only->retainCount(), 1u);
    // reset with the pointer already held must also retain before it releases, or the count would
    // touch 0 on the way.
    only.reset(raw);
    EXPECT_TRUE(log.empty());
    const Ref<Probe>& alias = only;
    // alias names the same Ref, so copy assignment runs here with one object on both sides.
    only = alias;
    EXPECT_TRUE(log.empty());
    only.reset();
    EXPECT_EQ(log, ProbeLog{"~a"});
}

TEST(Runtime, MakeAnswersTheOnlyReference) {
    ProbeLog log;
    {
        Ref<Probe> r = Probe::make(log, "a");
        EXPECT_EQ(r->retainCount(), 1u);
    }
    // No pool is open in this test; the end of the Ref's block alone destroys the probe.
    EXPECT_EQ(log, ProbeLog{"~a"});
}

TEST(Runtime, RetainAndReleasePair) {
    ProbeLog log;
    Ref<Probe> r = Probe::make(log, "a");
    Probe* p = r;
    p->retain();
    p->release();
    r.reset();
    EXPECT_EQ(log, ProbeLog{"~a"});
}

TEST(Runtime, AutoreleasePoolDrainsInOrderAndCatchesLateObjects) {
    ProbeLog log;
    {
        ZTAutoreleaseScope scope;
        // detach gives up the Ref's reference without releasing it, and autorelease passes that
        // one to the pool. Without detach, the Ref and the pool would both release the same
        // reference.
        Probe::make(log, "a").detach()->autorelease();
        Probe::make(log, "b").detach()->autorelease();
        // Declared after the scope and so destroyed before it: kept gives back its own reference
        // first, then the drain releases the pool's. That is why "~kept" comes last, in the order
        // of autoreleasing.
        Ref<Probe> kept = Probe::make(log, "kept");
        kept->retain();
        kept->autorelease();  // one reference to the pool, one to kept
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (ProbeLog{"~a", "~b", "~kept"}));
}

// An object whose destructor autoreleases another one: the same drain must release it.
class Chain : public ZTObject {
    ZT_CLASS(Chain)

public:
    ProbeLog* log = nullptr;

protected:
    // Dereferences log, so whoever creates a Chain must set it before the object can die.
    ~Chain() override { Probe::make(*log, "late").detach()->autorelease(); }
};

TEST(Runtime, DrainReleasesObjectsAutoreleasedByDestructors) {
    ProbeLog log;
    {
        ZTAutoreleaseScope scope;
        // The init step may be any callable that takes the new object; returning true accepts it.
        // The scope's drain then destroys the Chain, and its destructor adds "late" to the pool
        // while that drain is still running.
        Chain* c = ztCreate<Chain>([&](Chain& chain) {
            chain.log = &log;
            return true;
        });
        ASSERT_NE(c, nullptr);
    }
    EXPECT_EQ(log, ProbeLog{"~late"});
}

class Creatable : public ZTObject {
    ZT_CLASS(Creatable)

public:
    int value = 0;
    std::string how;
    bool initWithValue(int v) {
        value = v;
        how = "int";
        // A negative value makes init fail, which the creating functions turn into a null result.
        return v >= 0;
    }
    // Delegates to the int overload with the text's length, then overwrites how: "four" leaves
    // value 4 and how "text".
    bool initWithValue(const std::string& text) {
        const bool ok = initWithValue(static_cast<int>(text.size()));
        how = "text";
        return ok;
    }
};

class Raising : public ZTObject {
    ZT_CLASS(Raising)

public:
    // Counts across all instances and outlives a test, hence the reset to 0 at the start of the
    // test that reads it.
    static inline int destroyed = 0;
    bool initRaising(int) { throw ZTException(ZTInvalidArgumentException, "bad argument"); }

protected:
    ~Raising() override { ++destroyed; }
};

TEST(Runtime, TwoPhaseCreationDestroysAnObjectWhoseInitRaises) {
    Raising::destroyed = 0;
    EXPECT_THROW(ztCreate<Raising>(ZT_INIT(initRaising, 1)), ZTException);
    EXPECT_THROW(ztMake<Raising>(ZT_INIT(initRaising, 1)), ZTException);
    // One object from ztCreate and one from ztMake. Both must be gone by the time the exception
    // has left, as no scope is opened here whose drain could destroy them later.
    EXPECT_EQ(Raising::destroyed, 2);
}

TEST(Runtime, TwoPhaseCreationAnswersNullWhenInitFailsAndPicksOverloadsByArguments) {
    ZTAutoreleaseScope scope;
    Creatable* ok = ztCreate<Creatable>(ZT_INIT(initWithValue, 3));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->value, 3);
    EXPECT_EQ(ok->how, "int");
    EXPECT_EQ(ok->retainCount(), 1u);  // held by the pool only
    EXPECT_EQ(ztCreate<Creatable>(ZT_INIT(initWithValue, -1)), nullptr);

    Ref<Creatable> text = ztMake<Creatable>(ZT_INIT(initWithValue, std::string("four")));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->how, "text");
    EXPECT_EQ(text->value, 4);
    EXPECT_EQ(text->retainCount(), 1u);  // held by the Ref only: no pool involved
    // Where ztCreate answers a null pointer, ztMake answers an empty Ref.
    EXPECT_FALSE(ztMake<Creatable>(ZT_INIT(initWithValue, -2)));
}

// A node subclass gets node() of its own, made with its own init.
class BaseNode : public ZTObject {
    ZT_CLASS(BaseNode)

public:
    using ZTNodeFamily = void;
    virtual bool init() {
        made = "BaseNode";
        return true;
    }
    std::string made;
};

class DerivedNode : public BaseNode {
    ZT_CLASS(DerivedNode)

public:
    bool init() override {
        // The base must run first: it assigns made, so calling it after the append would wipe out
        // "+DerivedNode".
        if (!BaseNode::init()) return false;
        made += "+DerivedNode";
        return true;
    }
};

TEST(Runtime, FactoryCalledOnASubclassMakesTheSubclass) {
    ZTAutoreleaseScope scope;
    auto* base = BaseNode::node();
    auto* derived = DerivedNode::node();
    // The static type matters as well as the object: a caller gets a DerivedNode* without a cast.
    // The dynamic_cast below checks the object itself.
    static_assert(std::is_same_v<decltype(derived), DerivedNode*>);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(base->made, "BaseNode");
    EXPECT_EQ(derived->made, "BaseNode+DerivedNode");
    EXPECT_NE(dynamic_cast<DerivedNode*>(static_cast<BaseNode*>(derived)), nullptr);
}

TEST(Runtime, WeakHandlesReadNullOnceTheObjectIsGone) {
    ProbeLog log;
    Ref<Probe> strong = Probe::make(log, "a");
    ZTWeak<Probe> weak(strong);
    ZTWeak<Probe> copy = weak;
    ZTWeak<Probe> none;
    EXPECT_EQ(weak.get(), strong.get());
    EXPECT_EQ(strong->retainCount(), 1u) << "weak handles keep nothing alive";
    // A handle that was never set counts as expired too.
    EXPECT_TRUE(none.expired());
    {
        // lock gives a real reference, 1 + 1 = 2. It has to end with this block, or strong.reset()
        // below would not destroy the probe.
        Ref<Probe> locked = copy.lock();
        EXPECT_EQ(strong->retainCount(), 2u);
    }
    strong.reset();
    EXPECT_EQ(log, ProbeLog{"~a"});
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_TRUE(copy.expired());
    EXPECT_FALSE(copy.lock());
    // Handles that outlive the object free their shared record (ASan checks).
    weak = copy;
    copy.reset();
}

// A weak handle read from the object's own destructor already reads null.
class SelfWatcher : public ZTObject {
    ZT_CLASS(SelfWatcher)

public:
    ZTWeak<SelfWatcher> self;
    bool* report = nullptr;

protected:
    ~SelfWatcher() override { *report = self.expired(); }
};

TEST(Runtime, WeakHandleOfAnObjectInItsDestructorIsExpired) {
    bool expired = false;
    Ref<SelfWatcher> w = ztMake<SelfWatcher>();
    // The destructor writes through report, so it must be set before w lets go.
    w->report = &expired;
    // The object holds a handle to itself; being weak, it forms no ownership cycle and w.reset()
    // still destroys the object.
    w->self = w.get();
    w.reset();
    EXPECT_TRUE(expired);
}

class Target : public ZTObject {
    ZT_CLASS(Target)

public:
    std::vector<std::string> calls;
    // Logs tenths as a whole number, so a dt of 0.5 reads "tick 5" and no float formatting enters
    // the comparison.
    void tick(float dt) { calls.push_back("tick " + std::to_string(static_cast<int>(dt * 10))); }
    void tock(float) { calls.push_back("tock"); }
    // Logs the name and the text of the posted object, as in "LOADLAYER/MainLayer".
    void onNote(ZTNotification* n) { calls.push_back(n->name() + "/" + n->objectText()); }
};

TEST(Runtime, SelectorsHaveIdentityAndName) {
    auto tick = ZT_SELECTOR(Target, tick);
    auto tick2 = ZT_SELECTOR(Target, tick);
    auto tock = ZT_SELECTOR(Target, tock);
    // Two selectors made separately for the same method are equal; identity lies in the method,
    // not in the selector object.
    EXPECT_TRUE(tick == tick2);
    EXPECT_FALSE(tick == tock);
    EXPECT_EQ(tick.name(), "tick");
    auto t = ztMake<Target>();
    tick(t, 0.5f);
    EXPECT_EQ(t->calls, std::vector<std::string>{"tick 5"});
}

TEST(Runtime, ClassNameAndDescription) {
    auto t = ztMake<Target>();
    EXPECT_EQ(t->className(), "(anonymous namespace)::Target");
    // rfind with position 0 can match only at the very start, so this is a prefix test. The
    // address after "0x" differs from run to run and is left out.
    EXPECT_EQ(t->description().rfind("<(anonymous namespace)::Target = 0x", 0), 0u);
}

class Remover : public ZTObject {
    ZT_CLASS(Remover)

public:
    // A plain pointer that retains nothing; the test's own Ref keeps the victim alive.
    ZTObject* victim = nullptr;
    void onNote(ZTNotification*) { ZTNotificationCenter::defaultCenter().removeObserver(victim); }
};

TEST(Runtime, NotificationsReachMatchingObserversAndSurviveRemovalDuringDelivery) {
    ZTAutoreleaseScope scope;
    auto& center = ZTNotificationCenter::defaultCenter();
    auto a = ztMake<Target>();
    auto b = ztMake<Target>();
    center.addObserver(a, ZT_SELECTOR(Target, onNote), "LOADLAYER");
    center.addObserver(b, ZT_SELECTOR(Target, onNote), "DOWNLOADCOMPLETE");
    center.postNotificationName("LOADLAYER", ZTString::stringWithString("MainLayer"));
    EXPECT_EQ(a->calls, std::vector<std::string>{"LOADLAYER/MainLayer"});
    EXPECT_TRUE(b->calls.empty());

    // An observer that removes another during delivery: the removed one is not called.
    auto remover = ztMake<Remover>();
    remover->victim = b;
    center.removeObserver(a);
    center.addObserver(remover, ZT_SELECTOR(Remover, onNote), "DOWNLOADCOMPLETE");
    // Removing b and adding it again puts it behind remover. In its first place it would be called
    // before remover had a chance to remove it, and the test would show nothing.
    center.removeObserver(b);
    center.addObserver(b, ZT_SELECTOR(Target, onNote), "DOWNLOADCOMPLETE");
    center.postNotificationName("DOWNLOADCOMPLETE");
    EXPECT_TRUE(b->calls.empty());
    center.removeObserver(remover);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(Runtime, SelectorOfAnotherClassIsRefusedWhereItIsRegistered) {
    ZTAutoreleaseScope scope;
    ProbeLog log;
    Ref<Probe> stranger = Probe::make(log, "p");
    auto target = ztMake<Target>();
    // The declared type no longer mentions Target, yet the selector still has to know which class
    // it belongs to.
    ZTSelector<void(float)> tick = ZT_SELECTOR(Target, tick);
    EXPECT_TRUE(tick.acceptsTarget(target));
    EXPECT_FALSE(tick.acceptsTarget(stranger));
    try {
        tick.checkTarget(stranger, "schedule");
        FAIL() << "a selector of Target must not be accepted for a Probe";
    } catch (const ZTException& e) {
        EXPECT_EQ(e.name(), ZTInvalidArgumentException);
        // The message must name both the class the selector wants and the class it was given.
        EXPECT_NE(e.reason().find("Target"), std::string::npos) << e.reason();
        EXPECT_NE(e.reason().find("Probe"), std::string::npos) << e.reason();
    }
    // The notification centre checks the pair too, also through the type-erased selector.
    ZTNotificationCenter::Handler onNote = ZT_SELECTOR(Target, onNote);
    EXPECT_THROW(ZTNotificationCenter::defaultCenter().addObserver(stranger.get(), onNote, "LOADLAYER"), ZTException);
    // The refused registration left nothing behind.
    EXPECT_EQ(ZTNotificationCenter::defaultCenter().observerCount(), 0u);
}

TEST(Runtime, ObserversAndSendersThatAreGoneAreNeverCalled) {
    ZTAutoreleaseScope scope;
    auto& center = ZTNotificationCenter::defaultCenter();
    auto kept = ztMake<Target>();
    auto freed = ztMake<Target>();
    ProbeLog log;
    Ref<Probe> sender = Probe::make(log, "sender");
    center.addObserver(freed, ZT_SELECTOR(Target, onNote), "LOADLAYER");
    center.addObserver(kept, ZT_SELECTOR(Target, onNote), "LOADLAYER");
    center.addObserver(kept, ZT_SELECTOR(Target, onNote), "DOWNLOADCOMPLETE", sender);
    freed.reset();  // gone without removing itself
    center.postNotificationName("LOADLAYER", ZTString::stringWithString("MainLayer"));
    EXPECT_EQ(kept->calls, std::vector<std::string>{"LOADLAYER/MainLayer"});
    // Three registrations were made. The freed observer's is gone, leaving 2; the one filtered by
    // sender goes once that sender has died, leaving 1; and the last goes with kept itself.
    EXPECT_EQ(center.observerCount(), 2u);

    // The sender filter of a gone sender matches nothing (not "any sender").
    sender.reset();
    center.postNotificationName("DOWNLOADCOMPLETE");
    EXPECT_EQ(kept->calls.size(), 1u);
    EXPECT_EQ(center.observerCount(), 1u);
    kept.reset();
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(Runtime, TaskQueueRunsPostedWorkOnTheOwnerThread) {
    ZTTaskQueue queue;
    std::vector<int> ran;
    std::thread worker([&] {
        queue.post([&] { ran.push_back(1); });
        queue.post([&] { ran.push_back(2); });
    });
    // Joining first makes sure both tasks are queued. The vector needs no lock, because the worker
    // only posts and the tasks run in runPending on this thread.
    worker.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.runPending(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    // A task posted by a task waits for the next turn.
    queue.post([&] { queue.post([&] { ran.push_back(3); }); });
    // Only the outer task counts in this turn; the one it posts is left for the next call, so a
    // task that keeps reposting itself cannot hold runPending forever.
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(ran.back(), 3);

    // postAndWait on the owner thread runs at once; from a worker it blocks until the owner runs it.
    queue.postAndWait([&] { ran.push_back(4); });
    EXPECT_EQ(ran.back(), 4);
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        queue.postAndWait([&] { ran.push_back(5); });
        done = true;
    });
    while (queue.pendingCount() == 0) std::this_thread::yield();
    // The loop above waits until the worker's task is queued. Without it, runPending could find an
    // empty queue, and join would then wait for a task that nobody runs.
    EXPECT_FALSE(done);
    queue.runPending();
    waiter.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(ran.back(), 5);
}


TEST(Runtime, ThrowingTaskDoesNotStopItsBatchAndReachesItsWaiter) {
    ZTTaskQueue queue;
    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.post([] { throw ZTException(ZTInternalInconsistencyException, "first"); });
    queue.post([&] { ran.push_back(3); });
    queue.post([] { throw ZTException(ZTInternalInconsistencyException, "second"); });
    try {
        // All four tasks run before the exception comes out, and of the two raised it is the first
        // that is passed on.
        queue.runPending();
        FAIL() << "the task's exception must reach the runner";
    } catch (const ZTException& e) {
        EXPECT_EQ(e.reason(), "first");
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(queue.pendingCount(), 0u);

    // A waiting thread wakes and gets the exception; the owner's batch goes on.
    std::string waiterSaw;
    std::thread waiter([&] {
        try {
            queue.postAndWait([] { throw ZTException(ZTInvalidArgumentException, "bad"); });
        } catch (const ZTException& e) {
            waiterSaw = e.reason();
        }
    });
    while (queue.pendingCount() == 0) std::this_thread::yield();
    // Posted behind the throwing task, so that 4 is recorded only if the batch goes on after the
    // exception.
    queue.post([&] { ran.push_back(4); });
    // Does not throw this time: the exception of a task with a waiter goes to that waiter. The
    // failed task still counts as run, hence 2.
    EXPECT_EQ(queue.runPending(), 2u);
    waiter.join();
    EXPECT_EQ(waiterSaw, "bad");
    EXPECT_EQ(ran.back(), 4);
}

}  // namespace

#include "engine/core/base/ZTText.h"

namespace {

TEST(Runtime, LenientNumberReadings) {
    struct Case {
        const char* text;
        long long asLongLong;
        int asInt;
    };
    // Reading skips leading spaces, takes one sign and stops at the first character that is not a
    // digit, so "- 5" has no digits after its sign and gives 0. Figures too large stop at the
    // limit of the type: 4294967296 is 2^32, which fits a long long but reads as INT_MAX for an
    // int, where keeping the low 32 bits would give 0.
    const Case cases[] = {
        {"42", 42, 42},           {"  -7x", -7, -7},     {"+3.9", 3, 3},       {"abc", 0, 0},
        {"", 0, 0},               {"- 5", 0, 0},         {"300", 300, 300},    {"4294967296", 4294967296LL, INT_MAX},
        {"-4294967296", -4294967296LL, INT_MIN},         {"99999999999999999999", LLONG_MAX, INT_MAX},
        {"-9223372036854775808", LLONG_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ztLongLongValue(c.text), c.asLongLong) << c.text;
        EXPECT_EQ(ztIntValue(c.text), c.asInt) << c.text;
    }
}

}  // namespace
