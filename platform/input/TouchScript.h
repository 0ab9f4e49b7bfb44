#pragma once
// The headless source of touches and keys: a queue of events with the frame-clock time
// at which each is due. A test or the app fills it; the frame loop drains what
// is due at the start of each frame.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

namespace platform {

class TouchScript {
public:
    // Queues e, due at `time` seconds. Events due at the same time come out in
    // the order they were added.
    void add(double time, InputEvent e);

    void began(double time, int touchId, float x, float y);
    void moved(double time, int touchId, float x, float y);
    void ended(double time, int touchId, float x, float y);
    void cancelled(double time, int touchId, float x, float y);
    void quit(double time);
    // The keyboard, for the focused text field: typed text, the input
    // method's composition, the backspace and Done keys.
    void typeText(double time, const std::string& text);
    void composeText(double time, const std::string& text);
    void deleteBackward(double time);
    void pressReturn(double time);
    // A press at (x, y) at `time` released `hold` seconds later, with a touch
    // id of its own; answers that id.
    int tap(double time, float x, float y, double hold = 0.1);

    // Removes and answers every event due at or before `now`, in due order;
    // each event's time is its due time.
    std::vector<InputEvent> drain(double now);

    bool empty() const { return queue_.empty(); }
    std::size_t pending() const { return queue_.size(); }
    // Due time of the next event; only meaningful when not empty.
    double nextTime() const { return queue_.front().time; }
    void clear() { queue_.clear(); }

private:
    std::deque<InputEvent> queue_;  // sorted by time, stable
    int nextTapId_ = 1000;  // ids of taps, away from the small ids tests pick
};

}  // namespace platform
