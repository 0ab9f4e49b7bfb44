#pragma once
// The process's log: one logger per layer, "platform", "engine" and "game",
// written to standard error. Quiet by default: warnings and errors only. The
// level is one for all loggers (setLevel), so a command-line switch turns every
// layer up at once. Lines are formatted with fmt, and only when the level lets
// them through.
//
//   using platform::log::gameLog;
//   gameLog.error("{}: {} failed: {}", path, statement, reason);
//
// Secrets never reach the log: no key string, salt, passphrase or password, no
// request field "d", no request or reply payload, no login token ("u", "t",
// "s", "k", "sid"). Places that log requests or database activity give paths,
// status codes, the database library's error texts and counts, nothing else.
//
// Thread-safe: any thread may log; lines are whole.

#include <fmt/core.h>

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::log {

// From the most verbose to none at all.
enum class Level { Trace, Debug, Info, Warn, Error, Off };

// The level of every logger: lines below it are dropped unformatted.
void setLevel(Level level);
Level level();
// Whether a line of this level would be written now.
inline bool enabled(Level lineLevel) { return lineLevel != Level::Off && lineLevel >= level(); }

class Logger {
public:
    enum class Layer { Platform, Engine, Game };
    constexpr explicit Logger(Layer layer) : layer_(layer) {}

    // "platform", "engine" or "game".
    const char* name() const;

    template <typename... Args>
    void trace(fmt::format_string<Args...> format, Args&&... args) const {
        log(Level::Trace, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void debug(fmt::format_string<Args...> format, Args&&... args) const {
        log(Level::Debug, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void info(fmt::format_string<Args...> format, Args&&... args) const {
        log(Level::Info, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void warn(fmt::format_string<Args...> format, Args&&... args) const {
        log(Level::Warn, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void error(fmt::format_string<Args...> format, Args&&... args) const {
        log(Level::Error, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void log(Level lineLevel, fmt::format_string<Args...> format, Args&&... args) const {
        if (enabled(lineLevel)) write(lineLevel, fmt::format(format, std::forward<Args>(args)...));
    }
    // One finished line (no newline), when the level lets it through.
    void write(Level lineLevel, std::string_view text) const;

private:
    Layer layer_;
};

inline constexpr Logger platformLog{Logger::Layer::Platform};
inline constexpr Logger engineLog{Logger::Layer::Engine};
inline constexpr Logger gameLog{Logger::Layer::Game};

// For tests: while it lives, every line of every logger at `level` and above
// is recorded here instead of being written out. Its end puts the previous
// level and destination back. Captures nest; each must end before the one made
// before it (scoped objects do).
class Capture {
public:
    struct Line {
        std::string logger;
        Level level;
        std::string text;
    };

    explicit Capture(Level level = Level::Trace);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // The lines so far, in the order they were written.
    std::vector<Line> lines() const;

private:
    friend class RoutingSink;
    void record(Line line);

    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    Capture* previous_;
    Level previousLevel_;
};

}  // namespace platform::log
