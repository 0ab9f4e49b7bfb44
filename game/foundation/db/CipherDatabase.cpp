#include "game/foundation/db/CipherDatabase.h"

#include <sqlcipher/sqlite3.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/log/Log.h"

using platform::log::gameLog;

namespace {

// The version-2 file format: SQLCipher 3 reads it with these settings after the key.
constexpr const char* kVersion2Settings =
    "PRAGMA kdf_iter = 4000; PRAGMA cipher_page_size = 1024; PRAGMA cipher_use_hmac = ON;";

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;   // no overlong forms
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// The text as it is when it is UTF-8; else with U+FFFD for every bad byte, so
// that a record never holds text that JSON writers refuse.
std::string validUTF8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t n = utf8SequenceLength(bytes, i);
        if (n == 0) break;
        i += n;
    }
    if (i == bytes.size()) return std::string(bytes);
    std::string out(bytes.substr(0, i));
    while (i < bytes.size()) {
        const std::size_t n = utf8SequenceLength(bytes, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Column bytes read as a C string: up to the first NUL, never beyond their length.
std::string textUpToNul(const char* bytes, int length) {
    if (!bytes || length <= 0) return {};
    const auto size = static_cast<std::size_t>(length);
    const void* nul = std::memchr(bytes, 0, size);
    return validUTF8(
        std::string_view(bytes, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) : size));
}

bool isWord(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(word[i])) != upper[i]) return false;
    }
    return true;
}

// A short name of a statement for the log: its words up to its first table
// ("SELECT f_exp FROM t_book_exp", "UPDATE t_user", "INSERT INTO t_player"),
// a long column list shortened to "…". Nothing from the first quote on is
// kept, so that a value written into the text as a literal never reaches the
// log; values bound as parameters are not in the text at all.
std::string statementName(std::string_view sql) {
    constexpr std::size_t kLongest = 64;
    sql = sql.substr(0, sql.find_first_of("'\"`"));
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < sql.size();) {
        std::size_t end = i;
        while (end < sql.size() && !std::isspace(static_cast<unsigned char>(sql[end]))) ++end;
        if (end > i) words.push_back(sql.substr(i, end - i));
        i = end + 1;
    }
    const auto join = [&](std::size_t from, std::size_t to) {
        std::string text;
        for (std::size_t i = from; i < to; ++i) text += (text.empty() ? "" : " ") + std::string(words[i]);
        return text;
    };
    // The table: the word after the first FROM, INTO, UPDATE or TABLE (IF NOT EXISTS skipped).
    std::size_t keyword = 0;
    while (keyword < words.size() && !isWord(words[keyword], "FROM") && !isWord(words[keyword], "INTO") &&
           !isWord(words[keyword], "UPDATE") && !isWord(words[keyword], "TABLE")) {
        ++keyword;
    }
    std::size_t table = keyword + 1;
    while (table < words.size() &&
           (isWord(words[table], "IF") || isWord(words[table], "NOT") || isWord(words[table], "EXISTS"))) {
        ++table;
    }
    std::string name;
    if (table < words.size()) {
        words[table] = words[table].substr(0, words[table].find('('));
        name = join(0, table + 1);
        if (name.size() > kLongest && keyword > 0) name = std::string(words[0]) + " … " + join(keyword, table + 1);
    } else {
        name = join(0, words.size());
    }
    if (name.size() <= kLongest) return name;
    // Whole characters only: the cut goes before a UTF-8 continuation byte.
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "…";
}

// A failed call on the connection, in the log: the file, the statement's name
// and SQLCipher's own words. Called right after the failure, before anything
// else runs on the connection and replaces its error.
void logFailure(const CipherDatabase& database, std::string_view sql, const char* what) {
    sqlite3* db = database.handle();
    gameLog.error("{}: {} {}: {} (code {})", database.path().string(), statementName(sql), what,
                  db ? sqlite3_errmsg(db) : "no connection", db ? sqlite3_extended_errcode(db) : 0);
}

