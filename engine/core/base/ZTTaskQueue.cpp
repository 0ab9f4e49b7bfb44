/*
 * Holds posted tasks in a deque until the owner thread drains it. Both ways in share post():
 * postAndWait wraps its task so that the outcome comes back through a shared Wait record, while
 * runPending takes the whole deque at once and collects the first exception.
 */
#include "engine/core/base/ZTTaskQueue.h"

#include <exception>
#include <memory>

ZTTaskQueue& ZTTaskQueue::main() {
    static ZTTaskQueue queue;
    return queue;
}

ZTTaskQueue::ZTTaskQueue() : owner_(std::this_thread::get_id()) {}

void ZTTaskQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

void ZTTaskQueue::postAndWait(std::function<void()> task) {
    // The owner would block here waiting for a runPending() that it has to make itself, so the
    // task runs inline.
    if (isOwnerThread()) {
        task();
        return;
    }
    // Shared with the posted task, which may outlive this frame only if the
    // queue is destroyed unrun; it then never signals and nothing dangles.
    struct Wait {
        std::mutex m;
        std::condition_variable cv;
        bool finished = false;
        std::exception_ptr error;
    };
    auto wait = std::make_shared<Wait>();
    post([wait, task = std::move(task)] {
        std::exception_ptr error;
        try {
            task();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(wait->m);
        wait->error = error;
        wait->finished = true;
        wait->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(wait->m);
    wait->cv.wait(lock, [&] { return wait->finished; });
    if (wait->error) std::rethrow_exception(wait->error);
}

std::size_t ZTTaskQueue::runPending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping under the lock leaves the mutex free while tasks run, so a task may call post()
        // without deadlock.
        batch.swap(tasks_);
    }
    std::exception_ptr first;
    for (auto& task : batch) {
        try {
            task();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    return batch.size();
}

std::size_t ZTTaskQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}
