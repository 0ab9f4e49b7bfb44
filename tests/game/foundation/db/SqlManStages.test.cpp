// Stages, sub-stages with their drops, activity stages, adventure entries,
// tasks, ladder rewards and the albums, each joined from a server list and a
// small game database made for the test.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/SqlMan.h"
#include "tests/game/foundation/GameDbFixture.h"

using nlohmann::json;

namespace {

// Static rows the tests join with.
constexpr const char* kRows = R"SQL(
INSERT INTO t_stage VALUES (1, 10, 3, '桃园', 'stage/title1.png', 'md5-t1');
INSERT INTO t_stage VALUES (2, 20, 8, '虎牢关', 'stage/title2.png', 'md5-t2');
INSERT INTO t_hard_stage VALUES (1, 11, 30, '桃园(难)', 'stage/hard1.png', 'md5-h1');
INSERT INTO t_stage_list VALUES (101, 1, 1, '村口', '初战', 120, 300);
INSERT INTO t_hard_stage_list VALUES (101, 2, 1, '村口(难)', '再战', 240, 600);
INSERT INTO t_card (f_id, f_name, f_icard_img, f_icard_md5, f_icard_frame, f_icard_bg)
    VALUES (31, 'card 31', 'icard/31.png', 'md5-c31', 'frame_c', 'bg_c');
INSERT INTO t_items (f_id, f_name, f_img, f_img_frame, f_img_bg) VALUES (12, 'item 12', 'item12', 'frame_i', 'bg_i');
INSERT INTO t_weapon (f_id, f_name, f_small_img, f_small_md5, f_small_frame, f_small_bg)
    VALUES (5, 'weapon 5', 'weapon/5.png', 'md5-w5', 'frame_w', 'bg_w');
INSERT INTO t_zhenfa (f_id, f_name, f_small_img, f_small_md5, f_small_frame, f_small_bg)
    VALUES (6, 'zhenfa 6', 'zhenfa/6.png', 'md5-z6', 'frame_z', 'bg_z');
INSERT INTO t_goods (f_id, f_name, f_img) VALUES (14, 'goods 14', 'goods14');
INSERT INTO t_activity_stage VALUES (7, 2, 3, 40, 'intro', '活动', 'act/title7.png', 'md5-a7');
INSERT INTO t_activity_stage_list VALUES (701, 2, 1, 7, '活动一', 40, 500, 900, 'stage_bg/row');
INSERT INTO t_adventure VALUES (3, 4, 9, 25, '钓鱼', '钓鱼介绍', 'menu_off3', 'menu_on3', 'fish.html');
INSERT INTO t_task VALUES (41, '新手', 40, 2, 1, 3, 500, 6, 10, '升到10级', 'task41');
INSERT INTO t_pvp_score_reward VALUES (51, '奖励', 2, 88, 1, '31');
)SQL";

// GoogleTest runs SetUp before each TEST_F, so every test here starts with makeGameDb(kRows) and
// may then add rows with exec, remove the file or swap sql_ for another one.
class SqlManStages : public dbtest::GameDbFixture {
protected:
    void SetUp() override { makeGameDb(kRows); }
};

}  // namespace

