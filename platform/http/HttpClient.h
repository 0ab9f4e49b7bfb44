#pragma once
// The HTTP client of the platform: asynchronous form POSTs, GETs and resumable
// file downloads over libcurl, run on one worker thread owned by the client.
//
// Every request reports exactly once (finished or failed) to its delegate on
// the main thread. The platform cannot see the engine's task queue, so the
// client is handed a poster at creation: the application wires it to
// ZTTaskQueue::main().post, and delivery then happens between frames. A test
// may pass a poster of its own and pump it.
//
// What every request gets:
//  - "Accept-Encoding: gzip" (bodies are inflated before they are reported;
//    downloads alone ask for the bytes as stored, so that a range continues
//    a partial file),
//  - the User-Agent set with setUserAgent() (formatUserAgent() builds the
//    usual "name version (model; system version; locale)" form),
//  - a time-out (10 s unless set), no retry: a request other than a download
//    fails with kTimedOutError (failure() TimedOut) once it has run that long
//    as a whole, from its start: connecting, sending, every byte of the reply
//    and redirects, however often its bytes come (start() starts the clock).
//    A download, long by nature and continued later, fails so only once it
//    stalls: no connection and no byte moved for that long (one that is slow
//    but moving goes on, unless it falls below its setMinimumRate),
//  - redirects followed (http and https only, at most 10),
//  - cookies kept in memory for the life of the client and shared by all its
//    requests,
//  - server certificates validated (peer and host name) on https.
// Form POSTs send "Content-Type: application/x-www-form-urlencoded;
// charset=utf-8" with every field percent-encoded (only A-Z a-z 0-9 - . _ ~
// stay as they are, so a "+" of base64 arrives as "+").
//
// The reply body is decoded into UTF-8 from the charset its Content-Type
// declares, from Latin-1 when it declares none; the raw bytes stay readable.
// Any HTTP status is a finished request (the caller reads the body); only
// transport failures (no connection, time-out, dropped connection, bad
// certificate, a body past the size cap) fail, and a failed request other
// than a download carries no body. Downloads are stricter: a status outside
// 2xx fails and leaves both the destination and the partial file untouched
// (but for 416: a partial file that no longer fits the server's file is
// dropped, so that the next attempt starts over).
//
// Reply bodies are held in memory, so they are capped: a body that inflates
// (gzip) to more than the cap, or whose UTF-8 text would be longer than the
// cap, stops being read at that point and fails with kBodyTooLargeError. The
// cap is the client's (setMaxBodySize, kDefaultMaxBodySize unless set) or the
// request's own. Downloads stream to their file and are capped only by their
// own setMaxBodySize: a file (a continued part included) that announces or
// reaches more than that fails with kBodyTooLargeError at once; the error
// page of a failed download is kept up to 64 KB.
//
// A download fails in one of these ways (failure()): the transport (no
// connection, a dropped connection), the time-out (stalled), too slow (its
// setMinimumRate), too large, an error status, or storage (its file cannot be
// created or written: a full disk, a file-size limit). Too large and storage
// drop the partial file; the others keep it for a later attempt to continue.
//
// Host names go through a host map (setHostMap): "host" or "*.domain" (any
// sub-domain) or "*" (everything) to "address:port". The request keeps its
// URL and Host header and only connects elsewhere, so a test or the demo run
// can point every game host at the stand-in server on 127.0.0.1.
//
// The test settings shared by the stand-in server (tools/devserver) and the
// client's tests are resources/devserver/settings.json.
//
// Lifetime: destroy the client on the main thread; the poster must take tasks
// until then. Destroying it stops the worker and drops every request without
// reporting; tasks it posted before then do nothing when they run.
// Delegates are not retained: a delegate that goes away first calls
// cancelAllForDelegate(this) (or cancels its requests); after that call none
// of its requests reaches it. All calls below are main thread only unless a
// comment says otherwise.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class HttpClient;
class HttpQueue;
class HttpRequest;
struct HttpEngine;

// Receives the outcome of a request, on the main thread.
class HttpRequestDelegate {
public:
    HttpRequestDelegate() = default;
    HttpRequestDelegate(const HttpRequestDelegate&) = default;
    HttpRequestDelegate& operator=(const HttpRequestDelegate&) = default;
    virtual ~HttpRequestDelegate() = default;
    // A reply arrived (any HTTP status); for a download, the file is in place.
    virtual void requestFinished(HttpRequest& request) = 0;
    // The request failed in transport (see error()); never called after cancel.
    virtual void requestFailed(HttpRequest& request) = 0;
};

