// The stand-in server's workers under many connections: a connection that a
// client keeps open after its reply holds a worker only while no other
// connection waits for one, so a burst of requests never waits for idle
// connections to time out.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/RawClient.h"

namespace {

const std::string kRequest = "GET /system/getdbversion HTTP/1.1\r\nHost: s1.game.kwomb.test\r\n\r\n";
// Only reached when a reply does not come at all.
constexpr std::chrono::seconds kNoReply(20);

TEST(DevServerWorkers, ConnectionsKeptOpenGiveTheirWorkersToWaitingOnes) {
    constexpr int kWorkers = 4;
    // Idle connections would be kept for two minutes, far longer than a request
    // of DevServer waits for its reply: a request that waited for one to time out fails.
    DevServer server(DevServer::defaultProgram(), DevServer::defaultRoot(), {},
                     {"--threads", std::to_string(kWorkers), "--request-timeout-ms", "120000"});
    ASSERT_TRUE(server.isRunning());

    // Every worker holds a connection that was answered and is kept open.
    std::vector<std::unique_ptr<RawClient>> kept;
    for (int i = 0; i < kWorkers; ++i) {
        kept.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(kept.back()->send(kRequest));
        ASSERT_EQ(kept.back()->readReply(kNoReply), 200) << "connection " << i;
    }

    // One more connection is served, by the worker of exactly one of them.
    const DevServer::Reply one = server.request("GET", "s1.game.kwomb.test", "system/getdbversion");
    EXPECT_EQ(one.status, 200) << one.error;
    int answered = 0;
    int closed = 0;
    for (auto& client : kept) {
        // The next request on the same connection: answered, or the connection is gone.
        client->send(kRequest);
        const int status = client->readReply(kNoReply);
        answered += status == 200 ? 1 : 0;
        closed += status == 0 && client->closed() ? 1 : 0;
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(answered, kWorkers - 1);

    // A burst of three times as many connections as workers, the kept ones idle again.
    std::vector<std::future<DevServer::Reply>> burst;
    for (int i = 0; i < 3 * kWorkers; ++i) {
        burst.push_back(std::async(std::launch::async, [&server] {
            return server.request("GET", "s1.game.kwomb.test", "system/getdbversion");
        }));
    }
    for (auto& reply : burst) {
        const DevServer::Reply got = reply.get();
        EXPECT_EQ(got.status, 200) << got.error;
    }
}

}  // namespace
