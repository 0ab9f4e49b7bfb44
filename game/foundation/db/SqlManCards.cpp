// Card records: a server card entry joined with its static rows, and the
// records of cards shown by id.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/base/ZTFigures.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/SqlRecords.h"

using nlohmann::json;
using namespace sqlrecords;

namespace {

constexpr const char* kCardRow = "SELECT * FROM t_card WHERE f_id=?";
constexpr const char* kTreasureFitting = "SELECT f_name,f_c_img,f_c_md5 FROM t_weapon WHERE f_id=?";
constexpr const char* kFormationFitting = "SELECT f_name,f_c_img,f_c_md5 FROM t_zhenfa WHERE f_id=?";
constexpr const char* kSkillFitting = "SELECT f_name,f_c_img,f_c_md5 FROM t_skill WHERE f_id=?";
constexpr const char* kTalentRow = "SELECT * FROM t_talent WHERE f_id=?";

// Positions of t_card read as integers for a card record (2 to 22), with their keys.
constexpr std::pair<int, const char*> kCardIntegers[] = {
    {2, "f_type"},       {3, "f_camp"},      {4, "f_star"},       {5, "f_job"},      {6, "f_need_lp"},
    {7, "f_exp_type"},   {8, "f_max_level"}, {9, "f_hp_base"},    {12, "f_ap_base"}, {15, "f_talent"},
    {16, "f_skill"},     {17, "f_cti"},      {18, "f_exp_base"},  {19, "f_price_base"},
    {20, "f_upgrade"},   {21, "f_get_blocks"},
};
// The ratios, integers printed with six decimals.
constexpr std::pair<int, const char*> kCardRatios[] = {
    {10, "f_hp_ratio_a"}, {11, "f_hp_ratio_b"}, {13, "f_ap_ratio_a"}, {14, "f_ap_ratio_b"}};
// The text positions 23 to 44, in table order.
constexpr const char* kCardTexts[] = {
    "f_source",      "f_icard_img",   "f_icard_md5", "f_icard_frame", "f_icard_bg",  "f_scard_img",
    "f_scard_md5",   "f_scard_frame", "f_scard_bg",  "f_mcard_img",   "f_mcard_md5", "f_mcard_frame",
    "f_mcard_bg",    "f_fcard_img",   "f_fcard_md5", "f_bcard_img",   "f_bcard_md5", "f_bcard_frame",
    "f_bcard_bg",    "f_job_img",     "f_name_img",  "f_name_md5",
};
constexpr int kFirstCardText = 23;
constexpr int kCardIntro = 45;
constexpr int kCardNeedBlocks = 22;

// Figures of the entry copied "%d" after the fitted things, in record order.
constexpr const char* kOwnerFigures[] = {"get_pve_score", "f_ranking", "f_pve_strength", "f_pvp_strength"};

// Name, icon and icon MD5 of a thing fitted to a card; "" each when there is none.
struct Fitting {
    std::string name, icon, iconMd5;
};

struct Talent {
    Fitting fitting;
    // The sum of the absolute values of the twelve bonuses.
    std::int64_t bonusSum = 0;
};

// The record keys of a fitted thing's name, icon and icon MD5.
struct FittingKeys {
    const char* name;
    const char* icon;
    const char* iconMd5;
};
constexpr FittingKeys kTreasureKeys{"f_weapon_name", "f_weapon_c_img", "f_weapon_c_md5"};
constexpr FittingKeys kFormationKeys{"f_zhenfa_name", "f_zhenfa_c_img", "f_zhenfa_c_md5"};
constexpr FittingKeys kSkillKeys{"f_skill_name", "f_skill_c_img", "f_skill_c_md5"};
constexpr FittingKeys kSecondSkillKeys{"f_cti_name", "f_cti_c_img", "f_cti_c_md5"};
constexpr FittingKeys kTalentKeys{"f_talent_name", "f_talent_c_img", "f_talent_c_md5"};

void addFitting(json& record, const FittingKeys& keys, const Fitting& fitting) {
    record[keys.name] = fitting.name;
    record[keys.icon] = fitting.icon;
    record[keys.iconMd5] = fitting.iconMd5;
}

// An owner text of the entry: its value printed when present, else the default.
std::string entryTextOr(const json& entry, const char* key, const char* fallback) {
    const json& value = ztJsonMember(entry, key);
    if (value.is_null()) return fallback;
    if (auto text = ztJsonText(value)) return *text;
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Strength: hit points, attack and the talent's absolute bonuses, by 14. The
// sum is kept in 64 bits, so that large figures never wrap round; a fourteenth
// of it always fits an int.
int strengthOf(int hp, int ap, std::int64_t bonusSum) {
    const std::int64_t sum = std::int64_t{hp} + ap + bonusSum;
    return ztSaturatedInt(sum / 14);
}

// The statements of card records, prepared once per query and reused for every
// entry of a list.
class CardReader {
public:
    explicit CardReader(CipherQuery& query)
        : card_(query, kCardRow),
          treasure_(query, kTreasureFitting),
          formation_(query, kFormationFitting),
          skill_(query, kSkillFitting),
          talent_(query, kTalentRow) {}

    // False when the card table cannot be read (a wrong passphrase, a damaged
    // file): the query then answers its empty result.
    bool canReadCards() { return card_().isReady(); }
    json record(const json& entry);

    Fitting skill(int id) { return fitting(skill_, id); }
    Talent talent(int id);

private:
    static Fitting fitting(ReusedStatement& slot, int id);

    ReusedStatement card_, treasure_, formation_, skill_, talent_;
};

Fitting CardReader::fitting(ReusedStatement& slot, int id) {
    if (id < 1) return {};
    CipherStatement& st = slot();
    st.bind(1, id);
    st.step();  // no row: every text reads ""
    return {textAt(st, 0), textAt(st, 1), textAt(st, 2)};
}

Talent CardReader::talent(int id) {
    Talent talent;
    if (id < 1) return talent;
    CipherStatement& st = talent_();
    st.bind(1, id);
    st.step();
    talent.fitting = {textAt(st, 1), textAt(st, 15), textAt(st, 16)};
    for (int position = 3; position <= 14; ++position) talent.bonusSum += std::llabs(intAt(st, position));
    return talent;
}

json CardReader::record(const json& entry) {
    const int systemCardId = entryInt(entry, "f_system_card_id");
    if (systemCardId <= 0) return entry;

    // The card row first: while its statement holds the row, the reads of the
    // fitted things share its read transaction instead of starting their own.
    CipherStatement& card = card_();
    card.bind(1, systemCardId);
    card.step();  // no row: integers read 0 and texts ""

    const int formationId = entryInt(entry, "f_zhenfa");
    const int treasureId = entryInt(entry, "f_weapon");
    const Fitting formation = fitting(formation_, formationId);
    const Fitting treasure = fitting(treasure_, treasureId);

    const Fitting skill = fitting(skill_, intAt(card, 16));
    const Fitting secondSkill = fitting(skill_, intAt(card, 17));
    const Talent talentRow = talent(intAt(card, 15));

    const int level = entryInt(entry, "f_card_level");
    const int hp = SqlMan::figureAtLevel(intAt(card, 9), intAt(card, 10), intAt(card, 11), level);
    const int ap = SqlMan::figureAtLevel(intAt(card, 12), intAt(card, 13), intAt(card, 14), level);

    json record = json::object();
    record["f_id"] = decimal(systemCardId);
    record["f_player_card_id"] = entryDecimal(entry, "f_player_card_id");
    record["f_name"] = textAt(card, 1);
    for (const auto& [position, key] : kCardIntegers) record[key] = decimalAt(card, position);
    for (const auto& [position, key] : kCardRatios) record[key] = fmt::format("{:f}", static_cast<double>(intAt(card, position)));
    const int needBlocks = entryInt(entry, "f_need_blocks");
    record["f_need_blocks"] = needBlocks >= 1 ? decimal(needBlocks) : decimalAt(card, kCardNeedBlocks);
    int position = kFirstCardText;
    for (const char* key : kCardTexts) record[key] = textAt(card, position++);
    record["f_intro"] = decimalAt(card, kCardIntro);

    record["f_card_level"] = decimal(level);
    record["f_weapon_id"] = decimal(treasureId);
    addFitting(record, kTreasureKeys, treasure);
    record["f_zhenfa_id"] = decimal(formationId);
    addFitting(record, kFormationKeys, formation);
    addFitting(record, kSkillKeys, skill);
    addFitting(record, kSecondSkillKeys, secondSkill);
    addFitting(record, kTalentKeys, talentRow.fitting);

    record["f_blocks"] = entryDecimal(entry, "f_count");
    record["f_use_jingyuan"] = entryDecimal(entry, "f_use_jingyuan");
    record["f_nick"] = entryTextOr(entry, "f_nick", "散仙");
    for (const char* key : kOwnerFigures) record[key] = entryDecimal(entry, key);
    record["f_title"] = entryTextOr(entry, "f_title", "天狗星");
    record["f_login_date"] = entryTextOr(entry, "f_login_date", "很久以前");
    record["f_player_level"] = entryDecimal(entry, "f_player_level");
    record["f_uid"] = entryDecimal(entry, "f_uid");
    record["f_zhenfa"] = decimal(formationId);
    record["f_exp"] = entryDecimal(entry, "f_exp");
    record["f_system_card_id"] = decimal(systemCardId);
    record["f_hp"] = decimal(hp);
    record["f_ap"] = decimal(ap);
    record["card_strength"] = decimal(strengthOf(hp, ap, talentRow.bonusSum));
    record["f_cti_level"] = entryDecimal(entry, "f_cti_level");
    record["f_is_master"] = entryDecimal(entry, "f_is_master");
    record["f_rec_energy"] = entryDecimal(entry, "f_rec_energy");
    record["f_date"] = entryTextOr(entry, "f_date", "很久以前");
    record["f_bg"] = entryTextOr(entry, "f_bg", "stage_bg/n000");
    copyEntryObject(record, entry, "f_lock");

    const int pveType = entryInt(entry, "f_pve_type");
    const int pvpType = entryInt(entry, "f_pvp_type");
    record["f_pve_master"] = pveType == 2 ? "1" : "0";
    record["f_pve_slave"] = pveType == 1 ? "1" : "0";
    record["f_pvp_master"] = pvpType == 2 ? "1" : "0";
    record["f_pvp_slave"] = pvpType == 1 ? "1" : "0";
    return record;
}

// Adds the figures at level 1 to a card row read through the generic readers
// (its values are the row's strings).
void addLevelOneFigures(json& row, int& hp, int& ap) {
    hp = SqlMan::figureAtLevel(entryInt(row, "f_hp_base"), entryInt(row, "f_hp_ratio_a"),
                               entryInt(row, "f_hp_ratio_b"), 1);
    ap = SqlMan::figureAtLevel(entryInt(row, "f_ap_base"), entryInt(row, "f_ap_ratio_a"),
                               entryInt(row, "f_ap_ratio_b"), 1);
    row["f_card_level"] = "1";
    row["f_hp"] = decimal(hp);
    row["f_ap"] = decimal(ap);
}

}  // namespace

json SqlMan::getRoleCardRow(const json& entry) {
    Query query(*this);
    if (!query) return entry;
    CardReader reader(query);
    if (!reader.canReadCards()) return entry;
    return reader.record(entry);
}

json SqlMan::getRoleCardRows(const json& list) {
    json records = json::array();
    Query query(*this);
    if (!query || !list.is_array()) return records;
    CardReader reader(query);
    if (!reader.canReadCards()) return records;
    for (const json& entry : list) records.push_back(reader.record(entry));
    return records;
}

json SqlMan::getRoleCardDataByID(int cardId) {
    Query query(*this);
    json record = query.row(kCardRow, {cardId});
    if (!record.is_object()) record = json::object();
    int hp = 0, ap = 0;
    addLevelOneFigures(record, hp, ap);

    // With the database closed every statement below reads nothing: names "", bonuses 0.
    CardReader reader(query);
    const Fitting skill = reader.skill(entryInt(record, "f_skill"));
    const Fitting secondSkill = reader.skill(entryInt(record, "f_cti"));
    const Talent talent = reader.talent(entryInt(record, "f_talent"));
    addFitting(record, kSkillKeys, skill);
    addFitting(record, kSecondSkillKeys, secondSkill);
    addFitting(record, kTalentKeys, talent.fitting);
    record["card_strength"] = decimal(strengthOf(hp, ap, talent.bonusSum));
    return record;
}

json SqlMan::getCampAllPurpleMiniCardRows(int camp) {
    // The album's f_id orders the rows; each row's f_id key holds the card's (the later column).
    json rows = rowsBySQL(
        "SELECT * FROM t_hero_album LEFT JOIN t_card ON t_hero_album.f_card_id = t_card.f_id "
        "WHERE t_card.f_camp=? AND t_card.f_star=5 ORDER BY t_hero_album.f_id ASC",
        {camp});
    for (json& row : rows) {
        int hp = 0, ap = 0;
        addLevelOneFigures(row, hp, ap);
        row["f_system_card_id"] = row.value("f_card_id", std::string());
    }
    return rows;
}
