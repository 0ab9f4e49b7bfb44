// The stand-in server's stage attempts: every "fight/do" uses one attempt of
// its stage, the zone's later sublists show what is left and its fight check
// refuses the stage with "BCCE06" once none is; an attempts reset gives 5
// again, in full even after fights the server answered with none left. The
// tower's floors keep their attempts apart from the normal stages of their ids.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

class TrialStagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    // The payload of an accepted call (null when refused).
    nlohmann::json call(const std::string& path, nlohmann::json params) {
        params.update({{"u", "abc123"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "whatever"}});
        const nlohmann::json body = nlohmann::json::parse(server.call(kZoneHost, path, params).body, nullptr, false);
        if (!body.is_object() || body.value("r", 0) != 1) return nullptr;
        return DevServer::open(body.value("d", std::string()), key);
    }
    // "f_rest_time" of a stage of group 1 in the mode (normal by default), as the sublist shows it.
    std::string attemptsLeft(const std::string& stageId, const std::string& mode = "0") {
        const nlohmann::json list = call("pve/sublist", {{"type", mode}, {"stage", "1"}});
        for (const nlohmann::json& stage : list.value("list", nlohmann::json::array())) {
            if (stage.value("f_id", "") == stageId) return stage.value("f_rest_time", "");
        }
        return "no stage";
    }
    // The check's "f_ret" and "code".
    std::string check(const std::string& stageId, const std::string& mode = "0") {
        const nlohmann::json reply = call("BeforeFight/checkpve", {{"type", mode}, {"sl_id", stageId}});
        return reply.value("f_ret", "?") + reply.value("code", "");
    }
    bool fight(const std::string& stageId) {
        return !call("fight/do", {{"type", "0"}, {"sl_id", stageId}, {"fight_team", "11,12,"}}).is_null();
    }

    DevServer server;
    std::string key;
};

TEST_F(TrialStagesTest, FightsUseTheStagesAttemptsUntilTheCheckRefusesAndAResetGivesThemBack) {
    // Stage 1 starts with 7 attempts; stage 3, of the same group, is left alone.
    ASSERT_EQ(attemptsLeft("1"), "7");
    for (int fought = 1; fought <= 7; ++fought) {
        ASSERT_EQ(check("1"), "1") << "attempt " << fought;
        ASSERT_TRUE(fight("1"));
        ASSERT_EQ(attemptsLeft("1"), std::to_string(7 - fought));
    }
    EXPECT_EQ(check("1"), "0BCCE06");
    EXPECT_EQ(attemptsLeft("3"), "10");

    // A fight the client sends without the check uses nothing that is not there.
    ASSERT_TRUE(fight("1"));
    EXPECT_EQ(attemptsLeft("1"), "0");

    ASSERT_TRUE(server.useVariants({"goods_in_stock"}));
    ASSERT_FALSE(call("item/reset", {{"type", "0"}, {"stage_id", "1"}}).is_null());
    EXPECT_EQ(attemptsLeft("1"), "5");
    EXPECT_EQ(check("1"), "1");

    // A fresh start has the fixture's figures again.
    server.reset();
    EXPECT_EQ(attemptsLeft("1"), "7");
}

TEST_F(TrialStagesTest, TheTowerListsTheNormalGroupsWithAttemptsOfItsOwn) {
    const nlohmann::json groups = call("pve/list", {{"type", "3"}});
    ASSERT_EQ(groups.value("list", nlohmann::json::array()).size(), 2u);
    EXPECT_EQ(groups["list"][0].value("f_id", ""), "1");
    EXPECT_EQ(call("pve/sublist", {{"type", "3"}, {"stage", "2"}})["list"][0].value("f_bg", ""), "stage_bg/t005");

    // A floor climbed today is refused from the start; the next one has one attempt.
    EXPECT_EQ(attemptsLeft("1", "3"), "0");
    EXPECT_EQ(check("1", "3"), "0BCCE06");
    EXPECT_EQ(attemptsLeft("3", "3"), "1");
    EXPECT_EQ(check("3", "3"), "1");
    // The first of the three stages of its battle uses it, and the normal stage of that id keeps its own.
    ASSERT_FALSE(call("HardFight/do", {{"type", "3"}, {"sl_id", "3"}, {"fight_team", "11,12,"}}).is_null());
    EXPECT_EQ(attemptsLeft("3", "3"), "0");
    EXPECT_EQ(check("3", "3"), "0BCCE06");
    EXPECT_EQ(attemptsLeft("3"), "10");
    EXPECT_EQ(check("3"), "1");
    // A stage of the normal groups that the tower does not hold.
    EXPECT_EQ(check("9", "3"), "0BCCE01");
}

}  // namespace
