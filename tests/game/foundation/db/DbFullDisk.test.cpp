// Writes of both local databases on a disk with no room left, on copies of the
// packaged files that hold the data of an earlier run (an account row, a
// stored battle, the player row and both teams): every write fails as a full
// disk, tells the full-disk handler (never the damage listener), and leaves
// every table as it was, also once space is back; then the same write goes
// through on the same stores. A write stopped at any of its steps is either
// all in the file or not at all, and the file stays sound.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/state/KWUC.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempFolder.h"

using nlohmann::json;

namespace {

// The tables the game writes: the rest of both files is never written.
constexpr const char* kUserTables[] = {"t_user", "t_fight_finished", "t_sys"};
constexpr const char* kGameTables[] = {"t_player", "t_player_pve_team", "t_player_pvp_team"};

json teamPlace(int order, int playerCardId, int systemCardId, int level, int master) {
    return {{"f_order", order},
            {"f_player_card_id", playerCardId},
            {"f_system_card_id", systemCardId},
            {"f_level", level},
            {"f_is_master", master}};
}

json playerRow(int uid, const std::string& nick, int level, int gold) {
    return {{"f_uid", uid},   {"f_nick", nick}, {"f_camp", 1},    {"f_level", level},     {"f_exp", 40},
            {"f_gold", gold}, {"f_money", 12},  {"f_energy", 30}, {"f_pvp_title", "新秀"}};
}

// The figures of a finished fight, every one the reply must carry.
json fightFigures() {
    json figures = {{"f_level", 6}, {"f_exp", 10}};
    for (const char* column : {"f_money", "f_gold", "f_energy", "f_energy_date", "f_max_energy", "f_power",
                               "f_power_date", "f_max_power", "f_maxcard", "f_maxfriend", "f_max_lp"}) {
        figures[column] = 77;
    }
    return figures;
}

// A battle script that takes many pages: storing it makes the file longer.
json longScript() {
    json rounds = json::array();
    for (int i = 0; i < 250; ++i) rounds.push_back({{"round", i}, {"hit", "第" + std::to_string(i) + "回合"}});
    return {{"rounds", rounds}, {"winner", "left"}};
}

class DbFullDiskTest : public ::testing::Test {
protected:
    enum class Db { User, Game };
    // One write of play, and what it answers when it answers (nothing for the
    // game database's setters, which answer nothing).
    struct Write {
        const char* what;
        Db db;
        std::function<std::optional<bool>()> run;
    };

    void SetUp() override {
        state_ = ztMake<KWUC>(ZT_INIT(initWithStore, static_cast<KWUCStore*>(nullptr)));
        state_->setUserEmail("player@kwomb.test");
        state_->setUserPassword("local-pass");
        state_->setHockUID("player@kwomb.test");
        state_->setHockNick("nick-1");
        state_->setHockSID("sid-1");
        state_->setUserServerID("s1");
        state_->setGameStage(3);
        state_->setTeamString("501,502,");
        state_->setTeamArr(json::array({json{{"f_player_card_id", "501"}}}));
    }
    void TearDown() override { closeStores(); }

    void closeStores() {
        if (user_) user_->closeMyDB(true);
        if (game_) game_->closeMyDB(true);
        user_ = nullptr;
        game_ = nullptr;
    }

    // Fresh copies of both packaged files, written as an earlier run leaves
    // them, with stores on them (through the disk) that count what they tell.
    void storesWithEarlierData() {
        closeStores();
        folder_.emplace();
        const UserManFiles files = {folder_->at("user.db"), folder_->at("kwomb.db"), dbtest::packaged("user.db"),
                                    dbtest::packaged("kwomb.db")};
        user_ = UserMan::createWithFiles(files, dbtest::packageKey(), state_.get());
        user_->checkUser();
        game_ = SqlMan::createWithFile(files.gameDb, dbtest::packageKey());
        fullTold_ = 0;
        damageTold_ = 0;
        user_->database().setFullDiskHandler([this] { ++fullTold_; });
        game_->database().setFullDiskHandler([this] { ++fullTold_; });
        game_->setDamageListener([this] { ++damageTold_; });

        ASSERT_TRUE(user_->userLogin());
        ASSERT_TRUE(user_->fightLog(json{{"round", 1}}));
        ASSERT_TRUE(user_->setFightFinishedRetryCount(1));
        const json team = json::array({teamPlace(1, 501, 1, 10, 1), teamPlace(2, 502, 2, 3, 0)});
        game_->resetPveTeam(team);
        game_->resetPvpTeam(team);
        game_->resetPlayer(playerRow(10001, "老玩家", 5, 300));
        ASSERT_EQ(game_->getPlayerData().value("f_nick", ""), "老玩家");
    }

