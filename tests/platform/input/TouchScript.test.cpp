/*
 * Checks the queue of timed input events that a test or script fills ahead of time. Events go in
 * with a due time, and drain(now) removes and returns those due by then, in order of time. The
 * describe helpers turn them into short strings, so a failed comparison shows the whole sequence.
 */
#include "platform/input/TouchScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::InputEvent;
using platform::TouchPhase;
using platform::TouchScript;

namespace {

// "began#1@10,20" for a touch, "quit" for a quit.
std::string describe(const InputEvent& e) {
    // Handled first because a quit has no phase or position; anything else is described as a
    // touch.
    if (e.type == InputEvent::Type::Quit) return "quit";
    const char* phase = e.phase == TouchPhase::Began   ? "began"
                        : e.phase == TouchPhase::Moved ? "moved"
                        : e.phase == TouchPhase::Ended ? "ended"
                                                       : "cancelled";
    // Positions are cut to whole numbers, so differences below one pixel would not show.
    return std::string(phase) + "#" + std::to_string(e.touchId) + "@" + std::to_string(int(e.x)) + "," +
           std::to_string(int(e.y));
}

std::vector<std::string> describe(const std::vector<InputEvent>& events) {
    std::vector<std::string> out;
    for (const InputEvent& e : events) out.push_back(describe(e));
    return out;
}

}  // namespace

TEST(TouchScript, DrainsWhatIsDueInDueOrder) {
    TouchScript script;
    // Added out of order; equal times keep the order of adding.
    script.ended(0.5, 1, 30, 40);
    script.began(0.1, 1, 10, 20);
    script.moved(0.3, 1, 20, 30);
    script.moved(0.3, 1, 25, 35);
    script.quit(2.0);
    EXPECT_EQ(script.pending(), 5u);
    EXPECT_DOUBLE_EQ(script.nextTime(), 0.1);

    EXPECT_TRUE(script.drain(0.05).empty());
    EXPECT_EQ(describe(script.drain(0.1)), (std::vector<std::string>{"began#1@10,20"}));  // due exactly now
    // Both moves are due at 0.3 and come out as added. The earlier began is not repeated, since
    // draining removes what it returns.
    EXPECT_EQ(describe(script.drain(0.4)), (std::vector<std::string>{"moved#1@20,30", "moved#1@25,35"}));
    EXPECT_EQ(describe(script.drain(1.0)), (std::vector<std::string>{"ended#1@30,40"}));
    EXPECT_FALSE(script.empty());
    auto last = script.drain(10.0);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(describe(last[0]), "quit");
    // Drained at 10.0, yet the event keeps 2.0, so a late drain does not change its time.
    EXPECT_DOUBLE_EQ(last[0].time, 2.0);  // events carry their due time
    EXPECT_TRUE(script.empty());
}

TEST(TouchScript, TapsPressAndReleaseWithAnIdOfTheirOwn) {
    TouchScript script;
    int first = script.tap(1.0, 5, 6, 0.2);
    int second = script.tap(1.0, 7, 8);
    // Two taps can overlap, and a shared id would make their releases impossible to tell apart.
    EXPECT_NE(first, second);

    auto pressed = script.drain(1.0);
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_EQ(describe(pressed[0]), "began#" + std::to_string(first) + "@5,6");
    EXPECT_EQ(describe(pressed[1]), "began#" + std::to_string(second) + "@7,8");
    EXPECT_TRUE(script.drain(1.05).empty());  // still held
    auto released = script.drain(1.2);
    ASSERT_EQ(released.size(), 2u);
    // The second tap was added later but comes up first, so its default hold is shorter than 0.2
    // s; with equal times the order of adding would put it last.
    EXPECT_EQ(describe(released[0]), "ended#" + std::to_string(second) + "@7,8");
    EXPECT_EQ(describe(released[1]), "ended#" + std::to_string(first) + "@5,6");
    EXPECT_DOUBLE_EQ(released[1].time, 1.2);
}
