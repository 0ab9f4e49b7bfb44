#pragma once
// One platform event as the frame loop receives it: a touch in view points, a
// keyboard's text entry, or the request to quit. The window back-end makes them
// from the mouse and the keyboard (with its input method); headless runs take
// them from a TouchScript.

#include <string>
#include <utility>

namespace platform {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// What the keyboard does to the focused text field.
enum class TextAction {
    Commit,          // `text` typed (or committed by the input method)
    Compose,         // the input method's composition is now `text` (empty: none)
    DeleteBackward,  // the backspace key
    Return,          // the Done (return) key
};

struct InputEvent {
    enum class Type { Touch, Quit, Text };

    Type type = Type::Touch;
    TouchPhase phase = TouchPhase::Began;  // touches only
    // Identifies one finger from Began to Ended/Cancelled; a new touch gets a new id.
    int touchId = 0;
    float x = 0;  // view points, origin at the top left, y down
    float y = 0;
    double time = 0;  // seconds: frame-clock time for scripted events, platform uptime for window ones
    TextAction textAction = TextAction::Commit;  // text events only
    std::string text;                             // UTF-8, text events only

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
    static InputEvent textInput(TextAction action, std::string text = {}, double time = 0) {
        InputEvent e;
        e.type = Type::Text;
        e.textAction = action;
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
