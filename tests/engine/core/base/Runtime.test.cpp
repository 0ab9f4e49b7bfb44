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
#include "tests/support/Probe.h"

namespace {

TEST(Runtime, RefRetainsAndReleases) {
    ProbeLog log;
    Probe* p = Probe::make(log, "a");
    {
        Ref<Probe> r1(p);
        EXPECT_EQ(p->retainCount(), 2u);
        Ref<Probe> r2 = r1;
        EXPECT_EQ(p->retainCount(), 3u);
        Ref<Probe> r3 = std::move(r2);
        EXPECT_EQ(p->retainCount(), 3u);
        r1 = p;  // same object: must survive the reassignment
        EXPECT_EQ(p->retainCount(), 3u);
    }
    EXPECT_EQ(p->retainCount(), 1u);
    EXPECT_TRUE(log.empty());
    p->release();
    EXPECT_EQ(log, ProbeLog{"~a"});
}

TEST(Runtime, AdoptTakesOverTheCreatorsReference) {
    ProbeLog log;
    {
        auto r = Ref<Probe>::adopt(Probe::make(log, "a"));
        EXPECT_EQ(r->retainCount(), 1u);
    }
    EXPECT_EQ(log, ProbeLog{"~a"});
}

TEST(Runtime, RetainAndReleasePair) {
    ProbeLog log;
    Probe* p = Probe::make(log, "a");
    p->retain();
    p->release();
    p->release();
    EXPECT_EQ(log, ProbeLog{"~a"});
}

TEST(Runtime, AutoreleasePoolDrainsInOrderAndCatchesLateObjects) {
    ProbeLog log;
    {
        ZTAutoreleaseScope scope;
        ztAutorelease(Probe::make(log, "a"));
        ztAutorelease(Probe::make(log, "b"));
        Ref<Probe> kept(ztAutorelease(Probe::make(log, "kept")));
        EXPECT_TRUE(log.empty());
        (void)kept;
    }
    EXPECT_EQ(log, (ProbeLog{"~a", "~b", "~kept"}));
}

// An object whose destructor autoreleases another one: the same drain must release it.
class Chain : public ZTObject {
public:
    ProbeLog* log = nullptr;
    ~Chain() override { ztAutorelease(Probe::make(*log, "late")); }
};

TEST(Runtime, DrainReleasesObjectsAutoreleasedByDestructors) {
    ProbeLog log;
    {
        ZTAutoreleaseScope scope;
        auto* c = new Chain();
        c->log = &log;
        c->autorelease();
    }
    EXPECT_EQ(log, ProbeLog{"~late"});
}

class Creatable : public ZTObject {
public:
    int value = 0;
    bool initWithValue(int v) {
        value = v;
        return v >= 0;
    }
};

class Raising : public ZTObject {
public:
    static inline int destroyed = 0;
    bool initRaising(int) { throw ZTException(ZTInvalidArgumentException, "bad argument"); }

protected:
    ~Raising() override { ++destroyed; }
};

TEST(Runtime, TwoPhaseCreationDestroysAnObjectWhoseInitRaises) {
    Raising::destroyed = 0;
    EXPECT_THROW(ztCreate<Raising>(&Raising::initRaising, 1), ZTException);
    EXPECT_THROW(ztCreateRetained<Raising>(&Raising::initRaising, 1), ZTException);
    EXPECT_EQ(Raising::destroyed, 2);
}

TEST(Runtime, TwoPhaseCreationAnswersNullWhenInitFails) {
    ZTAutoreleaseScope scope;
    Creatable* ok = ztCreate<Creatable>(&Creatable::initWithValue, 3);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->value, 3);
    EXPECT_EQ(ok->retainCount(), 1u);  // held by the pool only
    EXPECT_EQ(ztCreate<Creatable>(&Creatable::initWithValue, -1), nullptr);
}

class Target : public ZTObject {
public:
    std::vector<std::string> calls;
    void tick(float dt) { calls.push_back("tick " + std::to_string(static_cast<int>(dt * 10))); }
    void tock(float) { calls.push_back("tock"); }
    void onNote(ZTNotification* n) { calls.push_back(n->name() + "/" + n->objectText()); }
};

TEST(Runtime, SelectorsHaveIdentityAndName) {
    auto tick = ZT_SELECTOR(Target, tick);
    auto tick2 = ZT_SELECTOR(Target, tick);
    auto tock = ZT_SELECTOR(Target, tock);
    EXPECT_TRUE(tick == tick2);
    EXPECT_FALSE(tick == tock);
    EXPECT_EQ(tick.name(), "tick");
    auto t = Ref<Target>::adopt(new Target());
    tick(t, 0.5f);
    EXPECT_EQ(t->calls, std::vector<std::string>{"tick 5"});
}

TEST(Runtime, ClassNameAndDescription) {
    auto t = Ref<Target>::adopt(new Target());
    EXPECT_EQ(t->className(), "(anonymous namespace)::Target");
    EXPECT_EQ(t->description().rfind("<(anonymous namespace)::Target = 0x", 0), 0u);
}

TEST(Runtime, NotificationsReachMatchingObserversAndSurviveRemovalDuringDelivery) {
    ZTAutoreleaseScope scope;
    auto& center = ZTNotificationCenter::defaultCenter();
    auto a = Ref<Target>::adopt(new Target());
    auto b = Ref<Target>::adopt(new Target());
    center.addObserver(a, ZT_SELECTOR(Target, onNote), "LOADLAYER");
    center.addObserver(b, ZT_SELECTOR(Target, onNote), "DOWNLOADCOMPLETE");
    center.postNotificationName("LOADLAYER", ZTString::stringWithString("MainLayer"));
    EXPECT_EQ(a->calls, std::vector<std::string>{"LOADLAYER/MainLayer"});
    EXPECT_TRUE(b->calls.empty());

    // An observer that removes another during delivery: the removed one is not called.
    class Remover : public ZTObject {
    public:
        ZTObject* victim = nullptr;
        void onNote(ZTNotification*) { ZTNotificationCenter::defaultCenter().removeObserver(victim); }
    };
    auto remover = Ref<Remover>::adopt(new Remover());
    remover->victim = b;
    center.removeObserver(a);
    center.addObserver(remover, ZT_SELECTOR(Remover, onNote), "DOWNLOADCOMPLETE");
    center.removeObserver(b);
    center.addObserver(b, ZT_SELECTOR(Target, onNote), "DOWNLOADCOMPLETE");
    center.postNotificationName("DOWNLOADCOMPLETE");
    EXPECT_TRUE(b->calls.empty());
    center.removeObserver(remover);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(Runtime, TaskQueueRunsPostedWorkOnTheOwnerThread) {
    ZTTaskQueue queue;
    std::vector<int> ran;
    std::thread worker([&] {
        queue.post([&] { ran.push_back(1); });
        queue.post([&] { ran.push_back(2); });
    });
    worker.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.runPending(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    // A task posted by a task waits for the next turn.
    queue.post([&] { queue.post([&] { ran.push_back(3); }); });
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
    EXPECT_FALSE(done);
    queue.runPending();
    waiter.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(ran.back(), 5);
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
