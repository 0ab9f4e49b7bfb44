/*
 * Holds one process-wide height that the setter replaces and the getter returns.
 */
#include "platform/device/StatusBar.h"

namespace platform {

namespace {
float gStatusBarHeight = 0;
}

float statusBarHeight() { return gStatusBarHeight; }
void setStatusBarHeight(float height) { gStatusBarHeight = height; }

}  // namespace platform
