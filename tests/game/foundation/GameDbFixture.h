#pragma once
// The fixture of the game database query tests: a gateway on a temporary
// enciphered file that holds the empty tables of the game database and the
// rows a test adds.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/CipherDatabase.h"
#include "game/foundation/db/SqlMan.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/support/TempFolder.h"

namespace dbtest {

class GameDbFixture : public ::testing::Test {
protected:
    static constexpr const char* kKey = "GAMEKEY1";

    // Writes the file with the empty tables followed by `rows` (SQL), and makes
    // the gateway on it. Nothing is opened through the gateway yet.
    void makeGameDb(const std::string& rows = {}) {
        writeCipherDb(file_, kKey, "BEGIN;" + gameSchemaSql() + rows + "COMMIT;");
        sql_ = SqlMan::createWithFile(file_, kKey);
    }

    // For tests that add many rows one by one: they need not reach the disk
    // each time. Opens the connection.
    void skipSync() { exec("PRAGMA synchronous = OFF"); }

    // Runs one statement on the gateway's connection.
    void exec(const std::string& sql) {
        CipherQuery query(sql_->database());
        ASSERT_TRUE(query.prepare(sql).execute()) << sql;
    }

    // One row of `table` with the given columns (the others keep their defaults).
    void insert(const std::string& table, const std::vector<std::pair<std::string, SqlValue>>& columns) {
        std::string names, marks;
        for (const auto& [name, value] : columns) {
            names += (names.empty() ? "" : ",") + name;
            marks += marks.empty() ? "?" : ",?";
        }
        CipherQuery query(sql_->database());
        ASSERT_TRUE(query);
        CipherStatement st = query.prepare("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
        ASSERT_TRUE(st.isReady()) << table;
        int index = 1;
        for (const auto& [name, value] : columns) {
            if (const int* number = std::get_if<int>(&value.value)) {
                st.bind(index++, *number);
            } else {
                st.bind(index++, std::get<std::string>(value.value));
            }
        }
        ASSERT_TRUE(st.execute()) << table;
    }

    TempFolder tmp_;
    std::filesystem::path file_ = tmp_.at("kwomb.db");
    Ref<SqlMan> sql_;
};

// The keys of a record.
inline std::set<std::string> keysOf(const nlohmann::json& record) {
    std::set<std::string> keys;
    for (const auto& item : record.items()) keys.insert(item.key());
    return keys;
}

}  // namespace dbtest
