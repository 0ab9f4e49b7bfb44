/*
 * Drives the director turn by turn: a turn takes in platform events, runs queued tasks and, when
 * the display link allows it, draws a frame. With a virtual clock run() moves time itself through
 * stepFrame(); otherwise it may sleep on the given clock first. Both ways end in runOnce(), so
 * tests and the window share one order of steps. Window and script events meet in
 * pollPlatformEvents() and pass one by one through deliverEvent(), which keeps the map of fingers
 * down. quitRequested_ ties the parts together: once set it stays set, and it holds back both the
 * next frame and the next turn of run().
 */
#include "engine/core/director/ZTFrameLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTGLView.h"
#include "platform/clock/VirtualClock.h"
#include "platform/gl/GLSurface.h"
#include "platform/input/TouchScript.h"

namespace {

// How long a paced loop sleeps at most before it looks at the platform's
// events again, so input stays responsive while frames are slow or stopped
// (with no display link, it sleeps this long every turn).
constexpr double kMaxIdleSleep = ZTDisplayLink::kRefreshPeriod;

ZTTouchPhase touchPhase(platform::TouchPhase phase) {
    switch (phase) {
    case platform::TouchPhase::Began:
        return ZTTouchPhase::Began;
    case platform::TouchPhase::Moved:
        return ZTTouchPhase::Moved;
    case platform::TouchPhase::Ended:
        return ZTTouchPhase::Ended;
    case platform::TouchPhase::Cancelled:
        return ZTTouchPhase::Cancelled;
    }
    // Reached only by a value that matches no enumerator. The switch has no default, so a compiler
    // can warn when a phase is added.
    return ZTTouchPhase::Cancelled;
}

}  // namespace

// The same clock is kept twice: clock_ for reading the time, virtualClock_ for moving it. A
// non-null virtualClock_ is what marks the loop as headless.
ZTFrameLoop::ZTFrameLoop(ZTDirector& director, platform::VirtualClock& clock)
    : director_(&director), clock_(&clock), virtualClock_(&clock), paced_(false) {
    director_->setFrameClock(clock_);
}

// virtualClock_ stays null here, so stepFrame() does not move the time and run() goes on when the
// animation stops. With paced false, run() does not sleep and a link counts as due in every turn.
ZTFrameLoop::ZTFrameLoop(ZTDirector& director, platform::FrameClock& clock, bool paced)
    : director_(&director), clock_(&clock), paced_(paced) {
    director_->setFrameClock(clock_);
}

ZTFrameLoop::~ZTFrameLoop() {
    // Another loop may have given the director its own clock since; that one must stay.
    if (director_->frameClock() == clock_) director_->setFrameClock(nullptr);
}

bool ZTFrameLoop::runOnce() {
    pollPlatformEvents();
    director_->endOfEvent();
    ZTPoolManager::current().drainAll();

    // No drain follows the tasks here: what they leave in the pool waits for the drain after the
    // frame or, without a frame, for the one in the next turn.
    ZTTaskQueue::main().runPending();
    director_->endOfEvent();
    // Tested after the tasks, so a quit asked for by an event or by a task stops this turn's
    // frame, while tasks already posted still run.
    if (quitRequested_) return false;

    const bool drew = fireIfDue();
    if (drew) {
        director_->endOfEvent();
        ZTPoolManager::current().drainAll();
    }
    return drew;
}

bool ZTFrameLoop::stepFrame() {
    if (virtualClock_) {
        const ZTDisplayLink* link = director_->displayLink();
        // Time moves before the turn, so script events due at the new time arrive ahead of the
        // frame, which is stamped with that same time. A frame interval of 2 moves the clock 2/60
        // s.
        virtualClock_->advance(link ? link->period() : ZTDisplayLink::kRefreshPeriod);
    }
    return runOnce();
}

