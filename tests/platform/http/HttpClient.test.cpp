// The HTTP client against the stand-in server on 127.0.0.1: every game host
// is sent there through the host map, and the server's request log shows
// what arrived.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/http/HttpClient.h"
#include "tests/platform/http/GzipOfZeros.h"
#include "tests/platform/http/MainPump.h"
#include "tests/support/DevServer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

using platform::HttpClient;
using platform::HttpQueue;
using platform::HttpRequest;

namespace {

// The first two hosts match the "*.game.kwomb.test" entry that SetUp puts in the host map, while
// the content host has an entry of its own. The server still sees the original host name, and logs
// the first label of a game host as the zone.
const std::string kZoneUrl = "http://s1.game.kwomb.test/";
const std::string kChannelUrl = "http://qrkw.game.kwomb.test/";
const std::string kContentUrl = "http://content.kwomb.test/";

// Records what its requests report, on the thread that reports it.
class Recorder : public platform::HttpRequestDelegate {
public:
    // A copy of the request's state at the moment of the callback, so a test can check what the
    // delegate could see then, apart from what the request holds later.
    struct Report {
        bool finished = false;
        int status = 0;
        std::string text;
        std::string error;
        nlohmann::json userInfo;
        std::thread::id thread;
    };
    void requestFinished(HttpRequest& request) override { add(request, true); }
    void requestFailed(HttpRequest& request) override { add(request, false); }
    std::vector<Report> reports;

private:
    // Both callbacks end here and differ only in the flag. A second report for the same request
    // would add a second entry, which is how run() notices duplicates.
    void add(HttpRequest& request, bool finished) {
        reports.push_back({finished, request.responseStatusCode(), request.responseString(), request.error(),
                           request.userInfo(), std::this_thread::get_id()});
    }
};

// A file that cannot be opened reads as an empty string, so tests that care whether it is there
// ask exists() separately.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Bodies travel to the server inside JSON rules, whose strings must be valid UTF-8, so arbitrary
// bytes are sent as base64 in "bodyBase64".
std::string base64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size() because size() - 2 would wrap around for inputs shorter than two
    // bytes. Three bytes make 24 bits, which are cut into four groups of six: "caf" becomes
    // "Y2Fm".
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63]};
    }
    // One or two bytes can be left over. They are shifted to the top of the 24 bits and the
    // missing groups become "=": a last byte of 0xE9 gives "6Q==".
    if (bytes.size() - i == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// The fixed seed gives the same sequence on each call, so a shorter result is the beginning of a
// longer one. Tests rely on this when they write a partial file that must match the start of the
// served file.
std::string randomBytes(std::size_t size) {
    std::mt19937 random(42);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 255);
    return bytes;
}

// Gives each test a server of its own, a client whose reports are posted into pump, and two
// folders: content is what the server serves, data is where downloads land. A report reaches its
// delegate only while the test pumps, so tests wait through pump and do not simply sleep. The
// order of the members matters, because they are built from top to bottom and destroyed in
// reverse.
class HttpClientTest : public ::testing::Test {
protected:
    // Passes content.path() to the server, which works because content is declared, and therefore
    // constructed, before server.
    HttpClientTest() : server(DevServer::defaultProgram(), DevServer::defaultRoot(), {content.path()}) {}

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.isRunning());
        // The key comes from the running server's settings, so seal() and open() in the tests use
        // the same one as the server.
        key = server.settings().value("desKey", std::string());
        client.setHostMap({{"*.game.kwomb.test", server.address()}, {"content.kwomb.test", server.address()}});
    }

    // Starts a request with the recorder as delegate and waits for its report.
    Recorder::Report run(const std::shared_ptr<HttpRequest>& request) {
        Recorder recorder;
        request->setDelegate(&recorder);
        client.start(request);
        EXPECT_TRUE(pump.until([&] { return !recorder.reports.empty(); }));
        EXPECT_EQ(recorder.reports.size(), 1u);
        // After a wait that brought no report, an empty Report with finished false goes back, so
        // the caller's checks fail without reading past the end of the vector.
        return recorder.reports.empty() ? Recorder::Report{} : recorder.reports[0];
    }

    // Unwraps a game reply: the outer JSON object carries the sealed payload in "d", which is
    // opened with the server's key. Parsing without exceptions turns malformed text into a value
    // that is not an object, so it ends as a failed check and a null payload.
    nlohmann::json payloadOf(const std::string& text) {
        const nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
        EXPECT_TRUE(reply.is_object()) << text;
        return reply.is_object() ? DevServer::open(reply.value("d", std::string()), key) : nlohmann::json();
    }

    void putContent(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path file = std::filesystem::path(content.path()) / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before a request can ask for it.
        std::ofstream(file, std::ios::binary) << bytes;
    }

    TempFolder content;
    TempFolder data;
    DevServer server;
    MainPump pump;  // outlives the client, which posts into it
    HttpClient client{pump.poster()};
    std::string key;
};

