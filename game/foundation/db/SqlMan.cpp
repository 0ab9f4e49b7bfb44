/*
 * Reads and writes the local game database: the player row, the two team tables, and lookups in
 * the card and level tables. A method that touches the database makes a Query first and takes its
 * statements from it, so they end before the Query does. Writes of more than one statement run in
 * a transaction, where a false answer from the lambda undoes them all. Records are stored through
 * lenient readings that turn unusable values into 0, so the stricter checks, acceptPlayerRecord
 * and isFightEndRecord, belong before a write. Damage met by a query arrives at damaged(), which
 * leaves a mark beside the file for checkForDamage to find.
 */
#include "game/foundation/db/SqlMan.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <climits>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/base/ZTFigures.h"
#include "engine/core/base/ZTText.h"
#include "game/foundation/db/SqlRecords.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/Settings.h"
#include "platform/fs/FileBytes.h"
#include "platform/fs/Folders.h"
#include "platform/log/Log.h"

using nlohmann::json;
using platform::log::gameLog;

namespace {

// The columns of t_player in table order (also the order of the insert).
constexpr const char* kPlayerColumns[] = {
    "f_uid",         "f_nick",      "f_camp",         "f_vip",          "f_vip_date",   "f_level",
    "f_exp",         "f_next_exp",  "f_money",        "f_gold",         "f_energy",     "f_energy_date",
    "f_max_energy",  "f_power",     "f_power_date",   "f_max_power",    "f_maxcard",    "f_maxfriend",
    "f_max_lp",      "f_pve_score", "f_pve_date",     "f_pvp_score",    "f_pvp_date",   "f_pvp_counts",
    "f_pvp_ranking", "f_pvp_title", "f_ucard_blocks", "f_login_counts", "f_login_date", "f_pay_counts",
    "f_pay_money",   "f_pay_date",  "f_new_msg",
};

// Decides both how resetPlayer binds a column and how unreadablePlayerFigures judges it. A new
// text column has to be named here, or its value goes through the integer reading.
bool isTextPlayerColumn(std::string_view column) { return column == "f_nick" || column == "f_pvp_title"; }

// The figures of a finished fight after f_level, f_exp and f_next_exp, in update order.
constexpr const char* kFightEndColumns[] = {
    "f_money",      "f_gold",      "f_energy",  "f_energy_date", "f_max_energy", "f_power",
    "f_power_date", "f_max_power", "f_maxcard", "f_maxfriend",   "f_max_lp",
};

// The team columns taken from a list entry, in insert order after f_id (the place in the list).
constexpr const char* kTeamEntryColumns[] = {"f_order", "f_player_card_id", "f_system_card_id", "f_level",
                                             "f_is_master"};

// The integer value of a record entry (0 when absent), read leniently.
int entryInt(const json& record, const char* key) { return ztJsonInt(ztJsonMember(record, key)); }

// The text of a record entry: a text as it is, a number in decimal, else "".
std::string entryText(const json& record, const char* key) { return ztJsonString(ztJsonMember(record, key)); }

// Figures leave as decimal text, the form in which the generic row readers give them too, so
// callers can read both kinds of result alike.
std::string decimal(long long value) { return fmt::format("{}", value); }

}  // namespace

// --- Creation and connection ---

SqlMan* SqlMan::sharedSqlMan() {
    static SqlMan* shared = ztMake<SqlMan>().detach();  // lives as long as the process
    return shared;
}

Ref<SqlMan> SqlMan::createWithFile(std::filesystem::path file, std::string key) {
    return ztMake<SqlMan>(ZT_INIT(initWithFile, std::move(file), std::move(key)));
}

bool SqlMan::init() {
    // Both sources look at Settings when they are called, not now, so init() may run before the
    // settings have their final values.
    database_.setPathSource([] { return platform::cachesFolder() / Settings::shared().dbName; });
    database_.setKeySource([] { return Settings::shared().desKey; });
    database_.setDamageHandler([this](const std::string& reason) { damaged(reason); });
    return true;
}

