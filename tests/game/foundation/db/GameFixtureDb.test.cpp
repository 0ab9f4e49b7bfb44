// The packaged game database as the game reads it, through the generic row
// readers: every table with its columns in file order (several tables are read
// by position), the rows that the game asks for by fixed ids, level tables to
// level 60, ids that point to rows that exist, and image paths whose MD5 is
// that of the file the content server serves.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "game/foundation/crypto/Digest.h"
#include "game/foundation/db/SqlMan.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/support/TempFolder.h"

using nlohmann::json;

namespace {

// Every table of the file: its columns in order, each "name type" (i integer,
// t text, r real).
const struct {
    const char* table;
    // The order matters as much as the names: a column moved within its table fails the comparison
    // even if nothing is missing.
    const char* columns;
} kTables[] = {
    {"t_system", "f_db_version i"},
    {"t_player",
     "f_uid i, f_nick t, f_camp i, f_vip i, f_vip_date i, f_level i, f_exp i, f_next_exp i, "
     "f_money i, f_gold i, f_energy i, f_energy_date i, f_max_energy i, f_power i, "
     "f_power_date i, f_max_power i, f_maxcard i, f_maxfriend i, f_max_lp i, f_pve_score i, "
     "f_pve_date i, f_pvp_score i, f_pvp_date i, f_pvp_counts i, f_pvp_ranking i, "
     "f_pvp_title t, f_ucard_blocks i, f_login_counts i, f_login_date i, f_pay_counts i, "
     "f_pay_money i, f_pay_date i, f_new_msg i"},
    {"t_player_pve_team", "f_id i, f_order i, f_player_card_id i, f_system_card_id i, f_level i, f_is_master i"},
    {"t_player_pvp_team", "f_id i, f_order i, f_player_card_id i, f_system_card_id i, f_level i, f_is_master i"},
    {"t_player_levelup", "f_level i, f_exp i"},
    {"t_card",
     "f_id i, f_name t, f_type i, f_camp i, f_star i, f_job i, f_need_lp i, f_exp_type i, "
     "f_max_level i, f_hp_base i, f_hp_ratio_a i, f_hp_ratio_b i, f_ap_base i, "
     "f_ap_ratio_a i, f_ap_ratio_b i, f_talent i, f_skill i, f_cti i, f_exp_base i, "
     "f_price_base i, f_upgrade i, f_get_blocks i, f_need_blocks i, f_source t, "
     "f_icard_img t, f_icard_md5 t, f_icard_frame t, f_icard_bg t, f_scard_img t, "
     "f_scard_md5 t, f_scard_frame t, f_scard_bg t, f_mcard_img t, f_mcard_md5 t, "
     "f_mcard_frame t, f_mcard_bg t, f_fcard_img t, f_fcard_md5 t, f_bcard_img t, "
     "f_bcard_md5 t, f_bcard_frame t, f_bcard_bg t, f_job_img t, f_name_img t, "
     "f_name_md5 t, f_intro i"},
    {"t_talent",
     "f_id i, f_name t, f_intro t, f_add_hp i, f_add_ap i, f_add_hp_rate i, "
     "f_add_ap_rate i, f_add_crit i, f_add_dodge i, f_add_hit i, f_add_block i, "
     "f_add_counter i, f_add_pierce i, f_add_heal i, f_add_speed i, f_c_img t, f_c_md5 t"},
    {"t_skill",
     "f_id i, f_type i, f_name t, f_intro t, f_power i, f_max_level i, f_upgrade_odds r, "
     "f_small_img t, f_small_md5 t, f_small_frame t, f_small_bg t, f_middle_img t, "
     "f_middle_md5 t, f_middle_frame t, f_middle_bg t, f_big_img t, f_big_md5 t, "
     "f_big_frame t, f_big_bg t, f_c_img t, f_c_md5 t"},
    {"t_weapon",
     "f_id i, f_name t, f_intro t, f_star i, f_level i, f_get_id i, f_upgrade_odds r, "
     "f_get_odds r, f_blocks_type i, f_price_base i, f_small_img t, f_small_md5 t, "
     "f_small_frame t, f_small_bg t, f_middle_img t, f_middle_md5 t, f_middle_frame t, "
     "f_middle_bg t, f_big_img t, f_big_md5 t, f_big_frame t, f_big_bg t, f_c_img t, "
     "f_c_md5 t"},
    {"t_zhenfa",
     "f_id i, f_name t, f_intro t, f_star i, f_level i, f_get_id i, f_upgrade_odds r, "
     "f_get_odds r, f_blocks_type i, f_price_base i, f_small_img t, f_small_md5 t, "
     "f_small_frame t, f_small_bg t, f_middle_img t, f_middle_md5 t, f_middle_frame t, "
     "f_middle_bg t, f_big_img t, f_big_md5 t, f_big_frame t, f_big_bg t, f_c_img t, "
     "f_c_md5 t"},
    {"t_items",
     "f_id i, f_name t, f_suit_id i, f_sale_type i, f_price i, f_get_odds r, f_img t, "
     "f_img_frame t, f_img_bg t, f_source t, f_stage_type i, f_stage_id i, f_stage_list_id i, "
     "f_stage_bg t, f_stage_title_img t, f_stage_title_md5 t"},
    {"t_suit", "f_id i, f_order i, f_name t, f_source t, f_use t"},
    {"t_goods",
     "f_id i, f_name t, f_type i, f_pay_order i, f_img t, f_intro t, f_vip i, f_price i, "
     "f_count i, f_currency i, f_limit_currency i, f_get_parameter i, f_use_type i"},
    {"t_stage", "f_id i, f_order i, f_need_level i, f_name t, f_title_img t, f_title_md5 t"},
    {"t_hard_stage", "f_id i, f_order i, f_need_level i, f_name t, f_title_img t, f_title_md5 t"},
    {"t_stage_list", "f_id i, f_order i, f_stage_id i, f_name t, f_intro t, f_get_exp i, f_get_gold i"},
    {"t_hard_stage_list", "f_id i, f_order i, f_stage_id i, f_name t, f_intro t, f_get_exp i, f_get_gold i"},
    {"t_activity_stage",
     "f_id i, f_camp i, f_order i, f_need_level i, f_intro t, f_name t, f_title_img t, "
     "f_title_md5 t"},
    {"t_activity_stage_list",
     "f_id i, f_camp i, f_order i, f_stage_id i, f_name t, f_need_level i, f_get_exp i, "
     "f_get_gold i, f_bg t"},
    {"t_adventure",
     "f_id i, f_order i, f_type i, f_need_level i, f_name t, f_intro t, f_menu_off t, "
     "f_menu_on t, f_url t"},
    {"t_task",
     "f_id i, f_name t, f_pre_id i, f_order i, f_camp i, f_award_type i, "
     "f_award_parameter i, f_condition_type i, f_condition_parameter i, "
     "f_condition_intro t, f_img t"},
    {"t_pvp_score_reward", "f_id i, f_name t, f_reward_type i, f_reward_id i, f_img_type i, f_img t"},
    {"t_hero_album", "f_id i, f_card_id i, f_job i"},
    {"t_weapon_album", "f_id i, f_card_id i, f_scard_img t, f_scard_md5 t, f_scard_frame t, f_scard_bg t"},
    {"t_zhenfa_album", "f_id i, f_card_id i, f_scard_img t, f_scard_md5 t, f_scard_frame t, f_scard_bg t"},
    {"t_card_levelup", "f_level i, f_exp_1 i, f_exp_2 i, f_exp_3 i, f_exp_4 i"},
    {"t_card_upgrade", "f_card_id i, f_get_cardid i, f_need_gold i"},
    {"t_book_exp", "f_id i, f_exp i"},
    {"t_card_intro", "f_id i, f_name t, f_intro t"},
    {"t_faq", "f_id i, f_intro t"},
    {"t_vip", "f_vip i, f_order i, f_intro t"},
    {"t_first_nick", "f_name t"},
    {"t_middle_nick", "f_name t"},
    {"t_last_nick", "f_name t"},
};

// Cuts at commas and drops the leading spaces of each piece: "f_id i, f_name t" gives "f_id i" and
// "f_name t". A piece of nothing but spaces would make substr throw, so the lists above must not
// hold one.
std::vector<std::string> splitColumns(const std::string& text) {
    std::vector<std::string> columns;
    std::stringstream in(text);
    std::string column;
    while (std::getline(in, column, ',')) columns.push_back(column.substr(column.find_first_not_of(' ')));
    return columns;
}

// Capital hex digits are refused, because the digests are later compared as plain text and "AB"
// would not equal "ab".
bool isMd5Hex(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
    }
    return true;
}

