// The channel adapter against the stand-in server: a member signed in through
// the stand-in kit logs in to the game server, and the reply routes the player
// (or, when it cannot be read, says so); an account row the device does not
// take (a data folder that takes no writes, a full disk) is told as the
// device's fault it is.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/director/ZTDirector.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/hock/HockScreens.h"
#include "platform/kit/StandInChannelKit.h"
#include "platform/log/Log.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/game/foundation/GameServerFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempFolder.h"

namespace {

class HockManTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        HockScreens::setShared(&screens_);
        kit_ = std::make_unique<platform::StandInChannelKit>(*client_, "http://" + Settings::shared().accountHost);
        user_ = UserMan::createWithFiles({tmp_.at("user.db"), tmp_.at("kwomb.db"), dbtest::packaged("user.db"),
                                          dbtest::packaged("kwomb.db")},
                                         dbtest::packageKey(), nullptr);
        user_->checkUser();
        hock_ = ztMake<HockMan>(ZT_INIT(initWithKit, kit_.get(), user_.get()));
        // Off stage the adapter does not listen by itself; the test lets it.
        kit_->addListener(hock_.get());
    }
    void TearDown() override {
        // The adapter and the kit go before the HTTP client they use.
        pumpUntil([&] { return client_->runningCount() == 0; });
        kit_->removeListener(hock_.get());
        hock_.reset();
        ZTPoolManager::current().drainAll();
        kit_.reset();
        GameServerTest::TearDown();
        HockScreens::setShared(nullptr);
        KWUC* state = KWUC::sharedKWUC();
        state->setHockNick("");
        state->setHockUID("");
        state->setHockSID("");
        user_->closeMyDB(true);
    }

    // Signs in through the kit's panel: the adapter stores the member.
    void signIn(const std::string& name) {
        kit_->submitLogin(name, "secret-pass");
        ASSERT_TRUE(pumpUntil([&] { return !kit_->isBusy() && !KWUC::sharedKWUC()->hockSID().empty(); }));
        ASSERT_TRUE(hock_->checkLoginInput());
    }

    // Logs in to the game server of zone s1 and waits for the outcome: a
    // hand-over, an alert, or the kit's login shown again.
    void loginToServer() {
        const std::size_t screens = screens_.calls().size();
        const std::size_t alerts = ui_.recordsOf(RecordingFoundationUI::Kind::Alert).size();
        const std::size_t shown = kit_->shownScreens().size();
        KWUC::sharedKWUC()->setUserServerID("s1");
        hock_->loginToServer();
        ASSERT_TRUE(pumpUntil([&] {
            return screens_.calls().size() > screens ||
                   ui_.recordsOf(RecordingFoundationUI::Kind::Alert).size() > alerts ||
                   kit_->shownScreens().size() > shown;
        }));
    }

    TempFolder tmp_;
    RecordingHockScreens screens_;
    std::unique_ptr<platform::StandInChannelKit> kit_;
    Ref<UserMan> user_;
    Ref<HockMan> hock_;
};

