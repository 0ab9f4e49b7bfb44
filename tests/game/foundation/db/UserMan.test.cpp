// The user database on a copy of the packaged seed: the first-start copy, the
// account row, the switches and lesson counter, the fight log with its
// finished mark and resume counter, account binding, and the failure values
// when the file is missing or the key is wrong.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ctime>

#include "engine/core/base/Ref.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "game/foundation/db/UserMan.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/support/TempFolder.h"

using nlohmann::json;

namespace {

// Each test gets its own temporary folder, its own state object and a changed copy of the shared
// settings. The store reads the account's address and the battle's details from state_, so a test
// steers what is written, and whose row is meant, by setting fields there before it calls the
// store.
class UserManTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are shared by the whole process, so the old ones are kept by value and put
        // back in TearDown. Otherwise the placeholder address would carry over into other tests.
        savedSettings_ = Settings::shared();
        Settings settings = savedSettings_;
        settings.placeholderEmail = "guest@placeholder.kwomb.test";
        Settings::setShared(settings);
        state_ = ztMake<KWUC>(ZT_INIT(initWithStore, static_cast<KWUCStore*>(nullptr)));
        state_->setUserEmail("player@kwomb.test");
    }
    void TearDown() override { Settings::setShared(savedSettings_); }

    // The first two paths are the working files in the temporary folder, the last two the packaged
    // seeds they are copied from. Repeated calls within a test name the same files.
    UserManFiles files() const {
        return {tmp_.at("caches/user.db"), tmp_.at("caches/kwomb.db"), dbtest::packaged("user.db"),
                dbtest::packaged("kwomb.db")};
    }
    // A store on a fresh copy of the seed (checkUser makes the copy).
    Ref<UserMan> seededStore(std::string key = dbtest::packageKey()) {
        // The store gets a plain pointer to the fixture's state, so changes a test makes to state_
        // later are seen by the same store.
        Ref<UserMan> user = UserMan::createWithFiles(files(), std::move(key), state_.get());
        user->checkUser();
        return user;
    }
    // This fills the state only. Nothing reaches the database until userLogin writes these fields
    // into the account row.
    void loginAs(const std::string& email) {
        state_->setUserEmail(email);
        state_->setUserPassword("local-pass");
        state_->setHockUID("uid-1");
        state_->setHockNick("nick-1");
        state_->setHockSID("sid-1");
        state_->setUserServerID("s1");
    }
    // Reads the table directly, so that a check on what was written does not depend on the getters
    // under test.
    static json accountRows(UserMan& user) { return user.myDBGetMoreRowsBySQL("SELECT * FROM t_user"); }

    TempFolder tmp_;
    Settings savedSettings_;
    Ref<KWUC> state_;
};

}  // namespace

// checkUser makes the copies and then loads the account row into retDict, which stays null while
// the table is empty. The version 1 comes from the seed's own contents.
TEST_F(UserManTest, FirstStartCopiesBothPackagedDatabasesOnce) {
    Ref<UserMan> user = seededStore();
    EXPECT_TRUE(std::filesystem::exists(files().userDb));
    EXPECT_TRUE(std::filesystem::exists(files().gameDb));
    EXPECT_TRUE(user->retDict().is_null()) << "the seed has no account row";
    EXPECT_EQ(user->getDBVersion(), 1);

    // With a user database in place nothing is copied, even when the game database is gone.
    std::filesystem::remove(files().gameDb);
    // The presence of the user database alone decides whether this is a first start, so the
    // removed game database must still be absent afterwards.
    user->checkUser();
    EXPECT_FALSE(std::filesystem::exists(files().gameDb));
}

// The first login inserts the row and the second updates it. The changed nick tells the two apart:
// one row holding nick-2 means the second call neither added a row nor was ignored.
TEST_F(UserManTest, LoginWritesOneAccountRowThatTheNextStartReads) {
    Ref<UserMan> user = seededStore();
    loginAs("player@kwomb.test");
    EXPECT_TRUE(user->userLogin());
    state_->setHockNick("nick-2");
    EXPECT_TRUE(user->userLogin());

    const json rows = accountRows(*user);
    ASSERT_EQ(rows.size(), 1u);
    // userLogin writes the table; this call reads the row back into retDict, as the next start
    // would.
    user->checkUser();
    const json& row = user->retDict();
    EXPECT_EQ(row["f_email"], "player@kwomb.test");
    EXPECT_EQ(row["f_password"], "local-pass");
    EXPECT_EQ(row["f_hock_uid"], "uid-1");
    EXPECT_EQ(row["f_hock_nick"], "nick-2");
    EXPECT_EQ(row["f_hock_session"], "sid-1");
    EXPECT_EQ(row["f_last_sip"], "s1");
    EXPECT_EQ(row["f_music"], "0");
}

