// The script of a scripted run: steps become timed events, marks and taps by
// what a node shows; a bad line is refused with its number and reason.

#include "platform/input/ScriptFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/input/TouchScript.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using platform::InputEvent;

// "t type x,y" (touches), "t text 'abc'", "t quit": one line per event.
std::vector<std::string> describe(const platform::Script& script) {
    std::vector<std::string> out;
    for (const auto& [time, e] : script.events) {
        switch (e.type) {
            case InputEvent::Type::Touch: {
                // Indexed by the enum's value, so the names must stay in the order in which the
                // touch phases are declared.
                const char* phase[] = {"began", "moved", "ended", "cancelled"};
                // Three decimals for the time and one for the position hide rounding noise, so a
                // drag step at a third of 10 reads 3.3.
                out.push_back(fmt::format("{:.3f} {} #{} {:.1f},{:.1f}", time, phase[int(e.phase)], e.touchId, e.x, e.y));
                break;
            }
            case InputEvent::Type::Text:
                out.push_back(fmt::format("{:.3f} text '{}'", time, e.text));
                break;
            case InputEvent::Type::Quit:
                out.push_back(fmt::format("{:.3f} quit", time));
                break;
            case InputEvent::Type::App:
                out.push_back(fmt::format("{:.3f} app {}", time, int(e.app)));
                break;
        }
    }
    return out;
}

}  // namespace

// Traces one clock through a whole script. The wait ends at 1.0 and the tap holds 0.1 s, to 1.1.
// Marks and texts take no time. The 0.05 s drag ends at 1.15 after three moves, 1/60 s apart. The
// 0.5 s tap ends at 1.65, and three target taps of 0.1 s each bring the quit to 1.95.
TEST(ScriptFile, StepsRunOneAfterTheOtherOnTheFrameClock) {
    std::string error;
    const auto script = platform::parseScript(
        "# a login\n"
        "\n"
        "wait 1\n"
        "  tap 160 240\n"
        "mark login\r\n"
        "text 大仙 ok\n"
        "text \"a \\\"b\\\"\\n\"\n"
        "drag 0 0 10 20 0.05\n"
        "tap 5 5 0.5\n"
        "tapFrame LoginButtonOff\n"
        "tapText  进入 游戏 \n"
        "tapText \"#1\"\n"
        "mark after.tap\n"
        "quit\n"
        "tap 1 1\n",  // after the quit: never read
        &error);
    ASSERT_TRUE(script) << error;
    EXPECT_THAT(describe(*script),
                ElementsAre("1.000 began #1 160.0,240.0", "1.100 ended #1 160.0,240.0", "1.100 text '大仙 ok'",
                            "1.100 text 'a \"b\"\n'", "1.100 began #2 0.0,0.0", "1.117 moved #2 3.3,6.7",
                            "1.133 moved #2 6.7,13.3", "1.150 moved #2 10.0,20.0", "1.150 ended #2 10.0,20.0",
                            "1.150 began #3 5.0,5.0", "1.650 ended #3 5.0,5.0", "1.950 quit"));
    // The tap after the quit adds neither events nor time, so endTime below equals the time of the
    // quit.
    ASSERT_EQ(script->marks.size(), 2u);
    EXPECT_DOUBLE_EQ(script->marks[0].time, 1.1);
    // The mark's line ends in \r\n, and the carriage return must not become part of the name.
    EXPECT_EQ(script->marks[0].name, "login");
    EXPECT_DOUBLE_EQ(script->marks[1].time, 1.95);
    EXPECT_DOUBLE_EQ(script->endTime, 1.95);
    // Taps by what a node shows take their time like taps; where they land is found later.
    std::vector<std::string> taps;
    for (const auto& tap : script->targetTaps) {
        taps.push_back(fmt::format("{:.3f}+{:.1f} {} '{}' #{} line {}", tap.time, tap.hold,
                                   tap.kind == platform::ScriptTargetTap::Kind::Frame ? "frame" : "text", tap.what,
                                   tap.touchId, tap.line));
    }
    EXPECT_THAT(taps, ElementsAre("1.650+0.1 frame 'LoginButtonOff' #4 line 10",
                                  "1.750+0.1 text '进入 游戏' #5 line 11", "1.850+0.1 text '#1' #6 line 12"));
    EXPECT_TRUE(script->quits);

    // Queued from a start time, the events come out when due.
    platform::TouchScript touches;
    // The start time is added to each event: the first, at 1.0, falls due at 11.0, so 10.99 still
    // yields nothing.
    script->addTo(touches, 10);
    EXPECT_TRUE(touches.drain(10.99).empty());
    EXPECT_EQ(touches.drain(11.0).size(), 1u);
}

TEST(ScriptFile, ABadLineIsRefusedWithItsNumberAndReason) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"jump 1 2", "line 1: unknown step \"jump\""},
        {"wait\n", "wait takes one number"},
        {"wait -1", "a time is a number of seconds"},
        {"wait nan", "a time is a number of seconds"},
        {"wait 1e9", "a time is a number of seconds"},
        {"wait 50000\nwait 50000", "line 2: the script runs longer than"},
        {"tap 1", "tap takes X Y [HOLD]"},
        {"tap 1 inf", "a position is two numbers"},
        {"tap 1 2 3 4", "tap takes X Y [HOLD]"},
        {"drag 1 2 3", "drag takes X1 Y1 X2 Y2"},
        {"drag 1 2 3 4 61", "a drag lasts at most 60 s"},
        {"text", "text needs the text"},
        {"text \"open", "no closing quote"},
        {"text \"a\" b", "something follows the closing quote"},
        {"text \"\\x\"", "unknown escape"},
        {"mark ../up", "mark takes one name"},
        {"mark .hidden", "mark takes one name"},
        {"mark a b", "mark takes one name"},
        {"quit now", "quit takes nothing"},
        {"tapFrame", "tapFrame takes one frame name"},
        {"tapFrame a b", "tapFrame takes one frame name"},
        {"tapText", "tapText needs the text"},
        {"tapText \"open", "no closing quote"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::parseScript(c.text, &error)) << c.text;
        // Checking the reason as well keeps a case from passing because the line was refused on
        // some other ground.
        EXPECT_THAT(error, HasSubstr(c.why)) << c.text;
    }

    std::string error;
    // One byte above the limit, the smallest text that must be refused for its length.
    EXPECT_FALSE(platform::parseScript("text " + std::string(platform::kMaxScriptTextBytes + 1, 'x'), &error));
    EXPECT_THAT(error, HasSubstr("at most"));
    // A line of # characters would otherwise be a plain comment, so only the size can be the
    // reason for refusing it.
    EXPECT_FALSE(platform::parseScript(std::string(platform::kMaxScriptBytes + 1, '#'), &error));
    EXPECT_FALSE(platform::readScript("/nonexistent/script.txt", &error));
    // The message repeats the path, so a mistyped file name can be recognised from the error
    // alone.
    EXPECT_THAT(error, HasSubstr("cannot read /nonexistent/script.txt"));
}