// Each test gets its own fixture object, and so its own folder, copy of the packaged file and
// connection; nothing one test does to the file can reach another.
class GameFixtureDb : public ::testing::Test {
protected:
    void SetUp() override {
        dbtest::copyPackaged("kwomb.db", file_);
        sql_ = SqlMan::createWithFile(file_, dbtest::packageKey());
    }

    // Answers an array with one object per row, keyed by column name or alias. Values arrive as
    // text, integers too, which is why the tests compare with std::to_string and convert before
    // they order numbers.
    json rows(const std::string& sql) { return sql_->myDBGetMoreRowsBySQL(sql); }
    json row(const std::string& sql) { return sql_->myDBGetRowBySQL(sql); }
    // The query must name its result n. Without that column the answer is -1, so a query that
    // fails cannot pass for a count of 0, which several checks below expect.
    int count(const std::string& sql) { return std::stoi(row(sql).value("n", std::string("-1"))); }

    TempFolder tmp_;
    // Must stay after tmp_, as members are initialised in the order of declaration and the path is
    // taken from the folder. The store comes last and is therefore destroyed first, before its
    // folder.
    std::filesystem::path file_ = tmp_.at("kwomb.db");
    Ref<SqlMan> sql_;
};

}  // namespace

TEST_F(GameFixtureDb, EveryTableHasItsColumnsInFileOrder) {
    for (const auto& expected : kTables) {
        std::vector<std::string> actual;
        for (const json& column : rows(std::string("PRAGMA table_info(") + expected.table + ")")) {
            const std::string type = column.value("type", std::string());
            // Shortens the declared type to its first letter in lower case, as in "INTEGER" to "i"
            // or "REAL" to "r". A column without a type becomes "?", which no expected list
            // contains.
            actual.push_back(column.value("name", std::string()) + " " +
                             static_cast<char>(std::tolower(static_cast<unsigned char>(type.empty() ? '?' : type[0]))));
        }
        EXPECT_EQ(actual, splitColumns(expected.columns)) << expected.table;
    }
    // The loop finds tables that are missing or changed; this count finds those that were added to
    // the file without an entry in the list above.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table'"),
              static_cast<int>(std::size(kTables)));
}