TEST_F(SqlManStages, StageRowsReadTheTableOfTheGameMode) {
    // The ids come once as a number and once as a string, since the lookup has to take both. No
    // inserted row has id 99, so the second entry shows the record of an unmatched id.
    const json list = json::parse(R"([{"f_id": 1, "f_finished": "1", "f_need_level": 3}, {"f_id": "99"}])");
    // Every value comes out as a string, even the f_need_level sent as the number 3. The unmatched
    // entry keeps its place in the list but reads "0" and "", so its id 99 is not carried over.
    const json normal = json::parse(R"([
        {"f_id": "1", "f_order": "10", "f_name": "桃园", "f_title_img": "stage/title1.png", "f_title_md5": "md5-t1",
         "f_finished": "1", "f_need_level": "3"},
        {"f_id": "0", "f_order": "0", "f_name": "", "f_title_img": "", "f_title_md5": "",
         "f_finished": "0", "f_need_level": "0"}])");
    // Only the order, name and art change with the table. f_need_level stays "3" although the hard
    // row holds 30, because that value is taken from the server entry. The record of the unmatched
    // id is the same in both modes.
    json hard = normal;
    hard[0]["f_order"] = "11";
    hard[0]["f_name"] = "桃园(难)";
    hard[0]["f_title_img"] = "stage/hard1.png";
    hard[0]["f_title_md5"] = "md5-h1";

    // Mode 1 is the hard mode; normal (0), tower (3) and the others read the normal stages.
    for (const auto& [mode, expected] : {std::pair{1, hard}, {0, normal}, {3, normal}, {-1, normal}}) {
        EXPECT_EQ(sql_->getStageRows(list, mode), expected) << "mode " << mode;
    }
    // An input that is not an array must give an empty array rather than null, so a caller can
    // loop over the result without checking it.
    EXPECT_EQ(sql_->getStageRows(json::object(), 0), json::array()) << "not a list";
}

// The type of a drop picks the table and the names of the art keys: 2 reads t_card, 4 t_items, 5
// t_weapon, 6 t_zhenfa and 9 t_goods. The drop's own f_id and f_type are copied with the JSON type
// they were sent in, so "31" stays a string and 12 stays a number.
TEST_F(SqlManStages, DropsKeepTheArtOfTheirTypeInListOrder) {
    // Each element: the drop sent, and the icon it gives (null: none).
    const struct {
        json drop;
        json icon;
    } cases[] = {
        {{{"f_id", 12}, {"f_type", 4}},
         {{"f_id", 12}, {"f_type", 4}, {"f_img", "item12"}, {"f_img_frame", "frame_i"}, {"f_img_bg", "bg_i"}}},
        {{{"f_id", 0}, {"f_type", 2}}, nullptr},
        {{{"f_id", 7}, {"f_type", 3}}, nullptr},
        {{{"f_id", "31"}, {"f_type", "2"}},
         {{"f_id", "31"},
          {"f_type", "2"},
          {"f_icard_img", "icard/31.png"},
          {"f_icard_md5", "md5-c31"},
          {"f_icard_frame", "frame_c"},
          {"f_icard_bg", "bg_c"}}},
        {{{"f_id", 5}, {"f_type", 5}},
         {{"f_id", 5},
          {"f_type", 5},
          {"f_small_img", "weapon/5.png"},
          {"f_small_md5", "md5-w5"},
          {"f_small_frame", "frame_w"},
          {"f_small_bg", "bg_w"}}},
        {{{"f_id", 6}, {"f_type", 6}},
         {{"f_id", 6},
          {"f_type", 6},
          {"f_small_img", "zhenfa/6.png"},
          {"f_small_md5", "md5-z6"},
          {"f_small_frame", "frame_z"},
          {"f_small_bg", "bg_z"}}},
        {{{"f_id", 14}, {"f_type", 9}}, {{"f_id", 14}, {"f_type", 9}, {"f_img", "goods14"}}},
        // An id without a row still gives its icon, with empty art.
        {{{"f_id", 404}, {"f_type", 9}}, {{"f_id", 404}, {"f_type", 9}, {"f_img", ""}}},
        {{{"f_id", 14}, {"f_type", 1}}, nullptr},
        {{{"f_id", 14}, {"f_type", 7}}, nullptr},
        {{{"f_id", 14}, {"f_type", 8}}, nullptr},
        {{{"f_id", -3}, {"f_type", 9}}, nullptr},
        {{{"f_type", 4}}, nullptr},
        {json::array({1, 2}), nullptr},
        {"junk", nullptr},
    };
    // Both arrays are filled from the same table of cases, and the null icons are skipped.
    // Comparing whole arrays therefore checks which drops are left out and also that the rest keep
    // their order: 15 drops go in and 6 icons come out.
    json drops = json::array();
    json icons = json::array();
    for (const auto& c : cases) {
        drops.push_back(c.drop);
        if (!c.icon.is_null()) icons.push_back(c.icon);
    }
    // json::array keeps the outer braces a list holding one object. With plain nested braces,
    // nlohmann decides between array and object from the shape of the values.
    const json list = json::array({{{"f_id", 101}, {"f_drop", drops}}});

    EXPECT_EQ(sql_->getSubStageRows(list, 0)[0]["f_drop"], icons);
    // Id 101 has no row in t_activity_stage_list, where the only row is 701. The drops are still
    // joined, so they depend on the entry alone and not on the stage row being found.
    EXPECT_EQ(sql_->getActivitySubStageRows(list)[0]["f_drop"], icons);

    // The edge case of the stage screens: only the item 12 of three drops.
    const json three = json::parse(
        R"([{"f_id": 101, "f_drop": [{"f_id": 12, "f_type": 4}, {"f_id": 0, "f_type": 2}, {"f_id": 7, "f_type": 3}]}])");
    // icons[0] is the icon of item 12, the first case above. Id 0 is dropped although type 2 is a
    // known type, and id 7 is dropped because of its type 3.
    EXPECT_EQ(sql_->getSubStageRows(three, 0)[0]["f_drop"], json::array({icons[0]}));

    // Three forms of an entry without usable drops: no key, null, and a string in place of the
    // list. Each must still produce f_drop as an empty array, so the key can be read without a
    // check.
    for (const json& noDrops : {json::object(), json{{"f_drop", nullptr}}, json{{"f_drop", "12"}}}) {
        json entry = noDrops;
        entry["f_id"] = 101;
        EXPECT_EQ(sql_->getSubStageRows(json::array({entry}), 0)[0]["f_drop"], json::array()) << entry;
    }
}

