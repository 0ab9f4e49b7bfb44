#include "platform/device/IdleTimer.h"

#include <SDL.h>

namespace platform {

namespace {
bool gIdleTimerDisabled = false;
}

bool idleTimerDisabled() { return gIdleTimerDisabled; }

void setIdleTimerDisabled(bool disabled) {
    gIdleTimerDisabled = disabled;
    // Only a window has a screen saver to hold off.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (disabled) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace platform