TEST_F(GameFixtureDb, RoleCardsAndFiveStarCardsOfBothCamps) {
    // The role choice sends card ids 1 to 3 (camp 1) and 4 to 6 (camp 2), one of each job.
    const struct {
        int id, camp, job;
    } roles[] = {{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 2, 1}, {5, 2, 2}, {6, 2, 3}};
    for (const auto& role : roles) {
        const json card = row("SELECT f_id, f_name, f_camp, f_job, f_max_level FROM t_card WHERE f_id = " +
                              std::to_string(role.id));
        EXPECT_EQ(card["f_id"], std::to_string(role.id));
        EXPECT_NE(card["f_name"], "") << role.id;
        EXPECT_EQ(card["f_camp"], std::to_string(role.camp)) << role.id;
        EXPECT_EQ(card["f_job"], std::to_string(role.job)) << role.id;
    }
    // Character creation and soul calling list the five-star album cards of a camp.
    for (int camp : {1, 2}) {
        // The condition on t_card in WHERE drops album rows whose card is missing, since their
        // joined columns are null. Only album entries with a real card of the camp are counted.
        const json cards = rows("SELECT * FROM t_hero_album LEFT JOIN t_card ON t_hero_album.f_card_id = t_card.f_id "
                                "WHERE t_card.f_camp = " +
                                std::to_string(camp) + " AND t_card.f_star = 5 ORDER BY t_hero_album.f_id");
        EXPECT_GE(cards.size(), 3u) << "camp " << camp;
    }
}

