// Stages, sub-stages, activity stages, adventure entries, tasks, ladder rewards
// and the albums: the server sends ids and the player's progress, the game
// database the texts, titles, art and fixed rewards. Each record joins one
// server entry with its static row.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "game/foundation/json/JsonValue.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/SqlRecords.h"

using nlohmann::json;

namespace {

using sqlrecords::decimal;
using sqlrecords::decimalAt;
using sqlrecords::entryInt;
using sqlrecords::firstInt;
using sqlrecords::joinById;
using sqlrecords::rowPerEntry;
using sqlrecords::stepForId;
using sqlrecords::textAt;

// Copies the entry's own value of each key; a key the entry lacks stays absent.
void copyEntryObjects(json& record, const json& entry, std::initializer_list<const char*> keys) {
    for (const char* key : keys) sqlrecords::copyEntryObject(record, entry, key);
}

// Sets each key to the integer value of the entry's key, printed "%d".
void copyEntryDecimals(json& record, const json& entry, std::initializer_list<const char*> keys) {
    // Every key is assigned here, so the record has all of them even when the entry lacks some.
    // This differs from copyEntryObjects, where a missing key stays missing.
    for (const char* key : keys) record[key] = sqlrecords::entryDecimal(entry, key);
}

// The art of one drop type: its table and the columns read after f_id, f_type.
struct DropArt {
    // Compared with the drop's f_type. A type may appear once only in the table, because the
    // search stops at the first match.
    int type;
    const char* sql;
    // The names must follow the SELECT's column order, since icons() pairs them by position. A
    // shorter list leaves the remaining places null: type 4 fills three and type 9 fills one.
    const char* keys[4];  // in the statement's column order; unused places null
};

// An entry's index here is also the index of its prepared statement in DropReader. A drop whose
// type is not listed, such as 1 or 3, gives no icon at all.
const DropArt kDropArt[] = {
    {2, "SELECT f_icard_img,f_icard_md5,f_icard_frame,f_icard_bg FROM t_card WHERE f_id=?",
     {"f_icard_img", "f_icard_md5", "f_icard_frame", "f_icard_bg"}},
    {4, "SELECT f_img,f_img_frame,f_img_bg FROM t_items WHERE f_id=?", {"f_img", "f_img_frame", "f_img_bg"}},
    {5, "SELECT f_small_img,f_small_md5,f_small_frame,f_small_bg FROM t_weapon WHERE f_id=?",
     {"f_small_img", "f_small_md5", "f_small_frame", "f_small_bg"}},
    {6, "SELECT f_small_img,f_small_md5,f_small_frame,f_small_bg FROM t_zhenfa WHERE f_id=?",
     {"f_small_img", "f_small_md5", "f_small_frame", "f_small_bg"}},
    {9, "SELECT f_img FROM t_goods WHERE f_id=?", {"f_img"}},
};

// The drop icons of sub-stage entries, with each type's statement prepared on
// first use and kept for the rest of the query.
class DropReader {
public:
    // Only a reference is kept, so the Query must outlive the reader. Callers declare the Query
    // first, and locals are destroyed in reverse order, which releases the statements before it.
    explicit DropReader(SqlMan::Query& query) : query_(query) {}

