/*
 * Works through a script's taps and marks as the frame clock reaches them. Two cursors walk the
 * two lists separately, each stopping at the first step not yet due, so a step listed behind a
 * later one waits for it. The constructor copies the lists, so the script need not outlive the
 * run.
 */
#include "app/ScriptRun.h"

#include <fmt/format.h>

#include <limits>

#include "app/SceneTree.h"
#include "platform/input/TouchScript.h"

namespace app {

namespace {

// Steps due at a time that the clock has reached, give or take its rounding.
constexpr double kClockSlack = 1e-9;

}  // namespace

ScriptRun::ScriptRun(const std::optional<platform::Script>& script, double start, std::filesystem::path shots,
                     std::optional<std::uint64_t> markLimit)
    : markLimit_(markLimit.value_or(std::numeric_limits<std::uint64_t>::max())),
      start_(start),
      folder_(std::move(shots)) {
    if (!script) return;
    if (!folder_.empty()) marks_ = script->marks;
    taps_ = script->targetTaps;
}

bool ScriptRun::queueTargetTaps(double time, ZTNode* scene, platform::TouchScript& touches, std::string* error) {
    for (; nextTap_ < taps_.size() && start_ + taps_[nextTap_].time <= time + kClockSlack; ++nextTap_) {
        const platform::ScriptTargetTap& tap = taps_[nextTap_];
        const bool frame = tap.kind == platform::ScriptTargetTap::Kind::Frame;
        std::string why;
        const std::optional<CGPoint> point = tapPoint(scene, frame ? Shown::Frame : Shown::Text, tap.what, &why);
        // A tap that finds nothing stays the current one, since only the loop's step moves
        // nextTap_; taps placed earlier in this call stay queued.
        if (!point) {
            if (error) {
                *error = fmt::format("--script line {}: {} \"{}\" at {:.3f} s finds nothing to tap: {}", tap.line,
                                     frame ? "tapFrame" : "tapText", tap.what, tap.time, why);
            }
            return false;
        }
        // Timed by the script, not by the frame that found the node: start 2, time 1.5 and hold
        // 0.25 give 3.5 and 3.75.
        const double landing = start_ + tap.time;
        touches.began(landing, tap.touchId, static_cast<float>(point->x), static_cast<float>(point->y));
        touches.ended(landing + tap.hold, tap.touchId, static_cast<float>(point->x), static_cast<float>(point->y));
    }
    return true;
}

std::vector<std::filesystem::path> ScriptRun::takeDueMarks(double now) {
    std::vector<std::filesystem::path> due;
    while (next_ < marks_.size() && next_ < markLimit_ && start_ + marks_[next_].time <= now + kClockSlack) {
        due.push_back(folder_ / fmt::format("{:03}-{}", next_ + 1, marks_[next_].name));
        ++next_;
    }
    return due;
}

}  // namespace app
