#pragma once
// Small helpers of the audio library.

#include <functional>
#include <string>

namespace RVUtilities {

// The absolute path of a resource, through the engine's file lookup (the
// application package, without device variants); empty when not found.
std::string fullPathFromRelativePath(const std::string& relPath);

// Runs the task on the main thread: at once when called there, else at the
// main task queue's next turn. The audio library's call-backs and
// notifications reach the game this way, whichever thread they start on.
void performOnMainThread(std::function<void()> task);

// Posts the notification (no object) on the main thread, as above.
void postOnMainThread(const char* name);

}  // namespace RVUtilities
