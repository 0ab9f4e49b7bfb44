// The stand-in server's recharges: an order opened by "api/qrtrade", paid
// through the kit's "kit/pay" on the account host, credited once by
// "api/qrckpay" (the stones to the figure the order check announced, the VIP
// points and level, the first-recharge flag of later lists), or given up by
// "api/qrcancel"; malformed, reused and unknown orders are refused.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

using json = nlohmann::json;

class PayBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
        accountHost = server.settings().value("accountHost", std::string());
    }
    json call(const std::string& path, json params) {
        json payload;
        EXPECT_EQ(zoneCallCode(server, key, "s1", path, std::move(params), &payload), "") << path;
        return payload;
    }
    // The kit's payment of the order: the account host's reply.
    json kitPay(const std::string& order, const std::string& price) {
        const DevServer::Reply reply =
            server.request("POST", accountHost, "/kit/pay", "order=" + order + "&price=" + price + "&name=x&uid=1",
                           {"Content-Type: application/x-www-form-urlencoded"});
        EXPECT_EQ(reply.status, 200);
        return json::parse(reply.body, nullptr, false);
    }
    static std::string trade(char c) { return std::string(32, c); }

    DevServer server;
    std::string key;
    std::string accountHost;
};

TEST_F(PayBookTest, APaidOrderIsCreditedOnceWithTheFiguresItsCheckAnnounced) {
    json list = call("shop/paylist", {{"type", "1"}});
    EXPECT_EQ(list["f_pay"], "0");
    EXPECT_EQ(list["f_vip"], "0");
    EXPECT_EQ(list["f_max_points"], "100");

    const json opened = call("api/qrtrade", {{"trade", trade('a')}, {"price", "30"}});
    EXPECT_EQ(opened["f_ret"], 1);
    EXPECT_EQ(opened["f_money"], "350") << "the fixture's 50 and the pack's 300";
    EXPECT_EQ(opened["f_vip"], "2");
    EXPECT_EQ(opened["f_pay_points"], "300");
    EXPECT_EQ(opened["f_max_points"], "600");
    EXPECT_EQ(call("api/qrckpay", {{"trade", trade('a')}})["f_ret"], 0) << "not paid yet";

    EXPECT_EQ(kitPay(trade('a'), "30"), (json{{"ok", true}, {"outcome", "paid"}}));
    EXPECT_EQ(kitPay(trade('a'), "30").value("ok", true), false) << "paid already";
    EXPECT_EQ(call("api/qrckpay", {{"trade", trade('a')}})["f_ret"], 1);
    EXPECT_EQ(call("api/qrckpay", {{"trade", trade('a')}})["f_ret"], 1) << "asked again";
    // Credited once: the next order starts from 350 stones and 300 points.
    const json next = call("api/qrtrade", {{"trade", trade('b')}, {"price", "6"}});
    EXPECT_EQ(next["f_money"], "410");
    EXPECT_EQ(next["f_pay_points"], "360");
    list = call("shop/paylist", {{"type", "1"}});
    EXPECT_EQ(list["f_pay"], "1");
    EXPECT_EQ(list["f_vip"], "2");
    EXPECT_EQ(list["f_pay_points"], "300");
}

TEST_F(PayBookTest, RefusedCancelledAndFailedOrdersCreditNothing) {
    // The order check refuses what is no new order of a pack.
    EXPECT_EQ(call("api/qrtrade", {{"trade", trade('c')}, {"price", "30"}})["f_ret"], 1);
    for (const json& params :
         {json{{"trade", trade('c')}, {"price", "30"}}, json{{"trade", trade('d')}, {"price", "31"}},
          json{{"trade", trade('D')}, {"price", "30"}}, json{{"trade", "abc"}, {"price", "30"}},
          json{{"price", "30"}}}) {
        EXPECT_EQ(call("api/qrtrade", params)["f_ret"], 0) << params.dump();
    }
    // Given up in the kit, then cancelled: never paid.
    ASSERT_TRUE(server.control({{"path", "kit/pay"}, {"merge", {{"outcome", "cancelled"}}}}));
    EXPECT_EQ(kitPay(trade('c'), "30")["outcome"], "cancelled");
    call("api/qrcancel", {{"trade", trade('c')}});
    EXPECT_EQ(kitPay(trade('c'), "30").value("ok", true), false) << "cancelled";
    EXPECT_EQ(call("api/qrckpay", {{"trade", trade('c')}})["f_ret"], 0);

    // Failed in the kit, refused by it, or for another price: not paid.
    EXPECT_EQ(call("api/qrtrade", {{"trade", trade('e')}, {"price", "98"}})["f_ret"], 1);
    ASSERT_TRUE(server.control({{"path", "kit/pay"}, {"merge", {{"outcome", "failed"}}}}));
    EXPECT_EQ(kitPay(trade('e'), "98")["outcome"], "failed");
    ASSERT_TRUE(server.control({{"path", "kit/pay"}, {"mode", "error"}}));
    EXPECT_EQ(kitPay(trade('e'), "98").value("ok", true), false);
    EXPECT_EQ(kitPay(trade('e'), "6").value("ok", true), false);
    EXPECT_EQ(kitPay(trade('f'), "98").value("ok", true), false) << "no such order";
    EXPECT_EQ(call("api/qrckpay", {{"trade", trade('e')}})["f_ret"], 0);
    EXPECT_EQ(call("shop/paylist", {{"type", "1"}})["f_pay"], "0");

    // /__reset forgets the orders.
    server.reset();
    EXPECT_EQ(kitPay(trade('e'), "98").value("ok", true), false);
}

}  // namespace
