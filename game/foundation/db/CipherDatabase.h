#pragma once
// One encrypted database file of the game (SQLCipher, version-2 file format)
// and the connection rules that the game database and the user database share:
//
// - open() opens the file on the first query and keeps the connection; it never
//   creates a missing file, and it applies the passphrase and the version-2
//   cipher settings right after opening;
// - close(false), called at the end of every query, closes the connection only
//   when the last call on it failed; close(true) closes it in any case (before
//   the file is replaced, at destruction);
// - the next open() after a close opens the file again, so a replaced file or a
//   connection that failed (wrong passphrase, damaged file) is tried afresh.
//
// A wrong passphrase or a file that is not a database opens without complaint
// and shows up at the first statement, which fails to prepare.
//
// Every failure is logged (the game logger, error level) with the file's path,
// a short name of the statement (its words up to its table) and SQLCipher's
// error text, so that a damaged file ("file is encrypted or is not a
// database", "database disk image is malformed") can be told from an empty
// one. Neither the passphrase nor any bound value is ever logged.
//
// A failure that tells of the file's damage (SQLITE_CORRUPT: a page that fails
// the cipher's HMAC check, a cut-off file, a broken tree; SQLITE_NOTADB: a file
// that is no database under the passphrase) also goes to the damage handler,
// when one is set; a write that the disk has no room for (SQLITE_FULL) goes to
// the full-disk handler instead. Such a write changes nothing: SQLite undoes
// the statement, and a CipherTransaction the whole write. checkPages reads
// every page of the file on a connection of its own, for a check before the
// file is trusted.
//
// CipherStatement runs one statement on the connection: prepared from fixed
// text, values bound as parameters, rows read either with the generic string
// conversion (rowDictionary, stringAt) or typed (intAt, textAt, realTextAt).
// CipherQuery brackets one query with those rules, and runs the two generic
// row readers. Main thread only; one object per file.
//
// Prepared statements are kept on the connection for reuse: a statement that
// ends without an error goes back, reset and with its bindings cleared, to a
// small cache keyed by its text, and the next statement of the same text takes
// it instead of preparing anew. The cache is finalised before the connection
// closes, so closing and the error rules above are unchanged.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// How closely checkPages looks at a file. Quick reads every page (each under
// the cipher's HMAC check) and walks every table and index tree (PRAGMA
// quick_check: time in proportion to the file's size); Full also checks that
// every index matches its table (PRAGMA integrity_check, about twice as long).
enum class PageCheck { Quick, Full };

class CipherDatabase {
public:
    // Answers the file's path or the passphrase; asked at every open, so that a
    // changed data folder or settings take effect at the next open.
    using PathSource = std::function<std::filesystem::path()>;
    using KeySource = std::function<std::string()>;

    CipherDatabase() = default;
    CipherDatabase(PathSource path, KeySource key);
    // Closes the connection (forced).
    ~CipherDatabase();
    CipherDatabase(const CipherDatabase&) = delete;
    CipherDatabase& operator=(const CipherDatabase&) = delete;

    void setPathSource(PathSource path) { pathSource_ = std::move(path); }
    void setKeySource(KeySource key) { keySource_ = std::move(key); }
    std::filesystem::path path() const;

    // Opens the file unless a connection is held. Answers isOpen().
    bool open();
    // Closes the connection when forced, or when the last call on it failed.
    void close(bool force);
    // True while a connection is held that opened the file and took the passphrase.
    bool isOpen() const { return db_ != nullptr && opened_; }
    // How many times this object has opened the file (the connection is meant to
    // stay open between queries; tests count the opens).
    int openCount() const { return openCount_; }
    // The connection, or null while closed.
    sqlite3* handle() const { return db_; }

