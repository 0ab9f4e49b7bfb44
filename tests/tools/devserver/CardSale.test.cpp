// The stand-in server's sale, dissolve and soul calls: what each refuses, and
// what a sale, a dissolve and a summon change for later calls of the zone
// (the card lists, the silver and essence a login reports), until /__reset.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/DevServer.h"

namespace {

// Checks that refused sale, dissolve and soul calls leave a zone's cards alone, and that accepted
// ones carry over into later lists and logins. Both tests send their calls through one helper that
// boils a reply down to a code, empty when the call was accepted, and then read the effects back
// through separate list and login calls. The server keeps the state between calls, so the order of
// steps matters: an expected total or balance is the sum of what the test did before it.
class CardSaleBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    // The refusal's code ("c"), or "" with the payload of an accepted call.
    std::string codeOf(const std::string& zone, const std::string& path, nlohmann::json params,
                       nlohmann::json* payload = nullptr) {
        // update() overwrites keys that params already holds, so a case cannot bring its own u, t,
        // s or k. The zone goes into both s and the host name.
        params.update({{"u", "abc123"}, {"t", "1700000000"}, {"s", zone}, {"k", "whatever"}});
        const DevServer::Reply reply = server.call(zone + ".game.kwomb.test", path, params);
        // With exceptions turned off, a body that does not parse becomes a discarded value, which
        // is no object, so the test sees "not json" instead of a throw.
        const nlohmann::json json = nlohmann::json::parse(reply.body, nullptr, false);
        if (!json.is_object()) return "not json";
        // The "?" keeps a refusal without a code from returning "", which would read as accepted.
        if (json.value("r", 0) != 1) return json.value("c", std::string("?"));
        if (payload) *payload = DevServer::open(json.value("d", std::string()), key);
        return "";
    }
    long long totalOf(const std::string& zone, const std::string& path) {
        nlohmann::json page;
        EXPECT_EQ(codeOf(zone, path, {{"page", "1"}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}}, &page), "");
        // A reply without a total gives -1, which no expected count can equal.
        return page.value("total", -1LL);
    }
    nlohmann::json player(const std::string& zone) {
        nlohmann::json login;
        EXPECT_EQ(codeOf(zone, "qr/login", {{"uid", "10001"}}, &login), "");
        return login.value("player", nlohmann::json::object());
    }

    DevServer server;
    std::string key;
};

TEST_F(CardSaleBookTest, EachCallRefusesWhatItMayNotUse) {
    // Has to come before the cases: the ones marked locked are refused for this lock, and the sale
    // list's total below counts on it.
    ASSERT_EQ(codeOf("s1", "card/lock", {{"lock", "10000506"}}), "");
    struct Case {
        const char* path;
        nlohmann::json params;
        const char* code;
    };
    // All cases run against the same zone in turn, so one wrongly accepted would also upset the
    // totals checked after the loop.
    const Case cases[] = {
        {"card/sale", {{"sale", "10000507"}}, "SALE_INVALID"},  // no last comma
        {"card/sale", {{"sale", ""}}, "SALE_INVALID"},
        {"card/sale", {{"sale", "10000507,,"}}, "SALE_INVALID"},
        {"card/sale", {{"sale", "10000501,"}}, "SALE_INVALID"},           // in the teams
        {"card/sale", {{"sale", "10000506,"}}, "SALE_INVALID"},           // locked
        {"card/sale", {{"sale", "10000507,10000507,"}}, "SALE_INVALID"},  // twice
        {"card/sale", {{"sale", "99,"}}, "SALE_INVALID"},
        {"blocks/split", {{"split", "10000511"}}, "SPLIT_INVALID"},  // gives no essence
        {"blocks/split", {{"split", "10000506"}}, "SPLIT_INVALID"},  // locked
        {"blocks/split", {{"split", "10000502"}}, "SPLIT_INVALID"},  // in the teams
        {"blocks/split", {{"split", "x"}}, "SPLIT_INVALID"},
        {"blocks/unite", {{"unite", "201"}, {"type", ""}}, "UNITE_SHORT"},  // 45 of 60, no essence
        {"blocks/unite", {{"unite", "1"}, {"type", ""}}, "UNITE_INVALID"},  // no souls of it
        {"blocks/unite", {{"unite", "203"}, {"type", "2"}}, "UNITE_INVALID"},
        {"blocks/unite", {{"unite", "203"}}, "UNITE_INVALID"},
        {"list/salelist", {{"page", "0"}, {"type", "0"}}, "LIST_BAD_PAGE"},
        {"list/salelist", {{"page", "1"}, {"type", "6"}}, "LIST_BAD_PAGE"},
        {"blocks/list", {{"page", "x"}}, "LIST_BAD_PAGE"},
    };
    for (const Case& c : cases) {
        // The parentheses make a std::string first; c.path + " " alone would add two pointers and
        // not compile.
        SCOPED_TRACE(c.path + (" " + c.params.dump()));
        EXPECT_EQ(codeOf("s1", c.path, c.params), c.code);
    }
    EXPECT_EQ(totalOf("s1", "list/list"), 12) << "nothing went";
    EXPECT_EQ(totalOf("s1", "list/salelist"), 8) << "the locked card is not offered";
}

