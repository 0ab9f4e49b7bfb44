/*
 * Runs HTTP requests with libcurl on one worker thread and applies their results to the request
 * objects on the main thread. HttpClient::start copies a request into a JobSpec, records it in the
 * engine's live map and sends a command; the worker turns that into a Job with its own curl
 * handle, drives it, and posts a task with the outcome. The task looks the id up in live again, so
 * a request cancelled in the meantime is passed over. The mutex guards just the command list and
 * the stop flag: jobs belongs to the worker until it is joined, and live is used without a lock,
 * so the poster must run its tasks on the thread that uses the client.
 */
#include "platform/http/HttpClient.h"

#include "platform/http/HttpText.h"
#include "platform/text/AsciiText.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

using http::trimmed;

// curl_global_init is not thread-safe; the first client does it once.
void initCurlOnce() {
    // Concurrent first callers wait here until the one initialisation has ended, so startWorker
    // can create its curl handles right after the call.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace


// ---------------------------------------------------------------------------
// The worker

namespace {

// Everything the worker needs of a request, copied at start so that the
// worker never touches the HttpRequest (which belongs to the main thread).
struct JobSpec {
    // Key of the request in live and of its job in jobs. Ids count up from 1 and are not reused,
    // so a late task cannot reach a newer request.
    std::uint64_t id = 0;
    HttpRequest::Method method = HttpRequest::Method::Get;
    std::string url;
    std::string body;
    bool isForm = false;
    std::string userAgent;
    std::chrono::milliseconds timeout{10000};
    SteadyClock::time_point startedAt;  // when HttpClient::start took it
    std::vector<std::string> connectTo;
    bool bypassProxy = false;
    std::string caFile;
    std::string destinationPath;
    std::string temporaryPath;
    bool allowResume = true;
    bool fromQueue = false;
    std::uint64_t maxBodySize = HttpClient::kDefaultMaxBodySize;  // bodies held in memory; downloads: their file
    std::uint64_t minimumRate = 0;                                // bytes per second; 0: none
    std::chrono::milliseconds rateWindow{30000};
};

// What the main thread applies to the request when it is delivered.
struct JobResult {
    // For a download this means a 2xx status and the file in its place. For other requests it
    // means that the exchange and the decoding went through: a 404 page still arrives with ok
    // true, and the caller looks at the status.
    bool ok = false;
    int status = 0;
    std::string body;
    // The body as UTF-8. It stays empty for downloads, and also when the bytes do not fit their
    // charset; body then still holds them as received.
    std::string bodyText;
    std::string error;
    HttpRequest::Failure failure = HttpRequest::Failure::None;
    std::map<std::string, std::string> headers;
    // For a download this counts from the start of the file, including the part that an earlier
    // attempt left on the disk.
    std::uint64_t received = 0;
    std::uint64_t expected = 0;
};

// "Cannot write the file PATH: REASON" with the system's words for errno.
std::string writeError(const std::string& path, int error) {
    return "Cannot write the file " + path + ": " + std::generic_category().message(error);
}

}  // namespace

// The state shared by the client, the worker and the posted tasks. HttpClient holds it by
// shared_ptr, while requests and tasks keep weak pointers, so a task that runs after the client
// has gone finds no engine and does nothing.
struct HttpEngine {
    // One transfer on the worker. curl keeps raw pointers to the Job and to its error buffer, so a
    // Job must not move while its handle lives; jobs holds it by unique_ptr, and a rehash of the
    // map leaves it where it is.
    struct Job {
        JobSpec spec;
        HttpEngine* engine = nullptr;
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        curl_slist* connectList = nullptr;
        char errorBuffer[CURL_ERROR_SIZE] = {0};
        JobResult result;
        // Renewed by header lines, body pieces and upload progress. Only the time-out of downloads
        // is measured from it; see timesOutAt.
        SteadyClock::time_point lastActivity;
        SteadyClock::time_point lastProgressPost;
        curl_off_t lastUploaded = 0;
        std::string failure;  // set by the callbacks to abort with this text
        // Read only when failure holds a text. The default serves aborts that set a text and no
        // kind, such as an answer with the wrong range.
        HttpRequest::Failure failureKind = HttpRequest::Failure::Transport;
        // The minimum rate: body bytes so far, and where the current window began.
        std::uint64_t moved = 0;
        // The value of moved when the current window began; the difference between the two is what
        // this window has brought.
        std::uint64_t movedAtWindow = 0;
        SteadyClock::time_point windowStart;
        // Downloads
        FILE* file = nullptr;
        bool fileDecided = false;  // the first body byte chose file or memory
        bool bodyToFile = false;
        // Size of the partial file being continued. It goes back to 0 when the server sends the
        // whole file instead of the rest.
        std::uint64_t resumeOffset = 0;
        std::uint64_t written = 0;
        // These three hold -1 while the current response has not given a usable value. onHeader
        // sets them back at each status line, so the figures of a redirect do not leak into the
        // final reply.
        std::int64_t contentRangeStart = -1;
        std::int64_t contentRangeTotal = -1;
        std::int64_t contentLength = -1;
        std::uint64_t expectedFile = 0;  // the whole file's size as a continued part announces it
    };

    struct Command {
        enum Kind { Start, Cancel } kind;
        JobSpec spec;
        // Used by Cancel; a Start carries its id inside the spec.
        std::uint64_t id = 0;
    };

    explicit HttpEngine(HttpClient::Poster p) : poster(std::move(p)) {}

    // Set at creation; the poster is called from the worker, `self` read there.
    HttpClient::Poster poster;
    // Weak, because a shared pointer to itself would keep the engine alive for good.
    std::weak_ptr<HttpEngine> self;

    // ---- main thread
    std::unordered_map<std::uint64_t, std::shared_ptr<HttpRequest>> live;
    std::uint64_t nextId = 0;

    // The handles are made before the thread, since run() uses them at once. The share gives the
    // requests one cookie store. It has no lock callbacks, which holds only as long as every easy
    // handle is used by the worker, or by stop() after the join.
    void startWorker() {
        initCurlOnce();
        multi = curl_multi_init();
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        worker = std::thread([this] { run(); });
    }

    // The order matters: raise the flag, wake the worker, join it, and only then touch jobs and
    // the curl handles, which need no lock from there on. The easy handles leave before the multi
    // handle and the share they are attached to are freed.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        if (multi) curl_multi_wakeup(multi);
        if (worker.joinable()) worker.join();
        for (auto& [id, job] : jobs) finishJob(*job);
        jobs.clear();
        if (multi) curl_multi_cleanup(multi);
        if (share) curl_share_cleanup(share);
        multi = nullptr;
        share = nullptr;
        // Requests still running end as Cancelled without a call to their delegate or queue.
        // Results already posted find live empty, or no engine at all.
        for (auto& [id, request] : live) request->state_ = HttpRequest::State::Cancelled;
        live.clear();
    }

    // Main thread side of the command list. Without the wake-up an idle worker could sleep for up
    // to a second before it saw the command; a wake-up that comes just before the poll makes that
    // poll return at once.
    void send(Command command) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            commands.push_back(std::move(command));
        }
        curl_multi_wakeup(multi);
    }

    // The id leaves live first, so a result or progress task already posted finds nothing. This
    // may drop the last reference to the request, so the caller must hold its own, as
    // HttpRequest::cancel does.
    void cancel(std::uint64_t id) {
        live.erase(id);
        send(Command{Command::Cancel, {}, id});
    }

    // ---- worker thread
    std::thread worker;
    std::mutex mutex;
    std::deque<Command> commands;
    bool stopping = false;
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    std::unordered_map<std::uint64_t, std::unique_ptr<Job>> jobs;

    // Each round takes the new commands, lets curl move data, reports the finished transfers, ends
    // those past their time-out or below their minimum rate, and then sleeps until something is
    // due.
    void run() {
        for (;;) {
            std::deque<Command> pending;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Jobs still open are left as they are; stop() closes them after the join.
                if (stopping) return;
                // Swapping keeps the lock short: the commands are carried out without it, and the
                // main thread is not held up meanwhile. The list keeps its order, so a Cancel is
                // handled after the Start it refers to.
                pending.swap(commands);
            }
            for (Command& command : pending) {
                if (command.kind == Command::Start) {
                    begin(std::move(command.spec));
                } else {
                    auto it = jobs.find(command.id);
                    // The job may have completed before the cancel arrived; there is nothing left
                    // to close then.
                    if (it != jobs.end()) {
                        finishJob(*it->second);
                        jobs.erase(it);
                    }
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                Job* job = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &job);
                if (!job) continue;
                // Copied, because erase() destroys the job that holds the original. The curl
                // message is not usable after complete() either, since that removes the handle
                // from the multi handle; its result is read before, as an argument.
                const std::uint64_t id = job->spec.id;
                complete(*job, message->data.result);
                jobs.erase(id);
            }
            // One reading of the clock serves the whole round. As everything due by this time is
            // removed below, the wait computed at the end is positive for each job that is left.
            const auto now = SteadyClock::now();
            // Ids are gathered first and the jobs erased afterwards, because erasing inside the
            // loop would invalidate its iterator.
            std::vector<std::uint64_t> expired;
            for (auto& [id, job] : jobs) {
                if (now >= timesOutAt(*job)) expired.push_back(id);
            }
            for (std::uint64_t id : expired) {
                Job& job = *jobs[id];
                // Set before complete(), which takes an empty failure with this curl code for
                // curl's own connection time-out.
                job.failure = HttpClient::kTimedOutError;
                job.failureKind = HttpRequest::Failure::TimedOut;
                complete(job, CURLE_OPERATION_TIMEDOUT);
                jobs.erase(id);
            }
            // Minimum rates, one window at a time.
            std::vector<std::uint64_t> slow;
            for (auto& [id, job] : jobs) {
                if (job->spec.minimumRate == 0 || now - job->windowStart < job->spec.rateWindow) continue;
                const auto windowMs = static_cast<std::uint64_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - job->windowStart).count());
                // Bytes over milliseconds against bytes per second, multiplied out to avoid a
                // division. With a minimum of 1000 and a window of 30000 ms, 29999 bytes give
                // 29999000 < 30000000 and the job ends, while 30000 bytes pass. Only body bytes
                // count, and for a gzip reply they are counted after inflating.
                if ((job->moved - job->movedAtWindow) * 1000 < job->spec.minimumRate * windowMs) {
                    slow.push_back(id);
                } else {
                    // The next window starts from zero: bytes beyond the minimum are not carried
                    // over to a slower stretch.
                    job->windowStart = now;
                    job->movedAtWindow = job->moved;
                }
            }
            for (std::uint64_t id : slow) {
                Job& job = *jobs[id];
                job.failure = HttpClient::kTooSlowError;
                job.failureKind = HttpRequest::Failure::TooSlow;
                complete(job, CURLE_OPERATION_TIMEDOUT);
                jobs.erase(id);
            }
            // curl answers -1 when it has no timer running and 0 when it wants to be called at
            // once, so only values from 0 up may shorten the 50 ms.
            long curlTimeout = -1;
            curl_multi_timeout(multi, &curlTimeout);
            int waitMs = 50;
            if (curlTimeout >= 0 && curlTimeout < waitMs) waitMs = static_cast<int>(curlTimeout);
            // Awake for the next time-out, whatever bytes arrive meanwhile.
            for (const auto& [id, job] : jobs) {
                // Rounded up: with 0.4 ms left, rounding down would give a wait of 0 and the loop
                // would spin until the time-out is reached.
                const auto due = std::chrono::ceil<std::chrono::milliseconds>(timesOutAt(*job) - now).count();
                if (due < waitMs) waitMs = static_cast<int>(due);
            }
            // With no job and no near timer the worker can sleep longer, since send() and stop()
            // both wake it.
            if (!jobs.empty() || waitMs < 50) {
                curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
            } else {
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
        }
    }

    void post(HttpClient::Task task) { poster(std::move(task)); }

    // When a job times out. A download, long by nature and continued later,
    // once it has moved no byte for the time-out; any other request once it
    // has run that long as a whole (connecting, sending, every byte of the
    // reply, redirects), however often its bytes come.
    static SteadyClock::time_point timesOutAt(const Job& j) {
        // With a time-out of 10 s, a plain request started at 0 s ends at 10 s even if bytes came
        // at 9 s, while a download with bytes at 9 s may go on until 19 s. startedAt is taken in
        // HttpClient::start, so time spent in the command list counts too.
        return (j.spec.destinationPath.empty() ? j.spec.startedAt : j.lastActivity) + j.spec.timeout;
    }

    // Builds the job, sets up its curl handle and gives it to the multi handle; the transfer
    // itself moves in run(). A download with a partial file on the disk asks only for the rest.
    void begin(JobSpec spec) {
        auto job = std::make_unique<Job>();
        job->spec = std::move(spec);
        Job& j = *job;
        j.engine = this;
        j.lastActivity = SteadyClock::now();
        j.lastProgressPost = j.lastActivity;
        j.windowStart = j.lastActivity;
        CURL* easy = curl_easy_init();
        j.easy = easy;
        const JobSpec& s = j.spec;

        curl_easy_setopt(easy, CURLOPT_URL, s.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &j);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, j.errorBuffer);
        // Keeps curl from using signals for its time-outs, which do not go well with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, in memory only
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed, so they are held to the same two schemes as the first address.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!s.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, s.caFile.c_str());
        // Covers the connecting phase only. The limit on the rest is kept by run() through
        // timesOutAt, and complete() reports both in the same words.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.timeout.count()));
        if (!s.userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, s.userAgent.c_str());
        if (!s.connectTo.empty()) {
            // curl does not copy these lists. They stay with the job and are freed in finishJob,
            // after the handle.
            for (const std::string& entry : s.connectTo) j.connectList = curl_slist_append(j.connectList, entry.c_str());
            curl_easy_setopt(easy, CURLOPT_CONNECT_TO, j.connectList);
        }
        // A host sent to a fixed address never goes through a proxy of the environment.
        if (s.bypassProxy) curl_easy_setopt(easy, CURLOPT_PROXY, "");

        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpEngine::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &j);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpEngine::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &j);
        // Without this curl would not call onProgress, and bytes sent would not count as activity.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpEngine::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &j);

        // A header name with nothing after the colon removes the header: curl would otherwise
        // announce larger posts with Expect: 100-continue and wait for the server's go-ahead.
        j.headerList = curl_slist_append(j.headerList, "Expect:");
        if (s.destinationPath.empty()) {
            // Downloads ask for the bytes as stored: a range of a compressed
            // body would not continue a partial file.
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
        }
        if (s.method == HttpRequest::Method::Post) {
            j.headerList = curl_slist_append(j.headerList,
                                             "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The size must be set before the copy is made. Otherwise curl would measure the body
            // as a C string and cut it at a zero byte.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, s.body.c_str());
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }

        if (!s.destinationPath.empty()) {
            std::error_code ec;
            const std::filesystem::path temp(s.temporaryPath);
            // An error here is not reported at once: if the directory is missing, opening the file
            // in onBody fails and gives the reason.
            if (temp.has_parent_path()) std::filesystem::create_directories(temp.parent_path(), ec);
            const auto size = std::filesystem::file_size(temp, ec);
            // A partial file of 1000 bytes gives the range "1000-", everything from byte 1000 on.
            // A missing file sets ec, and an empty one has nothing to continue; both lead to a
            // request for the whole file.
            if (!ec && s.allowResume && size > 0) {
                j.resumeOffset = size;
                const std::string range = std::to_string(size) + "-";
                curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
            }
            j.result.received = j.resumeOffset;
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, j.headerList);

        // Only the pointer moves into the map. The Job stays at its address, so j, s and the
        // pointers given to curl remain valid.
        jobs[s.id] = std::move(job);
        curl_multi_add_handle(multi, easy);
        // Only a queue has a use for this report. It is posted from here, so it tells that the
        // worker took the request up, not that start() was called.
        if (s.fromQueue) {
            std::weak_ptr<HttpEngine> weak = self;
            const std::uint64_t id = s.id;
            post([weak, id] {
                if (auto engine = weak.lock()) engine->deliverStarted(id);
            });
        }
    }

    // curl calls this once for each header line of each response, redirects included. The data has
    // no closing zero, hence the string made with its length. Returning anything but n would abort
    // the transfer.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        Job& j = *static_cast<Job*>(user);
        const std::size_t n = size * count;
        j.lastActivity = SteadyClock::now();
        const std::string line(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response (after a redirect or a 100): start its headers over.
            j.result.headers.clear();
            j.contentRangeStart = j.contentRangeTotal = j.contentLength = -1;
            return n;
        }
        // The blank line that ends the headers has no colon and is passed over.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) return n;
        const std::string name = asciiLower(trimmed(line.substr(0, colon)));
        const std::string value = trimmed(line.substr(colon + 1));
        // Names are stored in lower case, so lookups must use lower case too. When a header is
        // repeated, the last value replaces the earlier ones.
        j.result.headers[name] = value;
        if (name == "content-length") {
            // stoll throws on text that is no number and on one too large for its type; the length
            // then counts as unknown. An exception must not pass through curl's C code.
            try {
                j.contentLength = std::stoll(value);
            } catch (...) {
                j.contentLength = -1;
            }
        } else if (name == "content-range") {
            // "bytes START-END/TOTAL"
            long long start = -1, end = -1, total = -1;
            // "bytes 1000-1499/1500" gives start 1000 and total 1500. With "*" for the total two
            // values are read, which is enough, and the total stays -1.
            if (std::sscanf(value.c_str(), "bytes %lld-%lld/%lld", &start, &end, &total) >= 2) {
                j.contentRangeStart = start;
                j.contentRangeTotal = total;
            }
        }
        return n;
    }

    // Takes one piece of the body, to memory or to the temporary file. Returning less than n makes
    // curl abort with a write error; the text put into failure beforehand is what complete() then
    // reports.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        Job& j = *static_cast<Job*>(user);
        const std::size_t n = size * count;
        j.lastActivity = SteadyClock::now();
        j.moved += n;
        if (j.spec.destinationPath.empty()) {
            // Checked before appending: an inflating body stops at the cap.
            j.result.received = j.result.body.size() + n;
            if (j.result.received > j.spec.maxBodySize) {
                j.failure = HttpClient::kBodyTooLargeError;
                j.failureKind = HttpRequest::Failure::TooLarge;
                return 0;
            }
            j.result.body.append(data, n);
            return n;
        }
        // Decided at the first piece, when the status and the headers of the final response are
        // known, and kept for the rest of the body.
        if (!j.fileDecided) {
            j.fileDecided = true;
            long status = 0;
            curl_easy_getinfo(j.easy, CURLINFO_RESPONSE_CODE, &status);
            if (status == 206) {
                // Appending a part that starts elsewhere would corrupt the file: with 1000 bytes
                // on the disk the answer must start at 1000. A 206 without a readable
                // Content-Range holds -1 here and is refused as well. The kind stays Transport, so
                // the partial file is kept.
                if (j.contentRangeStart != static_cast<std::int64_t>(j.resumeOffset)) {
                    j.failure = "The server answered another range than the one asked";
                    return 0;
                }
                j.file = std::fopen(j.spec.temporaryPath.c_str(), "ab");
                j.bodyToFile = true;
                if (j.contentRangeTotal >= 0) j.result.expected = static_cast<std::uint64_t>(j.contentRangeTotal);
                // For a continued part Content-Length is the length of the rest: 1000 bytes held
                // and 500 announced make 1500. The sum is used only for the size check below,
                // which thus also works when the total is given as "*".
                if (j.contentLength >= 0 && j.expectedFile == 0) {
                    j.expectedFile = j.resumeOffset + static_cast<std::uint64_t>(j.contentLength);
                }
            } else if (status >= 200 && status < 300) {
                // The whole file: what an earlier attempt left is dropped.
                j.resumeOffset = 0;
                j.result.received = 0;
                // Opening with "wb" cuts an existing partial file to nothing, which is why the
                // offset and the count go back to 0 with it.
                j.file = std::fopen(j.spec.temporaryPath.c_str(), "wb");
                j.bodyToFile = true;
                if (j.contentLength >= 0) j.result.expected = static_cast<std::uint64_t>(j.contentLength);
            }
            if (j.bodyToFile && !j.file) {
                j.failure = writeError(j.spec.temporaryPath, errno);
                j.failureKind = HttpRequest::Failure::Storage;
                return 0;
            }
            // A file announced larger than the cap is not begun.
            const std::uint64_t announced = std::max(j.result.expected, j.expectedFile);
            // The file is already open at this point, and perhaps created or emptied. complete()
            // closes it and, for TooLarge, removes it.
            if (j.bodyToFile && announced > j.spec.maxBodySize) {
                j.failure = HttpClient::kBodyTooLargeError;
                j.failureKind = HttpRequest::Failure::TooLarge;
                return 0;
            }
        }
        if (!j.bodyToFile) {
            // An error page: kept (a little of it) for the caller, never written to the file.
            if (j.result.body.size() < 65536) j.result.body.append(data, std::min<std::size_t>(n, 65536));
            // The full count is returned even for bytes that were not kept. A smaller one would
            // abort the transfer, and the caller would see a write error instead of the HTTP
            // status.
            return n;
        }
        // Checked for every piece as well, because a server may announce no length or send more
        // than it announced.
        if (j.resumeOffset + j.written + n > j.spec.maxBodySize) {
            j.failure = HttpClient::kBodyTooLargeError;
            j.failureKind = HttpRequest::Failure::TooLarge;
            return 0;
        }
        // Flushing each piece brings a full disk to light here, with its errno, and leaves nothing
        // in the stdio buffer that would be missing from the file if the program ended suddenly.
        if (std::fwrite(data, 1, n, j.file) != n || std::fflush(j.file) != 0) {
            j.failure = writeError(j.spec.temporaryPath, errno);
            j.failureKind = HttpRequest::Failure::Storage;
            return 0;
        }
        j.written += n;
        j.result.received = j.resumeOffset + j.written;
        maybePostProgress(j);
        return n;
    }

    // curl also calls this when nothing moves, so only a changed upload count renews lastActivity.
    // Returning 0 lets the transfer go on.
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
        Job& j = *static_cast<Job*>(user);
        if (ulnow != j.lastUploaded) {
            j.lastUploaded = ulnow;
            j.lastActivity = SteadyClock::now();
        }
        return 0;
    }

    // Progress of a queue's download, at most every 30 ms (the end is always reported).
    static void maybePostProgress(Job& j) {
        if (!j.spec.fromQueue) return;
        const auto now = SteadyClock::now();
        // A skipped report loses nothing: the counts are totals, so the next one includes these
        // bytes.
        if (now - j.lastProgressPost < std::chrono::milliseconds(30)) return;
        j.lastProgressPost = now;
        std::weak_ptr<HttpEngine> weak = j.engine->self;
        // The values are copied into the task, since the job may be gone by the time the main
        // thread runs it.
        const std::uint64_t id = j.spec.id;
        const std::uint64_t received = j.result.received;
        const std::uint64_t expected = j.result.expected;
        j.engine->post([weak, id, received, expected] {
            if (auto engine = weak.lock()) engine->deliverProgress(id, received, expected);
        });
    }

    // Ends a job without reporting: closes its file (a partial file stays) and handle.
    void finishJob(Job& j) {
        // Members are cleared once released, so after complete() has closed the file there is no
        // second close. The easy handle must leave the multi handle before its cleanup, and the
        // lists go last because curl still refers to them until then.
        if (j.file) {
            std::fclose(j.file);
            j.file = nullptr;
        }
        if (j.easy) {
            curl_multi_remove_handle(multi, j.easy);
            curl_easy_cleanup(j.easy);
            j.easy = nullptr;
        }
        curl_slist_free_all(j.headerList);
        curl_slist_free_all(j.connectList);
        j.headerList = j.connectList = nullptr;
    }

    // Turns the end of a transfer into a JobResult and posts it. What curl knows is read first, as
    // finishJob destroys the handle. The caller erases the job afterwards.
    void complete(Job& j, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(j.easy, CURLINFO_RESPONSE_CODE, &status);
        j.result.status = static_cast<int>(status);
        char* contentType = nullptr;
        curl_easy_getinfo(j.easy, CURLINFO_CONTENT_TYPE, &contentType);
        // The content type belongs to the curl handle, and is null when the reply had none.
        const std::string charset = http::charsetOf(contentType ? contentType : "");

        if (code == CURLE_OPERATION_TIMEDOUT && j.failure.empty()) {
            // libcurl's own connection time-out: told as ours.
            j.failure = HttpClient::kTimedOutError;
            j.failureKind = HttpRequest::Failure::TimedOut;
        }
        bool ok = code == CURLE_OK && j.failure.empty();
        std::string error;
        HttpRequest::Failure failure = HttpRequest::Failure::None;
        // A failure set by this code goes before curl's own: an abort from onBody reaches here as
        // a plain write error, and only the job knows the reason.
        if (!ok) failure = j.failure.empty() ? HttpRequest::Failure::Transport : j.failureKind;
        if (!ok) {
            if (!j.failure.empty()) {
                error = j.failure;
            } else if (j.errorBuffer[0]) {
                error = j.errorBuffer;
            } else {
                error = curl_easy_strerror(code);
            }
        }
        const bool download = !j.spec.destinationPath.empty();
        FILE* file = j.file;
        j.file = nullptr;
        bool closeFailed = false;
        int closeErrno = 0;
        if (file) {
            // Closed before the file is moved, and on failures too. Closing can still report a
            // write error, and its errno is saved before another call can change it.
            closeFailed = std::fclose(file) != 0;
            closeErrno = errno;
        }

        if (download && ok) {
            if (status == 416) {
                // The partial file does not fit what the server holds now: drop
                // it, so that the next attempt starts over.
                std::error_code ec;
                std::filesystem::remove(j.spec.temporaryPath, ec);
                ok = false;
                failure = HttpRequest::Failure::Status;
                error = "HTTP status 416";
            } else if (status < 200 || status >= 300) {
                ok = false;
                failure = HttpRequest::Failure::Status;
                error = "HTTP status " + std::to_string(status);
            } else if (closeFailed) {
                ok = false;
                failure = HttpRequest::Failure::Storage;
                error = writeError(j.spec.temporaryPath, closeErrno);
            } else {
                // onBody is not called for an empty body, so no file was opened. One is made here,
                // because placeFile needs a file to move; it also empties what an earlier attempt
                // left.
                if (!j.bodyToFile && status != 206) {
                    // An empty body: an empty file.
                    if (FILE* empty = std::fopen(j.spec.temporaryPath.c_str(), "wb")) std::fclose(empty);
                    j.result.received = 0;
                }
                error = placeFile(j.spec.temporaryPath, j.spec.destinationPath);
                ok = error.empty();
                if (!ok) failure = HttpRequest::Failure::Storage;
                // When no size was announced, the received size stands in for it, so that
                // HttpQueue::progress counts this file in full.
                if (ok && j.result.expected == 0) j.result.expected = j.result.received;
            }
        }
        if (!download && ok) {
            // Bytes that do not fit the charset are no failure: the request finishes with its raw
            // body and an empty text. The cap is passed on because text can grow in decoding; a
            // Latin-1 letter with an accent takes two bytes in UTF-8.
            switch (http::decodeToUtf8(j.result.body, charset, j.result.bodyText, j.spec.maxBodySize)) {
                case http::Decoded::Ok:
                    break;
                case http::Decoded::Invalid:
                    j.result.bodyText.clear();
                    break;
                case http::Decoded::TooLarge:
                    ok = false;
                    failure = HttpRequest::Failure::TooLarge;
                    error = HttpClient::kBodyTooLargeError;
                    break;
            }
        }
        // After a time-out, a transport error or a status other than 416 the partial file stays,
        // for a later attempt to continue.
        if (download && (failure == HttpRequest::Failure::TooLarge || failure == HttpRequest::Failure::Storage)) {
            // A partial file past the cap, or one the disk could not take, is no
            // start for a later attempt: it goes, and gives its space back.
            std::error_code ec;
            std::filesystem::remove(j.spec.temporaryPath, ec);
        }
        // Swapping with an empty string also releases the memory, which clear() need not do. A
        // failed download keeps its body, which can hold the start of the server's error page.
        if (!download && !ok) {
            // Nothing half-read reaches the caller.
            std::string().swap(j.result.body);
            std::string().swap(j.result.bodyText);
        }
        j.result.ok = ok;
        j.result.error = std::move(error);
        j.result.failure = ok ? HttpRequest::Failure::None : failure;

        std::weak_ptr<HttpEngine> weak = self;
        const std::uint64_t id = j.spec.id;
        // Held by a shared pointer, so the task can be copied without copying the body. The result
        // is moved out of the job before the job is destroyed.
        auto result = std::make_shared<JobResult>(std::move(j.result));
        finishJob(j);
        post([weak, id, result] {
            if (auto engine = weak.lock()) engine->deliverResult(id, std::move(*result));
        });
    }

    // Moves the finished temporary file over the destination.
    static std::string placeFile(const std::string& temporary, const std::string& destination) {
        // Returns an empty text on success and the message to report otherwise. The file is
        // written under its temporary name and moved only when complete, so an interrupted
        // download leaves the destination as it was.
        std::error_code ec;
        const std::filesystem::path dest(destination);
        if (dest.has_parent_path()) std::filesystem::create_directories(dest.parent_path(), ec);
        // An error from making the directory is dropped, because the move below fails by itself if
        // the directory is missing.
        ec.clear();
        std::filesystem::rename(temporary, dest, ec);
        if (ec) {
            // Another file system: copy, then drop the temporary file.
            ec.clear();
            std::filesystem::copy_file(temporary, dest, std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) return "Cannot move the file to " + destination + ": " + ec.message();
            // The destination is in place by now, so a failure to remove the temporary file is not
            // reported.
            std::filesystem::remove(temporary, ec);
        }
        return {};
    }

    // ---- main thread, from posted tasks
    void deliverStarted(std::uint64_t id) {
        auto it = live.find(id);
        if (it == live.end()) return;
        // The copied pointer keeps the request alive if the queue's callback cancels it, which
        // takes it out of live.
        std::shared_ptr<HttpRequest> request = it->second;
        if (request->queue_) request->queue_->requestStarted(*request);
    }

    void deliverProgress(std::uint64_t id, std::uint64_t received, std::uint64_t expected) {
        auto it = live.find(id);
        if (it == live.end()) return;
        std::shared_ptr<HttpRequest> request = it->second;
        request->received_ = received;
        request->expected_ = expected;
        if (request->queue_) request->queue_->requestProgressed();
    }

    // Last step of a request that was not cancelled. It leaves live before any callback, so the
    // delegate can start or cancel requests without disturbing the iterator, and its fields and
    // state are complete when the delegate sees them. A cancel() from inside the delegate does
    // nothing, as the state is no longer Running.
    void deliverResult(std::uint64_t id, JobResult result) {
        auto it = live.find(id);
        if (it == live.end()) return;  // cancelled meanwhile
        std::shared_ptr<HttpRequest> request = it->second;
        live.erase(it);
        request->status_ = result.status;
        request->body_ = std::move(result.body);
        request->bodyText_ = std::move(result.bodyText);
        request->error_ = std::move(result.error);
        request->failure_ = result.failure;
        request->headers_ = std::move(result.headers);
        request->received_ = result.received;
        request->expected_ = result.expected;
        request->state_ = result.ok ? HttpRequest::State::Finished : HttpRequest::State::Failed;
        if (HttpRequestDelegate* delegate = request->delegate_) {
            if (result.ok) {
                delegate->requestFinished(*request);
            } else {
                delegate->requestFailed(*request);
            }
        }
        // The delegate may have reset or destroyed the queue: read it again.
        if (request->queue_) request->queue_->requestEnded(*request);
    }
};