bool SqlMan::initWithFile(std::filesystem::path file, std::string key) {
    // Path and key move into the lambdas, so this object keeps to one file and one passphrase
    // whatever Settings says later.
    database_.setPathSource([file = std::move(file)] { return file; });
    database_.setKeySource([key = std::move(key)] { return key; });
    database_.setDamageHandler([this](const std::string& reason) { damaged(reason); });
    return true;
}

void SqlMan::openMyDB() { database_.open(); }

void SqlMan::closeMyDB(bool force) { database_.close(force); }

// --- Row readers ---

json SqlMan::myDBGetRowBySQL(std::string_view sql) { return rowBySQL(sql, {}); }

json SqlMan::myDBGetMoreRowsBySQL(std::string_view sql) { return rowsBySQL(sql, {}); }

json SqlMan::rowBySQL(std::string_view sql, std::initializer_list<SqlValue> values) {
    Query query(*this);
    return query.row(sql, values);
}

json SqlMan::rowsBySQL(std::string_view sql, std::initializer_list<SqlValue> values) {
    Query query(*this);
    return query.rows(sql, values);
}

// True means that the statement ran to completion, not that it changed something: an UPDATE that
// matches no row also answers true. A closed database, a text that does not prepare and a failed
// step all answer false.
bool SqlMan::executeSQL(std::string_view sql, std::initializer_list<SqlValue> values) {
    Query query(*this);
    if (!query) return false;
    return query.prepare(sql).bindValues(values).execute();
}

int SqlMan::getDBVersion() {
    Query query(*this);
    if (!query) return 0;
    CipherStatement st = query.prepare("SELECT f_db_version FROM t_system");
    // Reads to the end, so the last row counts if there are several. The version stays 0 when the
    // table is empty, the same answer as for a database that does not open.
    int version = 0;
    while (st.step()) version = st.intAt(0);
    return version;
}

// --- Damage ---

std::filesystem::path SqlMan::damageMarkPath() const {
    // The mark lies beside the file: "a/game.db" gives "a/game.db.damaged". An empty path stays
    // empty, so that no file named just ".damaged" appears in the working folder.
    const std::filesystem::path file = database_.path();
    return file.empty() ? file : std::filesystem::path(file.string() + ".damaged");
}

// Runs inside the failing database call, while the Query that made it is still alive. The mark is
// tried once for a path, but the listener is told at every failure.
void SqlMan::damaged(const std::string& reason) {
    const std::filesystem::path mark = damageMarkPath();
    // With an error code exists() does not throw; if the folder cannot be looked at it answers
    // false, and the write below is tried.
    std::error_code ec;
    // Once for a file: a folder that takes no file is not asked again at every query.
    if (mark != damageMarkTried_ && !mark.empty() && !std::filesystem::exists(mark, ec)) {
        // Set before the write, so that an attempt that fails counts as tried as well.
        damageMarkTried_ = mark;
        const std::string text = reason + "\n";
        std::string why;
        // The failure itself is logged already, as an error.
        if (platform::writeFileBytes(mark, std::vector<std::uint8_t>(text.begin(), text.end()), &why)) {
            gameLog.info("{}: marked damaged; the next start fetches it again", database_.path().string());
        } else {
            gameLog.warn("{}: damaged ({}); the mark is not written: {}", database_.path().string(), reason, why);
        }
    }
    // A copy: the listener may set another one.
    const DamageListener listener = damageListener_;
    if (listener) listener();
}

std::string SqlMan::checkForDamage() {
    const std::filesystem::path file = database_.path();
    std::error_code ec;
    // A missing file is not damage: "" here means nothing to report, not that a usable file is
    // there.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return {};
    // The mark is asked first because it spares reading every page. A fault that the page check
    // finds is only returned: that check leaves the damage handler alone, so no mark is written
    // for it.
    if (std::filesystem::exists(damageMarkPath(), ec)) return "a query found it damaged";
    return database_.checkPages(PageCheck::Quick);
}

