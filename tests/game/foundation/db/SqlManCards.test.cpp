// Card records of the game database, on a file holding the empty tables and
// the rows each test adds: hit points, attack and strength, the joined names
// and icons, the entry's figures with their defaults and team flags, static
// cards shown by id, the camp's album cards, and the empty results of a
// missing file or a wrong passphrase.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/SqlRecords.h"
#include "tests/game/foundation/GameDbFixture.h"

using nlohmann::json;

namespace {

using dbtest::keysOf;

// The tests write rows with the helpers here and with the fixture's insert, then read them back
// through sql_ and compare the returned JSON, in which nearly every figure is text. Hit points and
// attack follow base + level x a x b, and strength is their sum plus the talent's absolute
// bonuses, divided by 14, so the expected figures can be worked out by hand from the inserted
// columns.
class SqlManCards : public dbtest::GameDbFixture {
protected:
    // GoogleTest builds a new fixture object and calls this before each test, which is why the
    // tests can all start again from card id 1.
    void SetUp() override {
        makeGameDb();
        skipSync();
    }

    // A card whose every column is set: integers from `id * 100 + position`,
    // texts "<column>-<id>", with the given talent, skill and second skill.
    void insertFullCard(int id, int talent, int skill, int cti) {
        // The statement is only prepared and no row is read from it: the column names and their
        // order come from the table itself, so the row covers whatever columns t_card has.
        CipherQuery query(sql_->database());
        CipherStatement columns = query.prepare("SELECT * FROM t_card");
        std::vector<std::pair<std::string, SqlValue>> values;
        for (int position = 0; position < columns.columnCount(); ++position) {
            const std::string name = columns.columnName(position);
            if (position == 0) {
                values.emplace_back(name, id);
            } else if (name == "f_talent") {
                // The three named columns are tested before the position range, so the ids given
                // by the caller win over the generated integer and can point at rows the test
                // adds.
                values.emplace_back(name, talent);
            } else if (name == "f_skill") {
                values.emplace_back(name, skill);
            } else if (name == "f_cti") {
                values.emplace_back(name, cti);
            } else if ((position >= 2 && position <= 22) || position == 45) {
                // The position makes each integer unique within the row: for id 7, position 2
                // holds 702 and position 45 holds 745, so a figure read from the wrong column
                // shows up in the test.
                values.emplace_back(name, id * 100 + position);
            } else {
                values.emplace_back(name, name + "-" + std::to_string(id));
            }
        }
        // Releases the reading statement before the row is written to the same table it selects
        // from.
        columns.finalize();
        insert("t_card", values);
    }

    // Bonuses fill the columns of kBonusColumns from the front, so {10, -20} sets f_add_hp and
    // f_add_ap. Columns past the end of the list are left out of the insert, and the list may hold
    // at most twelve values.
    void insertTalent(int id, const std::string& name, const std::vector<int>& bonuses) {
        static const char* const kBonusColumns[] = {
            "f_add_hp",   "f_add_ap",    "f_add_hp_rate", "f_add_ap_rate", "f_add_crit",  "f_add_dodge",
            "f_add_hit",  "f_add_block", "f_add_counter", "f_add_pierce",  "f_add_heal",  "f_add_speed",
        };
        std::vector<std::pair<std::string, SqlValue>> values = {
            {"f_id", id}, {"f_name", name}, {"f_c_img", name + ".png"}, {"f_c_md5", name + "-md5"}};
        for (size_t i = 0; i < bonuses.size(); ++i) values.emplace_back(kBonusColumns[i], bonuses[i]);
        insert("t_talent", values);
    }

    // A skill, treasure or formation with a name and an icon.
    void insertFitting(const std::string& table, int id, const std::string& name) {
        // These tables share the same four columns, so the table name is the only difference
        // between them. Icon and checksum are built from the name: "weapon" gives "weapon.png" and
        // "weapon-md5".
        insert(table, {{"f_id", id}, {"f_name", name}, {"f_c_img", name + ".png"}, {"f_c_md5", name + "-md5"}});
    }
};

}  // namespace