// ---------------------------------------------------------------------------
// HttpRequest

std::shared_ptr<HttpRequest> HttpRequest::get(std::string url) {
    return std::make_shared<HttpRequest>(Method::Get, std::move(url));
}

std::shared_ptr<HttpRequest> HttpRequest::post(std::string url) {
    return std::make_shared<HttpRequest>(Method::Post, std::move(url));
}

std::shared_ptr<HttpRequest> HttpRequest::download(std::string url, std::string destinationPath,
                                                   std::string temporaryPath) {
    auto request = std::make_shared<HttpRequest>(Method::Get, std::move(url));
    // Must come before destinationPath is moved away. "a.zip" gives "a.zip.part"; the same name on
    // the next attempt is how a partial file is found again.
    if (temporaryPath.empty()) temporaryPath = destinationPath + ".part";
    request->destinationPath_ = std::move(destinationPath);
    request->temporaryPath_ = std::move(temporaryPath);
    return request;
}

HttpRequest::HttpRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}

HttpRequest::~HttpRequest() = default;

// The value comes first and the key second. Repeated keys are all kept, in the order of the calls.
void HttpRequest::setPostValue(const std::string& value, const std::string& key) {
    postValues_.emplace_back(key, value);
}

// HttpClient::start calls this once, so values added after the start are not sent.
std::string HttpRequest::postBody() const { return http::formBody(postValues_); }

