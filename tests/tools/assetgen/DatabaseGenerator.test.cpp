// The database generator and the files it builds, checked from outside with
// the `sqlcipher` command line: the packaged files read with the key and the
// version-2 settings; SQL files run in name order; a failed build leaves no
// file behind; bad command lines and settings are refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tools/assetgen/AssetgenTools.h"

using namespace assetgentest;

namespace {

// Lists the files whose name holds the ".part-" mark of an unfinished build. It looks at one
// folder without going deeper, and the iterator throws if that folder does not exist, so the tests
// call it after a build has made "out".
std::vector<std::string> leftovers(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".part-") != std::string::npos) names.push_back(entry.path());
    }
    return names;
}

class DatabaseGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        writeText(settings_, R"({"comment": "fake", "desKey": "Fake-Key"})");
        // The files are written out of order, the one that inserts 'b' before the one that inserts
        // 'a'. Since n is numbered by insertion, reading v by n shows the order in which the
        // builder ran them. notes.txt would break the build if it were run as SQL.
        writeText(tmp_.at("sql/00_schema.sql"), "CREATE TABLE t (n INTEGER PRIMARY KEY, v TEXT);\n");
        writeText(tmp_.at("sql/10_b.sql"), "INSERT INTO t (v) VALUES ('b');\n");
        writeText(tmp_.at("sql/02_a.sql"), "INSERT INTO t (v) VALUES ('a');\n");
        writeText(tmp_.at("sql/notes.txt"), "not SQL, not read\n");
    }

    TempFolder tmp_;
    std::string settings_ = tmp_.at("settings.json");
    std::string sql_ = tmp_.at("sql");
    // The folder "out" does not exist yet; the builder has to create it.
    std::string out_ = tmp_.at("out/test.db");
};

}  // namespace

TEST(PackagedDatabases, SqlcipherCommandLineReadsThemWithTheKeyOnly) {
    TempFolder tmp;
    const std::string key = settingsKey();
    // settingsKey gives an empty string when the settings cannot be read; the queries below would
    // then fail for a misleading reason.
    ASSERT_FALSE(key.empty());
    const std::filesystem::path package(ZT_RESOURCES_DIR);

    const Outcome game = sqlcipherQuery(tmp, package / "kwomb.db", key,
                                        "SELECT f_db_version FROM t_system; SELECT COUNT(*) FROM t_player_levelup;");
    EXPECT_EQ(game.output, "1\n60\n");
    const Outcome user =
        sqlcipherQuery(tmp, package / "user.db", key, "SELECT f_db_ver FROM t_sys; SELECT COUNT(*) FROM t_user;");
    EXPECT_EQ(user.output, "1\n0\n");

    // SQLCipher does not reject a wrong key when it is set; the error comes with the first read of
    // a page, so the query has to touch a table.
    const Outcome wrong = sqlcipherQuery(tmp, package / "kwomb.db", key + "!", "SELECT f_db_version FROM t_system;");
    EXPECT_NE(wrong.output.find("not a database"), std::string::npos) << wrong.output;
}

TEST_F(DatabaseGenerator, RunsEverySqlFileInNameOrder) {
    const Outcome built = generateDatabase(settings_, sql_, out_);
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(built.output, "");
    EXPECT_EQ(sqlcipherQuery(tmp_, out_, "Fake-Key", "SELECT v FROM t ORDER BY n;").output, "a\nb\n");
    EXPECT_NE(sqlcipherQuery(tmp_, out_, "Fake-Kex", "SELECT v FROM t;").output.find("not a database"),
              std::string::npos);
    EXPECT_TRUE(leftovers(tmp_.at("out")).empty());

    // Building again replaces the file instead of adding to it.
    ASSERT_EQ(generateDatabase(settings_, sql_, out_).status, 0);
    // Two rows, as after the first build. Run against the old file, the schema's CREATE TABLE
    // would have failed because t exists.
    EXPECT_EQ(sqlcipherQuery(tmp_, out_, "Fake-Key", "SELECT COUNT(*) FROM t;").output, "2\n");
}

TEST_F(DatabaseGenerator, FailedBuildKeepsTheOldFileAndLeavesNothingBehind) {
    ASSERT_EQ(generateDatabase(settings_, sql_, out_).status, 0);
    const std::string before = readBytes(out_);

    // The name sorts last, so the good files have already run when this one fails, and a partly
    // filled database has to be thrown away.
    writeText(tmp_.at("sql/20_broken.sql"), "INSERT INTO no_such_table VALUES (1);\n");
    const Outcome failed = generateDatabase(settings_, sql_, out_);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("20_broken.sql"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("no such table"), std::string::npos) << failed.output;
    EXPECT_EQ(failed.output.find("Fake-Key"), std::string::npos) << "the key is never printed";
    EXPECT_EQ(readBytes(out_), before);
    EXPECT_TRUE(leftovers(tmp_.at("out")).empty());
}

TEST_F(DatabaseGenerator, RefusesBadCommandLinesAndSettings) {
    writeText(tmp_.at("no-key.json"), R"({"dbName": "kwomb.db"})");
    writeText(tmp_.at("empty-key.json"), R"({"desKey": ""})");
    writeText(tmp_.at("not-json.json"), "desKey = Fake-Key");
    std::filesystem::create_directories(tmp_.at("nosql"));
    const std::string tool = shellQuoted(ZT_ASSETGEN_PATH);
    // Leaves out --out, so that a case can add it, omit its value or follow it with more options.
    const std::string good = " --settings " + shellQuoted(settings_) + " --sql " + shellQuoted(sql_);
    // Status 2 marks a command line that is wrong in itself: no command, an unknown one, a
    // missing, repeated or unknown option. Status 1 marks one in good form whose input fails:
    // settings that are missing, not JSON or without a usable key, or an SQL folder with no SQL
    // file.
    const struct {
        std::string commandLine;
        int status;
    } cases[] = {
        {tool, 2},
        {tool + " pictures", 2},
        {tool + " database" + good, 2},
        {tool + " database" + good + " --out", 2},
        {tool + " database" + good + " --sql " + shellQuoted(sql_) + " --out " + shellQuoted(out_), 2},
        {tool + " database" + good + " --out " + shellQuoted(out_) + " --extra x", 2},
        {tool + " database --settings " + shellQuoted(tmp_.at("missing.json")) + " --sql " + shellQuoted(sql_) +
             " --out " + shellQuoted(out_),
         1},
        {tool + " database --settings " + shellQuoted(tmp_.at("no-key.json")) + " --sql " + shellQuoted(sql_) +
             " --out " + shellQuoted(out_),
         1},
        {tool + " database --settings " + shellQuoted(tmp_.at("empty-key.json")) + " --sql " + shellQuoted(sql_) +
             " --out " + shellQuoted(out_),
         1},
        {tool + " database --settings " + shellQuoted(tmp_.at("not-json.json")) + " --sql " + shellQuoted(sql_) +
             " --out " + shellQuoted(out_),
         1},
        {tool + " database --settings " + shellQuoted(settings_) + " --sql " + shellQuoted(tmp_.at("nosql")) +
             " --out " + shellQuoted(out_),
         1},
    };
    for (const auto& c : cases) {
        const Outcome r = runCommand(c.commandLine);
        EXPECT_EQ(r.status, c.status) << c.commandLine << "\n" << r.output;
        EXPECT_FALSE(r.output.empty()) << c.commandLine;
        // No case is meant to build a file, so a path that exists here was created by a refused
        // command.
        EXPECT_FALSE(std::filesystem::exists(out_)) << c.commandLine;
    }
}
