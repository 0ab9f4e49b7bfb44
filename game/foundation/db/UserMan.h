#pragma once
// UserMan: the device's own small store, the user database "user.db" in the
// caches folder: the account row (t_user: the channel account, the local
// account values, the zone chosen last, the three switches, the tutorial lesson
// counter), the script of the last battle until its result is confirmed
// (t_fight_finished), and the file's version (t_sys). One operation per use.
//
// The connection follows the rules of CipherDatabase: opened on the first
// operation, kept open, closed after an operation that left an error and by a
// forced close (before the file is replaced). Every value is bound; every
// per-account operation selects the rows of the process state's userEmail.
// The program creates no table: the packaged seed has them.
//
// The password column never holds a password the player typed: account
// binding (userReg) leaves the stored value as it was.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/base/ZTObject.h"
#include "game/foundation/db/CipherDatabase.h"

class KWUC;

// The files UserMan works on.
struct UserManFiles {
    std::filesystem::path userDb;          // the user database (caches folder)
    std::filesystem::path gameDb;          // where the game database goes at first start
    std::filesystem::path packagedUserDb;  // the application package's seed copies
    std::filesystem::path packagedGameDb;
};

// First start: when the user database is missing, copies both packaged
// databases into place (each through a temporary file and a rename, so that an
// interrupted copy never leaves a half file that later starts would take for a
// database); a copy that fails (no seed, a game database already there) is
// left as it is. Nothing is copied when the user database exists, even when
// the game database is missing (the version check fetches it).
void seedPackagedDatabases(const UserManFiles& files);

class UserMan : public ZTObject {
    ZT_CLASS(UserMan)

public:
    // The shared instance, made on first use and never destroyed: the files of
    // the caches folder and the package named by the Settings, the Settings key
    // string, and the state of KWUC::sharedKWUC().
    static UserMan* sharedUserMan();
    // A new store, held by the answered Ref, on the given files and
    // passphrase, reading the given process state (not retained: it must
    // outlive the store; null means KWUC::sharedKWUC()).
    static Ref<UserMan> createWithFiles(UserManFiles files, std::string key, KWUC* state);

    bool init();
    bool initWithFiles(UserManFiles files, std::string key, KWUC* state);

    // At start: seedPackagedDatabases(); then reads the first account row, if
    // any, into retDict().
    void checkUser();
    // The account row read by checkUser(), or null when there was none. Later
    // writes do not refresh it.
    const nlohmann::json& retDict() const { return retDict_; }

    // The switches (1 = music off, 1 = effects off, 1 = screen kept awake), the
    // lesson counter and the zone of the last login, on the account's rows.
    // True when the update ran (also when no row matched).
    bool setMusic(int value);
    bool setSound(int value);
    bool setScreen(int value);
    bool setLesson(int value);
    bool setLastSip(std::string_view zone);
    // f_lesson of the account's first row; 0 without one.
    int getLesson();

    // Stores the battle about to be fought (its script and the process state's
    // stage, line-up, mode and background), unfinished. True when stored.
    bool fightLog(const nlohmann::json& script);
    // f_finished of the account's first row; 1 without one (nothing to resume).
    int getFightFinished();
    // How often the stored battle was replayed after a restart; 0 without one.
    int getFightFinishedRetryCount();
    bool setFightFinishedRetryCount(int count);
    bool fightFinished(int finished);
    // The account's oldest stored battle: f_time, f_stage, f_sub_stage,
    // f_team_str, f_mode, f_sub_mode, f_bg; empty without one.
    nlohmann::json getFightLog();
    // The stored script (an object, empty without one) and line-up (an array,
    // empty without one).
    nlohmann::json getFightData();
    nlohmann::json getFightTeam();

    // Writes the account row from the process state after a game-server login.
    bool userLogin();
    // After an account binding: the bound e-mail on every row (one row is
    // inserted when there is none). The password is not stored.
    bool userReg(std::string_view email, std::string_view password);
    // An automatically registered account: the password and member id on every
    // row, or a new row with the placeholder address.
    bool autoReg(std::string_view memberId, std::string_view password);

    // f_db_ver of t_sys (the last row's); 0 without a row or database.
    int getDBVersion();

    void openMyDB();
    void closeMyDB(bool force);
    nlohmann::json myDBGetRowBySQL(std::string_view sql);
    nlohmann::json myDBGetMoreRowsBySQL(std::string_view sql);
    CipherDatabase& database() { return database_; }
    // The files it works on now (the shared instance: under the caches folder
    // of the moment and the package).
    UserManFiles files() const;

protected:
    ~UserMan() override = default;

private:
    KWUC& state() const;
    bool setAccountInt(const char* column, int value);
    int accountInt(const char* table, const char* column, int fallback);
    int countRows(CipherQuery& query, const char* table);

    bool useSharedFiles_ = true;
    UserManFiles files_;
    KWUC* state_ = nullptr;
    CipherDatabase database_;
    nlohmann::json retDict_;
};