// Hit points are f_hp_base + level x f_hp_ratio_a x f_hp_ratio_b, and attack is the same with the
// f_ap columns: 1000 + 10 x 12 x 3 = 1360 and 200 + 10 x 5 x 6 = 500.
TEST_F(SqlManCards, HitPointsAndAttackAtTheCardsLevel) {
    struct Case {
        int hpBase, hpA, hpB, apBase, apA, apB;
        json level;  // null: the entry has no f_card_level
        const char* hp;
        const char* ap;
    };
    // The rows cover a plain level, an absent one, a level sent as text, and negative ratios: 10 +
    // 5 x -3 x 1 = -5. The last row drives hit points past the upper limit and attack past the
    // lower one.
    const Case cases[] = {
        {1000, 12, 3, 200, 5, 6, 10, "1360", "500"},
        {1000, 12, 3, 200, 5, 6, nullptr, "1000", "200"},  // absent level reads 0
        {1000, 12, 3, 200, 5, 6, "7", "1252", "410"},      // level sent as text
        {10, -3, 1, -50, 2, 2, 5, "-5", "-30"},
        // Single precision: 4097 x 4097 = 16785409 is not a float; the nearest is 16785408.
        {0, 4097, 4097, 16777216, 1, 1, 1, "16785408", "16777216"},
        // Beyond the int range the figure stops at the limit.
        {INT_MAX, 1000, 1000, INT_MIN, -1000, 1000, 100000, "2147483647", "-2147483648"},
    };
    // Serves both as the card's f_id and as the case number in failure messages, so each case
    // reads a row of its own.
    int id = 1;
    for (const Case& c : cases) {
        insert("t_card", {{"f_id", id},
                          {"f_hp_base", c.hpBase},
                          {"f_hp_ratio_a", c.hpA},
                          {"f_hp_ratio_b", c.hpB},
                          {"f_ap_base", c.apBase},
                          {"f_ap_ratio_a", c.apA},
                          {"f_ap_ratio_b", c.apB}});
        json entry = {{"f_system_card_id", id}};
        // A null level must be left out rather than stored, since the case is about an entry
        // without the key, not one holding a null.
        if (!c.level.is_null()) entry["f_card_level"] = c.level;
        const json record = sql_->getRoleCardRow(entry);
        EXPECT_EQ(record["f_hp"], c.hp) << "case " << id;
        EXPECT_EQ(record["f_ap"], c.ap) << "case " << id;
        // Ratios are printed as floating-point text with six decimals, so a stored 12 comes back
        // as "12.000000".
        EXPECT_EQ(record["f_hp_ratio_a"], std::to_string(c.hpA) + ".000000") << "case " << id;
        ++id;
    }
}

// The bonuses count by size and not by sign: with 10 and -20 the talent adds 30, where a plain sum
// would take 10 away.
TEST_F(SqlManCards, StrengthAddsTheTalentsAbsoluteBonuses) {
    insertTalent(1, "勇", {10, -20});
    // The signs alternate over all twelve columns, so a signed sum would be 0 while the absolute
    // one is 12. With 2 hit points that is exactly 14, and one column left out would drop the
    // strength from 1 to 0.
    insertTalent(2, "all", {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1});
    // The absolute value of INT_MIN is 2147483648, one more than an int can hold, so it has to be
    // taken in a wider type.
    insertTalent(3, "deep", {INT_MIN});
    struct Case {
        int hpBase, apBase, talent;
        const char* strength;
        const char* talentName;
    };
    const Case cases[] = {
        {1360, 500, 1, "135", "勇"},   // (1360 + 500 + 10 + 20) / 14
        {1360, 500, 0, "132", ""},     // no talent: (1360 + 500) / 14
        {1360, 500, 99, "132", ""},    // a talent without a row adds nothing
        {2, 0, 2, "1", "all"},         // (2 + 12) / 14
        {-1000, 0, 0, "-71", ""},      // truncated toward zero
        // The sum is kept in 64 bits: INT_MAX + 1 and |INT_MIN| never wrap round to INT_MIN.
        {INT_MAX, 1, 0, "153391689", ""},
        {0, 0, 3, "153391689", "deep"},
    };
    int id = 1;
    for (const Case& c : cases) {
        // No ratio columns are set, so the level 3 given below adds nothing and hit points and
        // attack stay at their base values.
        insert("t_card", {{"f_id", id}, {"f_hp_base", c.hpBase}, {"f_ap_base", c.apBase}, {"f_talent", c.talent}});
        const json record = sql_->getRoleCardRow({{"f_system_card_id", id}, {"f_card_level", 3}});
        EXPECT_EQ(record["card_strength"], c.strength) << "case " << id;
        EXPECT_EQ(record["f_talent_name"], c.talentName) << "case " << id;
        ++id;
    }
}

