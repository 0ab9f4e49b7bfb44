// The real start of the client against the stand-in server, as a player
// goes through it, each case one headless run with a script: the first
// scene, the version checks, the database downloads (one dropped half way
// and continued with a Range request after the alert is confirmed), the
// channel kit's drawn login panel, the zone list with the remembered zone
// chosen, enter, and the scene that "qr/login" routes to. A client of
// another version stops at the red label. Every run is --verbose, and its
// output holds none of the secrets (keys, the channel token).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "tests/support/DevServer.h"
#include "tests/support/GameDatabaseFiles.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ClientRun {
    int status = -1;
    std::string output;
};

ClientRun runClient(const std::vector<std::string>& arguments) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" ZT_KWOMB_PATH "'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    command += " 2>&1";
    ClientRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Where the script taps, in view points (y down), on a screen `height` points tall.
struct Screen {
    float height = 480;
    // A point given from the centre as the game places it (4-inch screens
    // move it 45 points further out vertically), plus an offset within its node.
    float y(float fromCentre, float within = 0) const {
        const float extra = height > 500 && fromCentre != 0 ? (fromCentre > 0 ? 45.f : -45.f) : 0.f;
        return height / 2 - (fromCentre + extra + within);
    }
    std::string tap(float x, float viewY) const { return "tap " + std::to_string(x) + " " + std::to_string(viewY) + "\n"; }
};

class StartTest : public ::testing::Test {
protected:
    StartTest() : server_(DevServer::defaultProgram(), DevServer::defaultRoot(), {content_.path()}) {}

    void SetUp() override {
        ASSERT_TRUE(server_.isRunning());
        settings_ = server_.settings();
        key_ = settings_.value("desKey", "");
        ASSERT_FALSE(key_.empty());
    }

    // A fresh device and server for one run.
    void prepare(std::vector<std::string> variants) {
        server_.reset();
        fs::remove_all(content_.at("zip"));
        fs::remove_all(data_.at("caches"));
        for (const auto& shot : fs::directory_iterator(shots_.path())) fs::remove(shot.path());
        // The device: a user database of version 1 that remembers zone "s2",
        // and no game database (version 0): both are downloaded.
        fs::create_directories(data_.at("caches"));
        ASSERT_EQ(gamedb::writeCipherDb(data_.at("caches/user.db"), key_,
                                        userSchema() + "INSERT INTO t_user (f_email, f_last_sip) VALUES ('', 's2');"),
                  "");
        variants.push_back("newer_databases");
        useVariants(variants);
    }

    static std::string userSchema() { return readText(ZT_SOURCE_DIR "/resources/gamedata/user/000_user.sql"); }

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

    void useVariants(const std::vector<std::string>& names) {
        ASSERT_EQ(server_.request("POST", "", "/__variants", nlohmann::json{{"names", names}}.dump(),
                                  {"Content-Type: application/json"})
                      .status,
                  200);
    }

    ClientRun run(const std::string& script, const std::string& device = "iphone4") {
        {
            std::ofstream out(data_.at("script.txt"));
            out << script;
        }
        return runClient({"--headless", "--verbose", "--device", device, "--server", "http://" + server_.address(),
                          "--data-dir", data_.path(), "--script", data_.at("script.txt"), "--shots", shots_.path()});
    }

    std::vector<nlohmann::json> requestsOf(const std::string& path) const {
        std::vector<nlohmann::json> found;
        for (const nlohmann::json& entry : server_.log()) {
            if (entry.value("path", "") == path) found.push_back(entry);
        }
        return found;
    }

    // The run's output holds no key and no channel token.
    void expectNoSecret(const ClientRun& run) const {
        for (const char* name : {"desKey", "userKey", "kitAppKey", "localPassword"}) {
            const std::string value = settings_.value(name, "");
            if (value.size() >= 4) {
                EXPECT_EQ(run.output.find(value), std::string::npos) << name;
            }
        }
        for (const nlohmann::json& login : requestsOf("qr/login")) {
            const std::string token = login["params"].value("sid", "");
            ASSERT_FALSE(token.empty());
            EXPECT_EQ(run.output.find(token), std::string::npos) << "the channel token";
        }
        EXPECT_EQ(run.output.find("pw-secret"), std::string::npos) << "the typed password";
    }

    TempFolder content_;  // before the server, which serves it
    DevServer server_;
    TempFolder data_;
    TempFolder shots_;
    nlohmann::json settings_;
    std::string key_;
};

// The script from the first frame to the routed scene.
std::string loginScript(const Screen& s, bool confirmDownloadAlert, bool confirmOnlineAlert) {
    std::string script = "wait 0.5\nmark first-scene\nwait 1.9\n";
    // 1.0 s after the login scene is on stage the start-up calls run; the network takes no frame time.
    if (confirmDownloadAlert) script += "mark download-failed\n" + s.tap(160, s.height / 2 + 30) + "wait 0.3\n";
    script += "mark kit-panel\n";
    script += s.tap(160, s.height / 2 - 40) + "text tester\n";
    script += s.tap(160, s.height / 2 - 4) + "text pw-secret\n";
    script += s.tap(105, s.height / 2 + 62) + "wait 0.5\nmark login\n";
    script += s.tap(160, s.y(-112, -17)) + "wait 0.3\nmark zone-list\n";
    script += s.tap(265, s.y(-25)) + "wait 0.3\n";
    script += s.tap(160, s.y(-190)) + "wait 0.3\n";
    if (confirmOnlineAlert) script += "mark online-alert\n" + s.tap(210, s.height / 2 + 30) + "wait 0.3\n";
    script += "mark routed\nwait 0.1\n";
    return script;
}

