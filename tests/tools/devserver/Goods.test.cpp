// The stand-in server's goods book: purchases take the spirit stones and add
// to the goods, using goods takes them away, the catch is dealt with once (a
// packed one goes into the bag until eaten or spoilt), and a rename changes
// the nick the next login reports; each zone keeps its own book until
// /__reset.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

class GoodsBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    // The payload of an accepted call, or the refusal's code ("c").
    std::string codeOf(const std::string& path, nlohmann::json params, nlohmann::json* payload = nullptr,
                       const std::string& zone = "s1") {
        return zoneCallCode(server, key, zone, path, std::move(params), payload);
    }
    // Every row of the zone's bag, page by page.
    std::vector<nlohmann::json> bagOf(const std::string& zone) {
        std::vector<nlohmann::json> rows;
        for (int page = 1; page <= 9; ++page) {
            nlohmann::json payload;
            EXPECT_EQ(
                codeOf("item/usedList", {{"page", std::to_string(page)}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}},
                       &payload, zone),
                "");
            for (const nlohmann::json& row : payload.value("list", nlohmann::json::array())) rows.push_back(row);
            if (page >= payload.value("pages", 0)) break;
        }
        return rows;
    }
    // The bag's row of the packed fish, or null.
    static nlohmann::json fishRow(const std::vector<nlohmann::json>& bag, const std::string& fishId) {
        for (const nlohmann::json& row : bag) {
            if (row.value("f_fish_id", "") == fishId) return row;
        }
        return nullptr;
    }
    int countOf(const std::string& id) {
        nlohmann::json payload;
        EXPECT_EQ(codeOf("item/allgoods", nlohmann::json::object(), &payload), "");
        for (const nlohmann::json& entry : payload["list"]) {
            if (entry["f_id"] == id) return std::stoi(entry["f_count"].get<std::string>());
        }
        return -1;
    }
    std::string loginNick() {
        nlohmann::json payload;
        EXPECT_EQ(codeOf("qr/login", {{"nick", "x"}, {"uid", "10001"}, {"sid", ""}, {"udid", "D"}, {"kick", "0"}},
                         &payload),
                  "");
        return payload["player"].value("f_nick", std::string());
    }

    DevServer server;
    std::string key;
};

TEST_F(GoodsBookTest, PurchasesUsesFishAndRenamesKeepTheirState) {
    // 50 stones: the ticket (30) once, then the server refuses.
    nlohmann::json bought;
    EXPECT_EQ(codeOf("shop/buyitem", {{"buy", "29"}}, &bought), "");
    EXPECT_EQ(bought["f_money"], "20");
    EXPECT_EQ(countOf("29"), 1);
    EXPECT_EQ(codeOf("shop/buyitem", {{"buy", "29"}}), "MONEY_SHORT");
    EXPECT_EQ(codeOf("shop/buyitem", {{"buy", "999"}}), "GOODS_INVALID");
    EXPECT_EQ(codeOf("item/reset", {{"type", "1"}, {"stage_id", "x"}}), "PARAM_INVALID");
    EXPECT_EQ(codeOf("item/reset", {{"type", "1"}, {"stage_id", "12"}}), "");
    EXPECT_EQ(codeOf("item/reset", {{"type", "1"}, {"stage_id", "12"}}), "GOODS_NONE");
    EXPECT_EQ(codeOf("item/used", {{"goods_id", "26"}}), "GOODS_NONE");

    // The catch: no cheaper box to pack in; then eaten once.
    EXPECT_EQ(codeOf("activity/packfish", {{"type", "0"}}), "GOODS_NONE");
    EXPECT_EQ(codeOf("activity/eatfish", nlohmann::json::object()), "");
    EXPECT_EQ(codeOf("activity/packfish", {{"type", "1"}}), "FISH_DEALT");

    // Renames: checked, then the one rename goods is used up.
    EXPECT_EQ(loginNick(), "测试玩家");
    for (const char* bad : {"", "   ", "a\nb", "一二三四五六七八九十一二三"}) {
        EXPECT_EQ(codeOf("player/changenick", {{"nick", bad}}), "NICK_INVALID") << bad;
    }
    EXPECT_EQ(codeOf("player/changenick", {{"nick", "已有玩家"}}), "NICK_TAKEN");
    EXPECT_EQ(codeOf("player/changenick", {{"nick", "新名字"}}), "");
    EXPECT_EQ(loginNick(), "新名字");
    EXPECT_EQ(codeOf("player/changenick", {{"nick", "再改"}}), "GOODS_NONE");

    server.reset();
    EXPECT_EQ(loginNick(), "测试玩家");
    EXPECT_EQ(countOf("29"), 0);
}