void SqlMan::clearDamageMark() {
    const std::filesystem::path mark = damageMarkPath();
    std::error_code ec;
    if (!mark.empty()) std::filesystem::remove(mark, ec);
    // Without this, new damage to a file at the same path would leave no mark, as the path would
    // still count as tried.
    damageMarkTried_.clear();
}

// --- The player row ---

namespace {

// A whole number of the 32-bit range, as a number or its decimal text.
std::optional<long long> wholeNumber(const json& value) {
    long long number = 0;
    if (value.is_number_integer()) {
        number = value.get<long long>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // The index of the first digit: 1 after a minus sign, else 0. A lone "-" has size 1 and is
        // refused by the size test that follows.
        const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
        // Eleven characters are enough for the longest value, "-2147483648", and keep std::stoll
        // from overflowing. "+5", "1.5" and "12 " are refused for their other characters.
        if (text.size() <= digits || text.size() > 11 ||
            text.find_first_not_of("0123456789", digits) != std::string::npos) {
            return std::nullopt;
        }
        number = std::stoll(text);
    } else {
        // A floating-point number is refused even when it has no fraction, such as 5.0; so are
        // true, null, lists and objects.
        return std::nullopt;
    }
    // Eleven digits without a sign pass the length test, so "99999999999" is caught here.
    if (number < INT_MIN || number > INT_MAX) return std::nullopt;
    return number;
}

}  // namespace

// Replaces the row as a whole: a field that the record lacks is stored as 0 or "", not kept from
// the old row. The record is not checked here; acceptPlayerRecord does that.
void SqlMan::resetPlayer(const json& player) {
    Query query(*this);
    if (!query) return;
    std::string columns, marks;
    // Builds "f_uid,f_nick,..." and "?,?,..." side by side. The names come from the fixed table
    // and the values are bound, so nothing from the record becomes part of the SQL text.
    for (const char* column : kPlayerColumns) {
        if (!columns.empty()) {
            columns += ',';
            marks += ',';
        }
        columns += column;
        marks += '?';
    }
    // The old row and the new one in one transaction: a failed insert keeps the old row.
    query.transaction([&] {
        // Emptying the table first keeps it at one row, which the UPDATE statements without a
        // WHERE further down count on.
        if (!query.prepare("DELETE FROM t_player").execute()) return false;
        CipherStatement insert = query.prepare(fmt::format("INSERT INTO t_player ({}) VALUES ({})", columns, marks));
        // Parameters are counted along the same table that gave the column list, and that alone
        // pairs a value with its column.
        int index = 1;
        for (const char* column : kPlayerColumns) {
            if (isTextPlayerColumn(column)) {
                insert.bind(index, entryText(player, column));
            } else {
                insert.bind(index, entryInt(player, column));
            }
            ++index;
        }
        return insert.execute();
    });
}

namespace {

// Whether the lenient reading of an integer finds a number in the value: a
// number, true or false, or a text with a number in front (after blanks and a
// sign); anything else reads as 0 for want of one.
bool readsAsNumber(const json& value) {
    if (value.is_number() || value.is_boolean()) return true;
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    std::size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string::npos) return false;
    // One sign is passed over: " -12abc" goes on to the digit 1 and reads as a number, while "-"
    // and "--5" do not.
    if (text[i] == '+' || text[i] == '-') ++i;
    // The cast is needed because std::isdigit is undefined for negative values, which bytes of
    // UTF-8 text can be where char is signed.
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

}  // namespace

// Answers why the record must not replace the stored row, or "" when it may. Only the player id is
// essential; other bad values are left to unreadablePlayerFigures.
std::string SqlMan::playerRecordFault(const json& player) {
    if (!player.is_object()) return "the player is no record";
    const auto uid = player.find("f_uid");
    if (uid == player.end()) return "the player has no f_uid";
    // A value that is no whole number becomes 0 and fails like a real 0: "abc", 0 and -5 are
    // refused, "1001" passes.
    if (wholeNumber(*uid).value_or(0) < 1) return "the player's f_uid is no player id";
    return {};
}

