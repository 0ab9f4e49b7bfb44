#pragma once
// One platform event as the frame loop receives it: a touch in view points, or
// the request to quit. The window back-end makes them from the mouse; headless
// runs take them from a TouchScript.

namespace platform {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct InputEvent {
    enum class Type { Touch, Quit };

    Type type = Type::Touch;
    TouchPhase phase = TouchPhase::Began;  // touches only
    // Identifies one finger from Began to Ended/Cancelled; a new touch gets a new id.
    int touchId = 0;
    float x = 0;  // view points, origin at the top left, y down
    float y = 0;
    double time = 0;  // seconds: frame-clock time for scripted events, platform uptime for window ones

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
    static InputEvent quit(double time = 0) {
        InputEvent e;
        e.type = Type::Quit;
        e.time = time;
        return e;
    }
};

}  // namespace platform