// A card list may name any level: at the largest ones hit points and attack
// stop at the int's limit (never the "-2147483648" a wrapped conversion
// leaves), strength is worked out from them without wrapping round, and the
// level is the server's as the game reads every entry figure ("%d" of its
// integer value, which stops at the limit).
TEST_F(SqlManCards, FiguresOfTheLargestLevelsStopAtTheLimit) {
    insert("t_card", {{"f_id", 1},
                      {"f_hp_base", 1000},
                      {"f_hp_ratio_a", 12},
                      {"f_hp_ratio_b", 3},
                      {"f_ap_base", 200},
                      {"f_ap_ratio_a", 5},
                      {"f_ap_ratio_b", 6}});
    insertTalent(2, "勇", {10, -20});
    struct Case {
        const char* what;
        json level;
        const char* levelText;
    };
    // Each level takes 1000 + level x 36 and 200 + level x 30 far beyond the int range. 2^63 is
    // one past the largest signed 64-bit value, and the twenty digits do not fit in an unsigned
    // one either, so the text has to be limited while it is read.
    const Case cases[] = {
        {"INT_MAX as text", "2147483647", "2147483647"},
        {"2^63 as text", "9223372036854775808", "2147483647"},
        {"2^63 as a number", json(9223372036854775808ull), "2147483647"},
        {"twenty digits", "99999999999999999999", "2147483647"},
    };
    // All the levels go through the list call in one go, so the records must come back in the
    // order of the cases to be matched by index.
    json list = json::array();
    for (const Case& c : cases) list.push_back({{"f_system_card_id", 1}, {"f_card_level", c.level}});
    const json records = sql_->getRoleCardRows(list);
    // This has to stop the test on a mismatch, because the loop below uses the record's index to
    // read the cases array.
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(records[i]["f_hp"], "2147483647");
        EXPECT_EQ(records[i]["f_ap"], "2147483647");
        EXPECT_EQ(records[i]["card_strength"], "306783378") << "(2 x INT_MAX) / 14, not the wrapped sum's -2 / 14";
        EXPECT_EQ(records[i]["f_card_level"], cases[i].levelText);
    }

    // With a talent the sum goes further past 32 bits; the strength is still its fourteenth.
    insert("t_card", {{"f_id", 3}, {"f_hp_base", INT_MAX}, {"f_ap_base", INT_MAX}, {"f_talent", 2}});
    // Card 3 has no ratios, so its figures are the bases themselves, already at the limit. The
    // talent's 10 + 20 raises the strength from 306783378 to 306783380, which shows that the bonus
    // is added after the figures are limited and is not lost.
    const json talented = sql_->getRoleCardRow({{"f_system_card_id", 3}, {"f_card_level", "9223372036854775808"}});
    EXPECT_EQ(talented["f_hp"], "2147483647");
    EXPECT_EQ(talented["card_strength"], "306783380");  // (2 x INT_MAX + 30) / 14
}

