#pragma once
// The script of a scripted run of the client (--script FILE): taps, drags,
// typed text, waits and screenshot marks, one step a line, timed on the frame
// clock. Steps run one after the other from the script's start:
//
//     # a comment; blank lines are skipped
//     wait 1.5                 nothing happens for 1.5 s
//     tap 160 240              a finger down and up at (160, 240), held 0.1 s
//     tap 160 240 0.5          the same, held 0.5 s
//     tapFrame LoginButtonOff  a tap (held 0.1 s) on the node that shows the
//                              sprite frame, found when the step comes due
//     tapText 进入游戏         the same on the node that shows the text: the
//     tapText "two  words"     rest of the line, or a "quoted" text
//     drag 20 400 300 400      a finger from (20, 400) to (300, 400) over 0.3 s
//     drag 20 400 300 400 1    the same over 1 s (it moves once a frame)
//     text 大仙                typed text: the rest of the line, or a "quoted"
//     text "two  spaces\n"     text with \" \\ \n \t escapes
//     mark login               a screenshot named "login" (with --shots)
//     quit                     the run ends here
//
// Positions are view points (origin at the top left, y down), as the platform
// delivers touches. A tap or a drag takes its time (the next step starts when
// the finger is up); text and marks take none. Where a tapFrame or tapText
// lands is not known here: the script lists them apart (targetTaps), and the
// client finds the node in the scene when the step comes due: of the nodes
// that show the frame or the text and that a finger can reach (shown, getting
// touches, centre on the screen, not covered by what takes the touch first),
// the one drawn last, which is the last of them in a mark's scene tree (depth
// first, children in drawing order); the tap lands on the centre of its box.
// A mark only looks: with or without marks (or --draw-every-frame), a step
// finds the same node. The script is outside input:
// every number is checked (finite, in range), lines and texts have a length
// cap, mark names are plain file names, and a bad line is refused with its
// number and the reason.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputEvent.h"

namespace platform {

class TouchScript;

struct ScriptMark {
    double time = 0;  // seconds from the script's start
    std::string name;  // letters, digits, "-", "_" and "."; not starting with "."
};

// A tap on the node that shows a sprite frame or a text.
struct ScriptTargetTap {
    enum class Kind { Frame, Text };
    double time = 0;  // seconds from the script's start: the finger lands
    double hold = 0;  // seconds until it lifts
    Kind kind = Kind::Frame;
    std::string what;  // the frame name or the text
    int touchId = 0;
    int line = 0;  // of the script, for messages
};

struct Script {
    struct Timed {
        double time = 0;  // seconds from the script's start
        InputEvent event;
    };
    std::vector<Timed> events;
    std::vector<ScriptMark> marks;
    std::vector<ScriptTargetTap> targetTaps;  // in time order
    // When the last step ends (a quit included), from the script's start.
    double endTime = 0;
    bool quits = false;

    // Queues the events into `touches`, shifted to start at `start` seconds.
    void addTo(TouchScript& touches, double start) const;
};

// Limits of a script, so that no file makes the run unbounded in memory.
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;
inline constexpr std::size_t kMaxScriptTextBytes = 4096;
inline constexpr double kMaxScriptSeconds = 24 * 3600;
inline constexpr float kMaxScriptCoordinate = 100000;

// The script of the text, or nothing with *error saying "line N: why".
std::optional<Script> parseScript(std::string_view text, std::string* error = nullptr);
// The same from a file (nothing when it cannot be read or is too long).
std::optional<Script> readScript(const std::string& path, std::string* error = nullptr);

}  // namespace platform