TEST_F(HockManTest, TheLoginReplyRoutesThePlayer) {
    struct Case {
        std::vector<std::string> variants;
        std::vector<std::string> screens;
    };
    const Case cases[] = {
        {{}, {"restartBuffClocks", "rootScene"}},
        {{"daily_draw"}, {"restartBuffClocks", "dailyDraw"}},
        {{"new_player"}, {"campChoice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variants.empty() ? "plain" : c.variants[0]);
        useVariants(c.variants);
        screens_.clear();
        hock_->load(nullptr, nullptr, HockMan::kLoginScene, false);
        signIn("player-one");
        loginToServer();
        EXPECT_EQ(screens_.calls(), c.screens);
        KWUC* state = KWUC::sharedKWUC();
        EXPECT_FALSE(state->userSessionID().empty());
        EXPECT_EQ(state->userEmail(), state->hockUID());
        // The login scene sends no logout.
        EXPECT_TRUE(requestsOf("user/logout").empty());
        const auto logins = requestsOf("qr/login");
        ASSERT_FALSE(logins.empty());
        EXPECT_EQ(logins.back()["params"].value("kick", std::string()), "0");
        EXPECT_EQ(logins.back()["params"].value("uid", std::string()), state->hockUID());
    }
}

TEST_F(HockManTest, ARefusedChannelTokenShowsTheKitsLoginAgain) {
    useVariants({"token_refused"});
    hock_->load(nullptr, nullptr, HockMan::kLoginScene, false);
    signIn("player-two");
    loginToServer();
    EXPECT_TRUE(screens_.calls().empty());
    ASSERT_FALSE(kit_->shownScreens().empty());
    EXPECT_EQ(kit_->shownScreens().back(), platform::StandInChannelKit::Screen::Login);
    EXPECT_TRUE(KWUC::sharedKWUC()->userSessionID().empty());
}

TEST_F(HockManTest, AMemberOnlineElsewhereIsAskedAndTheConfirmPushesTheOtherDeviceOut) {
    useVariants({"online"});
    hock_->load(nullptr, nullptr, HockMan::kLoginScene, false);
    signIn("player-three");
    loginToServer();
    EXPECT_TRUE(screens_.calls().empty());
    const auto alerts = ui_.recordsOf(RecordingFoundationUI::Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, HockMan::kOnlineElsewhereAlert);
    EXPECT_TRUE(alerts[0].options.twoButtons);

    ASSERT_TRUE(ui_.confirmLastAlert());
    ASSERT_TRUE(pumpUntil([&] { return !screens_.calls().empty(); }));
    EXPECT_EQ(screens_.calls().back(), "rootScene");
    EXPECT_EQ(hock_->kick(), 1);
    const auto logins = requestsOf("qr/login");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1]["params"].value("kick", std::string()), "1");
}

// A login reply that cannot be read says so as a dropped connection does
// (the login's network alert, whose confirm goes back to a fresh login
// scene), and so do a player record that would store no figures and a reply
// that is still coming when the client's time-out is over; nothing of it is
// kept. A refusal shows the server's message and leaves the player on the
// login scene.
TEST_F(HockManTest, ALoginReplyThatCannotBeReadSaysWhy) {
    const std::string key = Settings::shared().desKey;
    const auto raw = [](const std::string& body, const char* type) {
        return nlohmann::json{{"mode", "raw"}, {"contentType", type}, {"body", body}};
    };
    const auto sealed = [&](const nlohmann::json& payload) {
        return raw(nlohmann::json{{"r", 1}, {"m", ""}, {"c", ""}, {"d", DevServer::seal(payload, key)}}.dump(),
                   "application/json");
    };
    struct Case {
        const char* what;
        nlohmann::json rule;
        std::string alert;  // the last alert shown
        bool backToLogin;   // its confirm leads to a fresh login scene
        // The client's time-out.
        std::chrono::milliseconds timeout = std::chrono::seconds(10);
    };
    const Case cases[] = {
        {"r 1 without a payload", raw(R"({"r":1})", "application/json"), HockMan::kLoginNetworkAlert, true},
        {"a payload that does not decipher", {{"mode", "badpayload"}}, HockMan::kLoginNetworkAlert, true},
        {"no JSON", raw("<html>502 Bad Gateway</html>", "text/html"), HockMan::kLoginNetworkAlert, true},
        {"a list for a payload", sealed(nlohmann::json::array({"s_check", "1"})), HockMan::kLoginNetworkAlert, true},
        // A player who cannot be stored: the player's information, not the network.
        {"no player", {{"mode", "ok"}, {"merge", {{"player", nullptr}}}}, HockMan::kUserRowAlert, true},
        {"a player without an id", {{"mode", "ok"}, {"merge", {{"player", {{"f_uid", nullptr}}}}}, {"mergeDeep", true}},
         HockMan::kUserRowAlert, true},
        {"a player id past the int range", {{"mode", "ok"}, {"merge", {{"player", {{"f_uid", "2147483648"}}}}}, {"mergeDeep", true}},
         HockMan::kUserRowAlert, true},
        {"a refusal", {{"mode", "error"}, {"m", "服务器维护中"}, {"c", "E1"}}, "服务器维护中", false},
        {"a dropped connection", {{"mode", "drop"}}, HockMan::kLoginNetworkAlert, true},
        // Hundreds of bytes at a byte every 100 ms: many times the time-out.
        {"a reply trickled past the time-out", {{"mode", "ok"}, {"trickleMs", 100}}, HockMan::kLoginNetworkAlert,
         true, std::chrono::milliseconds(300)},
    };
    hock_->load(nullptr, nullptr, HockMan::kLoginScene, false);
    signIn("player-seven");
    KWUC* state = KWUC::sharedKWUC();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.clear();
        screens_.clear();
        state->setUserSessionID("");
        state->setUserID("kept");
        nlohmann::json rule = c.rule;
        rule["path"] = "qr/login";
        ASSERT_TRUE(server_.control(rule));
        client_->setTimeout(c.timeout);
        loginToServer();
        client_->setTimeout(std::chrono::seconds(10));
        const auto alerts = ui_.recordsOf(RecordingFoundationUI::Kind::Alert);
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back().text, c.alert);
        EXPECT_FALSE(hock_->isDoLogin()) << "the reply was dealt with";
        EXPECT_TRUE(screens_.calls().empty());
        EXPECT_TRUE(state->userSessionID().empty());
        EXPECT_EQ(state->userID(), "kept") << "no player stored";
        ASSERT_TRUE(ui_.confirmLastAlert());
        EXPECT_EQ(ui_.recordsOf(RecordingFoundationUI::Kind::LoginScene).size(), c.backToLogin ? 1u : 0u);
    }
    // The next login goes through.
    ui_.clear();
    loginToServer();
    EXPECT_EQ(screens_.calls().back(), "rootScene");
    EXPECT_TRUE(ui_.recordsOf(RecordingFoundationUI::Kind::Alert).empty());
}

