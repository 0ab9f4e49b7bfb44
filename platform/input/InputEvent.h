#pragma once
// One platform event as the frame loop receives it: a touch in view points,
// typed text, or the request to quit. The window back-end makes them from the
// mouse and the keyboard; headless runs take them from a TouchScript.

#include <string>
#include <utility>

namespace platform {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct InputEvent {
    enum class Type { Touch, Text, Quit };

    Type type = Type::Touch;
    TouchPhase phase = TouchPhase::Began;  // touches only
    // Identifies one finger from Began to Ended/Cancelled; a new touch gets a new id.
    int touchId = 0;
    float x = 0;  // view points, origin at the top left, y down
    float y = 0;
    double time = 0;  // seconds: frame-clock time for scripted events, platform uptime for window ones
    std::string text;  // Text only: what was typed, UTF-8

    static InputEvent touch(TouchPhase phase, int touchId, float x, float y, double time = 0) {
        InputEvent e;
        e.type = Type::Touch;
        e.phase = phase;
        e.touchId = touchId;
        e.x = x;
        e.y = y;
        e.time = time;
        return e;
    }
    static InputEvent typed(std::string text, double time = 0) {
        InputEvent e;
        e.type = Type::Text;
        e.text = std::move(text);
        e.time = time;
        return e;
    }
    static InputEvent quit(double time = 0) {
        InputEvent e;
        e.type = Type::Quit;
        e.time = time;
        return e;
    }
};

}  // namespace platform
