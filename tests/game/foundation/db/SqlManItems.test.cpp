// Treasure, formation, skill, item, suit and goods records of the game
// database, on a file holding the empty tables and the rows each test adds:
// the wearing card, odds and art read by position, suit counts, the goods
// overlays, and the empty results of a missing file or a wrong passphrase.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/SqlMan.h"
#include "tests/game/foundation/GameDbFixture.h"

using nlohmann::json;

namespace {

// Four columns for each of the three sizes small, middle and big. Both the rows written and the
// key sets expected are built from this one list, so an art column added here also shifts the key
// counts 30 and 25 checked below.
const char* const kArt[] = {"f_small_img",  "f_small_md5", "f_small_frame", "f_small_bg",
                            "f_middle_img", "f_middle_md5", "f_middle_frame", "f_middle_bg",
                            "f_big_img",    "f_big_md5",    "f_big_frame",    "f_big_bg"};

using dbtest::keysOf;

// A test adds the rows it wants to read, so ids such as 999 and 404 stand for a row that was not
// added. A row must be inserted before the first read that counts on it.
class SqlManItems : public dbtest::GameDbFixture {
protected:
    void SetUp() override {
        makeGameDb();
        skipSync();
    }

    // A treasure or formation with every column the records read; the art
    // columns hold "<table>-<column>".
    void insertTreasure(const std::string& table, int id) {
        std::vector<std::pair<std::string, SqlValue>> columns = {
            {"f_id", id},         {"f_name", "神剑"},     {"f_intro", "intro"},  {"f_star", 4},
            {"f_level", 2},       {"f_get_id", 3},        {"f_blocks_type", 5},  {"f_price_base", 600},
            {"f_c_img", "c.png"}, {"f_c_md5", "c-md5"},
        };
        // Table and column together make each value unlike the others, t_weapon-f_small_img for
        // one. A reader that mixes up two columns or the two tables then gives a visibly wrong
        // text.
        for (const char* art : kArt) columns.emplace_back(art, table + "-" + art);
        insert(table, columns);
        // The UPDATE finds its row by f_id, so it must follow the insert. The odds are fractions,
        // and the tests expect them back as text with six decimals: 0.35 as 0.350000.
        exec("UPDATE " + table + " SET f_upgrade_odds = 0.35, f_get_odds = 0.1 WHERE f_id = " + std::to_string(id));
    }
};

}  // namespace

