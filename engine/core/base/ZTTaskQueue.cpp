#include "engine/core/base/ZTTaskQueue.h"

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
    if (isOwnerThread()) {
        task();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    post([&] {
        task();
        std::lock_guard<std::mutex> lock(m);
        finished = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return finished; });
}

std::size_t ZTTaskQueue::runPending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch) task();
    return batch.size();
}

std::size_t ZTTaskQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}
