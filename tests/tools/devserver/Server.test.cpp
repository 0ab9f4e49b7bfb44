// The stand-in server seen from outside: its envelope and signature checked
// with the test side's own cipher, its fixtures, content ranges and the
// failure modes of its control endpoint.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

// Runs a server of its own in each test, sends it requests and compares the replies, its log and
// its printed output with expected values. Most replies are JSON with a status r and a sealed
// field d: replyOf parses the outer object and payloadOf then opens d with the key taken from the
// server's settings. Control rules, held requests, variants and issued tokens live inside the
// server, so a test sets them up first, makes its calls, and uses reset to clear them. Tests with
// their own fixture or content folders must write the files before they build the server.
const std::string kChannelHost = "qrkw.game.kwomb.test";

// GoogleTest builds a new fixture object for each test, so each one starts with a new server and
// an empty log. That is why tests can compare log sizes and indexes exactly.
class DevServerTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on a running
    // server and on a key and salt that are not empty.
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
        salt = server.settings().value("userKey", std::string());
        ASSERT_FALSE(key.empty());
        ASSERT_FALSE(salt.empty());
    }

    // The reply of a call as JSON; the test fails when it is not JSON.
    nlohmann::json replyOf(const DevServer::Reply& reply) {
        // With exceptions off, text that is not JSON yields a discarded value, which is not an
        // object. The failure is recorded without stopping the test, and the caller gets an empty
        // object on which value() with a default still works.
        nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
        EXPECT_TRUE(body.is_object()) << reply.status << " " << reply.body << " " << reply.error;
        return body.is_object() ? body : nlohmann::json::object();
    }
    // The default of -1 makes a missing r fail just as a refusal does. The field d is opened in
    // any case; a field that cannot be opened comes back as null, which the badpayload case below
    // relies on.
    nlohmann::json payloadOf(const DevServer::Reply& reply) {
        const nlohmann::json body = replyOf(reply);
        EXPECT_EQ(body.value("r", -1), 1) << reply.body;
        return DevServer::open(body.value("d", std::string()), key);
    }

    // The fixed u, t and s make the expected signature a constant: the MD5 of the salt followed by
    // "abc123", "1700000000" and "s1". The k sent here is arbitrary and the calls are still
    // answered, so these tests do not show a check of the incoming signature.
    nlohmann::json sessionParams() const {
        return {{"u", "abc123"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "whatever"}, {"uid", "10001"}};
    }

    DevServer server;
    // Seals and opens the field d; it comes from the server's settings, so both sides use the same
    // one.
    std::string key;
    // Leads the text hashed into k: salt, u, t and s joined with no separator.
    std::string salt;
};

TEST_F(DevServerTest, LoginReplyIsSealedAndSignedAndItsParametersAreLogged) {
    // The nick is not ASCII on purpose: the log must give back exactly these parameters, so the
    // text has to survive sealing, form encoding and decoding unchanged.
    const nlohmann::json params = {{"nick", "玩家"}, {"uid", "u-1"}, {"sid", "token"},
                                   {"s", "s1"},      {"udid", "D-1"}, {"kick", "0"}};
    const DevServer::Reply reply = server.call(kZoneHost, "qr/login", params);
    ASSERT_EQ(reply.status, 200) << reply.error;
    EXPECT_NE(reply.headers.at("content-type").find("charset=utf-8"), std::string::npos);
    const nlohmann::json payload = payloadOf(reply);
    ASSERT_TRUE(payload.is_object());

    for (const char* keyName : {"s_check", "is_online", "has_player", "time", "player", "u", "t", "k", "f_notice",
                                "f_login_lottery"}) {
        EXPECT_TRUE(payload.contains(keyName)) << keyName;
    }
    EXPECT_EQ(payload["s"], "s1");
    // A login is sent no u or t, so the signature is computed from the ones the reply itself
    // carries.
    EXPECT_EQ(payload["k"], DevServer::md5Hex(salt + payload["u"].get<std::string>() +
                                              payload["t"].get<std::string>() + "s1"));
    const nlohmann::json& player = payload["player"];
    EXPECT_EQ(player.size(), 33u + 4u);  // the player row, both teams and both bonus end times
    EXPECT_TRUE(player["f_team"].is_array());

    // Each login makes new keys.
    const nlohmann::json again = payloadOf(server.call(kZoneHost, "qr/login", params));
    EXPECT_NE(again["u"], payload["u"]);

    // Entries are in order of arrival, the oldest first. Reading the settings or the log adds
    // none, so the two logins make exactly two entries.
    const nlohmann::json log = server.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["path"], "qr/login");
    // The zone is the first label of the host name: "s1" here, and "qrkw" for the channel host
    // further down.
    EXPECT_EQ(log[0]["zone"], "s1");
    EXPECT_EQ(log[0]["envelope"], "ok");
    EXPECT_EQ(log[0]["params"], params);
}