    // Whether the last call that failed on the connection since the current
    // query began (kept after the failed connection is closed) was a write the
    // file or its folder did not take: the file opened read-only, its journal
    // could not be made beside it, or the system did not permit the write. A
    // data folder that can no longer be written, not a damaged file.
    bool lastFailureRefusedWrite() const;
    // Whether that failure was a write the disk had no room for: SQLITE_FULL,
    // which the system's "no space left on device" and a short write come to.
    // The file is as it was before the write. (A file grown past the process's
    // size limit is an I/O error, EFBIG, and no full disk.)
    bool lastFailureDiskFull() const;

    // Called with SQLCipher's words after a failed call on this connection
    // that tells of a damaged file (see above); the call's result is the
    // empty one all the same. Null: nobody is told.
    using DamageHandler = std::function<void(const std::string& reason)>;
    void setDamageHandler(DamageHandler handler) { damageHandler_ = std::move(handler); }
    // Called after a failed call on this connection that the disk had no room
    // for (lastFailureDiskFull); the call fails all the same. Null: nobody is told.
    using FullDiskHandler = std::function<void()>;
    void setFullDiskHandler(FullDiskHandler handler) { fullDiskHandler_ = std::move(handler); }

    // Checks the file on a connection of its own, opened and closed here, with
    // this object's file and passphrase (its own connection and damage handler
    // are left alone): "" when the file opens with the passphrase and every
    // page passes the check; otherwise why not ("the file is missing" when no
    // file is there). The reason holds SQLCipher's words, never the passphrase.
    std::string checkPages(PageCheck check) const;

    // Most statements the cache keeps; more are finalised when they end.
    static constexpr std::size_t kStatementCacheLimit = 64;
    std::size_t cachedStatementCount() const { return statementCache_.size(); }

private:
    friend class CipherStatement;
    friend class CipherQuery;
    friend class CipherTransaction;
    // Keeps the failure's code, logs the failed call of `sql` on the
    // connection and tells the damage handler when the failure is the file's
    // damage, the full-disk handler when the disk took no more. Called right
    // after the failure, before anything else runs on the connection.
    void failed(std::string_view sql, const char* what);
    // A cached statement of that text on the open connection, taken out of the
    // cache (null when there is none).
    sqlite3_stmt* takeCachedStatement(const std::string& sql);
    // Gives a finished statement back: cached when it belongs to the open
    // connection, reset cleanly and there is room; finalised otherwise.
    void giveBackStatement(sqlite3_stmt* stmt, std::string sql);
    void finalizeCachedStatements();

    PathSource pathSource_;
    KeySource keySource_;
    sqlite3* db_ = nullptr;
    bool opened_ = false;
    int openCount_ = 0;
    int lastFailure_ = 0;  // extended code of the query's last failed call; 0: none
    DamageHandler damageHandler_;
    FullDiskHandler fullDiskHandler_;
    std::unordered_map<std::string, sqlite3_stmt*> statementCache_;
};

// A value bound to a statement parameter: an integer or UTF-8 text.
struct SqlValue {
    SqlValue(int v) : value(v) {}                     // NOLINT: implicit, so that {level, "name"} lists read naturally
    SqlValue(std::string v) : value(std::move(v)) {}  // NOLINT
    SqlValue(std::string_view v) : value(std::string(v)) {}  // NOLINT
    SqlValue(const char* v) : value(std::string(v)) {}       // NOLINT
    std::variant<int, std::string> value;
};

class CipherStatement {
public:
    // Prepares `sql` on the database's connection. When the database is not open
    // or the text does not prepare (wrong passphrase, unknown table), the
    // statement is not ready: binds do nothing, step() answers false, reads
    // answer 0 or "". The database must outlive the statement, and the statement
    // is finalised before the query that made it ends.
    CipherStatement(CipherDatabase& database, std::string_view sql);
    ~CipherStatement();
    CipherStatement(CipherStatement&& other) noexcept;
    CipherStatement& operator=(CipherStatement&& other) noexcept;
    CipherStatement(const CipherStatement&) = delete;
    CipherStatement& operator=(const CipherStatement&) = delete;

    bool isReady() const { return stmt_ != nullptr; }