// The record draws on three sources: skill, second skill and talent are looked up by ids in the
// card row, weapon and formation by ids in the entry, and the other figures come from the card row
// or the entry itself.
TEST_F(SqlManCards, RecordJoinsTheEntryTheCardRowAndItsFittings) {
    insertFullCard(7, 3, 4, 5);
    // An empty bonus list leaves the strength to hit points and attack alone: (6058429 + 6109696)
    // / 14 = 869151.
    insertTalent(3, "talent", {});
    insertFitting("t_skill", 4, "skill");
    // The second skill is read from t_skill like the first. The two ids differ, so names or icons
    // swapped between f_skill and f_cti would be noticed.
    insertFitting("t_skill", 5, "cti");
    insertFitting("t_weapon", 8, "weapon");
    insertFitting("t_zhenfa", 9, "zhenfa");
    // Numbers and texts are mixed on purpose, since both forms must print alike. Some keys change
    // name on the way: f_weapon becomes f_weapon_id and f_count becomes f_blocks, while f_zhenfa
    // appears under its own name and as f_zhenfa_id.
    const json entry = {{"f_system_card_id", "7"},
                        {"f_player_card_id", 70001},
                        {"f_card_level", 12},
                        {"f_weapon", "8"},
                        {"f_zhenfa", 9},
                        {"f_player_level", 33},
                        {"f_is_master", 1},
                        {"f_cti_level", 4},
                        {"f_rec_energy", "2"},
                        {"f_count", 17},
                        {"f_use_jingyuan", 1},
                        {"f_uid", "90001"},
                        {"get_pve_score", 1200.9},
                        {"f_ranking", 3},
                        {"f_pve_strength", 400},
                        {"f_pvp_strength", 500},
                        {"f_exp", 88},
                        {"f_nick", "阿飞"},
                        {"f_title", 2},
                        {"f_login_date", "2013-05-01"},
                        {"f_date", "昨天"},
                        {"f_bg", "stage_bg/n003"},
                        {"f_lock", true},
                        {"f_pve_type", 2},
                        {"f_pvp_type", "1"},
                        {"f_other", "dropped"}};
    // Figures are cut to whole numbers, so a score of 1200.9 reads "1200", but f_lock is copied as
    // it is and stays a boolean.
    const json record = sql_->getRoleCardRow(entry);

    const std::set<std::string> expectedKeys(std::begin(sqlrecords::kCardRecordKeys),
                                             std::end(sqlrecords::kCardRecordKeys));
    // The set drops repeats, so this count also fails if a key is listed twice in kCardRecordKeys.
    EXPECT_EQ(expectedKeys.size(), 92u);
    // The sets must match both ways: a missing key fails, and so does an extra one such as the
    // entry's f_other.
    EXPECT_EQ(keysOf(record), expectedKeys);

    // Figures in the 700s identify their column, as 7 x 100 + position. Hit points and attack stay
    // below 2^24 = 16777216, where single precision still holds every whole number, so they are
    // exact here.
    const std::pair<const char*, json> expected[] = {
        {"f_id", "7"},
        {"f_player_card_id", "70001"},
        {"f_name", "f_name-7"},
        {"f_type", "702"},
        {"f_max_level", "708"},
        {"f_hp_base", "709"},
        {"f_hp_ratio_a", "710.000000"},
        {"f_hp_ratio_b", "711.000000"},
        {"f_ap_base", "712"},
        {"f_ap_ratio_a", "713.000000"},
        {"f_ap_ratio_b", "714.000000"},
        {"f_talent", "3"},
        {"f_skill", "4"},
        {"f_cti", "5"},
        {"f_get_blocks", "721"},
        {"f_need_blocks", "722"},
        {"f_source", "f_source-7"},
        {"f_icard_img", "f_icard_img-7"},
        {"f_fcard_md5", "f_fcard_md5-7"},
        {"f_bcard_bg", "f_bcard_bg-7"},
        {"f_name_md5", "f_name_md5-7"},
        {"f_intro", "745"},
        {"f_card_level", "12"},
        {"f_weapon_id", "8"},
        {"f_weapon_name", "weapon"},
        {"f_weapon_c_img", "weapon.png"},
        {"f_weapon_c_md5", "weapon-md5"},
        {"f_zhenfa_id", "9"},
        {"f_zhenfa_name", "zhenfa"},
        {"f_zhenfa_c_md5", "zhenfa-md5"},
        {"f_skill_name", "skill"},
        {"f_skill_c_img", "skill.png"},
        {"f_cti_name", "cti"},
        {"f_cti_c_md5", "cti-md5"},
        {"f_talent_name", "talent"},
        {"f_talent_c_img", "talent.png"},
        {"f_talent_c_md5", "talent-md5"},
        {"f_blocks", "17"},
        {"f_use_jingyuan", "1"},
        {"f_nick", "阿飞"},
        {"get_pve_score", "1200"},
        {"f_ranking", "3"},
        {"f_title", "2"},
        {"f_pve_strength", "400"},
        {"f_pvp_strength", "500"},
        {"f_login_date", "2013-05-01"},
        {"f_player_level", "33"},
        {"f_uid", "90001"},
        {"f_zhenfa", "9"},
        {"f_exp", "88"},
        {"f_system_card_id", "7"},
        // 709 + 12 x 710 x 711 and 712 + 12 x 713 x 714 in single precision.
        {"f_hp", "6058429"},
        {"f_ap", "6109696"},
        {"card_strength", "869151"},
        {"f_cti_level", "4"},
        {"f_is_master", "1"},
        {"f_rec_energy", "2"},
        {"f_date", "昨天"},
        {"f_bg", "stage_bg/n003"},
        {"f_lock", true},
        {"f_pve_master", "1"},
        {"f_pve_slave", "0"},
        {"f_pvp_master", "0"},
        {"f_pvp_slave", "1"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(record[key], value) << key;
}

TEST_F(SqlManCards, EntryFiguresDefaultsAndTeamFlags) {
    insert("t_card", {{"f_id", 1}, {"f_need_blocks", 50}});

    // Only the card id is given, so everything else that an entry supplies falls back to its
    // default: a fixed text for the owner's details, "0" for figures and an empty text for the
    // fittings.
    const json bare = sql_->getRoleCardRow({{"f_system_card_id", 1}});
    const std::pair<const char*, const char*> defaults[] = {
        {"f_nick", "散仙"},     {"f_title", "天狗星"},       {"f_login_date", "很久以前"}, {"f_date", "很久以前"},
        {"f_bg", "stage_bg/n000"}, {"f_player_card_id", "0"}, {"f_card_level", "0"},       {"f_uid", "0"},
        {"f_weapon_name", ""},  {"f_zhenfa_c_img", ""},      {"f_skill_name", ""},         {"f_cti_c_md5", ""},
    };
    for (const auto& [key, value] : defaults) EXPECT_EQ(bare[key], value) << key;
    // f_lock is the one key without a default. It appears only when the entry has it, which makes
    // 91 keys here against the full 92.
    EXPECT_FALSE(bare.contains("f_lock"));
    EXPECT_EQ(bare.size(), 91u);
    // A null owner text counts as absent; numbers are printed.
    const json nulls = sql_->getRoleCardRow({{"f_system_card_id", 1}, {"f_nick", nullptr}, {"f_bg", 5}});
    EXPECT_EQ(nulls["f_nick"], "散仙");
    EXPECT_EQ(nulls["f_bg"], "5");

    // The entry's f_need_blocks replaces the card's 50 only when it reads as a positive number.
    // Absent, 0, -3 and the unreadable "x" all leave the 50 in place.
    const std::pair<json, const char*> needBlocks[] = {
        {nullptr, "50"}, {0, "50"}, {-3, "50"}, {30, "30"}, {"1", "1"}, {"x", "50"},
    };
    for (const auto& [value, expected] : needBlocks) {
        json entry = {{"f_system_card_id", 1}};
        if (!value.is_null()) entry["f_need_blocks"] = value;
        EXPECT_EQ(sql_->getRoleCardRow(entry)["f_need_blocks"], expected) << value;
    }

    // Each type figure sets a pair of flags: 2 marks the master, 1 the slave, and another value or
    // none leaves both at "0". The two modes are independent of each other.
    struct Flags {
        json pve, pvp;
        const char *pveMaster, *pveSlave, *pvpMaster, *pvpSlave;
    };
    // The first two rows swap the values between the modes, so crossed flags would fail. The third
    // sends the types as text.
    const Flags flags[] = {
        {2, 1, "1", "0", "0", "1"},       {1, 2, "0", "1", "1", "0"},       {"2", "2", "1", "0", "1", "0"},
        {0, 3, "0", "0", "0", "0"},       {nullptr, nullptr, "0", "0", "0", "0"},
    };
    for (const Flags& f : flags) {
        json entry = {{"f_system_card_id", 1}};
        if (!f.pve.is_null()) entry["f_pve_type"] = f.pve;
        if (!f.pvp.is_null()) entry["f_pvp_type"] = f.pvp;
        const json record = sql_->getRoleCardRow(entry);
        EXPECT_EQ(record["f_pve_master"], f.pveMaster) << f.pve << "/" << f.pvp;
        EXPECT_EQ(record["f_pve_slave"], f.pveSlave) << f.pve << "/" << f.pvp;
        EXPECT_EQ(record["f_pvp_master"], f.pvpMaster) << f.pve << "/" << f.pvp;
        EXPECT_EQ(record["f_pvp_slave"], f.pvpSlave) << f.pve << "/" << f.pvp;
    }
}

// A positive card id without a row still gives a full record, unlike an id of 0 or below, for
// which the entry comes back unchanged.
TEST_F(SqlManCards, CardsAndFittingsWithoutRowsReadZerosAndEmptyTexts) {
    const json record = sql_->getRoleCardRow(
        {{"f_system_card_id", 404}, {"f_weapon", 5}, {"f_zhenfa", 6}, {"f_card_level", 9}, {"f_need_blocks", 2}});
    EXPECT_EQ(keysOf(record).size(), 91u);
    for (const char* key : {"f_name", "f_source", "f_bcard_img", "f_weapon_name", "f_zhenfa_c_img", "f_talent_name"}) {
        EXPECT_EQ(record[key], "") << key;
    }
    // Level 9 multiplies ratios that read as zero, so hit points, attack and strength stay at "0"
    // whatever the level.
    for (const char* key : {"f_type", "f_intro", "f_hp", "f_ap", "card_strength", "f_talent"}) {
        EXPECT_EQ(record[key], "0") << key;
    }
    EXPECT_EQ(record["f_hp_ratio_b"], "0.000000");
    // The weapon's id is taken from the entry and survives even though no such weapon exists; only
    // the looked-up name and icon are empty.
    EXPECT_EQ(record["f_weapon_id"], "5");
    EXPECT_EQ(record["f_need_blocks"], "2");
}

TEST_F(SqlManCards, ListKeepsEntriesWithoutACardInPlace) {
    insert("t_card", {{"f_id", 1}, {"f_name", "one"}});
    insert("t_card", {{"f_id", 2}, {"f_name", "two"}});
    // An id of 0 or below means no card, and the entry is handed back untouched. f_order is not a
    // record key, so its presence in the result proves that no record was built.
    const json empty = {{"f_system_card_id", 0}, {"f_order", 3}};
    const json locked = {{"f_system_card_id", "-1"}, {"f_lock", 1}};
    // Cards are asked for in the order 2, 1 with other elements between them, so a result sorted
    // by id or closed up over the gaps would fail.
    const json list = json::array({{{"f_system_card_id", 2}}, empty, "not an entry", locked, {{"f_system_card_id", 1}}});

    const json records = sql_->getRoleCardRows(list);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0]["f_name"], "two");
    EXPECT_EQ(records[1], empty);
    // An element that is not an object is passed through as well, so positions in the result
    // always match positions in the list.
    EXPECT_EQ(records[2], "not an entry");
    EXPECT_EQ(records[3], locked);
    EXPECT_EQ(records[4]["f_name"], "one");
    EXPECT_EQ(records[4], sql_->getRoleCardRow(list[4])) << "a list builds the same records as single entries";

    EXPECT_EQ(sql_->getRoleCardRow(empty), empty);
    // An argument that is not an array gives an empty array.
    EXPECT_EQ(sql_->getRoleCardRows(json::object()), json::array());
    EXPECT_EQ(sql_->database().openCount(), 1) << "a healthy sequence keeps one connection";
}

