// The start-up calls against the stand-in server: version checks, database
// downloads with their progress, the zone list, and the failure alert whose
// confirm sends the failed call again (also for replies the chain cannot go
// on with: a version that is no number, a zone list without a zone), a
// database whose place holds a folder, told as a local fault, and a damaged
// game database, fetched again (a damaged user database is not).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/nodes/ZTNode.h"
#include "game/entry/FirstStart.h"
#include "game/entry/StartupCalls.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "platform/fs/Folders.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/game/foundation/GameServerFixture.h"
#include "tests/support/TempFolder.h"

namespace {

// The login layer as the start-up calls see it: records what it is told.
class StartupProbe : public ZTNode, public StartupCallsView {
    ZT_CLASS(StartupProbe)

public:
    void startupOldClient() override { events.push_back("oldClient"); }
    void startupShowProgress() override { events.push_back("showProgress"); }
    void startupDownloadStarted(const std::string& label) override { events.push_back("started " + label); }
    // Adds nothing to events, so the exact event lists below hold however many progress steps a
    // download reports.
    void startupProgress(double fraction) override { last = fraction; }
    void startupCloseProgress() override { events.push_back("closeProgress"); }
    void startupZones(const nlohmann::json& value) override {
        events.push_back("zones");
        zones = value;
    }
    // The reason is dropped on purpose of comparison: an entry reads "failed UserData" whatever
    // text came with it.
    void startupDownloadFailed(const std::string& label, const std::string& /*reason*/) override {
        events.push_back("failed " + label);
    }

    // Holds the calls in the order they came. The tests compare it as a whole, so an extra, absent
    // or swapped call fails them; a test that runs several cases must clear it between them.
    std::vector<std::string> events;
    // Starts outside the range of a fraction, so a final 1.0 can only come from a reported step.
    double last = -1;
    nlohmann::json zones;
};

// The envelope of a reply with "r" 1 and the payload as it stands.
nlohmann::json sealedReply(const nlohmann::json& payload) {
    // The body is a string holding dumped JSON, and within it "d" carries the payload sealed with
    // the key from Settings. The payload replaces the whole of the usual one, so a field left out
    // here is truly absent from the reply.
    return {{"mode", "raw"},
            {"contentType", "application/json"},
            {"body", nlohmann::json{{"r", 1}, {"m", ""}, {"c", ""}, {"d", DevServer::seal(payload, Settings::shared().desKey)}}
                         .dump()}};
}

// ServedContent has to stay the first base: bases are built in the order they are listed, and the
// constructor hands content_.path() to GameServerTest.
class StartupCallsTest : protected ServedContent, public GameServerTest {
protected:
    StartupCallsTest() : GameServerTest({content_.path()}) {}
    // The order matters. The old data root is saved before it is replaced, and prepareFirstStart
    // runs only after the switch, so the databases it works on are those under data_.
    void SetUp() override {
        GameServerTest::SetUp();
        savedRoot_ = platform::dataRoot();
        platform::setDataRoot(data_.path());
        KWUC::sharedKWUC()->setHockName(Settings::shared().channel);
        prepareFirstStart();
        probe_ = ztMake<StartupProbe>();
        // The calls get a bare pointer to the probe, so probe_ has to exist first and stay alive
        // as long as calls_ does.
        calls_ = ztMake<StartupCalls>(ZT_INIT(initWithLayer, probe_.get(), Settings::shared().clientVersion));
    }
    void TearDown() override {
        // Lets running requests end before the object they report to is released. The result is
        // not checked, so the clean-up below goes on even when the wait gives up.
        pumpUntil([&] { return client_->runningCount() == 0; });
        calls_.reset();
        // Both databases are shared objects that outlive the test. They are closed before the root
        // is put back and before data_ goes, so the next test does not start with a file of this
        // one still open.
        UserMan::sharedUserMan()->closeMyDB(true);
        SqlMan::sharedSqlMan()->closeMyDB(true);
        platform::setDataRoot(savedRoot_);
        GameServerTest::TearDown();
    }