    // Turns the entry's f_drop list into icons, in list order. A missing or non-array f_drop gives
    // an empty array, so callers can store the result without a test.
    json icons(const json& entry) {
        json icons = json::array();
        const json& drops = ztJsonMember(entry, "f_drop");
        if (!drops.is_array()) return icons;
        for (const json& drop : drops) {
            const int id = entryInt(drop, "f_id");
            const int type = entryInt(drop, "f_type");
            // An id below 1 is dropped before the type search, so it never causes a statement to
            // be prepared.
            if (id < 1) continue;
            for (std::size_t i = 0; i < std::size(kDropArt); ++i) {
                if (kDropArt[i].type != type) continue;
                // A null slot means this type has not been met yet. Later drops of the same type,
                // also those of later entries, reuse the statement, so a list with many drops
                // prepares at most one statement per type.
                if (!statements_[i]) statements_[i] = std::make_unique<CipherStatement>(query_.prepare(kDropArt[i].sql));
                CipherStatement& st = *statements_[i];
                // The result is not tested: a drop whose id has no row still gets an icon with its
                // id and type.
                stepForId(st, id);
                json icon = json::object();
                // The integers read above serve the tests and the lookup only. The icon carries
                // the entry's own JSON values, in whatever form the server sent them.
                icon["f_id"] = ztJsonMember(drop, "f_id");
                icon["f_type"] = ztJsonMember(drop, "f_type");
                int column = 0;
                for (const char* key : kDropArt[i].keys) {
                    // The column number advances only for a used key. For type 4 the keys read
                    // columns 0, 1 and 2, and the null fourth place reads nothing.
                    if (key) icon[key] = st.textAt(column++);
                }
                icons.push_back(std::move(icon));
                break;
            }
        }
        return icons;
    }

private:
    SqlMan::Query& query_;
    // Parallel to kDropArt: slot i holds the statement made from kDropArt[i].sql, or null before
    // its first use.
    std::unique_ptr<CipherStatement> statements_[std::size(kDropArt)];
};

// Mode 1 alone selects the hard table; any other value falls back to the normal one. A table name
// cannot be a bound parameter, so it goes into the SQL text, and it can only be one of these two
// literals.
const char* stageTable(int gameMode) { return gameMode == 1 ? "t_hard_stage" : "t_stage"; }
const char* subStageTable(int gameMode) { return gameMode == 1 ? "t_hard_stage_list" : "t_stage_list"; }

// The first row of the page: 0 for page 1 or less, else (page - 1) x pageSize.
std::int64_t pageOffset(int page, int pageSize) {
    // The cast comes before the subtraction and the product, so both run in 64 bits. Page 3 of 20
    // gives 40; page 50,000,000 of 100 gives 4,999,999,900, which would not fit a 32-bit int.
    return page <= 1 ? 0 : (static_cast<std::int64_t>(page) - 1) * pageSize;
}

}  // namespace

// --- Stages ---

json SqlMan::getStageRows(const json& list, int gameMode) {
    Query query(*this);
    return joinById(query, fmt::format("SELECT * FROM {} WHERE f_id=?", stageTable(gameMode)), list, "f_id",
                    [](const json& entry, const CipherStatement& st) {
                        json record = json::object();
                        // The statement selects *, so these positions follow the table's own
                        // column order. A column inserted or moved in the table shifts them;
                        // position 2 is passed over.
                        record["f_id"] = decimalAt(st, 0);
                        record["f_order"] = decimalAt(st, 1);
                        record["f_name"] = textAt(st, 3);
                        record["f_title_img"] = textAt(st, 4);
                        record["f_title_md5"] = textAt(st, 5);
                        copyEntryDecimals(record, entry, {"f_finished", "f_need_level"});
                        return record;
                    });
}

json SqlMan::getSubStageRows(const json& list, int gameMode) {
    Query query(*this);
    // One reader serves the whole list, so its statements are shared by all entries. The lambda
    // below takes it by reference and runs while it is still alive.
    DropReader drops(query);
    return joinById(
        query,
        fmt::format("SELECT f_id,f_order,f_stage_id,f_name,f_intro,f_get_exp,f_get_gold FROM {} WHERE f_id=?",
                    subStageTable(gameMode)),
        list, "f_id", [&drops](const json& entry, const CipherStatement& st) {
            json record = json::object();
            // Here positions follow the SELECT list above, not the table layout. A change to that
            // list must be made in these reads as well.
            record["f_id"] = decimal(st.intAt(0));
            record["f_order"] = decimal(st.intAt(1));
            record["f_stage_id"] = decimal(st.intAt(2));
            record["f_name"] = st.textAt(3);
            record["f_intro"] = st.textAt(4);
            record["f_get_exp"] = decimal(st.intAt(5));
            record["f_get_gold"] = decimal(st.intAt(6));
            copyEntryObjects(record, entry, {"f_bg"});
            // Always set, as an empty array when the entry has no usable drop, unlike the copied
            // keys around it, which can be absent.
            record["f_drop"] = drops.icons(entry);
            copyEntryObjects(record, entry, {"f_need_energy", "f_times", "f_max_times", "f_rest_time", "f_finished"});
            return record;
        });
}

json SqlMan::getActivityStageRows(const json& list) {
    Query query(*this);
    return joinById(query, "SELECT * FROM t_activity_stage WHERE f_id=?", list, "f_id",
                    [](const json& entry, const CipherStatement& st) {
                        json record = json::object();
                        record["f_id"] = decimalAt(st, 0);
                        record["f_camp"] = decimalAt(st, 1);
                        record["f_order"] = decimalAt(st, 2);
                        record["f_name"] = textAt(st, 5);
                        record["f_title_img"] = textAt(st, 6);
                        record["f_title_md5"] = textAt(st, 7);
                        // The row also has a level; the server's figure is the one in force.
                        copyEntryDecimals(record, entry, {"f_need_level", "f_open", "f_open_time"});
                        return record;
                    });
}

