/*
 * Runs a folder of SQL files into a new encrypted SQLite file and can then fill in image
 * checksums. buildDatabase collects the sources and picks a temporary name, writeDatabase does
 * everything between opening and closing the connection, and the finished file is renamed over the
 * output. Inside writeDatabase the order is fixed: key, cipher settings, BEGIN, the SQL files, the
 * checksums, COMMIT. A failure at one step skips the rest, and the temporary file is removed.
 */
#include "tools/assetgen/DatabaseBuilder.h"
#include "tools/assetgen/GeneratorFiles.h"

#include <sqlcipher/sqlite3.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace assetgen {

namespace {

// The version-2 file format: what the game applies right after the key.
constexpr const char* kVersion2Settings =
    "PRAGMA kdf_iter = 4000; PRAGMA cipher_page_size = 1024; PRAGMA cipher_use_hmac = ON;";

bool readFile(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return static_cast<bool>(in) || in.eof();
}


// Runs SQL text on the connection; on failure says which file and why.
bool run(sqlite3* db, const std::string& sql, const std::string& where, std::string* error) {
    char* message = nullptr;
    // sqlite3_exec stops at the first statement that fails. The message it allocates must be
    // released with sqlite3_free, which accepts null.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    say(error, where + ": " + (message ? message : sqlite3_errmsg(db)));
    sqlite3_free(message);
    return false;
}

// Names cannot be bound as parameters, so they go into the SQL as quoted identifiers with inner
// quotes doubled: a"b becomes "a""b".
std::string quotedName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The values of one result column of every row of a query, as text.
bool columnTexts(sqlite3* db, const std::string& sql, std::vector<std::string>& values, int column,
                 std::string* error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        say(error, sql + ": " + sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // The pointer is valid only until the next step, so the text is copied at once. NULL
        // becomes an empty string.
        const unsigned char* text = sqlite3_column_text(st, column);
        values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        say(error, sql + ": " + sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// Fills every "<x>_md5" column from the checksum of its row's "<x>_img" path.
bool fillArtChecksums(sqlite3* db, const std::map<std::string, std::string>& sums, std::string* error) {
    std::vector<std::string> tables;
    const char* const tableList =
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name";
    // columnTexts finalizes its statement before it returns, so no query is still open on a table
    // when the updates below change it.
    if (!columnTexts(db, tableList, tables, 0, error)) return false;
    for (const std::string& table : tables) {
        std::vector<std::string> columns;
        if (!columnTexts(db, "PRAGMA table_info(" + quotedName(table) + ")", columns, 1, error)) return false;
        for (const std::string& column : columns) {
            // The length test keeps the subtraction from wrapping and skips a column called just
            // "_img". For "icon_img" the comparison starts at 4, and the partner is "icon_md5".
            if (column.size() <= 4 || column.compare(column.size() - 4, 4, "_img") != 0) continue;
            const std::string md5Column = column.substr(0, column.size() - 4) + "_md5";
            if (std::find(columns.begin(), columns.end(), md5Column) == columns.end()) continue;

            // NULL <> '' is not true, so the query drops NULL as well as empty paths, and those
            // rows keep the "_md5" value the SQL files gave them. DISTINCT leaves one update per
            // path, which covers all rows sharing it.
            std::vector<std::string> paths;
            if (!columnTexts(db,
                             "SELECT DISTINCT " + quotedName(column) + " FROM " + quotedName(table) + " WHERE " +
                                 quotedName(column) + " <> ''",
                             paths, 0, error))
                return false;
            const std::string update = "UPDATE " + quotedName(table) + " SET " + quotedName(md5Column) +
                                       " = ?1 WHERE " + quotedName(column) + " = ?2";
            for (const std::string& path : paths) {
                const auto sum = sums.find(path);
                // An empty sum means artChecksums could not make that picture.
                if (sum == sums.end() || sum->second.empty()) {
                    say(error, table + "." + column + ": \"" + path + "\" is not in the art manifest");
                    return false;
                }
                sqlite3_stmt* st = nullptr;
                bool ok = sqlite3_prepare_v2(db, update.c_str(), -1, &st, nullptr) == SQLITE_OK &&
                          sqlite3_bind_text(st, 1, sum->second.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                          sqlite3_bind_text(st, 2, path.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                          sqlite3_step(st) == SQLITE_DONE;
                if (!ok) say(error, table + "." + md5Column + ": " + sqlite3_errmsg(db));
                sqlite3_finalize(st);
                if (!ok) return false;
            }
        }
    }
    return true;
}

// Writes the database into `file`, which does not exist yet.
bool writeDatabase(const std::filesystem::path& file, const std::vector<std::filesystem::path>& sources,
                   const std::string& key, const std::map<std::string, std::string>* artChecksums,
                   std::string* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        say(error, file.string() + ": " + (db ? sqlite3_errmsg(db) : "cannot open"));
        sqlite3_close(db);
        return false;
    }
    // The key has to come first and the settings right after it, since SQLCipher needs both when
    // the file's pages are first read or written. BEGIN alone does not touch the file yet.
    bool ok = sqlite3_key(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK;
    if (!ok) say(error, file.string() + ": the cipher refused the key");
    ok = ok && run(db, kVersion2Settings, file.string(), error);
    // One transaction spans all sources, so they must hold no BEGIN or COMMIT of their own: SQLite
    // refuses a nested BEGIN, and after an early COMMIT the last one finds no transaction.
    ok = ok && run(db, "BEGIN", file.string(), error);
    for (const std::filesystem::path& source : sources) {
        if (!ok) break;
        std::string sql;
        if (!readFile(source, sql)) {
            say(error, source.string() + ": cannot read");
            ok = false;
            break;
        }
        ok = run(db, sql, source.string(), error);
    }
    if (ok && artChecksums) ok = fillArtChecksums(db, *artChecksums, error);
    ok = ok && run(db, "COMMIT", file.string(), error);
    // After a failure the transaction is still open, and closing rolls it back. A close error is
    // reported only when nothing failed earlier, so the first reason is kept.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        say(error, file.string() + ": cannot close");
        ok = false;
    }
    return ok;
}

}  // namespace

std::vector<std::filesystem::path> sqlFilesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A missing folder raises no exception but gives an empty list, which buildDatabase reports.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".sql" && it->is_regular_file(ec)) files.push_back(it->path());
    }
    // Order matters when a file uses tables made by an earlier one. Names compare as text, so
    // "10.sql" runs before "2.sql" and numbered files need leading zeros.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

bool readKeyFromSettings(const std::filesystem::path& settingsFile, std::string& key, std::string* error) {
    std::string text;
    if (!readFile(settingsFile, text)) {
        say(error, settingsFile.string() + ": cannot read the settings");
        return false;
    }
    const nlohmann::json settings = nlohmann::json::parse(text, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) {
        say(error, settingsFile.string() + ": the settings are not a JSON object");
        return false;
    }
    const auto it = settings.find("desKey");
    // The type test must come first because get_ref throws on a value that is not a string.
    if (it == settings.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        say(error, settingsFile.string() + ": the settings hold no key string \"desKey\"");
        return false;
    }
    key = it->get<std::string>();
    return true;
}

bool buildDatabase(const std::filesystem::path& sqlFolder, const std::filesystem::path& output, const std::string& key,
                   std::string* error, const std::map<std::string, std::string>* artChecksums) {
    const std::vector<std::filesystem::path> sources = sqlFilesOf(sqlFolder);
    if (sources.empty()) {
        say(error, sqlFolder.string() + ": no .sql files");
        return false;
    }
    std::error_code ec;
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path(), ec);
    // The temporary file lies in the output's folder, so the rename stays within one file system
    // and can replace the old output in one step. The process id keeps parallel builds apart.
    std::filesystem::path temporary = output;
    temporary += ".part-" + std::to_string(::getpid());
    // A leftover of the same name would otherwise be opened and built upon.
    std::filesystem::remove(temporary, ec);

    bool ok = writeDatabase(temporary, sources, key, artChecksums, error);
    if (ok) {
        std::filesystem::rename(temporary, output, ec);
        if (ec) {
            say(error, output.string() + ": " + ec.message());
            ok = false;
        }
    }
    if (!ok) std::filesystem::remove(temporary, ec);
    return ok;
}

}  // namespace assetgen