    // Binds parameter `index` (from 1) as an integer or as UTF-8 text.
    CipherStatement& bind(int index, int value);
    CipherStatement& bind(int index, std::string_view text);
    CipherStatement& bindInt64(int index, std::int64_t value);
    CipherStatement& bindNull(int index);
    // Binds the values to the parameters 1, 2, ... in order.
    CipherStatement& bindValues(std::initializer_list<SqlValue> values);

    // Steps once: true when a row is ready to read.
    bool step();
    // Steps to the end: true when the statement ran to completion.
    bool execute();
    // Back to the start with the same bindings, for the next run.
    void reset();
    // Finalises now (the destructor does it otherwise).
    void finalize();

    int columnCount() const;
    std::string columnName(int column) const;

    // The generic conversion of both row readers: INTEGER as the low 32 bits in
    // decimal, REAL rounded to single precision with six decimals, TEXT as it
    // is, BLOB up to its first NUL, NULL as "". Text that is not valid UTF-8 has
    // U+FFFD in place of the bad bytes.
    std::string stringAt(int column) const;
    // The current row as a dictionary of column name to stringAt(); a later
    // column replaces an earlier one of the same name. Without a current row
    // every column reads "".
    nlohmann::json rowDictionary() const;

    // Typed reads: the 32-bit integer value; the text ("" for NULL); the double
    // value printed with six decimals.
    int intAt(int column) const;
    std::int64_t int64At(int column) const;
    std::string textAt(int column) const;
    std::string realTextAt(int column) const;

private:
    CipherDatabase* database_ = nullptr;
    std::string sql_;
    sqlite3_stmt* stmt_ = nullptr;
    bool hasRow_ = false;
};

// One write that replaces a row or a table as a whole, or changes more than
// one: "BEGIN IMMEDIATE" when made, "COMMIT" by commit(), and "ROLLBACK" when
// it goes uncommitted (or the commit fails), so that a statement that fails
// half-way leaves everything as it was before. A failure that SQLite answers
// by rolling the transaction back itself (a full disk, an I/O error) is not
// rolled back twice, so the failure's code stays the one the write met. Made
// inside a CipherQuery, after it; the statements of the write are finished
// before commit().
class CipherTransaction {
public:
    explicit CipherTransaction(CipherDatabase& database);
    ~CipherTransaction();
    CipherTransaction(const CipherTransaction&) = delete;
    CipherTransaction& operator=(const CipherTransaction&) = delete;

    // False when the transaction could not begin (the database is not open).
    bool isOpen() const { return open_; }
    // True when the writes are in the file.
    bool commit();

private:
    void end(const char* sql);

    CipherDatabase& database_;
    bool open_ = false;
};

// One query on a database: opens it when made (when it is not open already),
// and when it goes closes the connection if the query left an error on it.
// Statements made through it are declared after it, so that they are
// finalised before it closes anything.
class CipherQuery {
public:
    explicit CipherQuery(CipherDatabase& database);
    ~CipherQuery();
    CipherQuery(const CipherQuery&) = delete;
    CipherQuery& operator=(const CipherQuery&) = delete;

    // False when the database could not be opened: the query then answers its
    // empty result at once.
    explicit operator bool() const { return database_.isOpen(); }
    CipherStatement prepare(std::string_view sql) { return CipherStatement(database_, sql); }
    // Runs `writes` in one transaction: kept when it answers true, rolled back
    // whole when it answers false or throws. Answers whether it was kept.
    template <typename Writes>
    bool transaction(Writes&& writes) {
        CipherTransaction transaction(database_);
        if (!transaction.isOpen()) return false;
        if (!writes()) return false;
        return transaction.commit();
    }

    // The one-row reader: the first result row as column name -> string (every
    // result column "" when there is no row); an empty dictionary when the
    // database is not open.
    nlohmann::json row(std::string_view sql, std::initializer_list<SqlValue> values = {});
    // The many-row reader: every result row, in result order (empty when none).
    nlohmann::json rows(std::string_view sql, std::initializer_list<SqlValue> values = {});

private:
    CipherDatabase& database_;
};