// Ends a request that waits or runs; for one already ended it does nothing. The delegate is not
// told. The state is set before the queue is called, because requestEnded removes the request from
// its lists only when it reads Cancelled.
void HttpRequest::cancel() {
    if (state_ != State::Ready && state_ != State::Running) return;
    // Keep this request alive while the engine and the queue let go of it.
    std::shared_ptr<HttpRequest> keep = weak_from_this().lock();
    const bool running = state_ == State::Running;
    state_ = State::Cancelled;
    if (running) {
        // The engine may be gone already, together with its client; there is nothing left to stop
        // then.
        if (auto engine = engine_.lock()) engine->cancel(id_);
    }
    if (queue_) {
        HttpQueue* queue = queue_;
        queue_ = nullptr;
        queue->requestEnded(*this);
    }
}

// ---------------------------------------------------------------------------
// HttpQueue

HttpQueue::HttpQueue(HttpClient& client) : client_(client) {}

HttpQueue::~HttpQueue() {
    // The callbacks go first, so that nothing in reset() can call out of a queue that is being
    // destroyed.
    progress_ = nullptr;
    started_ = nullptr;
    reset();
}

// A null request, or one that has already been started or has ended, is ignored. queue_ is set
// before the start because HttpClient::start reads it to decide whether progress is posted.
void HttpQueue::addRequest(const std::shared_ptr<HttpRequest>& request) {
    if (!request || request->state_ != HttpRequest::State::Ready) return;
    request->queue_ = this;
    requests_.push_back(request);
    if (going_) {
        client_.start(request);
    } else {
        waiting_.push_back(request);
    }
}

