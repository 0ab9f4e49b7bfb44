// The player row and the two teams of the game database, on a copy of the
// packaged file: written from replies and read back, the leader and members,
// the team join and totals, the fight figures, and changed cards.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/SqlMan.h"
#include "platform/log/Log.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/support/TempFolder.h"

using nlohmann::json;

namespace {

// The order is part of the check, because the first test compares it with t_player position by
// position. The same list fills a whole reply and gives the number of keys, 33, that reading the
// player must return.
const char* const kPlayerColumns[] = {
    "f_uid",         "f_nick",      "f_camp",         "f_vip",          "f_vip_date",   "f_level",
    "f_exp",         "f_next_exp",  "f_money",        "f_gold",         "f_energy",     "f_energy_date",
    "f_max_energy",  "f_power",     "f_power_date",   "f_max_power",    "f_maxcard",    "f_maxfriend",
    "f_max_lp",      "f_pve_score", "f_pve_date",     "f_pvp_score",    "f_pvp_date",   "f_pvp_counts",
    "f_pvp_ranking", "f_pvp_title", "f_ucard_blocks", "f_login_counts", "f_login_date", "f_pay_counts",
    "f_pay_money",   "f_pay_date",  "f_new_msg",
};

// f_other is a key the team tables have no column for. It is in each entry so that the tests show
// extra keys being passed over instead of stopping the write.
json teamEntry(int order, int playerCard, int systemCard, int level, int master = 0) {
    return {{"f_order", order}, {"f_player_card_id", playerCard}, {"f_system_card_id", systemCard},
            {"f_level", level}, {"f_is_master", master},          {"f_other", "not stored"}};
}

// The leader and member readers answer with exactly these two ids as text, so the numbers are
// converted before comparing.
json member(int playerCard, int systemCard) {
    return {{"f_player_card_id", std::to_string(playerCard)}, {"f_system_card_id", std::to_string(systemCard)}};
}

// Each test works on its own copy of the packaged file, so it may rewrite the player, teams, cards
// and triggers without touching what another test reads.
class SqlManPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy has to be in place before the connection is created on that path.
        dbtest::copyPackaged("kwomb.db", file_);
        sql_ = SqlMan::createWithFile(file_, dbtest::packageKey());
    }

    // A static card with the figures the team queries read (in place of a
    // packaged card of that id).
    void addCard(int id, int needLP, int apBase, int apRatioA, int apRatioB) {
        // INSERT OR REPLACE drops a packaged row of the same id first, so columns not named here
        // fall back to their defaults. A failed ASSERT leaves only this helper; the test itself
        // runs on, marked as failed.
        ASSERT_TRUE(sql_->executeSQL(
            "INSERT OR REPLACE INTO t_card (f_id, f_name, f_need_lp, f_ap_base, f_ap_ratio_a, f_ap_ratio_b) "
            "VALUES (?,?,?,?,?,?)",
            {id, "card " + std::to_string(id), needLP, apBase, apRatioA, apRatioB}));
    }
    json teamRows(const char* table) {
        // Sorting by f_id gives the rows in the order they were written, so an index here is the
        // index in the list passed in.
        return sql_->myDBGetMoreRowsBySQL(std::string("SELECT * FROM ") + table + " ORDER BY f_id");
    }

    // file_ is built from tmp_, so tmp_ must be declared first. Members are destroyed in reverse,
    // which lets sql_ give up its reference before the folder object goes.
    TempFolder tmp_;
    std::filesystem::path file_ = tmp_.at("kwomb.db");
    Ref<SqlMan> sql_;
};

}  // namespace

TEST_F(SqlManPlayer, PlayerRowKeepsItsColumnOrder) {
    CipherQuery query(sql_->database());
    CipherStatement st = query.prepare("SELECT * FROM t_player");
    // The count must be an ASSERT: with more columns in the table than in kPlayerColumns, the loop
    // below would read past the end of the array.
    ASSERT_EQ(st.columnCount(), static_cast<int>(std::size(kPlayerColumns)));
    for (int i = 0; i < st.columnCount(); ++i) EXPECT_EQ(st.columnName(i), kPlayerColumns[i]) << i;
}

