#pragma once
// The phone's status bar: the game runs with it hidden, so its height is 0
// unless a test or a profile sets one. The menu centres itself on the window
// below it.

namespace platform {

// Height in points of the status bar's frame; 0 while hidden.
float statusBarHeight();
void setStatusBarHeight(float height);

}  // namespace platform
