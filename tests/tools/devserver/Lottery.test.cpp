// The stand-in server's card lottery: the info reports the zone's spirit
// stones, trial points and free draw; the free draw is taken once and then
// counts down, paid draws take their currency and refuse a player short of
// it, the cards drawn join the zone's card list in the pool's order, and
// /__reset forgets it all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

class LotteryDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    std::string codeOf(const std::string& path, nlohmann::json* payload = nullptr) {
        return zoneCallCode(server, key, "s1", path, nlohmann::json::object(), payload);
    }
    nlohmann::json info() {
        nlohmann::json payload;
        EXPECT_EQ(codeOf("lottery/getinfo", &payload), "");
        return payload;
    }
    std::vector<std::string> drawn(const nlohmann::json& payload) {
        std::vector<std::string> ids;
        for (const nlohmann::json& entry : payload.value("list", nlohmann::json::array())) {
            ids.push_back(entry.value("f_id", ""));
        }
        return ids;
    }
    std::size_t cardCount() {
        nlohmann::json payload;
        EXPECT_EQ(zoneCallCode(server, key, "s1", "list/list", {{"page", "1"}, {"type", "0"}}, &payload), "");
        return payload.value("total", std::size_t(0));
    }

    DevServer server;
    std::string key;
};

TEST_F(LotteryDrawTest, FreeAndPaidDrawsKeepTheZonesCurrenciesFreeDrawAndCards) {
    nlohmann::json first = info();
    EXPECT_EQ(first.value("f_lottery_a_need", ""), "300");
    EXPECT_EQ(first.value("f_lottery_b_need", ""), "30");
    EXPECT_EQ(first.value("f_lottery_c_need", ""), "280");
    EXPECT_EQ(first.value("f_money", ""), "50");
    EXPECT_EQ(first.value("f_pve_score", ""), "1200");
    EXPECT_FALSE(first.contains("free_interval"));
    EXPECT_EQ(first["lingshi"],
              (nlohmann::json{{"f_count", "0"}, {"f_limit_count", "1"}, {"f_open_time", "0"}, {"f_open", "1"}}));
    const std::size_t cards = cardCount();

    // The free draw: no stones taken, then a day to the next.
    nlohmann::json payload;
    ASSERT_EQ(codeOf("lottery/byMoney", &payload), "");
    EXPECT_EQ(drawn(payload), std::vector<std::string>{"201"});
    EXPECT_FALSE(payload["list"][0].value("f_player_card_id", "").empty());
    EXPECT_EQ(payload.value("f_money", ""), "50");
    const int openTime = std::stoi(payload.value("f_open_time", std::string("0")));
    EXPECT_GE(openTime, 86399);
    EXPECT_LE(openTime, 86400);
    EXPECT_EQ(info()["lingshi"].value("f_open", ""), "0");
    EXPECT_EQ(info()["lingshi"].value("f_count", ""), "1");

    // Paid: 30 stones a draw while they last; the next card of the pool.
    ASSERT_EQ(codeOf("lottery/byMoney", &payload), "");
    EXPECT_EQ(drawn(payload), std::vector<std::string>{"101"});
    EXPECT_EQ(payload.value("f_money", ""), "20");
    EXPECT_EQ(codeOf("lottery/byMoney"), "MONEY_SHORT");
    EXPECT_EQ(codeOf("lottery/byMoney10"), "MONEY_SHORT") << "280 stones";
    EXPECT_EQ(info().value("f_money", ""), "20") << "refusals take nothing";

    // Trial points: 300 a draw, four draws of 1200.
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(codeOf("lottery/byPveScore", &payload), "") << k;
        EXPECT_EQ(payload.value("f_pve_score", ""), std::to_string(900 - 300 * k));
    }
    EXPECT_EQ(drawn(payload), std::vector<std::string>{"304"}) << "the pool's fourth";
    EXPECT_EQ(codeOf("lottery/byPveScore"), "SCORE_SHORT");
    EXPECT_EQ(cardCount(), cards + 6) << "every card drawn joins the list";

    server.reset();
    EXPECT_EQ(info().value("f_money", ""), "50");
    EXPECT_EQ(info()["lingshi"].value("f_open", ""), "1");
    EXPECT_EQ(cardCount(), cards);
}

}  // namespace