TEST_F(SqlManPlayer, ResetPlayerStoresTheReplyAndReplacesTheRow) {
    EXPECT_EQ(sql_->getPlayerData().size(), std::size(kPlayerColumns));
    EXPECT_EQ(sql_->getPlayerData()["f_nick"], "") << "no row: every column reads empty";

    // Texts and numbers are mixed on purpose, and both are stored. The fraction 88.9 is cut to 88,
    // not rounded to 89, and f_team is no column of this table, so it must not turn up in the row.
    json player = {{"f_uid", "1001"},  {"f_nick", "小明"},      {"f_camp", 2},      {"f_level", "12"},
                   {"f_gold", 123456}, {"f_pvp_title", "新兵"}, {"f_max_lp", 88.9}, {"f_team", json::array()}};
    sql_->resetPlayer(player);
    json row = sql_->getPlayerData();
    EXPECT_EQ(row["f_uid"], "1001");
    EXPECT_EQ(row["f_nick"], "小明");
    EXPECT_EQ(row["f_camp"], "2");
    EXPECT_EQ(row["f_level"], "12");
    EXPECT_EQ(row["f_gold"], "123456");
    EXPECT_EQ(row["f_pvp_title"], "新兵");
    EXPECT_EQ(row["f_max_lp"], "88");
    EXPECT_EQ(row["f_vip"], "0") << "absent entries store 0";
    EXPECT_FALSE(row.contains("f_team"));
    EXPECT_EQ(sql_->getPlayerMaxLP(), 88);

    // The second reply has nothing but an id. One row must remain, with the old name gone: a reset
    // replaces the player and does not merge the reply into the old values.
    sql_->resetPlayer(json{{"f_uid", 2002}});
    EXPECT_EQ(sql_->myDBGetRowBySQL("SELECT COUNT(*) AS n FROM t_player")["n"], "1");
    EXPECT_EQ(sql_->getPlayerData()["f_uid"], "2002");
    EXPECT_EQ(sql_->getPlayerData()["f_nick"], "");
}