// A static card has no entry: the level is fixed at 1, giving 1000 + 12 x 3 = 1036 and 500 + 3 x 2
// = 506, and the keys that only an entry supplies are absent.
TEST_F(SqlManCards, StaticCardAtLevelOne) {
    insertTalent(2, "坚", {10, -20});
    insertFitting("t_skill", 3, "skill");
    insert("t_card", {{"f_id", 5},
                      {"f_name", "static"},
                      {"f_hp_base", 1000},
                      {"f_hp_ratio_a", 12},
                      {"f_hp_ratio_b", 3},
                      {"f_ap_base", 500},
                      {"f_ap_ratio_a", 3},
                      {"f_ap_ratio_b", 2},
                      {"f_talent", 2},
                      {"f_skill", 3},
                      {"f_cti", 77}});
    const json record = sql_->getRoleCardDataByID(5);
    EXPECT_EQ(record["f_id"], "5");
    EXPECT_EQ(record["f_name"], "static");
    EXPECT_EQ(record["f_hp_ratio_a"], "12") << "the generic conversion: no decimals";
    EXPECT_EQ(record["f_card_level"], "1");
    EXPECT_EQ(record["f_hp"], "1036");
    EXPECT_EQ(record["f_ap"], "506");
    EXPECT_EQ(record["card_strength"], "112");  // (1036 + 506 + 30) / 14
    EXPECT_EQ(record["f_skill_name"], "skill");
    EXPECT_EQ(record["f_skill_c_md5"], "skill-md5");
    EXPECT_EQ(record["f_cti_name"], "") << "a second skill without a row";
    EXPECT_EQ(record["f_talent_c_img"], "坚.png");
    EXPECT_FALSE(record.contains("f_player_card_id"));
    EXPECT_FALSE(record.contains("f_pve_master"));

    // Without a row the column names are still known, so f_name is present but empty. This differs
    // from a database that cannot be opened, where the columns of t_card are missing altogether.
    const json missing = sql_->getRoleCardDataByID(6);
    EXPECT_EQ(missing["f_name"], "") << "every t_card column reads empty";
    EXPECT_EQ(missing["f_hp"], "0");
    EXPECT_EQ(missing["card_strength"], "0");
}