json SqlMan::getActivitySubStageRows(const json& list) {
    Query query(*this);
    DropReader drops(query);
    return joinById(
        query,
        "SELECT f_id,f_camp,f_order,f_stage_id,f_name,f_need_level,f_get_exp,f_get_gold,f_bg FROM t_activity_stage_list "
        "WHERE f_id=?",
        list, "f_id", [&drops](const json& entry, const CipherStatement& st) {
            json record = json::object();
            record["f_id"] = decimal(st.intAt(0));
            record["f_camp"] = decimal(st.intAt(1));
            record["f_order"] = decimal(st.intAt(2));
            record["f_stage_id"] = decimal(st.intAt(3));
            record["f_name"] = st.textAt(4);
            // Position 5, the row's f_need_level, is skipped, which is why the reads jump from 4
            // to 6.
            record["f_get_exp"] = decimal(st.intAt(6));
            record["f_get_gold"] = decimal(st.intAt(7));
            // The background and the level come from the server entry, not the row.
            copyEntryObjects(record, entry, {"f_bg"});
            record["f_drop"] = drops.icons(entry);
            // These figures are rewritten as decimals and are always present, whereas
            // getSubStageRows copies the entry's values as they are.
            copyEntryDecimals(record, entry,
                              {"f_need_energy", "f_need_pve_score", "f_need_level", "f_times", "f_max_times",
                               "f_rest_time", "f_free_time"});
            return record;
        });
}

// --- Adventure ---

json SqlMan::getAdventureRows(const json& list) {
    // Gives just the three selected columns for each entry and takes nothing but the id from the
    // server. getAdventureRow builds the fuller record with the player's progress.
    return rowPerEntry(database_, list, [](CipherQuery& query, const json& entry) {
        return query.row("SELECT f_id,f_menu_off,f_menu_on FROM t_adventure WHERE f_id=?", {entryInt(entry, "f_id")});
    });
}

json SqlMan::getAdventureRow(const json& entry) {
    Query query(*this);
    if (!query) return json::object();
    CipherStatement st = query.prepare("SELECT * FROM t_adventure WHERE f_id=?");
    // A closed database and a statement that did not prepare both end in an empty object, so a
    // caller can tell them from a record, which always has its keys.
    if (!st.isReady()) return json::object();
    // An id without a row is not treated as a failure: the record is still built and still carries
    // the entry's figures.
    stepForId(st, entryInt(entry, "f_id"));
    json record = json::object();
    record["f_id"] = decimalAt(st, 0);
    record["f_order"] = decimalAt(st, 1);
    // This value comes from the server entry, so position 2 of the row is passed over.
    record["f_open"] = sqlrecords::entryDecimal(entry, "f_open");
    record["f_need_level"] = decimalAt(st, 3);
    record["f_name"] = textAt(st, 4);
    record["f_intro"] = textAt(st, 5);
    record["f_menu_off"] = textAt(st, 6);
    record["f_menu_on"] = textAt(st, 7);
    record["f_url"] = textAt(st, 8);
    copyEntryDecimals(record, entry, {"f_open_time", "f_count", "f_limit_count", "f_need_count", "f_times"});
    return record;
}

// --- Tasks and ladder rewards ---

json SqlMan::getTaskRows(const json& list) {
    // The order is that of the table's columns 2 to 8, because the loop below numbers them as it
    // goes. Adding or reordering a name shifts the values of those after it.
    static constexpr const char* kIntegers[] = {"f_pre_id",           "f_order",          "f_camp",
                                                "f_award_type",       "f_award_parameter", "f_condition_type",
                                                "f_condition_parameter"};
    Query query(*this);
    return joinById(query, "SELECT * FROM t_task WHERE f_id=?", list, "f_id",
                    [](const json& entry, const CipherStatement& st) {
                        json record = json::object();
                        record["f_id"] = decimalAt(st, 0);
                        record["f_name"] = textAt(st, 1);
                        int position = 2;
                        // Seven names starting at position 2 end at 8, so the fixed reads that
                        // follow resume at 9.
                        for (const char* key : kIntegers) record[key] = decimalAt(st, position++);
                        record["f_condition_intro"] = textAt(st, 9);
                        record["f_img"] = textAt(st, 10);
                        // The player's progress keeps the server's own JSON values, and a key the
                        // entry lacks is absent from the record.
                        copyEntryObjects(record, entry, {"f_cur", "f_need", "f_ret"});
                        return record;
                    });
}