TEST_F(SqlManStages, SubStageRecordsJoinTheRowAndTheEntry) {
    // The first entry mixes numbers and strings on purpose and carries f_other, which must not
    // reach the record. The second has the same id and a null f_times, which counts as left out.
    const json list = json::parse(R"([
        {"f_id": 101, "f_bg": "stage_bg/n003", "f_need_energy": 5, "f_times": "2", "f_max_times": 3,
         "f_rest_time": 0, "f_finished": 1, "f_other": "dropped"},
        {"f_id": 101, "f_times": null}])");
    // Values read from the database row become strings, while those copied from the entry keep
    // their JSON type: f_need_energy stays the number 5 and f_times the string "2".
    const json full = json::parse(R"({
        "f_id": "101", "f_order": "1", "f_stage_id": "1", "f_name": "村口", "f_intro": "初战",
        "f_get_exp": "120", "f_get_gold": "300", "f_bg": "stage_bg/n003", "f_drop": [],
        "f_need_energy": 5, "f_times": "2", "f_max_times": 3, "f_rest_time": 0, "f_finished": 1})");
    // Only f_drop is filled in when the entry lacks it. The other entry keys, f_bg among them, are
    // absent here instead of being set to a default.
    const json bare = json::parse(R"({
        "f_id": "101", "f_order": "1", "f_stage_id": "1", "f_name": "村口", "f_intro": "初战",
        "f_get_exp": "120", "f_get_gold": "300", "f_drop": []})");
    EXPECT_EQ(sql_->getSubStageRows(list, 0), json::array({full, bare})) << "entry keys the server left out stay out";

    const json hard = sql_->getSubStageRows(list, 1);
    // The size is asserted before indexing, so a short result stops the test here. Two entries
    // with the same id give two records; duplicates are not merged.
    ASSERT_EQ(hard.size(), 2u);
    EXPECT_EQ(hard[0]["f_order"], "2");
    EXPECT_EQ(hard[0]["f_name"], "村口(难)");
    EXPECT_EQ(hard[0]["f_get_exp"], "240");

    // An entry without a row still yields a record, so the result stays in step with the list. Its
    // f_id reads "0" and not the 5 that was sent, so callers must not use it to find the entry
    // again.
    const json missing = sql_->getSubStageRows(json::parse(R"([{"f_id": 5}])"), 0);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]["f_id"], "0");
    EXPECT_EQ(missing[0]["f_name"], "");
}