TEST_F(GameFixtureDb, RowsThatTheGameAsksForByFixedIds) {
    // Goods of the dialogs: fish packagings, cake, soul, rename, stage reset.
    for (int id : {14, 16, 18, 26, 27, 29}) {
        // A missing goods row cannot pass: the id read back is compared with the one asked for
        // before the name and image are looked at.
        const json goods = row("SELECT f_id, f_name, f_img, f_price FROM t_goods WHERE f_id = " + std::to_string(id));
        EXPECT_EQ(goods["f_id"], std::to_string(id));
        EXPECT_NE(goods["f_name"], "") << id;
        EXPECT_NE(goods["f_img"], "") << id;
    }
    // The same ids 1 to 4 are asked of two tables, so each adventure needs a help text under its
    // own number.
    for (int id = 1; id <= 4; ++id) {
        const json entry = row("SELECT * FROM t_adventure WHERE f_id = " + std::to_string(id));
        EXPECT_NE(entry["f_name"], "") << "adventure " << id;
        EXPECT_NE(entry["f_menu_off"], "") << "adventure " << id;
        EXPECT_NE(entry["f_menu_on"], "") << "adventure " << id;
        EXPECT_NE(row("SELECT f_intro FROM t_faq WHERE f_id = " + std::to_string(id))["f_intro"], "") << "faq " << id;
    }
    for (const char* table : {"t_first_nick", "t_middle_nick", "t_last_nick"}) {
        // Blank names are left out of the count, so ten rows of which one is empty would fall
        // short.
        EXPECT_GE(count(std::string("SELECT COUNT(*) AS n FROM ") + table + " WHERE f_name <> ''"), 10) << table;
    }
    // Counts levels, not rows, because one level may have several lines of text: rows with f_vip
    // 0, 0 and 1 would count as 2.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT f_vip) AS n FROM t_vip"), 7);
    for (const char* table : {"t_stage", "t_hard_stage", "t_activity_stage", "t_task", "t_pvp_score_reward",
                              "t_weapon", "t_zhenfa", "t_skill", "t_talent", "t_items", "t_suit"}) {
        // A lower bound, so that content can be added to these tables without a change here.
        EXPECT_GE(count(std::string("SELECT COUNT(*) AS n FROM ") + table), 3) << table;
    }
    EXPECT_EQ(count("SELECT COUNT(DISTINCT f_camp) AS n FROM t_activity_stage"), 2);
}

TEST_F(GameFixtureDb, LevelTablesGrowToLevelSixty) {
    const json cardLevels = rows("SELECT * FROM t_card_levelup ORDER BY f_level");
    const json playerLevels = rows("SELECT * FROM t_player_levelup ORDER BY f_level");
    // Both sizes have to hold before the loop, which indexes the two arrays up to 59.
    ASSERT_EQ(cardLevels.size(), 60u);
    ASSERT_EQ(playerLevels.size(), 60u);
    const char* const columns[] = {"f_exp_1", "f_exp_2", "f_exp_3", "f_exp_4"};
    // Index i must hold level i + 1, so 0 is level 1 and 59 is level 60. With exactly sixty
    // ordered rows, this rules out gaps and repeated levels.
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(cardLevels[i]["f_level"], std::to_string(i + 1));
        EXPECT_EQ(playerLevels[i]["f_level"], std::to_string(i + 1));
        for (const char* column : columns) {
            // Converted to a number before comparing, because as text "90" would rank above "100".
            const int exp = std::stoi(cardLevels[i][column].get<std::string>());
            if (i == 0) {
                EXPECT_EQ(exp, 0) << column;
            } else {
                // Strictly greater, so two levels with the same experience fail. The branch above
                // keeps level 1 away from the index i - 1.
                EXPECT_GT(exp, std::stoi(cardLevels[i - 1][column].get<std::string>())) << column << " " << i + 1;
            }
        }
        // Level 1 has no level before it to compare with. Unlike the card table, the player
        // table's first value is not held to 0 here.
        if (i > 0) {
            EXPECT_GT(std::stoi(playerLevels[i]["f_exp"].get<std::string>()),
                      std::stoi(playerLevels[i - 1]["f_exp"].get<std::string>()));
        }
    }
    // A higher experience type needs more at every level.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM t_card_levelup WHERE f_level > 1 AND NOT "
                    "(f_exp_1 < f_exp_2 AND f_exp_2 < f_exp_3 AND f_exp_3 < f_exp_4)"),
              0);
    // No card can level beyond the tables.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM t_card WHERE f_max_level < 1 OR f_max_level > 60"), 0);
}