void HttpQueue::go() {
    // Stays true from here on, through reset() as well: requests added later start at once.
    going_ = true;
    std::vector<std::shared_ptr<HttpRequest>> waiting;
    waiting.swap(waiting_);
    for (const auto& request : waiting) {
        // A waiting request may have been started directly on the client meanwhile, and start()
        // throws for one that is not Ready.
        if (request->state_ == HttpRequest::State::Ready) client_.start(request);
    }
}

// Each request is detached before it is cancelled, so cancel() does not call back into this queue
// and no progress is reported. Requests that have ended are merely let go.
void HttpQueue::reset() {
    std::vector<std::shared_ptr<HttpRequest>> requests;
    requests.swap(requests_);
    waiting_.clear();
    for (const auto& request : requests) {
        request->queue_ = nullptr;
        request->cancel();
    }
}

// Finished and failed requests stay in the list for progress(), but are not counted here.
std::size_t HttpQueue::requestsCount() const {
    return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [](const auto& r) {
        return r->state_ == HttpRequest::State::Ready || r->state_ == HttpRequest::State::Running;
    }));
}

// Bytes received over bytes expected, summed over the requests whose size is known. With 500 of
// 1000 and a second of unknown size it gives 0.5; once the second announces 3000 it gives 500/4000
// = 0.125, so the value can fall. An empty queue gives 0, and the early 1.0 needs every request
// Finished.
double HttpQueue::progress() const {
    std::uint64_t received = 0;
    std::uint64_t expected = 0;
    bool allDone = !requests_.empty();
    for (const auto& request : requests_) {
        const bool done = request->state_ == HttpRequest::State::Finished;
        if (!done) allDone = false;
        if (request->expected_ > 0) {
            expected += request->expected_;
            received += std::min(request->received_, request->expected_);
        }
    }
    if (allDone) return 1.0;
    if (expected == 0) return 0.0;
    return static_cast<double>(received) / static_cast<double>(expected);
}