    // A failure ends the wait too, and the result is true then as well: asked for Zones, it also
    // returns true with the state at DbVersions and failed() set. Callers must therefore check
    // state() or failed() afterwards. After a retry it also relies on the retry having cleared
    // failed(), or it returns at once.
    bool runUntil(StartupCalls::State state) {
        return pumpUntil([&] { return calls_->state() == state || calls_->failed(); });
    }
    // Each reply, answered to `path` once, is a failed call of `state`: the
    // retry alert and nothing else (no old-client label, no download asked
    // for a made-up version, no zone list). Confirming asks the server again;
    // after the last, a good reply goes on to the zone list.
    void expectEachFailsAndIsAskedAgain(const std::string& path, StartupCalls::State state,
                                        const std::vector<nlohmann::json>& replies) {
        // The number of alerts seen so far, which is also the number of replies already dealt
        // with.
        std::size_t alerts = 0;
        for (const nlohmann::json& reply : replies) {
            SCOPED_TRACE(reply.dump());
            nlohmann::json rule = {{"path", path}, {"mode", "ok"}};
            // The reply's own keys win over the defaults: a sealedReply turns "mode" from "ok"
            // into "raw", while a reply with only "merge" keeps "ok". The rule has to be in place
            // before the call below goes out.
            rule.update(reply);
            ASSERT_TRUE(server_.control(rule));
            // Only the first reply is met by starting the chain. Each later one is met by
            // confirming the alert of the one before, so the retry itself is what gets tested
            // again and again.
            if (alerts == 0) {
                calls_->loadClientVersion();
            } else {
                ASSERT_TRUE(ui_.confirmLastAlert());
            }
            // failed() alone could still be true from the reply before, so the wait also asks for
            // a new alert: with one alert seen, it ends only once a second is recorded.
            ASSERT_TRUE(pumpUntil([&] {
                return calls_->failed() && ui_.recordsOf(RecordingFoundationUI::Kind::Alert).size() > alerts;
            }));
            EXPECT_EQ(calls_->state(), state);
            const auto shown = ui_.recordsOf(RecordingFoundationUI::Kind::Alert);
            // Counts this reply's alert in and checks that exactly one was added: 1 after the
            // first reply, 2 after the second.
            ASSERT_EQ(shown.size(), ++alerts);
            EXPECT_EQ(shown.back().text, StartupCalls::kNetworkAlert);
            // The probe is never cleared in this loop, so this covers all the replies up to now.
            EXPECT_TRUE(probe_->events.empty()) << "no old-client label, download or zone list";
        }
        // Each rule was good for one answer and has been used up, so this confirm meets the
        // server's normal reply.
        ASSERT_TRUE(ui_.confirmLastAlert());
        ASSERT_TRUE(runUntil(StartupCalls::State::Zones));
        EXPECT_EQ(calls_->state(), StartupCalls::State::Zones);
        EXPECT_EQ(probe_->events, std::vector<std::string>{"zones"});
        // One request for each bad reply and one for the good answer at the end: three replies
        // make four requests. More would mean that the chain asks again without being told to.
        EXPECT_EQ(requestsOf(path).size(), replies.size() + 1);
        // rfind with position 0 looks only at the start of the string: it gives 0 for a path that
        // begins with "zip/" and npos for one that does not.
        for (const std::string& asked : requestedPaths()) EXPECT_NE(asked.rfind("zip/", 0), 0u) << asked;
    }