TEST_F(GameFixtureDb, EveryIdThatARowNamesHasItsRow) {
    // Most queries keep every referring row with a LEFT JOIN and pick those whose partner came out
    // null. Where an id of 0 stands for no reference, a "> 0" condition leaves it out: a card with
    // f_skill 0 is ignored, one with f_skill 7 is listed if t_skill has no row 7.
    const struct {
        const char* what;
        // Some queries also ask that the partner fits: the next treasure or formation must be
        // exactly one level higher, so a level 2 row pointing to a level 4 row is listed although
        // both exist.
        const char* orphans;  // the rows whose reference has no row
    } references[] = {
        {"card skill", "SELECT c.f_id FROM t_card c LEFT JOIN t_skill s ON s.f_id = c.f_skill "
                       "WHERE c.f_skill > 0 AND s.f_id IS NULL"},
        {"card second skill", "SELECT c.f_id FROM t_card c LEFT JOIN t_skill s ON s.f_id = c.f_cti "
                              "WHERE c.f_cti > 0 AND s.f_id IS NULL"},
        {"card talent", "SELECT c.f_id FROM t_card c LEFT JOIN t_talent t ON t.f_id = c.f_talent "
                        "WHERE c.f_talent > 0 AND t.f_id IS NULL"},
        {"card job", "SELECT f_id FROM t_card WHERE f_job < 1 OR f_job > 14 OR f_camp NOT IN (1, 2, 3)"},
        {"evolution source", "SELECT u.f_card_id FROM t_card_upgrade u LEFT JOIN t_card c ON c.f_id = u.f_card_id "
                             "WHERE c.f_id IS NULL"},
        {"evolution result", "SELECT u.f_card_id FROM t_card_upgrade u LEFT JOIN t_card c ON c.f_id = u.f_get_cardid "
                             "WHERE c.f_id IS NULL"},
        {"hero album card", "SELECT a.f_id FROM t_hero_album a LEFT JOIN t_card c ON c.f_id = a.f_card_id "
                            "WHERE c.f_id IS NULL OR c.f_job <> a.f_job"},
        {"treasure album", "SELECT a.f_id FROM t_weapon_album a LEFT JOIN t_weapon w ON w.f_id = a.f_card_id "
                           "WHERE w.f_id IS NULL"},
        {"formation album", "SELECT a.f_id FROM t_zhenfa_album a LEFT JOIN t_zhenfa z ON z.f_id = a.f_card_id "
                            "WHERE z.f_id IS NULL"},
        {"next treasure", "SELECT w.f_id FROM t_weapon w LEFT JOIN t_weapon n ON n.f_id = w.f_get_id "
                          "WHERE w.f_get_id > 0 AND (n.f_id IS NULL OR n.f_level <> w.f_level + 1)"},
        {"next formation", "SELECT z.f_id FROM t_zhenfa z LEFT JOIN t_zhenfa n ON n.f_id = z.f_get_id "
                           "WHERE z.f_get_id > 0 AND (n.f_id IS NULL OR n.f_level <> z.f_level + 1)"},
        {"item suit", "SELECT i.f_id FROM t_items i LEFT JOIN t_suit s ON s.f_id = i.f_suit_id "
                      "WHERE i.f_suit_id > 0 AND s.f_id IS NULL"},
        {"suit items", "SELECT s.f_id FROM t_suit s WHERE NOT EXISTS "
                       "(SELECT 1 FROM t_items i WHERE i.f_suit_id = s.f_id)"},
        {"sub-stage", "SELECT l.f_id FROM t_stage_list l LEFT JOIN t_stage s ON s.f_id = l.f_stage_id "
                      "WHERE s.f_id IS NULL"},
        {"hard sub-stage", "SELECT l.f_id FROM t_hard_stage_list l LEFT JOIN t_hard_stage s ON s.f_id = l.f_stage_id "
                           "WHERE s.f_id IS NULL"},
        {"activity sub-stage", "SELECT l.f_id FROM t_activity_stage_list l LEFT JOIN t_activity_stage s "
                               "ON s.f_id = l.f_stage_id WHERE s.f_id IS NULL OR s.f_camp <> l.f_camp"},
        {"stage without sub-stages", "SELECT s.f_id FROM t_stage s WHERE NOT EXISTS "
                                     "(SELECT 1 FROM t_stage_list l WHERE l.f_stage_id = s.f_id)"},
        {"earlier task", "SELECT t.f_id FROM t_task t LEFT JOIN t_task p ON p.f_id = t.f_pre_id "
                         "WHERE t.f_pre_id > 0 AND p.f_id IS NULL"},
        {"task card prize", "SELECT t.f_id FROM t_task t LEFT JOIN t_card c ON c.f_id = CAST(t.f_img AS INTEGER) "
                            "WHERE t.f_award_type = 2 AND c.f_id IS NULL"},
        {"ladder card prize", "SELECT r.f_id FROM t_pvp_score_reward r LEFT JOIN t_card c "
                              "ON c.f_id = CAST(r.f_img AS INTEGER) WHERE r.f_img_type = 1 AND c.f_id IS NULL"},
        {"card introduction", "SELECT i.f_id FROM t_card_intro i LEFT JOIN t_card c ON c.f_name = i.f_name "
                              "WHERE c.f_id IS NULL"},
    };
    for (const auto& reference : references) {
        // The ids themselves are compared with an empty array, not just their number, and the loop
        // goes on after a failure so that one run covers every kind of reference.
        EXPECT_EQ(rows(reference.orphans), json::array()) << reference.what;
    }
}

