#pragma once
// One platform event as the frame loop receives it: a touch in view points, a
// keyboard's text entry, the request to quit, or news of the application
// itself (its window's focus and visibility, the system's reports). The window
// back-end makes them from the mouse, the keyboard (with its input method), the
// window's state and the clocks; headless runs take touches, text and quits
// from a TouchScript.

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

// What the window and the system say about the application itself.
enum class AppEvent {
    FocusLost,    // the window lost the keyboard focus (another window is in front)
    FocusGained,  // the window has the keyboard focus again
    Hidden,       // the window was hidden or minimised: nobody sees it
    Shown,        // the window is on the screen again
    LowMemory,    // the system is short of memory (where it says so)
    ClockJumped,  // the wall clock jumped: the machine slept, or its time was set
};

struct InputEvent {
    enum class Type { Touch, Quit, Text, App };

    Type type = Type::Touch;
    TouchPhase phase = TouchPhase::Began;  // touches only
    // Identifies one finger from Began to Ended/Cancelled; a new touch gets a new id.
    int touchId = 0;
    float x = 0;  // view points, origin at the top left, y down
    float y = 0;
    double time = 0;  // seconds: frame-clock time for scripted events, platform uptime for window ones
    TextAction textAction = TextAction::Commit;  // text events only
    std::string text;                             // UTF-8, text events only
    AppEvent app = AppEvent::FocusLost;           // application events only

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
    static InputEvent appEvent(AppEvent what, double time = 0) {
        InputEvent e;
        e.type = Type::App;
        e.app = what;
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
