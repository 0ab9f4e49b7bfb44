#pragma once
// Waiting in a test for what other threads hand to the main thread (replies
// of the HTTP client, downloads): the main task queue runs until a condition
// holds, with no frame drawn and no step of the virtual clock.

#include <chrono>
#include <thread>

#include "engine/core/base/ZTTaskQueue.h"

// Runs the main thread's tasks until done() or `seconds` of real time; false on the time-out.
template <class Done>
bool runMainTasksUntil(Done done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (ZTTaskQueue::main().runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
