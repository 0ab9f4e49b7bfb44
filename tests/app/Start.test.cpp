// The real start of the client against the stand-in server, as a player
// goes through it, each case one headless run with a script: the first
// scene, the version checks, the database downloads (one dropped half way
// and continued with a Range request after the alert is confirmed), the
// channel kit's drawn login panel, the zone list with the remembered zone
// chosen (or, on the screen that is not retina, another zone tapped in the
// list), enter, and the scene that "qr/login" routes to. A client of
// another version stops at the red label. The dead ends of a server that
// answers badly (versions, zone list, login) each say why and lead on. Every
// run is --verbose, and its output holds none of the secrets (keys, the
// channel token).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "game/foundation/net/CryptMan.h"
#include "platform/image/Image.h"
#include "tests/app/ClientRunFixture.h"
#include "tests/support/GameDatabaseFiles.h"

namespace {

using namespace clientrun;

class StartTest : public ClientRunTest {
protected:
    // The server has databases of version 2: both are downloaded.
    void prepare(std::vector<std::string> variants) {
        variants.push_back("newer_databases");
        ClientRunTest::prepare(variants);
    }

    // The server's files of version 2; `userSql` adds to the user database.
    void serveDatabases(const std::string& userSql = {}) {
        fs::create_directories(content_.at("zip"));
        ASSERT_EQ(gamedb::writeCipherDb(content_.at("zip/2.user.db"), key_,
                                        userSchema() + "UPDATE t_sys SET f_db_ver = 2;" + userSql +
                                            "CREATE TABLE pad (x BLOB); INSERT INTO pad VALUES (randomblob(60000));"),
                  "");
        ASSERT_EQ(gamedb::writeCipherDb(content_.at("zip/2.kwomb.db"), key_,
                                        "CREATE TABLE t_system (f_db_version INTEGER); INSERT INTO t_system VALUES (2);"),
                  "");
    }

