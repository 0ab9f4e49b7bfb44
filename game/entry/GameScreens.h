#pragma once
// Connects the screens that are built to one another at start-up: the root
// scene's bars and top-bar calls, and the home screen's card art, notice page
// and news notifier. The screens themselves know only their seams, so each can
// be built and tested alone; the client calls this once before the first
// scene. Main thread only.

void installGameScreens();