TEST_F(StartTest, EachRouteOfTheGameLoginLandsOnItsScene) {
    struct Case {
        const char* route;
        std::vector<std::string> variants;
        bool storedFight = false;
        bool dropUserDb = false;
        const char* device = "iphone4";  // the non-retina "iphone3gs" draws a quarter of the pixels
        const char* scene;  // "" : none, the kit's panel opens again
    };
    const Case cases[] = {
        {"a known player", {}, false, true, "iphone4", "RootLayer"},
        {"a new player", {"new_player"}, false, false, "iphone5", "RegSelCampLayer"},
        {"the daily draw is due", {"daily_draw"}, false, false, "iphone3gs", "DailyLayer"},
        {"a stored battle resumes", {}, true, false, "iphone3gs", "FightLayer"},
        {"online elsewhere, confirmed", {"online"}, false, false, "iphone3gs", "RootLayer"},
        {"the channel token is refused", {"token_refused"}, false, false, "iphone3gs", ""},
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
            fight = "INSERT INTO t_fight_finished (f_email, f_time, f_stage, f_mode, f_finished) VALUES ('" + uid +
                    "', 100, 3, 0, 0);";
        }
        serveDatabases(fight);
        const auto userDbSize = fs::file_size(content_.at("zip/2.user.db"));
        if (c.dropUserDb) {
            ASSERT_TRUE(server_.control({{"path", "zip/2.user.db"}, {"mode", "drop"}, {"bytes", userDbSize / 2}}));
        }
        const Screen screen{c.device == std::string("iphone5") ? 568.f : 480.f};
        const ClientRun result =
            run(loginScript(screen, c.dropUserDb, c.variants == std::vector<std::string>{"online"}), c.device);
        ASSERT_EQ(result.status, 0) << result.output;

        // Both databases were fetched; a dropped one continued where it stopped.
        const auto userDb = requestsOf("zip/2.user.db");
        ASSERT_EQ(userDb.size(), c.dropUserDb ? 2u : 1u) << result.output;
        if (c.dropUserDb) {
            EXPECT_EQ(userDb[1]["headers"].value("range", ""), "bytes=" + std::to_string(userDbSize / 2) + "-");
        }
        EXPECT_EQ(requestsOf("zip/2.kwomb.db").size(), 1u);
        // The remembered zone was chosen, and the kit's member logged in.
        const auto logins = requestsOf("qr/login");
        ASSERT_FALSE(logins.empty()) << result.output;
        EXPECT_EQ(logins[0]["params"].value("s", ""), "s2");
        EXPECT_EQ(logins[0]["params"].value("nick", ""), "tester");
        if (*c.scene) {
            EXPECT_NE(result.output.find(std::string("hand-over: ") + c.scene), std::string::npos) << result.output;
            EXPECT_EQ(count(result.output, "hand-over: "), 1u) << result.output;
        } else {
            EXPECT_EQ(count(result.output, "hand-over: "), 0u) << result.output;
            EXPECT_EQ(count(result.output, "the login panel is shown"), 2u) << result.output;
        }
        EXPECT_TRUE(fs::is_regular_file(shots_.at("001-first-scene.png")));
        expectNoSecret(result);
        if (c.dropUserDb || c.device == std::string("iphone5")) {
            // Keep this run's screenshots for a person to look at.
            const fs::path keep = fs::current_path() / "start-shots" / c.device;
            fs::create_directories(keep);
            for (const auto& shot : fs::directory_iterator(shots_.path())) {
                fs::copy_file(shot.path(), keep / shot.path().filename(), fs::copy_options::overwrite_existing);
            }
        }
    }
}

TEST_F(StartTest, AClientOfAnotherVersionShowsTheRedLabelAndStops) {
    prepare({"old_client"});
    const Screen screen;
    const ClientRun result = run("wait 3.5\nmark old-client\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(requestsOf("system/getclientversion/p/" + settings_.value("channel", std::string("qrkw"))).size(), 1u);
    EXPECT_TRUE(requestsOf("system/getdbversion").empty());
    EXPECT_TRUE(requestsOf("system/getserver").empty());
    EXPECT_EQ(count(result.output, "the login panel is shown"), 0u);

    // The label's red (205, 10, 75) shows in its box around (0, -148) from the centre.
    platform::Image shot;
    std::string error;
    ASSERT_TRUE(platform::readImage(shots_.at("001-old-client.png"), shot, &error)) << error;
    const int scale = shot.width() / 320;
    int red = 0;
    for (int y = int(screen.y(-148) - 25) * scale; y < int(screen.y(-148) + 25) * scale; ++y) {
        for (int x = 10 * scale; x < 310 * scale; ++x) {
            const std::uint8_t* p = &shot.pixels()[(std::size_t(y) * std::size_t(shot.width()) + std::size_t(x)) * 4];
            if (p[0] > 150 && p[1] < 60 && p[2] > 40 && p[2] < 120) ++red;
        }
    }
    EXPECT_GT(red, 50);
    expectNoSecret(result);
}

}  // namespace