// The setters update the row whose address equals the one in the state, so a login has to create
// that row first.
TEST_F(UserManTest, SwitchesAndLessonCounterOfTheAccount) {
    Ref<UserMan> user = seededStore();
    loginAs("player@kwomb.test");
    ASSERT_TRUE(user->userLogin());

    EXPECT_TRUE(user->setMusic(1));
    EXPECT_TRUE(user->setSound(1));
    EXPECT_TRUE(user->setScreen(1));
    EXPECT_TRUE(user->setLesson(17));
    EXPECT_TRUE(user->setLastSip("s2"));
    // Kept as a copy so that the whole row can be compared again after the calls made for the
    // other account.
    json row = accountRows(*user)[0];
    EXPECT_EQ(row["f_music"], "1");
    EXPECT_EQ(row["f_sound"], "1");
    EXPECT_EQ(row["f_screen"], "1");
    EXPECT_EQ(row["f_lesson"], "17");
    EXPECT_EQ(row["f_last_sip"], "s2");
    EXPECT_EQ(user->getLesson(), 17);

    // Another account matches no row: the update runs, nothing changes.
    state_->setUserEmail("someone-else@kwomb.test");
    // True means that the statement ran, not that a row changed. Callers can't tell from it
    // whether the account exists.
    EXPECT_TRUE(user->setMusic(0));
    EXPECT_TRUE(user->setLesson(3));
    EXPECT_EQ(user->getLesson(), 0);
    EXPECT_EQ(accountRows(*user)[0], row);
}

// One row per account holds the battle, its finished mark and its resume counter. fightLog fills
// the battle from the state and the given script and sets the mark to 0, fightFinished sets the
// mark, and the counter changes only through its own setter. Without a row the mark reads 1.
TEST_F(UserManTest, FightLogStoredMarkedAndCountedForResume) {
    Ref<UserMan> user = seededStore();
    EXPECT_EQ(user->getFightFinished(), 1) << "nothing to resume";
    EXPECT_EQ(user->getFightFinishedRetryCount(), 0);
    EXPECT_EQ(user->getFightLog(), json::object());
    EXPECT_EQ(user->getFightData(), json::object());
    EXPECT_EQ(user->getFightTeam(), json::array());

    state_->setGameStage(3);
    state_->setGameSubStage(4);
    state_->setGameMode(1);
    state_->setGameSubMode(0);
    state_->setFightBG("bg_forest.jpg");
    state_->setTeamString("501,502,");
    // The second member has no f_level, so the team must come back as it was given, not pressed
    // into fixed columns.
    state_->setTeamArr(
        json::array({json{{"f_player_card_id", "501"}, {"f_level", "10"}}, json{{"f_player_card_id", "502"}}}));
    // Nested lists and keys outside ASCII must survive being stored as text and read back.
    const json script = {{"round", json::array({1, 2, 3})}, {"winner", "left"}, {"名字", "文字"}};
    const auto before = std::time(nullptr);
    ASSERT_TRUE(user->fightLog(script));

    const json log = user->getFightLog();
    EXPECT_GE(std::stoll(log["f_time"].get<std::string>()), before);
    // The stored time can't be known beforehand, so it is checked against the clock above and then
    // put into the expected row. The script and the team are not part of this answer; they have
    // getters of their own.
    EXPECT_EQ(log, (json{{"f_time", log["f_time"]},
                         {"f_stage", "3"},
                         {"f_sub_stage", "4"},
                         {"f_team_str", "501,502,"},
                         {"f_mode", "1"},
                         {"f_sub_mode", "0"},
                         {"f_bg", "bg_forest.jpg"}}));
    EXPECT_EQ(user->getFightData(), script);
    EXPECT_EQ(user->getFightTeam(), state_->teamArr());
    EXPECT_EQ(user->getFightFinished(), 0);

    EXPECT_TRUE(user->setFightFinishedRetryCount(2));
    EXPECT_EQ(user->getFightFinishedRetryCount(), 2);
    EXPECT_TRUE(user->fightFinished(1));
    EXPECT_EQ(user->getFightFinished(), 1);

    // The next battle updates the one row and keeps the replay count.
    state_->setGameStage(5);
    // Storing the next battle must clear the finished mark set above, or the new battle would look
    // as if it were already over.
    ASSERT_TRUE(user->fightLog(json{{"winner", "right"}}));
    EXPECT_EQ(user->myDBGetMoreRowsBySQL("SELECT f_stage FROM t_fight_finished"),
              json::array({json{{"f_stage", "5"}}}));
    EXPECT_EQ(user->getFightFinished(), 0);
    EXPECT_EQ(user->getFightFinishedRetryCount(), 2);
    EXPECT_EQ(user->getFightData(), (json{{"winner", "right"}}));

    // Another account sees no battle of its own.
    state_->setUserEmail("someone-else@kwomb.test");
    // The queries go by the address in the state, so this account gets the same answers as one
    // that never fought.
    EXPECT_EQ(user->getFightFinished(), 1);
    EXPECT_EQ(user->getFightData(), json::object());
}

