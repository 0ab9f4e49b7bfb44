// The stand-in server's teams and the card picker's lists: a team change is
// checked against the zone's cards, answered with the five places and shown
// by later logins and team replies of that zone until /__reset; the picker's
// lists page the zone's cards, the eat list only with the card being levelled.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

using nlohmann::json;

class TeamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    // The refusal's code ("c"), or "" with the payload of an accepted call.
    std::string codeOf(const std::string& path, json params, json* payload = nullptr) {
        return zoneCallCode(server, key, "s1", path, std::move(params), payload);
    }
    // The card ids of a team list, "," after each.
    static std::string idsOf(const json& list, std::size_t places = 5) {
        std::string ids;
        for (std::size_t i = 0; i < places && i < list.size(); ++i) ids += list[i].value("f_player_card_id", "?") + ",";
        return ids;
    }

    DevServer server;
    std::string key;
};

TEST_F(TeamsTest, AChangeIsCheckedAnsweredWithTheFivePlacesAndShownLaterInItsZone) {
    struct Case {
        const char* team;
        const char* code;
    };
    const Case refused[] = {
        {"10000501,10000502,0,0", "TEAM_INVALID"},     // four places
        {"10000501,10000502,0,0,0", "TEAM_INVALID"},   // no comma after the last
        {"0,10000502,0,0,0,", "TEAM_INVALID"},         // no leader
        {"10000501,10000501,0,0,0,", "TEAM_INVALID"},  // a card twice
        {"10000501,99,0,0,0,", "TEAM_INVALID"},        // not the player's card
        {"10000501,-2,0,0,0,", "TEAM_INVALID"},        // a sign
        {"10000501,0,0,0,0,0,", "TEAM_INVALID"},       // six places
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.team);
        EXPECT_EQ(codeOf("card/change", {{"team", c.team}}), c.code);
    }
    EXPECT_EQ(codeOf("card/change", {}), "TEAM_INVALID");

    json reply;
    ASSERT_EQ(codeOf("card/change", {{"team", "10000504,10000502,10000503,0,0,"}}, &reply), "");
    ASSERT_TRUE(reply["list"].is_array());
    ASSERT_EQ(reply["list"].size(), 5u);
    EXPECT_EQ(reply["list"][0], (json{{"f_order", "1"},
                                      {"f_player_card_id", "10000504"},
                                      {"f_system_card_id", "201"},
                                      {"f_level", "30"},
                                      {"f_card_level", "30"},
                                      {"f_is_master", "1"}}));
    EXPECT_EQ(reply["list"][4], (json{{"f_order", "5"},
                                      {"f_player_card_id", "0"},
                                      {"f_system_card_id", "0"},
                                      {"f_level", "0"},
                                      {"f_card_level", "0"},
                                      {"f_is_master", "0"}}));

    // The stage team: the login and its team reply; the PvP team as it was.
    json login;
    ASSERT_EQ(codeOf("qr/login", {}, &login), "");
    EXPECT_EQ(idsOf(login["player"]["f_team"]), "10000504,10000502,10000503,0,0,");
    EXPECT_EQ(idsOf(login["player"]["f_pvp"]), "10000501,");
    json team;
    ASSERT_EQ(codeOf("pve/getteam", {}, &team), "");
    EXPECT_EQ(idsOf(team["list"], 6), "10000504,10000502,10000503,0,0,1,") << "the friend stays last";
    EXPECT_EQ(team["list"][0].value("f_zhenfa", ""), "0") << "a new leader brings no formation";
    EXPECT_EQ(team["list"][1].value("f_system_card_id", ""), "2") << "a place that kept its card keeps its entry";

    ASSERT_EQ(codeOf("pvp/change", {{"team", "10000505,0,0,0,10000501,"}}, &reply), "");
    ASSERT_EQ(codeOf("pvp/getteam", {}, &team), "");
    EXPECT_EQ(idsOf(team["list"]), "10000505,0,0,0,10000501,");

    server.reset();
    ASSERT_EQ(codeOf("qr/login", {}, &login), "");
    EXPECT_EQ(idsOf(login["player"]["f_team"]), "10000501,10000502,10000503,");
}

TEST_F(TeamsTest, ThePickerListsPageTheZonesCards) {
    for (const char* path : {"list/pvemonsterlist", "list/pvelist", "list/pvpmonsterlist", "list/pvplist",
                             "list/uplist", "list/evlovelist", "list/equiplist", "list/equipzhenfalist"}) {
        SCOPED_TRACE(path);
        json page;
        ASSERT_EQ(codeOf(path, {{"page", "3"}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}}, &page), "");
        EXPECT_EQ(page["pages"], 3);
        EXPECT_EQ(page["total"], 12);
        EXPECT_EQ(idsOf(page["list"]), "10000511,10000512,");
        EXPECT_EQ(codeOf(path, {{"page", "0"}, {"type", "0"}}), "LIST_BAD_PAGE");
    }
    json page;
    EXPECT_EQ(codeOf("list/eatlist", {{"page", "1"}, {"type", "0"}}), "LIST_BAD_PAGE") << "no card being levelled";
    ASSERT_EQ(codeOf("list/eatlist", {{"page", "1"}, {"type", "4"}, {"select_id", "10000501"}}, &page), "");
    EXPECT_EQ(idsOf(page["list"]), "10000512,") << "the sort codes pick as in the card list";
}

}  // namespace
