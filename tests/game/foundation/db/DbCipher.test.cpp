// The encrypted database files and the connection rules that both local
// databases share: the packaged files open only with the key and the version-2
// settings; a wrong key, a damaged or missing file give empty results and a
// closed connection; a healthy connection is kept; the value conversions.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/CipherDatabase.h"
#include "game/foundation/db/SqlMan.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/support/TempFolder.h"

using nlohmann::json;

namespace {

// Making the gateway opens nothing yet, so the open counts checked in these tests start at zero
// and rise only with the queries that follow.
Ref<SqlMan> gatewayOn(const std::filesystem::path& file, const std::string& key) {
    return SqlMan::createWithFile(file, key);
}

}  // namespace

TEST(DbCipher, PackagedFilesOpenOnlyWithTheKeyAndTheVersion2Settings) {
    const std::string key = dbtest::packageKey();
    // One character more than the right key, so a key that merely begins correctly has to fail
    // too.
    const std::string wrong = key + "x";
    // packageKey() answers an empty string when the settings do not load; stopping here keeps that
    // failure from looking like a cipher problem in the checks below.
    ASSERT_FALSE(key.empty());
    for (const char* name : {"kwomb.db", "user.db"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = dbtest::packaged(name);
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_TRUE(dbtest::opensWith(file, &key, true));
        // sqlite3_key itself accepts any key. The mismatch shows only when the first statement has
        // to read a page, which is why opensWith prepares and steps a query.
        EXPECT_FALSE(dbtest::opensWith(file, &wrong, true));
        EXPECT_FALSE(dbtest::opensWith(file, &key, false)) << "readable with the library's own defaults";
        EXPECT_FALSE(dbtest::opensWith(file, nullptr, false)) << "readable without a key";
    }
}

TEST(DbCipher, WrongKeyFailsAtTheFirstQueryAndClosesTheConnection) {
    TempFolder tmp;
    const auto file = dbtest::copyPackaged("kwomb.db", tmp.at("kwomb.db"));
    Ref<SqlMan> sql = gatewayOn(file, "not-the-key");

    EXPECT_EQ(sql->getDBVersion(), 0);
    EXPECT_EQ(sql->database().handle(), nullptr) << "the failed query must close the connection";
    // A failed query gives an object with no keys at all, unlike a query that runs and finds no
    // row, which gives each selected column as "".
    EXPECT_EQ(sql->myDBGetRowBySQL("SELECT * FROM t_system"), json::object());
    EXPECT_EQ(sql->myDBGetMoreRowsBySQL("SELECT * FROM t_system"), json::array());
    EXPECT_FALSE(sql->executeSQL("DELETE FROM t_system", {}));
    // The version read, the two row readers and the delete each open the file once, because each
    // failure closes the connection before the next query: 1 + 1 + 1 + 1 = 4.
    EXPECT_EQ(sql->database().openCount(), 4) << "every query tries the file again";
    const std::string key = dbtest::packageKey();
    EXPECT_TRUE(dbtest::opensWith(file, &key, true)) << "the failed queries left the file intact";
}

TEST(DbCipher, FileThatIsNotADatabaseGivesEmptyResultsUntilReplaced) {
    TempFolder tmp;
    const std::filesystem::path file = tmp.at("kwomb.db");
    // The stream is a temporary that closes at the end of this statement, so the text is on file
    // before the gateway tries to open it.
    std::ofstream(file) << "this is a text file, not a database, and long enough to fill a header page";
    Ref<SqlMan> sql = gatewayOn(file, dbtest::packageKey());

    EXPECT_EQ(sql->getDBVersion(), 0);
    EXPECT_EQ(sql->getPlayerData(), json::object());
    EXPECT_EQ(sql->database().handle(), nullptr);

    // The file is replaced: the next query opens it again.
    dbtest::copyPackaged("kwomb.db", file);
    // The same gateway object recovers without being told of the change: its handle is null after
    // the failures, so this query opens whatever file is now at the path.
    EXPECT_EQ(sql->getDBVersion(), 1);
    EXPECT_NE(sql->database().handle(), nullptr);
}

TEST(DbCipher, MissingFileIsNeverCreated) {
    TempFolder tmp;
    const std::filesystem::path file = tmp.at("kwomb.db");
    Ref<SqlMan> sql = gatewayOn(file, dbtest::packageKey());

    EXPECT_EQ(sql->getDBVersion(), 0);
    EXPECT_EQ(sql->getMasterCard(), json::object());
    EXPECT_EQ(sql->getTeamCount(0), json::object());
    // A write must not create the file either, so this call is made among the reads before the
    // file's absence is checked.
    sql->resetPlayer(json{{"f_uid", 7}});
    EXPECT_FALSE(sql->dbOpen());
    EXPECT_FALSE(std::filesystem::exists(file));
    // The count covers opens that succeed. A wrong key still counts, since the file opens and only
    // the reading fails, but a missing file leaves the count at 0.
    EXPECT_EQ(sql->database().openCount(), 0);

    // Once the file is there, the next query opens it.
    dbtest::copyPackaged("kwomb.db", file);
    EXPECT_EQ(sql->getDBVersion(), 1);
}

TEST(DbCipher, HealthyConnectionStaysOpenAndForcedCloseReopensTheReplacedFile) {
    TempFolder tmp;
    const std::filesystem::path file = dbtest::copyPackaged("kwomb.db", tmp.at("kwomb.db"));
    Ref<SqlMan> sql = gatewayOn(file, dbtest::packageKey());

    EXPECT_EQ(sql->getDBVersion(), 1);
    sql->resetPlayer(json{{"f_uid", 7}});
    // The number 7 went in and the text "7" comes out, because the row readers turn every value
    // into text.
    EXPECT_EQ(sql->getPlayerData()["f_uid"], "7");
    // Leaving rows unread must not count as an error on the connection, or the open count below
    // would exceed 1.
    sql->myDBGetRowBySQL("SELECT f_level FROM t_player_levelup");  // stops after the first of many rows
    sql->getPveTeam();
    EXPECT_EQ(sql->database().openCount(), 1);

    // The login replaces the file with a newer version after a forced close.
    sql->closeMyDB(true);
    EXPECT_EQ(sql->database().handle(), nullptr);
    dbtest::writeCipherDb(tmp.at("new.db"), dbtest::packageKey(),
                          "CREATE TABLE t_system (f_db_version INTEGER); INSERT INTO t_system VALUES (3), (5);");
    // The close has to come before this rename: on POSIX systems a connection still open would go
    // on reading the old file, which lives on under its open handle.
    std::filesystem::rename(tmp.at("new.db"), file);
    EXPECT_EQ(sql->getDBVersion(), 5) << "the last row's version";
    EXPECT_EQ(sql->database().openCount(), 2);
}

TEST(DbCipher, ErrorLeftOnTheConnectionClosesItAndTheNextQueryReopens) {
    TempFolder tmp;
    const std::filesystem::path file = dbtest::copyPackaged("kwomb.db", tmp.at("kwomb.db"));
    Ref<SqlMan> sql = gatewayOn(file, dbtest::packageKey());

    // The file and key are good here and only the SQL is wrong, yet the connection is closed all
    // the same; the price is one more open for the next query.
    EXPECT_EQ(sql->myDBGetRowBySQL("SELECT * FROM t_no_such_table"), json::object());
    EXPECT_EQ(sql->database().handle(), nullptr);
    EXPECT_EQ(sql->getDBVersion(), 1);
    EXPECT_EQ(sql->database().openCount(), 2);
}

TEST(DbCipher, RowReadersConvertEveryColumnToText) {
    TempFolder tmp;
    const std::filesystem::path file = tmp.at("values.db");
    // The column "value" has no declared type, so SQLite stores each value in the class it was
    // written in. Declared TEXT, it would turn the numbers into text before the readers saw them.
    dbtest::writeCipherDb(file, "k",
                          "CREATE TABLE v (name TEXT, value);"
                          "INSERT INTO v VALUES"
                          " ('real', 2.5), ('tenth', 0.1), ('double', 16777217.0),"
                          " ('wide', 4294967297), ('high', 2147483648), ('negative', -5),"
                          " ('text', '名字'), ('blob', X'61620063'), ('blobNoNul', X'6364'),"
                          " ('null', NULL), ('badText', CAST(X'61FF62' AS TEXT));");
    Ref<SqlMan> sql = gatewayOn(file, "k");

    const json rows = sql->myDBGetMoreRowsBySQL("SELECT name, value FROM v");
    json byName = json::object();
    for (const json& row : rows) byName[row["name"].get<std::string>()] = row["value"];
    // The numbers sit just past a limit: 16777217 is 2^24 + 1, which single precision cannot hold;
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1; 2147483648 is 2^31, which wraps to the
    // lowest signed 32-bit value.
    const std::pair<const char*, const char*> expected[] = {
        {"real", "2.500000"},
        {"tenth", "0.100000"},
        {"double", "16777216.000000"},  // rounded to single precision first
        {"wide", "1"},                  // the low 32 bits
        {"high", "-2147483648"},
        {"negative", "-5"},
        {"text", "名字"},
        {"blob", "ab"},  // up to the first NUL
        {"blobNoNul", "cd"},
        {"null", ""},
        {"badText",
         "a\xEF\xBF\xBD"
         "b"},
    };
    // The size is taken from the rows and not from byName, where two rows of one name would merge
    // unnoticed.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (const auto& [name, value] : expected) EXPECT_EQ(byName[name], value) << name;
}

TEST(DbCipher, OneRowReaderShapes) {
    TempFolder tmp;
    const std::filesystem::path file = tmp.at("join.db");
    // Both tables have an f_id, and the joined rows differ in it (1 in a, 10 in b), so the result
    // shows which of the two columns was kept.
    dbtest::writeCipherDb(file, "k",
                          "CREATE TABLE a (f_id INTEGER, f_card INTEGER, f_name TEXT);"
                          "CREATE TABLE b (f_id INTEGER, f_title TEXT);"
                          "INSERT INTO a VALUES (1, 10, 'one'), (2, 99, 'two');"
                          "INSERT INTO b VALUES (10, 'ten');");
    Ref<SqlMan> sql = gatewayOn(file, "k");

    // No row: every selected column, each "".
    EXPECT_EQ(sql->myDBGetRowBySQL("SELECT f_id, f_name FROM a WHERE f_id = 5"), (json{{"f_id", ""}, {"f_name", ""}}));
    // Two columns of one name: the later one wins, also when the left join found nothing.
    EXPECT_EQ(sql->rowBySQL("SELECT * FROM a LEFT JOIN b ON a.f_card = b.f_id WHERE a.f_id = ?", {1}),
              (json{{"f_id", "10"}, {"f_card", "10"}, {"f_name", "one"}, {"f_title", "ten"}}));
    // Card 99 has no match in b, so b's f_id is NULL; read as "", it replaces the 2 from a.
    EXPECT_EQ(sql->rowBySQL("SELECT * FROM a LEFT JOIN b ON a.f_card = b.f_id WHERE a.f_name = ?", {"two"}),
              (json{{"f_id", ""}, {"f_card", "99"}, {"f_name", "two"}, {"f_title", ""}}));
    // Many rows in result order; none gives an empty array.
    EXPECT_EQ(sql->myDBGetMoreRowsBySQL("SELECT f_name FROM a ORDER BY f_id DESC"),
              (json{{{"f_name", "two"}}, {{"f_name", "one"}}}));
    EXPECT_EQ(sql->myDBGetMoreRowsBySQL("SELECT f_name FROM a WHERE f_id > 5"), json::array());
}

TEST(DbCipher, BoundTextIsNeverReadAsSql) {
    TempFolder tmp;
    const std::filesystem::path file = tmp.at("bind.db");
    dbtest::writeCipherDb(file, "k", "CREATE TABLE a (f_name TEXT); INSERT INTO a VALUES ('x');");
    Ref<SqlMan> sql = gatewayOn(file, "k");

    // Spliced into the statement, this text would end the insert and begin a DROP TABLE; bound, it
    // is stored whole as a name.
    EXPECT_TRUE(sql->executeSQL("INSERT INTO a VALUES (?)", {"y'); DROP TABLE a; --"}));
    EXPECT_EQ(sql->myDBGetMoreRowsBySQL("SELECT f_name FROM a").size(), 2u);
}

TEST(DbCipher, StatementsAreReusedAndAFailedRunStillClosesTheConnection) {
    TempFolder tmp;
    const std::filesystem::path file = tmp.at("a.db");
    dbtest::writeCipherDb(file, "k",
                          "CREATE TABLE a (f_id INTEGER PRIMARY KEY, f_name TEXT UNIQUE);"
                          "INSERT INTO a VALUES (1, 'one'), (2, 'two');");
    // The path lambda holds a reference to the local file variable, so that variable must outlive
    // db; declared earlier, it is destroyed later.
    CipherDatabase db([&] { return file; }, [] { return std::string("k"); });
    constexpr std::string_view kByName = "SELECT f_id FROM a WHERE f_name=?";
    auto idOf = [&](std::string_view name) {
        CipherQuery query(db);
        CipherStatement st = query.prepare(kByName);
        st.bind(1, name);
        // 0 stands for "no row", which is unambiguous because the ids in this table are 1 and 2.
        return st.step() ? st.intAt(0) : 0;
    };

    // A reused statement starts afresh: no row and no binding left from its last run.
    EXPECT_EQ(idOf("two"), 2);
    // The statement returns to the cache when idOf's locals go out of scope, so it can be counted
    // only after the call.
    EXPECT_EQ(db.cachedStatementCount(), 1u);
    EXPECT_EQ(idOf("one"), 1);
    {
        CipherQuery query(db);
        CipherStatement st = query.prepare(kByName);
        EXPECT_EQ(db.cachedStatementCount(), 0u) << "taken out while in use";
        // A comparison with NULL is never true, so no row matches. Had the name "one" from the
        // last run stayed bound, this step would find row 1.
        EXPECT_FALSE(st.step()) << "an unbound parameter is NULL, as on a fresh statement";
        // The same text twice at once: the second is prepared anew.
        CipherStatement again = query.prepare(kByName);
        again.bind(1, "one");
        EXPECT_TRUE(again.step());
    }
    // Two statements with the same text have ended, but only one is kept for it.
    EXPECT_EQ(db.cachedStatementCount(), 1u);
    EXPECT_EQ(db.openCount(), 1);

    // A run that fails (a constraint) is not cached, and its error closes the connection.
    {
        CipherQuery query(db);
        // f_id is left out, so SQLite picks a free one and the only rule broken is UNIQUE on
        // f_name.
        CipherStatement insert = query.prepare("INSERT INTO a (f_name) VALUES (?)");
        insert.bind(1, "one");
        EXPECT_FALSE(insert.execute());
    }
    EXPECT_EQ(db.handle(), nullptr);
    // This includes the select cached before the failure: a prepared statement belongs to its
    // connection and cannot run on the next one.
    EXPECT_EQ(db.cachedStatementCount(), 0u) << "the cache goes with the connection";
    // The select is prepared anew on a second connection, and the rows are as they were before the
    // failed insert.
    EXPECT_EQ(idOf("two"), 2);
    EXPECT_EQ(db.openCount(), 2);
}