TEST_F(DevServerTest, CallsAfterLoginEchoTheirKeysSigned) {
    // Unlike a login, which makes new keys, this call returns the u, t and s it was sent, with a k
    // computed over them.
    const nlohmann::json payload = payloadOf(server.call(kZoneHost, "base/playerbase", sessionParams()));
    EXPECT_EQ(payload["u"], "abc123");
    EXPECT_EQ(payload["t"], "1700000000");
    EXPECT_EQ(payload["s"], "s1");
    EXPECT_EQ(payload["k"], DevServer::md5Hex(salt + "abc1231700000000s1"));
    // The amount comes from the server's default data and is a string, not a number; changing that
    // data means changing this value too.
    EXPECT_EQ(payload["f_gold"], "12500");

    for (const char* path : {"user/offline", "user/logout"}) {
        const nlohmann::json closing = payloadOf(server.call(kZoneHost, path, sessionParams()));
        EXPECT_EQ(closing.value("k", std::string()), DevServer::md5Hex(salt + "abc1231700000000s1")) << path;
    }
}

TEST_F(DevServerTest, StartUpCallsAnswerWithoutParametersOnTheChannelHost) {
    // POST with an empty body, and GET.
    const DevServer::Reply version =
        server.request("POST", kChannelHost, "system/getclientversion/p/qrkw", "",
                       {"Content-Type: application/x-www-form-urlencoded; charset=utf-8"});
    const nlohmann::json versionPayload = payloadOf(version);
    EXPECT_EQ(versionPayload["f_version"], server.settings()["clientVersion"]);
    // The call sent no u, t or s, and its payload carries no signature either.
    EXPECT_FALSE(versionPayload.contains("k"));

    const nlohmann::json db = payloadOf(server.request("GET", kChannelHost, "system/getdbversion"));
    // The two database versions are JSON numbers, while the zone fields checked below must be
    // strings.
    EXPECT_TRUE(db["f_userdb_version"].is_number());
    EXPECT_TRUE(db["f_db_version"].is_number());

    // This payload is an array at its top level, so there is no object in it that could hold a k.
    const nlohmann::json zones = payloadOf(server.request("POST", kChannelHost, "system/getserver"));
    ASSERT_TRUE(zones.is_array());
    ASSERT_FALSE(zones.empty());
    for (const auto& zone : zones) {
        for (const char* keyName : {"f_id", "f_name", "f_ip", "f_status"}) EXPECT_TRUE(zone[keyName].is_string());
    }

    const nlohmann::json log = server.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0]["zone"], "qrkw");
    // The log marks a request without a field d as "none", one whose field opened as "ok" and one
    // whose field did not open as "bad".
    EXPECT_EQ(log[0]["envelope"], "none");
    EXPECT_EQ(log[1]["method"], "GET");
}

TEST_F(DevServerTest, AFieldWhosePlusSignsArriveAsSpacesIsRefused) {
    // Find parameters whose envelope holds a "+", then send it unescaped: form
    // decoding turns it into a space and the envelope no longer opens.
    std::string sealed;
    // The empty string holds no "+", so the body runs at least once; each round seals another uid
    // until the text contains one.
    for (int i = 0; sealed.find('+') == std::string::npos; ++i) {
        sealed = DevServer::seal({{"uid", std::to_string(i)}}, key);
    }
    const DevServer::Reply reply = server.request("POST", kZoneHost, "base/playerbase", "d=" + sealed,
                                                  {"Content-Type: application/x-www-form-urlencoded"});
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(replyOf(reply)["r"], 0);
    // The refused call is still logged, but with null parameters, since nothing could be opened.
    EXPECT_EQ(server.log()[0]["envelope"], "bad");
    EXPECT_TRUE(server.log()[0]["params"].is_null());
}