// Walks the same column tables as the inserts, so what it names is what would be stored as 0 or
// "". An empty result means that every value can be read.
std::vector<std::string> SqlMan::unreadablePlayerFigures(const json& player) {
    std::vector<std::string> unread;
    if (!player.is_object()) return unread;
    for (const char* column : kPlayerColumns) {
        const json& value = ztJsonMember(player, column);
        // A number is fine for a text column, because entryText writes it out in decimal.
        const bool read = isTextPlayerColumn(column) ? value.is_string() || value.is_number() : readsAsNumber(value);
        if (!read) unread.emplace_back(column);
    }
    for (const char* list : {"f_team", "f_pvp"}) {
        const json& entries = ztJsonMember(player, list);
        if (!entries.is_array()) {
            unread.emplace_back(list);
            continue;
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Places count from 0 here, although f_id in the team tables counts from 1: a bad
            // level in the third entry is named "f_team[2].f_level".
            const std::string place = fmt::format("{}[{}]", list, i);
            if (!entries[i].is_object()) {
                unread.push_back(place);
                continue;
            }
            for (const char* column : kTeamEntryColumns) {
                if (!readsAsNumber(ztJsonMember(entries[i], column))) unread.push_back(place + "." + column);
            }
        }
    }
    return unread;
}

// Tells two grades apart: a fault refuses the record, while unreadable figures are only logged by
// name and the record is still accepted. Nothing is stored here; `call` serves the log lines.
bool SqlMan::acceptPlayerRecord(const json& player, std::string_view call) {
    if (const std::string fault = playerRecordFault(player); !fault.empty()) {
        gameLog.warn("{}: the reply's player cannot be stored ({}); nothing stored", call, fault);
        return false;
    }
    if (const std::vector<std::string> unread = unreadablePlayerFigures(player); !unread.empty()) {
        std::string names;
        for (const std::string& name : unread) names += (names.empty() ? "" : ", ") + name;
        gameLog.warn("{}: the reply's player has values that are no number, stored as 0 (a text as \"\"): {}", call,
                     names);
    }
    return true;
}

// Without a player row the result still has every column, each as "", so look at a value such as
// f_uid and not at whether the object is empty.
json SqlMan::getPlayerData() { return myDBGetRowBySQL("SELECT * FROM t_player LIMIT 1 OFFSET 0"); }

json SqlMan::getPlayerMaxExpValue(int level) {
    return rowBySQL("SELECT * FROM t_player_levelup WHERE f_level=?", {level});
}

// Stricter than entryInt: "12abc" is refused here although the lenient reading finds a number in
// it. f_next_exp is not asked for, since fightEndSetPlayerData takes it from the level table.
bool SqlMan::isFightEndRecord(const json& figures) {
    const auto whole = [&figures](const char* column) {
        // The test comes first because operator[] on a const json is undefined for a key that is
        // not there.
        return figures.contains(column) ? wholeNumber(figures[column]) : std::nullopt;
    };
    if (!figures.is_object() || !whole("f_exp") || whole("f_level").value_or(0) < 1) return false;
    for (const char* column : kFightEndColumns) {
        if (!whole(column)) return false;
    }
    return true;
}

bool SqlMan::fightEndSetPlayerData(const json& figures) {
    // A reply without the whole player would zero the row's figures: it is not stored.
    if (!isFightEndRecord(figures)) return false;
    const int level = entryInt(figures, "f_level");
    // No level table reaches past the int range: the level after the last one has no row.
    int nextExp = 0;
    if (level < INT_MAX) {
        const json next = getPlayerMaxExpValue(level + 1);
        // The row readers give every column as text, hence the string. A database that did not
        // open gives an object without f_exp, and nextExp stays 0. For level 7 the value comes
        // from the row of level 8.
        if (next.is_object() && next.contains("f_exp")) nextExp = ztIntValue(next["f_exp"].get<std::string>());
    }

    // Made after the lookup has ended its own Query: if that one failed and closed the connection,
    // this one opens it again.
    Query query(*this);
    if (!query) return false;
    CipherStatement st = query.prepare(
        "UPDATE t_player SET f_level=?,f_exp=?,f_next_exp=?,f_money=?,f_gold=?,f_energy=?,f_energy_date=?,"
        "f_max_energy=?,f_power=?,f_power_date=?,f_max_power=?,f_maxcard=?,f_maxfriend=?,f_max_lp=?");
    st.bind(1, level).bind(2, entryInt(figures, "f_exp")).bind(3, nextExp);
    // Parameters 1 to 3 are bound above, so the eleven columns take 4 to 14. Their order has to
    // match the UPDATE text, and a change to one needs the same change in the other.
    int index = 4;
    for (const char* column : kFightEndColumns) st.bind(index++, entryInt(figures, column));
    return st.execute();
}

