#pragma once
// A foundation test that talks to the stand-in server on 127.0.0.1: the server
// runs with the repository's test settings, which are made the shared
// Settings; the game's HTTP client goes to it for every host and hands replies
// to this thread's main task queue; post() sends one envelope and runs that
// queue until the reply (or the failure) is back.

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
#include "tests/support/TempFolder.h"
#include "tests/support/MainTasks.h"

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
    explicit GameServerTest(std::vector<std::string> contentFolders)
        : server_(DevServer::defaultProgram(), DevServer::defaultRoot(), std::move(contentFolders)) {}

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
        ASSERT_TRUE(server_.isRunning());
        std::string error;
        auto settings = Settings::loadFile(server_.root() + "/settings.json", &error);
        ASSERT_TRUE(settings) << error;
        Settings::setShared(*settings);

        ZTTaskQueue::main().bindToCurrentThread();
        client_ = std::make_unique<platform::HttpClient>(
            [](platform::HttpClient::Task task) { ZTTaskQueue::main().post(std::move(task)); });
        client_->setHostMap({{"*", server_.address()}});
        GameHttp::setSharedClient(client_.get());
    }
    void TearDown() override {
        pumpUntil([&] { return client_->runningCount() == 0; });
        clearLoginKeys(KWUC::sharedKWUC());
        GameHttp::setSharedClient(nullptr);
        client_.reset();
        ZTTaskQueue::main().runPending();
        FoundationTest::TearDown();
    }

    // The paths the server was asked for, in order (all hosts).
    std::vector<std::string> requestedPaths() const {
        std::vector<std::string> found;
        for (const nlohmann::json& entry : server_.log()) found.push_back(entry.value("path", std::string()));
        return found;
    }
    // The requests of one path, in order.
    std::vector<nlohmann::json> requestsOf(const std::string& path) const { return server_.requestsOf(path); }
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

    DevServer server_;
    std::unique_ptr<platform::HttpClient> client_;
};