TEST_F(SqlManStages, ActivityRecordsTakeTheServersLevel) {
    // The row holds 40 and the entry sends 45, and the entry wins. The number sent for f_open
    // comes out as the string "1".
    const json stage = sql_->getActivityStageRows(
        json::parse(R"([{"f_id": 7, "f_need_level": "45", "f_open": 1, "f_open_time": "3600"}])"));
    EXPECT_EQ(stage, json::parse(R"([{
        "f_id": "7", "f_camp": "2", "f_order": "3", "f_need_level": "45", "f_name": "活动",
        "f_title_img": "act/title7.png", "f_title_md5": "md5-a7", "f_open": "1", "f_open_time": "3600"}])"));

    // Unlike getSubStageRows, this query turns the entry's values into strings: f_need_pve_score
    // 10 becomes "10". No level is sent, so f_need_level reads "0" and the 40 in the row does not
    // show.
    const json sub = sql_->getActivitySubStageRows(json::parse(
        R"([{"f_id": 701, "f_bg": "stage_bg/a001", "f_need_energy": "6", "f_need_pve_score": 10, "f_times": 1,
             "f_max_times": 3, "f_rest_time": 20, "f_free_time": "2"},
            {"f_id": 701}])"));
    EXPECT_EQ(sub[0], json::parse(R"({
        "f_id": "701", "f_camp": "2", "f_order": "1", "f_stage_id": "7", "f_name": "活动一", "f_need_level": "0",
        "f_get_exp": "500", "f_get_gold": "900", "f_bg": "stage_bg/a001", "f_drop": [], "f_need_energy": "6",
        "f_need_pve_score": "10", "f_times": "1", "f_max_times": "3", "f_rest_time": "20", "f_free_time": "2"})"));
    EXPECT_FALSE(sub[1].contains("f_bg")) << "the row's background is not used";
    // The bare entry shows two rules side by side: f_bg is left out when it was not sent, whereas
    // a counter such as f_times is present and reads "0".
    EXPECT_EQ(sub[1]["f_times"], "0");
}