// A column name cannot be a bound parameter, so it goes into the SQL text and must be a literal
// from this file. The value replaces the old one, with no check of its range.
void SqlMan::setPlayerInt(const char* column, int value) {
    Query query(*this);
    if (!query) return;
    // `column` is one of the fixed names of the setters below.
    query.prepare(fmt::format("UPDATE t_player SET {}=?", column)).bind(1, value).execute();
}

void SqlMan::setPlayerGold(int value) { setPlayerInt("f_gold", value); }
void SqlMan::setPlayerMoney(int value) { setPlayerInt("f_money", value); }
void SqlMan::setPlayerPveScore(int value) { setPlayerInt("f_pve_score", value); }
void SqlMan::setPlayerEnergy(int value) { setPlayerInt("f_energy", value); }
void SqlMan::setPlayerPower(int value) { setPlayerInt("f_power", value); }
void SqlMan::setPlayerExp(int value) { setPlayerInt("f_exp", value); }
// Changes f_level alone; f_next_exp is not looked up again as fightEndSetPlayerData does.
void SqlMan::setPlayerLevel(int value) { setPlayerInt("f_level", value); }
void SqlMan::setPlayerMaxCard(int value) { setPlayerInt("f_maxcard", value); }
void SqlMan::setPlayerMaxFriend(int value) { setPlayerInt("f_maxfriend", value); }
void SqlMan::setUCardCount(int value) { setPlayerInt("f_ucard_blocks", value); }

void SqlMan::setPlayerNick(std::string_view nick) {
    Query query(*this);
    if (!query) return;
    // The nick is bound, so quotes in it need no escaping.
    query.prepare("UPDATE t_player SET f_nick=?").bind(1, nick).execute();
}

namespace {

// Takes the caller's Query so that the statement made here ends before that Query does. 0 can mean
// a closed database, no row or a stored 0.
int playerInt(SqlMan::Query& query, const char* sql) {
    if (!query) return 0;
    CipherStatement st = query.prepare(sql);
    return st.step() ? st.intAt(0) : 0;
}

}  // namespace

int SqlMan::getPlayerMaxLP() {
    Query query(*this);
    return playerInt(query, "SELECT f_max_lp FROM t_player LIMIT 1 OFFSET 0");
}

int SqlMan::getUCardCount() {
    Query query(*this);
    return playerInt(query, "SELECT f_ucard_blocks FROM t_player LIMIT 1 OFFSET 0");
}

// --- The teams ---

namespace {

// The team tables: the only names that team statements are made with.
const char* teamTable(bool pvp) { return pvp ? "t_player_pvp_team" : "t_player_pve_team"; }

}  // namespace