    // Members are destroyed from the last to the first, so the calls go before the probe they
    // point to, and the folder goes last.
    TempFolder data_;
    std::filesystem::path savedRoot_;
    Ref<StartupProbe> probe_;
    Ref<StartupCalls> calls_;
};

TEST_F(StartupCallsTest, MatchingVersionsGoStraightToTheZoneList) {
    calls_->loadClientVersion();
    ASSERT_TRUE(runUntil(StartupCalls::State::Zones));
    EXPECT_FALSE(calls_->failed());
    EXPECT_EQ(probe_->events, std::vector<std::string>{"zones"});
    EXPECT_EQ(probe_->zones.size(), 4u);
    // The whole list is compared, so it shows the order of the three calls and also that no
    // database was fetched.
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"system/getclientversion/p/qrkw", "system/getdbversion",
                                                 "system/getserver"}));
    const nlohmann::json first = server_.log()[0];
    EXPECT_EQ(first.value("method", std::string()), "POST");
    EXPECT_EQ(first.value("host", std::string()), "qrkw." + Settings::shared().gameDomain);
}

TEST_F(StartupCallsTest, AnOldClientStopsTheChain) {
    useVariants({"old_client"});
    calls_->loadClientVersion();
    // OldClient is an end of its own and not a failure: one request, no question about the
    // databases, and no alert that would offer a retry.
    ASSERT_TRUE(runUntil(StartupCalls::State::OldClient));
    EXPECT_EQ(probe_->events, std::vector<std::string>{"oldClient"});
    EXPECT_EQ(requestedPaths().size(), 1u);
    EXPECT_TRUE(ui_.recordsOf(RecordingFoundationUI::Kind::Alert).empty());
}

TEST_F(StartupCallsTest, AFailedCallShowsAnAlertWhoseConfirmSendsItAgain) {
    // The error carries a message of its own, yet the alert checked below shows the fixed network
    // text and not this message.
    ASSERT_TRUE(server_.control({{"path", "system/getdbversion"}, {"mode", "error"}, {"m", "维护中"}}));
    calls_->loadClientVersion();
    // Returns because of the failure, not because the zones were reached; the two checks that
    // follow tell the cases apart.
    ASSERT_TRUE(runUntil(StartupCalls::State::Zones));
    ASSERT_TRUE(calls_->failed());
    EXPECT_EQ(calls_->state(), StartupCalls::State::DbVersions);
    const auto alerts = ui_.recordsOf(RecordingFoundationUI::Kind::Alert);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().text, StartupCalls::kNetworkAlert);

    ASSERT_TRUE(ui_.confirmLastAlert());
    // Waits for the state alone, so a failure flag still set from the first try cannot end the
    // wait early.
    ASSERT_TRUE(pumpUntil([&] { return calls_->state() == StartupCalls::State::Zones; }));
    // The retry picks the chain up at the call that failed: the database versions are asked for
    // twice, the client version only once.
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"system/getclientversion/p/qrkw", "system/getdbversion",
                                                 "system/getdbversion", "system/getserver"}));
}

TEST(StartupCallsVersion, OnlyAReadableHigherVersionStopsTheClient) {
    using Verdict = StartupCalls::VersionVerdict;
    struct Case {
        // Kept as JSON and not as a string, because a reply may hold any type in this field.
        nlohmann::json version;
        Verdict verdict;
    };
    const Case cases[] = {
        {"1.0.0", Verdict::Same},       {"1.0.1", Verdict::Newer},     {"1.10.0", Verdict::Newer},
        {"2", Verdict::Newer},          {"1.0.0.1", Verdict::Newer},   {"0.9.9", Verdict::Older},
        {"1.0", Verdict::Older},        {nullptr, Verdict::Malformed}, {nlohmann::json::object(), Verdict::Malformed},
        {nlohmann::json::array({1}), Verdict::Malformed},             {"", Verdict::Malformed},
        {"new", Verdict::Malformed},    {"1..2", Verdict::Malformed},  {"1.0.0 ", Verdict::Malformed},
        {true, Verdict::Malformed},     {2, Verdict::Newer},           {0.5, Verdict::Older},
        {"99999999999.0", Verdict::Malformed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartupCalls::compareClientVersion(c.version, "1.0.0"), c.verdict) << c.version.dump();
    }
    // A number in its shortest form against a version of that form.
    EXPECT_EQ(StartupCalls::compareClientVersion(2, "2"), Verdict::Same);
}

