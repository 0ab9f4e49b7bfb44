/*
 * Logs a refused call first, then passes the same report to the one process-wide observer, when
 * one is installed.
 */
#include "engine/core/base/ZTMisuse.h"

#include <utility>

#include "platform/log/Log.h"

namespace {

ZTMisuseObserver& installedObserver() {
    // Local to the function, so it is built on first use, even from another static's initialiser.
    static ZTMisuseObserver observer;
    return observer;
}

}  // namespace

void ztReportMisuse(const ZTMisuse& misuse) {
    platform::log::engineLog.error("{}{} on {}: {}", kZTMisuseLinePrefix, misuse.operation, misuse.className,
                                   misuse.reason);
    // A copy: the observer may install another one while it runs.
    if (ZTMisuseObserver observer = installedObserver()) observer(misuse);
}

ZTMisuseObserver ztSetMisuseObserver(ZTMisuseObserver observer) {
    return std::exchange(installedObserver(), std::move(observer));
}
