#pragma once
// The usage-analytics kit, kept here as a recorder: the game starts it once,
// asks once for its online configuration (which nothing reads), and reports
// page views and events; the recorder keeps them in memory, in order, for the
// tests, and sends nothing anywhere. Its application key is not kept.
//
// Main thread only.

#include <map>
#include <string>
#include <vector>

namespace platform {

class Analytics {
public:
    struct Record {
        enum class Kind { Start, OnlineConfig, PageBegin, PageEnd, Event };
        Kind kind = Kind::Start;
        std::string name;  // the page or event name; Start: the channel id
        std::map<std::string, std::string> attributes;  // Event; Start: "policy"
    };

    // The process's recorder.
    static Analytics& shared();

    // Starts the kit with its application key, report policy and channel id.
    void start(const std::string& appKey, int reportPolicy, const std::string& channelId);
    bool isStarted() const { return started_; }
    void updateOnlineConfig();
    void beginLogPageView(const std::string& page);
    void endLogPageView(const std::string& page);
    void event(const std::string& name, std::map<std::string, std::string> attributes = {});

    const std::vector<Record>& records() const { return records_; }
    void clear();

private:
    bool started_ = false;
    std::vector<Record> records_;
};

}  // namespace platform
