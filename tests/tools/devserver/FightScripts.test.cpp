// The stand-in server's fight scripts: the fixture's fight fitted to the
// team a call sends, and a team that is none refused.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

using nlohmann::json;

// Our indices the script uses: actors on our side and targets of acts at our side.
long long highestOurIndex(const json& script) {
    long long highest = -1;
    for (const json& round : script["fight"]) {
        for (const json& act : round) {
            if (act["where"] == "0") highest = std::max(highest, std::stoll(act["who"].get<std::string>()));
            if (act["zone"] != "0") continue;
            for (const json& target : act["act"]) highest = std::max(highest, std::stoll(target["obj"].get<std::string>()));
        }
    }
    return highest;
}

TEST(FightScriptsTest, TheFixtureFightFitsTheTeamSent) {
    DevServer server;
    ASSERT_TRUE(server.isRunning());
    const std::string key = server.settings().value("desKey", std::string());
    struct Case {
        const char* path;
        const char* team;
        std::size_t cards;  // 0: refused
    };
    const std::vector<Case> cases = {
        {"fight/do", "12,", 1},        {"fight/do", "12,13,14,", 3},      {"teacher/win", "1,2,3,4,5,", 5},
        {"teacher/lose", "1,2,3,4,5,6,", 6}, {"pk/do", "7,8", 2},           {"fight/do", "", 0},
        {"fight/do", "1,2,3,4,5,6,7,", 0},   {"fight/do", "1,,2,", 0},        {"fight/do", "1,x,", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " with \"" + c.team + "\"");
        // A fight against a player names one of the ladder.
        const json params = {{"u", "abc"}, {"t", "1"},           {"s", "s1"},           {"k", "x"},
                             {"type", "0"}, {"pk_uid", "20417"}, {"fight_team", c.team}};
        const DevServer::Reply reply = server.call(kZoneHost, c.path, params);
        const json body = json::parse(reply.body, nullptr, false);
        ASSERT_TRUE(body.is_object());
        if (c.cards == 0) {
            EXPECT_EQ(body.value("r", 1), 0);
            EXPECT_EQ(body.value("c", std::string()), "FIGHT_BAD_TEAM");
            continue;
        }
        ASSERT_EQ(body.value("r", 0), 1);
        const json script = DevServer::open(body.value("d", std::string()), key);
        ASSERT_TRUE(script.is_object());
        EXPECT_EQ(script["our"].size(), c.cards);
        EXPECT_LT(highestOurIndex(script), static_cast<long long>(c.cards));
        std::size_t acts = 0;
        for (const json& round : script["fight"]) acts += round.size();
        EXPECT_GT(acts, 0u) << "the opponent's acts stay";
        EXPECT_TRUE(script.contains("result"));
    }
}

}  // namespace
