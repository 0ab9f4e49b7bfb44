/*
 * Appends one record per call to a single in-memory list, so calls of different kinds stay in the
 * order they were made. The recording methods do not check the started flag, so events reported
 * before start() are kept as well.
 */
#include "platform/kit/Analytics.h"

#include <utility>

namespace platform {

Analytics& Analytics::shared() {
    static Analytics analytics;
    return analytics;
}

void Analytics::start(const std::string& /*appKey*/, int reportPolicy, const std::string& channelId) {
    started_ = true;
    records_.push_back({Record::Kind::Start, channelId, {{"policy", std::to_string(reportPolicy)}}});
}

void Analytics::updateOnlineConfig() { records_.push_back({Record::Kind::OnlineConfig, {}, {}}); }

void Analytics::beginLogPageView(const std::string& page) { records_.push_back({Record::Kind::PageBegin, page, {}}); }

void Analytics::endLogPageView(const std::string& page) { records_.push_back({Record::Kind::PageEnd, page, {}}); }

void Analytics::event(const std::string& name, std::map<std::string, std::string> attributes) {
    records_.push_back({Record::Kind::Event, name, std::move(attributes)});
}

void Analytics::clear() {
    // The flag goes too, so isStarted() is false until the next start().
    started_ = false;
    records_.clear();
}

}  // namespace platform