void SqlMan::resetTeam(Team team, const json& list) {
    const char* table = teamTable(team == Team::Pvp);
    Query query(*this);
    if (!query) return;
    // The whole team or none of it: a row that fails to insert keeps the old team.
    query.transaction([&] {
        if (!query.prepare(fmt::format("DELETE FROM {}", table)).execute()) return false;
        // Something that is no list leaves the team empty: true keeps the DELETE.
        if (!list.is_array()) return true;
        // The place in the list becomes f_id. masterCard and slaveCards sort by it, so the first
        // entry of the list is the master.
        int place = 1;
        for (const json& entry : list) {
            // From the second entry on, the statement comes back from the connection's cache,
            // where the round before left it, so this does not prepare the text anew each time.
            CipherStatement insert = query.prepare(
                fmt::format("INSERT INTO {} (f_id,f_order,f_player_card_id,f_system_card_id,f_level,f_is_master) "
                            "VALUES (?,?,?,?,?,?)",
                            table));
            insert.bind(1, place++);
            int index = 2;
            for (const char* column : kTeamEntryColumns) insert.bind(index++, entryInt(entry, column));
            if (!insert.execute()) return false;
        }
        return true;
    });
}

void SqlMan::resetPveTeam(const json& list) { resetTeam(Team::Pve, list); }
void SqlMan::resetPvpTeam(const json& list) { resetTeam(Team::Pvp, list); }

// The master is the first place by f_id; the f_is_master column is not looked at.
json SqlMan::masterCard(Team team) {
    Query query(*this);
    if (!query) return json::object();
    CipherStatement st =
        query.prepare(fmt::format("SELECT f_player_card_id,f_system_card_id FROM {} ORDER BY f_id LIMIT 1 OFFSET 0",
                                  teamTable(team == Team::Pvp)));
    // The answer is not needed: without a row both ids read 0 and come out as "0", while a
    // database that does not open gives an empty object.
    st.step();
    return json{{"f_player_card_id", decimal(st.intAt(0))}, {"f_system_card_id", decimal(st.intAt(1))}};
}

json SqlMan::getMasterCard() { return masterCard(Team::Pve); }
json SqlMan::getPvpMasterCard() { return masterCard(Team::Pvp); }

json SqlMan::slaveCards(Team team) {
    json members = json::array();
    Query query(*this);
    if (!query) return members;
    // OFFSET 1 passes over the master, which leaves up to four more places.
    CipherStatement st =
        query.prepare(fmt::format("SELECT f_player_card_id,f_system_card_id FROM {} ORDER BY f_id LIMIT 4 OFFSET 1",
                                  teamTable(team == Team::Pvp)));
    while (st.step()) {
        const int playerCardId = st.intAt(0);
        // Places without a player card are dropped, so an index in the result does not tell the
        // place: ids 5, 0, 7, 8 give three members.
        if (playerCardId == 0) continue;
        members.push_back({{"f_player_card_id", decimal(playerCardId)}, {"f_system_card_id", decimal(st.intAt(1))}});
    }
    return members;
}

json SqlMan::getSlaveCard() { return slaveCards(Team::Pve); }
json SqlMan::getPvpSlaveCard() { return slaveCards(Team::Pvp); }

json SqlMan::teamWithCards(Team team) {
    const char* table = teamTable(team == Team::Pvp);
    // Both tables have an f_id, and in a row dictionary the later column wins, so f_id is the
    // card's and not the team place. The LEFT JOIN keeps a place whose card is unknown; its card
    // columns, f_id among them, then read "".
    return myDBGetMoreRowsBySQL(
        fmt::format("SELECT * FROM {0} LEFT JOIN t_card ON {0}.f_system_card_id = t_card.f_id ORDER BY {0}.f_order ASC "
                    "LIMIT 5 OFFSET 0",
                    table));
}

json SqlMan::getPveTeam() { return teamWithCards(Team::Pve); }
json SqlMan::getPvpTeam() { return teamWithCards(Team::Pvp); }

int SqlMan::figureAtLevel(int base, int ratioA, int ratioB, int level) {
    // Base 100, ratios 2 and 3 at level 10 give 100 + 10 * 2 * 3 = 160. Floats keep the product
    // from overflowing an int, but they hold whole numbers exactly only up to 16777216, so larger
    // figures may be rounded.
    const float figure =
        static_cast<float>(base) + static_cast<float>(level) * static_cast<float>(ratioA) * static_cast<float>(ratioB);
    // Cut toward zero; a figure beyond 32 bits stays at the limit.
    return ztTruncatedInt(figure);
}