// Whether a failure with this code tells of the file's damage rather than of
// the statement: a page that fails its HMAC check reads as zeros, which the
// tree then finds malformed (SQLITE_CORRUPT, as does a cut-off file); a file
// that is no database under the passphrase is SQLITE_NOTADB.
bool isDamage(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Whether a failure with this code is a write the disk had no room for. The
// system's VFS answers ENOSPC on a write, and a write cut short, with
// SQLITE_FULL. Elsewhere the system's words do not reach us reliably (a
// journal that cannot be made for want of inodes comes back as
// SQLITE_CANTOPEN with errno overwritten meanwhile), so only this code counts.
bool isDiskFull(int code) { return (code & 0xFF) == SQLITE_FULL; }

}  // namespace

// --- CipherDatabase ---

CipherDatabase::CipherDatabase(PathSource path, KeySource key)
    : pathSource_(std::move(path)), keySource_(std::move(key)) {}

CipherDatabase::~CipherDatabase() { close(true); }

std::filesystem::path CipherDatabase::path() const { return pathSource_ ? pathSource_() : std::filesystem::path(); }

bool CipherDatabase::open() {
    if (db_) return isOpen();
    opened_ = false;
    const std::filesystem::path file = path();
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        gameLog.debug("{}: no database file", file.string());
        return false;
    }
    // Read-write without the create flag: a file removed since the check is not made anew.
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        gameLog.error("{}: does not open: {} (code {})", file.string(), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc),
                      db ? sqlite3_extended_errcode(db) : rc);
        sqlite3_close_v2(db);  // an open that failed still hands out a handle to release
        return false;
    }
    // The key itself is never logged: only SQLCipher's words when it is refused.
    const std::string key = keySource_ ? keySource_() : std::string();
    if (sqlite3_key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK ||
        sqlite3_exec(db, kVersion2Settings, nullptr, nullptr, nullptr) != SQLITE_OK) {
        gameLog.error("{}: the cipher settings are refused: {} (code {})", file.string(), sqlite3_errmsg(db),
                      sqlite3_extended_errcode(db));
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    opened_ = true;
    ++openCount_;
    gameLog.debug("{}: opened (open {})", file.string(), openCount_);
    return true;
}

