/*
 * Keeps a queue of input events sorted by due time and hands them out as the clock reaches them.
 * The methods that make events all end up in add, which finds the place for each, so they may be
 * called in any order of time. drain depends on that sorting: it takes from the front and stops at
 * the first event not yet due.
 */
#include "platform/input/TouchScript.h"

#include <algorithm>
#include <utility>

namespace platform {

void TouchScript::add(double time, InputEvent e) {
    // Set before the insertion, as the search here and drain both go by the event's own time.
    e.time = time;
    // After every event due at the same time or earlier: keeps equal times in arrival order.
    auto at = std::upper_bound(queue_.begin(), queue_.end(), time,
                               [](double t, const InputEvent& q) { return t < q.time; });
    queue_.insert(at, e);
}

void TouchScript::began(double time, int touchId, float x, float y) {
    add(time, InputEvent::touch(TouchPhase::Began, touchId, x, y));
}

void TouchScript::moved(double time, int touchId, float x, float y) {
    add(time, InputEvent::touch(TouchPhase::Moved, touchId, x, y));
}

void TouchScript::ended(double time, int touchId, float x, float y) {
    add(time, InputEvent::touch(TouchPhase::Ended, touchId, x, y));
}

void TouchScript::cancelled(double time, int touchId, float x, float y) {
    add(time, InputEvent::touch(TouchPhase::Cancelled, touchId, x, y));
}

void TouchScript::quit(double time) { add(time, InputEvent::quit()); }

void TouchScript::typeText(double time, const std::string& text) {
    add(time, InputEvent::textInput(TextAction::Commit, text));
}

void TouchScript::composeText(double time, const std::string& text) {
    add(time, InputEvent::textInput(TextAction::Compose, text));
}

void TouchScript::deleteBackward(double time) { add(time, InputEvent::textInput(TextAction::DeleteBackward)); }

void TouchScript::pressReturn(double time) { add(time, InputEvent::textInput(TextAction::Return)); }

int TouchScript::tap(double time, float x, float y, double hold) {
    int id = nextTapId_++;
    began(time, id, x, y);
    // A negative hold counts as 0, so the finger cannot lift before it lands; at equal times add
    // keeps Began first.
    ended(time + std::max(hold, 0.0), id, x, y);
    return id;
}

std::vector<InputEvent> TouchScript::drain(double now) {
    std::vector<InputEvent> due;
    // An event due exactly at `now` is included: with times 1, 2 and 3, drain(2) removes and
    // returns the first two.
    while (!queue_.empty() && queue_.front().time <= now) {
        due.push_back(queue_.front());
        queue_.pop_front();
    }
    return due;
}

}  // namespace platform