// A login whose player has figures past the int range, or values that are
// no number, goes in: they are stored bounded or as 0, with one warning.
TEST_F(HockManTest, ALoginWhosePlayerFiguresAreAbsurdGoesIn) {
    const auto player = [](nlohmann::json figures) {
        return nlohmann::json{{"mode", "ok"}, {"merge", {{"player", std::move(figures)}}}, {"mergeDeep", true}};
    };
    struct Case {
        const char* what;
        nlohmann::json rule;
        bool warned;  // a warning names values stored as 0
    };
    const Case cases[] = {
        {"gold past the int range", player({{"f_gold", "2147483648"}}), false},
        {"a level below 1", player({{"f_level", "-1"}}), false},
        {"figures of every kind that are no number",
         player({{"f_money", "abc"}, {"f_exp", nullptr}, {"f_energy", nlohmann::json::array()},
                 {"f_power", nlohmann::json::object()}, {"f_vip", ""}, {"f_nick", nullptr}}),
         true},
        {"half a player", {{"mode", "ok"}, {"merge", {{"player", {{"f_uid", "10001"}, {"f_level", "5"}}}}}}, true},
    };
    hock_->load(nullptr, nullptr, HockMan::kLoginScene, false);
    signIn("player-nine");
    KWUC* state = KWUC::sharedKWUC();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.clear();
        screens_.clear();
        state->setUserID("");
        nlohmann::json rule = c.rule;
        rule["path"] = "qr/login";
        ASSERT_TRUE(server_.control(rule));
        platform::log::Capture capture(platform::log::Level::Warn);
        loginToServer();
        const auto alerts = ui_.recordsOf(RecordingFoundationUI::Kind::Alert);
        EXPECT_TRUE(alerts.empty()) << alerts.front().text;
        ASSERT_FALSE(screens_.calls().empty());
        EXPECT_EQ(screens_.calls().back(), "rootScene");
        EXPECT_FALSE(state->userID().empty()) << "the player was taken";
        std::size_t warnings = 0;
        for (const auto& line : capture.lines()) {
            warnings += line.text.find("qr/login: the reply's player has values that are no number") != std::string::npos;
        }
        EXPECT_EQ(warnings, c.warned ? 1u : 0u);
    }
}