json SqlMan::getTeamCount(int teamType) {
    Query query(*this);
    if (!query) return json::object();
    // A teamType of 1 means the PvP team; any other value reads the PvE team.
    CipherStatement rows = query.prepare(fmt::format(
        "SELECT f_player_card_id,f_system_card_id,f_level FROM {} ORDER BY f_order ASC", teamTable(teamType == 1)));
    CipherStatement card =
        query.prepare("SELECT f_need_lp,f_ap_base,f_ap_ratio_a,f_ap_ratio_b FROM t_card WHERE f_id=?");
    // A single figure fits 32 bits but a sum may not, so the sums are 64-bit and are brought into
    // the int range at the end.
    std::int64_t totalLP = 0, totalAP = 0;
    while (rows.step()) {
        const int playerCardId = rows.intAt(0);
        const int systemCardId = rows.intAt(1);
        // A place is passed over only when both ids are empty; one with a system card but no
        // player card still counts.
        if (playerCardId <= 0 && systemCardId < 1) continue;
        // The statement is prepared once and run for each place. SQLite refuses new bindings on a
        // statement that has been stepped and not reset, so this has to come before bind.
        card.reset();
        card.bind(1, systemCardId);
        card.step();  // no such card: every figure reads 0
        totalLP += card.intAt(0);
        totalAP += figureAtLevel(card.intAt(1), card.intAt(2), card.intAt(3), rows.intAt(2));
    }
    return json{{"f_totalLP", decimal(ztSaturatedInt(totalLP))}, {"f_totalAP", decimal(ztSaturatedInt(totalAP))}};
}

void SqlMan::setTeamColumnForCard(const char* column, int playerCardId, int value) {
    Query query(*this);
    if (!query) return;
    // Both teams in one transaction: a card that sits in both never shows two levels.
    query.transaction([&] {
        for (const bool pvp : {false, true}) {
            const char* table = teamTable(pvp);
            // The matching places are collected first, and the SELECT ends with the inner block,
            // so no row is changed while the table is still being read.
            std::vector<int> places;
            {
                CipherStatement rows = query.prepare(
                    fmt::format("SELECT f_id,f_player_card_id,f_system_card_id FROM {} ORDER BY f_order ASC", table));
                while (rows.step()) {
                    // A place counts when it holds this player card and has a system card. Every
                    // match is kept, should the card sit in more than one place.
                    if (rows.intAt(1) == playerCardId && rows.intAt(2) > 0) places.push_back(rows.intAt(0));
                }
            }
            // `column` is f_level or f_system_card_id, fixed by the two callers.
            CipherStatement update = query.prepare(fmt::format("UPDATE {} SET {}=? WHERE f_id=?", table, column));
            for (const int place : places) {
                update.reset();
                // One failed update undoes the changes to both teams. A card that is in neither
                // team runs no update at all.
                if (!update.bind(1, value).bind(2, place).execute()) return false;
            }
        }
        return true;
    });
}

// The new level is read from f_card_level, not from f_level, which is the name of the team column
// it goes into.
void SqlMan::setTeamForLevelUp(const json& card) {
    setTeamColumnForCard("f_level", entryInt(card, "f_player_card_id"), entryInt(card, "f_card_level"));
}

// The player card id finds the places and stays as it is; only the system card it points to
// changes.
void SqlMan::setTeamForEvolve(const json& card) {
    setTeamColumnForCard("f_system_card_id", entryInt(card, "f_player_card_id"), entryInt(card, "f_system_card_id"));
}

json SqlMan::getFightTeamData(const json& list) {
    json rows = json::array();
    Query query(*this);
    if (!query || !list.is_array()) return rows;
    for (const json& entry : list) {
        // One row for each entry, in list order, so result and list can be matched by index. A
        // repeated card is read again, and an unknown one gives a row whose columns are all "".
        rows.push_back(query.row("SELECT * FROM t_card WHERE f_id=?", {entryInt(entry, "f_system_card_id")}));
    }
    return rows;
}