json SqlMan::getPvpRewardRows(const json& list) {
    Query query(*this);
    return joinById(query, "SELECT * FROM t_pvp_score_reward WHERE f_id=?", list, "f_id",
                    [](const json& entry, const CipherStatement& st) {
                        json record = json::object();
                        record["f_id"] = decimalAt(st, 0);
                        record["f_name"] = textAt(st, 1);
                        // Positions 2 and 3 of the row are not read. The price, count, limit and
                        // time come from the server entry below.
                        record["f_img_type"] = decimalAt(st, 4);
                        record["f_img"] = textAt(st, 5);
                        copyEntryObjects(record, entry, {"f_price", "f_count", "f_limit", "f_time"});
                        return record;
                    });
}

// --- Albums ---

namespace {

// The albums of art: the only table names album statements are made with.
const char* artAlbumTable(bool zhenfa) { return zhenfa ? "t_zhenfa_album" : "t_weapon_album"; }

// Shared by both art albums, which have the same columns and differ only in the table.
json artAlbumPage(SqlMan& sql, bool zhenfa, int page, int pageSize) {
    json records = json::array();
    SqlMan::Query query(sql);
    // A page size of zero or less returns here, so a negative LIMIT is never bound.
    if (!query || pageSize <= 0) return records;
    // The fixed order by f_id keeps successive pages from overlapping or missing rows. The f_id<>0
    // condition is the one the two count methods use, so totals and pages cover the same rows.
    CipherStatement st = query.prepare(fmt::format(
        "SELECT f_card_id,f_scard_img,f_scard_md5,f_scard_frame,f_scard_bg FROM {} WHERE f_id<>0 ORDER BY f_id "
        "LIMIT ? OFFSET ?",
        artAlbumTable(zhenfa)));
    // The offset is bound as 64 bits because pageOffset can exceed an int. Parameters count from
    // 1, while the columns read below count from 0.
    st.bind(1, pageSize).bindInt64(2, pageOffset(page, pageSize));
    while (st.step()) {
        const int cardId = st.intAt(0);
        // This test runs after LIMIT has cut the page, so a page can hold fewer than pageSize
        // records without being the last.
        if (cardId <= 0) continue;
        json record = json::object();
        record["f_card_id"] = decimal(cardId);
        record["f_scard_img"] = st.textAt(1);
        record["f_scard_md5"] = st.textAt(2);
        record["f_scard_frame"] = st.textAt(3);
        record["f_scard_bg"] = st.textAt(4);
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace

int SqlMan::countHeroAlbumByJob(int job) {
    // The condition on f_job matches that of getHeroAlbumLimitRowsByJob, so the count can be
    // divided into its pages; a change to one belongs in both.
    Query query(*this);
    return firstInt(query, "SELECT COUNT(*) FROM t_hero_album WHERE f_job=?", {job});
}

// Works in two steps: it collects the page's card ids, then fetches each card's record with
// getRoleCardDataByID.
json SqlMan::getHeroAlbumLimitRowsByJob(int job, int page, int pageSize) {
    std::vector<int> cardIds;
    {
        // The inner block ends the statement and then the Query before the second step begins;
        // only the ids outlive it.
        Query query(*this);
        if (!query || pageSize <= 0) return json::array();
        CipherStatement st =
            query.prepare("SELECT f_card_id FROM t_hero_album WHERE f_job=? ORDER BY f_id LIMIT ? OFFSET ?");
        st.bind(1, job).bind(2, pageSize).bindInt64(3, pageOffset(page, pageSize));
        while (st.step()) {
            if (st.intAt(0) > 0) cardIds.push_back(st.intAt(0));
        }
    }
    // The page is read to the end before the card queries run on the connection.
    json records = json::array();
    // Records follow the album's order, and a card listed twice on the page appears twice.
    for (const int cardId : cardIds) records.push_back(getRoleCardDataByID(cardId));
    return records;
}

int SqlMan::countWeaponAlbum() {
    Query query(*this);
    return firstInt(query, "SELECT COUNT(*) FROM t_weapon_album WHERE f_id<>0", {});
}

// Pages count from 1, and a page of 0 or less gives the first one.
json SqlMan::getWeaponAlbumLimitRows(int page, int pageSize) { return artAlbumPage(*this, false, page, pageSize); }

int SqlMan::countZhenfaAlbum() {
    Query query(*this);
    return firstInt(query, "SELECT COUNT(*) FROM t_zhenfa_album WHERE f_id<>0", {});
}

json SqlMan::getZhenfaAlbumLimitRows(int page, int pageSize) { return artAlbumPage(*this, true, page, pageSize); }
