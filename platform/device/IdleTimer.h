#pragma once
// The phone's idle timer: while it is on, the screen dims and sleeps when the
// player leaves it alone; the game turns it off when the player wants the
// screen kept awake. In a window the desktop's screen saver stands for it
// (allowed while the timer is on, held off while it is off); headless there
// is no screen to keep awake and the state is only remembered, so it reads
// back all the same. The timer starts on, as on the phone. Main thread only.

namespace platform {

bool idleTimerDisabled();
void setIdleTimerDisabled(bool disabled);

}  // namespace platform