TEST_F(StartupCallsTest, AMalformedClientVersionReplyGetsTheRetryAlertNotTheOldClientLabel) {
    // Three ways to have no usable version: the field is null, it is an object, or it is not there
    // at all.
    expectEachFailsAndIsAskedAgain("system/getclientversion/p/qrkw", StartupCalls::State::ClientVersion,
                                   {
                                       {{"merge", {{"f_version", nullptr}}}},
                                       {{"merge", {{"f_version", {{"major", 2}}}}}},
                                       sealedReply(nlohmann::json::object()),
                                   });
}

TEST_F(StartupCallsTest, ADatabaseVersionThatIsNoNumberIsAFailedCallWhoseRetryAsksAgain) {
    // Both versions have to be readable before anything is downloaded. Each field is tried both as
    // null and left out, and since the helper expects no events, a good user version next to a bad
    // game version must not start a download either.
    expectEachFailsAndIsAskedAgain("system/getdbversion", StartupCalls::State::DbVersions,
                                   {
                                       sealedReply({{"f_db_version", 1}}),
                                       {{"merge", {{"f_userdb_version", nullptr}}}},
                                       {{"merge", {{"f_userdb_version", "新版"}}}},
                                       {{"merge", {{"f_userdb_version", {{"v", 1}}}}}},
                                       {{"merge", {{"f_userdb_version", true}}}},
                                       // The game database's version, the user database's matching.
                                       {{"merge", {{"f_db_version", nullptr}}}},
                                       sealedReply({{"f_userdb_version", 1}}),
                                   });
}

TEST_F(StartupCallsTest, AZoneListWithoutAUsableZoneIsAFailedCallWhoseRetryAsksAgain) {
    // An empty object and an empty list are refused, and so is a zone wrapped in an object under
    // "zones", although it has both "f_id" and "f_ip": the list has to be the payload itself. Of
    // the two zones further down, one has no "f_ip" and the other an empty one. The last list has
    // entries that are not objects.
    expectEachFailsAndIsAskedAgain(
        "system/getserver", StartupCalls::State::ZoneList,
        {
            sealedReply(nlohmann::json::object()),
            sealedReply(nlohmann::json::array()),
            sealedReply({{"zones", {{{"f_id", "1"}, {"f_ip", "s1"}}}}}),
            // Zones that no login can name.
            sealedReply({{{"f_id", "1"}, {"f_name", "测试一区"}, {"f_status", "1"}}, {{"f_id", "2"}, {"f_ip", ""}}}),
            sealedReply({1, "s1", nullptr}),
        });
}

TEST_F(StartupCallsTest, ADatabaseDownloadThatCannotBeWrittenSaysSoAndKeepsTheOldFile) {
    useVariants({"newer_databases"});
    const std::string key = Settings::shared().desKey;
    std::filesystem::create_directories(content_.at("zip"));
    // Served files are named by version and then file name. The version inside has to match the
    // one in the name, since the test reads it back after the download.
    dbtest::writeCipherDb(content_.at("zip/2.user.db"), key,
                          "CREATE TABLE t_sys (f_db_ver INTEGER); INSERT INTO t_sys VALUES (2);");
    dbtest::writeCipherDb(content_.at("zip/2.kwomb.db"), key,
                          "CREATE TABLE t_system (f_db_version INTEGER); INSERT INTO t_system VALUES (2);");
    // The partial file's place is taken by a folder: the file cannot be written.
    const std::filesystem::path partial = platform::cachesFolder() / "temp" / "2.user.db__";
    std::filesystem::create_directories(partial);

    calls_->loadClientVersion();
    ASSERT_TRUE(runUntil(StartupCalls::State::Zones));
    ASSERT_TRUE(calls_->failed());
    EXPECT_EQ(calls_->state(), StartupCalls::State::UserDownload);
    // Compares the characters, not the pointers. The text has to be the one for full storage, as
    // the server did nothing wrong here.
    EXPECT_STREQ(calls_->downloadFailureText(), StartupCalls::kStorageFullAlert);
    // The download is written under the partial name first, so a write that fails there never
    // reaches the database in use.
    EXPECT_EQ(UserMan::sharedUserMan()->getDBVersion(), 1) << "the old file stays";

    // Room again: the retry installs it.
    std::filesystem::remove(partial);
    // The folder could be removed with a plain remove, which works only on an empty one, so
    // nothing was put inside it. The probe only records a failed download, so the test has to ask
    // for the retry itself.
    calls_->retryDownload();
    ASSERT_TRUE(pumpUntil([&] { return calls_->state() == StartupCalls::State::Zones || calls_->failed(); }));
    EXPECT_EQ(calls_->state(), StartupCalls::State::Zones);
    EXPECT_EQ(UserMan::sharedUserMan()->getDBVersion(), 2);
}

