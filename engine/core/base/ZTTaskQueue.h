#pragma once
// A queue of tasks run on one owner thread: the main thread's queue is how
// work from other threads (finished HTTP requests, GL work) reaches the main
// thread. The frame loop runs the pending tasks between frames.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class ZTTaskQueue {
public:
    // The main thread's queue, owned by the thread that first asks for it
    // (main() asks before anything else).
    static ZTTaskQueue& main();

    ZTTaskQueue();

    // Any thread: runs the task at the owner's next runPending().
    void post(std::function<void()> task);
    // Any thread: runs the task on the owner thread and returns when it has run.
    // Called on the owner thread, runs the task at once.
    void postAndWait(std::function<void()> task);
    // Owner thread: runs the tasks that were posted before this call; tasks they
    // post wait for the next call. Answers how many ran.
    std::size_t runPending();
    std::size_t pendingCount() const;

    bool isOwnerThread() const { return std::this_thread::get_id() == owner_; }
    // Makes the calling thread the owner (tests that run on another thread).
    void bindToCurrentThread() { owner_ = std::this_thread::get_id(); }

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    std::thread::id owner_;
};
