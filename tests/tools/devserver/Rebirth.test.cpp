// The stand-in server's rebirth and soul-calling books: five paid rounds and
// a rebirth that starts them again, the bars of the cards offered, the calls
// of a day with the cakes of the goods book from the second call on, and a
// login of the zone that starts both books afresh.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

class RebirthBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    // "" and the payload of an accepted call, or the refusal's code ("c").
    std::string codeOf(const std::string& path, nlohmann::json params, nlohmann::json* payload = nullptr) {
        return zoneCallCode(server, key, "s1", path, std::move(params), payload);
    }
    void login() {
        EXPECT_EQ(codeOf("qr/login", {{"nick", "x"}, {"uid", "10001"}, {"sid", ""}, {"udid", "D"}, {"kick", "0"}}), "");
    }

    DevServer server;
    std::string key;
};

TEST_F(RebirthBookTest, FivePaidRoundsThenARebirthThatStartsThemAgain) {
    nlohmann::json info;
    ASSERT_EQ(codeOf("card/rebornInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["step"], "0");
    EXPECT_EQ(info["f_pve_score"], "1200") << "the login's trial points";
    EXPECT_EQ(info["need_pve_score"], "100");
    EXPECT_FALSE(info.contains("needs"));
    EXPECT_EQ(info["list"]["green_bar"], "0");

    // Cards: the player's own, one to five, each with its comma, none twice.
    for (const char* bad : {"", "10000501", "99999,", "10000501,10000501,",
                            "10000501,10000502,10000503,10000504,10000505,10000506,"}) {
        EXPECT_EQ(codeOf("card/getReborn", {{"card_ids", bad}}), "PARAM_INVALID") << bad;
    }
    nlohmann::json bars;
    ASSERT_EQ(codeOf("card/getReborn", {{"card_ids", "10000501,10000502,"}}, &bars), "");
    EXPECT_EQ(bars["list"], (nlohmann::json{{"green_bar", "40.0"}, {"blue_bar", "36.0"}, {"purple_bar", "39.0"}}));
    EXPECT_EQ(codeOf("card/reborn", nlohmann::json::object()), "REBORN_NOT_READY");

    int score = 1200;
    const int needs[] = {100, 150, 200, 250, 300};
    for (int round = 0; round < 5; ++round) {
        nlohmann::json paid;
        ASSERT_EQ(codeOf("card/toReborn", {{"card_ids", "10000503,"}}, &paid), "") << round;
        score -= needs[round];
        EXPECT_EQ(paid["step"], std::to_string(round + 1));
        EXPECT_EQ(paid["f_pve_score"], std::to_string(score));
        EXPECT_EQ(paid["need_pve_score"], round < 4 ? std::to_string(needs[round + 1]) : "0");
    }
    EXPECT_EQ(codeOf("card/toReborn", {{"card_ids", "10000503,"}}), "REBORN_FULL");
    nlohmann::json reborn;
    ASSERT_EQ(codeOf("card/reborn", nlohmann::json::object(), &reborn), "");
    ASSERT_TRUE(reborn["list"].is_array());
    EXPECT_EQ(reborn["list"].size(), 3u);
    ASSERT_EQ(codeOf("card/rebornInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["step"], "0");
    EXPECT_EQ(info["f_pve_score"], "200");
    // 200 points left: rounds of 100 and 150 cannot both be paid.
    EXPECT_EQ(codeOf("card/toReborn", {{"card_ids", "10000503,"}}), "");
    EXPECT_EQ(codeOf("card/toReborn", {{"card_ids", "10000503,"}}), "PVE_SCORE_SHORT");

    login();
    ASSERT_EQ(codeOf("card/rebornInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["step"], "0");
    EXPECT_EQ(info["f_pve_score"], "1200") << "a login starts the book afresh";
}

TEST_F(RebirthBookTest, CallsOfADayTakeACakeFromTheSecondOn) {
    nlohmann::json info;
    ASSERT_EQ(codeOf("activity/CallInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["f_count"], "0");
    EXPECT_EQ(info["f_limit_count"], "3");
    EXPECT_EQ(info["f_cake_count"], "0");
    EXPECT_EQ(codeOf("activity/call", {{"card_id", "x"}}), "PARAM_INVALID");

    nlohmann::json called;
    ASSERT_EQ(codeOf("activity/call", {{"card_id", "201"}}, &called), "") << "the first call is free";
    EXPECT_EQ(called["f_count"], "3") << "the souls of the first turn";
    EXPECT_EQ(called["f_cake_count"], "0");
    EXPECT_FALSE(called.contains("souls"));
    EXPECT_EQ(codeOf("activity/call", {{"card_id", "201"}}), "CAKE_NONE");

    // A cake bought from the shop (20 of 50 stones) pays the second call.
    ASSERT_EQ(codeOf("shop/buyitem", {{"buy", "18"}}), "");
    ASSERT_EQ(codeOf("activity/CallInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["f_cake_count"], "1");
    EXPECT_EQ(info["f_count"], "1");
    ASSERT_EQ(codeOf("activity/call", {{"card_id", "202"}}, &called), "");
    EXPECT_EQ(called["f_count"], "5");
    EXPECT_EQ(called["f_cake_count"], "0");
    ASSERT_EQ(codeOf("shop/buyitem", {{"buy", "18"}}), "");
    ASSERT_EQ(codeOf("activity/call", {{"card_id", "202"}}, &called), "");
    EXPECT_EQ(codeOf("activity/call", {{"card_id", "202"}}), "CALL_LIMIT") << "three calls a day";

    login();
    ASSERT_EQ(codeOf("activity/CallInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["f_count"], "0");
}

}  // namespace
