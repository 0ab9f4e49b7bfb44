#pragma once
// A foundation test that talks to the stand-in server on 127.0.0.1 through
// the tests' server session (tests/support/ServerSession.h): post() sends one
// envelope and runs the main task queue until the reply (or the failure) is back.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/ZTTaskQueue.h"
#include "game/foundation/net/GameHttp.h"
#include "platform/http/HttpClient.h"
#include "tests/game/foundation/FoundationFixture.h"
#include "tests/support/DevServer.h"
#include "tests/support/MainTasks.h"
#include "tests/support/ServerSession.h"
#include "tests/support/TempFolder.h"

// A folder the content host serves besides its own: list it as a base class
// before GameServerTest, so that it exists before the server starts, and pass
// content_.path() to GameServerTest's constructor.
struct ServedContent {
    TempFolder content_;
};

class GameServerTest : public FoundationTest {
protected:
    GameServerTest() = default;
    // The content host also serves these folders.
    explicit GameServerTest(std::vector<std::string> contentFolders) : session_(std::move(contentFolders)) {}

    // What came back for one call.
    struct Reply : platform::HttpRequestDelegate {
        void requestFinished(platform::HttpRequest& request) override {
            finished = true;
            status = request.responseStatusCode();
            body = request.responseString();
        }
        void requestFailed(platform::HttpRequest&) override { failed = true; }

        bool finished = false;
        bool failed = false;
        int status = 0;
        std::string body;
    };

    void SetUp() override {
        FoundationTest::SetUp();
        session_.start();
    }
    void TearDown() override {
        session_.stop();
        clearLoginKeys(KWUC::sharedKWUC());
        FoundationTest::TearDown();
    }

    // The paths the server was asked for, in order (all hosts).
    std::vector<std::string> requestedPaths() const { return session_.requestedPaths(); }
    // The requests of one path, in order.
    std::vector<nlohmann::json> requestsOf(const std::string& path) const { return session_.requestsOf(path); }
    // Turns the stand-in server's fixture variants on (none: the plain fixtures).
    void useVariants(const std::vector<std::string>& names) {
        ASSERT_TRUE(server_.useVariants(names));
    }

    // Runs the main thread's tasks until done() or 10 s.
    template <class Done>
    bool pumpUntil(Done done) {
        return runMainTasksUntil(done);
    }

    // Posts the envelope to the path on the zone's server and waits for the outcome.
    Reply post(const std::string& zone, const std::string& path, const std::string& envelope) {
        Reply reply;
        auto request = GameHttp::postEnvelope(zone, path, path, envelope, &reply);
        EXPECT_TRUE(request) << zone;
        if (request) {
            EXPECT_TRUE(pumpUntil([&] { return reply.finished || reply.failed; })) << path;
        }
        return reply;
    }

    ServerSession session_;
    DevServer& server_ = session_.server();
    // The game's client while the case runs.
    std::unique_ptr<platform::HttpClient>& client_ = session_.clientSlot();
};
