/*
 * Resolves the shared screens at call time, so callers get the object installed last, or the
 * lazily made recorder.
 */
#include "game/foundation/hock/HockScreens.h"

namespace {

HockScreens* installed = nullptr;

RecordingHockScreens& processRecorder() {
    static RecordingHockScreens recorder;
    return recorder;
}

}  // namespace

HockScreens& HockScreens::shared() { return installed ? *installed : processRecorder(); }

void HockScreens::setShared(HockScreens* screens) { installed = screens; }
