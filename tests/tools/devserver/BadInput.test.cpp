// The stand-in server under bad input: it answers with a clean error and keeps
// serving, opens no file outside its folders, keeps its log readable, refuses
// control values it cannot keep, and does not let slow clients hold its
// workers. Requests that a client library would tidy up on the way are sent as
// raw bytes on a socket (RawClient.h).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/devserver/RawClient.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

const std::string kContentHost = "content.kwomb.test";

// The status of one request sent as it stands ("GET <target>"), or 0 when no reply came.
int rawStatus(int port, const std::string& host, const std::string& target) {
    RawClient client(port);
    client.send("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    const std::string reply = client.readUntilClosed(std::chrono::seconds(5));
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}

void write(const std::string& file, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A reply's JSON; an empty object when it is not JSON.
nlohmann::json parsed(const std::string& text) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    return value.is_discarded() ? nlohmann::json::object() : value;
}

TEST(DevServerBadInput, DeeplyNestedJsonIsRefusedAndTheServerKeepsServing) {
    DevServer server;
    ASSERT_TRUE(server.isRunning());
    const std::string arrays = std::string(100000, '[') + std::string(100000, ']');

    // Sent as plain text: the server reads the form field from any body, and
    // a form body this long would be refused before it is read (413).
    std::string field;
    for (const char c : DevServer::sealText(arrays, server.settings()["desKey"])) {
        field += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
    }
    const DevServer::Reply envelope =
        server.request("POST", kZoneHost, "base/playerbase", "d=" + field, {"Content-Type: text/plain"});
    EXPECT_EQ(envelope.status, 400) << envelope.error;
    EXPECT_EQ(parsed(envelope.body)["c"], "BAD_REQUEST") << envelope.body;

    const DevServer::Reply rule = server.request("POST", "", "/__control", R"({"path": "x", "merge": )" + arrays + "}",
                                                 {"Content-Type: application/json"});
    EXPECT_EQ(rule.status, 400) << rule.error;
    EXPECT_EQ(parsed(rule.body)["ok"], false) << rule.body;

    // Nesting the game's calls use still opens.
    const nlohmann::json params = {{"uid", "1"}, {"s", "s1"}, {"list", parsed(R"([[{"a": [1, [2]]}]])")}};
    EXPECT_EQ(server.call(kZoneHost, "base/playerbase", params).status, 200);
    const nlohmann::json log = server.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["envelope"], "bad");
    EXPECT_EQ(log[1]["params"], params);
}

TEST(DevServerBadInput, PathsResolveOnlyToFilesInsideTheirFolder) {
    TempFolder root;
    TempFolder content;
    std::filesystem::copy_file(DevServer::defaultRoot() + "/settings.json", root.at("settings.json"));
    write(root.at("fixtures/a.json"), R"({"from": "a"})");
    std::filesystem::create_symlink(root.at("settings.json"), root.at("fixtures/leak.json"));
    write(content.at("card/i_1-hd.png"), "png bytes");
    std::filesystem::create_symlink(root.at("settings.json"), content.at("leak.png"));
    std::filesystem::create_symlink(content.at("card/i_1-hd.png"), content.at("same.png"));
    DevServer server(DevServer::defaultProgram(), root.path(), {content.path()});
    ASSERT_TRUE(server.isRunning());
    const std::string rootName = std::filesystem::path(root.path()).filename().string();

    const struct {
        const std::string& host;
        std::string target;
        int status;
    } cases[] = {
        {kZoneHost, "/a", 200},
        {kZoneHost, "/" + root.path() + "/settings", 404},  // "//tmp/...": an absolute path
        {kZoneHost, "/leak", 404},                          // a link out of the folder
        {kZoneHost, "/a.json%00", 404},                     // would open "a.json" once cut at the NUL
        {kZoneHost, "/a%5c..%5c..%5csettings", 404},
        {kZoneHost, "/a/../../settings", 404},
        {kContentHost, "/card/i_1-hd.png", 200},
        {kContentHost, "/same.png", 200},  // a link that stays inside
        {kContentHost, "/card/i_1-hd.png%00.txt", 404},
        {kContentHost, "/leak.png", 404},
        {kContentHost, "/" + root.path() + "/settings.json", 404},
        {kContentHost, "/card/../../" + rootName + "/settings.json", 404},
        {kContentHost, "/card%5c..%5ci_1-hd.png", 404},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawStatus(server.port(), c.host, c.target), c.status) << c.host << " " << c.target;
    }
}

TEST(DevServerBadInput, TheLogStaysReadableAfterPathsThatAreNotUtf8) {
    DevServer server;
    ASSERT_TRUE(server.isRunning());
    EXPECT_EQ(server.request("GET", kZoneHost, "bad%FF%09path").status, 404);

    const DevServer::Reply log = server.request("GET", "", "/__log");
    ASSERT_EQ(log.status, 200) << log.body;
    const nlohmann::json entries = parsed(log.body);
    ASSERT_TRUE(entries.is_array()) << log.body;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["path"], "bad\xEF\xBF\xBD\tpath");  // the stray byte as U+FFFD
    // One line of stdout per request, whatever bytes the path holds.
    EXPECT_NE(server.output().find("GET s1.game.kwomb.test /bad%FF%09path 404\n"), std::string::npos)
        << server.output();
}

