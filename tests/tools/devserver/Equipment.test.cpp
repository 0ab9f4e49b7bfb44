// The stand-in server's equipment: "weapon/change" and "zhenfa/change" put
// an item on a card (taking the card's own off, and the item off its card),
// and the zone's later card lists, team replies and treasure and formation
// lists show it, as the client's equip road (item detail, card picker, bag
// page) reads them; other zones and a reset see the fixtures again.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

using nlohmann::json;

class EquipmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    std::string codeOf(const std::string& path, json params, json* payload = nullptr, const std::string& zone = "s1") {
        return zoneCallCode(server, key, zone, path, std::move(params), payload);
    }
    // The entry of a paged list whose `idKey` is `id` (null when no page has it).
    json entryOf(const std::string& path, const char* idKey, const std::string& id, const std::string& zone = "s1") {
        for (int page = 1; page <= 20; ++page) {
            json reply;
            EXPECT_EQ(codeOf(path, {{"page", std::to_string(page)}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}},
                             &reply, zone),
                      "")
                << path;
            const json list = reply.value("list", json::array());
            for (const json& entry : list) {
                if (entry.value(idKey, "") == id) return entry;
            }
            if (list.empty()) break;
        }
        return nullptr;
    }
    json card(const std::string& path, const std::string& id, const std::string& zone = "s1") {
        return entryOf(path, "f_player_card_id", id, zone);
    }
    json treasure(const std::string& id, const std::string& zone = "s1") {
        return entryOf("weapon/list", "f_player_weapon_id", id, zone);
    }
    json formation(const std::string& id) { return entryOf("zhenfa/list", "f_player_zhenfa_id", id); }
    // The carrier of a list entry: "card id/static card id/level".
    static std::string carrierOf(const json& entry) {
        return entry.value("f_player_card_id", "?") + "/" + entry.value("f_system_card_id", "?") + "/" +
               entry.value("f_player_card_level", "?");
    }
    json teamEntry(const std::string& id) {
        json reply;
        EXPECT_EQ(codeOf("pve/getteam", json::object(), &reply), "");
        for (const json& entry : reply.value("list", json::array())) {
            if (entry.value("f_player_card_id", "") == id) return entry;
        }
        return nullptr;
    }

    DevServer server;
    std::string key;
};

TEST_F(EquipmentTest, AnItemPutOnACardShowsInTheCardListsTheTeamAndTheBag) {
    // As the fixtures stand: treasure 20002 on no card, 20001 on card 10000501.
    EXPECT_EQ(carrierOf(treasure("20002")), "0/0/0");
    EXPECT_EQ(carrierOf(treasure("20001")), "10000501/1/5");
    EXPECT_FALSE(card("list/equiplist", "10000504").contains("f_weapon"));

    // The picker's card carries it: every card list and the bag's treasure page say so.
    ASSERT_EQ(codeOf("weapon/change", {{"card_id", "10000504"}, {"weapon_id", "20002"}}), "");
    for (const char* list : {"list/list", "list/equiplist", "list/pvelist"}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(card(list, "10000504").value("f_weapon", ""), "2");
    }
    EXPECT_EQ(carrierOf(treasure("20002")), "10000504/201/30");
    EXPECT_EQ(carrierOf(entryOf("list/eatweaponlist", "f_player_weapon_id", "20002")), "10000504/201/30")
        << "the lists paged from the treasures' too";

    // Moved to another card: the first one carries nothing.
    ASSERT_EQ(codeOf("weapon/change", {{"card_id", "10000505"}, {"weapon_id", "20002"}}), "");
    EXPECT_EQ(card("list/list", "10000504").value("f_weapon", ""), "0");
    EXPECT_EQ(card("list/list", "10000505").value("f_weapon", ""), "2");
    EXPECT_EQ(carrierOf(treasure("20002")), "10000505/202/60");

    // A card that carried a treasure takes another: the old one comes off.
    ASSERT_EQ(codeOf("weapon/change", {{"card_id", "10000501"}, {"weapon_id", "20003"}}), "");
    EXPECT_EQ(carrierOf(treasure("20001")), "0/0/0");
    EXPECT_EQ(carrierOf(treasure("20003")), "10000501/1/5");
    EXPECT_EQ(card("list/list", "10000501").value("f_weapon", ""), "3");
    EXPECT_EQ(teamEntry("10000501").value("f_weapon", ""), "3") << "the team reply's leader";

    // A formation the same way, on its own.
    ASSERT_EQ(codeOf("zhenfa/change", {{"card_id", "10000501"}, {"zhenfa_id", "30002"}}), "");
    EXPECT_EQ(carrierOf(formation("30002")), "10000501/1/5");
    EXPECT_EQ(teamEntry("10000501").value("f_zhenfa", ""), "2");
    EXPECT_EQ(card("list/equipzhenfalist", "10000501").value("f_zhenfa", ""), "2");
    EXPECT_EQ(card("list/list", "10000501").value("f_weapon", ""), "3");
    EXPECT_EQ(carrierOf(formation("30001")), "10000503/3/4") << "another card's formation stays";
    EXPECT_EQ(teamEntry("10000502").value("f_zhenfa", ""), "0") << "a card no change touched keeps its fixture";

    // Another zone, and the server after a reset, show the fixtures.
    EXPECT_EQ(carrierOf(treasure("20002", "s2")), "0/0/0");
    EXPECT_FALSE(card("list/list", "10000504", "s2").contains("f_weapon"));
    server.reset();
    EXPECT_EQ(carrierOf(treasure("20003")), "0/0/0");
    EXPECT_FALSE(card("list/list", "10000501").contains("f_weapon"));
}

// The card's level as it stands: a card levelled up after the change shows its new level in the bag.
TEST_F(EquipmentTest, TheBagShowsTheCarrierAsItStands) {
    ASSERT_EQ(codeOf("weapon/change", {{"card_id", "10000506"}, {"weapon_id", "20005"}}), "");
    EXPECT_EQ(carrierOf(treasure("20005")), "10000506/301/1");
    // An experience card of 600 points: level 6 of experience type 1.
    ASSERT_EQ(codeOf("card/upgrade", {{"master", "10000506"}, {"eat", "10000511,"}}), "");
    EXPECT_EQ(card("list/list", "10000506").value("f_card_level", "?"), "6");
    EXPECT_EQ(carrierOf(treasure("20005")), "10000506/301/6");
}

TEST_F(EquipmentTest, ABadIdIsRefusedAndAnUnknownOneChangesNothing) {
    struct Case {
        const char* what;
        json params;
        const char* code;
    };
    const Case cases[] = {
        {"no card", {{"weapon_id", "20002"}}, "EQUIP_INVALID"},
        {"no treasure", {{"card_id", "10000504"}}, "EQUIP_INVALID"},
        {"an empty treasure", {{"card_id", "10000504"}, {"weapon_id", ""}}, "EQUIP_INVALID"},
        {"a card that is no number", {{"card_id", "10000504x"}, {"weapon_id", "20002"}}, "EQUIP_INVALID"},
        {"a negative treasure", {{"card_id", "10000504"}, {"weapon_id", "-20002"}}, "EQUIP_INVALID"},
        {"a card of no one", {{"card_id", "99"}, {"weapon_id", "20002"}}, ""},
        {"a treasure of no one", {{"card_id", "10000504"}, {"weapon_id", "77"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codeOf("weapon/change", c.params), c.code);
        EXPECT_EQ(carrierOf(treasure("20002")), "0/0/0");
        EXPECT_FALSE(card("list/list", "10000504").contains("f_weapon"));
    }
}

}  // namespace