void HttpQueue::requestStarted(HttpRequest& request) {
    if (started_) started_(request);
}

void HttpQueue::requestProgressed() {
    if (progress_) progress_(progress());
}

// Called after a result and after a cancel. Only cancelled requests are removed, so they no longer
// weigh in progress(); the others stay. Both callers hold a shared pointer, so the reference
// outlives the removal.
void HttpQueue::requestEnded(HttpRequest& request) {
    if (request.state_ == HttpRequest::State::Cancelled) {
        std::erase_if(requests_, [&](const auto& r) { return r.get() == &request; });
        std::erase_if(waiting_, [&](const auto& r) { return r.get() == &request; });
    }
    if (progress_) progress_(progress());
}

// ---------------------------------------------------------------------------
// HttpClient

HttpClient::HttpClient(Poster poster) : engine_(std::make_shared<HttpEngine>(std::move(poster))) {
    // Must be set before the worker starts, because the worker reads it without a lock.
    engine_->self = engine_;
    engine_->startWorker();
}

// Blocks until the worker has ended its current round. Requests still running are then Cancelled.
HttpClient::~HttpClient() { engine_->stop(); }

// For example "App 1.0 (Phone; System 5; en)" from the six parts in order.
std::string HttpClient::formatUserAgent(const std::string& appName, const std::string& appVersion,
                                        const std::string& deviceModel, const std::string& systemName,
                                        const std::string& systemVersion, const std::string& locale) {
    return appName + " " + appVersion + " (" + deviceModel + "; " + systemName + " " + systemVersion + "; " +
           locale + ")";
}