// The account row cannot be written because the data folder takes no writes
// (its journal cannot be made beside the user database, or the file opens
// read-only) or the disk has no room left: the login tells the device's
// fault, in one alert whose confirm leads to a fresh login scene, not a fault
// of the user's information; the account row of the earlier login stays. The
// full disk's alert is the run's telling of it: the alert that the failed
// write queued for the end of the event does not come up. A user database
// that is not there at all is still told as before.
TEST_F(HockManTest, AnAccountRowTheDeviceDoesNotTakeIsToldAsTheDevicesFaultOnceALogin) {
    const std::string journal = tmp_.at("user.db-journal");
    std::optional<FullDisk> disk;
    nlohmann::json accountRows;
    const auto storedAccount = [&] { return user_->myDBGetMoreRowsBySQL("SELECT * FROM t_user"); };
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::function<void()> mend;
        const char* alert;
        bool toldFullForTheRun;
    };
    const Case cases[] = {
        // Nothing can be made at the journal's place: its folder is a file.
        {"no journal can be made",
         [&] { std::filesystem::create_symlink("user.db/journal", journal); },
         [&] { std::filesystem::remove(journal); }, HockMan::kLocalDataAlert, false},
        {"the file opens read-only",
         [&] {
             user_->getDBVersion();
             ASSERT_TRUE(user_->database().isOpen());
             ASSERT_EQ(sqlite3_exec(user_->database().handle(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         [&] { user_->closeMyDB(true); }, HockMan::kLocalDataAlert, false},
        {"the disk is full",
         [&] {
             accountRows = storedAccount();
             ASSERT_EQ(accountRows.size(), 1u) << "the account of the earlier login";
             user_->closeMyDB(true);
             disk.emplace();
             disk->fill();
             user_->database().setFullDiskHandler(localdata::tellStorageFullOnce);
         },
         [&] {
             EXPECT_GT(disk->refusedWrites(), 0);
             EXPECT_EQ(storedAccount(), accountRows);
             disk->makeRoom();
             EXPECT_EQ(storedAccount(), accountRows);
             EXPECT_EQ(user_->database().checkPages(PageCheck::Full), "");
             user_->database().setFullDiskHandler({});
         },
         HockMan::kStorageFullAlert, true},
        {"no user database",
         [&] {
             user_->closeMyDB(true);
             std::filesystem::rename(tmp_.at("user.db"), tmp_.at("user.db.kept"));
         },
         [&] { std::filesystem::rename(tmp_.at("user.db.kept"), tmp_.at("user.db")); }, HockMan::kUserRowAlert, false},
    };
    hock_->load(nullptr, nullptr, HockMan::kLoginScene, false);
    signIn("player-eight");
    loginToServer();
    ASSERT_EQ(screens_.calls().back(), "rootScene") << "the login of an earlier run";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.clear();
        screens_.clear();
        localdata::forgetStorageFullTold();
        c.spoil();
        loginToServer();
        ZTDirector::sharedDirector()->endOfEvent();
        const auto alerts = ui_.recordsOf(RecordingFoundationUI::Kind::Alert);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].text, c.alert);
        EXPECT_EQ(alerts[0].options.callTag, "login_fail");
        EXPECT_EQ(localdata::storageFullTold(), c.toldFullForTheRun);
        EXPECT_EQ(screens_.calls(), std::vector<std::string>{"restartBuffClocks"}) << "nobody handed over";
        ASSERT_TRUE(ui_.confirmLastAlert());
        EXPECT_EQ(ui_.recordsOf(RecordingFoundationUI::Kind::LoginScene).size(), 1u);
        EXPECT_EQ(ui_.recordsOf(RecordingFoundationUI::Kind::Alert).size(), 1u);
        c.mend();

        // Mended, the next login goes through.
        ui_.clear();
        screens_.clear();
        loginToServer();
        EXPECT_EQ(screens_.calls().back(), "rootScene");
        EXPECT_TRUE(ui_.recordsOf(RecordingFoundationUI::Kind::Alert).empty());
    }
    localdata::forgetStorageFullTold();
}

