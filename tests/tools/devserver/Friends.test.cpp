// The stand-in server's friends book: a deleted friend leaves the list and
// every later call about it is refused, energy is sent once and accepted
// only after a send from a friend whose energy waits, and a message must hold
// 1 to 140 characters; /__reset forgets it all.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

class FriendsBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    std::string codeOf(const std::string& path, nlohmann::json params, nlohmann::json* payload = nullptr) {
        return zoneCallCode(server, key, "s1", path, std::move(params), payload);
    }
    std::vector<std::string> listed() {
        nlohmann::json payload;
        EXPECT_EQ(codeOf("friend/list", {{"page", "1"}}, &payload), "");
        std::vector<std::string> uids;
        for (const nlohmann::json& entry : payload["list"]) uids.push_back(entry.value("f_uid", ""));
        EXPECT_EQ(payload.value("total", ""), std::to_string(uids.size()));
        return uids;
    }

    DevServer server;
    std::string key;
};

TEST_F(FriendsBookTest, DeletionsEnergyAndMessagesKeepTheirState) {
    const std::vector<std::string> all = {"10002", "10003", "10004", "10005", "10006"};
    EXPECT_EQ(listed(), all);

    // Energy: accepting before sending is refused; sent once; accepted once.
    EXPECT_EQ(codeOf("friend/reenergy", {{"friend_id", "10002"}}), "F003");
    nlohmann::json more;
    EXPECT_EQ(codeOf("friend/more", {{"friend_id", "10002"}}, &more), "");
    EXPECT_EQ(more.value("f_give_energy", ""), "0");
    EXPECT_EQ(more.value("f_rec_energy", ""), "0");
    EXPECT_EQ(codeOf("friend/seenergy", {{"friend_id", "10002"}}), "");
    EXPECT_EQ(codeOf("friend/seenergy", {{"friend_id", "10002"}}), "F002");
    EXPECT_EQ(codeOf("friend/reenergy", {{"friend_id", "10002"}}), "");
    EXPECT_EQ(codeOf("friend/reenergy", {{"friend_id", "10002"}}), "F004");
    EXPECT_EQ(codeOf("friend/more", {{"friend_id", "10002"}}, &more), "");
    EXPECT_EQ(more.value("f_give_energy", ""), "1");
    EXPECT_EQ(more.value("f_rec_energy", ""), "1");
    // A friend whose energy does not wait ("2") has nothing to accept.
    EXPECT_EQ(codeOf("friend/seenergy", {{"friend_id", "10004"}}), "");
    EXPECT_EQ(codeOf("friend/reenergy", {{"friend_id", "10004"}}), "F004");

    // Messages: 1 to 140 characters, Chinese counted once.
    EXPECT_EQ(codeOf("friend/msg", {{"friend_id", "10003"}, {"content", ""}}), "F005");
    std::string longest;
    for (int k = 0; k < 140; ++k) longest += "道";
    EXPECT_EQ(codeOf("friend/msg", {{"friend_id", "10003"}, {"content", longest}}), "");
    EXPECT_EQ(codeOf("friend/msg", {{"friend_id", "10003"}, {"content", longest + "a"}}), "F005");

    // A deleted friend leaves the list; every later call about it is refused.
    EXPECT_EQ(codeOf("friend/del", {{"friend_id", "10003"}}), "");
    EXPECT_EQ(listed(), (std::vector<std::string>{"10002", "10004", "10005", "10006"}));
    for (const char* path : {"friend/del", "friend/more", "friend/seenergy", "friend/msg"}) {
        EXPECT_EQ(codeOf(path, {{"friend_id", "10003"}, {"content", "在吗"}}), "F001") << path;
    }
    EXPECT_EQ(codeOf("friend/more", {{"friend_id", "99999"}}), "F001");

    server.reset();
    EXPECT_EQ(listed(), all);
    EXPECT_EQ(codeOf("friend/seenergy", {{"friend_id", "10002"}}), "");
}

}  // namespace
