// The stand-in server's shop book: what each goods of the item shop brings
// (box contents, full energy, larger limits that a later login reports), and
// the limited exchange's stock and currencies, with the spirit stones shared
// with the goods book.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/DevServer.h"

namespace {

const std::string kShopZoneHost = "s1.game.kwomb.test";

class ShopBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    // The refusal's code ("c"), or "" with the payload.
    std::string codeOf(const std::string& path, nlohmann::json params, nlohmann::json* payload = nullptr) {
        params.update({{"u", "abc123"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "whatever"}});
        const DevServer::Reply reply = server.call(kShopZoneHost, path, params);
        const nlohmann::json json = nlohmann::json::parse(reply.body, nullptr, false);
        if (!json.is_object()) return "not json";
        if (json.value("r", 0) != 1) return json.value("c", std::string("?"));
        if (payload) *payload = DevServer::open(json.value("d", std::string()), key);
        return "";
    }

    DevServer server;
    std::string key;
};

}  // namespace

TEST_F(ShopBookTest, TheItemShopsGoodsBringWhatTheyPromiseAndALoginReportsTheLimits) {
    nlohmann::json reply;
    ASSERT_EQ(codeOf("shop/buyitem", {{"buy", "12"}}, &reply), "");
    EXPECT_EQ(reply["f_money"], "30");
    EXPECT_EQ(reply["f_maxcard"], "65");
    EXPECT_EQ(reply["msg"], "将星上限增加至65");
    EXPECT_FALSE(reply.contains("boxes"));
    ASSERT_EQ(codeOf("shop/buyitem", {{"buy", "7"}}, &reply), "");
    EXPECT_EQ(reply["f_money"], "0");
    EXPECT_EQ(reply["list"].size(), 7u);
    EXPECT_EQ(codeOf("shop/buyitem", {{"buy", "10"}}), "MONEY_SHORT");

    nlohmann::json login;
    ASSERT_EQ(codeOf("qr/login", {{"nick", "x"}, {"uid", "10001"}, {"sid", ""}, {"udid", "D"}, {"kick", "0"}}, &login),
              "");
    EXPECT_EQ(login["player"]["f_maxcard"], "65");
    EXPECT_EQ(login["player"]["f_maxfriend"], "20");
}

TEST_F(ShopBookTest, TheExchangeChargesItsCurrencyKeepsItsStockAndRefusesWhatCannotBePaid) {
    nlohmann::json reply;
    for (int left = 2; left >= 0; --left) {
        ASSERT_EQ(codeOf("shop/buylimit", {{"buy", "40"}}, &reply), "") << left;
    }
    EXPECT_EQ(reply["f_gold"], "3000");
    EXPECT_EQ(reply["f_money"], "50");
    EXPECT_EQ(reply["f_pve_score"], "0");
    EXPECT_EQ(codeOf("shop/buylimit", {{"buy", "40"}}), "SOLD_OUT");
    ASSERT_EQ(codeOf("shop/limitlist", {{"type", "1"}}, &reply), "");
    EXPECT_EQ(reply["list"][0]["f_count"], "0");

    EXPECT_EQ(codeOf("shop/buylimit", {{"buy", "41"}}), "SCORE_SHORT");
    EXPECT_EQ(codeOf("shop/buylimit", {{"buy", "42"}}), "MONEY_SHORT") << "60 of the 50 stones";
    EXPECT_EQ(codeOf("shop/buylimit", {{"buy", "43"}}), "ITEMS_SHORT");
    EXPECT_EQ(codeOf("shop/buylimit", {{"buy", "99"}}), "GOODS_INVALID");
    EXPECT_EQ(codeOf("shop/buylimit", nlohmann::json::object()), "GOODS_INVALID");
    // The stones the refused exchange did not take still buy the goods.
    ASSERT_EQ(codeOf("shop/buyitem", {{"buy", "12"}}, &reply), "");
    EXPECT_EQ(reply["f_money"], "30");
}