TEST_F(DevServerTest, ControlRulesAnswerEachFailureModeForTheirPathOnly) {
    // One failure mode: the rule as sent to the control endpoint, without its path, which the loop
    // adds, and the check for the one reply the rule changes.
    struct Case {
        nlohmann::json rule;
        std::function<void(const DevServer::Reply&)> check;
    };
    // The signature expected for sessionParams; the cases compare with it to tell whether a rule
    // touched k.
    const std::string rightK = DevServer::md5Hex(salt + "abc1231700000000s1");
    const std::vector<Case> cases = {
        {{{"mode", "error"}, {"m", "背包已满"}},
         [&](const DevServer::Reply& r) {
             // Comparing the whole object also proves that c is present and empty. The extra
             // parentheses keep the macro from splitting the braced list at its commas.
             EXPECT_EQ(replyOf(r), (nlohmann::json{{"r", 0}, {"m", "背包已满"}, {"c", ""}}));
         }},
        {{{"mode", "error"}},
         [&](const DevServer::Reply& r) {
             EXPECT_EQ(replyOf(r)["r"], 0);
             // Without an m in the rule the reply leaves the field out altogether instead of
             // sending an empty text.
             EXPECT_FALSE(replyOf(r).contains("m"));
         }},
        {{{"mode", "sys0001"}, {"m", "expired"}},
         [&](const DevServer::Reply& r) {
             EXPECT_EQ(replyOf(r), (nlohmann::json{{"r", 0}, {"m", "expired"}, {"c", "SYS0001"}}));
         }},
        {{{"mode", "badsig"}},
         [&](const DevServer::Reply& r) {
             const std::string k = payloadOf(r)["k"];
             // The wrong signature still has the length of an MD5 in hex, so a check of the length
             // alone would not notice it.
             EXPECT_EQ(k.size(), 32u);
             EXPECT_NE(k, rightK);
         }},
        {{{"mode", "uppersig"}},
         [&](const DevServer::Reply& r) {
             std::string upper = rightK;
             // The cast is needed because toupper is undefined for negative char values.
             for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             EXPECT_EQ(payloadOf(r)["k"], upper);
             // Guards the case itself: if the digest held digits alone, upper case would change
             // nothing and the comparison above would prove nothing.
             EXPECT_NE(upper, rightK);
         }},
        {{{"mode", "nosig"}}, [&](const DevServer::Reply& r) { EXPECT_FALSE(payloadOf(r).contains("k")); }},
        {{{"mode", "badpayload"}},
         [&](const DevServer::Reply& r) {
             // The outer reply still reports success; the fault shows when d is opened, which
             // gives null.
             EXPECT_EQ(replyOf(r)["r"], 1);
             EXPECT_TRUE(DevServer::open(replyOf(r)["d"], key).is_null());
         }},
        {{{"mode", "ok"}, {"merge", {{"f_gold", "1"}, {"extra", 7}}}},
         [&](const DevServer::Reply& r) {
             const nlohmann::json p = payloadOf(r);
             EXPECT_EQ(p["f_gold"], "1");
             EXPECT_EQ(p["extra"], 7);
             // Merged fields do not disturb the signature, since k covers the salt, u, t and s and
             // nothing else of the payload.
             EXPECT_EQ(p["k"], rightK);
         }},
        // Deep: into the payload's objects; a value of another kind is replaced.
        {{{"mode", "ok"}, {"merge", {{"f_gold", {{"v", 1}}}, {"extra", {{"a", 1}}}}}, {"mergeDeep", true}},
         [&](const DevServer::Reply& r) {
             const nlohmann::json p = payloadOf(r);
             // The payload's f_gold is a string, so there is no object to merge into and the
             // rule's object takes its place. The f_level checked below is not named in the rule
             // and keeps its value.
             EXPECT_EQ(p["f_gold"], (nlohmann::json{{"v", 1}}));
             EXPECT_EQ(p["extra"], (nlohmann::json{{"a", 1}}));
             EXPECT_EQ(p["f_level"], "5");
         }},
        {{{"mode", "raw"}, {"status", 502}, {"contentType", "text/html"}, {"body", "<html>busy</html>"}},
         [&](const DevServer::Reply& r) {
             // A raw rule replaces the whole reply, status and body, so there is no JSON around it
             // and replyOf would fail here.
             EXPECT_EQ(r.status, 502);
             EXPECT_EQ(r.body, "<html>busy</html>");
         }},
        {{{"mode", "ok"}, {"trickleMs", 1}},
         [&](const DevServer::Reply& r) {
             // The length announced must be that of the complete body even when the rule slows the
             // sending down.
             EXPECT_EQ(r.headers.at("content-length"), std::to_string(r.body.size()));
             EXPECT_EQ(payloadOf(r)["k"], rightK);
         }},
        {{{"mode", "drop"}, {"bytes", 10}},
         [&](const DevServer::Reply& r) {
             // A reply that breaks off reaches the test as status 0 with an error text, not as an
             // HTTP status.
             EXPECT_EQ(r.status, 0);
             EXPECT_FALSE(r.error.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule.dump());
        // Clears whatever an earlier case left behind, so that a failed case does not spoil the
        // next one.
        server.reset();
        nlohmann::json rule = c.rule;
        rule["path"] = "base/playerbase";
        ASSERT_TRUE(server.control(rule));
        // Another path is not touched, and the rule is used up by one request.
        EXPECT_EQ(payloadOf(server.call(kZoneHost, "user/logout", sessionParams()))["k"], rightK);
        c.check(server.call(kZoneHost, "base/playerbase", sessionParams()));
        // The rule gave no count, so one matching request used it up and the same path answers
        // normally again.
        EXPECT_EQ(payloadOf(server.call(kZoneHost, "base/playerbase", sessionParams()))["k"], rightK);
    }
}

TEST_F(DevServerTest, ARuleLastsForItsCountAndUnknownModesAreRefused) {
    // The star matches every path and the count is shared between them: the logout takes the first
    // use, playerbase the second, and the third call is answered normally.
    ASSERT_TRUE(server.control({{"path", "*"}, {"mode", "sys0001"}, {"count", 2}}));
    EXPECT_EQ(replyOf(server.call(kZoneHost, "user/logout", sessionParams()))["c"], "SYS0001");
    EXPECT_EQ(replyOf(server.call(kZoneHost, "base/playerbase", sessionParams()))["c"], "SYS0001");
    EXPECT_EQ(replyOf(server.call(kZoneHost, "base/playerbase", sessionParams()))["r"], 1);

    EXPECT_FALSE(server.control({{"path", "x"}, {"mode", "explode"}}));
    // A count must leave the rule at least one use, so zero is refused when the rule is set.
    EXPECT_FALSE(server.control({{"path", "x"}, {"count", 0}}));
    EXPECT_EQ(server.request("POST", "", "/__control", "not json").status, 400);
}

// A held request waits for its release, whatever its mode; the list names
// what waits, a release lets one go (or all), a reset lets every one go.
TEST_F(DevServerTest, AHeldRequestWaitsForItsReleaseAndAResetReleasesEveryOne) {
    // The count of 2 serves both halves of the test: one use for the request let go by its id, one
    // for the request let go by the reset.
    ASSERT_TRUE(server.control({{"path", "base/playerbase"}, {"mode", "error"}, {"m", "迟到"}, {"hold", true}, {"count", 2}}));
    // The call blocks until the server answers, so it runs on its own thread. Its get() may come
    // only after the release, or the test would wait for itself.
    auto first = std::async(std::launch::async, [&] { return server.call(kZoneHost, "base/playerbase", sessionParams()); });
    // Polls up to 1000 times with 5 ms between, about five seconds plus the queries. It returns
    // whatever is held at the end, fewer than asked on a timeout, so the caller must check the
    // size.
    auto waitHeld = [&](std::size_t count) {
        for (int i = 0; i < 1000 && server.held().size() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return server.held();
    };
    std::vector<nlohmann::json> held = waitHeld(1);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]["path"], "base/playerbase");
    EXPECT_EQ(held[0]["host"], kZoneHost);
    // Another path goes by; the held one has not answered.
    EXPECT_EQ(replyOf(server.call(kZoneHost, "user/logout", sessionParams()))["r"], 1);
    // A wait of zero only asks for the state: timeout means that the call is still running.
    EXPECT_EQ(first.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_TRUE(server.requestsOf("base/playerbase").empty()) << "logged when answered";

    // An unknown id is not an error: the endpoint accepts it and the list of held requests stays
    // as it was.
    EXPECT_TRUE(server.release(held[0]["id"].get<long long>() + 1)) << "no such request: nothing released";
    EXPECT_EQ(server.held().size(), 1u);
    ASSERT_TRUE(server.release(held[0]["id"].get<long long>()));
    EXPECT_EQ(replyOf(first.get()), (nlohmann::json{{"r", 0}, {"m", "迟到"}, {"c", ""}}));
    EXPECT_TRUE(server.held().empty());

    auto second = std::async(std::launch::async, [&] { return server.call(kZoneHost, "base/playerbase", sessionParams()); });
    ASSERT_EQ(waitHeld(1).size(), 1u);
    server.reset();
    // The reset clears the rules, yet the waiting request still answers with the rule's message,
    // so it keeps the rule it met on arrival.
    EXPECT_EQ(replyOf(second.get())["m"], "迟到");
    EXPECT_EQ(server.request("POST", "", "/__release", R"({"id": "x"})").status, 400);
    // The hold must be a boolean; the number 1 is refused.
    EXPECT_FALSE(server.control({{"path", "x"}, {"hold", 1}}));
}

// A dropped connection is dropped whatever the path would have answered, a book's refusal too.
TEST_F(DevServerTest, ADroppedPathIsDroppedAlsoWhereItsBookRefuses) {
    nlohmann::json params = sessionParams();
    params["type"] = "4";
    // Shows first that this call is refused with no rule set. Otherwise the drop below would not
    // prove that it wins over the refusal.
    const nlohmann::json refused = replyOf(server.call(kZoneHost, "pk/do", params));
    ASSERT_EQ(refused["r"], 0) << "no opponent named: refused";
    ASSERT_TRUE(server.control({{"path", "pk/do"}, {"mode", "drop"}}));
    const DevServer::Reply dropped = server.call(kZoneHost, "pk/do", params);
    EXPECT_EQ(dropped.status, 0);
    EXPECT_FALSE(dropped.error.empty());
}

TEST_F(DevServerTest, UnknownCallsAnswerNotFound) {
    const DevServer::Reply reply = server.call(kZoneHost, "nosuch/call", sessionParams());
    EXPECT_EQ(reply.status, 404);
    // The 404 still carries the usual JSON with r 0, so a caller can read it like other refusals.
    EXPECT_EQ(replyOf(reply)["r"], 0);
}

TEST_F(DevServerTest, StdoutShowsNeitherTheFieldNorTheParameters) {
    const nlohmann::json params = {{"nick", "n"}, {"uid", "u"}, {"sid", "secret-token"}, {"s", "s1"}};
    server.call(kZoneHost, "qr/login", params);
    const std::string out = server.output();
    // Finding the request line first proves that output was captured; without it, the searches
    // below would also pass on empty text.
    EXPECT_NE(out.find("POST s1.game.kwomb.test /qr/login 200"), std::string::npos) << out;
    EXPECT_EQ(out.find("secret-token"), std::string::npos);
    // Searching for the first 16 characters also finds a field that was printed shortened.
    EXPECT_EQ(out.find(DevServer::seal(params, key).substr(0, 16)), std::string::npos);
    EXPECT_EQ(out.find(key), std::string::npos);
    EXPECT_EQ(out.find(salt), std::string::npos);
}

// A root of fixtures made by the test.
class DevServerFixtureTest : public ::testing::Test {
protected:
    // Creates the missing folders on the way. Binary mode keeps the bytes as given, and the
    // temporary stream closes at the end of its statement, so the file is complete before a server
    // starts.
    static void write(const TempFolder& folder, const std::string& relative, const std::string& text) {
        const std::filesystem::path file = std::filesystem::path(folder.path()) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Takes the place of the server's default root: its settings.json and its fixtures folder.
    TempFolder root;
    // The folder whose files the content host serves; it is separate from the root.
    TempFolder content;
};

TEST_F(DevServerFixtureTest, FixturesAreFoundByZoneThenPathThenShorterPath) {
    // The root is otherwise empty, and the server takes its settings from it, the key that opens
    // the replies among them.
    std::filesystem::copy_file(DevServer::defaultRoot() + "/settings.json", root.at("settings.json"));
    // The placeholder is filled in when the fixture is served; the first check below expects the
    // domain in its place.
    write(root, "fixtures/a/b.json", R"({"from": "a/b", "domain": "${gameDomain}"})");
    write(root, "fixtures/a.json", R"({"from": "a"})");
    write(root, "fixtures/zones/s9/a/b.json", R"({"from": "s9 a/b"})");
    DevServer server(DevServer::defaultProgram(), root.path());
    ASSERT_TRUE(server.isRunning());
    const std::string key = server.settings()["desKey"];
    auto from = [&](const std::string& host, const std::string& path) {
        const nlohmann::json reply = nlohmann::json::parse(server.request("GET", host, path).body, nullptr, false);
        return DevServer::open(reply.value("d", std::string()), key);
    };
    EXPECT_EQ(from("s1.game.kwomb.test", "a/b"), (nlohmann::json{{"from", "a/b"}, {"domain", "game.kwomb.test"}}));
    // With no file for the full path, segments are dropped from the end: a/b/c/d, then a/b/c, then
    // a/b, which exists.
    EXPECT_EQ(from("s1.game.kwomb.test", "a/b/c/d")["from"], "a/b");
    EXPECT_EQ(from("s1.game.kwomb.test", "a/x")["from"], "a");
    EXPECT_EQ(from("s9.game.kwomb.test", "a/b")["from"], "s9 a/b");
    // Zone s9 has a file for a/b but none for a/x or a, so the shared a.json answers.
    EXPECT_EQ(from("s9.game.kwomb.test", "a/x")["from"], "a");
}

TEST_F(DevServerFixtureTest, ContentFilesAnswerTheRangeAskedAndNothingOutsideTheirFolder) {
    std::string bytes;
    // As 7 and 256 share no factor, the pattern runs through all 256 byte values before it
    // repeats. Zeros and line ends are among them, and a range that starts a few bytes off does
    // not compare equal.
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
    write(content, "zip/3.kwomb.db", bytes);
    DevServer server(DevServer::defaultProgram(), DevServer::defaultRoot(), {content.path()});
    ASSERT_TRUE(server.isRunning());
    const std::string host = "content.kwomb.test";

    const DevServer::Reply whole = server.request("GET", host, "zip/3.kwomb.db");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, bytes);

    const DevServer::Reply tail = server.request("GET", host, "zip/3.kwomb.db", "", {"Range: bytes=1234-"});
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, bytes.substr(1234));
    // The last position is inclusive: 5000 bytes end at 4999, and the tail from 1234 holds 3766 of
    // them.
    EXPECT_EQ(tail.headers.at("content-range"), "bytes 1234-4999/5000");

    const DevServer::Reply middle = server.request("GET", host, "zip/3.kwomb.db", "", {"Range: bytes=10-19"});
    EXPECT_EQ(middle.status, 206);
    // Both ends count, so 10-19 is ten bytes, not nine.
    EXPECT_EQ(middle.body, bytes.substr(10, 10));

    // The last valid start is 4999; a range starting at the file's size has no byte to give and is
    // answered with 416.
    EXPECT_EQ(server.request("GET", host, "zip/3.kwomb.db", "", {"Range: bytes=5000-"}).status, 416);
    EXPECT_EQ(server.request("GET", host, "zip/4.kwomb.db").status, 404);
    EXPECT_EQ(server.request("GET", host, "../settings.json").status, 404);
    // Once decoded, the path leaves zip and then the content folder itself, so it must be refused
    // like the plain form above.
    EXPECT_EQ(server.request("GET", host, "zip/%2e%2e/%2e%2e/settings.json").status, 404);

    // A dropped download stops after the bytes asked.
    ASSERT_TRUE(server.control({{"path", "zip/3.kwomb.db"}, {"mode", "drop"}, {"bytes", 100}}));
    const DevServer::Reply dropped = server.request("GET", host, "zip/3.kwomb.db");
    EXPECT_EQ(dropped.status, 0);
}

}  // namespace

