#pragma once
// The stand-in server on 127.0.0.1 running with the repository's test
// settings (made the shared Settings), and the game's HTTP client sending
// every host to it and handing replies to this thread's main task queue. The
// screen-test fixture (ScreenFixture.h) and the foundation's server tests
// (GameServerFixture.h) are built on it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ZTTaskQueue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/Settings.h"
#include "platform/http/HttpClient.h"
#include "tests/support/DevServer.h"
#include "tests/support/MainTasks.h"

// ---- The stand-in server and the game's HTTP client ------------------------------------

class ServerSession {
public:
    // contentFolders: folders the content host serves besides its own (they
    // must exist before the session is made).
    explicit ServerSession(std::vector<std::string> contentFolders = {})
        : server_(DevServer::defaultProgram(), DevServer::defaultRoot(), std::move(contentFolders)) {}
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    // Installs the server's settings and the client; a failure fails the calling test.
    void start() {
        ASSERT_TRUE(server_.isRunning()) << server_.output();
        savedSettings_ = Settings::shared();
        std::string error;
        auto settings = Settings::loadFile(server_.root() + "/settings.json", &error);
        ASSERT_TRUE(settings) << error;
        Settings::setShared(*settings);
        ZTTaskQueue::main().bindToCurrentThread();
        client_ = std::make_unique<platform::HttpClient>(
            [](platform::HttpClient::Task task) { ZTTaskQueue::main().post(std::move(task)); });
        client_->setHostMap({{"*", server_.address()}});
        GameHttp::setSharedClient(client_.get());
        started_ = true;
    }
    // Lets the requests in flight finish, then takes the client and the settings back.
    void stop() {
        if (!started_) return;
        started_ = false;
        runMainTasksUntil([&] { return client_->runningCount() == 0; });
        GameCall::dropAll();
        client_->cancelAll();
        ZTTaskQueue::main().runPending();
        GameHttp::setSharedClient(nullptr);
        client_.reset();
        ZTTaskQueue::main().runPending();
        Settings::setShared(savedSettings_);
    }

    DevServer& server() { return server_; }
    const DevServer& server() const { return server_; }
    platform::HttpClient& client() { return *client_; }
    // The client's owner, for fixtures that hand the client around by pointer (empty while stopped).
    std::unique_ptr<platform::HttpClient>& clientSlot() { return client_; }

    // The requests of one path, in order.
    std::vector<nlohmann::json> requestsOf(const std::string& path) const { return server_.requestsOf(path); }
    // The paths the server was asked for, in order (all hosts).
    std::vector<std::string> requestedPaths() const {
        std::vector<std::string> found;
        for (const nlohmann::json& entry : server_.log()) found.push_back(entry.value("path", std::string()));
        return found;
    }

private:
    DevServer server_;
    Settings savedSettings_;
    std::unique_ptr<platform::HttpClient> client_;
    bool started_ = false;
};