    // At the mark "zone-list", the list's window lies on its panel as the panel is
    // drawn (its content size times its scale about its centre).
    void expectZoneListInsideItsPanel() const {
        const nlohmann::json zones = tree("zone-list");
        const nlohmann::json* panel = findNode(
            zones, [](const nlohmann::json& node) { return node.value("frame", "") == "SelectServerBackground"; });
        const nlohmann::json* list =
            findNode(zones, [](const nlohmann::json& node) { return node.value("class", "") == "VKScrollView"; });
        ASSERT_TRUE(panel && list) << zones.dump(1);
        const nlohmann::json scale = panel->value("scale", nlohmann::json::array({1.0, 1.0}));
        const float halfW = (*panel)["size"][0].get<float>() * scale[0].get<float>() / 2;
        const float halfH = (*panel)["size"][1].get<float>() * scale[1].get<float>() / 2;
        const float panelX = (*panel)["position"][0].get<float>(), panelY = (*panel)["position"][1].get<float>();
        const float x = (*list)["position"][0].get<float>(), y = (*list)["position"][1].get<float>();
        EXPECT_GE(x, panelX - halfW);
        EXPECT_GE(y, panelY - halfH);
        EXPECT_LE(x + (*list)["size"][0].get<float>(), panelX + halfW);
        EXPECT_LE(y + (*list)["size"][1].get<float>(), panelY + halfH);
    }
};

TEST_F(StartTest, EachRouteOfTheGameLoginLandsOnItsScene) {
    struct Case {
        const char* route;
        std::vector<std::string> variants;
        bool storedFight = false;
        bool dropUserDb = false;
        const char* device = "iphone4";  // the non-retina "iphone3gs" draws a quarter of the pixels
        const char* scene;  // the class on stage at the end
        const char* text = "";  // a text it shows
        const char* zoneRow = "";  // a row of the zone list to pick; none: the remembered zone "s2"
        const char* zone = "s2";   // the zone the login names
    };
    const Case cases[] = {
        {"a known player", {}, false, true, "iphone4", "RootLayer"},
        {"a new player", {"new_player"}, false, false, "iphone5", "RegSelCampLayer"},
        // Its art drawn at half scale, the list's rows lie on its panel and take taps.
        {"the daily draw is due", {"daily_draw"}, false, false, "iphone3gs", "DailyLayer", "", "3区 测试三区", "s3"},
        {"a stored battle resumes", {}, true, false, "iphone3gs", "FightLayer"},
        {"online elsewhere, confirmed", {"online"}, false, false, "iphone3gs", "RootLayer"},
        {"the channel token is refused", {"token_refused"}, false, false, "iphone3gs", "LoginOrRegLayer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        prepare(c.variants);
        std::string fight;
        if (c.storedFight) {
            // The account host fixes the uid by the name.
            const DevServer::Reply account = server_.request("POST", settings_.value("accountHost", ""), "/kit/login",
                                                             "name=tester&password=x",
                                                             {"Content-Type: application/x-www-form-urlencoded"});
            ASSERT_EQ(account.status, 200);
            const std::string uid = nlohmann::json::parse(account.body).value("uid", "");
            // The stand-in server's stage fight, on a team of one card.
            CryptMan* crypt = CryptMan::sharedCryptMan();
            const std::string script = crypt->encodeDictWithJSON(nlohmann::json::parse(
                readText(ZT_SOURCE_DIR "/resources/devserver/fixtures/fight/do.json")));
            const std::string team = crypt->encodeArrayWithJSON(nlohmann::json::array(
                {{{"f_system_card_id", "201"}, {"f_player_card_id", "2"}, {"f_is_master", "1"}}}));
            fight = "INSERT INTO t_fight_finished (f_email, f_time, f_stage, f_sub_stage, f_data, f_team, f_team_str, "
                    "f_mode, f_finished) VALUES ('" + uid + "', 100, 3, 12, '" + script + "', '" + team +
                    "', '2,', 0, 0);";
        }
        serveDatabases(fight);
        const auto userDbSize = fs::file_size(content_.at("zip/2.user.db"));
        if (c.dropUserDb) {
            ASSERT_TRUE(server_.control({{"path", "zip/2.user.db"}, {"mode", "drop"}, {"bytes", userDbSize / 2}}));
        }
        const ClientRun result =
            run(loginScript(c.dropUserDb, c.variants == std::vector<std::string>{"online"}, c.zoneRow), c.device);
        ASSERT_EQ(result.status, 0) << result.output;

        // Both databases were fetched; a dropped one continued where it stopped.
        const auto userDb = requestsOf("zip/2.user.db");
        ASSERT_EQ(userDb.size(), c.dropUserDb ? 2u : 1u) << result.output;
        if (c.dropUserDb) {
            EXPECT_EQ(userDb[1]["headers"].value("range", ""), "bytes=" + std::to_string(userDbSize / 2) + "-");
        }
        EXPECT_EQ(requestsOf("zip/2.kwomb.db").size(), 1u);
        // The remembered zone (or the one picked) was chosen, and the kit's member logged in.
        const auto logins = requestsOf("qr/login");
        ASSERT_FALSE(logins.empty()) << result.output;
        EXPECT_EQ(logins[0]["params"].value("s", ""), c.zone);
        EXPECT_EQ(logins[0]["params"].value("nick", ""), "tester");
        // The scene the login routed to; a refused token opens the kit's panel again over the login scene.
        EXPECT_TRUE(shows("routed", c.scene, c.text)) << tree("routed").dump(1);
        EXPECT_EQ(shows("routed", "KitLoginPanel"), std::string(c.scene) == "LoginOrRegLayer");
        EXPECT_TRUE(fs::is_regular_file(shots_.at("001-first-scene.png")));
        if (*c.zoneRow) expectZoneListInsideItsPanel();
        expectNoSecret(result);
        if (c.dropUserDb || *c.zoneRow || c.device == std::string("iphone5")) keepShots("start-shots", c.device);
    }
}

// The start's dead ends as a player meets them, in one run on the device's
// own databases (version 1): a database version that is no number, a zone
// list that is none and a login reply without a payload each say what went
// wrong, and their one button leads on: the versions and the zone list are
// asked again, the failed login goes back to a fresh login scene, whose enter
// then logs in.
TEST_F(StartTest, EachDeadEndOfTheStartSaysWhyAndItsButtonLeadsOn) {
    ClientRunTest::prepare({});
    const nlohmann::json emptyPayload = {
        {"r", 1}, {"m", ""}, {"c", ""}, {"d", DevServer::seal(nlohmann::json::object(), key_)}};
    ASSERT_TRUE(server_.control(
        {{"path", "system/getdbversion"}, {"mode", "ok"}, {"merge", {{"f_userdb_version", nullptr}}}}));
    ASSERT_TRUE(server_.control({{"path", "system/getserver"},
                                 {"mode", "raw"},
                                 {"contentType", "application/json"},
                                 {"body", emptyPayload.dump()}}));
    ASSERT_TRUE(server_.control(
        {{"path", "qr/login"}, {"mode", "raw"}, {"contentType", "application/json"}, {"body", R"({"r":1})"}}));
    const std::string confirm = "tapFrame ConfirmButtonOff\nwait 0.3\n";
    std::string script = "wait 2.4\nmark versions-failed\n" + confirm + "mark zones-failed\n" + confirm;
    script += "mark kit-panel\ntapText 帐号\ntext tester\ntapText 密码\ntext pw-secret\ntapText 登录\nwait 0.5\n";
    script += "tapFrame EnterGame\nwait 0.3\nmark login-failed\n" + confirm + "wait 0.5\nmark fresh-login\n";
    script += "tapFrame EnterGame\nwait 0.3\nmark routed\nwait 0.1\n";
    const ClientRun result = run(script);
    ASSERT_EQ(result.status, 0) << result.output;

    EXPECT_TRUE(showsIn("versions-failed", "ZTAlert", "网络错误，请稍后重试")) << tree("versions-failed").dump(1);
    EXPECT_TRUE(showsIn("zones-failed", "ZTAlert", "网络错误，请稍后重试")) << tree("zones-failed").dump(1);
    EXPECT_FALSE(shows("zones-failed", "SelectServerItem"));
    EXPECT_TRUE(showsIn("login-failed", "ZTAlert", "网络错误，系统将返回登录界面，请稍后重试:("))
        << tree("login-failed").dump(1);
    EXPECT_TRUE(shows("fresh-login", "LoginOrRegLayer"));
    EXPECT_TRUE(shows("routed", "RootLayer")) << tree("routed").dump(1);

    // Each failed call was asked again; no file was asked for by a made-up version.
    EXPECT_EQ(requestsOf("system/getdbversion").size(), 2u);
    EXPECT_EQ(requestsOf("system/getserver").size(), 3u) << "failed, confirmed, and on the fresh login scene";
    EXPECT_EQ(requestsOf("qr/login").size(), 2u);
    EXPECT_TRUE(requestsOf("zip/0.user.db").empty());
    EXPECT_TRUE(requestsOf("zip/0.kwomb.db").empty());
    EXPECT_EQ(requestsOf("zip/1.kwomb.db").size(), 1u) << "the device had no game database";
    expectNoSecret(result);
}

// A login whose player holds figures past the int range, or values that are
// no number, goes in to the home screen: the top bar shows the silver at the
// int's limit and the premium currency that was no number as 0.
TEST_F(StartTest, ALoginWithAbsurdPlayerFiguresReachesTheHomeScreen) {
    ClientRunTest::prepare({});
    ASSERT_TRUE(server_.control({{"path", "qr/login"},
                                 {"mode", "ok"},
                                 {"merge", {{"player", {{"f_gold", "2147483648"}, {"f_money", "abc"}}}}},
                                 {"mergeDeep", true}}));
    const ClientRun result = run(loginScript(false, false) + "wait 1.5\nmark home\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(shows("home", "MainLayer")) << tree("home").dump(1);
    EXPECT_FALSE(shows("home", "ZTAlert"));
    EXPECT_TRUE(showsIn("home", "TopBar", "2147483647")) << tree("home").dump(1);
    EXPECT_EQ(requestsOf("qr/login").size(), 1u);
    keepShots("start-shots", "absurd-figures");
}

TEST_F(StartTest, AClientOfAnotherVersionShowsTheRedLabelAndStops) {
    prepare({"old_client"});
    const ClientRun result = run("wait 3.5\nmark old-client\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(requestsOf("system/getclientversion/p/" + settings_.value("channel", std::string("qrkw"))).size(), 1u);
    EXPECT_TRUE(requestsOf("system/getdbversion").empty());
    EXPECT_TRUE(requestsOf("system/getserver").empty());
    EXPECT_FALSE(shows("old-client", "KitLoginPanel"));

    // The label's red (205, 10, 75) shows in its box on the login scene.
    const nlohmann::json tree = this->tree("old-client");
    const nlohmann::json* label = findNode(tree, [](const nlohmann::json& node) {
        return node.value("text", "") == "游戏客户端版本过低, 请先更新客户端";
    });
    ASSERT_NE(label, nullptr) << tree.dump(1);
    const platform::Image shot = this->shot("old-client");
    const int scale = shot.width() / 320;
    const float height = float(shot.height() / scale);
    const float x = (*label)["position"][0], y = height - float((*label)["position"][1]);
    const float w = (*label)["size"][0], h = (*label)["size"][1];
    int red = 0;
    for (int row = int(y - h / 2) * scale; row < int(y + h / 2) * scale; ++row) {
        for (int column = int(x - w / 2) * scale; column < int(x + w / 2) * scale; ++column) {
            const std::uint8_t* p = &shot.pixels()[(std::size_t(row) * std::size_t(shot.width()) + std::size_t(column)) * 4];
            if (p[0] > 150 && p[1] < 60 && p[2] > 40 && p[2] < 120) ++red;
        }
    }
    EXPECT_GT(red, 50);
    expectNoSecret(result);
}

}  // namespace
