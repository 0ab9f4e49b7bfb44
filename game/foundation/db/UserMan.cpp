/*
 * Stores the account row and one battle in the user database and reads them back, each operation
 * through its own CipherQuery on the one connection. The path and the passphrase come from
 * callbacks, so init or initWithFiles has to run before the first operation. checkUser belongs at
 * the start, because it puts the packaged files in place before it reads the account. Writers that
 * may meet an empty table count its rows and then choose UPDATE or INSERT inside one transaction.
 * Per-account statements take the e-mail from state() at the moment of the call, so a changed
 * userEmail selects other rows at once.
 */
#include "game/foundation/db/UserMan.h"

#include <fmt/format.h>

#include <ctime>
#include <system_error>

#include "game/foundation/json/JsonPack.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "platform/bundle/Bundle.h"
#include "platform/fs/Folders.h"

using nlohmann::json;

namespace {

// The package's file `name` ("" when the package has none).
std::filesystem::path packaged(const char* name) { return platform::Bundle::main().pathForResource(name, "db", ""); }

}  // namespace

// --- Creation ---

UserMan* UserMan::sharedUserMan() {
    static UserMan* shared = ztMake<UserMan>().detach();  // lives as long as the process
    return shared;
}

Ref<UserMan> UserMan::createWithFiles(UserManFiles files, std::string key, KWUC* state) {
    return ztMake<UserMan>(ZT_INIT(initWithFiles, std::move(files), std::move(key), state));
}

bool UserMan::init() {
    useSharedFiles_ = true;
    // The path is worked out again whenever the source is asked, so changed Settings names count
    // from then on. The callback holds a bare this, and the database_ that keeps it is a member of
    // the same object.
    database_.setPathSource([this] { return files().userDb; });
    database_.setKeySource([] { return Settings::shared().desKey; });
    return true;
}

bool UserMan::initWithFiles(UserManFiles files, std::string key, KWUC* state) {
    useSharedFiles_ = false;
    files_ = std::move(files);
    state_ = state;
    database_.setPathSource([this] { return files_.userDb; });
    // The passphrase moves into the callback and is not kept in a field of its own, unlike the
    // files, which files() must still be able to answer.
    database_.setKeySource([key = std::move(key)] { return key; });
    return true;
}

UserManFiles UserMan::files() const {
    if (!useSharedFiles_) return files_;
    const std::filesystem::path caches = platform::cachesFolder();
    const Settings& settings = Settings::shared();
    // The order is that of the fields of UserManFiles. All four are paths, so a swapped pair would
    // still compile and seed the wrong database.
    return {caches / settings.userDbName, caches / settings.dbName, packaged("user"), packaged("kwomb")};
}

KWUC& UserMan::state() const { return state_ ? *state_ : *KWUC::sharedKWUC(); }

void UserMan::openMyDB() { database_.open(); }

void UserMan::closeMyDB(bool force) { database_.close(force); }

json UserMan::myDBGetRowBySQL(std::string_view sql) {
    CipherQuery query(database_);
    return query.row(sql);
}

json UserMan::myDBGetMoreRowsBySQL(std::string_view sql) {
    CipherQuery query(database_);
    return query.rows(sql);
}

// A count that cannot be read is 0 as well, which sends checkUser to its early return and the
// writers to their INSERT.
int UserMan::countRows(CipherQuery& query, const char* table) {
    // `table` is one of this file's fixed table names.
    CipherStatement st = query.prepare(fmt::format("SELECT COUNT(*) FROM {}", table));
    return st.step() ? st.intAt(0) : 0;
}

// --- Start ---

