// The stand-in server's ladder fights: "pk/do" answers a fight against the
// ladder's player with both sides, the outcome's figures and the player's
// standing after it; a won fight against a player ranked above changes their
// places on the later ladders of the zone; a lost one changes nothing but the
// fights of the day; the refusals; the enemies who beat the player, with
// their ladder rows, an opponent who wins joining them and an avenged one
// leaving; /__reset forgets it all.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

using nlohmann::json;

class PvpFightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    // The refusal's code ("c"), or "" with the payload of an accepted call.
    std::string codeOf(const std::string& path, json params, json* payload = nullptr) {
        return zoneCallCode(server, key, "s1", path, std::move(params), payload);
    }
    std::string fight(const std::string& opponent, json* reply) {
        return codeOf("pk/do", {{"type", "4"}, {"pk_uid", opponent}, {"fight_team", "10000504,10000501,"}}, reply);
    }
    // The uids of the ladder, top to bottom.
    std::vector<std::string> ladder(json* user = nullptr) {
        json reply;
        EXPECT_EQ(codeOf("pvp/players", {}, &reply), "");
        std::vector<std::string> uids;
        for (const json& row : reply["list"]) uids.push_back(row.value("f_uid", "") + "@" + row.value("f_ranking", ""));
        if (user) *user = reply["user"];
        return uids;
    }

    DevServer server;
    std::string key;
};

using PvpFightUids = std::vector<std::string>;

TEST_F(PvpFightsTest, AWonFightTakesTheHigherRankAndTheLadderShowsIt) {
    json reply;
    ASSERT_EQ(fight("20417", &reply), "");

    // The opponent as the ladder lists them, their leader the master of the script.
    const json& theirs = reply["pk_data"];
    EXPECT_EQ(theirs.value("f_uid", ""), "20417");
    EXPECT_EQ(theirs.value("f_nick", ""), "黄天化");
    EXPECT_EQ(theirs.value("f_level", ""), "18");
    ASSERT_TRUE(theirs["f_pvp"].is_array() && !theirs["f_pvp"].empty());
    EXPECT_EQ(theirs["f_pvp"][0].value("f_system_card_id", ""), "4");
    EXPECT_EQ(reply["monster"][0].value("id", ""), "4");
    EXPECT_EQ(reply["monster"][0].value("type", ""), "1");
    // The player with the cards sent, in their order; "our" fitted to them.
    const json& ours = reply["our_data"];
    EXPECT_EQ(ours.value("f_nick", ""), "测试玩家");
    ASSERT_EQ(ours["f_pvp"].size(), 2u);
    EXPECT_EQ(ours["f_pvp"][0].value("f_system_card_id", ""), "201");
    EXPECT_EQ(ours["f_pvp"][1].value("f_system_card_id", ""), "1");
    EXPECT_EQ(reply["our"].size(), 2u);
    // The figures of a won fight against a salary of 95.
    EXPECT_EQ(reply["result"].value("win", ""), "1");
    EXPECT_EQ(reply.value("f_pvp_ranking", ""), "118");
    EXPECT_EQ(reply.value("f_pvp_title", ""), "真仙");
    EXPECT_EQ(reply.value("f_pvp_reward", 0), 47);
    EXPECT_EQ(reply.value("f_pvp_gold", 0), 950);
    EXPECT_EQ(reply.value("f_pvp_power", 0), 7);
    EXPECT_EQ(reply.value("f_power_date", 0), 600);

    json user;
    EXPECT_EQ(ladder(&user), (PvpFightUids{"10001@118", "10003@119", "20417@120", "10002@121", "20533@122"}));
    EXPECT_EQ(user, (json{{"f_ranking", "118"}, {"f_title", "真仙"}, {"f_pvp_counts", "4"}}));

    // Winning against a player now ranked below moves nobody.
    ASSERT_EQ(fight("20417", &reply), "");
    EXPECT_EQ(reply.value("f_pvp_ranking", ""), "118");
    EXPECT_EQ(reply.value("f_pvp_power", 0), 6);
    EXPECT_EQ(ladder(&user)[0], "10001@118");
    EXPECT_EQ(user.value("f_pvp_counts", ""), "5");

    server.reset();
    EXPECT_EQ(ladder(&user), (PvpFightUids{"20417@118", "10003@119", "10001@120", "10002@121", "20533@122"}));
    EXPECT_EQ(user.value("f_pvp_counts", ""), "3");
}

