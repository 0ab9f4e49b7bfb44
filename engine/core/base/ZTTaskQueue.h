#pragma once
// A queue of tasks run on one owner thread: the main thread's queue is how
// work from other threads (finished HTTP requests, decoded textures, audio
// loads) reaches the main thread. The frame loop runs the pending tasks
// between frames.
//
// Threads: post and postAndWait may be called from any thread; runPending only
// on the owner thread. The queue's own state is guarded by its mutex; what a
// task touches is the task's business (tasks run on the owner thread, so they
// may touch main-thread objects).
//
// A task that throws does not stop the batch: the others still run. The
// exception of a postAndWait task is raised in the thread that waits for it;
// the first exception of a posted task is raised by runPending after the whole
// batch ran (later ones of the same batch are lost).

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
    // Any thread: runs the task on the owner thread and returns when it has run,
    // raising what the task raised. Called on the owner thread, runs the task at once.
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
