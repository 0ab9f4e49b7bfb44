#pragma once
// What the client does with a --script beside the touches it queues: the
// taps on a node found by the frame or the text it shows, placed when they
// come due, and the marks, each a screenshot and the scene tree with --shots.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/ScriptFile.h"

class ZTNode;

namespace platform {
class TouchScript;
}  // namespace platform

namespace app {

class ScriptRun {
public:
    // The script's steps count from `start` (frame-clock seconds). Marks
    // are taken with a --shots folder only, at most `markLimit` of them
    // (the run's --frames: a frame limit bounds the pictures as well).
    ScriptRun(const std::optional<platform::Script>& script, double start, std::filesystem::path shots,
              std::optional<std::uint64_t> markLimit);

    // Queues into `touches` every tap by frame or text due by `time`, at the
    // point where `scene` shows it now (app::tapPoint). False, with *error
    // naming the script's line and what it looked for, when one finds nothing.
    bool queueTargetTaps(double time, ZTNode* scene, platform::TouchScript& touches, std::string* error);

    // The marks due by `now`, each once, as file paths without extension:
    // <shots>/NNN-<name> (the screenshot .png, the tree .json).
    std::vector<std::filesystem::path> takeDueMarks(double now);
    // Marks the run will not take any more (the limit was reached).
    std::size_t marksLeft() const { return marks_.size() - next_; }

private:
    std::vector<platform::ScriptMark> marks_;
    std::vector<platform::ScriptTargetTap> taps_;
    std::size_t next_ = 0;
    std::size_t nextTap_ = 0;
    std::uint64_t markLimit_ = 0;
    double start_ = 0;
    std::filesystem::path folder_;
};

}  // namespace app