TEST_F(CardSaleBookTest, SalesDissolvesAndSummonsStayWithTheZoneUntilReset) {
    nlohmann::json reply;
    // The sum fits 93.5 cut to 93 for the first card plus 1500 for the second; 12000 + 1593 then
    // gives the 13593 below.
    ASSERT_EQ(codeOf("s1", "card/sale", {{"sale", "10000506,10000511,"}}, &reply), "");
    // 301 at level 1 in the player's camp: 110 x 0.85; an experience card its base.
    EXPECT_EQ(reply.value("f_get_gold", ""), "1593");
    EXPECT_EQ(reply.value("f_gold", ""), "13593");
    ASSERT_EQ(codeOf("s1", "blocks/split", {{"split", "10000504"}}, &reply), "");
    EXPECT_EQ(reply.value("f_get_ucard_blocks", ""), "30");
    EXPECT_EQ(reply.value("f_ucard_blocks", ""), "30");
    // The 45 souls held go towards the 60 needed and essence covers the other 15, so 30 - 15 = 15
    // essence stays.
    ASSERT_EQ(codeOf("s1", "blocks/unite", {{"unite", "201"}, {"type", ""}}, &reply), "");
    EXPECT_EQ(reply.value("f_ucard_blocks", ""), "15") << "souls first: the 15 missing";
    EXPECT_EQ(reply.value("f_player_card_id", ""), "10000513");

    // 12 cards, less two sold and one dissolved, plus the one summoned: 12 - 3 + 1 = 10.
    EXPECT_EQ(totalOf("s1", "list/list"), 10);
    EXPECT_EQ(totalOf("s1", "list/uplist"), 10) << "the picker's lists too";
    EXPECT_EQ(totalOf("s1", "list/salelist"), 7);
    nlohmann::json souls;
    ASSERT_EQ(codeOf("s1", "blocks/list", {{"page", "1"}}, &souls), "");
    EXPECT_EQ(souls["list"][0].value("f_count", ""), "0");
    EXPECT_EQ(player("s1").value("f_gold", ""), "13593");
    EXPECT_EQ(player("s1").value("f_ucard_blocks", ""), "15");

    EXPECT_EQ(totalOf("s2", "list/list"), 12) << "each zone keeps its own";
    EXPECT_EQ(player("s2").value("f_gold", ""), "12000");
    server.reset();
    EXPECT_EQ(totalOf("s1", "list/list"), 12);
    EXPECT_EQ(player("s1").value("f_ucard_blocks", ""), "0");
}

}  // namespace
