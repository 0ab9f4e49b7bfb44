/*
 * Keeps, for each zone and kind of item, a map from item id to the card that carries it. The first
 * change naming a known card copies that map from the item list's fixture; later changes edit the
 * copy and note the cards they touched. withCarriers rewrites item entries from the map, and
 * withEquipment searches it the other way, from card to item, to rewrite card entries. Both give
 * back their input as it came while the zone has no changes. One mutex guards the state these
 * calls share.
 */
#include "tools/devserver/Equipment.h"

#include "tools/devserver/CardPages.h"

namespace devserver {

namespace {

// The keys of one kind of item.
struct EquipNames {
    const char* kind;       // "weapon", "zhenfa"
    const char* listPath;   // its list fixture
    const char* param;      // the change's item parameter
    const char* itemKey;    // the item's id in its list
    const char* staticKey;  // the item's static id in its list
    const char* cardKey;    // the card entry's key of the static id it carries
};

constexpr EquipNames kWeapon{"weapon",  "weapon/list", "weapon_id", "f_player_weapon_id", "f_system_weapon_id",
                             "f_weapon"};
constexpr EquipNames kZhenfa{"zhenfa",  "zhenfa/list", "zhenfa_id", "f_player_zhenfa_id", "f_system_zhenfa_id",
                             "f_zhenfa"};

// Any path not under "zhenfa/" counts as a treasure path, so handles or isItemList has to accept
// the path first.
const EquipNames& equipNamesOf(const std::string& path) { return path.starts_with("zhenfa/") ? kZhenfa : kWeapon; }

// An id of a call or an entry as decimal text; "0" for none.
std::string equipId(const nlohmann::json& entry, const char* key) {
    const std::string id = entry.is_object() && entry.contains(key) ? CardPages::cardId(entry[key]) : std::string();
    return id.empty() ? "0" : id;
}

std::string equipFigure(const nlohmann::json& entry, const char* key) {
    return std::to_string(entryFigure(entry, key));
}

// The result refers into the fixture, which has to outlive the loop over it; the static empty
// array stands in for a missing or malformed list.
const nlohmann::json& equipEntries(const nlohmann::json& fixture) {
    static const nlohmann::json none = nlohmann::json::array();
    return fixture.is_object() && fixture.contains("entries") && fixture["entries"].is_array() ? fixture["entries"]
                                                                                               : none;
}

}  // namespace

bool Equipment::handles(const std::string& path) { return path == "weapon/change" || path == "zhenfa/change"; }

bool Equipment::isItemList(const std::string& path) { return path == "weapon/list" || path == "zhenfa/list"; }

void Equipment::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    zones_.clear();
}

std::variant<nlohmann::json, ListRefusal> Equipment::answer(const std::string& zone, const std::string& path,
                                                            const nlohmann::json& params, nlohmann::json payload,
                                                            const nlohmann::json& items,
                                                            const std::set<std::string>& cardIds) {
    const EquipNames& names = equipNamesOf(path);
    const std::string card =
        params.is_object() && params.contains("card_id") ? CardPages::cardId(params["card_id"]) : std::string();
    const std::string item =
        params.is_object() && params.contains(names.param) ? CardPages::cardId(params[names.param]) : std::string();
    if (card.empty() || item.empty()) return ListRefusal{"EQUIP_INVALID", "参数错误"};
    // An unknown card leaves before zones_ is touched, so it does not start the kind's map.
    if (!cardIds.count(card)) return payload;

    std::lock_guard<std::mutex> lock(mutex_);
    Kind& kind = zones_[zone][names.kind];
    // An empty map means not started. Once filled it outranks the list passed with later calls,
    // since reading the fixture again would undo earlier changes.
    if (kind.carrier.empty()) {
        for (const nlohmann::json& entry : equipEntries(items)) {
            const std::string id = equipId(entry, names.itemKey);
            if (id == "0") continue;
            kind.carrier[id] = equipId(entry, "f_player_card_id");
            // Filled for the same ids as carrier, which withEquipment relies on when it calls
            // at().
            kind.staticId[id] = equipFigure(entry, names.staticKey);
        }
    }
    const auto found = kind.carrier.find(item);
    if (found == kind.carrier.end()) return payload;
    // The card's item comes off; the item leaves its card.
    for (auto& [id, carrier] : kind.carrier) {
        // The wanted item is skipped so that found->second still names its old card below.
        if (carrier == card && id != item) carrier = "0";
    }
    // The old card is marked too, or withEquipment would leave its fixture's item showing. With
    // item 7 on card 1 and item 8 on card 2, putting 7 on card 2 sets 8 to "0", marks card 1,
    // moves 7 to card 2 and marks card 2.
    if (found->second != "0" && found->second != card) kind.touched.insert(found->second);
    found->second = card;
    kind.touched.insert(card);
    return payload;
}

nlohmann::json Equipment::withCarriers(const std::string& zone, const std::string& listPath, nlohmann::json fixture,
                                       const std::vector<nlohmann::json>& cards) {
    const EquipNames& names = equipNamesOf(listPath);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto z = zones_.find(zone);
    if (z == zones_.end()) return fixture;
    const auto k = z->second.find(names.kind);
    if (k == z->second.end() || !fixture.is_object() || !fixture.contains("entries") ||
        !fixture["entries"].is_array()) {
        return fixture;
    }
    const Kind& kind = k->second;
    for (nlohmann::json& entry : fixture["entries"]) {
        const auto found = kind.carrier.find(equipId(entry, names.itemKey));
        // An item back on its fixture's card counts as unchanged and keeps the fixture's card
        // figures.
        if (found == kind.carrier.end() || found->second == equipId(entry, "f_player_card_id")) continue;
        const nlohmann::json* card = nullptr;
        for (const nlohmann::json& c : cards) {
            if (equipId(c, "f_player_card_id") == found->second) card = &c;
        }
        entry["f_player_card_id"] = found->second;
        // A carrier that is not among the given cards keeps its id in the entry but gets "0" for
        // static id and level, as does an item with no card.
        entry["f_system_card_id"] = card ? equipFigure(*card, "f_system_card_id") : "0";
        entry["f_player_card_level"] = card ? equipFigure(*card, "f_card_level") : "0";
    }
    return fixture;
}

nlohmann::json Equipment::withEquipment(const std::string& zone, nlohmann::json payload) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto z = zones_.find(zone);
    if (z == zones_.end() || !payload.is_object() || !payload.contains("list") || !payload["list"].is_array()) {
        return payload;
    }
    for (const EquipNames* names : {&kWeapon, &kZhenfa}) {
        const auto k = z->second.find(names->kind);
        if (k == z->second.end()) continue;
        const Kind& kind = k->second;
        for (nlohmann::json& entry : payload["list"]) {
            const std::string card = equipId(entry, "f_player_card_id");
            if (!entry.is_object() || !kind.touched.count(card)) continue;
            // Stays "0" when no item names the card, which is how a card that lost its item shows
            // as empty.
            std::string carried = "0";
            for (const auto& [id, carrier] : kind.carrier) {
                if (carrier == card) carried = kind.staticId.at(id);
            }
            entry[names->cardKey] = carried;
        }
    }
    return payload;
}

}  // namespace devserver