void HttpClient::setUserAgent(std::string userAgent) { userAgent_ = std::move(userAgent); }

// Looks for the exact name first, then for the longest matching "*." entry, then for "*"; an empty
// result means no mapping. Exact keys must be stored in lower case, as only the host is converted
// for that lookup.
std::string HttpClient::mappedAddress(const std::string& host) const {
    const std::string name = asciiLower(host);
    if (auto it = hostMap_.find(name); it != hostMap_.end()) return it->second;
    std::string best;
    std::size_t bestLength = 0;
    for (const auto& [key, address] : hostMap_) {
        if (key.size() > 2 && key.compare(0, 2, "*.") == 0) {
            const std::string suffix = asciiLower(key.substr(1));  // ".domain"
            // For a.b.test both "*.test" and "*.b.test" match, and the second wins with its longer
            // suffix. The name must be longer than the suffix, so b.test itself does not match
            // "*.b.test".
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                suffix.size() > bestLength) {
                best = address;
                bestLength = suffix.size();
            }
        }
    }
    if (!best.empty()) return best;
    if (auto it = hostMap_.find("*"); it != hostMap_.end()) return it->second;
    return {};
}

namespace {

// Returns an empty text when curl cannot parse the address, for instance when it has no scheme;
// start() then looks for no mapping.
std::string hostOf(const std::string& url) {
    std::string host;
    CURLU* handle = curl_url();
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
            host = part;
            curl_free(part);
        }
    }
    curl_url_cleanup(handle);
    return host;
}

