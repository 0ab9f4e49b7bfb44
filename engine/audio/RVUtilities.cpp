/*
 * Looks up resource paths and carries tasks and notifications over to the main thread.
 */
#include "engine/audio/RVUtilities.h"

#include <utility>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/support/ZTFileUtils.h"

namespace RVUtilities {

std::string fullPathFromRelativePath(const std::string& relPath) {
    return ZTFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(relPath);
}

void performOnMainThread(std::function<void()> task) {
    ZTTaskQueue& main = ZTTaskQueue::main();
    if (main.isOwnerThread()) {
        task();
    } else {
        main.post(std::move(task));
    }
}

void postOnMainThread(const char* name) {
    // The lambda keeps the pointer, not the text, so name must stay valid until the queue runs it;
    // a string literal does.
    performOnMainThread([name] { ZTNotificationCenter::defaultCenter().postNotificationName(name); });
}

}  // namespace RVUtilities
