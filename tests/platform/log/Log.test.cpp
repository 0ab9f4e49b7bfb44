// The log: quiet by default and written to standard error, one level for every
// logger, lines formatted only when they are let through, and captures that
// record lines for tests and put everything back.

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

using platform::log::Capture;
using platform::log::Level;
using platform::log::Logger;

namespace {

// A value that counts how often it is formatted.
struct Counted {
    // The counter lives in the test and is reached by pointer, so any copies of the value made on
    // the way to the formatter still add to the same count.
    int* formatted;
};

// The order matters: the level test logs through these in turn and later works out from a line's
// index which name it must carry.
const Logger* const kLoggers[] = {&platform::log::platformLog, &platform::log::engineLog, &platform::log::gameLog};

// "logger level text" of each captured line.
std::vector<std::string> summary(const Capture& capture) {
    std::vector<std::string> out;
    for (const Capture::Line& line : capture.lines()) {
        out.push_back(fmt::format("{} {} {}", line.logger, static_cast<int>(line.level), line.text));
    }
    return out;
}

}  // namespace

// It stands outside the unnamed namespace because a specialization of fmt::formatter must be
// declared in a namespace that encloses fmt. Parsing of the format spec is inherited from the
// string_view formatter.
template <>
struct fmt::formatter<Counted> : fmt::formatter<std::string_view> {
    auto format(const Counted& value, fmt::format_context& context) const {
        ++*value.formatted;
        return fmt::formatter<std::string_view>::format("counted", context);
    }
};

TEST(Log, QuietByDefaultWarningsAndErrorsGoToStandardError) {
    // The checks below hold just at this level, so the test stops here if something earlier in the
    // process left another one set.
    ASSERT_EQ(platform::log::level(), Level::Warn);
    testing::internal::CaptureStderr();
    platform::log::gameLog.info("an info line {}", 1);
    platform::log::gameLog.debug("a debug line");
    platform::log::gameLog.warn("a warning {}", 2);
    platform::log::engineLog.error("an error {}", "three");
    const std::string err = testing::internal::GetCapturedStderr();

    // Both dropped texts contain the word "line" and neither kept text does, so one search covers
    // info and debug together.
    EXPECT_EQ(err.find("line"), std::string::npos) << err;
    const auto warning = err.find("] [game] [warning] a warning 2\n");
    const auto error = err.find("] [engine] [error] an error three\n");
    EXPECT_NE(warning, std::string::npos) << err;
    EXPECT_NE(error, std::string::npos) << err;
    EXPECT_LT(warning, error);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

TEST(Log, OneLevelForEveryLogger) {
    struct Case {
        Level level;
        std::size_t linesPerLogger;  // of trace, debug, info, warn, error
    };
    const Case cases[] = {
        {Level::Trace, 5}, {Level::Debug, 4}, {Level::Info, 3}, {Level::Warn, 2}, {Level::Error, 1}, {Level::Off, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        // Made before setLevel, so that the level it puts back at the end of the round is the one
        // from before the change.
        Capture capture;
        platform::log::setLevel(c.level);
        for (const Logger* logger : kLoggers) {
            logger->trace("t");
            logger->debug("d");
            logger->info("i");
            logger->warn("w");
            logger->error("e");
        }
        const std::vector<Capture::Line> lines = capture.lines();
        ASSERT_EQ(lines.size(), 3 * c.linesPerLogger);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].logger, kLoggers[i / c.linesPerLogger]->name());
            EXPECT_GE(lines[i].level, c.level);
        }
    }
    EXPECT_EQ(platform::log::level(), Level::Warn) << "the capture puts the level back";
}

TEST(Log, DroppedLinesAreNeverFormatted) {
    int formatted = 0;
    Capture capture(Level::Info);
    platform::log::platformLog.debug("{}", Counted{&formatted});
    EXPECT_EQ(formatted, 0);
    platform::log::platformLog.info("{} value", Counted{&formatted});
    EXPECT_EQ(formatted, 1);
    // The 2 is Level::Info as a number, since summary prints levels as integers.
    EXPECT_EQ(summary(capture), std::vector<std::string>{"platform 2 counted value"});
}

TEST(Log, CapturesNestAndPutTheOuterOneBack) {
    Capture outer(Level::Info);
    platform::log::gameLog.info("before");
    {
        // While this one is alive it takes the lines, so "inside" must be missing from the outer
        // capture's list at the end.
        Capture inner(Level::Trace);
        platform::log::gameLog.trace("inside");
        EXPECT_EQ(platform::log::level(), Level::Trace);
    }
    EXPECT_EQ(platform::log::level(), Level::Info);
    platform::log::gameLog.trace("dropped");
    platform::log::gameLog.info("after");
    EXPECT_EQ(summary(outer), (std::vector<std::string>{"game 2 before", "game 2 after"}));
}
