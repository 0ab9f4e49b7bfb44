#pragma once
// The treasures and formations the player's cards carry, as the stand-in
// server keeps them once changed. "weapon/change" ("card_id": a
// "f_player_card_id" of the zone's cards; "weapon_id": a
// "f_player_weapon_id" of the zone's treasures, the entries of the
// "weapon/list" fixture) puts the treasure on the card, "zhenfa/change"
// ("card_id", "zhenfa_id": a "f_player_zhenfa_id" of "zhenfa/list") the
// formation. A card carries one treasure and one formation: the one it
// carried comes off, and a treasure taken from another card leaves that
// card without one. The reply is the call's fixture. An id that is not
// decimal text is refused with {"r":0,"m":"参数错误","c":"EQUIP_INVALID"}; a
// card or an item the zone does not have changes nothing.
//
// Later replies show the changes:
//  - the card lists (CardPages.h) and the team replies ("pve/getteam",
//    "pvp/getteam"): a card a change touched (given an item, or left without
//    one) has "f_weapon" / "f_zhenfa", the static id of what it carries ("0"
//    for nothing);
//  - the treasure and formation lists ("weapon/list", "zhenfa/list" and the
//    lists paged from them): an item whose card changed has the card's
//    "f_player_card_id", "f_system_card_id" and "f_player_card_level" as the
//    card stands ("0" each for none).
// Cards and items no change touched keep what their fixtures say. Each zone
// keeps its changes until /__reset.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "tools/devserver/Paging.h"

namespace devserver {

class Equipment {
public:
    // Whether the path is a change ("weapon/change", "zhenfa/change").
    static bool handles(const std::string& path);
    // Whether the path's fixture lists the items ("weapon/list", "zhenfa/list").
    static bool isItemList(const std::string& path);

    // The payload of a change (its fixture), or the refusal. `items`: the
    // fixture of the kind's list; `cardIds`: the zone's cards as they stand.
    std::variant<nlohmann::json, ListRefusal> answer(const std::string& zone, const std::string& path,
                                                     const nlohmann::json& params, nlohmann::json payload,
                                                     const nlohmann::json& items, const std::set<std::string>& cardIds);
    // The fixture of an item list ("weapon/list", "zhenfa/list") with the
    // zone's carriers; `cards`: the zone's card entries as they stand.
    nlohmann::json withCarriers(const std::string& zone, const std::string& listPath, nlohmann::json fixture,
                                const std::vector<nlohmann::json>& cards);
    // A payload whose "list" holds card entries, with the zone's changed
    // cards' "f_weapon" and "f_zhenfa".
    nlohmann::json withEquipment(const std::string& zone, nlohmann::json payload);
    // Forgets every zone's changes.
    void reset();

private:
    // One kind of item of one zone, once a change started it.
    struct Kind {
        std::map<std::string, std::string> carrier;   // item id -> card id ("0": none)
        std::map<std::string, std::string> staticId;  // item id -> its static id
        std::set<std::string> touched;                // card ids a change gave or took an item
    };
    // "weapon" or "zhenfa" -> the zone's kind.
    using Zone = std::map<std::string, Kind>;

    std::mutex mutex_;
    std::map<std::string, Zone> zones_;
};

}  // namespace devserver
