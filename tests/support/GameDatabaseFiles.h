#pragma once
// Game databases made on the spot from the game's own SQL files, for tests,
// benchmarks and fuzz targets (no test framework needed). Link the game
// foundation (SQLCipher).

// SQLCipher declares sqlite3_key only with SQLITE_HAS_CODEC, which the game
// foundation's users get from its build; a file of another target needs it too.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gamedb {

// The version-2 settings that follow the key.
inline constexpr const char* kVersion2 =
    "PRAGMA kdf_iter = 4000; PRAGMA cipher_page_size = 1024; PRAGMA cipher_use_hmac = ON;";

// The text of the SQL files of `folder` in file-name order; with schemaOnly,
// only the files named "*_schema.sql" (the tables with no rows).
inline std::string folderSql(const std::filesystem::path& folder, bool schemaOnly) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".sql")) continue;
        if (schemaOnly && !(name.size() > 11 && name.ends_with("_schema.sql"))) continue;
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::string sql;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        sql += text.str();
        sql += "\n";
    }
    return sql;
}

// A new enciphered version-2 database at `path` holding what `sql` makes.
// Answers "" on success, else SQLite's message.
inline std::string writeCipherDb(const std::filesystem::path& path, const std::string& key, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open " + path.string();
    }
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    char* message = nullptr;
    const int rc = sqlite3_exec(db, (std::string(kVersion2) + sql).c_str(), nullptr, nullptr, &message);
    std::string problem = rc == SQLITE_OK ? "" : (message ? message : "SQLite error");
    sqlite3_free(message);
    sqlite3_close(db);
    return problem;
}

}  // namespace gamedb