TEST_F(HttpClientTest, FormPostCarriesTheFieldIntactTheHeadersAndTheUserInfo) {
    // Parameters whose envelope holds both "+" and "/".
    nlohmann::json params;
    std::string sealed;
    // Changes "n" until the sealed text contains both characters. They are the ones a form body
    // can damage: an unescaped "+" is decoded as a space. params keeps the values of the last
    // round, which the server's log is compared with below.
    for (int i = 0; sealed.find('+') == std::string::npos || sealed.find('/') == std::string::npos; ++i) {
        params = {{"u", "abc"}, {"t", "1"}, {"s", "s1"}, {"k", "x"}, {"n", std::to_string(i)}};
        sealed = DevServer::seal(params, key);
    }
    client.setUserAgent(HttpClient::formatUserAgent("kwomb", "1.0.0", "4-inch", "Linux", "6.1", "zh_CN"));
    auto request = HttpRequest::post(kZoneUrl + "base/playerbase");
    // The value comes first and the field name second.
    request->setPostValue(sealed, "d");
    request->setUserInfo({{"action", "getPlayerBase"}});

    const Recorder::Report report = run(request);
    EXPECT_TRUE(report.finished) << report.error;
    EXPECT_EQ(report.status, 200);
    // The report must arrive on the thread that pumps, not on one the client may use for its
    // transfers.
    EXPECT_EQ(report.thread, std::this_thread::get_id());
    EXPECT_EQ(report.userInfo, (nlohmann::json{{"action", "getPlayerBase"}}));
    EXPECT_EQ(payloadOf(report.text)["u"], "abc");
    EXPECT_TRUE(request->isFinished());
    EXPECT_EQ(client.runningCount(), 0u);

    const nlohmann::json entry = server.log().at(0);
    EXPECT_EQ(entry["method"], "POST");
    EXPECT_EQ(entry["host"], "s1.game.kwomb.test");
    // The server could open the envelope, so the field arrived unchanged; the next line compares
    // what was inside.
    EXPECT_EQ(entry["envelope"], "ok");
    EXPECT_EQ(entry["params"], params);
    EXPECT_EQ(entry["headers"]["content-type"], "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(entry["headers"]["accept-encoding"], "gzip");
    EXPECT_EQ(entry["headers"]["user-agent"], "kwomb 1.0.0 (4-inch; Linux 6.1; zh_CN)");
}

// Covers the two request forms that carry no envelope. The log is checked after both have run, so
// its entries are in the order of the calls.
TEST_F(HttpClientTest, GetAndEmptyPostReachTheChannelHost) {
    const Recorder::Report get = run(HttpRequest::get(kChannelUrl + "system/getdbversion"));
    EXPECT_TRUE(get.finished) << get.error;
    EXPECT_TRUE(payloadOf(get.text).contains("f_db_version"));

    const Recorder::Report post = run(HttpRequest::post(kChannelUrl + "system/getserver"));
    EXPECT_TRUE(post.finished) << post.error;
    EXPECT_TRUE(payloadOf(post.text).is_array());

    const nlohmann::json log = server.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["method"], "GET");
    EXPECT_EQ(log[1]["method"], "POST");
    EXPECT_EQ(log[1]["envelope"], "none");
    EXPECT_EQ(log[1]["zone"], "qrkw");
}

