#pragma once
// The frame loop: the stand-in for the phone's display link and run loop.
//
// The director makes a ZTDisplayLink when it starts animating and drops it
// when it stops; the link only says how often frames are wanted (every n-th
// refresh of a 60 Hz display). A ZTFrameLoop turns that into frames on a
// frame clock (platform/clock/):
//  - headless, on a virtual clock: nothing happens until the owner steps the
//    loop. stepFrame() moves the clock on by one link period (1/60 s, or
//    0.25 s while the director is paused) and draws exactly one frame, so a
//    test sees exact, repeatable delta times;
//  - in a window, on the wall clock: run() sleeps until the next frame is due
//    and the surface's swap waits for the display's vertical blank; while the
//    director does not animate (the window is hidden) it wakes only to look
//    at the events and the task queue.
//
// One turn of the loop, in this order:
//  1. platform events: the window's events (or the touch script's events due
//     by now) go to the director's view as touches or as keyboard text (for
//     its first responder), the application's own events (focus, visibility,
//     the system's reports) to the application's handler, a quit request ends run();
//     then the end of the event (the director's endOfEvent) and the
//     autorelease pool is drained;
//  2. the main task queue runs what other threads posted; the end of the event;
//  3. unless a quit was requested, when the display link is due, one frame (the director's mainLoop); then
//     the end of the event, and the pool is drained again.
//
// Touches: a finger that lands gets a fresh ZTTouch, which comes back in every
// later event of that finger and is let go when the finger lifts or is
// cancelled. Events of a finger that is not down are dropped.
//
// The loop gives the director its clock while it lives and takes it back when
// destroyed; the director, the clock, the touch script and the application's
// handler must outlive it.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>

#include "engine/core/base/Ref.h"
#include "engine/core/gl/ZTTouch.h"
#include "platform/input/InputEvent.h"

namespace platform {
class FrameClock;
class VirtualClock;
class TouchScript;
}  // namespace platform

class ZTDirector;

// What the director holds while animating: the wanted frame rate and the time
// of the last frame it fired.
class ZTDisplayLink {
public:
    // One refresh of the display the link counts in.
    static constexpr double kRefreshPeriod = 1.0 / 60;

    // Refreshes between two frames; values below 1 count as 1.
    std::int32_t frameInterval() const { return frameInterval_; }
    void setFrameInterval(std::int32_t interval) { frameInterval_ = interval < 1 ? 1 : interval; }
    // Seconds between two frames.
    double period() const { return frameInterval_ * kRefreshPeriod; }

    // Frame-clock time of the last frame the loop fired; 0 before the first.
    double timestamp() const { return timestamp_; }
    bool hasFired() const { return hasFired_; }
    void markFired(double time) {
        timestamp_ = time;
        hasFired_ = true;
    }

private:
    std::int32_t frameInterval_ = 1;
    double timestamp_ = 0;
    bool hasFired_ = false;
};

// Told of the application's own events (platform::AppEvent: the window's
// focus and visibility, the system's reports) between frames; what the
// director does about them is the application's to say.
class ZTApplicationEvents {
public:
    virtual void applicationEvent(platform::AppEvent event) = 0;

protected:
    ~ZTApplicationEvents() = default;
};

class ZTFrameLoop {
public:
    // Headless: frames come only from stepFrame() / runOnce().
    ZTFrameLoop(ZTDirector& director, platform::VirtualClock& clock);
    // Window: frames follow the clock, normally a platform::WallClock.
    ZTFrameLoop(ZTDirector& director, platform::FrameClock& clock, bool paced);
    ~ZTFrameLoop();
    ZTFrameLoop(const ZTFrameLoop&) = delete;
    ZTFrameLoop& operator=(const ZTFrameLoop&) = delete;

    // Scripted touches for headless runs; not owned. Null: none.
    void setTouchScript(platform::TouchScript* script) { script_ = script; }
    // Where the application's events go; not owned. Null (the default): they
    // are dropped.
    void setApplicationEvents(ZTApplicationEvents* handler) { applicationEvents_ = handler; }

    // One turn (see above). Headless, a frame is drawn whenever the director
    // animates; paced, only when the link is due. Answers whether a frame was drawn.
    bool runOnce();
    // Headless only: the virtual clock moves on by the link's period (one
    // refresh when the director does not animate), then one turn.
    bool stepFrame();
    // Turns until a quit is requested or `maxFrames` frames were drawn
    // (0: no limit). Headless, it also stops when the director stops
    // animating. Answers the number of frames drawn.
    std::uint64_t run(std::uint64_t maxFrames = 0);

    // Hands one platform event on: a touch or a text event to the director's
    // view (dropped without a view), an application event to the application's
    // handler, a quit to the loop.
    void deliverEvent(const platform::InputEvent& event);

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // Fingers down at the moment.
    std::size_t activeTouchCount() const { return activeTouches_.size(); }

private:
    void pollPlatformEvents();
    bool fireIfDue();
    // Seconds until the link is due (0 when due now or when there is no link).
    double secondsUntilDue() const;

    ZTDirector* director_;
    platform::FrameClock* clock_;
    platform::VirtualClock* virtualClock_ = nullptr;  // set when headless
    bool paced_ = false;
    platform::TouchScript* script_ = nullptr;
    ZTApplicationEvents* applicationEvents_ = nullptr;
    bool quitRequested_ = false;
    std::uint64_t framesDrawn_ = 0;
    // The ZTTouch of every finger down, by the platform's touch id.
    std::map<int, Ref<ZTTouch>> activeTouches_;
};