TEST_F(SqlManStages, AdventureTaskAndRewardRecords) {
    // The short list form carries just the id and the two menu images. For the unmatched id 8 even
    // f_id is an empty string, unlike the stage and task records, where it reads "0".
    EXPECT_EQ(sql_->getAdventureRows(json::parse(R"([{"f_id": 3}, {"f_id": 8}])")), json::parse(R"([
        {"f_id": "3", "f_menu_off": "menu_off3", "f_menu_on": "menu_on3"},
        {"f_id": "", "f_menu_off": "", "f_menu_on": ""}])"));
    // The single form takes one entry object, not a list, and joins the full row with the server's
    // counters as strings, so true becomes "1". The entry sends no level here and the record shows
    // the row's 25.
    EXPECT_EQ(sql_->getAdventureRow(json::parse(
                  R"({"f_id": "3", "f_open": true, "f_open_time": 60, "f_count": "2", "f_limit_count": 5,
                      "f_need_count": 1, "f_times": 4})")),
              json::parse(R"({
        "f_id": "3", "f_order": "4", "f_open": "1", "f_need_level": "25", "f_name": "钓鱼", "f_intro": "钓鱼介绍",
        "f_menu_off": "menu_off3", "f_menu_on": "menu_on3", "f_url": "fish.html", "f_open_time": "60",
        "f_count": "2", "f_limit_count": "5", "f_need_count": "1", "f_times": "4"})"));

    // f_cur, f_need and f_ret are copied as they were sent, with their JSON type, and stay out
    // when the entry lacks them, as for id 2. The row's part is always present and falls back to
    // "0" and "".
    EXPECT_EQ(sql_->getTaskRows(json::parse(R"([{"f_id": 41, "f_cur": 3, "f_need": "10", "f_ret": 0}, {"f_id": 2}])")),
              json::parse(R"([{
        "f_id": "41", "f_name": "新手", "f_pre_id": "40", "f_order": "2", "f_camp": "1", "f_award_type": "3",
        "f_award_parameter": "500", "f_condition_type": "6", "f_condition_parameter": "10",
        "f_condition_intro": "升到10级", "f_img": "task41", "f_cur": 3, "f_need": "10", "f_ret": 0}, {
        "f_id": "0", "f_name": "", "f_pre_id": "0", "f_order": "0", "f_camp": "0", "f_award_type": "0",
        "f_award_parameter": "0", "f_condition_type": "0", "f_condition_parameter": "0",
        "f_condition_intro": "", "f_img": ""}])"));

    // The four server keys pass through unconverted: the price stays a number and even "x" is
    // accepted as f_time. The 2 and 88 stored in the row have no place in the record.
    EXPECT_EQ(sql_->getPvpRewardRows(
                  json::parse(R"([{"f_id": 51, "f_price": 300, "f_count": "1", "f_limit": 2, "f_time": "x"}])")),
              json::parse(R"([{"f_id": "51", "f_name": "奖励", "f_img_type": "1", "f_img": "31",
                               "f_price": 300, "f_count": "1", "f_limit": 2, "f_time": "x"}])"));
}

TEST_F(SqlManStages, ArtAlbumsPageByIdAndLeaveOutEmptyRows) {
    // Row f_id 0 is never counted nor shown; 20 rows with ids 1..20 (card 0 at id 9).
    std::string weapons = "INSERT INTO t_weapon_album VALUES (0, 500, 'zero', '', '', '')";
    std::string zhenfas = "INSERT INTO t_zhenfa_album (f_id, f_card_id) VALUES (0, 600)";
    // Ids are inserted from 20 down to 1, the reverse of the order the pages must have, so the
    // ascending order expected below does not simply repeat the order of insertion.
    for (int id = 20; id >= 1; --id) {
        const std::string n = std::to_string(id);
        weapons += ",(" + n + "," + std::to_string(id == 9 ? 0 : 100 + id) + ",'w" + n + ".png','m','f','b')";
        zhenfas += ",(" + n + "," + std::to_string(200 + id) + ")";
    }
    exec(weapons);
    exec(zhenfas);
    // 21 rows were inserted and only id 0 is left out. Id 9 counts although its card is 0, so the
    // total can be larger than the number of records all pages show together: 19 for the weapons.
    EXPECT_EQ(sql_->countWeaponAlbum(), 20);
    EXPECT_EQ(sql_->countZhenfaAlbum(), 20);

    // get<std::string>() throws if f_card_id is not a string, so the helper checks the type of the
    // ids as well as their order.
    auto cardIds = [](const json& page) {
        std::vector<std::string> ids;
        for (const json& record : page) ids.push_back(record["f_card_id"].get<std::string>());
        return ids;
    };
    using Ids = std::vector<std::string>;
    // Page p of size s covers the album ids (p-1)*s+1 to p*s. Page 3 of size 6 is ids 13 to 18,
    // hence cards 113 to 118. Pages below 1 read as page 1, and a size of 0 or less gives nothing.
    // In the last case the offset is far beyond the range of an int and must still land past the
    // end.
    const struct {
        int page, size;
        Ids weapon;
    } cases[] = {
        {1, 3, {"101", "102", "103"}},
        {0, 3, {"101", "102", "103"}},
        {-5, 3, {"101", "102", "103"}},
        {3, 6, {"113", "114", "115", "116", "117", "118"}},
        {2, 6, {"107", "108", "110", "111", "112"}},  // the row without a card leaves the page short
        {4, 6, {"119", "120"}},
        {5, 6, {}},
        {1, 0, {}},
        {1, -1, {}},
        {2147483647, 2147483647, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cardIds(sql_->getWeaponAlbumLimitRows(c.page, c.size)), c.weapon) << c.page << "/" << c.size;
    }
    // Same paging on the other album, whose cards are 200 plus the album id: ids 13 to 18 give 213
    // to 218.
    EXPECT_EQ(cardIds(sql_->getZhenfaAlbumLimitRows(3, 6)), (Ids{"213", "214", "215", "216", "217", "218"}));
    // Checks the whole record once, since the cases above look at f_card_id only. The album's own
    // f_id is not part of it.
    EXPECT_EQ(sql_->getWeaponAlbumLimitRows(1, 1),
              json::parse(R"([{"f_card_id": "101", "f_scard_img": "w1.png", "f_scard_md5": "m",
                               "f_scard_frame": "f", "f_scard_bg": "b"}])"));
}