// A database whose place holds a folder cannot be read nor replaced: the
// failure names the local data, not the network, and no file is fetched
// until the place is free again.
TEST_F(StartupCallsTest, ADatabasePlaceTakenByAFolderIsALocalFault) {
    const std::string key = Settings::shared().desKey;
    // The served files carry version 1, which the local databases also have. A download can then
    // only be caused by the blocked place, not by a newer version.
    std::filesystem::create_directories(content_.at("zip"));
    dbtest::writeCipherDb(content_.at("zip/1.user.db"), key,
                          "CREATE TABLE t_sys (f_db_ver INTEGER); INSERT INTO t_sys VALUES (1);");
    dbtest::writeCipherDb(content_.at("zip/1.kwomb.db"), key,
                          "CREATE TABLE t_system (f_db_version INTEGER); INSERT INTO t_system VALUES (1);");
    struct Case {
        std::string fileName;
        StartupCalls::State state;
        std::string label;
    };
    const Settings& settings = Settings::shared();
    // The user database comes first, as in the chain. Its case ends with a fetched file that reads
    // version 1, so the second case passes the user step and gets as far as the game database.
    const Case cases[] = {
        {settings.userDbName, StartupCalls::State::UserDownload, "UserData"},
        {settings.dbName, StartupCalls::State::GameDownload, "GameData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The files are about to be moved, and a database still open from the case before could go
        // on answering from the old file.
        UserMan::sharedUserMan()->closeMyDB(true);
        SqlMan::sharedSqlMan()->closeMyDB(true);
        const std::filesystem::path place = platform::cachesFolder() / c.fileName;
        const std::filesystem::path kept = place.string() + ".kept";
        std::filesystem::rename(place, kept);
        // The inner folder makes the place a folder that is not empty, so a plain remove cannot
        // clear it and any deeper deletion would show in the check below.
        std::filesystem::create_directories(place / "inside");
        probe_->events.clear();
        // The object of the case before has already reached the zone list, so each case starts the
        // chain with a new one.
        calls_ = ztMake<StartupCalls>(ZT_INIT(initWithLayer, probe_.get(), settings.clientVersion));

        calls_->loadClientVersion();
        ASSERT_TRUE(runUntil(StartupCalls::State::Zones));
        ASSERT_TRUE(calls_->failed());
        EXPECT_EQ(calls_->state(), c.state);
        EXPECT_STREQ(calls_->downloadFailureText(), StartupCalls::kLocalDataAlert);
        // Stops here when the list is empty, because back() on an empty vector is undefined.
        ASSERT_FALSE(probe_->events.empty());
        EXPECT_EQ(probe_->events.back(), "failed " + c.label);
        EXPECT_TRUE(requestsOf("zip/1." + c.fileName).empty()) << "nothing to put in its place";
        EXPECT_TRUE(std::filesystem::is_directory(place / "inside")) << "the player's folder is left alone";

        // The place cleared, the retry fetches the file and goes on.
        std::filesystem::remove_all(place);
        calls_->retryDownload();
        ASSERT_TRUE(runUntil(StartupCalls::State::Zones));
        EXPECT_EQ(calls_->state(), StartupCalls::State::Zones);
        EXPECT_EQ(requestsOf("zip/1." + c.fileName).size(), 1u);
        EXPECT_TRUE(std::filesystem::is_regular_file(place));
        std::filesystem::remove(kept);
        // The next case starts with an empty request log.
        server_.reset();
    }
}

// A game database that fails its page checks, or that a query of an earlier
// run found damaged, is fetched again at the server's version under the
// progress dialog before the zone list, though it may still read that very
// version; the file that takes its place reads the cards again.
TEST_F(StartupCallsTest, ADamagedGameDatabaseIsFetchedAgainBeforeTheLogin) {
    const std::string key = Settings::shared().desKey;
    std::filesystem::create_directories(content_.at("zip"));
    // The real packaged database is served, not a small made-up one, because a card is read from
    // it after the exchange.
    dbtest::copyPackaged("kwomb.db", content_.at("zip/1.kwomb.db"));
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& file)> damage;
    };
    // Each entry damages a fresh copy in one way. The third leaves the database itself intact and
    // only writes the mark beside it, so the mark alone must be enough to have the file fetched.
    // An ASSERT inside one of these functions ends only that function; the loop body goes on after
    // it.
    const Case cases[] = {
        {"four bytes zeroed in the cards' page",
         [&key](const auto& file) { ASSERT_GT(dbtest::zeroInTablePage(file, key, "t_card", 500, 4), 1); }},
        {"cut short",
         [](const auto& file) { std::filesystem::resize_file(file, std::filesystem::file_size(file) - 3000); }},
        {"marked by a query of an earlier run",
         [](const auto& file) { std::ofstream(file.string() + ".damaged") << "database disk image is malformed\n"; }},
    };
    SqlMan* sql = SqlMan::sharedSqlMan();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shared object must let go of the file before it is overwritten, or it could keep
        // reading the copy of the case before.
        sql->closeMyDB(true);
        const std::filesystem::path file = platform::cachesFolder() / Settings::shared().dbName;
        dbtest::copyPackaged("kwomb.db", file);
        c.damage(file);
        probe_->events.clear();
        // Empties the log, so that the count of one download below is for this case and not for
        // all of them together.
        server_.reset();
        calls_ = ztMake<StartupCalls>(ZT_INIT(initWithLayer, probe_.get(), Settings::shared().clientVersion));

        calls_->loadClientVersion();
        ASSERT_TRUE(runUntil(StartupCalls::State::Zones));
        EXPECT_FALSE(calls_->failed());
        // There is no "started UserData" in the list, so the user step was passed without a
        // download.
        EXPECT_EQ(probe_->events,
                  (std::vector<std::string>{"showProgress", "started GameData", "closeProgress", "zones"}));
        EXPECT_EQ(requestsOf("zip/1.kwomb.db").size(), 1u);
        EXPECT_TRUE(requestsOf("zip/1.user.db").empty()) << "the user database is not touched";
        EXPECT_EQ(sql->checkForDamage(), "");
        // A mark left behind would condemn the good new file at the next start and have it fetched
        // again.
        EXPECT_FALSE(std::filesystem::exists(sql->damageMarkPath()));
        EXPECT_EQ(sql->getRoleCardDataByID(1).value("f_name", std::string()), "青锋剑客");
        EXPECT_TRUE(ui_.recordsOf(RecordingFoundationUI::Kind::Alert).empty());
    }
}

