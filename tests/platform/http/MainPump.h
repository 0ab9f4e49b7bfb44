#pragma once
// The test's stand-in for the main thread's task queue: the client posts its
// deliveries here, and the test runs them on its own thread while it waits.

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/http/HttpClient.h"

class MainPump {
public:
    platform::HttpClient::Poster poster() {
        return [this](platform::HttpClient::Task task) {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        };
    }

    // Runs what was posted until `done` holds or the time is over; answers `done()`.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            runPending();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Runs what is posted during the given time.
    void runFor(std::chrono::milliseconds span) {
        until([] { return false; }, span);
    }

    void runPending() {
        std::deque<platform::HttpClient::Task> tasks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) task();
    }

private:
    std::mutex mutex_;
    std::deque<platform::HttpClient::Task> tasks_;
};