TEST(DevServerBadInput, ControlValuesOutOfRangeAreRefusedWithAReason) {
    DevServer server;
    ASSERT_TRUE(server.isRunning());
    const struct {
        const char* field;
        nlohmann::json value;
    } bad[] = {
        {"count", 1e30}, {"count", -1},  {"count", 2.5},    {"count", "3"}, {"ms", 1e30},
        {"ms", -5},      {"bytes", -1},  {"bytes", 1e30},   {"status", 1e30}, {"status", 42},
        {"path", 5},     {"mode", true}, {"merge", {1, 2}}, {"trickleMs", 0}, {"trickleMs", 2.5},
        {"mergeDeep", 1},
    };
    for (const auto& rule : bad) {
        nlohmann::json spec = {{"path", "base/playerbase"}};
        spec[rule.field] = rule.value;
        const DevServer::Reply reply = server.request("POST", "", "/__control", spec.dump());
        EXPECT_EQ(reply.status, 400) << spec.dump();
        EXPECT_NE(parsed(reply.body).value("error", std::string()).find(rule.field), std::string::npos)
            << spec.dump() << " " << reply.body;
    }
    EXPECT_TRUE(server.control({{"path", "x"},
                                {"mode", "raw"},
                                {"count", 1000000},
                                {"ms", 0},
                                {"bytes", 0},
                                {"status", 599},
                                {"trickleMs", 600000}}));
}

TEST(DevServerBadInput, SlowClientsAreCutOffSoOthersAreServed) {
    const struct {
        const char* name;
        std::vector<std::string> limits;
        bool drip;  // a header line every 100 ms, faster than the read timeout
    } cases[] = {
        {"dripping clients: the bound on the whole request",
         {"--read-timeout-ms", "300", "--request-timeout-ms", "600"},
         true},
        {"silent clients: the read timeout", {"--read-timeout-ms", "300", "--request-timeout-ms", "30000"}, false},
    };
    const int threads = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.limits;
        arguments.insert(arguments.end(), {"--threads", std::to_string(threads)});
        DevServer server(DevServer::defaultProgram(), DevServer::defaultRoot(), {}, arguments);
        ASSERT_TRUE(server.isRunning());

        // Declared before the slow clients, so that on failure they are closed
        // first and the other request ends.
        std::future<DevServer::Reply> other;
        std::vector<std::unique_ptr<RawClient>> slow;
        for (int i = 0; i < threads; ++i) {
            slow.push_back(std::make_unique<RawClient>(server.port()));
            ASSERT_TRUE(slow.back()->send("GET /system/getdbversion HTTP/1.1\r\nHost: " + kZoneHost + "\r\n"));
        }
        other = std::async(std::launch::async, [&server] {
            return server.request("GET", "qrkw.game.kwomb.test", "system/getdbversion");
        });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (other.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < giveUp) {
            if (c.drip) {
                for (auto& client : slow) client->send("X-Slow: 1\r\n");
            }
        }
        ASSERT_EQ(other.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the other client waits";
        EXPECT_EQ(other.get().status, 200);
        for (auto& client : slow) {
            client->readUntilClosed(std::chrono::seconds(2));
            EXPECT_TRUE(client->closed());
        }
    }
}

TEST(DevServerBadInput, BodiesPastTheLimitAreRefusedChunkedOrWithALength) {
    DevServer server;
    ASSERT_TRUE(server.isRunning());
    // 6 MB, past the server's 4 MB: refused before it is held, the connection closed.
    constexpr std::size_t total = 6 * 1024 * 1024;
    const std::string block(64 * 1024, 'x');
    struct Case {
        const char* what;
        std::string headers;
        bool chunked;
    };
    const Case cases[] = {
        {"chunked", "Transfer-Encoding: chunked\r\n", true},
        {"with a length", "Content-Length: " + std::to_string(total) + "\r\n", false},
    };
    for (const Case& c : cases) {
        RawClient client(server.port());
        ASSERT_TRUE(client.send("POST /base/playerbase HTTP/1.1\r\nHost: " + kZoneHost +
                                "\r\nContent-Type: text/plain\r\n" + c.headers + "\r\n"))
            << c.what;
        // Sent beside the reading: the server stops reading once it has refused.
        auto sending = std::async(std::launch::async, [&client, &block, &c] {
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", block.size());
            for (std::size_t sent = 0; sent < total; sent += block.size()) {
                const std::string piece = c.chunked ? size + block + "\r\n" : block;
                if (!client.send(piece)) return;
            }
            if (c.chunked) client.send("0\r\n\r\n");
        });
        const std::string reply = client.readUntilClosed(std::chrono::seconds(10));
        sending.wait();
        EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 413") << c.what << ": " << reply.substr(0, 200);
        EXPECT_TRUE(client.closed()) << c.what;
    }
    // A body within the limit still reaches the handler, and the server keeps serving.
    const DevServer::Reply small =
        server.request("POST", kZoneHost, "base/playerbase", std::string(1024, 'x'), {"Transfer-Encoding: chunked"});
    EXPECT_EQ(small.status, 400) << small.error;
    EXPECT_EQ(server.requestsOf("base/playerbase").size(), 1u);
}

}  // namespace
