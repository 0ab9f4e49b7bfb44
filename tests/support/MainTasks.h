#pragma once
// Waiting in a test for what other threads hand to the main thread (replies
// of the HTTP client, downloads): the main task queue runs until a condition
// holds, with no frame drawn and no step of the virtual clock.
//
// The results of the tests' HTTP client (ServerSession) do not go to the main
// task queue, which every stepped frame runs: they wait in NetworkDeliveries,
// which only the test's own steps run (runMainTasksUntil, and the screen
// tests' delivery before each frame). So the frame in which a reply lands is
// decided by the test, never by how fast the worker thread was.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "engine/core/base/ZTTaskQueue.h"

class NetworkDeliveries {
public:
    using Task = std::function<void()>;

    static NetworkDeliveries& shared() {
        static NetworkDeliveries deliveries;
        return deliveries;
    }

    // Any thread: a result of the HTTP client, for the main thread.
    void post(Task task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        posted_.notify_all();
    }
    // Main thread: runs what waits (and what those tasks post meanwhile);
    // answers how many ran.
    std::size_t runAll() {
        std::size_t ran = 0;
        for (;;) {
            Task task;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (tasks_.empty()) return ran;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
            ++ran;
        }
    }
    // Blocks until a result waits or the time has passed.
    void waitForPost(std::chrono::milliseconds most) {
        std::unique_lock<std::mutex> lock(mutex_);
        posted_.wait_for(lock, most, [this] { return !tasks_.empty(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> tasks_;
};

// Runs the main thread's tasks and the network's results until done() or
// `seconds` of real time (a guard against a hang, not a timing); false on the time-out.
template <class Done>
bool runMainTasksUntil(Done done, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        const std::size_t ran = ZTTaskQueue::main().runPending() + NetworkDeliveries::shared().runAll();
        if (ran == 0) NetworkDeliveries::shared().waitForPost(std::chrono::milliseconds(1));
    }
    return true;
}