TEST_F(DevServerTest, TheAccountHostIssuesTokensThatTheLoginChecks) {
    const std::string accountHost = server.settings().value("accountHost", std::string());
    // The form arrives here already percent-encoded. The account host answers with plain JSON,
    // without r and a sealed d, so replyOf and payloadOf do not fit.
    auto kitLogin = [&](const std::string& form) {
        const DevServer::Reply reply = server.request("POST", accountHost, "kit/login", form,
                                                      {"Content-Type: application/x-www-form-urlencoded"});
        EXPECT_EQ(reply.status, 200) << reply.error;
        return nlohmann::json::parse(reply.body, nullptr, false);
    };
    const nlohmann::json member = kitLogin("name=%E4%BB%99%E4%BA%BA&password=pw");
    ASSERT_EQ(member.value("ok", false), true) << member.dump();
    EXPECT_EQ(member["nick"], "仙人");
    // A different password is accepted as well and gives the same uid; the name alone decides who
    // the member is.
    EXPECT_EQ(kitLogin("name=" + std::string("%E4%BB%99%E4%BA%BA") + "&password=other")["uid"], member["uid"])
        << "a name is always the same member";
    // Each login of the name issues another token, so this one replaces the one held in member,
    // which serves as the outdated token below.
    const nlohmann::json latest = kitLogin("name=%E4%BB%99%E4%BA%BA&password=pw");
    // An empty name is refused in the JSON, while the HTTP status stays 200, as kitLogin checks.
    EXPECT_EQ(kitLogin("name=&password=pw").value("ok", true), false);

    // Varies just the token and the kick flag; name, uid and zone stay fixed, so differences in
    // the replies come from those two or from the variants.
    auto login = [&](const std::string& sid, const std::string& kick) {
        return payloadOf(server.call(kZoneHost, "qr/login",
                                     {{"nick", "仙人"}, {"uid", latest["uid"]}, {"sid", sid}, {"s", "s1"},
                                      {"udid", "D"}, {"kick", kick}}));
    };
    EXPECT_EQ(login(latest["token"], "0")["s_check"], "1");
    EXPECT_EQ(login(member["token"], "0")["s_check"], "0") << "an older token of the member";
    EXPECT_EQ(login("", "0")["s_check"], "0");

    // Variants switch the fixture; the online question goes away with kick 1.
    ASSERT_EQ(server.request("POST", kChannelHost, "__variants", R"({"names": ["online"]})").status, 200);
    EXPECT_EQ(login(latest["token"], "0")["is_online"], "1");
    EXPECT_EQ(login(latest["token"], "1")["is_online"], "0");
    ASSERT_EQ(server.request("POST", kChannelHost, "__variants", R"({"names": ["new_player", "token_refused"]})").status,
              200);
    // The token is the current one and passed above, so the refusal comes from the variant.
    const nlohmann::json refused = login(latest["token"], "0");
    EXPECT_EQ(refused["s_check"], "0") << "the variant's own refusal stands";
    EXPECT_EQ(refused["has_player"], "1") << "token_refused is named last, so it is looked up first";
    // Three malformed requests: a name that climbs out of its folder, a string where a list
    // belongs, and a list where an object belongs.
    for (const char* bad : {R"({"names": ["../up"]})", R"({"names": "online"})", "[]"}) {
        EXPECT_EQ(server.request("POST", kChannelHost, "__variants", bad).status, 400) << bad;
    }
    // The same token passed before the reset, so a refusal after it shows that the server no
    // longer knows the token.
    server.reset();
    EXPECT_EQ(login(latest["token"], "0")["s_check"], "0") << "a reset forgets the issued tokens";
    EXPECT_EQ(login(latest["token"], "0")["has_player"], "1") << "and the variants";

    // The password is never logged.
    EXPECT_EQ(server.log().dump().find("password"), std::string::npos);
}