std::uint64_t ZTFrameLoop::run(std::uint64_t maxFrames) {
    std::uint64_t drawn = 0;
    // Turns without a frame do not count towards maxFrames, so a paced loop can make many more
    // turns than it draws frames.
    while (!quitRequested_ && (maxFrames == 0 || drawn < maxFrames)) {
        if (virtualClock_) {
            // Nothing would ever become due: a headless run ends with the loop.
            if (!director_->isAnimating()) break;
            if (stepFrame()) ++drawn;
            continue;
        }
        if (paced_) {
            // Without a link no frame is ever due: wait for events, not for a frame.
            const double wait = director_->displayLink() ? std::min(secondsUntilDue(), kMaxIdleSleep) : kMaxIdleSleep;
            // The cap splits long waits: with a 0.25 s period the loop wakes about 15 times
            // between two frames. An overdue frame gives a wait of 0 and no sleep.
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        if (runOnce()) ++drawn;
    }
    return drawn;
}

void ZTFrameLoop::pollPlatformEvents() {
    // Events are collected before the first is delivered, so the view and its surface are not
    // needed while handlers run; deliverEvent() asks for the view afresh each time. Script events
    // follow the window's, without sorting by time.
    std::vector<platform::InputEvent> events;
    if (ZTGLView* view = director_->view()) {
        if (platform::GLSurface* surface = view->layer()) events = surface->pollEvents();
    }
    if (script_) {
        std::vector<platform::InputEvent> due = script_->drain(clock_->now());
        events.insert(events.end(), due.begin(), due.end());
    }
    for (const platform::InputEvent& event : events) deliverEvent(event);
}

void ZTFrameLoop::deliverEvent(const platform::InputEvent& event) {
    if (event.type == platform::InputEvent::Type::Quit) {
        quitRequested_ = true;
        return;
    }
    if (event.type == platform::InputEvent::Type::App) {
        if (applicationEvents_) applicationEvents_->applicationEvent(event.app);
        return;
    }
    if (event.type == platform::InputEvent::Type::Text) {
        if (ZTGLView* view = director_->view()) {
            Ref<ZTGLView> keep = view;
            view->textInput(event);
        }
        return;
    }

    const CGPoint location = CGPointMake(event.x, event.y);
    Ref<ZTTouch> touch;
    if (event.phase == platform::TouchPhase::Began) {
        // A finger already down cannot land again.
        if (activeTouches_.count(event.touchId)) return;
        touch = ZTTouch::touchWithLocation(location, event.time);
        if (!touch) return;
        activeTouches_.emplace(event.touchId, touch);
    } else {
        auto found = activeTouches_.find(event.touchId);
        if (found == activeTouches_.end()) return;
        touch = found->second;
        // The object made at landing is updated in place, so whoever holds it sees the new
        // position and phase.
        touch->update(location, touchPhase(event.phase), event.time);
    }

    // Every finger down, the ending one included, is part of the event.
    ZTTouchSet allTouches;
    for (const auto& [id, down] : activeTouches_) allTouches.addObject(down.get());
    const ZTTouchSet touches{touch.get()};
    ZTEvent* touchEvent = ZTEvent::eventWithTouches(allTouches, event.time);

    // The finger leaves the map after the sets are built but before the handler runs, and also
    // when there is no view. If one of two fingers lifts, the event lists 2 touches, while
    // activeTouchCount() already answers 1. The local reference keeps the lifted touch alive for
    // the call.
    if (event.phase == platform::TouchPhase::Ended || event.phase == platform::TouchPhase::Cancelled)
        activeTouches_.erase(event.touchId);

    ZTGLView* view = director_->view();
    if (!view || !touchEvent) return;
    Ref<ZTGLView> keep = view;  // a handler may end the director and let the view go
    switch (event.phase) {
    case platform::TouchPhase::Began:
        view->touchesBegan(touches, touchEvent);
        break;
    case platform::TouchPhase::Moved:
        view->touchesMoved(touches, touchEvent);
        break;
    case platform::TouchPhase::Ended:
        view->touchesEnded(touches, touchEvent);
        break;
    case platform::TouchPhase::Cancelled:
        view->touchesCancelled(touches, touchEvent);
        break;
    }
}

bool ZTFrameLoop::fireIfDue() {
    ZTDisplayLink* link = director_->displayLink();
    if (!link) return false;
    if (paced_ && secondsUntilDue() > 0) return false;

    // Marked before the frame is drawn, so the period runs from the start of the frame and not
    // from its end. The link is not used after mainLoop(), which may stop the animation and drop
    // it.
    link->markFired(clock_->now());
    director_->mainLoop();
    ++framesDrawn_;
    return true;
}

double ZTFrameLoop::secondsUntilDue() const {
    const ZTDisplayLink* link = director_->displayLink();
    // A link that has not fired yet is due at once, so the first frame after animation starts does
    // not wait a period.
    if (!link || !link->hasFired()) return 0;
    // A late frame is not made up for: the next one is due a period after it.
    return std::max(0.0, link->timestamp() + link->period() - clock_->now());
}
