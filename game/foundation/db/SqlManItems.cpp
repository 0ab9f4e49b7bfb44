// Treasure, formation, skill, item, suit and goods records: the server's lists
// of ids and counts joined with their static rows.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>

#include "game/foundation/json/JsonValue.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/SqlRecords.h"

using nlohmann::json;
using namespace sqlrecords;

namespace {

constexpr const char* kWearingCard = "SELECT f_name,f_star FROM t_card WHERE f_id=?";
constexpr const char* kItemById = "SELECT * FROM t_items WHERE f_id=?";

// Treasures and formations: the same columns in two tables, named by two id keys.
struct TreasureKind {
    const char* systemIdKey;
    const char* playerIdKey;
    const char* rowSql;
};
constexpr TreasureKind kTreasure{"f_system_weapon_id", "f_player_weapon_id", "SELECT * FROM t_weapon WHERE f_id=?"};
constexpr TreasureKind kFormation{"f_system_zhenfa_id", "f_player_zhenfa_id", "SELECT * FROM t_zhenfa WHERE f_id=?"};

// Adds the art set and the icon, read from `first` on, to a record.
void addArt(json& record, const CipherStatement& st, int first) {
    int position = first;
    for (const char* key : kArtColumns) record[key] = textAt(st, position++);
    record["f_c_img"] = textAt(st, position++);
    record["f_c_md5"] = textAt(st, position);
}

// The card that wears a thing: the entry's card ids, the card's name and star
// (" " each when the entry names no card) and the entry's card level.
void addWearer(json& record, ReusedStatement& cardSlot, const json& entry) {
    record["f_player_card_id"] = entryDecimal(entry, "f_player_card_id");
    record["f_system_card_id"] = entryDecimal(entry, "f_system_card_id");
    const int playerCardId = entryInt(entry, "f_player_card_id");
    const int systemCardId = entryInt(entry, "f_system_card_id");
    if (playerCardId > 0 && systemCardId > 0) {
        CipherStatement& card = cardSlot();
        card.bind(1, systemCardId);
        card.step();  // no such card: "" and "0"
        record["f_card_name"] = textAt(card, 0);
        record["f_card_star"] = decimalAt(card, 1);
    } else {
        record["f_card_name"] = " ";
        record["f_card_star"] = " ";
    }
    record["f_player_card_level"] = entryDecimal(entry, "f_player_card_level");
}

json treasureRows(SqlMan& sql, const json& list, const TreasureKind& kind) {
    SqlMan::Query query(sql);
    ReusedStatement cardSlot(query, kWearingCard);
    return joinById(query, kind.rowSql, list, kind.systemIdKey, [&](const json& entry, const CipherStatement& row) {
        json record = json::object();
        record[kind.systemIdKey] = entryDecimal(entry, kind.systemIdKey);
        record[kind.playerIdKey] = entryDecimal(entry, kind.playerIdKey);
        record["f_name"] = textAt(row, 1);
        record["f_intro"] = textAt(row, 2);
        record["f_star"] = decimalAt(row, 3);
        record["f_level"] = decimalAt(row, 4);
        record["f_get_id"] = decimalAt(row, 5);
        record["f_upgrade_odds"] = realAt(row, 6);
        record["f_get_odds"] = realAt(row, 7);
        record["f_blocks_type"] = decimalAt(row, 8);
        record["f_price_base"] = decimalAt(row, 9);
        addArt(record, row, 10);
        addWearer(record, cardSlot, entry);
        return record;
    });
}

// An item record from a t_items row read by position.
json itemRecord(const CipherStatement& st) {
    return json{
        {"f_id", decimalAt(st, 0)},        {"f_name", textAt(st, 1)},    {"f_suit_id", decimalAt(st, 2)},
        {"f_sale_type", decimalAt(st, 3)}, {"f_price", decimalAt(st, 4)}, {"f_get_odds", realAt(st, 5)},
        {"f_img", textAt(st, 6)},          {"f_img_frame", textAt(st, 7)}, {"f_img_bg", textAt(st, 8)},
    };
}

// The suit keys read from a t_suit row by position, with its item list.
json suitRecord(const CipherStatement& suit, json items) {
    return json{{"f_id", decimalAt(suit, 0)},
                {"f_name", textAt(suit, 2)},
                {"f_source", textAt(suit, 3)},
                {"f_use", textAt(suit, 4)},
                {"list", std::move(items)}};
}

// How many whole suits a suit entry's items make: the f_item_count object of
// its smallest count (the first of equal ones); "0" when it lists no item.
json wholeSuits(const json& items) {
    if (!items.is_array() || items.empty()) return "0";
    const auto smallest = std::min_element(items.begin(), items.end(), [](const json& a, const json& b) {
        return entryInt(a, "f_item_count") < entryInt(b, "f_item_count");
    });
    const json& count = ztJsonMember(*smallest, "f_item_count");
    return count.is_null() ? json("0") : count;
}

// The server's figures that a goods row takes from its list entry.
constexpr const char* kGoodsOverlay[] = {"f_price",     "f_discount", "f_count",   "f_currency",
                                         "f_next_time", "f_sale_type", "f_fish_id", "f_rest_time"};

}  // namespace

// --- Whole rows by id ---

json SqlMan::getWeaponDataByID(int weaponId) { return rowBySQL("SELECT * FROM t_weapon WHERE f_id=?", {weaponId}); }

json SqlMan::getZhenfaDataByID(int zhenfaId) { return rowBySQL("SELECT * FROM t_zhenfa WHERE f_id=?", {zhenfaId}); }

