#pragma once
// The stand-in server on 127.0.0.1 running with the repository's test
// settings (made the shared Settings), and the game's HTTP client sending
// every host to it and handing its results to NetworkDeliveries (MainTasks.h),
// which the test's own steps run. The screen-test fixture (ScreenFixture.h)
// and the foundation's server tests (GameServerFixture.h) are built on it.
//
// Replies that must come late are held by the server and let go on the
// virtual clock (holdReplies, deliverReplies), never after a wall-clock wait.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <map>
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
            [](platform::HttpClient::Task task) { NetworkDeliveries::shared().post(std::move(task)); });
        client_->setHostMap({{"*", server_.address()}});
        GameHttp::setSharedClient(client_.get());
        started_ = true;
    }
    // Lets the requests in flight finish, then takes the client and the settings back.
    void stop() {
        if (!started_) return;
        started_ = false;
        settle([&] { return client_->runningCount() == 0; });
        GameCall::dropAll();
        client_->cancelAll();
        ZTTaskQueue::main().runPending();
        GameHttp::setSharedClient(nullptr);
        client_.reset();
        ZTTaskQueue::main().runPending();
        Settings::setShared(savedSettings_);
    }

    // ---- Replies on the virtual clock
    // The next rule["count"] (1) replies that match the rule (a server rule:
    // "path", "mode" and the rest) are held by the server until `seconds` of
    // the virtual clock have passed from the first delivery that found them
    // waiting; infinity: until the next settle.
    void holdReplies(nlohmann::json rule, double seconds = std::numeric_limits<double>::infinity()) {
        rule["hold"] = true;
        rule.erase("ms");
        ASSERT_TRUE(server_.control(rule)) << rule.dump();
        delays_[rule.value("path", std::string("*"))] = seconds;
    }
    // Runs the main thread's tasks and the replies until done(), letting every
    // held request go on, also one that reaches the server meanwhile (no
    // frame); false when done() did not hold within 30 s (a hang).
    template <class Done>
    bool settle(Done done) {
        return runMainTasksUntil([&] {
            if (done()) return true;
            if (!delays_.empty() && client_->runningCount() > 0 && !server_.held().empty()) {
                server_.release();
                seen_.clear();
            }
            return false;
        });
    }
    // What the client does before each frame: every request in flight is
    // answered and its result run (and the requests those start), except the
    // ones the server holds whose time on the virtual clock (`now`) has not come.
    void deliverReplies(double now) {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            NetworkDeliveries::shared().runAll();
            if (client_->runningCount() == 0) return;
            if (!delays_.empty() && allRunningAreHeld(now)) return;
            if (std::chrono::steady_clock::now() > guard) {
                ADD_FAILURE() << client_->runningCount() << " requests still in flight after 60 s";
                return;
            }
            NetworkDeliveries::shared().waitForPost(std::chrono::milliseconds(1));
        }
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
    // Whether every request still running waits at the server for its time
    // (after releasing those whose time has come).
    bool allRunningAreHeld(double now) {
        const std::vector<nlohmann::json> held = server_.held();
        bool released = false;
        for (const nlohmann::json& entry : held) {
            const long long id = entry.value("id", 0LL);
            const double since = seen_.emplace(id, now).first->second;
            auto delay = delays_.find(entry.value("path", std::string()));
            if (delay == delays_.end()) delay = delays_.find("*");
            const double seconds = delay == delays_.end() ? 0 : delay->second;
            if (now - since >= seconds - 1e-9) {
                server_.release(id);
                seen_.erase(id);
                released = true;
            }
        }
        NetworkDeliveries::shared().runAll();
        return !released && client_->runningCount() == held.size();
    }

    DevServer server_;
    // The hold of each path (seconds on the virtual clock) and when each held request was first seen.
    std::map<std::string, double> delays_;
    std::map<long long, double> seen_;
    Settings savedSettings_;
    std::unique_ptr<platform::HttpClient> client_;
    bool started_ = false;
};

