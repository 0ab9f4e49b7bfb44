#pragma once
// Small pieces that the record-building queries of SqlMan share: reading the
// figures of a server list entry, reading the columns of a "SELECT *" row by
// position with the typed conversions of the game database, and the loops that
// join a server list with its static rows.
//
// Entry readings never throw, whatever the entry holds (a figure may come as a
// number or as text; an absent key reads 0). Position readings are guarded: a
// position that the row does not have (a short table in a replaced database,
// or no current row) reads 0, "" or "0.000000" instead of touching the
// connection, so a record is always complete.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "game/foundation/db/CipherDatabase.h"

namespace sqlrecords {

// --- Server list entries ---

// The integer value of the entry's key: 0 when absent or not a figure.
int entryInt(const nlohmann::json& entry, std::string_view key);
// That value printed "%d".
std::string entryDecimal(const nlohmann::json& entry, std::string_view key);
// Copies the entry's object under `key` into the record as it is; when the
// entry has no such key (or holds null there) the record loses the key.
void copyEntryObject(nlohmann::json& record, const nlohmann::json& entry, std::string_view key);

// --- Columns by position ---

// The 32-bit integer at `position`.
int intAt(const CipherStatement& st, int position);
// The integer printed "%d".
std::string decimalAt(const CipherStatement& st, int position);
// The UTF-8 text ("" for NULL).
std::string textAt(const CipherStatement& st, int position);
// The real value printed "%f" (six decimals, from the double value).
std::string realAt(const CipherStatement& st, int position);

// "%d".
std::string decimal(int value);

// --- Queries ---

// Runs `st` for one id: back to its start, the id bound to its one parameter,
// one step. True when it holds a row (without one every read gives 0 or "").
bool stepForId(CipherStatement& st, int id);

// The first column of the first row of `sql` with `values` bound, as an
// integer; 0 without a row or when the database is closed.
int firstInt(CipherQuery& query, std::string_view sql, std::initializer_list<SqlValue> values);

// Makes the record of one list entry while `row` holds the entry's static row.
using RecordBuilder = std::function<nlohmann::json(const nlohmann::json& entry, const CipherStatement& row)>;

// The records of a server list joined by id, one per entry in list order:
// `sql` (one parameter) is prepared once and run for each entry's integer
// `idKey`, and `build` makes the record from the entry and the row (an id
// without a row reads 0 and ""). Empty when the database is closed, the list
// is not an array or `sql` does not prepare (a wrong passphrase, a damaged
// file, a missing table).
nlohmann::json joinById(CipherQuery& query, std::string_view sql, const nlohmann::json& list, std::string_view idKey,
                        const RecordBuilder& build);

// Makes the record of one list entry with the query's one-row reader.
using RowReader = std::function<nlohmann::json(CipherQuery& query, const nlohmann::json& entry)>;

// One record per entry of a server list, in list order, even when the
// database is closed (the one-row reader then answers an empty dictionary).
// A list that is not an array answers an empty array without opening the
// database.
nlohmann::json rowPerEntry(CipherDatabase& database, const nlohmann::json& list, const RowReader& read);

// One statement of a query that runs once per list entry: prepared at its
// first use and reset for every later one, so that a list of n entries does
// not prepare it n times. Made after the query (see CipherQuery) and gone
// before it; the text is fixed by the caller and must outlive the slot.
class ReusedStatement {
public:
    ReusedStatement(CipherQuery& query, std::string_view sql) : query_(query), sql_(sql) {}
    // The statement, back at its start and ready for new bindings.
    CipherStatement& operator()();

private:
    CipherQuery& query_;
    std::string_view sql_;
    std::optional<CipherStatement> statement_;
};

// The twelve art columns of treasures, formations and skills, in table order
// (small, middle and big sets of image, MD5, frame and background).
inline constexpr const char* kArtColumns[12] = {
    "f_small_img",  "f_small_md5",  "f_small_frame",  "f_small_bg",  //
    "f_middle_img", "f_middle_md5", "f_middle_frame", "f_middle_bg",  //
    "f_big_img",    "f_big_md5",    "f_big_frame",    "f_big_bg",
};

// The keys of a card record in record order (f_lock only when the entry has
// one).
inline constexpr const char* kCardRecordKeys[92] = {
    "f_id",           "f_player_card_id", "f_name",          "f_type",           "f_camp",
    "f_star",         "f_job",            "f_need_lp",       "f_exp_type",       "f_max_level",
    "f_hp_base",      "f_hp_ratio_a",     "f_hp_ratio_b",    "f_ap_base",        "f_ap_ratio_a",
    "f_ap_ratio_b",   "f_talent",         "f_skill",         "f_cti",            "f_exp_base",
    "f_price_base",   "f_upgrade",        "f_get_blocks",    "f_need_blocks",    "f_source",
    "f_icard_img",    "f_icard_md5",      "f_icard_frame",   "f_icard_bg",       "f_scard_img",
    "f_scard_md5",    "f_scard_frame",    "f_scard_bg",      "f_mcard_img",      "f_mcard_md5",
    "f_mcard_frame",  "f_mcard_bg",       "f_fcard_img",     "f_fcard_md5",      "f_bcard_img",
    "f_bcard_md5",    "f_bcard_frame",    "f_bcard_bg",      "f_job_img",        "f_name_img",
    "f_name_md5",     "f_intro",          "f_card_level",    "f_weapon_id",      "f_weapon_name",
    "f_weapon_c_img", "f_weapon_c_md5",   "f_zhenfa_id",     "f_zhenfa_name",    "f_zhenfa_c_img",
    "f_zhenfa_c_md5", "f_skill_name",     "f_skill_c_img",   "f_skill_c_md5",    "f_cti_name",
    "f_cti_c_img",    "f_cti_c_md5",      "f_talent_name",   "f_talent_c_img",   "f_talent_c_md5",
    "f_blocks",       "f_use_jingyuan",   "f_nick",          "get_pve_score",    "f_ranking",
    "f_title",        "f_pve_strength",   "f_pvp_strength",  "f_login_date",     "f_player_level",
    "f_uid",          "f_zhenfa",         "f_exp",           "f_system_card_id", "f_hp",
    "f_ap",           "card_strength",    "f_cti_level",     "f_is_master",      "f_rec_energy",
    "f_date",         "f_bg",             "f_lock",          "f_pve_master",     "f_pve_slave",
    "f_pvp_master",   "f_pvp_slave",
};

}  // namespace sqlrecords