namespace {

// Copies `from` to `to` unless `to` exists, through a temporary file beside it.
void copyIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    // An empty source means that the package has no such seed. An existing target is left alone,
    // so stored data is not replaced by the seed.
    if (from.empty() || to.empty() || std::filesystem::exists(to, ec)) return;
    const std::filesystem::path temporary = to.string() + ".copy";
    // Overwriting matters for a ".copy" file left by an interrupted start: without it the copy
    // would fail at each later start.
    std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, ec);
    // The temporary file lies in the target's own folder, so the rename stays on one file system
    // and the final name appears only with the whole content behind it.
    if (!ec) std::filesystem::rename(temporary, to, ec);
    // Reached by a failed copy and by a failed rename alike, since both leave their error in ec.
    if (ec) std::filesystem::remove(temporary, ec);
}

}  // namespace

void seedPackagedDatabases(const UserManFiles& files) {
    std::error_code ec;
    if (std::filesystem::exists(files.userDb, ec)) return;
    // With the shared files both databases lie directly in the caches folder, so this one call
    // serves both copies.
    std::filesystem::create_directories(files.userDb.parent_path(), ec);
    copyIntoPlace(files.packagedUserDb, files.userDb);
    copyIntoPlace(files.packagedGameDb, files.gameDb);
}

void UserMan::checkUser() {
    const UserManFiles f = files();
    std::error_code ec;
    seedPackagedDatabases(f);
    // Cleared before any early return, so that a repeated call that finds nothing does not leave
    // the row of an earlier one.
    retDict_ = nullptr;
    // Seeding may have left no file, for instance without a packaged seed; the database is then
    // not opened at all.
    if (!std::filesystem::exists(f.userDb, ec)) return;
    CipherQuery query(database_);
    // The row is asked for only once one is known to exist, so retDict_ stays null for an empty
    // table instead of taking what row() answers without a match.
    if (!query || countRows(query, "t_user") < 1) return;
    retDict_ = query.row("SELECT * FROM t_user LIMIT 1");
}

// --- The account row ---

bool UserMan::setAccountInt(const char* column, int value) {
    // SQL takes parameters for values but not for names, so the column goes in by format.
    // setMusic(1) runs "UPDATE t_user SET f_music=? WHERE f_email=?" with 1 and the current e-mail
    // bound.
    CipherQuery query(database_);
    if (!query) return false;
    // `column` is one of the fixed names of the setters below.
    return query.prepare(fmt::format("UPDATE t_user SET {}=? WHERE f_email=?", column))
        .bind(1, value)
        .bind(2, state().userEmail())
        .execute();
}

bool UserMan::setMusic(int value) { return setAccountInt("f_music", value); }
bool UserMan::setSound(int value) { return setAccountInt("f_sound", value); }
bool UserMan::setScreen(int value) { return setAccountInt("f_screen", value); }
bool UserMan::setLesson(int value) { return setAccountInt("f_lesson", value); }

// Written out because the zone is text, while setAccountInt binds an integer.
bool UserMan::setLastSip(std::string_view zone) {
    CipherQuery query(database_);
    if (!query) return false;
    return query.prepare("UPDATE t_user SET f_last_sip=? WHERE f_email=?")
        .bind(1, zone)
        .bind(2, state().userEmail())
        .execute();
}

// The fallback stands both for a database that does not open and for an account without a row; a
// caller cannot tell the two apart.
int UserMan::accountInt(const char* table, const char* column, int fallback) {
    CipherQuery query(database_);
    if (!query) return fallback;
    // `table` and `column` are fixed names of the getters below.
    CipherStatement st = query.prepare(fmt::format("SELECT {} FROM {} WHERE f_email=? LIMIT 1", column, table));
    st.bind(1, state().userEmail());
    return st.step() ? st.intAt(0) : fallback;
}

int UserMan::getLesson() { return accountInt("t_user", "f_lesson", 0); }