TEST_F(UserManTest, UnreadableFightDataGivesEmptyCollections) {
    Ref<UserMan> user = seededStore();
    {
        // The row is written by hand because fightLog itself would store readable data. The braces
        // end the query object before the getters use the same connection.
        CipherQuery query(user->database());
        ASSERT_TRUE(query
                        .prepare("INSERT INTO t_fight_finished (f_email, f_data, f_team, f_finished) "
                                 "VALUES (?, '%%% not base64 json', 'eyJhIjoxfQ==', 0)")
                        .bind(1, state_->userEmail())
                        .execute());
    }
    EXPECT_EQ(user->getFightData(), json::object());
    EXPECT_EQ(user->getFightTeam(), json::array()) << "an object where a list belongs";
}

// userReg stores the address but not the password typed with it. Without an account row it makes
// one with an empty password; with one, it changes the address and keeps the password that the
// login stored.
TEST_F(UserManTest, BindingNeverStoresThePlayersPassword) {
    Ref<UserMan> user = seededStore();
    EXPECT_TRUE(user->userReg("bound@kwomb.test", "typed-secret"));
    EXPECT_EQ(accountRows(*user)[0]["f_email"], "bound@kwomb.test");
    EXPECT_EQ(accountRows(*user)[0]["f_password"], "");

    loginAs("bound@kwomb.test");
    ASSERT_TRUE(user->userLogin());
    EXPECT_TRUE(user->userReg("other@kwomb.test", "typed-secret"));
    const json rows = accountRows(*user);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["f_email"], "other@kwomb.test");
    EXPECT_EQ(rows[0]["f_password"], "local-pass");
    // Searches every column of every row, so the typed password may not turn up under another name
    // either.
    EXPECT_EQ(rows.dump().find("typed-secret"), std::string::npos);
}

// autoReg takes a member id and a password but no address; the address comes from the settings
// changed in SetUp. A second registration updates the one row instead of adding another.
TEST_F(UserManTest, AutomaticRegistrationUsesThePlaceholderAddress) {
    Ref<UserMan> user = seededStore();
    EXPECT_TRUE(user->autoReg("member-9", "local-pass"));
    json row = accountRows(*user)[0];
    EXPECT_EQ(row["f_email"], "guest@placeholder.kwomb.test");
    EXPECT_EQ(row["f_password"], "local-pass");
    EXPECT_EQ(row["f_hock_uid"], "member-9");

    EXPECT_TRUE(user->autoReg("member-10", "local-pass-2"));
    const json rows = accountRows(*user);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["f_hock_uid"], "member-10");
    EXPECT_EQ(rows[0]["f_password"], "local-pass-2");
}

// Both stores must fail in the same way: setters and logins answer false, and getters give the
// values they give for an account without a row. A finished mark of 1 means that an unreadable
// database offers no battle to resume.
TEST_F(UserManTest, FailureValuesWithoutAFileOrWithTheWrongKey) {
    const json script = {{"winner", "left"}};
    // No file and no packaged seed; then a seed read with the wrong key.
    const UserManFiles none = {tmp_.at("empty/user.db"), tmp_.at("empty/kwomb.db"), "", ""};
    Ref<UserMan> missing = UserMan::createWithFiles(none, dbtest::packageKey(), state_.get());
    missing->checkUser();
    // The copy itself succeeds, since copying a file needs no key. Only reading it fails.
    Ref<UserMan> wrongKey = seededStore("wrong-key");

    for (UserMan* user : {missing.get(), wrongKey.get()}) {
        SCOPED_TRACE(user == missing.get() ? "missing file" : "wrong key");
        EXPECT_TRUE(user->retDict().is_null());
        EXPECT_FALSE(user->setMusic(1));
        EXPECT_FALSE(user->setLastSip("s1"));
        EXPECT_EQ(user->getLesson(), 0);
        EXPECT_FALSE(user->fightLog(script));
        EXPECT_FALSE(user->fightFinished(1));
        EXPECT_EQ(user->getFightFinished(), 1);
        EXPECT_EQ(user->getFightFinishedRetryCount(), 0);
        EXPECT_EQ(user->getFightLog(), json::object());
        EXPECT_EQ(user->getFightData(), json::object());
        EXPECT_EQ(user->getFightTeam(), json::array());
        EXPECT_FALSE(user->userLogin()) << "the login must learn that the account row was not stored";
        EXPECT_FALSE(user->userReg("a@b", "c"));
        EXPECT_FALSE(user->autoReg("a", "b"));
        EXPECT_EQ(user->getDBVersion(), 0);
        EXPECT_EQ(user->myDBGetMoreRowsBySQL("SELECT * FROM t_user"), json::array());
        // After all the failed calls no half-opened connection may remain.
        EXPECT_EQ(user->database().handle(), nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(none.userDb)) << "a missing file is never created";
}

// checkUser and both getters share a single open. After the forced close the next query opens the
// file by itself, so callers need not reopen it.
TEST_F(UserManTest, ConnectionReopensAfterAForcedClose) {
    Ref<UserMan> user = seededStore();
    EXPECT_EQ(user->getDBVersion(), 1);
    EXPECT_EQ(user->getLesson(), 0);
    EXPECT_EQ(user->database().openCount(), 1);
    user->closeMyDB(true);
    EXPECT_EQ(user->database().handle(), nullptr);
    EXPECT_EQ(user->getDBVersion(), 1);
    EXPECT_EQ(user->database().openCount(), 2);
}