TEST_F(SqlManStages, HeroAlbumGivesStaticCardsOfOneJob) {
    exec("INSERT INTO t_card (f_id, f_name, f_job, f_hp_base, f_hp_ratio_a, f_hp_ratio_b) VALUES "
         "(301, 'A', 1, 100, 2, 3), (302, 'B', 1, 50, 1, 1), (303, 'C', 2, 10, 1, 1)");
    // The values are album id, card id and job. Job 1 owns album ids 1, 3, 4 and 5, where 3 has no
    // card and 5 names card 999, which has no row in t_card.
    exec("INSERT INTO t_hero_album VALUES (1, 302, 1), (2, 303, 2), (3, 0, 1), (4, 301, 1), (5, 999, 1)");
    // The count looks at the album rows alone, so it is 4 for job 1, including the row with card 0
    // and the one whose card is unknown.
    EXPECT_EQ(sql_->countHeroAlbumByJob(1), 4);
    EXPECT_EQ(sql_->countHeroAlbumByJob(2), 1);
    EXPECT_EQ(sql_->countHeroAlbumByJob(3), 0);

    // The page is cut before empty rows are dropped, so three album rows give two records, and the
    // third place is not filled from the next page. The order follows the album id, which puts
    // card 302 ahead of 301.
    const json page = sql_->getHeroAlbumLimitRowsByJob(1, 1, 3);  // album ids 1, 3 (no card), 4
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0]["f_id"], "302");
    EXPECT_EQ(page[0]["f_name"], "B");
    EXPECT_EQ(page[1]["f_id"], "301");
    // No level was inserted with the card: the album shows it at level 1, where the base of 100
    // and the ratios 2 and 3 give 106 hit points.
    EXPECT_EQ(page[1]["f_card_level"], "1");
    EXPECT_EQ(page[1]["f_hp"], "106");

    const json second = sql_->getHeroAlbumLimitRowsByJob(1, 2, 3);
    // Card id 0 removes a row from the page, but an id that merely has no row in t_card does not:
    // 999 still gives a record.
    ASSERT_EQ(second.size(), 1u) << "album id 5, whose card has no row";
    EXPECT_EQ(sql_->getHeroAlbumLimitRowsByJob(1, 3, 3), json::array());
}