TEST_F(SqlManCards, CampAlbumCardsAreTheFiveStarCardsInAlbumOrder) {
    // Card ids and insertion order both run against the album's order: card 11 sits at album
    // position 3 and card 12 at position 1, so only sorting by the album's f_id puts 12 first.
    insert("t_card", {{"f_id", 11}, {"f_camp", 1}, {"f_star", 5}, {"f_job", 4}, {"f_hp_base", 100},
                      {"f_hp_ratio_a", 2}, {"f_hp_ratio_b", 3}});
    insert("t_card", {{"f_id", 12}, {"f_camp", 1}, {"f_star", 5}});
    insert("t_card", {{"f_id", 13}, {"f_camp", 1}, {"f_star", 4}});
    insert("t_card", {{"f_id", 21}, {"f_camp", 2}, {"f_star", 5}});
    // Both tables have f_id and f_job. The album row holds 3 and 9 while the card holds 11 and 4,
    // so the checks below show which table's value is kept.
    insert("t_hero_album", {{"f_id", 3}, {"f_card_id", 11}, {"f_job", 9}});
    insert("t_hero_album", {{"f_id", 1}, {"f_card_id", 12}});
    insert("t_hero_album", {{"f_id", 2}, {"f_card_id", 13}});
    insert("t_hero_album", {{"f_id", 4}, {"f_card_id", 21}});
    // The album names card 99, which has no row in t_card. It must not appear for a camp, nor
    // leave an empty record behind.
    insert("t_hero_album", {{"f_id", 5}, {"f_card_id", 99}});

    const json rows = sql_->getCampAllPurpleMiniCardRows(1);
    // For camp 1, card 13 falls out with its four stars and card 21 belongs to camp 2, which
    // leaves cards 12 and 11.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["f_system_card_id"], "12");
    EXPECT_EQ(rows[1]["f_system_card_id"], "11");
    EXPECT_EQ(rows[1]["f_id"], "11") << "the card's f_id, the later column of that name";
    EXPECT_EQ(rows[1]["f_job"], "4");
    EXPECT_EQ(rows[1]["f_card_level"], "1");
    // Level 1 applies here too: 100 + 1 x 2 x 3 = 106.
    EXPECT_EQ(rows[1]["f_hp"], "106");
    EXPECT_EQ(rows[1]["f_ap"], "0");
    EXPECT_EQ(sql_->getCampAllPurpleMiniCardRows(2).size(), 1u);
    EXPECT_EQ(sql_->getCampAllPurpleMiniCardRows(3), json::array());
}

