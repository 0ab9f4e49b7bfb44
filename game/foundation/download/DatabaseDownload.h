#pragma once
// The download of a whole database file from the content server
// ("zip/<version>.<file name>") and its install in place of the game's copy.
//
// The body goes to a partial file named by version ("temp/<version>.<file
// name>__" in the caches folder), which a later attempt of the same version
// continues with a Range request, and, once complete, to a candidate file
// beside it. Only a 2xx reply (206 for a continued one) is stored; an error
// status leaves the partial file as it was. The candidate then goes through
// installDatabaseFile (the key, SQLCipher's integrity check, the version) and
// replaces the database by an atomic rename, after the caller's close of the
// game's connection. On any failure the old file stays and the failure reaches
// the caller, who may start the same download again.
//
// The download is bounded (DownloadLimits): past maxDatabaseBytes it fails and
// its partial file goes; slower than the minimum rate over the window it fails
// and its partial file stays for the next attempt. A file that cannot be
// written (a full disk) fails as storage (failure()), and its partial file goes.
//
// One download at a time. The HTTP client must outlive the object; destroying
// it cancels the download (keeping the partial file). Main thread only; every
// call-back comes on the main thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/foundation/download/DatabaseInstall.h"
#include "platform/http/HttpClient.h"

class DatabaseDownload : private platform::HttpRequestDelegate {
public:
    struct Request {
        DatabaseKind kind = DatabaseKind::User;
        int version = 0;
        std::string fileName;             // "user.db", "kwomb.db"
        std::string label;                // "UserData", "GameData": what the progress dialog shows
        std::filesystem::path target;     // the database file the game opens
        std::function<void()> closeDatabase;  // forces the game's connection closed before the file is replaced
    };
    struct Callbacks {
        std::function<void(const std::string& label)> started;  // the request started
        std::function<void(double fraction)> progress;          // 0 to 1
        // ok, or the reason it failed (transport, status, check); the old file stays then.
        std::function<void(bool ok, const std::string& error)> finished;
    };

    explicit DatabaseDownload(platform::HttpClient& client);
    ~DatabaseDownload() override;
    DatabaseDownload(const DatabaseDownload&) = delete;
    DatabaseDownload& operator=(const DatabaseDownload&) = delete;

    // Starts the download; false (nothing started, no call-back) while one runs
    // or when the file name is not a plain file name.
    bool start(Request request, Callbacks callbacks);
    bool isRunning() const { return running_; }
    // How the last download failed (None after a success or while it runs):
    // the HTTP client's failure, or Status for a file that failed its checks.
    platform::HttpRequest::Failure failure() const { return failure_; }

    // "<scheme>://<contentHost>/zip/<version>.<file name>" of the shared Settings.
    static std::string url(int version, const std::string& fileName);
    // Beside the target: temp/<version>.<file name>__ and temp/<version>.<file name>.
    static std::filesystem::path partialPath(const std::filesystem::path& target, int version,
                                             const std::string& fileName);
    static std::filesystem::path candidatePath(const std::filesystem::path& target, int version,
                                               const std::string& fileName);

private:
    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;
    void finish(bool ok, const std::string& error);

    std::unique_ptr<platform::HttpQueue> queue_;
    Request request_;
    Callbacks callbacks_;
    bool running_ = false;
    platform::HttpRequest::Failure failure_ = platform::HttpRequest::Failure::None;
};