TEST_F(HttpClientTest, TransportFailuresReachTheFailurePath) {
    // Short enough that the five-second delay below ends as a time-out after 0.3 s.
    client.setTimeout(std::chrono::milliseconds(300));
    struct Case {
        const char* name;
        nlohmann::json rule;
        const char* errorPart;
    };
    const Case cases[] = {
        {"server slower than the time-out", {{"mode", "delay"}, {"ms", 5000}}, "timed out"},
        {"connection dropped before the body", {{"mode", "drop"}}, ""},
        {"connection dropped in the body", {{"mode", "drop"}, {"bytes", 20}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case table is const, so the rule is copied before the path, which the cases share,
        // is added.
        nlohmann::json rule = c.rule;
        rule["path"] = "base/playerbase";
        ASSERT_TRUE(server.control(rule));
        auto request = HttpRequest::post(kZoneUrl + "base/playerbase");
        request->setPostValue(DevServer::seal({{"u", "a"}}, key), "d");
        const Recorder::Report report = run(request);
        EXPECT_FALSE(report.finished);
        EXPECT_TRUE(request->isFailed());
        EXPECT_NE(report.error.find(c.errorPart), std::string::npos) << report.error;
    }
    // Nothing was tried twice.
    EXPECT_EQ(server.log().size(), 2u);  // the delayed one is logged only once it answers
}

// The time-out bounds a request as a whole, however its reply keeps moving:
// each case takes many times the time-out, with no pause as long as it.
TEST_F(HttpClientTest, ARequestWhoseReplyKeepsMovingTimesOutAsAWhole) {
    client.setTimeout(std::chrono::milliseconds(300));
    const std::string body(60, 'a');  // 6 s at a byte every 100 ms
    struct Case {
        const char* name;
        // A list because the redirect case needs one rule per hop. Its two replies take 250 ms
        // each: both are under the 300 ms limit, but together they need 500 ms, so only a limit
        // that runs across the redirect catches them.
        std::vector<nlohmann::json> rules;
        HttpRequest::Method method;
        const char* path;
    };
    const Case cases[] = {
        {"a game reply trickled", {{{"path", "base/playerbase"}, {"trickleMs", 100}}}, HttpRequest::Method::Post,
         "base/playerbase"},
        {"a raw reply trickled",
         {{{"path", "raw"}, {"mode", "raw"}, {"body", body}, {"trickleMs", 100}}},
         HttpRequest::Method::Get,
         "raw"},
        {"a redirect and its target, each a little faster than the time-out",
         {{{"path", "old"}, {"mode", "redirect"}, {"location", "/raw"}, {"ms", 250}},
          {{"path", "raw"}, {"mode", "raw"}, {"body", body}, {"ms", 250}}},
         HttpRequest::Method::Get,
         "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the server between cases, since two of them set a rule for the same path "raw".
        server.reset();
        for (const nlohmann::json& rule : c.rules) ASSERT_TRUE(server.control(rule));
        auto request = std::make_shared<HttpRequest>(c.method, kZoneUrl + c.path);
        if (c.method == HttpRequest::Method::Post) request->setPostValue(DevServer::seal({{"u", "a"}}, key), "d");
        const Recorder::Report report = run(request);
        EXPECT_FALSE(report.finished) << "after " << request->receivedBytes() << " bytes";
        EXPECT_EQ(request->failure(), HttpRequest::Failure::TimedOut) << report.error;
        EXPECT_EQ(report.error, HttpClient::kTimedOutError);
        // At one byte every 100 ms, about three of the 60 bytes can arrive before the limit.
        EXPECT_LT(request->receivedBytes(), body.size());
        // A body cut off by the time-out is not exposed, not even in part.
        EXPECT_TRUE(request->responseData().empty());
    }
}

// A download is long by nature and continued later: it fails only when it
// stalls, however long it takes in all.
TEST_F(HttpClientTest, ADownloadGoesOnWhileItMovesAndTimesOutOnceItStalls) {
    // Lies between the 100 ms pause of the first case and its 3.5 s in all (35 bytes at 100 ms).
    // That case can therefore finish only if the time-out restarts whenever data arrives.
    client.setTimeout(std::chrono::milliseconds(1500));
    const std::string bytes = randomBytes(35);
    putContent("zip/5.user.db", bytes);
    const std::string destination = data.at("user.db");
    const std::string temporary = data.at("temp/5.user.db__");
    struct Case {
        const char* name;
        nlohmann::json rule;
        bool finishes;
    };
    const Case cases[] = {
        {"a byte every 100 ms: 3.5 s in all", {{"trickleMs", 100}}, true},
        {"the headers, then a byte every 20 s", {{"trickleMs", 20000}}, false},
        {"no answer for 20 s", {{"mode", "delay"}, {"ms", 20000}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files go before each case. A partial file from the case before would turn the next
        // download into a continued one, and an old destination would spoil the check that a
        // stalled download creates none.
        std::filesystem::remove(destination);
        std::filesystem::remove(temporary);
        nlohmann::json rule = c.rule;
        rule["path"] = "zip/5.user.db";
        ASSERT_TRUE(server.control(rule));
        auto request = HttpRequest::download(kContentUrl + "zip/5.user.db", destination, temporary);
        const Recorder::Report report = run(request);
        EXPECT_EQ(report.finished, c.finishes) << report.error;
        if (c.finishes) {
            // Compared inside EXPECT_TRUE so that a mismatch does not print binary data into the
            // test output.
            EXPECT_TRUE(readFile(destination) == bytes);
        } else {
            EXPECT_EQ(request->failure(), HttpRequest::Failure::TimedOut) << report.error;
            EXPECT_EQ(report.error, HttpClient::kTimedOutError);
            EXPECT_FALSE(std::filesystem::exists(destination));
        }
    }
}

TEST_F(HttpClientTest, NoServerAtAllFails) {
    // Replaces the fixture's map: every host now leads to a local port where no server is
    // expected, so the connection itself fails and there is no HTTP reply at all.
    client.setHostMap({{"*", "127.0.0.1:1"}});
    const Recorder::Report report = run(HttpRequest::get(kZoneUrl + "x"));
    EXPECT_FALSE(report.finished);
    EXPECT_FALSE(report.error.empty());
}

// Each case sends exact bytes and compares the decoded text as UTF-8. The Latin-1 byte 0xE9, for
// instance, must come back as the two bytes of "é".
TEST_F(HttpClientTest, TheBodyIsDecodedInTheCharsetItDeclares) {
    struct Case {
        const char* contentType;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"application/json; charset=utf-8", "{\"m\":\"系统繁忙\"}", "{\"m\":\"系统繁忙\"}"},
        {"text/plain", "caf\xe9 \xa9", "café ©"},  // no charset: Latin-1
        {"text/plain; charset=ISO-8859-1", "caf\xe9", "café"},
        {"text/plain; charset=\"GBK\"", "\xcf\xb5\xcd\xb3", "系统"},
        {"text/plain; charset=utf-8", "bad \xff\xfe", ""},  // not UTF-8: no text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        ASSERT_TRUE(server.control(
            {{"path", "raw"}, {"mode", "raw"}, {"contentType", c.contentType}, {"bodyBase64", base64(c.bytes)}}));
        auto request = HttpRequest::get(kZoneUrl + "raw");
        const Recorder::Report report = run(request);
        // Bytes that do not fit the declared charset are not a transport error: the request still
        // finishes with an empty text, and responseData() keeps the bytes as they came.
        EXPECT_TRUE(report.finished) << report.error;
        EXPECT_EQ(report.text, c.text);
        EXPECT_EQ(request->responseData(), c.bytes);
    }
}

TEST_F(HttpClientTest, AReplyBodyPastItsCapFailsCleanlyAndIsNotReadOn) {
    // 262144 bytes. The UTF-16 case is built around this value: its 180000 bytes pass the check on
    // the body, and the 270000 bytes of decoded text then exceed the cap.
    constexpr std::uint64_t kCap = 256 * 1024;
    client.setMaxBodySize(kCap);
    std::string utf16le;  // 90000 × 中: 180000 bytes that make 270000 of UTF-8
    for (int i = 0; i < 90000; ++i) utf16le += std::string("\x2d\x4e", 2);
    struct Case {
        const char* name;
        std::string body;
        bool gzip;
        const char* contentType;
        // Without a value the client's cap applies; with one, the request's own cap takes its
        // place, whether higher or lower.
        std::optional<std::uint64_t> requestCap;
        // Names the check that should stop the request: BodyOverCap while bytes are still
        // arriving, TextOverCap only after the whole body is in and has been decoded.
        enum { Finished, BodyOverCap, TextOverCap } outcome;
    };
    // The gzip cases show that the cap counts inflated bytes. The bomb's 100 KB on the wire would
    // fit under 256 KB but must fail, while the gzip of exactly kCap zeros, under 2 KB on the
    // wire, is accepted.
    const Case cases[] = {
        {"gzip bomb: 100 KB that inflate to 16 MiB", gzipOfZeros(16 << 20), true, "application/json; charset=utf-16",
         std::nullopt, Case::BodyOverCap},
        {"one byte past the cap", std::string(kCap + 1, 'a'), false, "application/octet-stream", std::nullopt,
         Case::BodyOverCap},
        {"exactly the cap", std::string(kCap, 'a'), false, "application/octet-stream", std::nullopt, Case::Finished},
        {"exactly the cap, inflated", gzipOfZeros(kCap), true, "application/octet-stream", std::nullopt,
         Case::Finished},
        {"UTF-16 under the cap whose UTF-8 is over it", utf16le, false, "application/json; charset=utf-16le",
         std::nullopt, Case::TextOverCap},
        {"the request's own cap above the client's", std::string(kCap + 1, 'a'), false, "application/octet-stream",
         kCap + 1, Case::Finished},
        {"the request's own cap below the client's", std::string(1001, 'a'), false, "application/octet-stream",
         1000, Case::BodyOverCap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json rule = {
            {"path", "raw"}, {"mode", "raw"}, {"contentType", c.contentType}, {"bodyBase64", base64(c.body)}};
        // The body is sent as it is, already compressed; this header is what tells the client to
        // inflate it.
        if (c.gzip) rule["headers"] = {{"Content-Encoding", "gzip"}};
        ASSERT_TRUE(server.control(rule));
        auto request = HttpRequest::get(kZoneUrl + "raw");
        request->setMaxBodySize(c.requestCap);
        const Recorder::Report report = run(request);
        EXPECT_EQ(report.finished, c.outcome == Case::Finished) << report.error;
        // Works out the effective cap by the same rule the client is expected to follow.
        const std::uint64_t cap = c.requestCap.value_or(kCap);
        if (c.outcome == Case::Finished) {
            EXPECT_LE(request->responseData().size(), cap);
            EXPECT_FALSE(request->responseString().empty());
            continue;
        }
        EXPECT_EQ(report.error, HttpClient::kBodyTooLargeError);
        // Nothing half-read is delivered, and reading stopped at the chunk that
        // went past the cap (libcurl hands over at most 16 KiB at a time).
        EXPECT_TRUE(request->responseData().empty());
        EXPECT_TRUE(request->responseString().empty());
        if (c.outcome == Case::BodyOverCap) {
            // receivedBytes() counts after inflating, or the bomb could not get past the cap here.
            EXPECT_GT(request->receivedBytes(), cap);
            EXPECT_LE(request->receivedBytes(), cap + 16384);
        } else {
            // The body was read to its end, which shows that the decoded text and not the transfer
            // caused this failure.
            EXPECT_EQ(request->receivedBytes(), c.body.size());
        }
    }

    // A download streams to its file whatever the cap.
    const std::string bytes = randomBytes(kCap * 2);
    putContent("big.bin", bytes);
    // The client's cap of 256 KB is still set and the file has twice that size. A download is
    // limited only by a cap set on the request itself, as a later test does.
    const Recorder::Report download =
        run(HttpRequest::download(kContentUrl + "big.bin", data.at("big.bin"), data.at("temp/big.bin")));
    EXPECT_TRUE(download.finished) << download.error;
    EXPECT_TRUE(readFile(data.at("big.bin")) == bytes);
}

TEST_F(HttpClientTest, RedirectsAreFollowedAndCookiesKept) {
    // The location has no host, so it is resolved against the channel host and the second request
    // goes through the host map as well.
    ASSERT_TRUE(server.control({{"path", "old"}, {"mode", "redirect"}, {"location", "/system/getdbversion"}}));
    const Recorder::Report redirected = run(HttpRequest::get(kChannelUrl + "old"));
    EXPECT_TRUE(redirected.finished) << redirected.error;
    // The status is that of the final reply, not of the redirect.
    EXPECT_EQ(redirected.status, 200);
    EXPECT_TRUE(payloadOf(redirected.text).contains("f_db_version"));

    ASSERT_TRUE(server.control(
        {{"path", "set"}, {"mode", "raw"}, {"headers", {{"Set-Cookie", "session=abc; Path=/"}}}, {"body", "ok"}}));
    EXPECT_TRUE(run(HttpRequest::get(kChannelUrl + "set")).finished);
    EXPECT_TRUE(run(HttpRequest::get(kChannelUrl + "system/getdbversion")).finished);
    // The cookie set by the reply to one request is sent with the next one of the same client, and
    // the last log entry belongs to that next request.
    EXPECT_EQ(server.log().back()["headers"].value("cookie", ""), "session=abc");
}

TEST_F(HttpClientTest, ACancelledRequestNeverReportsAndTheClientGoesOn) {
    // The delay keeps the three requests unanswered while they are being cancelled, and the count
    // lets the rule apply to each of them.
    ASSERT_TRUE(server.control({{"path", "*"}, {"mode", "delay"}, {"ms", 300}, {"count", 3}}));
    // The two requests to be cancelled share this recorder, and the one that is kept has its own.
    // A single report here therefore proves that a cancellation did not hold.
    Recorder recorder;
    auto cancelled = HttpRequest::get(kChannelUrl + "system/getdbversion");
    auto byDelegate = HttpRequest::get(kChannelUrl + "system/getdbversion");
    Recorder other;
    auto kept = HttpRequest::get(kChannelUrl + "system/getdbversion");
    cancelled->setDelegate(&recorder);
    byDelegate->setDelegate(&recorder);
    kept->setDelegate(&other);
    client.start(cancelled);
    client.start(byDelegate);
    client.start(kept);
    cancelled->cancel();
    // Cancels by delegate instead of by request. The first request has the same delegate and is
    // already cancelled, so the call also meets one that is done with.
    client.cancelAllForDelegate(&recorder);
    EXPECT_TRUE(cancelled->isCancelled());
    EXPECT_TRUE(byDelegate->isCancelled());
    // The delegate is cleared too, so the request no longer points to an object that may soon be
    // destroyed.
    EXPECT_EQ(byDelegate->delegate(), nullptr);

    EXPECT_TRUE(pump.until([&] { return !other.reports.empty(); }));
    // Goes on pumping well past the 300 ms delay, so that a late report from a cancelled request
    // would have time to show up.
    pump.runFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(other.reports.size(), 1u);
    EXPECT_EQ(client.runningCount(), 0u);
    // A request can be started only once; a further attempt needs a new object.
    EXPECT_THROW(client.start(kept), std::logic_error);
}

TEST_F(HttpClientTest, ClientDestroyedWithRequestsInFlightOrDeliveredReportsNothing) {
    // Delays only this path, so the request for system/getserver is answered right away. The two
    // requests are then in different states when the client is destroyed.
    ASSERT_TRUE(server.control({{"path", "system/getdbversion"}, {"mode", "delay"}, {"ms", 300}}));
    Recorder recorder;
    {
        // Posts into the fixture's pump, which lives on after this client, so reports already
        // queued there are still run once the client is gone.
        HttpClient shortLived(pump.poster());
        shortLived.setHostMap({{"*", server.address()}});
        auto inFlight = HttpRequest::get(kChannelUrl + "system/getdbversion");
        inFlight->setDelegate(&recorder);
        shortLived.start(inFlight);
        auto answered = HttpRequest::get(kChannelUrl + "system/getserver");
        answered->setDelegate(&recorder);
        shortLived.start(answered);
        // Without pumping: the answered request's report waits in the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // Runs whatever the destroyed client had queued and waits past the 300 ms reply. Neither may
    // reach the recorder.
    pump.runFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(HttpClientTest, AnInterruptedDownloadResumesWhereItStoppedAndTheFileIsExact) {
    const std::string bytes = randomBytes(300000);
    putContent("zip/7.kwomb.db", bytes);
    const std::string destination = data.at("caches/kwomb.db");
    const std::string temporary = data.at("caches/temp/kwomb.db__");

    // Cuts the connection after 120000 of the 300000 bytes.
    ASSERT_TRUE(server.control({{"path", "zip/7.kwomb.db"}, {"mode", "drop"}, {"bytes", 120000}}));
    const Recorder::Report first = run(HttpRequest::download(kContentUrl + "zip/7.kwomb.db", destination, temporary));
    EXPECT_FALSE(first.finished);
    EXPECT_FALSE(std::filesystem::exists(destination));
    // The bytes received before the break stay in the temporary file, and its length is what tells
    // the next attempt where to continue.
    EXPECT_EQ(readFile(temporary), bytes.substr(0, 120000));

    // A new request knows about the first one only through the temporary path, so both have to
    // name the same file.
    auto second = HttpRequest::download(kContentUrl + "zip/7.kwomb.db", destination, temporary);
    const Recorder::Report report = run(second);
    EXPECT_TRUE(report.finished) << report.error;
    // 206 is the status for partial content: the server sent the remaining 180000 bytes and not
    // the whole file.
    EXPECT_EQ(report.status, 206);
    EXPECT_TRUE(readFile(destination) == bytes);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    // Counts from the start of the file, including the 120000 bytes kept from the first attempt.
    // The expected size is likewise that of the whole file, so progress does not jump back when a
    // download continues.
    EXPECT_EQ(second->receivedBytes(), bytes.size());
    EXPECT_EQ(second->expectedBytes(), bytes.size());

    const nlohmann::json log = server.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FALSE(log[0]["headers"].contains("range"));
    EXPECT_EQ(log[1]["headers"]["range"], "bytes=120000-");
}

TEST_F(HttpClientTest, DownloadsThatCannotResumeStartOverOrFailWithoutTouchingTheFile) {
    const std::string bytes = randomBytes(5000);
    putContent("a.png", bytes);
    const std::string destination = data.at("a.png");
    const std::string temporary = data.at("temp/a.png");
    // This test writes partial files itself before the first download runs, so the folder has to
    // be there already.
    std::filesystem::create_directories(data.at("temp"));

    // The server ignores the range and sends everything: the partial file starts over.
    std::ofstream(temporary, std::ios::binary) << "stale bytes";
    ASSERT_TRUE(server.control(
        {{"path", "a.png"}, {"mode", "raw"}, {"contentType", "image/png"}, {"bodyBase64", base64(bytes)}}));
    const Recorder::Report whole = run(HttpRequest::download(kContentUrl + "a.png", destination, temporary));
    EXPECT_TRUE(whole.finished) << whole.error;
    EXPECT_EQ(whole.status, 200);
    // Had the reply been appended to the old partial file, the result would be 5011 bytes long and
    // wrong at the start.
    EXPECT_TRUE(readFile(destination) == bytes);
    // "stale bytes" is 11 characters long, so the client did ask to continue from there; it was
    // the reply's status 200 that made it start over.
    EXPECT_EQ(server.log().back()["headers"]["range"], "bytes=11-");

    // An error status is a failure: the old file and the partial file stay as they were.
    std::ofstream(temporary, std::ios::binary) << "partial";
    ASSERT_TRUE(server.control({{"path", "a.png"}, {"mode", "raw"}, {"status", 500}, {"body", "oops"}}));
    const Recorder::Report error = run(HttpRequest::download(kContentUrl + "a.png", destination, temporary));
    EXPECT_FALSE(error.finished);
    EXPECT_EQ(error.status, 500);
    EXPECT_TRUE(readFile(destination) == bytes);
    // The error page "oops" was not written into the partial file, which can still be continued
    // later.
    EXPECT_EQ(readFile(temporary), "partial");

    // A partial file longer than the server's file cannot continue: it fails
    // once and is dropped, and the next attempt starts over.
    std::ofstream(temporary, std::ios::binary) << randomBytes(6000);
    // The partial file has 6000 bytes and the served file 5000, so the range starts past the end
    // and the server answers 416. Keeping the partial file would make each later attempt fail in
    // the same way.
    const Recorder::Report tooLong = run(HttpRequest::download(kContentUrl + "a.png", destination, temporary));
    EXPECT_FALSE(tooLong.finished);
    EXPECT_EQ(tooLong.status, 416);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    // With the partial file gone, the same call starts from the first byte and succeeds.
    EXPECT_TRUE(run(HttpRequest::download(kContentUrl + "a.png", destination, temporary)).finished);
    EXPECT_TRUE(readFile(destination) == bytes);

    // A missing file likewise.
    const Recorder::Report missing = run(HttpRequest::download(kContentUrl + "b.png", data.at("b.png"), data.at("temp/b.png")));
    EXPECT_FALSE(missing.finished);
    EXPECT_EQ(missing.status, 404);
    // A failed download leaves no empty file or error page at the destination.
    EXPECT_FALSE(std::filesystem::exists(data.at("b.png")));
}

TEST_F(HttpClientTest, ADownloadPastItsCapFailsAtOnceAndLeavesNoPartialFile) {
    putContent("big.png", randomBytes(300000));
    putContent("small.png", randomBytes(50000));
    const std::string destination = data.at("art.png");
    const std::string temporary = data.at("temp/art.png__");
    struct Case {
        const char* what;
        const char* path;
        const char* variant;         // how the server serves it
        std::size_t staleBytes;      // a partial file left by an earlier attempt
        std::uint64_t cap;
    };
    // The cases reach the cap in three ways: by counting bytes when no length is announced, by the
    // announced length alone, and by adding the length of a continued part to what is on disk. In
    // the last case 90000 bytes are kept and 210000 are still to come, 300000 against a cap of
    // 100000.
    const Case cases[] = {
        {"an endless reply without a length", "small.png", "endless_download", 0, 1000000},
        {"a length past the cap", "big.png", "", 0, 100000},
        {"a continued part that would pass the cap", "big.png", "", 90000, 100000},
    };
    for (const Case& c : cases) {
        // A case without a variant passes an empty list, so the variant of the case before does
        // not stay switched on.
        ASSERT_TRUE(server.useVariants(c.variant[0] ? std::vector<std::string>{c.variant} : std::vector<std::string>{}));
        std::filesystem::remove(temporary);
        if (c.staleBytes) {
            std::filesystem::create_directories(data.at("temp"));
            // These bytes are the true beginning of big.png, because randomBytes() repeats its
            // sequence. Only the size can be the reason for the failure.
            std::ofstream(temporary, std::ios::binary) << randomBytes(c.staleBytes);
        }
        auto request = HttpRequest::download(kContentUrl + c.path, destination, temporary);
        request->setMaxBodySize(c.cap);
        const Recorder::Report report = run(request);
        EXPECT_FALSE(report.finished) << c.what;
        EXPECT_EQ(request->failure(), HttpRequest::Failure::TooLarge) << c.what << ": " << report.error;
        EXPECT_EQ(report.error, HttpClient::kBodyTooLargeError) << c.what;
        // Bytes beyond the cap are not counted as received, unlike a reply held in memory, which
        // may go past its cap by one chunk.
        EXPECT_LE(request->receivedBytes(), c.cap) << c.what;
        // The partial file is removed here, while a dropped or slow download keeps its own:
        // continuing this one could only run into the same cap.
        EXPECT_FALSE(std::filesystem::exists(temporary)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(destination)) << c.what;
    }
    // Within the cap, the same file arrives whole.
    ASSERT_TRUE(server.useVariants({}));
    auto request = HttpRequest::download(kContentUrl + "small.png", destination, temporary);
    // Exactly the size of the file: a download may reach its cap but not pass it.
    request->setMaxBodySize(50000);
    EXPECT_TRUE(run(request).finished);
    EXPECT_EQ(std::filesystem::file_size(destination), 50000u);
}

TEST_F(HttpClientTest, ADownloadBelowItsMinimumRateFailsAndIsContinuedLaterWithARange) {
    const std::string bytes = randomBytes(20000);
    putContent("zip/3.user.db", bytes);
    const std::string destination = data.at("user.db");
    const std::string temporary = data.at("temp/3.user.db__");

    // One byte every 2 s: alive for the inactivity time-out, far below 1 KB/s over 2.5 s.
    ASSERT_TRUE(server.useVariants({"trickling_download"}));
    auto slow = HttpRequest::download(kContentUrl + "zip/3.user.db", destination, temporary);
    // Asks for 1024 bytes a second measured over 2.5 s, which is 2560 bytes in that time. The
    // trickling server delivers one or two.
    slow->setMinimumRate(1024, std::chrono::milliseconds(2500));
    const Recorder::Report report = run(slow);
    EXPECT_FALSE(report.finished);
    EXPECT_EQ(slow->failure(), HttpRequest::Failure::TooSlow) << report.error;
    EXPECT_EQ(report.error, HttpClient::kTooSlowError);
    EXPECT_FALSE(std::filesystem::exists(destination));
    ASSERT_TRUE(std::filesystem::exists(temporary)) << "kept for the next attempt";
    // May be zero if the download was given up before a byte was written, so the range is checked
    // below only when there was something to continue from.
    const std::size_t kept = std::filesystem::file_size(temporary);
    // Whatever was kept must be an exact beginning of the file, or the continued download would
    // join the wrong parts.
    EXPECT_EQ(readFile(temporary), bytes.substr(0, kept));

    ASSERT_TRUE(server.useVariants({}));
    auto again = HttpRequest::download(kContentUrl + "zip/3.user.db", destination, temporary);
    // The same minimum applies again; at the server's normal speed it does not get in the way.
    again->setMinimumRate(1024, std::chrono::milliseconds(2500));
    EXPECT_TRUE(run(again).finished);
    EXPECT_TRUE(readFile(destination) == bytes);
    if (kept > 0) {
        EXPECT_EQ(server.log().back()["headers"]["range"], "bytes=" + std::to_string(kept) + "-");
    }
}

TEST_F(HttpClientTest, ADownloadOntoAFullDiskFailsAsStorageAndLeavesNoPartialFile) {
    putContent("zip/4.kwomb.db", randomBytes(400000));
    const std::string destination = data.at("kwomb.db");
    const std::string temporary = data.at("temp/4.kwomb.db__");
    std::ofstream(destination, std::ios::binary) << "the old file";

    // The download runs where files may not grow past 64 KB: a disk that fills up half-way.
    const std::string outcome = runWithFileSizeLimit(64 * 1024, [&] {
        MainPump childPump;
        HttpClient childClient(childPump.poster());
        childClient.setHostMap({{"content.kwomb.test", server.address()}});
        Recorder recorder;
        auto request = HttpRequest::download(kContentUrl + "zip/4.kwomb.db", destination, temporary);
        request->setDelegate(&recorder);
        childClient.start(request);
        // Contains no "|", so the check below compares the whole text with the number and fails
        // with a readable message.
        if (!childPump.until([&] { return !recorder.reports.empty(); })) return std::string("no report");
        return std::to_string(static_cast<int>(request->failure())) + "|" + request->error();
    });
    // Takes the part before the "|", the number of the failure kind. The 400000-byte file cannot
    // fit under the 65536-byte limit, so the write error has to be reported as Storage and not as
    // a network failure.
    EXPECT_EQ(outcome.substr(0, outcome.find('|')), std::to_string(static_cast<int>(HttpRequest::Failure::Storage)))
        << outcome;
    // The system's own message for a write past the file size limit, which shows that the cause is
    // passed on in the error text.
    EXPECT_NE(outcome.find("File too large"), std::string::npos) << outcome;
    EXPECT_FALSE(std::filesystem::exists(temporary)) << "the partial file gives its space back";
    // The download writes to the temporary path until it is complete, so a failure half-way leaves
    // the earlier file untouched.
    EXPECT_EQ(readFile(destination), "the old file");
}

TEST_F(HttpClientTest, AQueueReportsStartsAndOverallProgressUpToOne) {
    putContent("zip/1.user.db", randomBytes(200000));
    putContent("zip/1.kwomb.db", randomBytes(400000));
    HttpQueue queue(client);
    std::vector<double> progress;
    std::vector<std::string> started;
    // The callbacks write into local vectors by reference. These are declared after the queue and
    // so are destroyed before it, which is why the test waits for its requests to be done.
    queue.setProgressCallback([&](double fraction) { progress.push_back(fraction); });
    queue.setRequestStartedCallback([&](HttpRequest& r) { started.push_back(r.userInfo().value("filename", "")); });
    Recorder recorder;
    auto user = HttpRequest::download(kContentUrl + "zip/1.user.db", data.at("user.db"), data.at("temp/user.db__"));
    user->setUserInfo({{"filename", "UserData"}});
    user->setDelegate(&recorder);
    auto game = HttpRequest::download(kContentUrl + "zip/1.kwomb.db", data.at("kwomb.db"), data.at("temp/kwomb.db__"));
    game->setUserInfo({{"filename", "GameData"}});
    game->setDelegate(&recorder);
    queue.addRequest(user);
    queue.addRequest(game);
    // Pumps for a while so that a request started too early would have the chance to show itself.
    pump.runFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(started.empty());  // nothing runs before go()
    queue.go();

    // An ASSERT because the next line reads both entries, which would run past the end of the
    // vector if a report were missing.
    ASSERT_TRUE(pump.until([&] { return recorder.reports.size() == 2; }));
    EXPECT_TRUE(recorder.reports[0].finished && recorder.reports[1].finished);
    // The two downloads may start in either order, so the names are sorted before they are
    // compared.
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"GameData", "UserData"}));
    ASSERT_FALSE(progress.empty());
    // The fraction covers the queue as a whole, 600000 bytes in two files, so it may end at 1 only
    // when both are in.
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    for (double p : progress) {
        EXPECT_GE(p, 0.0);
        EXPECT_LE(p, 1.0);
    }
    // Finished requests leave the queue, so the count is back at zero without any clean-up by the
    // caller.
    EXPECT_EQ(queue.requestsCount(), 0u);

    // A request added after go() starts at once.
    putContent("late.png", "png");
    auto late = HttpRequest::download(kContentUrl + "late.png", data.at("late.png"), data.at("temp/late.png"));
    late->setDelegate(&recorder);
    queue.addRequest(late);
    ASSERT_TRUE(pump.until([&] { return recorder.reports.size() == 3; }));
    EXPECT_EQ(readFile(data.at("late.png")), "png");
}

TEST_F(HttpClientTest, DestroyingAQueueCancelsItsDownloads) {
    putContent("big.db", randomBytes(300000));
    // Holds the reply back for 300 ms, so the request is still running when the queue goes out of
    // scope.
    ASSERT_TRUE(server.control({{"path", "big.db"}, {"mode", "delay"}, {"ms", 300}}));
    Recorder recorder;
    {
        HttpQueue queue(client);
        auto request = HttpRequest::download(kContentUrl + "big.db", data.at("big.db"), data.at("temp/big.db"));
        request->setDelegate(&recorder);
        queue.addRequest(request);
        queue.go();
        EXPECT_EQ(queue.requestsCount(), 1u);
    }  // the queue goes first: its request is cancelled
    // Twice the server's delay, so a download that had survived its queue would have finished and
    // reported by now.
    pump.runFor(std::chrono::milliseconds(600));
    EXPECT_TRUE(recorder.reports.empty());
    // The client itself is still alive here, so it was the queue's destruction that kept the file
    // from appearing.
    EXPECT_FALSE(std::filesystem::exists(data.at("big.db")));
}

}  // namespace