bool UserMan::userLogin() {
    CipherQuery query(database_);
    if (!query) return false;
    const KWUC& s = state();
    // The count and the write in one transaction: the row is written whole or not at all.
    return query.transaction([&] {
        // Both texts list the six columns in the same order, so one bindValues serves either; a
        // new column has to go to the same place in both. The UPDATE has no WHERE: a login under
        // another e-mail takes over the existing row instead of adding a second one.
        const char* sql = countRows(query, "t_user") > 0
                              ? "UPDATE t_user SET f_email=?,f_password=?,f_hock_uid=?,f_hock_nick=?,f_hock_session=?,"
                                "f_last_sip=?"
                              : "INSERT INTO t_user (f_email,f_password,f_hock_uid,f_hock_nick,f_hock_session,"
                                "f_last_sip) VALUES (?,?,?,?,?,?)";
        return query.prepare(sql)
            .bindValues({s.userEmail(), s.userPassword(), s.hockUID(), s.hockNick(), s.hockSID(), s.userServerID()})
            .execute();
    });
}

bool UserMan::userReg(std::string_view email, std::string_view /*password*/) {
    CipherQuery query(database_);
    if (!query) return false;
    // The player's own password is never stored; f_password keeps the local value.
    return query.transaction([&] {
        const char* sql =
            countRows(query, "t_user") > 0 ? "UPDATE t_user SET f_email=?" : "INSERT INTO t_user (f_email) VALUES (?)";
        return query.prepare(sql).bind(1, email).execute();
    });
}

bool UserMan::autoReg(std::string_view memberId, std::string_view password) {
    CipherQuery query(database_);
    if (!query) return false;
    return query.transaction([&] {
        // The branches number their parameters differently: the password is 1 in the UPDATE and 2
        // in the INSERT. The UPDATE leaves f_email as it was.
        if (countRows(query, "t_user") > 0) {
            return query.prepare("UPDATE t_user SET f_password=?,f_hock_uid=?")
                .bind(1, password)
                .bind(2, memberId)
                .execute();
        }
        return query.prepare("INSERT INTO t_user (f_email,f_password,f_hock_uid) VALUES (?,?,?)")
            .bindValues({Settings::shared().placeholderEmail, std::string(password), std::string(memberId)})
            .execute();
    });
}

// --- The fight log ---

bool UserMan::fightLog(const json& script) {
    CipherQuery query(database_);
    if (!query) return false;
    KWUC& s = state();
    // getFightData and getFightTeam undo these two encodings with the matching decoders, so a
    // change of format has to be made on both sides. The line-up is taken from the process state
    // as it is now, not from the script.
    const std::string data = encodeDictWithJSON(script);
    const std::string team = encodeArrayWithJSON(s.teamArr());
    // f_finished_recount is left alone: an update keeps the count, an insert takes the default.
    return query.transaction([&] {
        // The UPDATE has no WHERE, so a new battle replaces the stored one, whichever account that
        // belonged to. Both texts keep the same order of eleven parameters for the binds below.
        const char* sql =
            countRows(query, "t_fight_finished") > 0
                ? "UPDATE t_fight_finished SET f_email=?,f_time=?,f_stage=?,f_sub_stage=?,f_data=?,f_team=?,"
                  "f_team_str=?,f_mode=?,f_sub_mode=?,f_bg=?,f_finished=?"
                : "INSERT INTO t_fight_finished (f_email,f_time,f_stage,f_sub_stage,f_data,f_team,f_team_str,"
                  "f_mode,f_sub_mode,f_bg,f_finished) VALUES (?,?,?,?,?,?,?,?,?,?,?)";
        CipherStatement st = query.prepare(sql);
        st.bind(1, s.userEmail()).bindInt64(2, static_cast<std::int64_t>(std::time(nullptr)));
        st.bind(3, s.gameStage()).bind(4, s.gameSubStage()).bind(5, data).bind(6, team).bind(7, s.teamString());
        // The 0 marks the battle as open; it stays so until fightFinished writes another value for
        // getFightFinished to read.
        st.bind(8, s.gameMode()).bind(9, s.gameSubMode()).bind(10, s.fightBG()).bind(11, 0);
        return st.execute();
    });
}