// The user database keeps its own rule: a damaged page there loses only what
// it held, and the file is fetched only when its version differs.
TEST_F(StartupCallsTest, AUserDatabaseWithADamagedPageIsKeptWhileItsVersionReads) {
    UserMan::sharedUserMan()->closeMyDB(true);
    const std::filesystem::path file = platform::cachesFolder() / Settings::shared().userDbName;
    // The database is closed first, so the bytes are changed in a file that nobody holds open.
    // Only afterwards is the content read for the comparison, so it includes the damage.
    ASSERT_GT(dbtest::zeroInTablePage(file, Settings::shared().desKey, "t_fight_finished", 200, 4), 1);
    std::ifstream before(file, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());

    calls_->loadClientVersion();
    ASSERT_TRUE(runUntil(StartupCalls::State::Zones));
    EXPECT_FALSE(calls_->failed());
    EXPECT_EQ(probe_->events, std::vector<std::string>{"zones"});
    for (const std::string& asked : requestedPaths()) EXPECT_NE(asked.rfind("zip/", 0), 0u) << asked;
    std::ifstream after(file, std::ios::binary);
    // Comparing all the bytes says more than the version would: a new download or a repair in
    // place would both show here.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), bytes);
    EXPECT_EQ(UserMan::sharedUserMan()->getDBVersion(), 1);
    EXPECT_FALSE(std::filesystem::exists(SqlMan::sharedSqlMan()->damageMarkPath()));
}

