/*
 * Fetches one database file at a time over HTTP and puts it in place of the target. start() builds
 * a resumable request and hands it to a queue the object owns; the reply comes back through
 * requestFinished or requestFailed, and both end in finish(), which frees the object for the next
 * start() and reports the outcome. request_ and callbacks_ hold the running download's details
 * between those calls, which is why start() refuses while running_ is set.
 */
#include "game/foundation/download/DatabaseDownload.h"

#include <fmt/format.h>

#include <utility>

#include "game/foundation/download/DownloadLimits.h"
#include "game/foundation/state/Settings.h"
#include "platform/log/Log.h"

using platform::log::gameLog;

namespace {

// A database's file name: one plain name, never a path.
bool plainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 128) return false;
    // The length 3 keeps the NUL in the searched set; built from the literal alone, the string
    // would end after the backslash. "user.db" passes, "a/user.db" is refused for its slash.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

DatabaseDownload::DatabaseDownload(platform::HttpClient& client)
    : queue_(std::make_unique<platform::HttpQueue>(client)) {
    queue_->go();
}

// The queue goes while request_ and callbacks_, which its call-backs read, still exist; left to
// member order it would be destroyed after them.
DatabaseDownload::~DatabaseDownload() { queue_.reset(); }

std::string DatabaseDownload::url(int version, const std::string& fileName) {
    const Settings& settings = Settings::shared();
    return fmt::format("{}://{}/zip/{}.{}", settings.scheme, settings.contentHost, version, fileName);
}

std::filesystem::path DatabaseDownload::partialPath(const std::filesystem::path& target, int version,
                                                    const std::string& fileName) {
    // Version 7 of "user.db" gives temp/7.user.db__. The version in the name keeps one version's
    // bytes from being continued with another's, and the "__" ending is what sweepDownloadTemp
    // recognises as a partial file.
    return target.parent_path() / "temp" / fmt::format("{}.{}__", version, fileName);
}

std::filesystem::path DatabaseDownload::candidatePath(const std::filesystem::path& target, int version,
                                                      const std::string& fileName) {
    return target.parent_path() / "temp" / fmt::format("{}.{}", version, fileName);
}

bool DatabaseDownload::start(Request request, Callbacks callbacks) {
    if (running_ || !plainFileName(request.fileName)) return false;
    request_ = std::move(request);
    callbacks_ = std::move(callbacks);
    running_ = true;
    failure_ = platform::HttpRequest::Failure::None;

    auto http = platform::HttpRequest::download(
        url(request_.version, request_.fileName),
        candidatePath(request_.target, request_.version, request_.fileName).string(),
        partialPath(request_.target, request_.version, request_.fileName).string());
    http->setAllowResume(true);
    const DownloadLimits& limits = DownloadLimits::shared();
    http->setMaxBodySize(limits.maxDatabaseBytes);
    http->setMinimumRate(limits.minimumRate, limits.rateWindow);
    http->setDelegate(this);
    http->setUserInfo({{"filename", request_.label}});

    queue_->reset();
    // Both queue call-backs are in place before addRequest, so no event of the new request can
    // come too early for them.
    queue_->setRequestStartedCallback([this](platform::HttpRequest&) {
        if (callbacks_.started) callbacks_.started(request_.label);
    });
    queue_->setProgressCallback([this](double fraction) {
        if (callbacks_.progress) callbacks_.progress(fraction);
    });
    queue_->go();
    gameLog.debug("download zip/{}.{}: started", request_.version, request_.fileName);
    queue_->addRequest(http);
    return true;
}

void DatabaseDownload::requestFinished(platform::HttpRequest& request) {
    gameLog.debug("download zip/{}.{}: status {}, {} bytes", request_.version, request_.fileName,
                  request.responseStatusCode(), request.receivedBytes());
    // The close comes before the checks inside installDatabaseFile, so the game's connection is
    // closed even when the candidate is then refused and the old file stays.
    if (request_.closeDatabase) request_.closeDatabase();
    const std::string problem =
        installDatabaseFile(candidatePath(request_.target, request_.version, request_.fileName), request_.target,
                            request_.kind, request_.version, Settings::shared().desKey);
    if (problem.empty()) {
        gameLog.debug("download zip/{}.{}: checked and installed", request_.version, request_.fileName);
        finish(true, {});
    } else {
        gameLog.warn("download zip/{}.{}: not installed: {}", request_.version, request_.fileName, problem);
        // The transfer itself succeeded, so the failure is set by hand here; the install's reason
        // travels as text in the finished call-back.
        failure_ = platform::HttpRequest::Failure::Status;
        finish(false, problem);
    }
}

void DatabaseDownload::requestFailed(platform::HttpRequest& request) {
    // The reply's status only when the status is what failed: a disk that
    // filled up under a 200 is a storage failure, not the server's.
    failure_ = request.failure();
    std::string why = request.error();
    if (failure_ == platform::HttpRequest::Failure::Status) why = fmt::format("status {}", request.responseStatusCode());
    gameLog.warn("download zip/{}.{}: failed ({})", request_.version, request_.fileName, why);
    finish(false, why);
}

void DatabaseDownload::finish(bool ok, const std::string& error) {
    // Cleared before the call-back, because a start() made from inside it would be refused while
    // this is still set.
    running_ = false;
    // The call-back may start the next download: it gets its own copy.
    auto finished = callbacks_.finished;
    if (finished) finished(ok, error);
}