TEST_F(GameFixtureDb, EveryImagePathHasTheMd5OfTheFileTheContentServerServes) {
    std::ifstream in(ZT_SOURCE_DIR "/resources/gamedata/art/manifest.json");
    // Parsing without exceptions turns a missing or broken manifest into a discarded value. That
    // is no object, so the next line ends the test with a plain failure.
    const json manifest = json::parse(in, nullptr, false);
    ASSERT_TRUE(manifest.is_object());
    std::set<std::string> listed;
    for (const json& entry : manifest["art"]) {
        // Entries marked as screen art are left out, because no row is expected to name them and
        // the comparison of both sets at the end would fail. An entry without the mark counts as
        // listed.
        if (!entry.value("screen", false)) listed.insert(entry["path"].get<std::string>());
    }

    std::set<std::string> named;
    int checked = 0;
    // Tables and columns are taken from the file, not from the list at the top, so a new image
    // column with a digest beside it is checked without a change here.
    for (const json& table : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const std::string name = table["name"];
        std::set<std::string> columns;
        for (const json& column : rows("PRAGMA table_info(" + name + ")")) columns.insert(column["name"]);
        for (const std::string& column : columns) {
            // The length is tested first because size() - 4 is unsigned and would wrap round for a
            // shorter name; a name of just "_img" has no stem to build on and is skipped as well.
            if (column.size() <= 4 || column.compare(column.size() - 4, 4, "_img") != 0) continue;
            // The pair shares its stem: "f_icard_img" loses its last four characters and becomes
            // "f_icard_md5".
            const std::string md5Column = column.substr(0, column.size() - 4) + "_md5";
            // Image columns without a digest, such as f_job_img of t_card or f_img of t_goods,
            // have nothing to compare and are passed over.
            if (!columns.count(md5Column)) continue;
            // An item that drops on no stage has no stage title to name.
            const std::string staged = name == "t_items" ? " WHERE f_stage_id > 0" : "";
            // The aliases give both values the same keys whichever column is being read. The names
            // joined into the statement come from the schema just queried, since SQL cannot bind a
            // table or column name as a parameter.
            for (const json& image :
                 rows("SELECT " + column + " AS img, " + md5Column + " AS md5 FROM " + name + staged)) {
                const std::string path = image["img"];
                const std::string md5 = image["md5"];
                const std::string where = name + "." + column + " " + path;
                // Ends the test at an empty path, which has no point for the split below to find.
                ASSERT_FALSE(path.empty()) << where << ": every row of the fixture names its art";
                EXPECT_TRUE(isMd5Hex(md5)) << where << ": " << md5;
                // Reports at once, with table and column, a path that the manifest lacks; the
                // opposite case, listed art that no row names, shows only in the last comparison.
                EXPECT_TRUE(listed.count(path)) << where;
                const std::size_t point = path.rfind('.');
                // The served file has "-hd" before its extension: for "art/card.png" the last
                // point is at 8, which gives "art/card-hd.png". A path without a point would make
                // the second substr throw.
                const std::string served = path.substr(0, point) + "-hd" + path.substr(point);
                const std::string bytes = readBytes(std::filesystem::path(ZT_RESOURCES_DIR) / "content" / served);
                // The digest in the row belongs to the bytes of the "-hd" file, although the row
                // names the path without it. Replacing such a file therefore means updating every
                // row that names it.
                EXPECT_EQ(ztMD5Hex(bytes.data(), bytes.size()), md5) << where;
                named.insert(path);
                // Counts rows, while the set above holds each path once: two rows sharing an image
                // add 2 here and 1 there.
                ++checked;
            }
        }
    }
    // Shows that the loops really ran. Two empty sets would be equal too, so the comparison below
    // proves nothing without a fair number of checked rows.
    EXPECT_GT(checked, 300);
    EXPECT_EQ(named, listed) << "the manifest lists exactly the art that the rows name";
}