TEST_F(SqlManCards, MissingFileOrWrongKeyGivesTheEmptyResults) {
    // Card 1 really exists, so the empty results below come from the connection and not from a
    // lack of data.
    insert("t_card", {{"f_id", 1}, {"f_hp_base", 10}});
    const json entry = {{"f_system_card_id", 1}, {"f_card_level", 2}};
    // These are the keys worked out or joined after the card query. No column of t_card is among
    // them, because the names come from a query that could not run.
    const json closedStatic = {{"f_card_level", "1"}, {"f_hp", "0"},           {"f_ap", "0"},
                               {"card_strength", "0"}, {"f_skill_name", ""},   {"f_skill_c_img", ""},
                               {"f_skill_c_md5", ""},  {"f_cti_name", ""},     {"f_cti_c_img", ""},
                               {"f_cti_c_md5", ""},    {"f_talent_name", ""},  {"f_talent_c_img", ""},
                               {"f_talent_c_md5", ""}};

    // The two failures are kept apart: a good file opened with another key, and the right key for
    // a path where no file exists.
    Ref<SqlMan> wrongKey = SqlMan::createWithFile(file_, "WRONGKEY");
    Ref<SqlMan> missing = SqlMan::createWithFile(tmp_.at("none.db"), kKey);
    for (SqlMan* sql : {wrongKey.get(), missing.get()}) {
        // A single entry comes back unchanged, but the list call gives an empty array instead of
        // the entries, so a caller cannot match its positions after a failure.
        EXPECT_EQ(sql->getRoleCardRow(entry), entry);
        EXPECT_EQ(sql->getRoleCardRows(json::array({entry})), json::array());
        EXPECT_EQ(sql->getRoleCardDataByID(1), closedStatic);
        EXPECT_EQ(sql->getCampAllPurpleMiniCardRows(1), json::array());
        EXPECT_FALSE(sql->dbOpen()) << "a failed query leaves the connection closed";
    }
    // SQLite can create a file when it opens a path that does not exist; a failed read must not
    // leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(tmp_.at("none.db")));
    // The fixture's own connection works on after the failed attempts on the same file. Without
    // ratios, level 2 leaves hit points at the base of 10.
    EXPECT_EQ(sql_->getRoleCardRow(entry)["f_hp"], "10") << "the right key still reads the file";
}
