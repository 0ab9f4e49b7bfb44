// The stand-in server's friends book: a deleted friend leaves the list and
// every later call about it is refused, energy is sent once and accepted
// only after a send from a friend whose energy waits, and a message must hold
// 1 to 140 characters; friend requests wait until they are accepted (the
// requester joins the friend list) or refused, a search finds the players of
// a public id, and a friend request goes to anyone but the player himself;
// /__reset forgets it all.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

using nlohmann::json;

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

TEST_F(FriendsBookTest, RequestsAreAcceptedOrRefusedAndPlayersFoundById) {
    const auto waiting = [&](json* reply = nullptr) {
        json payload;
        EXPECT_EQ(codeOf("friend/relist", {{"page", "1"}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}}, &payload),
                  "");
        std::vector<std::string> uids;
        for (const json& entry : payload["list"]) uids.push_back(entry.value("f_uid", ""));
        if (reply) *reply = payload;
        return uids;
    };
    json reply;
    EXPECT_EQ(waiting(&reply), (std::vector<std::string>{"20601", "20602", "20603"}));
    EXPECT_EQ(reply.value("f_url", ""), "88888");
    EXPECT_EQ(reply.value("pages", 0), 1);
    EXPECT_EQ(reply.value("total", 0), 3);
    EXPECT_FALSE(reply.contains("per_page"));

    // Accepted: the requester is a friend (nothing sent or waiting) and the request goes.
    EXPECT_EQ(codeOf("friend/add", {{"friend_id", "20601"}, {"add", "1"}}), "");
    EXPECT_EQ(listed(), (std::vector<std::string>{"10002", "10003", "10004", "10005", "10006", "20601"}));
    json more;
    EXPECT_EQ(codeOf("friend/more", {{"friend_id", "20601"}}, &more), "");
    EXPECT_EQ(more.value("f_rec_energy", ""), "2");
    // Refused: only the request goes; an answered or unknown request is refused.
    EXPECT_EQ(codeOf("friend/add", {{"friend_id", "20602"}, {"add", "0"}}), "");
    EXPECT_EQ(waiting(), std::vector<std::string>{"20603"});
    EXPECT_EQ(listed().size(), 6u);
    EXPECT_EQ(codeOf("friend/add", {{"friend_id", "20602"}, {"add", "1"}}), "F006");
    EXPECT_EQ(codeOf("friend/add", {{"friend_id", "30000"}, {"add", "0"}}), "F006");
    EXPECT_EQ(codeOf("friend/add", {{"friend_id", "20603"}, {"add", "2"}}), "F007");
    EXPECT_EQ(codeOf("friend/relist", {{"page", "0"}}), "LIST_BAD_PAGE");

    // Players by their public id; the player himself among them.
    const auto found = [&](const std::string& id) {
        json payload;
        EXPECT_EQ(codeOf("friend/search", {{"url_id", id}}, &payload), "");
        std::vector<std::string> uids;
        for (const json& entry : payload["list"]) uids.push_back(entry.value("f_uid", ""));
        EXPECT_EQ(payload.value("total", ""), std::to_string(uids.size()));
        EXPECT_FALSE(payload.contains("players"));
        return uids;
    };
    EXPECT_EQ(found("12345"), std::vector<std::string>{"20417"});
    EXPECT_EQ(found("88888"), std::vector<std::string>{"10001"});
    EXPECT_TRUE(found("1234").empty());
    EXPECT_TRUE(found("").empty());

    // Friend requests: to a stranger or a friend, never to oneself.
    EXPECT_EQ(codeOf("friend/request", {{"friend_id", "20417"}}), "");
    EXPECT_EQ(codeOf("friend/request", {{"friend_id", "10002"}}), "");
    EXPECT_EQ(codeOf("friend/request", {{"friend_id", "10001"}}), "F009");
    EXPECT_EQ(codeOf("friend/request", {}), "F009");

    server.reset();
    EXPECT_EQ(waiting(), (std::vector<std::string>{"20601", "20602", "20603"}));
    EXPECT_EQ(listed().size(), 5u);
}

}  // namespace