TEST_F(SqlManItems, TreasureAndFormationRecords) {
    insertTreasure("t_weapon", 8);
    insertTreasure("t_zhenfa", 9);
    insert("t_card", {{"f_id", 7}, {"f_name", "持剑者"}, {"f_star", 5}});

    // The first entry mixes number and text ids, the second carries nothing but a treasure id that
    // has no row. One record is expected per entry, in the same order, so a caller can match them
    // by index.
    const json treasures = sql_->getWeaponRows(json::array({{{"f_system_weapon_id", 8},
                                                             {"f_player_weapon_id", "800"},
                                                             {"f_player_card_id", 5},
                                                             {"f_system_card_id", 7},
                                                             {"f_player_card_level", 30}},
                                                            {{"f_system_weapon_id", 999}}}));
    ASSERT_EQ(treasures.size(), 2u);
    const json& worn = treasures[0];
    // Eighteen names here and the twelve of kArt make 30. Comparing whole key sets catches an
    // extra key as well as a lost one, which reading single values would not.
    std::set<std::string> keys = {"f_system_weapon_id", "f_player_weapon_id", "f_player_card_id", "f_system_card_id",
                                  "f_name",          "f_intro",         "f_star",          "f_level",
                                  "f_get_id",        "f_upgrade_odds",  "f_get_odds",      "f_blocks_type",
                                  "f_price_base",    "f_c_img",         "f_c_md5",         "f_card_name",
                                  "f_card_star",     "f_player_card_level"};
    keys.insert(std::begin(kArt), std::end(kArt));
    // A std::set drops doubles, so this count shows that no name was listed twice and that none of
    // them also stands in kArt.
    EXPECT_EQ(keys.size(), 30u);
    EXPECT_EQ(keysOf(worn), keys);
    // The values are expected as text, also those the entry passed as numbers, like the card level
    // 30. In this json library the number 5 and the text "5" are not equal, so the type is checked
    // along with the value.
    const std::pair<const char*, const char*> expected[] = {
        {"f_system_weapon_id", "8"}, {"f_player_weapon_id", "800"},     {"f_player_card_id", "5"},
        {"f_system_card_id", "7"},   {"f_name", "神剑"},                {"f_intro", "intro"},
        {"f_star", "4"},             {"f_level", "2"},                  {"f_get_id", "3"},
        {"f_upgrade_odds", "0.350000"}, {"f_get_odds", "0.100000"},     {"f_blocks_type", "5"},
        {"f_price_base", "600"},     {"f_small_img", "t_weapon-f_small_img"}, {"f_big_bg", "t_weapon-f_big_bg"},
        {"f_c_img", "c.png"},        {"f_c_md5", "c-md5"},              {"f_card_name", "持剑者"},
        {"f_card_star", "5"},        {"f_player_card_level", "30"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(worn[key], value) << key;

    const json& unknown = treasures[1];  // a treasure id without a row
    // Without a row a text column gives "", a whole number "0" and the odds "0.000000". The card
    // name is a single space instead of "" because this entry names no card at all; "" is what a
    // card gives that was looked up and not found.
    EXPECT_EQ(unknown["f_name"], "");
    EXPECT_EQ(unknown["f_star"], "0");
    EXPECT_EQ(unknown["f_upgrade_odds"], "0.000000");
    EXPECT_EQ(unknown["f_card_name"], " ");

    // Formations have a record of the same size as treasures, 30 keys, but under their own two id
    // names. The treasure's id key must be gone, not just joined by the new one.
    const json formations = sql_->getZhenfaRows(json::array({{{"f_system_zhenfa_id", 9}, {"f_player_zhenfa_id", 900}}}));
    ASSERT_EQ(formations.size(), 1u);
    EXPECT_EQ(formations[0]["f_system_zhenfa_id"], "9");
    EXPECT_EQ(formations[0]["f_player_zhenfa_id"], "900");
    EXPECT_EQ(formations[0]["f_middle_md5"], "t_zhenfa-f_middle_md5");
    EXPECT_EQ(formations[0].size(), 30u);
    EXPECT_FALSE(formations[0].contains("f_system_weapon_id"));
    // An argument that is no array gives an empty array, so the caller can loop over the result
    // either way.
    EXPECT_EQ(sql_->getWeaponRows("not a list"), json::array());
}

TEST_F(SqlManItems, WearingCardNeedsBothCardIds) {
    insertTreasure("t_weapon", 8);
    insert("t_card", {{"f_id", 7}, {"f_name", "持剑者"}, {"f_star", 5}});
    // The ids are json values so that one table can hold both numbers and texts.
    struct Case {
        json playerCard, systemCard;
        const char* name;
        const char* star;
    };
    // With either id at zero, or the player's at -5, no card is read and both fields hold a single
    // space. Once both ids count, the card table decides: 7 gives the name and star, and 404 gives
    // "" and "0".
    const Case cases[] = {
        {0, 0, " ", " "},         {5, 0, " ", " "},     {0, 7, " ", " "},   {-5, 7, " ", " "},
        {5, 7, "持剑者", "5"},    {"6", "7", "持剑者", "5"},
        {5, 404, "", "0"},  // a card id without a row
    };
    for (const Case& c : cases) {
        const json entry = {{"f_system_weapon_id", 8}, {"f_player_card_id", c.playerCard}, {"f_system_card_id", c.systemCard}};
        const json treasure = sql_->getWeaponRows(json::array({entry}))[0];
        EXPECT_EQ(treasure["f_card_name"], c.name) << entry;
        EXPECT_EQ(treasure["f_card_star"], c.star) << entry;
        // Skill 1 has no row in this test, yet the card name must follow the same rule. The
        // wearing card depends on the two ids in the entry alone, not on the skill being found.
        const json skillEntry = {{"f_cti_id", 1}, {"f_player_card_id", c.playerCard}, {"f_system_card_id", c.systemCard}};
        EXPECT_EQ(sql_->getSkillRows(json::array({skillEntry}))[0]["f_card_name"], c.name) << skillEntry;
    }
}

TEST_F(SqlManItems, SkillRecords) {
    std::vector<std::pair<std::string, SqlValue>> columns = {
        {"f_id", 4},          {"f_type", 1},         {"f_name", "火球"}, {"f_intro", "desc"},
        {"f_power", 9},       {"f_max_level", 10},   {"f_c_img", "s.png"}, {"f_c_md5", "s-md5"}};
    for (const char* art : kArt) columns.emplace_back(art, std::string("skill-") + art);
    insert("t_skill", columns);
    // No WHERE is needed, as the skill added above is the one row of the table.
    exec("UPDATE t_skill SET f_upgrade_odds = 0.5");
    insert("t_card", {{"f_id", 7}, {"f_name", "法师"}, {"f_star", 3}});

    const json skills = sql_->getSkillRows(json::array({{{"f_cti_id", "4"},
                                                         {"f_cti_level", 3},
                                                         {"f_player_card_id", 5},
                                                         {"f_system_card_id", 7},
                                                         {"f_player_card_level", 20}}}));
    ASSERT_EQ(skills.size(), 1u);
    const json& skill = skills[0];
    // The thirteen names below other than the art, plus the twelve art columns, make 25. f_type
    // and f_power are filled in the row but have no place in that number, so a reader that passed
    // whole rows through would fail here.
    EXPECT_EQ(skill.size(), 25u);
    // f_level comes from the entry's f_cti_level, here 3, while f_max_level comes from the row,
    // here 10. Swapping the two sources would show.
    const std::pair<const char*, const char*> expected[] = {
        {"f_cti_id", "4"},        {"f_level", "3"},          {"f_player_card_id", "5"},  {"f_system_card_id", "7"},
        {"f_name", "火球"},       {"f_intro", "desc"},       {"f_max_level", "10"},      {"f_upgrade_odds", "0.500000"},
        {"f_small_img", "skill-f_small_img"},                {"f_big_bg", "skill-f_big_bg"},
        {"f_c_img", "s.png"},     {"f_c_md5", "s-md5"},      {"f_card_name", "法师"},    {"f_card_star", "3"},
        {"f_player_card_level", "20"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(skill[key], value) << key;
}

TEST_F(SqlManItems, WholeRowsById) {
    insertTreasure("t_weapon", 8);
    insert("t_items", {{"f_id", 101}, {"f_name", "碎片"}, {"f_price", 50}});
    const json weapon = sql_->getWeaponDataByID(8);
    EXPECT_EQ(weapon["f_name"], "神剑");
    EXPECT_EQ(weapon["f_upgrade_odds"], "0.350000");
    EXPECT_EQ(weapon["f_big_img"], "t_weapon-f_big_img");
    EXPECT_EQ(sql_->getItemsDataByID(101)["f_price"], "50");

    // Member pointers let one loop put the same check to five readers, each paired with the table
    // it has to read.
    const std::pair<json (SqlMan::*)(int), const char*> byId[] = {
        {&SqlMan::getWeaponDataByID, "t_weapon"}, {&SqlMan::getZhenfaDataByID, "t_zhenfa"},
        {&SqlMan::getSkillDataByID, "t_skill"},   {&SqlMan::getItemsDataByID, "t_items"},
        {&SqlMan::getGoodByID, "t_goods"},
    };
    for (const auto& [read, table] : byId) {
        // The call through a member pointer needs its own brackets, because a function call binds
        // tighter than ->*.
        const json row = (sql_.get()->*read)(999);
        // LIMIT 0 yields no row, and the row reader then answers with each column name and "".
        // Taking the expected keys from the table itself keeps the check right when a column is
        // added. Figures are "" here too, where the list records give "0".
        const json columns = sql_->myDBGetRowBySQL(std::string("SELECT * FROM ") + table + " LIMIT 0");
        EXPECT_EQ(row, columns) << table << ": every column, each \"\"";
        // Two empty objects would also compare equal, so this makes sure there were columns to
        // compare.
        EXPECT_FALSE(row.empty()) << table;
    }
}

TEST_F(SqlManItems, ItemListsAndSuitItems) {
    insert("t_items", {{"f_id", 101}, {"f_name", "碎片A"}, {"f_suit_id", 1}, {"f_sale_type", 2}, {"f_price", 50},
                       {"f_img", "a.png"}, {"f_img_frame", "fa"}, {"f_img_bg", "ba"}});
    exec("UPDATE t_items SET f_get_odds = 0.25 WHERE f_id = 101");
    insert("t_items", {{"f_id", 102}, {"f_name", "碎片B"}, {"f_suit_id", 1}});
    insert("t_items", {{"f_id", 103}, {"f_name", "碎片C"}, {"f_suit_id", 2}});

    const json listed = sql_->getItemsListRows(
        json::array({{{"f_item_id", 101}, {"f_count", "3"}, {"f_order", 2}}, {{"f_item_id", 999}, {"f_count", 1}}}));
    ASSERT_EQ(listed.size(), 2u);
    // The whole object is compared, so these eleven keys are all the record may have. The count
    // went in as text and the order as a number, and both come out as text.
    EXPECT_EQ(listed[0], (json{{"f_id", "101"},     {"f_name", "碎片A"},  {"f_suit_id", "1"}, {"f_sale_type", "2"},
                               {"f_price", "50"},   {"f_get_odds", "0.250000"}, {"f_img", "a.png"},
                               {"f_img_frame", "fa"}, {"f_img_bg", "ba"}, {"f_count", "3"},  {"f_order", "2"}}));
    EXPECT_EQ(listed[1]["f_id"], "0") << "an item id without a row";
    EXPECT_EQ(listed[1]["f_name"], "");
    EXPECT_EQ(listed[1]["f_count"], "1");
    EXPECT_EQ(listed[1]["f_order"], "0");

    // Whole rows of the suit's items with the entry's own count object.
    const json inSuit = sql_->getItemsRows(
        json::array({{{"f_item_id", 101}, {"f_count", 3}}, {{"f_item_id", 103}, {"f_count", "4"}}, {{"f_item_id", 102}}}),
        1);
    ASSERT_EQ(inSuit.size(), 3u);
    EXPECT_EQ(inSuit[0]["f_name"], "碎片A");
    EXPECT_EQ(inSuit[0]["f_get_odds"], "0.250000");
    // The count passes through as it came, the number 3 and the text "4" each keeping its type,
    // unlike the list records above, which turn it into text.
    EXPECT_EQ(inSuit[0]["f_count"], 3);
    EXPECT_EQ(inSuit[1]["f_name"], "") << "an item of another suit reads as an empty row";
    EXPECT_EQ(inSuit[1]["f_count"], "4");
    EXPECT_EQ(inSuit[2]["f_name"], "碎片B");
    EXPECT_FALSE(inSuit[2].contains("f_count")) << "no count in the entry, none in the record";
}

TEST_F(SqlManItems, SuitsInOrderWithoutIdZero) {
    // The f_order values run against the ids, 1 for suit 2 and 2 for suit 1, so a list sorted by
    // id would be noticed. Suit 0 has the lowest order and would come first if it were not left
    // out.
    insert("t_suit", {{"f_id", 1}, {"f_order", 2}, {"f_name", "套装一"}, {"f_source", "src1"}, {"f_use", "use1"}});
    insert("t_suit", {{"f_id", 2}, {"f_order", 1}, {"f_name", "套装二"}});
    insert("t_suit", {{"f_id", 0}, {"f_order", 0}, {"f_name", "zero"}});
    insert("t_suit", {{"f_id", 3}, {"f_order", 3}, {"f_name", "空"}});
    insert("t_items", {{"f_id", 101}, {"f_name", "A"}, {"f_suit_id", 1}});
    insert("t_items", {{"f_id", 102}, {"f_name", "B"}, {"f_suit_id", 1}});
    insert("t_items", {{"f_id", 0}, {"f_name", "zero"}, {"f_suit_id", 1}});
    insert("t_items", {{"f_id", 103}, {"f_name", "C"}, {"f_suit_id", 2}});

    const json suits = sql_->getSuitAndItemsList();
    ASSERT_EQ(suits.size(), 3u);
    EXPECT_EQ(suits[0]["f_id"], "2");
    EXPECT_EQ(suits[1]["f_id"], "1");
    EXPECT_EQ(suits[2]["f_id"], "3");
    // f_order decides the place of a suit in the list but is not part of its record.
    EXPECT_EQ(keysOf(suits[1]), (std::set<std::string>{"f_id", "f_name", "f_source", "f_use", "list"}));
    EXPECT_EQ(suits[1]["f_name"], "套装一");
    EXPECT_EQ(suits[1]["f_source"], "src1");
    EXPECT_EQ(suits[1]["f_use"], "use1");
    ASSERT_EQ(suits[1]["list"].size(), 2u);
    EXPECT_EQ(suits[1]["list"][0]["f_id"], "101");
    EXPECT_EQ(suits[1]["list"][1]["f_id"], "102");
    EXPECT_EQ(suits[0]["list"][0]["f_name"], "C");
    EXPECT_EQ(suits[2]["list"], json::array());

    // The player's suits: the smallest listed count is the number of whole suits.
    struct Case {
        json items;
        // The count keeps the type of the entry it was taken from, the number 1 but the text "2",
        // so the expected value has to be json as well.
        json suitCount;
        size_t shown;
    };
    // Counts of 3 and 1 make 1 whole suit, 5 and 2 make 2. An item without a count is taken as 0
    // and brings the suit down to "0", though both items are still listed. Item 0 is not listed,
    // which leaves two of the three entries in the first case.
    const Case cases[] = {
        {json::array({{{"f_item_id", 101}, {"f_item_count", 3}},
                      {{"f_item_id", 102}, {"f_item_count", 1}},
                      {{"f_item_id", 0}, {"f_item_count", 2}}}),
         1, 2},
        {json::array({{{"f_item_id", 101}, {"f_item_count", "5"}}, {{"f_item_id", 102}, {"f_item_count", "2"}}}), "2", 2},
        {json::array(), "0", 0},
        {json::array({{{"f_item_id", 101}}, {{"f_item_id", 102}, {"f_item_count", 4}}}), "0", 2},
        {"no list", "0", 0},
    };
    for (const Case& c : cases) {
        const json owned = sql_->getSuitAndItemsListByData(json::array({{{"f_suit_id", 1}, {"list", c.items}}}));
        ASSERT_EQ(owned.size(), 1u) << c.items;
        EXPECT_EQ(owned[0]["f_suit_count"], c.suitCount) << c.items;
        EXPECT_EQ(owned[0]["list"].size(), c.shown) << c.items;
        EXPECT_EQ(owned[0]["f_name"], "套装一");
    }
    const json owned = sql_->getSuitAndItemsListByData(json::array(
        {{{"f_suit_id", 0}, {"list", json::array()}},
         {{"f_suit_id", 1}, {"list", json::array({{{"f_item_id", 101}, {"f_item_count", 7}}})}},
         {{"f_suit_id", 999}}}));
    ASSERT_EQ(owned.size(), 1u) << "suit 0 and an unknown suit are left out";
    // The item's own columns are text, with "0" or "" where the insert set nothing, while the
    // count stays the number 7 from the entry.
    EXPECT_EQ(owned[0]["list"][0],
              (json{{"f_id", "101"}, {"f_item_count", 7}, {"f_name", "A"}, {"f_suit_id", "1"}, {"f_sale_type", "0"},
                    {"f_price", "0"}, {"f_get_odds", "0.000000"}, {"f_img", ""}, {"f_img_frame", ""}, {"f_img_bg", ""}}));
}

TEST_F(SqlManItems, GoodsWithTheServersFigures) {
    // The column is added so that the shop list has a table figure to remove. SQLite takes a NOT
    // NULL column in ALTER TABLE only with a default that is not NULL, and the goods inserted
    // below get that 90.
    exec("ALTER TABLE t_goods ADD COLUMN f_discount INTEGER NOT NULL DEFAULT 90");
    insert("t_goods", {{"f_id", 14}, {"f_name", "体力药"}, {"f_type", 1}, {"f_pay_order", 2}, {"f_img", "g14"},
                       {"f_price", 100}, {"f_count", 1}});
    insert("t_goods", {{"f_id", 16}, {"f_type", 1}, {"f_pay_order", 1}, {"f_price", 60}});
    insert("t_goods", {{"f_id", 18}, {"f_type", 2}, {"f_price", 30}, {"f_count", 8}});

    // In this list the entry's figures replace the table's with their type unchanged, so the price
    // is the number 80 and not 100. A figure the entry lacks is taken out, and an unknown key such
    // as f_x is not carried over.
    const json shop = sql_->getGoodsListRows(json::array(
        {{{"f_id", "14"}, {"f_price", 80}, {"f_count", "5"}, {"f_currency", 2}, {"f_rest_time", 3600}, {"f_x", 1}},
         {{"f_id", 999}, {"f_price", 1}}}));
    ASSERT_EQ(shop.size(), 2u);
    EXPECT_EQ(shop[0]["f_name"], "体力药");
    EXPECT_EQ(shop[0]["f_img"], "g14");
    EXPECT_EQ(shop[0]["f_price"], 80);
    EXPECT_EQ(shop[0]["f_count"], "5");
    EXPECT_EQ(shop[0]["f_currency"], 2);
    EXPECT_EQ(shop[0]["f_rest_time"], 3600);
    EXPECT_FALSE(shop[0].contains("f_discount")) << "the entry has no discount: the table's is removed";
    EXPECT_FALSE(shop[0].contains("f_x"));
    EXPECT_EQ(shop[1]["f_name"], "") << "a goods id without a row";
    EXPECT_EQ(shop[1]["f_price"], 1);
    EXPECT_FALSE(shop[1].contains("f_count"));

    const json table = sql_->myDBGetMoreRowsBySQL("SELECT * FROM t_goods");
    EXPECT_EQ(sql_->getAllGoodsListRows(json::array()), table);
    // This list starts from the table instead of the entries: each goods row appears, and the
    // entry only overwrites the figures it has. The ids "16" and 16 both match goods 16, so the
    // price 9 of the first wins over 7.
    const json all = sql_->getAllGoodsListRows(json::array(
        {{{"f_id", "16"}, {"f_price", 9}, {"f_count", 2}}, {{"f_id", 16}, {"f_price", 7}}, {{"f_id", 18}, {"f_count", 3}}}));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], table[0]);
    EXPECT_EQ(all[1]["f_price"], 9) << "the first matching entry";
    EXPECT_EQ(all[1]["f_count"], 2);
    EXPECT_EQ(all[2]["f_price"], "30") << "a figure the entry lacks keeps the table's";
    EXPECT_EQ(all[2]["f_count"], 3);

    // Goods 16 has f_pay_order 1 and goods 14 has 2, so the order expected is the reverse of the
    // ids.
    const json typeOne = sql_->getGoods(1);
    ASSERT_EQ(typeOne.size(), 2u);
    EXPECT_EQ(typeOne[0]["f_id"], "16");
    EXPECT_EQ(typeOne[1]["f_id"], "14");
    EXPECT_EQ(sql_->getGoods(3), json::array());
    EXPECT_EQ(sql_->getGoodByID(14)["f_img"], "g14");
}

TEST_F(SqlManItems, MissingFileOrWrongKeyGivesTheEmptyResults) {
    insertTreasure("t_weapon", 8);
    insert("t_suit", {{"f_id", 1}});
    insert("t_goods", {{"f_id", 14}});
    // createWithFile still returns a usable object in both cases; the failure shows in the results
    // of the reads.
    Ref<SqlMan> wrongKey = SqlMan::createWithFile(file_, "WRONGKEY");
    Ref<SqlMan> missing = SqlMan::createWithFile(tmp_.at("none.db"), kKey);
    const json weapons = json::array({{{"f_system_weapon_id", 8}, {"f_player_card_id", 1}, {"f_system_card_id", 1}}});
    for (SqlMan* sql : {wrongKey.get(), missing.get()}) {
        // The object has no keys at all here, while an unknown id in a readable file gives each
        // column with "".
        EXPECT_EQ(sql->getWeaponDataByID(8), json::object());
        EXPECT_EQ(sql->getGoodByID(14), json::object());
        EXPECT_EQ(sql->getWeaponRows(weapons), json::array());
        EXPECT_EQ(sql->getZhenfaRows(json::array({{{"f_system_zhenfa_id", 1}}})), json::array());
        EXPECT_EQ(sql->getSkillRows(json::array({{{"f_cti_id", 1}}})), json::array());
        EXPECT_EQ(sql->getItemsListRows(json::array({{{"f_item_id", 1}}})), json::array());
        EXPECT_EQ(sql->getSuitAndItemsList(), json::array());
        EXPECT_EQ(sql->getSuitAndItemsListByData(json::array({{{"f_suit_id", 1}}})), json::array());
        EXPECT_EQ(sql->getAllGoodsListRows(json::array({{{"f_id", 14}}})), json::array());
        EXPECT_EQ(sql->getGoods(0), json::array());
        // These two still give one record per entry with the entry's figures.
        EXPECT_EQ(sql->getItemsRows(json::array({{{"f_item_id", 1}, {"f_count", 3}}}), 1),
                  json::array({{{"f_count", 3}}}));
        EXPECT_EQ(sql->getGoodsListRows(json::array({{{"f_id", 14}, {"f_price", 5}, {"f_other", 1}}})),
                  json::array({{{"f_price", 5}}}));
        EXPECT_FALSE(sql->dbOpen());
    }
    EXPECT_EQ(sql_->getWeaponRows(weapons).size(), 1u) << "the right key still reads the file";
}