    // Every row of the tables the game writes, in both files (but the time a
    // battle was stored, which is the clock's).
    json stored() {
        json tables = json::object();
        for (const char* table : kUserTables) {
            tables[table] = user_->myDBGetMoreRowsBySQL(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        }
        for (json& row : tables["t_fight_finished"]) row.erase("f_time");
        for (const char* table : kGameTables) {
            tables[table] = game_->myDBGetMoreRowsBySQL(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        }
        return tables;
    }

    // Both files pass the whole check: every page under its HMAC, every tree and index.
    void expectSound() {
        EXPECT_EQ(user_->database().checkPages(PageCheck::Full), "");
        EXPECT_EQ(game_->database().checkPages(PageCheck::Full), "");
        EXPECT_FALSE(std::filesystem::exists(game_->damageMarkPath())) << "a full disk is no damage";
        EXPECT_EQ(damageTold_, 0);
    }

    CipherDatabase& databaseOf(Db db) { return db == Db::User ? user_->database() : game_->database(); }

    // The writes of play, both databases.
    std::vector<Write> writes() {
        const auto done = [](bool stored) { return std::optional<bool>(stored); };
        const auto none = [](auto&& call) {
            return [call] {
                call();
                return std::optional<bool>();
            };
        };
        return {
            {"the account row at login", Db::User,
             [=, this] {
                 state_->setHockNick("nick-2");
                 return done(user_->userLogin());
             }},
            {"the music switch", Db::User, [=, this] { return done(user_->setMusic(1)); }},
            {"the effects switch", Db::User, [=, this] { return done(user_->setSound(1)); }},
            {"the screen switch", Db::User, [=, this] { return done(user_->setScreen(1)); }},
            {"the tutorial lesson", Db::User, [=, this] { return done(user_->setLesson(4)); }},
            {"the zone of the login", Db::User, [=, this] { return done(user_->setLastSip("s9")); }},
            {"the battle stored", Db::User, [=, this] { return done(user_->fightLog(longScript())); }},
            {"the battle finished", Db::User, [=, this] { return done(user_->fightFinished(1)); }},
            {"the replay count", Db::User, [=, this] { return done(user_->setFightFinishedRetryCount(2)); }},
            {"an account bound", Db::User, [=, this] { return done(user_->userReg("bound@kwomb.test", "typed")); }},
            {"an account registered", Db::User, [=, this] { return done(user_->autoReg("member-9", "pass-9")); }},
            {"the player row of a login", Db::Game,
             none([this] { game_->resetPlayer(playerRow(10001, "新名字", 6, 900)); })},
            {"the stage team of a reply", Db::Game,
             none([this] { game_->resetPveTeam(json::array({teamPlace(1, 503, 3, 1, 1)})); })},
            {"the ladder team of a reply", Db::Game,
             none([this] { game_->resetPvpTeam(json::array({teamPlace(1, 503, 3, 1, 1)})); })},
            {"the figures of a finished fight", Db::Game,
             [=, this] { return done(game_->fightEndSetPlayerData(fightFigures())); }},
            {"the silver of a reply", Db::Game, none([this] { game_->setPlayerGold(1234); })},
            {"the nick of a reply", Db::Game, none([this] { game_->setPlayerNick("改名"); })},
            {"a card's level-up in both teams", Db::Game, none([this] {
                 game_->setTeamForLevelUp(json{{"f_player_card_id", 501}, {"f_card_level", 11}});
             })},
            {"a card's evolution in both teams", Db::Game, none([this] {
                 game_->setTeamForEvolve(json{{"f_player_card_id", 502}, {"f_system_card_id", 4}});
             })},
        };
    }

    FullDisk disk_;  // made first: every store opens through it
    std::optional<TempFolder> folder_;
    Ref<KWUC> state_;
    Ref<UserMan> user_;
    Ref<SqlMan> game_;
    int fullTold_ = 0;
    int damageTold_ = 0;
};

}  // namespace

TEST_F(DbFullDiskTest, EveryWriteFailsAsAFullDiskLeavesTheDataOfTheEarlierRunAndGoesThroughOnceThereIsRoom) {
    for (const Write& write : writes()) {
        SCOPED_TRACE(write.what);
        storesWithEarlierData();
        if (HasFatalFailure()) return;
        const json before = stored();
        const int refused = disk_.refusedWrites();

        disk_.fill();
        const std::optional<bool> answer = write.run();
        EXPECT_GT(disk_.refusedWrites(), refused) << "the write met the full disk";
        EXPECT_NE(answer, std::optional<bool>(true)) << "a write the disk did not take is no success";
        const CipherDatabase& database = databaseOf(write.db);
        EXPECT_TRUE(database.lastFailureDiskFull());
        EXPECT_FALSE(database.lastFailureRefusedWrite()) << "a full disk, not a folder that takes no writes";
        EXPECT_GE(fullTold_, 1);
        EXPECT_EQ(stored(), before) << "nothing of the write is in the file";

        disk_.makeRoom();
        EXPECT_EQ(stored(), before);
        expectSound();
        fullTold_ = 0;
        // The same stores, the same statement: the connection and its cache are whole again.
        const std::optional<bool> again = write.run();
        EXPECT_NE(again, std::optional<bool>(false));
        EXPECT_FALSE(databaseOf(write.db).lastFailureDiskFull());
        EXPECT_NE(stored(), before) << "the write is in the file";
        EXPECT_EQ(fullTold_, 0);
        expectSound();
    }
}

TEST_F(DbFullDiskTest, AWriteStoppedAtAnyOfItsStepsIsInTheFileWholeOrNotAtAll) {
    // The writes of more than one statement, or that make the file longer.
    const std::vector<std::string> names = {
        "the account row at login",        "the battle stored",
        "the player row of a login",       "the stage team of a reply",
        "a card's level-up in both teams",
    };
    for (const Write& write : writes()) {
        if (std::find(names.begin(), names.end(), write.what) == names.end()) continue;
        SCOPED_TRACE(write.what);
        storesWithEarlierData();
        if (HasFatalFailure()) return;
        const json before = stored();
        write.run();
        const json whole = stored();
        ASSERT_NE(whole, before);

        // The disk takes `steps` more lengthening writes, then none: each step
        // of the write (a journal page, a page past the end) is where it stops once.
        int stopped = 0;
        for (int steps = 0;; ++steps) {
            SCOPED_TRACE(steps);
            ASSERT_LT(steps, 400) << "the write never went through";
            storesWithEarlierData();
            if (HasFatalFailure()) return;
            const int refused = disk_.refusedWrites();
            disk_.fillAfter(steps);
            const std::optional<bool> answer = write.run();
            const bool toldFull = databaseOf(write.db).lastFailureDiskFull();
            disk_.makeRoom();
            const bool met = disk_.refusedWrites() > refused;
            const json now = stored();
            if (now == before) {
                EXPECT_TRUE(met);
                EXPECT_TRUE(toldFull);
                EXPECT_NE(answer, std::optional<bool>(true));
            } else {
                EXPECT_EQ(now, whole) << "half of the write is in the file";
            }
            expectSound();
            if (!met) break;
            ++stopped;
            // Once there is room the write goes through on the same stores.
            write.run();
            EXPECT_EQ(stored(), whole);
        }
        EXPECT_GE(stopped, 2) << "the write was stopped at more than its first step";
    }
}