// "HOST::ADDRESS:PORT" for CURLOPT_CONNECT_TO (any port of HOST).
std::string connectEntry(const std::string& host, const std::string& address) {
    // "a.test" with "box:8080" gives "a.test::box:8080". Without a port the entry ends in a colon,
    // "a.test::box:", and the port of the URL is kept.
    const std::size_t colon = address.rfind(':');
    if (colon == std::string::npos) return host + "::" + address + ":";
    return host + "::" + address.substr(0, colon) + ":" + address.substr(colon + 1);
}

}  // namespace

// Copies what the worker needs into a spec, marks the request as running and hands it over.
// Changes made to the request afterwards do not reach the transfer. A null request is returned as
// it is, and one that was started before throws.
const std::shared_ptr<HttpRequest>& HttpClient::start(const std::shared_ptr<HttpRequest>& request) {
    if (!request) return request;
    if (request->state_ != HttpRequest::State::Ready) {
        throw std::logic_error("HttpClient::start: a request runs only once; make a new one");
    }
    JobSpec spec;
    spec.id = ++engine_->nextId;
    spec.method = request->method_;
    spec.url = request->url_;
    if (request->method_ == HttpRequest::Method::Post) spec.body = request->postBody();
    spec.userAgent = userAgent_;
    spec.timeout = timeout_;
    spec.startedAt = SteadyClock::now();
    spec.caFile = caFile_;
    spec.destinationPath = request->destinationPath_;
    spec.temporaryPath = request->temporaryPath_;
    spec.allowResume = request->allowResume_;
    spec.fromQueue = request->queue_ != nullptr;
    // The request's own limit goes first. Without one, a download is unlimited and other requests
    // get the client's limit.
    spec.maxBodySize = request->maxBodySize_.value_or(request->isDownload() ? UINT64_MAX : maxBodySize_);
    spec.minimumRate = request->minimumRate_;
    spec.rateWindow = request->rateWindow_;
    const std::string host = asciiLower(hostOf(request->url_));
    const std::string address = host.empty() ? std::string() : mappedAddress(host);
    if (!address.empty()) {
        spec.connectTo.push_back(connectEntry(host, address));
        spec.bypassProxy = true;
    }
    // Exact entries also serve redirects to another mapped host.
    for (const auto& [key, value] : hostMap_) {
        // Wildcard keys are left out because a CONNECT_TO entry names one host, so a redirect to a
        // host that only a wildcard covers goes to its usual address. The request's own host was
        // dealt with above.
        if (key != "*" && key.rfind("*.", 0) != 0 && key != host) spec.connectTo.push_back(connectEntry(key, value));
    }

    request->state_ = HttpRequest::State::Running;
    request->id_ = spec.id;
    request->engine_ = engine_;
    request->received_ = 0;
    request->expected_ = 0;
    // This reference keeps the request alive until its result is delivered or it is cancelled,
    // even if the caller drops its own.
    engine_->live[spec.id] = request;
    engine_->send(HttpEngine::Command{HttpEngine::Command::Start, std::move(spec), 0});
    return request;
}

// Clears the delegate as well as cancelling. Only started requests are looked at: one still
// waiting in a queue keeps its delegate.
void HttpClient::cancelAllForDelegate(HttpRequestDelegate* delegate) {
    if (!delegate) return;
    // A separate list is needed because cancel() erases from live, which must not happen while it
    // is being walked.
    std::vector<std::shared_ptr<HttpRequest>> mine;
    for (const auto& [id, request] : engine_->live) {
        if (request->delegate_ == delegate) mine.push_back(request);
    }
    for (const auto& request : mine) {
        request->delegate_ = nullptr;
        request->cancel();
    }
}

void HttpClient::cancelAll() {
    std::vector<std::shared_ptr<HttpRequest>> all;
    for (const auto& [id, request] : engine_->live) all.push_back(request);
    // A queue's progress callback can run inside this loop; the copied pointers keep the remaining
    // requests alive, and cancelling one twice does nothing.
    for (const auto& request : all) request->cancel();
}

// Includes requests the worker has finished but whose result has not yet been delivered on the
// main thread.
std::size_t HttpClient::runningCount() const { return engine_->live.size(); }

}  // namespace platform
