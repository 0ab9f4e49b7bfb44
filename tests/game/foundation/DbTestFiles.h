#pragma once
// Files for the database tests: the packaged databases that the build
// generates, the key string of the test settings, and small enciphered
// databases made on the spot in the version-2 format.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/foundation/state/Settings.h"
#include "tests/support/GameDatabaseFiles.h"

namespace dbtest {

// The key string of the repository's test settings (the one the build enciphers the package with).
inline std::string packageKey() {
    static const std::string key = [] {
        const auto settings = Settings::loadFile(ZT_SOURCE_DIR "/resources/devserver/settings.json");
        EXPECT_TRUE(settings.has_value());
        return settings ? settings->desKey : std::string();
    }();
    return key;
}

// The generated package file ("kwomb.db", "user.db").
inline std::filesystem::path packaged(const std::string& name) {
    return std::filesystem::path(ZT_RESOURCES_DIR) / name;
}

// A copy of a package file at `to`; answers `to`.
inline std::filesystem::path copyPackaged(const std::string& name, const std::filesystem::path& to) {
    std::filesystem::copy_file(packaged(name), to, std::filesystem::copy_options::overwrite_existing);
    return to;
}

using gamedb::kVersion2;

// A new enciphered database at `path` holding what `sql` makes.
inline void writeCipherDb(const std::filesystem::path& path, const std::string& key, const std::string& sql) {
    ASSERT_EQ(gamedb::writeCipherDb(path, key, sql), "");
}

// Whether `path` reads with the key (nullptr: no key at all) and, when v2, the
// version-2 settings: the first statement prepares.
inline bool opensWith(const std::filesystem::path& path, const std::string* key, bool v2) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    if (key) sqlite3_key(db, key->data(), static_cast<int>(key->size()));
    if (v2) sqlite3_exec(db, kVersion2, nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    const bool ok = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK &&
                    sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

// Zeroes `count` bytes from `offset` of the page that holds the table's root
// (its rows, for a small table) in the enciphered file at `path`, as a damaged
// disk or a cut-off write would: the rest of the file, the schema included,
// still reads, and the page fails the cipher's HMAC check. Answers the page
// number (0 when the table was not found).
inline int zeroInTablePage(const std::filesystem::path& path, const std::string& key, const std::string& table,
                           int offset, int count) {
    constexpr int kPageSize = 1024;  // cipher_page_size of the version-2 settings
    sqlite3* db = nullptr;
    int page = 0;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_key(db, key.data(), static_cast<int>(key.size()));
        sqlite3_exec(db, kVersion2, nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type='table' AND name=?", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) page = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (page < 2 || offset < 0 || count < 0 || offset + count > kPageSize) return 0;  // page 1: schema and salt
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(page - 1) * kPageSize + offset);
    const std::string zeros(static_cast<std::size_t>(count), '\0');
    file.write(zeros.data(), count);
    return file ? page : 0;
}

// The whole page of the table's root zeroed (see zeroInTablePage).
inline int zeroTablePage(const std::filesystem::path& path, const std::string& key, const std::string& table) {
    return zeroInTablePage(path, key, table, 0, 1024);
}

// The tables of the game database with no rows: every resources/gamedata/kwomb
// file named "*_schema.sql", in file-name order. Tests add the rows they need.
inline std::string gameSchemaSql() { return gamedb::folderSql(ZT_SOURCE_DIR "/resources/gamedata/kwomb", true); }

}  // namespace dbtest