json SqlMan::getSkillDataByID(int skillId) { return rowBySQL("SELECT * FROM t_skill WHERE f_id=?", {skillId}); }

json SqlMan::getItemsDataByID(int itemId) { return rowBySQL(kItemById, {itemId}); }

json SqlMan::getGoodByID(int goodsId) { return rowBySQL("SELECT * FROM t_goods WHERE f_id=?", {goodsId}); }

// --- Treasures, formations and skills ---

json SqlMan::getWeaponRows(const json& list) { return treasureRows(*this, list, kTreasure); }

json SqlMan::getZhenfaRows(const json& list) { return treasureRows(*this, list, kFormation); }

json SqlMan::getSkillRows(const json& list) {
    Query query(*this);
    ReusedStatement cardSlot(query, kWearingCard);
    return joinById(query, "SELECT * FROM t_skill WHERE f_id=?", list, "f_cti_id",
                    [&](const json& entry, const CipherStatement& row) {
                        json record = json::object();
                        record["f_cti_id"] = entryDecimal(entry, "f_cti_id");
                        record["f_level"] = entryDecimal(entry, "f_cti_level");
                        record["f_name"] = textAt(row, 2);
                        record["f_intro"] = textAt(row, 3);
                        record["f_max_level"] = decimalAt(row, 5);
                        record["f_upgrade_odds"] = realAt(row, 6);
                        addArt(record, row, 7);
                        addWearer(record, cardSlot, entry);
                        return record;
                    });
}

// --- Items and suits ---

json SqlMan::getItemsListRows(const json& list) {
    Query query(*this);
    return joinById(query, kItemById, list, "f_item_id", [](const json& entry, const CipherStatement& item) {
        json record = itemRecord(item);
        record["f_count"] = entryDecimal(entry, "f_count");
        record["f_order"] = entryDecimal(entry, "f_order");
        return record;
    });
}

json SqlMan::getItemsRows(const json& list, int suitID) {
    return rowPerEntry(database_, list, [suitID](CipherQuery& query, const json& entry) {
        // A closed database reads an empty row: the record then holds the entry's count only.
        json record =
            query.row("SELECT * FROM t_items WHERE f_suit_id=? AND f_id=?", {suitID, entryInt(entry, "f_item_id")});
        copyEntryObject(record, entry, "f_count");
        return record;
    });
}

json SqlMan::getSuitAndItemsList() {
    json suits = json::array();
    Query query(*this);
    if (!query) return suits;
    CipherStatement suit = query.prepare("SELECT * FROM t_suit ORDER BY f_order ASC");
    ReusedStatement itemSlot(query, "SELECT * FROM t_items WHERE f_suit_id=?");
    while (suit.step()) {
        const int suitId = intAt(suit, 0);
        if (suitId == 0) continue;
        json items = json::array();
        CipherStatement& item = itemSlot();
        item.bind(1, suitId);
        while (item.step()) {
            if (intAt(item, 0) != 0) items.push_back(itemRecord(item));
        }
        suits.push_back(suitRecord(suit, std::move(items)));
    }
    return suits;
}

json SqlMan::getSuitAndItemsListByData(const json& list) {
    json suits = json::array();
    Query query(*this);
    if (!query || !list.is_array()) return suits;
    ReusedStatement suitSlot(query, "SELECT * FROM t_suit WHERE f_id=?");
    ReusedStatement itemSlot(query, kItemById);
    for (const json& entry : list) {
        const json& elements = ztJsonMember(entry, "list");
        CipherStatement& suit = suitSlot();
        suit.bind(1, entryInt(entry, "f_suit_id"));
        while (suit.step()) {
            if (intAt(suit, 0) == 0) continue;
            json items = json::array();
            if (elements.is_array()) {
                for (const json& element : elements) {
                    CipherStatement& item = itemSlot();
                    item.bind(1, entryInt(element, "f_item_id"));
                    while (item.step()) {
                        if (intAt(item, 0) == 0) continue;
                        json record = itemRecord(item);
                        copyEntryObject(record, element, "f_item_count");
                        items.push_back(std::move(record));
                    }
                }
            }
            json record = suitRecord(suit, std::move(items));
            record["f_suit_count"] = wholeSuits(elements);
            suits.push_back(std::move(record));
        }
    }
    return suits;
}

// --- Goods ---

json SqlMan::getGoodsListRows(const json& list) {
    return rowPerEntry(database_, list, [](CipherQuery& query, const json& entry) {
        // A closed database reads an empty row: the record then holds the entry's figures only.
        json record = query.row("SELECT * FROM t_goods WHERE f_id=?", {entryInt(entry, "f_id")});
        for (const char* key : kGoodsOverlay) copyEntryObject(record, entry, key);
        return record;
    });
}

json SqlMan::getAllGoodsListRows(const json& list) {
    json rows = myDBGetMoreRowsBySQL("SELECT * FROM t_goods");
    if (!list.is_array()) return rows;
    for (json& row : rows) {
        const int goodsId = entryInt(row, "f_id");
        const auto match = std::find_if(list.begin(), list.end(),
                                        [&](const json& entry) { return entryInt(entry, "f_id") == goodsId; });
        if (match == list.end()) continue;
        // A figure that the entry lacks keeps the table's value.
        for (const char* key : {"f_price", "f_count"}) {
            const json& value = ztJsonMember(*match, key);
            if (!value.is_null()) row[key] = value;
        }
    }
    return rows;
}

json SqlMan::getGoods(int type) {
    return rowsBySQL("SELECT * FROM t_goods WHERE f_type=? ORDER BY f_pay_order ASC", {type});
}
