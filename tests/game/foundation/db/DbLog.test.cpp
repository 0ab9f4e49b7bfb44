// A failed query is logged, at the default level, with the file, the
// statement and SQLCipher's reason, so that a damaged or foreign database can
// be told apart from an empty one (which answers the same empty results and
// logs nothing).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/SqlMan.h"
#include "platform/log/Log.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/support/TempFolder.h"

using platform::log::Capture;
using platform::log::Level;

TEST(DbLog, AnUnreadableFileIsLoggedWithTheReasonAndAnEmptyDatabaseLogsNothing) {
    TempFolder tmp;
    const std::string key = dbtest::packageKey();
    const std::string wrongKey = "not-the-key-5150";
    using Make = std::function<void(const std::filesystem::path&)>;
    struct Case {
        const char* name;
        // A reference, not a copy, so the two key strings above must outlive the table of cases;
        // the same string opens the file and is searched for in the log line.
        const std::string& key;
        Make make;
        const char* reason;  // null: nothing is logged
    };
    const Case cases[] = {
        {"empty", key,
         [&](const auto& file) {
             // The table exists but has no row, so the version query prepares and runs and merely
             // finds nothing. It answers 0 just as the unreadable files do, which leaves the log
             // as the only difference between them.
             dbtest::writeCipherDb(file, key, "CREATE TABLE t_system (f_db_version INTEGER NOT NULL DEFAULT 0);");
         },
         nullptr},
        {"text", key,
         [](const auto& file) { std::ofstream(file) << "a text file, not a database, long enough to fill a header"; },
         "does not prepare: file is encrypted or is not a database"},
        {"wrong-key", wrongKey, [](const auto& file) { dbtest::copyPackaged("kwomb.db", file); },
         "does not prepare: file is encrypted or is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = tmp.at(std::string(c.name) + ".db");
        c.make(file);
        Ref<SqlMan> sql = SqlMan::createWithFile(file, c.key);

        // Capturing begins after the store is made, so the counts below cover the version query
        // alone.
        Capture capture(Level::Warn);  // the default level
        EXPECT_EQ(sql->getDBVersion(), 0);
        const std::vector<Capture::Line> lines = capture.lines();
        if (!c.reason) {
            // The streamed message is evaluated only when the expectation fails, that is when
            // there is a line to show; at(0) is therefore not reached on an empty list.
            EXPECT_TRUE(lines.empty()) << lines.at(0).text;
            continue;
        }
        // Has to stop the test on a mismatch, because the checks below index the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].logger, "game");
        EXPECT_EQ(lines[0].level, Level::Error);
        EXPECT_TRUE(lines[0].text.starts_with(file.string() + ": SELECT f_db_version FROM t_system " + c.reason))
            << lines[0].text;
        EXPECT_EQ(lines[0].text.find(c.key), std::string::npos) << "the key was logged";
    }
}

TEST(DbLog, AZeroedPageFailsItsOwnReadersOnlyAndEachFailureIsLogged) {
    TempFolder tmp;
    const std::string key = dbtest::packageKey();
    const std::filesystem::path file = dbtest::copyPackaged("kwomb.db", tmp.at("kwomb.db"));
    Ref<SqlMan> sql = SqlMan::createWithFile(file, key);
    const nlohmann::json cards = sql->myDBGetMoreRowsBySQL("SELECT * FROM t_card");
    ASSERT_FALSE(cards.empty());
    // Page 1 of an SQLite file holds its header and schema, so the test goes on only with a result
    // above 1; a loss there would take t_card down too.
    ASSERT_GT(dbtest::zeroTablePage(file, key, "t_system"), 1);
    // The reads below then start on a new connection, and no page cached before the zeroing can
    // answer for the file.
    sql->closeMyDB(true);

    Capture capture;
    EXPECT_EQ(sql->getDBVersion(), 0);
    EXPECT_EQ(sql->myDBGetMoreRowsBySQL("SELECT * FROM t_card"), cards) << "the other tables still read";
    // The same query again after a good read in between: its failure must be logged a second time,
    // which makes the two errors counted below.
    EXPECT_EQ(sql->getDBVersion(), 0);

    std::vector<std::string> failures;
    for (const Capture::Line& line : capture.lines()) {
        // This capture names no level, so lines of other levels are passed over and only errors
        // are counted.
        if (line.level == Level::Error) failures.push_back(line.text);
    }
    ASSERT_EQ(failures.size(), 2u);
    for (const std::string& text : failures) {
        EXPECT_NE(text.find("SELECT f_db_version FROM t_system failed: database disk image is malformed"),
                  std::string::npos)
            << text;
    }
}