TEST_F(SqlManStages, WithoutTheFileEveryQueryAnswersItsEmptyResult) {
    // The file has to go before the first query of the test. A connection that was already open
    // could go on reading a deleted file on some systems, and the empty results below would not be
    // tested.
    std::filesystem::remove(file_);
    // Ids 1 and 3 do have rows in t_stage and t_adventure, so an empty result comes from the
    // absent file and not from an id that was not found.
    const json list = json::parse(R"([{"f_id": 1, "f_drop": [{"f_id": 12, "f_type": 4}]}, {"f_id": 3}])");
    EXPECT_EQ(sql_->getStageRows(list, 0), json::array());
    EXPECT_EQ(sql_->getSubStageRows(list, 1), json::array());
    EXPECT_EQ(sql_->getActivityStageRows(list), json::array());
    EXPECT_EQ(sql_->getActivitySubStageRows(list), json::array());
    EXPECT_EQ(sql_->getAdventureRows(list), json::parse("[{}, {}]")) << "one empty dictionary per entry";
    EXPECT_EQ(sql_->getAdventureRow(list[1]), json::object());
    EXPECT_EQ(sql_->getTaskRows(list), json::array());
    EXPECT_EQ(sql_->getPvpRewardRows(list), json::array());
    EXPECT_EQ(sql_->countHeroAlbumByJob(1), 0);
    EXPECT_EQ(sql_->getHeroAlbumLimitRowsByJob(1, 1, 6), json::array());
    EXPECT_EQ(sql_->countWeaponAlbum(), 0);
    EXPECT_EQ(sql_->getWeaponAlbumLimitRows(1, 6), json::array());
    EXPECT_EQ(sql_->countZhenfaAlbum(), 0);
    EXPECT_EQ(sql_->getZhenfaAlbumLimitRows(1, 6), json::array());
    // None of the queries above may count as an open, so a failed attempt must leave openCount()
    // at 0.
    EXPECT_EQ(sql_->database().openCount(), 0);
}

TEST_F(SqlManStages, ShortTablesOfAReplacedFileReadAsEmpty) {
    // A replacement file whose tables lack the later columns: the positions
    // that are not there read 0 and "", and nothing fails on the connection.
    dbtest::writeCipherDb(file_ = tmp_.at("short.db"), kKey,
                          "CREATE TABLE t_stage (f_id INTEGER, f_order INTEGER);"
                          "INSERT INTO t_stage VALUES (1, 10);"
                          "CREATE TABLE t_task (f_id INTEGER, f_name TEXT);"
                          "INSERT INTO t_task VALUES (41, 'task');"
                          "CREATE TABLE t_adventure (f_id INTEGER);"
                          "INSERT INTO t_adventure VALUES (3);");
    // sql_ still refers to the database made in SetUp, so a new one is created for the path just
    // assigned to file_, with the same key the file was written with.
    sql_ = SqlMan::createWithFile(file_, kKey);
    const json stage = sql_->getStageRows(json::parse(R"([{"f_id": 1}])"), 0);
    // The columns that exist are still read: the order is 10 from the row, while the art columns
    // beyond it give "". The two-column task table and the one-column adventure table behave
    // alike.
    EXPECT_EQ(stage[0]["f_order"], "10");
    EXPECT_EQ(stage[0]["f_title_md5"], "");
    const json task = sql_->getTaskRows(json::parse(R"([{"f_id": 41}])"));
    EXPECT_EQ(task[0]["f_name"], "task");
    EXPECT_EQ(task[0]["f_img"], "");
    EXPECT_EQ(sql_->getAdventureRow(json{{"f_id", 3}})["f_url"], "");
    // Queries on three short tables ran over one open. Had a column that is not there been treated
    // as a broken connection, a reopen would have raised this count.
    EXPECT_EQ(sql_->database().openCount(), 1) << "the connection stayed healthy";

    // A table that is missing altogether gives the empty result of the query.
    const json list = json::parse(R"([{"f_id": 1, "f_drop": [{"f_id": 12, "f_type": 4}]}])");
    // Compare this with an id that has no row: there the query runs and yields a record of "0" and
    // "". Here the table itself is absent, the query cannot run, and the list is empty.
    EXPECT_EQ(sql_->getSubStageRows(list, 0), json::array());
    EXPECT_EQ(sql_->getActivityStageRows(list), json::array());
    EXPECT_EQ(sql_->getPvpRewardRows(list), json::array());
    EXPECT_EQ(sql_->countWeaponAlbum(), 0);
    EXPECT_EQ(sql_->getWeaponAlbumLimitRows(1, 6), json::array());
}