// One request. Configure it, then hand it to HttpClient::start or to a
// HttpQueue; it cannot be started twice. Results are readable once the
// delegate has been called.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    enum class Method { Get, Post };
    enum class State { Ready, Running, Finished, Failed, Cancelled };
    // Why a request failed (None until it fails).
    enum class Failure { None, Transport, TimedOut, TooSlow, TooLarge, Status, Storage };

    // A GET request without body.
    static std::shared_ptr<HttpRequest> get(std::string url);
    // A form POST; add fields with setPostValue. Without fields the body is empty.
    static std::shared_ptr<HttpRequest> post(std::string url);
    // A GET whose body goes to destinationPath through temporaryPath (see below).
    static std::shared_ptr<HttpRequest> download(std::string url, std::string destinationPath,
                                                 std::string temporaryPath);

    explicit HttpRequest(Method method, std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& url() const { return url_; }
    Method method() const { return method_; }

    // The caller's information, carried unchanged to the delegate ("action", ...);
    // an empty object until set.
    const nlohmann::json& userInfo() const { return userInfo_; }
    void setUserInfo(nlohmann::json userInfo) { userInfo_ = std::move(userInfo); }

    // Not retained (see the class comment of HttpClient above).
    HttpRequestDelegate* delegate() const { return delegate_; }
    void setDelegate(HttpRequestDelegate* delegate) { delegate_ = delegate; }

    // Adds a form field (POST only); fields go in the order they were added.
    void setPostValue(const std::string& value, const std::string& key);
    const std::vector<std::pair<std::string, std::string>>& postValues() const { return postValues_; }
    // The url-encoded body that the fields make.
    std::string postBody() const;

    // This request's cap on its reply body in bytes, in place of the client's
    // (see HttpClient::setMaxBodySize); nothing (the default) takes the
    // client's. Read when the request starts.
    const std::optional<std::uint64_t>& maxBodySize() const { return maxBodySize_; }
    void setMaxBodySize(std::optional<std::uint64_t> bytes) { maxBodySize_ = bytes; }

    // A request that moves fewer than `bytesPerSecond` × `window` body bytes
    // in any window of that length (counted from its start) fails with
    // kTooSlowError. Off (0) by default; read when the request starts.
    void setMinimumRate(std::uint64_t bytesPerSecond, std::chrono::milliseconds window) {
        minimumRate_ = bytesPerSecond;
        rateWindow_ = window;
    }
    std::uint64_t minimumRate() const { return minimumRate_; }
    std::chrono::milliseconds rateWindow() const { return rateWindow_; }

    // Downloads: the body is written to the temporary file and renamed over the
    // destination once complete (folders are created). With resume allowed (the
    // default), a temporary file left by an earlier attempt of N bytes is
    // continued with "Range: bytes=N-"; a server that answers the whole file
    // instead restarts it. A failed or cancelled download keeps its partial file.
    bool isDownload() const { return !destinationPath_.empty(); }
    const std::string& destinationPath() const { return destinationPath_; }
    const std::string& temporaryPath() const { return temporaryPath_; }
    bool allowResume() const { return allowResume_; }
    void setAllowResume(bool allow) { allowResume_ = allow; }

    // Cancels: the delegate is not called afterwards. Safe at any state.
    void cancel();

    State state() const { return state_; }
    bool isFinished() const { return state_ == State::Finished; }
    bool isFailed() const { return state_ == State::Failed; }
    bool isCancelled() const { return state_ == State::Cancelled; }

    // After delivery: the final HTTP status (0 when none arrived), the raw body
    // (empty for a download), the body decoded to UTF-8 (empty when it does not
    // decode in its charset), the failure text, and the response headers (names
    // in lower case, the last value of a repeated header).
    int responseStatusCode() const { return status_; }
    const std::string& responseData() const { return body_; }
    const std::string& responseString() const { return bodyText_; }
    const std::string& error() const { return error_; }
    Failure failure() const { return failure_; }
    const std::map<std::string, std::string>& responseHeaders() const { return headers_; }
    // Bytes of the body received so far including a resumed part, and the whole
    // size when known (0 when not); updated on the main thread as progress arrives.
    // For other requests, once delivered: the bytes of the (inflated) body that
    // were read, counting the chunk that went past the cap when that ended it.
    std::uint64_t receivedBytes() const { return received_; }
    std::uint64_t expectedBytes() const { return expected_; }

private:
    friend class HttpClient;
    friend class HttpQueue;
    friend struct HttpEngine;

    Method method_;
    std::string url_;
    nlohmann::json userInfo_ = nlohmann::json::object();
    HttpRequestDelegate* delegate_ = nullptr;
    std::vector<std::pair<std::string, std::string>> postValues_;
    std::optional<std::uint64_t> maxBodySize_;
    std::uint64_t minimumRate_ = 0;
    std::chrono::milliseconds rateWindow_{30000};
    std::string destinationPath_;
    std::string temporaryPath_;
    bool allowResume_ = true;

    State state_ = State::Ready;
    int status_ = 0;
    std::string body_;
    std::string bodyText_;
    std::string error_;
    Failure failure_ = Failure::None;
    std::map<std::string, std::string> headers_;
    std::uint64_t received_ = 0;
    std::uint64_t expected_ = 0;

    std::weak_ptr<HttpEngine> engine_;
    HttpQueue* queue_ = nullptr;  // the queue it belongs to; cleared by the queue
    std::uint64_t id_ = 0;
};