TEST_F(PvpFightsTest, ALostFightKeepsTheRanksAndCostsSilver) {
    ASSERT_TRUE(server.useVariants({"pvp_lose"}));
    json reply;
    ASSERT_EQ(fight("10003", &reply), "");
    EXPECT_EQ(reply["result"].value("win", ""), "0");
    EXPECT_EQ(reply.value("f_pvp_ranking", ""), "120");
    EXPECT_EQ(reply.value("f_pvp_title", ""), "真仙");
    EXPECT_EQ(reply.value("f_pvp_reward", 0), 18);
    EXPECT_EQ(reply.value("f_pvp_gold", 0), 450);
    EXPECT_FALSE(reply.value("f_lose_intro", "").empty());
    EXPECT_EQ(ladder(), (PvpFightUids{"20417@118", "10003@119", "10001@120", "10002@121", "20533@122"}));

    // An enemy who is not on the ladder keeps the fixture's side under their uid.
    ASSERT_EQ(fight("30999", &reply), "");
    EXPECT_EQ(reply["pk_data"].value("f_uid", ""), "30999");
    EXPECT_EQ(reply["pk_data"].value("f_nick", ""), "截教门徒");
    EXPECT_EQ(reply.value("f_pvp_ranking", ""), "120");
}

TEST_F(PvpFightsTest, RefusedFights) {
    struct Case {
        const char* what;
        json params;
        const char* code;
    };
    const std::vector<Case> cases{
        {"no opponent", {{"fight_team", "10000501,"}}, "PK_BAD_PLAYER"},
        {"an empty opponent", {{"pk_uid", ""}, {"fight_team", "10000501,"}}, "PK_BAD_PLAYER"},
        {"the player", {{"pk_uid", "10001"}, {"fight_team", "10000501,"}}, "PK_BAD_PLAYER"},
        {"no team", {{"pk_uid", "20417"}}, "FIGHT_BAD_TEAM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codeOf("pk/do", c.params), c.code);
    }
    // Eight points of power: eight fights, then no more.
    json reply;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(fight("20533", &reply), "") << i;
    }
    EXPECT_EQ(reply.value("f_pvp_power", -1), 0);
    EXPECT_EQ(fight("20533", &reply), "PK_NO_POWER");
}

TEST_F(PvpFightsTest, EnemiesFollowTheFightsAndTheLadder) {
    const auto enemies = [&](json* reply = nullptr) {
        json payload;
        EXPECT_EQ(codeOf("pvp/enemy", {{"page", "1"}, {"rows", "0"}, {"type", "0"}}, &payload), "");
        std::vector<std::string> uids;
        for (const json& entry : payload["list"]) {
            uids.push_back(entry.value("f_uid", "") + "@" + entry.value("f_date", "") + "@" +
                           entry.value("get_pve_score", ""));
        }
        if (reply) *reply = payload;
        return uids;
    };
    json reply;
    // The friend 碧霄 brings the friend's trial points; the ladder's players their ladder rows.
    EXPECT_EQ(enemies(&reply), (PvpFightUids{"10003@昨天@10", "20604@3天前@0", "20417@12-14@0"}));
    EXPECT_EQ(reply.value("total", 0), 3);
    EXPECT_EQ(reply["list"][2].value("f_bg", ""), "3") << "the ladder's background against him";
    EXPECT_EQ(reply["list"][2].value("f_ranking", ""), "118");
    EXPECT_EQ(reply["list"][1].value("f_bg", ""), "stage_bg/n001") << "off the ladder: the fixture's";

    // Avenged: 黄天化 leaves the list, and the ladder shows the swap.
    ASSERT_EQ(fight("20417", &reply), "");
    EXPECT_EQ(enemies(&reply), (PvpFightUids{"10003@昨天@10", "20604@3天前@0"}));
    // Lost: the winner heads the list, as the fixture knows him or as the fight showed him.
    ASSERT_TRUE(server.useVariants({"pvp_lose"}));
    ASSERT_EQ(fight("20604", &reply), "");
    ASSERT_EQ(fight("20533", &reply), "");
    EXPECT_EQ(enemies(&reply), (PvpFightUids{"20533@刚刚@0", "20604@刚刚@0", "10003@昨天@10"}));
    EXPECT_EQ(reply["list"][0].value("f_nick", ""), "南极仙翁");
    EXPECT_EQ(reply["list"][0].value("f_ranking", ""), "122");
    EXPECT_EQ(reply["list"][1].value("f_nick", ""), "申公豹");
    EXPECT_EQ(codeOf("pvp/enemy", {{"page", "x"}}), "LIST_BAD_PAGE");

    server.reset();
    EXPECT_EQ(enemies().size(), 3u);
}

}  // namespace
