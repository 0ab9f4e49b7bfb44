/*
 * Checks when and where a block handed to a ZTThread runs. The main thread's blocks wait in
 * ZTTaskQueue::main() and run only when runPending is called on it, so the tests play the part of
 * the run loop. A block sent with waiting from the main thread itself bypasses that queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/support/ZTThreadCalls.h"
#include "tests/support/Probe.h"

namespace {

class ThreadCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // The test body runs on the main thread: it owns the main queue.
        main_ = ZTThread::mainThread();
        ASSERT_TRUE(main_->isCurrentThread());
        // Empties the shared queue, so that blocks left by earlier tests cannot disturb the counts
        // checked here.
        ZTTaskQueue::main().runPending();
    }
    void TearDown() override { ZTTaskQueue::main().runPending(); }

    ZTThread* main_ = nullptr;
};

TEST_F(ThreadCalls, WaitingOnTheCurrentThreadRunsAtOnce) {
    int runs = 0;
    // Must not go through the queue: this thread is the one that empties it, so waiting for a
    // queued block would never end.
    main_->performBlock([&] { ++runs; }, true);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ZTTaskQueue::main().pendingCount(), 0u);
}

TEST_F(ThreadCalls, WithoutWaitingRunsAtTheNextTurnOfTheQueue) {
    std::vector<int> order;
    main_->performBlock([&] { order.push_back(1); });
    main_->performBlock([&] { order.push_back(2); }, false);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(ZTTaskQueue::main().runPending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(ThreadCalls, TheArgumentLivesUntilTheBlockHasRun) {
    ProbeLog log;
    Ref<Probe> probe = Probe::make(log, "p");
    Probe* sent = probe;
    ZTObject* received = nullptr;
    main_->performBlock(
        [&](ZTObject* param) {
            received = param;
            static_cast<Probe*>(param)->note("run");
        },
        probe, false);
    probe.reset();  // the sender's own reference: the pending send keeps the probe
    EXPECT_TRUE(log.empty());

    ZTTaskQueue::main().runPending();
    EXPECT_EQ(received, sent);
    EXPECT_EQ(log, (ProbeLog{"p:run", "~p"}));
}

TEST_F(ThreadCalls, AnotherThreadWaitsUntilTheMainThreadHasRunTheBlock) {
    const std::thread::id mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread::id argumentRanOn;
    std::atomic<bool> done{false};
    bool ranBeforeReturn = false;

    std::thread sender([&] {
        main_->performBlock([&] { ranOn = std::this_thread::get_id(); }, true);
        main_->performBlock([&](ZTObject*) { argumentRanOn = std::this_thread::get_id(); }, nullptr, true);
        // Read in the sender as soon as both calls return, so it is true only if they really
        // waited.
        ranBeforeReturn = ranOn == mainId && argumentRanOn == mainId;
        done = true;
    });
    // The sender stays blocked until this thread runs its blocks, so joining it before this loop
    // would hang.
    while (!done) {
        ZTTaskQueue::main().runPending();
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_EQ(ranOn, mainId);
    EXPECT_EQ(argumentRanOn, mainId);
    EXPECT_TRUE(ranBeforeReturn);
}

}  // namespace
