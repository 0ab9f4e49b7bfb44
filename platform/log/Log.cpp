#include "platform/log/Log.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>

// spdlog must format with the same fmt library as the rest of the program
// (Debian's spdlog is built that way), or the two would disagree on fmt's types.
#ifndef SPDLOG_FMT_EXTERNAL
#error "spdlog must be built with the external fmt library"
#endif

namespace platform::log {

namespace {

std::atomic<Level> gLevel{Level::Warn};

// By Logger::Layer.
constexpr const char* kNames[] = {"platform", "engine", "game"};

spdlog::level::level_enum spdlogLevel(Level level) {
    switch (level) {
        case Level::Trace: return spdlog::level::trace;
        case Level::Debug: return spdlog::level::debug;
        case Level::Info: return spdlog::level::info;
        case Level::Warn: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
        case Level::Off: break;
    }
    return spdlog::level::off;
}

Level ourLevel(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace: return Level::Trace;
        case spdlog::level::debug: return Level::Debug;
        case spdlog::level::info: return Level::Info;
        case spdlog::level::warn: return Level::Warn;
        case spdlog::level::err:
        case spdlog::level::critical: return Level::Error;
        default: return Level::Off;
    }
}

}  // namespace

// The one sink of every logger: standard error, or the innermost capture.
class RoutingSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    RoutingSink() { set_pattern("[%H:%M:%S.%e] [%n] [%l] %v"); }

    // Makes `capture` the destination (null: standard error); answers the previous one.
    Capture* route(Capture* capture) {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(capture_, capture);
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (capture_) {
            capture_->record({std::string(msg.logger_name.data(), msg.logger_name.size()), ourLevel(msg.level),
                              std::string(msg.payload.data(), msg.payload.size())});
            return;
        }
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    void flush_() override { std::fflush(stderr); }

private:
    Capture* capture_ = nullptr;
};

namespace {

// The loggers, made on first use and kept to the end of the process, so that
// code running in static destructors can still log.
struct Loggers {
    Loggers() {
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = std::make_shared<spdlog::logger>(kNames[i], sink);
            all[i]->set_level(spdlog::level::trace);  // the level is checked before formatting
            all[i]->flush_on(spdlog::level::warn);
        }
    }
    std::shared_ptr<RoutingSink> sink = std::make_shared<RoutingSink>();
    std::array<std::shared_ptr<spdlog::logger>, 3> all;
};

Loggers& loggers() {
    static Loggers* shared = new Loggers;
    return *shared;
}

}  // namespace

void setLevel(Level level) { gLevel.store(level, std::memory_order_relaxed); }

Level level() { return gLevel.load(std::memory_order_relaxed); }

const char* Logger::name() const { return kNames[static_cast<std::size_t>(layer_)]; }

void Logger::write(Level lineLevel, std::string_view text) const {
    if (!enabled(lineLevel)) return;
    loggers().all[static_cast<std::size_t>(layer_)]->log(spdlogLevel(lineLevel),
                                                          spdlog::string_view_t(text.data(), text.size()));
}

Capture::Capture(Level level) : previousLevel_(platform::log::level()) {
    previous_ = loggers().sink->route(this);
    setLevel(level);
}

Capture::~Capture() {
    setLevel(previousLevel_);
    loggers().sink->route(previous_);
}

std::vector<Capture::Line> Capture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void Capture::record(Line line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
}

}  // namespace platform::log