bool CipherDatabase::lastFailureRefusedWrite() const {
    // A read-only file or folder (the file opens read-only, or its journal
    // cannot be made beside it), or a write the system does not permit.
    const int primary = lastFailure_ & 0xFF;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

bool CipherDatabase::lastFailureDiskFull() const { return isDiskFull(lastFailure_); }

void CipherDatabase::failed(std::string_view sql, const char* what) {
    lastFailure_ = db_ ? sqlite3_extended_errcode(db_) : SQLITE_ERROR;
    logFailure(*this, sql, what);
    if (!db_) return;
    if (isDiskFull(lastFailure_) && fullDiskHandler_) {
        // A copy: the handler may set another one.
        const FullDiskHandler handler = fullDiskHandler_;
        handler();
        return;
    }
    if (!damageHandler_ || !isDamage(lastFailure_)) return;
    const std::string reason = fmt::format("{} (code {})", sqlite3_errmsg(db_), lastFailure_);
    const DamageHandler handler = damageHandler_;
    handler(reason);
}

std::string CipherDatabase::checkPages(PageCheck check) const {
    const std::filesystem::path file = path();
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return "the file is missing";
    // A connection of its own: this object's connection, its statements and its
    // damage handler are not touched by what the check finds.
    CipherDatabase probe(pathSource_, keySource_);
    if (!probe.open()) return "the file does not open";
    std::string problem;
    {
        CipherStatement st(probe, check == PageCheck::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check");
        const auto words = [&probe] { return std::string(sqlite3_errmsg(probe.handle())); };
        if (!st.isReady()) {
            problem = "the file does not read: " + words();
        } else if (!st.step()) {
            problem = "the page check did not run: " + words();
        } else if (st.textAt(0) != "ok") {
            // The report's first line ("*** in database main ***") says nothing: the next one does.
            std::string report = st.textAt(0);
            const std::size_t line = report.find('\n');
            if (report.starts_with("***") && line != std::string::npos) report.erase(0, line + 1);
            problem = "the page check failed: " + report.substr(0, report.find('\n'));
        }
    }
    probe.close(true);
    return problem;
}

void CipherDatabase::close(bool force) {
    if (!db_) return;
    if (!force && sqlite3_errcode(db_) == SQLITE_OK) return;
    if (!force) gameLog.debug("{}: closed after a failed call", path().string());
    finalizeCachedStatements();
    // close_v2 lets a statement that is still alive finish first instead of failing the close.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3_stmt* CipherDatabase::takeCachedStatement(const std::string& sql) {
    const auto found = statementCache_.find(sql);
    if (found == statementCache_.end()) return nullptr;
    sqlite3_stmt* stmt = found->second;
    statementCache_.erase(found);
    return stmt;
}

void CipherDatabase::giveBackStatement(sqlite3_stmt* stmt, std::string sql) {
    // A statement whose run failed is finalised, so that the error it left on the
    // connection stays there for close(false) to see.
    const bool reusable = db_ && sqlite3_db_handle(stmt) == db_ && sqlite3_reset(stmt) == SQLITE_OK &&
                          statementCache_.size() < kStatementCacheLimit && !statementCache_.contains(sql);
    if (!reusable) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_clear_bindings(stmt);
    statementCache_.emplace(std::move(sql), stmt);
}

void CipherDatabase::finalizeCachedStatements() {
    for (auto& [sql, stmt] : statementCache_) sqlite3_finalize(stmt);
    statementCache_.clear();
}

// --- CipherStatement ---

CipherStatement::CipherStatement(CipherDatabase& database, std::string_view sql) {
    sqlite3* db = database.handle();
    if (!db || !database.isOpen()) return;
    database_ = &database;
    sql_ = std::string(sql);
    stmt_ = database.takeCachedStatement(sql_);
    if (stmt_) return;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        database.failed(sql, "does not prepare");
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

CipherStatement::~CipherStatement() { finalize(); }

CipherStatement::CipherStatement(CipherStatement&& other) noexcept
    : database_(std::exchange(other.database_, nullptr)),
      sql_(std::move(other.sql_)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      hasRow_(std::exchange(other.hasRow_, false)) {}

CipherStatement& CipherStatement::operator=(CipherStatement&& other) noexcept {
    if (this != &other) {
        finalize();
        database_ = std::exchange(other.database_, nullptr);
        sql_ = std::move(other.sql_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        hasRow_ = std::exchange(other.hasRow_, false);
    }
    return *this;
}

void CipherStatement::finalize() {
    if (stmt_) {
        if (database_) {
            database_->giveBackStatement(stmt_, std::move(sql_));
        } else {
            sqlite3_finalize(stmt_);
        }
    }
    stmt_ = nullptr;
    database_ = nullptr;
    hasRow_ = false;
}

CipherStatement& CipherStatement::bind(int index, int value) {
    if (stmt_) sqlite3_bind_int(stmt_, index, value);
    return *this;
}

CipherStatement& CipherStatement::bind(int index, std::string_view text) {
    if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

CipherStatement& CipherStatement::bindInt64(int index, std::int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

CipherStatement& CipherStatement::bindValues(std::initializer_list<SqlValue> values) {
    int index = 1;
    for (const SqlValue& v : values) {
        if (const int* i = std::get_if<int>(&v.value)) {
            bind(index, *i);
        } else {
            bind(index, std::get<std::string>(v.value));
        }
        ++index;
    }
    return *this;
}

CipherStatement& CipherStatement::bindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

bool CipherStatement::step() {
    const int rc = stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
    if (stmt_ && database_ && rc != SQLITE_ROW && rc != SQLITE_DONE) database_->failed(sql_, "failed");
    hasRow_ = rc == SQLITE_ROW;
    return hasRow_;
}

bool CipherStatement::execute() {
    if (!stmt_) return false;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    hasRow_ = false;
    if (database_ && rc != SQLITE_DONE) database_->failed(sql_, "failed");
    return rc == SQLITE_DONE;
}

void CipherStatement::reset() {
    if (stmt_) sqlite3_reset(stmt_);
    hasRow_ = false;
}

int CipherStatement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string CipherStatement::columnName(int column) const {
    const char* name = stmt_ ? sqlite3_column_name(stmt_, column) : nullptr;
    return name ? std::string(name) : std::string();
}

std::string CipherStatement::stringAt(int column) const {
    if (!hasRow_) return {};
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            // The low 32 bits, as the device's 32-bit reading gives them.
            return fmt::format(
                "{}", static_cast<std::int32_t>(static_cast<std::uint32_t>(sqlite3_column_int64(stmt_, column))));
        case SQLITE_FLOAT:
            return fmt::format("{:f}", static_cast<double>(static_cast<float>(sqlite3_column_double(stmt_, column))));
        case SQLITE_TEXT:
            return textAt(column);
        case SQLITE_BLOB:
            return textUpToNul(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                               sqlite3_column_bytes(stmt_, column));
        default:
            return {};
    }
}

nlohmann::json CipherStatement::rowDictionary() const {
    nlohmann::json row = nlohmann::json::object();
    const int count = columnCount();
    for (int i = 0; i < count; ++i) row[columnName(i)] = stringAt(i);
    return row;
}

int CipherStatement::intAt(int column) const {
    return hasRow_ ? static_cast<int>(static_cast<std::uint32_t>(sqlite3_column_int64(stmt_, column))) : 0;
}

std::int64_t CipherStatement::int64At(int column) const { return hasRow_ ? sqlite3_column_int64(stmt_, column) : 0; }

std::string CipherStatement::textAt(int column) const {
    if (!hasRow_) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return textUpToNul(text, sqlite3_column_bytes(stmt_, column));
}

std::string CipherStatement::realTextAt(int column) const {
    return fmt::format("{:f}", hasRow_ ? sqlite3_column_double(stmt_, column) : 0.0);
}

// --- CipherQuery ---

CipherTransaction::CipherTransaction(CipherDatabase& database) : database_(database) {
    if (!database_.isOpen()) return;
    open_ = sqlite3_exec(database_.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!open_) database_.failed("BEGIN IMMEDIATE", "failed");
}

CipherTransaction::~CipherTransaction() {
    if (open_) end("ROLLBACK");
}

void CipherTransaction::end(const char* sql) {
    open_ = false;
    // A statement that failed for want of space (or an I/O error) may have
    // rolled the transaction back already: a second rollback would fail and
    // put its own error in the place of the one the write met.
    if (sqlite3_get_autocommit(database_.handle())) return;
    if (sqlite3_exec(database_.handle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        database_.failed(sql, "failed");
    }
}

bool CipherTransaction::commit() {
    if (!open_) return false;
    if (sqlite3_exec(database_.handle(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        open_ = false;
        return true;
    }
    database_.failed("COMMIT", "failed");
    // A commit that failed (a full disk) may leave the transaction open: it is undone.
    end("ROLLBACK");
    return false;
}

CipherQuery::CipherQuery(CipherDatabase& database) : database_(database) {
    database_.lastFailure_ = SQLITE_OK;
    database_.open();
}

CipherQuery::~CipherQuery() { database_.close(false); }

nlohmann::json CipherQuery::row(std::string_view sql, std::initializer_list<SqlValue> values) {
    if (!*this) return nlohmann::json::object();
    CipherStatement st = prepare(sql);
    st.bindValues(values);
    st.step();  // not inspected: without a row every column reads ""
    return st.rowDictionary();
}

nlohmann::json CipherQuery::rows(std::string_view sql, std::initializer_list<SqlValue> values) {
    nlohmann::json result = nlohmann::json::array();
    if (!*this) return result;
    CipherStatement st = prepare(sql);
    st.bindValues(values);
    while (st.step()) result.push_back(st.rowDictionary());
    return result;
}