TEST_F(SqlManPlayer, ARewriteThatFailsHalfWayLeavesThePlayerAndTheTeamAsTheyWere) {
    sql_->resetPlayer(json{{"f_uid", "1001"}, {"f_nick", "小明"}, {"f_level", "5"}});
    const json team = json::array({teamEntry(1, 501, 11, 10, 1), teamEntry(2, 502, 12, 20)});
    sql_->resetPveTeam(team);
    // Both snapshots are taken after a good write, so the comparisons further down are with real
    // rows and not with an empty table.
    const json player = sql_->getPlayerData();
    const json rows = teamRows("t_player_pve_team");
    // Inserts the file refuses (as a full disk would): after the old rows were deleted.
    ASSERT_TRUE(sql_->executeSQL("CREATE TRIGGER refuse_player BEFORE INSERT ON t_player WHEN NEW.f_level = 99 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                 {}));
    ASSERT_TRUE(sql_->executeSQL("CREATE TRIGGER refuse_member BEFORE INSERT ON t_player_pve_team "
                                 "WHEN NEW.f_player_card_id = 999 BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                 {}));

    sql_->resetPlayer(json{{"f_uid", "1001"}, {"f_nick", "小明"}, {"f_level", "99"}});
    EXPECT_EQ(sql_->getPlayerData(), player);
    // The first two entries are accepted and the third is refused. The old team can only come back
    // if the delete and both finished inserts are undone together.
    sql_->resetPveTeam(json::array({teamEntry(1, 600, 6, 1, 1), teamEntry(2, 601, 7, 1), teamEntry(3, 999, 8, 1)}));
    EXPECT_EQ(teamRows("t_player_pve_team"), rows);

    // The next good rewrite goes through on the same connection.
    sql_->resetPlayer(json{{"f_uid", "1001"}, {"f_nick", "小明"}, {"f_level", "6"}});
    EXPECT_EQ(sql_->getPlayerData()["f_level"], "6");
    sql_->resetPveTeam(json::array({teamEntry(1, 600, 6, 1, 1)}));
    EXPECT_EQ(teamRows("t_player_pve_team").size(), 1u);
}

namespace {

// A reply's player: every column, the leader alone in the team.
json wholePlayer() {
    json player = json::object();
    for (const char* column : kPlayerColumns) player[column] = "1";
    player["f_uid"] = "1001";
    player["f_nick"] = "小明";
    player["f_pvp_title"] = "";
    player["f_gold"] = 5000;  // a number is as good as its text
    player["f_team"] = json::array({teamEntry(1, 601, 2, 1, 1)});
    player["f_pvp"] = json::array();
    return player;
}

}  // namespace

TEST(PlayerRecord, OnlyAPlayerWithoutAnIdCannotBeStored) {
    const json good = wholePlayer();
    EXPECT_EQ(SqlMan::playerRecordFault(good), "");
    // Returns the good player with one key changed. A discarded json value means that the key is
    // to be removed, since null is itself one of the values to be tried.
    auto with = [&](const char* key, json value) {
        json player = good;
        if (value.is_discarded()) {
            player.erase(key);
        } else {
            player[key] = std::move(value);
        }
        return player;
    };
    const json gone = json(json::value_t::discarded);
    struct Case {
        json player;
        bool storable;
    };
    // The id decides alone: it must read as a number from 1 up to 2147483647, so 0, -7 and
    // 2147483648 are turned down. A record with nothing but an id passes, as do missing or
    // unreadable figures and teams.
    const Case cases[] = {
        {nullptr, false},
        {json::array(), false},
        {"player", false},
        {json::object(), false},
        {with("f_uid", gone), false},
        {with("f_uid", "0"), false},
        {with("f_uid", -7), false},
        {with("f_uid", "abc"), false},
        {with("f_uid", "2147483648"), false},  // no id of the int column
        {with("f_uid", 1001), true},
        {with("f_uid", "2147483647"), true},
        // Figures that are no number, or past the int range, do not stop it.
        {with("f_level", nullptr), true},
        {with("f_level", "-1"), true},
        {with("f_gold", "2147483648"), true},
        {with("f_camp", "3"), true},
        {with("f_nick", nullptr), true},
        {with("f_team", "none"), true},
        {with("f_pvp", gone), true},
        {json{{"f_uid", "1001"}}, true},
    };
    for (const Case& c : cases) {
        // An empty fault text means the player can be stored. Only that is compared here; the
        // wording is checked with the log further down.
        EXPECT_EQ(SqlMan::playerRecordFault(c.player).empty(), c.storable) << c.player.dump();
    }
}

// The figures of a login reply as the stand-in and real servers have sent
// them: each stored as its lenient reading gives it, stopped at the int's
// limits, and named when it is no number (stored as 0).
TEST_F(SqlManPlayer, FiguresPastTheIntRangeOrNoNumberAreStoredBoundedAndNamed) {
    struct Case {
        const char* column;
        json value;
        const char* stored;
        bool named;  // among the values that are no number
    };
    const json gone = json(json::value_t::discarded);
    // A number too large stops at the limit, so 1e308 gives 2147483647, while the text "1e308" is
    // read up to the first character that is no digit and gives 1. 9223372036854775808 is one past
    // the signed 64-bit range and must not turn negative. An empty text is no number for a figure,
    // and null or a list gives "" in a text column.
    const Case cases[] = {
        {"f_gold", "2147483648", "2147483647", false},
        {"f_gold", "99999999999999999999", "2147483647", false},
        {"f_money", json(9223372036854775808ULL), "2147483647", false},
        {"f_money", json(-2147483649LL), "-2147483648", false},
        {"f_exp", json(1e308), "2147483647", false},
        {"f_exp", "1e308", "1", false},  // a text is read by its leading number
        {"f_energy", "3.7", "3", false},
        {"f_energy", json(3.7), "3", false},
        {"f_power", " 12", "12", false},
        {"f_level", "-1", "-1", false},
        {"f_vip", true, "1", false},
        {"f_gold", "abc", "0", true},
        {"f_gold", "NaN", "0", true},
        {"f_gold", "Infinity", "0", true},
        {"f_gold", "", "0", true},
        {"f_gold", nullptr, "0", true},
        {"f_gold", json::array(), "0", true},
        {"f_gold", json::object(), "0", true},
        {"f_gold", gone, "0", true},
        {"f_nick", 5, "5", false},
        {"f_nick", nullptr, "", true},
        {"f_pvp_title", json::array({"x"}), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + (c.value.is_discarded() ? "absent" : c.value.dump()));
        json player = wholePlayer();
        if (c.value.is_discarded()) {
            player.erase(c.column);
        } else {
            player[c.column] = c.value;
        }
        // The record is accepted even when a figure is unreadable, because only the id can stop
        // it. resetPlayer must then cope with each of these values.
        ASSERT_TRUE(SqlMan::acceptPlayerRecord(player, "qr/login"));
        sql_->resetPlayer(player);
        EXPECT_EQ(sql_->getPlayerData()[c.column], c.stored);
        const std::vector<std::string> named = SqlMan::unreadablePlayerFigures(player);
        if (c.named) {
            EXPECT_EQ(named, std::vector<std::string>{c.column});
        } else {
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty vector.
            EXPECT_TRUE(named.empty()) << named.front();
        }
    }
}

TEST_F(SqlManPlayer, TeamListsThatAreNoListsStoreNoTeamAndTheirBadValuesAreNamed) {
    json player = wholePlayer();
    // Three kinds of entry: a good one, one that is no record, and a record with some keys absent
    // and a level that is no number.
    player["f_team"] = json::array({teamEntry(1, 601, 2, 1, 1), "x", json{{"f_order", 3}, {"f_level", "abc"}}});
    player["f_pvp"] = "none";
    // An entry that is no record is named as a whole, a record by each key that is absent or
    // unreadable. f_order 3 is fine and so not named, and a list that is no list is named by its
    // key alone.
    EXPECT_EQ(SqlMan::unreadablePlayerFigures(player),
              (std::vector<std::string>{"f_team[1]", "f_team[2].f_player_card_id", "f_team[2].f_system_card_id",
                                        "f_team[2].f_level", "f_team[2].f_is_master", "f_pvp"}));
    sql_->resetPveTeam(player["f_team"]);
    sql_->resetPvpTeam(player["f_pvp"]);
    const json pve = teamRows("t_player_pve_team");
    // Bad entries keep their rows, so the later ones are not moved up: the third entry is still
    // the third row with its own f_order.
    ASSERT_EQ(pve.size(), 3u);
    EXPECT_EQ(pve[0]["f_player_card_id"], "601");
    EXPECT_EQ(pve[1]["f_player_card_id"], "0") << "an entry that is no record: an empty place";
    EXPECT_EQ(pve[2]["f_order"], "3");
    EXPECT_EQ(pve[2]["f_level"], "0");
    EXPECT_TRUE(teamRows("t_player_pvp_team").empty());
    EXPECT_EQ(sql_->getMasterCard(), member(601, 2));
}

TEST(PlayerRecord, TheLogSaysOnceWhatIsWrongOrStoredAsZeroAndNeverAValue) {
    struct Case {
        json player;
        bool accepted;
        const char* says;  // in the one warning; "": no warning
    };
    // The text abc-gold is easy to find again, which lets the loop check that the warning names
    // the column but does not show what was in it.
    json odd = wholePlayer();
    odd["f_gold"] = "abc-gold";
    odd["f_level"] = nullptr;
    // A figure stopped at the limit is still a number, so it is stored as 2147483647 without a
    // warning.
    json bounded = wholePlayer();
    bounded["f_gold"] = "2147483648";
    // The names come in column order, f_level before f_gold, although the record was changed in
    // the other order and json sorts its keys by name. Each rejected record has one reason, either
    // no f_uid or no record at all.
    const Case cases[] = {
        {wholePlayer(), true, ""},
        {bounded, true, ""},
        {odd, true, "qr/login: the reply's player has values that are no number, stored as 0 (a text as \"\"): "
                    "f_level, f_gold"},
        {json{{"f_nick", "小明"}}, false, "qr/login: the reply's player cannot be stored (the player has no f_uid)"},
        {nullptr, false, "qr/login: the reply's player cannot be stored (the player is no record)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player.dump());
        // The capture is made anew for each case, so the warnings counted belong to that case
        // alone.
        platform::log::Capture capture;
        EXPECT_EQ(SqlMan::acceptPlayerRecord(c.player, "qr/login"), c.accepted);
        std::vector<std::string> warnings;
        for (const auto& line : capture.lines()) {
            if (line.level == platform::log::Level::Warn) warnings.push_back(line.text);
        }
        if (!*c.says) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.says), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].find("abc-gold"), std::string::npos) << "no value";
    }
}

TEST_F(SqlManPlayer, OneColumnSettersChangeOnlyTheirColumn) {
    sql_->setPlayerGold(5);  // without a row nothing appears
    EXPECT_EQ(sql_->myDBGetRowBySQL("SELECT COUNT(*) AS n FROM t_player")["n"], "0");

    // resetPlayer does not check the id itself: even an empty record leaves a row, which the
    // setters below need, as they change a row but do not add one.
    sql_->resetPlayer(json::object());
    const std::pair<void (SqlMan::*)(int), const char*> setters[] = {
        {&SqlMan::setPlayerGold, "f_gold"},           {&SqlMan::setPlayerMoney, "f_money"},
        {&SqlMan::setPlayerPveScore, "f_pve_score"},  {&SqlMan::setPlayerEnergy, "f_energy"},
        {&SqlMan::setPlayerPower, "f_power"},         {&SqlMan::setPlayerExp, "f_exp"},
        {&SqlMan::setPlayerLevel, "f_level"},         {&SqlMan::setPlayerMaxCard, "f_maxcard"},
        {&SqlMan::setPlayerMaxFriend, "f_maxfriend"}, {&SqlMan::setUCardCount, "f_ucard_blocks"},
    };
    // Each setter gets a value of its own, 11 for the first up to 20 for the tenth, so one that
    // wrote into another's column could not pass by chance.
    int value = 11;
    for (const auto& [setter, column] : setters) {
        const json before = sql_->getPlayerData();
        (sql_.get()->*setter)(value);
        // The row as it was, with one column replaced, is what the whole row must equal. This
        // catches a setter that also changes a second column.
        json expected = before;
        expected[column] = std::to_string(value);
        EXPECT_EQ(sql_->getPlayerData(), expected) << column;
        ++value;
    }
    // The loop leaves value at 21, one past the 20 that the last setter, setUCardCount, has
    // stored.
    EXPECT_EQ(sql_->getUCardCount(), value - 1);
    // The apostrophe would end the text early if the name were pasted into the SQL unescaped.
    sql_->setPlayerNick("it's me");
    EXPECT_EQ(sql_->getPlayerData()["f_nick"], "it's me");
}

TEST_F(SqlManPlayer, FightFiguresTakeTheNextLevelsExperience) {
    sql_->resetPlayer(json{{"f_uid", 1}, {"f_nick", "n"}, {"f_pvp_score", 77}});
    const std::string level11 = sql_->getPlayerMaxExpValue(11)["f_exp"];
    // An empty text would mean that the level table has no entry for 11, and the comparison of
    // f_next_exp would then prove nothing.
    ASSERT_NE(level11, "");

    // After level and experience the figures are numbered 1 to 11 in the order the loop below
    // visits them, so a figure stored in the wrong column shows up.
    json figures = {{"f_level", "10"},    {"f_exp", 4000},     {"f_money", 1},  {"f_gold", 2},       {"f_energy", 3},
                    {"f_energy_date", 4}, {"f_max_energy", 5}, {"f_power", 6},  {"f_power_date", 7}, {"f_max_power", 8},
                    {"f_maxcard", 9},     {"f_maxfriend", 10}, {"f_max_lp", 11}};
    EXPECT_TRUE(sql_->fightEndSetPlayerData(figures));
    json row = sql_->getPlayerData();
    EXPECT_EQ(row["f_level"], "10");
    EXPECT_EQ(row["f_exp"], "4000");
    // The level is 10, so the experience needed is the one listed for level 11; it comes from the
    // level table and not from the figures.
    EXPECT_EQ(row["f_next_exp"], level11);
    int expected = 1;
    for (const char* column : {"f_money", "f_gold", "f_energy", "f_energy_date", "f_max_energy", "f_power",
                               "f_power_date", "f_max_power", "f_maxcard", "f_maxfriend", "f_max_lp"}) {
        EXPECT_EQ(row[column], std::to_string(expected++)) << column;
    }
    EXPECT_EQ(row["f_pvp_score"], "77") << "columns outside the figures stay";

    // Beyond the level table (also at the very end of the int range) the next level reads 0.
    for (const json& level : {json(60), json(INT_MAX)}) {
        figures["f_level"] = level;
        EXPECT_TRUE(sql_->fightEndSetPlayerData(figures));
        EXPECT_EQ(sql_->getPlayerData()["f_next_exp"], "0") << level;
    }
}

TEST_F(SqlManPlayer, FightFiguresWithoutTheWholePlayerStoreNothing) {
    sql_->resetPlayer(json{{"f_uid", 1},
                           {"f_nick", "n"},
                           {"f_level", 12},
                           {"f_exp", 3000},
                           {"f_next_exp", 3400},
                           {"f_money", 50},
                           {"f_gold", 12000},
                           {"f_energy", 30},
                           {"f_max_energy", 40},
                           {"f_power", 9},
                           {"f_max_power", 10},
                           {"f_maxcard", 60},
                           {"f_maxfriend", 20},
                           {"f_max_lp", 45}});
    const json before = sql_->getPlayerData();
    // All thirteen figures are present, as texts and as numbers. The check that follows shows that
    // this record passes, so each refusal below comes from the one thing changed.
    const json whole = {{"f_level", "13"},     {"f_exp", "3500"},    {"f_money", "40"},    {"f_gold", "12500"},
                        {"f_energy", "28"},    {"f_energy_date", 0}, {"f_max_energy", 40}, {"f_power", 8},
                        {"f_power_date", 120}, {"f_max_power", 10},  {"f_maxcard", 60},    {"f_maxfriend", 20},
                        {"f_max_lp", 45}};
    ASSERT_TRUE(SqlMan::isFightEndRecord(whole));
    auto with = [&whole](const char* key, const json& value) {
        json figures = whole;
        if (value.is_discarded()) {
            figures.erase(key);
        } else {
            figures[key] = value;
        }
        return figures;
    };
    const json gone = json(json::value_t::discarded);
    // The rules are stricter than for a login reply, which stores "12abc" as 12 and stops
    // 99999999999 at the limit. Here a missing key, a fraction, a boolean, trailing letters, level
    // 0 or a number past the int range refuses the whole record.
    const json refused[] = {
        json::object(),
        nullptr,
        json::array(),
        {{"f_level", "13"}},
        with("f_gold", gone),
        with("f_max_lp", gone),
        with("f_gold", nullptr),
        with("f_money", "lots"),
        with("f_energy", "12abc"),
        with("f_exp", 1.5),
        with("f_level", "0"),
        with("f_level", json::object()),
        with("f_power", true),
        with("f_maxcard", "99999999999"),
    };
    for (const json& figures : refused) {
        EXPECT_FALSE(SqlMan::isFightEndRecord(figures)) << figures.dump();
        EXPECT_FALSE(sql_->fightEndSetPlayerData(figures)) << figures.dump();
        // Comparing the full row after each refusal shows that no figure was written before the
        // bad one was found.
        EXPECT_EQ(sql_->getPlayerData(), before) << "the row stays as it was after " << figures.dump();
    }
    EXPECT_TRUE(sql_->fightEndSetPlayerData(whole));
    EXPECT_EQ(sql_->getPlayerData()["f_gold"], "12500");
    EXPECT_EQ(sql_->getPlayerData()["f_level"], "13");
}

TEST_F(SqlManPlayer, TeamFromTheReplyWithLeaderAndMembers) {
    // The other team is filled first, so that the rewrite of this one has something it could
    // damage.
    sql_->resetPvpTeam(json::array({teamEntry(1, 900, 9, 1, 1)}));
    // The leader has f_order 2 while another entry has 1, so the leader must be found by
    // f_is_master and not by the lowest order.
    sql_->resetPveTeam(
        json::array({teamEntry(2, 501, 11, 10, 1), teamEntry(1, 502, 12, 20), teamEntry(3, 503, 13, 30)}));

    const json rows = teamRows("t_player_pve_team");
    ASSERT_EQ(rows.size(), 3u);
    // f_id is the place in the list counted from 1, independent of f_order. The exact comparison
    // also shows that f_other was not stored.
    EXPECT_EQ(rows[0], (json{{"f_id", "1"},
                             {"f_order", "2"},
                             {"f_player_card_id", "501"},
                             {"f_system_card_id", "11"},
                             {"f_level", "10"},
                             {"f_is_master", "1"}}));
    EXPECT_EQ(rows[2]["f_id"], "3");
    EXPECT_EQ(sql_->getMasterCard(), member(501, 11));
    EXPECT_EQ(sql_->getSlaveCard(), json::array({member(502, 12), member(503, 13)}));
    EXPECT_EQ(sql_->getPvpMasterCard(), member(900, 9)) << "the other team is untouched";
    EXPECT_EQ(sql_->getPvpSlaveCard(), json::array());

    // A new list replaces the whole team.
    sql_->resetPveTeam(json::array({teamEntry(1, 600, 6, 1, 1)}));
    EXPECT_EQ(teamRows("t_player_pve_team").size(), 1u);
}

TEST_F(SqlManPlayer, EmptyOrAbsentTeamList) {
    addCard(11, 5, 100, 1, 1);
    for (const json& list : {json::array(), json(), json("not a list")}) {
        // A team is written anew in each round, so that the next call has something to clear.
        sql_->resetPveTeam(json::array({teamEntry(1, 501, 11, 10, 1)}));
        sql_->resetPveTeam(list);
        EXPECT_EQ(teamRows("t_player_pve_team"), json::array()) << list;
        // Without a leader both ids read "0", so a caller still finds both keys. The members, in
        // contrast, come back as an empty array.
        EXPECT_EQ(sql_->getMasterCard(), member(0, 0));
        EXPECT_EQ(sql_->getSlaveCard(), json::array());
        EXPECT_EQ(sql_->getTeamCount(0), (json{{"f_totalLP", "0"}, {"f_totalAP", "0"}}));
    }
}

TEST_F(SqlManPlayer, EmptyPlacesAndTeamTotals) {
    addCard(11, 5, 100, 3, 2);  // attack at level 10: 100 + 10 x 3 x 2 = 160
    // At level 4 this card's attack is 50 + 4 x 1 x 1 = 54.
    addCard(12, 7, 50, 1, 1);
    sql_->resetPveTeam(json::array({
        teamEntry(1, 501, 11, 10, 1), teamEntry(2, 0, 0, 40),  // empty place: left out
        teamEntry(3, 0, 12, 4),    // no instance but a static card: counted, yet not a member
        teamEntry(4, 504, 99, 9),  // no such card: a member that adds nothing
    }));
    EXPECT_EQ(sql_->getSlaveCard(), json::array({member(504, 99)}));
    // Cards 11 and 12 count: 5 + 7 = 12 and 160 + 54 = 214. The third place adds its 54 although
    // it is not among the members, and card 99 is a member that adds nothing. Type 2 gives this
    // team just as type 0 does.
    EXPECT_EQ(sql_->getTeamCount(2), (json{{"f_totalLP", "12"}, {"f_totalAP", "214"}}));
    EXPECT_EQ(sql_->getTeamCount(1), (json{{"f_totalLP", "0"}, {"f_totalAP", "0"}})) << "type 1 is the PvP team";
}

TEST_F(SqlManPlayer, TeamTotalsStayDefinedAtTheLimits) {
    // Totals are summed wide and stop at the int's limit instead of wrapping
    // round; an attack beyond the int range stays at the limit.
    addCard(1, INT_MAX, INT_MAX, 1, 1);
    // At level 1000 the attack would be 1 + 1000 x 100000 x 100000, about ten million million.
    // Both cards need INT_MAX, so even the plain sum, 4294967294, is twice what an int holds.
    addCard(2, INT_MAX, 1, 100000, 100000);
    sql_->resetPvpTeam(json::array({teamEntry(1, 10, 1, 1), teamEntry(2, 11, 2, 1000)}));
    EXPECT_EQ(sql_->getTeamCount(1), (json{{"f_totalLP", "2147483647"}, {"f_totalAP", "2147483647"}}));

    // The arguments are base, first ratio, second ratio and level: 100 + 10 x 3 x 2 = 160.
    EXPECT_EQ(SqlMan::figureAtLevel(100, 3, 2, 10), 160);
    EXPECT_EQ(SqlMan::figureAtLevel(16777216, 1, 1, 1), 16777216) << "16777217 rounds in single precision";
    // A negative base is not raised to zero: -10 + 1 x 3 x 1 = -7. The lower end has its limit
    // too, since -10000000000000 in the next line stops at INT_MIN.
    EXPECT_EQ(SqlMan::figureAtLevel(-10, 3, 1, 1), -7);
    EXPECT_EQ(SqlMan::figureAtLevel(0, -100000, 100000, 1000), INT_MIN);
}

TEST_F(SqlManPlayer, TeamJoinedWithCards) {
    addCard(11, 5, 100, 3, 2);
    addCard(12, 7, 50, 1, 1);
    std::vector<json> entries;
    // The order runs backwards, so the last entry, player card 505 with static card 12, has order
    // 1. The entry with i = 2 has order 4 and card 77, and the first entry, with order 6, is the
    // one beyond the five rows.
    for (int i = 0; i < 6; ++i) entries.push_back(teamEntry(6 - i, 500 + i, i == 2 ? 77 : 11 + i % 2, 1));
    sql_->resetPveTeam(entries);

    const json team = sql_->getPveTeam();
    ASSERT_EQ(team.size(), 5u) << "at most five rows";
    std::vector<std::string> order;
    for (const json& row : team) order.push_back(row["f_order"]);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Both joined tables have an f_id, and the record has room for one. Code that needs the place
    // in the team has to use f_order.
    EXPECT_EQ(team[0]["f_id"], "12") << "f_id is the card's";
    EXPECT_EQ(team[0]["f_name"], "card 12");
    EXPECT_EQ(team[0]["f_player_card_id"], "505");
    EXPECT_EQ(team[3]["f_system_card_id"], "77");
    // A place whose card is missing stays in the result with empty card columns, so the team does
    // not shrink and the later places do not move.
    EXPECT_EQ(team[3]["f_id"], "") << "no such card";
    EXPECT_EQ(team[3]["f_name"], "");
    EXPECT_EQ(sql_->getPvpTeam(), json::array());
}

TEST_F(SqlManPlayer, ChangedCardIsWrittenIntoBothTeams) {
    sql_->resetPveTeam(json::array({teamEntry(1, 501, 11, 10, 1), teamEntry(2, 502, 12, 20)}));
    // Card 502 is in both teams, at index 1 in the first and index 0 in the second. Player card
    // 503 has the static card 0, which the last check of this test needs.
    sql_->resetPvpTeam(json::array({teamEntry(1, 502, 12, 20, 1), teamEntry(2, 503, 0, 5)}));
    const json pve = teamRows("t_player_pve_team"), pvp = teamRows("t_player_pvp_team");

    sql_->setTeamForLevelUp(json{{"f_player_card_id", "999"}, {"f_card_level", "50"}});
    EXPECT_EQ(teamRows("t_player_pve_team"), pve) << "a card in neither team changes nothing";
    EXPECT_EQ(teamRows("t_player_pvp_team"), pvp);

    sql_->setTeamForLevelUp(json{{"f_player_card_id", "502"}, {"f_card_level", "21"}});
    EXPECT_EQ(teamRows("t_player_pve_team")[1]["f_level"], "21");
    EXPECT_EQ(teamRows("t_player_pvp_team")[0]["f_level"], "21");
    // The card beside it keeps level 10, so the change goes by player card and not to the whole
    // team.
    EXPECT_EQ(teamRows("t_player_pve_team")[0]["f_level"], "10");

    // The ids are numbers here and were texts above; both forms must find the same card.
    sql_->setTeamForEvolve(json{{"f_player_card_id", 502}, {"f_system_card_id", 112}});
    EXPECT_EQ(teamRows("t_player_pve_team")[1]["f_system_card_id"], "112");
    EXPECT_EQ(teamRows("t_player_pvp_team")[0]["f_system_card_id"], "112");

    // A place without a static card is not changed.
    sql_->setTeamForLevelUp(json{{"f_player_card_id", 503}, {"f_card_level", 9}});
    EXPECT_EQ(teamRows("t_player_pvp_team")[1]["f_level"], "5");
}

TEST_F(SqlManPlayer, FightTeamRowsInListOrder) {
    addCard(11, 5, 100, 3, 2);
    // The two ids differ in type, text and number, and the result must have one row per entry in
    // this order, so that a fighter can be matched to its card by index.
    const json rows =
        sql_->getFightTeamData(json::array({json{{"f_system_card_id", "11"}}, json{{"f_system_card_id", 404}}}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["f_name"], "card 11");
    EXPECT_EQ(rows[1]["f_name"], "") << "a missing card reads as empty columns";
    // The row of a missing card still has all 46 keys, so a caller can read a column without
    // asking first whether it is there.
    EXPECT_EQ(rows[1].size(), 46u);
}
