// A damaged game database: the check before the file is trusted (every page
// read under the cipher's HMAC check, on a connection of its own) tells a
// damaged page, a cut-off file, a file that is no database under the key and a
// file that a query found damaged from an intact or missing one; a query that
// meets a damaged page marks the file for the next start and tells the
// listener, and a statement that merely fails does neither.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/SqlMan.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/support/TempFolder.h"

using nlohmann::json;

namespace {

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The packaged game database at `file` with four bytes zeroed inside the page
// of the cards' table, as a disk fault or a cut-off write leaves it.
void packagedWithDamagedCards(const std::filesystem::path& file) {
    dbtest::copyPackaged("kwomb.db", file);
    ASSERT_GT(dbtest::zeroInTablePage(file, dbtest::packageKey(), "t_card", 500, 4), 1);
}

}  // namespace

TEST(GameDbDamage, APageThatFailsItsCheckACutOrForeignFileOrAMarkIsDamageAnIntactOrMissingFileIsNot) {
    const std::string key = dbtest::packageKey();
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& file)> make;
        bool damaged;
        int version;  // what the version query still reads
    };
    const Case cases[] = {
        {"intact", [](const auto& file) { dbtest::copyPackaged("kwomb.db", file); }, false, 1},
        {"four bytes zeroed in the cards' page", packagedWithDamagedCards, true, 1},
        {"cut in half",
         [](const auto& file) {
             dbtest::copyPackaged("kwomb.db", file);
             std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         },
         true, 0},
        {"random bytes", [](const auto& file) { std::ofstream(file) << std::string(8192, '\x5a'); }, true, 0},
        {"under another key",
         [](const auto& file) {
             dbtest::writeCipherDb(file, "another-key",
                                   "CREATE TABLE t_system (f_db_version INTEGER); INSERT INTO t_system VALUES (1);");
         },
         true, 0},
        {"missing", [](const auto&) {}, false, 0},
        {"intact, marked by a query of an earlier run",
         [](const auto& file) {
             dbtest::copyPackaged("kwomb.db", file);
             std::ofstream(file.string() + ".damaged") << "database disk image is malformed (code 11)\n";
         },
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const std::filesystem::path file = tmp.at("kwomb.db");
        c.make(file);
        Ref<SqlMan> sql = SqlMan::createWithFile(file, key);
        int told = 0;
        sql->setDamageListener([&told] { ++told; });
        const bool marked = std::filesystem::exists(sql->damageMarkPath());

        const std::string damage = sql->checkForDamage();
        EXPECT_EQ(!damage.empty(), c.damaged) << damage;
        EXPECT_EQ(damage.find(key), std::string::npos) << "no key in the reason";
        EXPECT_EQ(told, 0) << "the check runs apart from the game's queries";
        EXPECT_EQ(std::filesystem::exists(sql->damageMarkPath()), marked) << "the check writes no mark";
        EXPECT_EQ(sql->database().handle(), nullptr) << "nor opens the game's connection";
        // The version alone does not tell the damaged page: it is read from an intact one.
        EXPECT_EQ(sql->getDBVersion(), c.version);
    }
}

TEST(GameDbDamage, AQueryOnADamagedPageMarksTheFileForTheNextStartAndTellsTheListenerEachTime) {
    TempFolder tmp;
    const std::filesystem::path file = tmp.at("kwomb.db");
    packagedWithDamagedCards(file);
    Ref<SqlMan> sql = SqlMan::createWithFile(file, dbtest::packageKey());
    int told = 0;
    sql->setDamageListener([&told] { ++told; });
    const std::filesystem::path mark = sql->damageMarkPath();
    EXPECT_EQ(mark, tmp.at("kwomb.db.damaged"));

    // Intact pages, and statements that fail for their own reasons, are no damage.
    EXPECT_EQ(sql->getDBVersion(), 1);
    EXPECT_EQ(sql->myDBGetRowBySQL("SELECT * FROM t_no_such_table"), json::object());
    EXPECT_FALSE(sql->executeSQL("INSERT INTO t_system (f_no_such_column) VALUES (?)", {1}));
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(std::filesystem::exists(mark));

    // The barracks' read of a card: a blank record, and the damage noticed.
    const json card = sql->getRoleCardDataByID(1);
    EXPECT_EQ(card.value("f_name", std::string()), "");
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(std::filesystem::exists(mark));
    EXPECT_NE(readText(mark).find("database disk image is malformed"), std::string::npos) << readText(mark);
    EXPECT_FALSE(sql->checkForDamage().empty());

    sql->myDBGetMoreRowsBySQL("SELECT f_name FROM t_card");
    EXPECT_EQ(told, 2) << "every damaged query is told; the listener says it once";
    EXPECT_EQ(sql->getDBVersion(), 1) << "the intact pages still read";

    // The mark goes once a sound file has taken the place; the damaged one still fails its check.
    sql->clearDamageMark();
    EXPECT_FALSE(std::filesystem::exists(mark));
    EXPECT_FALSE(sql->checkForDamage().empty());
    sql->closeMyDB(true);
    dbtest::copyPackaged("kwomb.db", file);
    EXPECT_EQ(sql->checkForDamage(), "");
    EXPECT_EQ(sql->getRoleCardDataByID(1).value("f_name", std::string()), "青锋剑客");
    EXPECT_EQ(told, 2);
}

TEST(GameDbDamage, AWriteOnADamagedPageAndAFileThatIsNoDatabaseAreToldToo) {
    TempFolder tmp;
    const std::string key = dbtest::packageKey();
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& file)> make;
        std::function<void(SqlMan& sql)> query;
    };
    const Case cases[] = {
        {"the player's page damaged, the player row rewritten",
         [&key](const auto& file) {
             dbtest::copyPackaged("kwomb.db", file);
             ASSERT_GT(dbtest::zeroInTablePage(file, key, "t_player", 300, 4), 1);
         },
         [](SqlMan& sql) { sql.setPlayerGold(5); }},
        {"random bytes, the version read", [](const auto& file) { std::ofstream(file) << std::string(4096, '\x01'); },
         [](SqlMan& sql) { EXPECT_EQ(sql.getDBVersion(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = tmp.at(std::string("kwomb-") + std::to_string(&c - cases) + ".db");
        c.make(file);
        Ref<SqlMan> sql = SqlMan::createWithFile(file, key);
        int told = 0;
        sql->setDamageListener([&told] { ++told; });
        c.query(*sql);
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(std::filesystem::exists(sql->damageMarkPath()));
    }
}