// A group of requests (downloads, as a rule) with one overall progress: the
// bytes received over the bytes expected of every request added since the last
// reset(), 0 to 1 (a request counts once its size is known). Requests added
// before go() wait; added after, they start at once. The client must outlive
// the queue; destroying the queue cancels its requests.
class HttpQueue {
public:
    explicit HttpQueue(HttpClient& client);
    ~HttpQueue();
    HttpQueue(const HttpQueue&) = delete;
    HttpQueue& operator=(const HttpQueue&) = delete;

    // Main thread, fraction of 0 to 1; called as bytes arrive and when a request ends.
    void setProgressCallback(std::function<void(double)> callback) { progress_ = std::move(callback); }
    // Main thread, when the worker starts a request of the queue.
    void setRequestStartedCallback(std::function<void(HttpRequest&)> callback) {
        started_ = std::move(callback);
    }

    void addRequest(const std::shared_ptr<HttpRequest>& request);
    void go();
    // Cancels every request of the queue and forgets them; progress starts over.
    void reset();
    void cancelAllOperations() { reset(); }

    // Requests added since the last reset that have not reported yet.
    std::size_t requestsCount() const;
    double progress() const;

private:
    friend class HttpRequest;
    friend struct HttpEngine;
    void requestStarted(HttpRequest& request);
    void requestProgressed();
    void requestEnded(HttpRequest& request);

    HttpClient& client_;
    std::vector<std::shared_ptr<HttpRequest>> requests_;  // added since the last reset
    std::vector<std::shared_ptr<HttpRequest>> waiting_;   // added before go()
    bool going_ = false;
    std::function<void(double)> progress_;
    std::function<void(HttpRequest&)> started_;
};

class HttpClient {
public:
    using Task = std::function<void()>;
    using Poster = std::function<void(Task)>;

    // The worker thread starts here. The poster is called from the worker thread.
    explicit HttpClient(Poster poster);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // "%@ %@ (%@; %@ %@; %@)": application name and version, device model,
    // system name and version, locale.
    static std::string formatUserAgent(const std::string& appName, const std::string& appVersion,
                                       const std::string& deviceModel, const std::string& systemName,
                                       const std::string& systemVersion, const std::string& locale);
    void setUserAgent(std::string userAgent);
    const std::string& userAgent() const { return userAgent_; }

    // The time-out of requests started afterwards (10 s by default): the whole
    // time of a request, the longest stall of a download (see the top).
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    // Keys "host", "*.domain" or "*"; values "address:port". Requests started
    // afterwards use it; an exact host wins over a wildcard, the longest
    // wildcard over a shorter one.
    void setHostMap(std::map<std::string, std::string> hostMap) { hostMap_ = std::move(hostMap); }
    const std::map<std::string, std::string>& hostMap() const { return hostMap_; }
    // The "address:port" a host connects to, or empty when the map has no entry.
    std::string mappedAddress(const std::string& host) const;

    // A file of trusted certificates for https (the system's store when empty).
    void setCertificateFile(std::string path) { caFile_ = std::move(path); }

    // The cap on reply bodies of requests started afterwards (downloads aside),
    // in bytes, after inflating and after decoding to UTF-8. A few megabytes by
    // default: room for any reply of an API call, and far below what a gzip
    // bomb inflates to.
    static constexpr std::uint64_t kDefaultMaxBodySize = 4 * 1024 * 1024;
    // The failure text of a request whose body went past its cap.
    static constexpr const char* kBodyTooLargeError = "The reply body is larger than the allowed size";
    // The failure text of a request that timed out.
    static constexpr const char* kTimedOutError = "The request timed out";
    // The failure text of a request slower than its minimum rate.
    static constexpr const char* kTooSlowError = "The transfer is slower than the allowed rate";
    void setMaxBodySize(std::uint64_t bytes) { maxBodySize_ = bytes; }
    std::uint64_t maxBodySize() const { return maxBodySize_; }

    // Starts a Ready request. Answers it for chaining.
    const std::shared_ptr<HttpRequest>& start(const std::shared_ptr<HttpRequest>& request);
    // Cancels every running or waiting request whose delegate this is (and
    // forgets the delegate in them).
    void cancelAllForDelegate(HttpRequestDelegate* delegate);
    // Cancels everything.
    void cancelAll();
    // Requests started and not yet delivered.
    std::size_t runningCount() const;

private:
    friend class HttpRequest;
    friend class HttpQueue;
    friend struct HttpEngine;

    std::shared_ptr<HttpEngine> engine_;
    std::string userAgent_;
    std::chrono::milliseconds timeout_{10000};
    std::map<std::string, std::string> hostMap_;
    std::string caFile_;
    std::uint64_t maxBodySize_ = kDefaultMaxBodySize;
};

}  // namespace platform