// The bag's goods: listed while held, with the book's counts; used by id
// with what each gives; a fish eaten from the goods that hold it; the shop's
// counts and the bag's are one.
TEST_F(GoodsBookTest, TheBagListsUsesAndEatsTheGoodsTheBookHolds) {
    auto ids = [this](const char* page, nlohmann::json* reply = nullptr) {
        nlohmann::json payload;
        EXPECT_EQ(codeOf("item/usedList", {{"page", page}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}}, &payload),
                  "");
        std::string listed;
        for (const nlohmann::json& entry : payload["list"]) {
            listed += entry["f_id"].get<std::string>() + "x" + entry["f_count"].get<std::string>() + " ";
        }
        if (reply) *reply = payload;
        return listed;
    };
    nlohmann::json first;
    EXPECT_EQ(ids("1", &first), "1x3 20x1 16x1 27x1 2x2 ");
    EXPECT_EQ(first["pages"], 2);
    EXPECT_EQ(first["total"], 7);
    EXPECT_EQ(ids("2"), "23x2 5x1 ");
    EXPECT_EQ(codeOf("item/usedList", {{"page", "x"}}), "LIST_BAD_PAGE");

    nlohmann::json used;
    EXPECT_EQ(codeOf("item/used", {{"goods_id", "1"}}, &used), "");
    EXPECT_EQ(used.value("f_get_msg", ""), "恢复了30点体力");
    EXPECT_FALSE(used.contains("goods"));
    EXPECT_EQ(codeOf("item/used", {{"goods_id", "20"}}, &used), "");
    EXPECT_EQ(used.value("f_end_time", ""), "3600");
    EXPECT_EQ(codeOf("item/used", {{"goods_id", "20"}}), "GOODS_NONE");
    EXPECT_EQ(codeOf("item/used", {{"goods_id", "5"}}, &used), "");
    EXPECT_EQ(used.value("f_get_msg", ""), "使用成功") << "goods without their own reply";

    nlohmann::json fish;
    EXPECT_EQ(codeOf("item/eatfish", {{"fish_id", "9"}}), "GOODS_NONE");
    EXPECT_EQ(codeOf("item/eatfish", {{"fish_id", "3"}}, &fish), "");
    EXPECT_EQ(fish.value("f_get_energy", ""), "15");
    EXPECT_EQ(codeOf("item/eatfish", {{"fish_id", "3"}}), "GOODS_NONE");
    EXPECT_EQ(countOf("16"), 1) << "an eaten fish takes none of the empty boxes";

    // The rename card, used by a rename, leaves the bag.
    EXPECT_EQ(codeOf("player/changenick", {{"nick", "新名字"}}), "");
    EXPECT_EQ(ids("1"), "1x2 2x2 23x2 ");
}

// A catch packed in a box goes into the bag as a fish of its own, fresh for
// the box's shelf life and worth what its packing promised; eaten, or spoilt,
// it leaves the bag.
TEST_F(GoodsBookTest, APackedCatchLandsInTheBagUntilItIsEatenOrSpoilt) {
    ASSERT_TRUE(server.useVariants({"goods_in_stock"}));
    nlohmann::json caught;
    ASSERT_EQ(codeOf("activity/Fish", nlohmann::json::object(), &caught), "");
    ASSERT_EQ(caught["f_fish"], "1") << "a red fish";
    EXPECT_EQ(codeOf("activity/packfish", {{"type", "1"}}), "");
    EXPECT_EQ(countOf("16"), 0) << "the box it went into";

    const std::vector<nlohmann::json> bag = bagOf("s1");
    EXPECT_EQ(bag.size(), 8u);
    EXPECT_FALSE(fishRow(bag, "3").is_null()) << "the fish packed before stays";
    const nlohmann::json packed = fishRow(bag, "4");
    ASSERT_FALSE(packed.is_null()) << nlohmann::json(bag).dump();
    EXPECT_EQ(packed,
              (nlohmann::json{{"f_id", "16"}, {"f_count", "1"}, {"f_fish_id", "4"}, {"f_rest_time", "172800"}}));
    EXPECT_EQ(codeOf("activity/packfish", {{"type", "0"}}), "FISH_DEALT") << "packed once";
    EXPECT_EQ(codeOf("activity/FishInfo", nlohmann::json::object(), &caught), "");
    EXPECT_EQ(caught["f_is_deal"], "1") << "the catch is no longer pending";

    nlohmann::json eaten;
    ASSERT_EQ(codeOf("item/eatfish", {{"fish_id", "4"}}, &eaten), "");
    EXPECT_EQ(eaten["f_get_energy"], "120") << "a red fish in the fine box";
    EXPECT_EQ(codeOf("item/eatfish", {{"fish_id", "4"}}), "GOODS_NONE");
    EXPECT_TRUE(fishRow(bagOf("s1"), "4").is_null());

    // Another zone's catch, in the plain box, spoils after its one second.
    ASSERT_TRUE(server.useVariants({"goods_in_stock", "fish_spoils"}));
    ASSERT_EQ(codeOf("activity/Fish", nlohmann::json::object(), nullptr, "s2"), "");
    ASSERT_EQ(codeOf("activity/packfish", {{"type", "0"}}, nullptr, "s2"), "");
    EXPECT_EQ(fishRow(bagOf("s2"), "4").value("f_id", ""), "14");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_TRUE(fishRow(bagOf("s2"), "4").is_null());
    EXPECT_EQ(codeOf("item/eatfish", {{"fish_id", "4"}}, nullptr, "s2"), "GOODS_NONE");
    EXPECT_FALSE(fishRow(bagOf("s1"), "3").is_null()) << "each zone keeps its own bag";
}

}  // namespace

// The shop book (ShopBook.h) beside it: what the item shop's goods bring, and
// the limited exchange, paid with the same spirit stones.
TEST_F(GoodsBookTest, TheShopBooksItemShopGoodsBringWhatTheyPromiseAndALoginReportsTheLimits) {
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

TEST_F(GoodsBookTest, TheShopBooksExchangeChargesItsCurrencyKeepsItsStockAndRefusesWhatCannotBePaid) {
    nlohmann::json reply;
    for (int left = 2; left >= 0; --left) {
        ASSERT_EQ(codeOf("shop/buylimit", {{"buy", "40"}}, &reply), "") << left;
    }
    EXPECT_EQ(reply["f_gold"], "3000");
    EXPECT_EQ(reply["f_money"], "50");
    EXPECT_EQ(reply["f_pve_score"], "1200") << "the login's trial points";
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