TEST_F(HockManTest, AStoredUnfinishedBattleResumes) {
    struct Case {
        int mode;
        const char* scene;
    };
    const Case cases[] = {{0, "fight"}, {4, "fight"}, {1, "hardFight"}, {3, "hardFight"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        KWUC* state = KWUC::sharedKWUC();
        state->setGameMode(c.mode);
        state->setGameStage(3);
        state->setFightBG("bg_forest.jpg");
        hock_->load(nullptr, nullptr, HockMan::kLoginScene, false);
        signIn("player-four");
        // The account row comes first (the login writes it), then the battle.
        loginToServer();
        state->setGameMode(c.mode);
        ASSERT_TRUE(user_->fightLog(nlohmann::json{{"round", 1}}));
        state->setGameMode(-1);
        state->setFightBG("");
        screens_.clear();
        loginToServer();
        EXPECT_EQ(screens_.calls(), (std::vector<std::string>{"restartBuffClocks", "prepareFightResume", c.scene}));
        EXPECT_EQ(state->gameMode(), c.mode);
        EXPECT_EQ(state->gameStage(), 3);
        EXPECT_EQ(state->fightBG(), "bg_forest.jpg");
        ASSERT_TRUE(user_->fightFinished(1));
    }
}

TEST_F(HockManTest, AnAccountSwitchedDuringPlayLogsInAgainAndClosesTheOldLoginWithItsOwnKeys) {
    hock_->load(nullptr, nullptr, HockMan::kRootScene, false);
    KWUC* state = KWUC::sharedKWUC();
    // The login of the moment.
    state->setUserServerID("s1");
    state->setUserSessionID("old-session");
    state->setLoginTime("1700000000");
    state->setMd5Key("old-key");
    // The member record of the switched account starts the new game login at once.
    signIn("player-five");
    ASSERT_TRUE(pumpUntil([&] { return !screens_.calls().empty() && screens_.calls().back() == "rootScene"; }));
    ASSERT_TRUE(pumpUntil([&] { return !requestsOf("user/logout").empty(); }));
    const nlohmann::json params = requestsOf("user/logout")[0]["params"];
    EXPECT_EQ(params.value("u", std::string()), "old-session");
    EXPECT_EQ(params.value("t", std::string()), "1700000000");
    EXPECT_EQ(params.value("k", std::string()), "old-key");
    EXPECT_NE(state->userSessionID(), "old-session");
    EXPECT_EQ(screens_.calls(), (std::vector<std::string>{"restartBuffClocks", "closeBars", "rootScene"}));
    EXPECT_TRUE(ui_.recordsOf(RecordingFoundationUI::Kind::Alert).empty());
}

TEST_F(HockManTest, AKitLogoutDuringPlayAsksAndReturnsToTheLoginScene) {
    hock_->load(nullptr, nullptr, HockMan::kRootScene, false);
    KWUC::sharedKWUC()->setUserServerID("s1");
    signIn("player-six");
    ASSERT_TRUE(pumpUntil([&] { return !screens_.calls().empty(); }));
    kit_->logout();
    const auto alerts = ui_.recordsOf(RecordingFoundationUI::Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, HockMan::kAccountLeftAlert);
    EXPECT_TRUE(alerts[0].options.leftAligned);
    ASSERT_TRUE(ui_.confirmLastAlert());
    EXPECT_EQ(ui_.recordsOf(RecordingFoundationUI::Kind::LoginScene).size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return requestsOf("user/logout").size() == 2; }));
}

}  // namespace