int UserMan::getFightFinished() { return accountInt("t_fight_finished", "f_finished", 1); }

int UserMan::getFightFinishedRetryCount() { return accountInt("t_fight_finished", "f_finished_recount", 0); }

// fightLog does not touch this count when it overwrites a battle, so a caller that wants a new
// battle to start from 0 has to set it here.
bool UserMan::setFightFinishedRetryCount(int count) {
    CipherQuery query(database_);
    if (!query) return false;
    return query.prepare("UPDATE t_fight_finished SET f_finished_recount=? WHERE f_email=?")
        .bind(1, count)
        .bind(2, state().userEmail())
        .execute();
}

bool UserMan::fightFinished(int finished) {
    CipherQuery query(database_);
    if (!query) return false;
    return query.prepare("UPDATE t_fight_finished SET f_finished=? WHERE f_email=?")
        .bind(1, finished)
        .bind(2, state().userEmail())
        .execute();
}

json UserMan::getFightLog() {
    json log = json::object();
    CipherQuery query(database_);
    if (!query) return log;
    CipherStatement st = query.prepare(
        "SELECT f_time,f_stage,f_sub_stage,f_team_str,f_mode,f_sub_mode,f_bg FROM t_fight_finished "
        "WHERE f_email=? ORDER BY f_time ASC LIMIT 1");
    st.bind(1, state().userEmail());
    if (!st.step()) return log;
    // Positions follow the SELECT list above, so a column added in its middle shifts those after
    // it. Numbers go out as text: stage 12 becomes "12".
    log["f_time"] = fmt::format("{}", st.intAt(0));
    log["f_stage"] = fmt::format("{}", st.intAt(1));
    log["f_sub_stage"] = fmt::format("{}", st.intAt(2));
    log["f_team_str"] = st.textAt(3);
    log["f_mode"] = fmt::format("{}", st.intAt(4));
    log["f_sub_mode"] = fmt::format("{}", st.intAt(5));
    log["f_bg"] = st.textAt(6);
    return log;
}

namespace {

// The last non-empty value of a text column over the account's rows.
std::string lastPacked(CipherQuery& query, const char* sql, const std::string& email) {
    std::string packed;
    CipherStatement st = query.prepare(sql);
    st.bind(1, email);
    // An empty value does not displace an earlier one: rows "A", "", "B", "" answer "B". The
    // statements passed in have no ORDER BY, so "last" means the order in which the database
    // returns the rows.
    while (st.step()) {
        std::string value = st.textAt(0);
        if (!value.empty()) packed = std::move(value);
    }
    return packed;
}

}  // namespace

json UserMan::getFightData() {
    CipherQuery query(database_);
    if (!query) return json::object();
    const std::string packed =
        lastPacked(query, "SELECT f_data FROM t_fight_finished WHERE f_email=?", state().userEmail());
    // Empty text never reaches the decoder, and whatever it yields other than an object becomes an
    // empty object, so callers can look up keys without a type check.
    json script = packed.empty() ? json() : decodeDictWithJSON(packed);
    return script.is_object() ? script : json::object();
}

json UserMan::getFightTeam() {
    CipherQuery query(database_);
    if (!query) return json::array();
    const std::string packed =
        lastPacked(query, "SELECT f_team FROM t_fight_finished WHERE f_email=?", state().userEmail());
    // The same rule as for the script, with an array as the only accepted type.
    json team = packed.empty() ? json() : decodeArrayWithJSON(packed);
    return team.is_array() ? team : json::array();
}

// --- Version ---

int UserMan::getDBVersion() {
    CipherQuery query(database_);
    if (!query) return 0;
    // The last row read wins, not the highest number: rows 5 and 3 answer 3.
    CipherStatement st = query.prepare("SELECT f_db_ver FROM t_sys");
    int version = 0;
    while (st.step()) version = st.intAt(0);
    return version;
}