TEST_F(StartupCallsTest, NewerDatabasesAreDownloadedUserFirstAndADroppedOneContinuesOnRetry) {
    useVariants({"newer_databases"});
    const std::string key = Settings::shared().desKey;
    std::filesystem::create_directories(content_.at("zip"));
    // The 40000 random bytes make the file large enough that half of it is a real partial
    // download.
    dbtest::writeCipherDb(content_.at("zip/2.user.db"), key,
                          "CREATE TABLE t_sys (f_db_ver INTEGER); INSERT INTO t_sys VALUES (2);"
                          "CREATE TABLE pad (x BLOB); INSERT INTO pad VALUES (randomblob(40000));");
    dbtest::writeCipherDb(content_.at("zip/2.kwomb.db"), key,
                          "CREATE TABLE t_system (f_db_version INTEGER); INSERT INTO t_system VALUES (2);");
    const auto size = std::filesystem::file_size(content_.at("zip/2.user.db"));
    // The connection is cut after half of the file. For a file of 49152 bytes, 24576 arrive and
    // the retry has to ask for "bytes=24576-".
    ASSERT_TRUE(server_.control({{"path", "zip/2.user.db"}, {"mode", "drop"}, {"bytes", size / 2}}));
    ASSERT_EQ(UserMan::sharedUserMan()->getDBVersion(), 1);

    calls_->loadClientVersion();
    ASSERT_TRUE(runUntil(StartupCalls::State::Zones));
    ASSERT_TRUE(calls_->failed());
    EXPECT_EQ(calls_->state(), StartupCalls::State::UserDownload);
    EXPECT_EQ(UserMan::sharedUserMan()->getDBVersion(), 1) << "the old file stays";

    calls_->retryDownload();
    ASSERT_TRUE(pumpUntil([&] { return calls_->state() == StartupCalls::State::Zones; }));
    // The progress is shown again for each download and after the retry, but closed only once,
    // when both databases are in. The failure does not close it, and the game database is not
    // started until the user database is done.
    EXPECT_EQ(probe_->events,
              (std::vector<std::string>{"showProgress", "started UserData", "failed UserData", "showProgress",
                                        "started UserData", "showProgress", "started GameData", "closeProgress",
                                        "zones"}));
    EXPECT_DOUBLE_EQ(probe_->last, 1.0);
    EXPECT_EQ(UserMan::sharedUserMan()->getDBVersion(), 2);
    EXPECT_EQ(SqlMan::sharedSqlMan()->getDBVersion(), 2);
    // Two requests: the one that was cut and the one that goes on from there. A restart from the
    // beginning would also make two, so the range header is what proves that the first half was
    // kept.
    const auto resumed = requestsOf("zip/2.user.db");
    ASSERT_EQ(resumed.size(), 2u);
    EXPECT_EQ(resumed[1]["headers"].value("range", std::string()), "bytes=" + std::to_string(size / 2) + "-");
    // The zone list is asked for last, after both databases have been replaced.
    EXPECT_EQ(requestedPaths().back(), "system/getserver");
}

}  // namespace
