// The stand-in server's stage attempts: every "fight/do" uses one attempt of
// its stage, the zone's later sublists show what is left and its fight check
// refuses the stage with "BCCE06" once none is; an attempts reset gives 5
// again, in full even after fights the server answered with none left.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/DevServer.h"

namespace {

const std::string kZoneHost = "s1.game.kwomb.test";

class TrialStagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    // The payload of an accepted call (null when refused).
    nlohmann::json call(const std::string& path, nlohmann::json params) {
        params.update({{"u", "abc123"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "whatever"}});
        const nlohmann::json json = nlohmann::json::parse(server.call(kZoneHost, path, params).body, nullptr, false);
        if (!json.is_object() || json.value("r", 0) != 1) return nullptr;
        return DevServer::open(json.value("d", std::string()), key);
    }
    // "f_rest_time" of a stage of group 1 in normal mode, as the sublist shows it.
    std::string attemptsLeft(const std::string& stageId) {
        const nlohmann::json list = call("pve/sublist", {{"type", "0"}, {"stage", "1"}});
        for (const nlohmann::json& stage : list.value("list", nlohmann::json::array())) {
            if (stage.value("f_id", "") == stageId) return stage.value("f_rest_time", "");
        }
        return "no stage";
    }
    // The check's "f_ret" and "code".
    std::string check(const std::string& stageId) {
        const nlohmann::json reply = call("BeforeFight/checkpve", {{"type", "0"}, {"sl_id", stageId}});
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

}  // namespace
