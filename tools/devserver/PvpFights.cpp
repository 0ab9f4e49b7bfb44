#include "tools/devserver/PvpFights.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/devserver/Paging.h"

namespace devserver {

namespace {

using nlohmann::json;

// Ids and figures may come as text or as whole numbers; both leave here as text, so 12 and "12"
// compare equal as uids or card ids. A missing key, a fraction, a boolean or null gives an empty
// text.
std::string pvpFightText(const json& entry, const char* key) {
    if (!entry.is_object() || !entry.contains(key)) return {};
    const json& value = entry[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    return {};
}

// The result refers into `login`, or to one shared empty object, so it must not outlive the login
// payload it was taken from.
const json& pvpFightPlayerOf(const json& login) {
    static const json none = json::object();
    return login.is_object() && login.contains("player") && login["player"].is_object() ? login["player"] : none;
}

// Returns a copy, which lets ladderOf() rewrite and sort the rows while the caller's fixture stays
// unchanged. A "list" that is no array counts as empty.
json pvpFightRowsOf(const json& ladder) {
    return ladder.is_object() && ladder.contains("list") && ladder["list"].is_array() ? ladder["list"] : json::array();
}

// The card entry the fight shows for a ladder row's leader or a card of the list.
json pvpFightCardEntry(const json& card) {
    // A ladder row and a card of the list are read through the same three keys, so one function
    // serves both. A figure the source lacks becomes an empty text, not a missing key.
    return {{"f_player_card_id", pvpFightText(card, "f_player_card_id")},
            {"f_system_card_id", pvpFightText(card, "f_system_card_id")},
            {"f_card_level", pvpFightText(card, "f_card_level")},
            {"f_weapon_id", "0"},
            {"f_zhenfa_id", "0"},
            {"f_cti_id", "0"}};
}

// The team text's card ids ("12,7," -> 12, 7).
std::vector<std::string> pvpFightTeamIds(const json& params) {
    // Empty pieces are skipped, so a closing or doubled comma adds no id. For "12,7," the first
    // round takes "12" and moves start to 3, the second takes "7" and moves it to 5, the size,
    // which ends the loop. Order and repeats are kept.
    std::vector<std::string> ids;
    const std::string team = pvpFightText(params, "fight_team");
    std::size_t start = 0;
    while (start < team.size()) {
        std::size_t end = team.find(',', start);
        if (end == std::string::npos) end = team.size();
        if (end > start) ids.push_back(team.substr(start, end - start));
        start = end + 1;
    }
    return ids;
}

// The pointer leads into `rows`, so that array must stay alive and unchanged while the result is
// in use. The first match wins; nullptr means the player is not on the list.
const json* pvpFightRowOf(const json& rows, const std::string& uid) {
    for (const json& row : rows) {
        if (pvpFightText(row, "f_uid") == uid) return &row;
    }
    return nullptr;
}

}  // namespace

// "pvp/enemy" has its own pair, handlesEnemies() and enemies(), since it needs the friends' uids
// and refuses with a different type.
bool PvpFights::handles(const std::string& path) { return path == "pk/do" || path == "pvp/players"; }

std::variant<json, FightRefusal> PvpFights::answer(const std::string& zone, const std::string& path,
                                                   const json& params, json payload, const json& ladder,
                                                   const json& login, const json& cards) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first call of a zone creates its empty record here. The lock is held until the answer is
    // built, because players() and fight() work on this reference without locking.
    Zone& book = zones_[zone];
    if (path == "pvp/players") return players(book, std::move(payload), login);
    return fight(book, params, std::move(payload), ladder, login, cards);
}

void PvpFights::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    zones_.clear();
}

// Expects mutex_ to be held by the caller, as it reads the zone's record.
json PvpFights::ladderOf(const Zone& zone, const json& ladder) const {
    json rows = pvpFightRowsOf(ladder);
    for (json& row : rows) {
        const auto moved = zone.moved.find(pvpFightText(row, "f_uid"));
        if (moved == zone.moved.end() || !row.is_object()) continue;
        row["f_ranking"] = moved->second.ranking;
        row["f_title"] = moved->second.title;
    }
    // Rankings are compared as numbers, since as text "10" would come before "9". The sort is
    // stable, so rows of equal ranking keep the fixture's order.
    std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
        return entryFigure(a, "f_ranking") < entryFigure(b, "f_ranking");
    });
    return rows;
}

std::variant<json, ListRefusal> PvpFights::enemies(const std::string& zoneName, const json& params,
                                                   const json& enemies, const json& ladder,
                                                   const std::set<std::string>& friends) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The list is built in three passes: opponents who won here, then the fixture's enemies not
    // yet listed, then a filter that drops avenged ones and refreshes the rest from the ladder.
    const Zone& zone = zones_[zoneName];
    const json fixed = pvpFightRowsOf(enemies);
    // Who won last comes first, as the fixture knows him when it does.
    std::vector<json> listed;
    for (const json& beaten : zone.beatenBy) {
        json entry = beaten;
        // The fixture's entry may hold more keys than the one fight() recorded, so it is
        // preferred, but the date of the recent defeat is kept.
        if (const json* known = pvpFightRowOf(fixed, pvpFightText(beaten, "f_uid"))) {
            entry = *known;
            entry["f_date"] = beaten["f_date"];
        }
        listed.push_back(std::move(entry));
    }
    for (const json& entry : fixed) {
        const std::string uid = pvpFightText(entry, "f_uid");
        const bool again = std::any_of(listed.begin(), listed.end(),
                                       [&](const json& known) { return pvpFightText(known, "f_uid") == uid; });
        if (!again) listed.push_back(entry);
    }
    const json rows = ladderOf(zone, ladder);
    std::vector<json> kept;
    for (json entry : listed) {
        const std::string uid = pvpFightText(entry, "f_uid");
        // The filter runs over both sources, so an enemy who stands only in the fixture also
        // disappears once beaten.
        if (!entry.is_object() || zone.avenged.count(uid)) continue;
        if (const json* row = pvpFightRowOf(rows, uid)) {
            for (const char* key : {"f_nick", "f_player_level", "f_ranking", "f_pvp_strength", "f_system_card_id",
                                    "f_card_level", "f_bg"}) {
                // Keys the ladder row lacks keep the value the entry already had.
                if (row->contains(key)) entry[key] = (*row)[key];
            }
        }
        entry["get_pve_score"] = friends.count(uid) ? "10" : "0";
        kept.push_back(std::move(entry));
    }
    // Paging comes last, so avenged enemies take up no place on a page.
    return pageOf(kept, params, perPageOf(enemies));
}

json PvpFights::players(const Zone& zone, json payload, const json& login) const {
    if (!payload.is_object()) return payload;
    // The payload is itself the ladder fixture here, so its own rows are the ones rearranged.
    payload["list"] = ladderOf(zone, payload);
    json user = payload.contains("user") && payload["user"].is_object() ? payload["user"] : json::object();
    if (const json* own = pvpFightRowOf(payload["list"], pvpFightText(pvpFightPlayerOf(login), "f_uid"))) {
        user["f_ranking"] = pvpFightText(*own, "f_ranking");
        user["f_title"] = pvpFightText(*own, "f_title");
    }
    // With a fixture count of 3 and two fights made in the zone, the reply says "5".
    user["f_pvp_counts"] = std::to_string(entryFigure(user, "f_pvp_counts") + zone.fights);
    payload["user"] = user;
    return payload;
}

std::variant<json, FightRefusal> PvpFights::fight(Zone& zone, const json& params, json script, const json& ladder,
                                                  const json& login, const json& cards) {
    // The refusals come before any change to the zone, so a refused fight costs no power and moves
    // nobody.
    const json& player = pvpFightPlayerOf(login);
    const std::string uid = pvpFightText(player, "f_uid");
    const std::string opponentUid = pvpFightText(params, "pk_uid");
    if (opponentUid.empty() || opponentUid == uid) return FightRefusal{"PK_BAD_PLAYER", "对手不存在"};
    // Power is not stored but worked out from the login's figure. With "f_power" 3 the fights see
    // 3, 2 and 1 and go ahead; the fourth sees 0 and is refused.
    const long long power = entryFigure(player, "f_power") - zone.fights;
    if (power < 1) return FightRefusal{"PK_NO_POWER", "体力不足，请稍后再来"};
    // A fixture that is no object is answered as it stands and does not count as a fight.
    if (!script.is_object()) return script;

    // own and opponent point into this local array, so it has to live, unsorted and unresized,
    // until the rewards are worked out. Either may be null when the player is not on the ladder.
    const json rows = ladderOf(zone, ladder);
    const json* own = pvpFightRowOf(rows, uid);
    const json* opponent = pvpFightRowOf(rows, opponentUid);

    // The player's side: the cards sent, as the card list has them.
    json ours = script.contains("our_data") && script["our_data"].is_object() ? script["our_data"] : json::object();
    ours["f_uid"] = uid;
    ours["f_nick"] = pvpFightText(player, "f_nick");
    ours["f_level"] = pvpFightText(player, "f_level");
    ours["f_camp"] = pvpFightText(player, "f_camp");
    if (own) ours["f_pvp_strength"] = pvpFightText(*own, "f_pvp_strength");
    json team = json::array();
    const json listed = cards.is_object() && cards.contains("cards") && cards["cards"].is_array() ? cards["cards"]
                                                                                                 : json::array();
    for (const std::string& id : pvpFightTeamIds(params)) {
        for (const json& card : listed) {
            if (pvpFightText(card, "f_player_card_id") == id) {
                team.push_back(pvpFightCardEntry(card));
                break;
            }
        }
    }
    // When none of the ids sent is in the card list, the team of the fixture stays.
    if (!team.empty()) ours["f_pvp"] = team;
    script["our_data"] = ours;

    // The opponent's side: the ladder row with its leader at the head of the team.
    json theirs = script.contains("pk_data") && script["pk_data"].is_object() ? script["pk_data"] : json::object();
    theirs["f_uid"] = opponentUid;
    if (opponent) {
        theirs["f_nick"] = pvpFightText(*opponent, "f_nick");
        theirs["f_level"] = pvpFightText(*opponent, "f_player_level");
        theirs["f_camp"] = pvpFightText(*opponent, "f_camp");
        theirs["f_pvp_strength"] = pvpFightText(*opponent, "f_pvp_strength");
        json theirTeam = theirs.contains("f_pvp") && theirs["f_pvp"].is_array() ? theirs["f_pvp"] : json::array();
        if (theirTeam.empty()) {
            // Only the head of the team is known from the ladder; further members stay the
            // fixture's.
            theirTeam.push_back(pvpFightCardEntry(*opponent));
        } else {
            theirTeam[0] = pvpFightCardEntry(*opponent);
        }
        theirs["f_pvp"] = theirTeam;
        if (script.contains("monster") && script["monster"].is_array()) {
            for (json& monster : script["monster"]) {
                if (pvpFightText(monster, "type") == "1") monster["id"] = pvpFightText(*opponent, "f_system_card_id");
            }
        }
    }
    script["pk_data"] = theirs;

    const json result = script.contains("result") ? script["result"] : json();
    const long long win = result.is_object() ? entryFigure(result, "win") : 0;
    // Any figure but 0 and 2 counts as won; a script without a result reads as 0, a defeat.
    const bool won = win != 0 && win != 2;
    std::string ranking = own ? pvpFightText(*own, "f_ranking") : std::string();
    std::string title = own ? pvpFightText(*own, "f_title") : std::string();
    if (won && own && opponent && entryFigure(*opponent, "f_ranking") < entryFigure(*own, "f_ranking")) {
        // The two change places.
        zone.moved[opponentUid] = {ranking, title};
        // The opponent got the player's old standing above, before these two are overwritten; in
        // the other order both would hold the same ranking. Ranked 8 and beating 3, the player
        // ends at 3 and the opponent at 8, and the reply reports 3.
        ranking = pvpFightText(*opponent, "f_ranking");
        title = pvpFightText(*opponent, "f_title");
        zone.moved[uid] = {ranking, title};
    }
    // Won or lost, the fight is counted, which lowers the power left and raises the count
    // players() shows.
    ++zone.fights;
    // The enemies: a winner heads the list, a beaten enemy leaves it.
    std::erase_if(zone.beatenBy, [&](const json& entry) { return pvpFightText(entry, "f_uid") == opponentUid; });
    // The opponent's earlier entry was removed above in either case, so one who wins twice is
    // listed once, at the head.
    if (won) {
        zone.avenged.insert(opponentUid);
    } else {
        // An enemy who was avenged and wins again must return to the list, which enemies() would
        // otherwise filter out.
        zone.avenged.erase(opponentUid);
        const json leader = theirs.contains("f_pvp") && theirs["f_pvp"].is_array() && !theirs["f_pvp"].empty()
                                ? theirs["f_pvp"][0]
                                : json::object();
        zone.beatenBy.insert(zone.beatenBy.begin(),
                             json{{"f_uid", opponentUid},
                                  {"f_nick", pvpFightText(theirs, "f_nick")},
                                  {"f_player_level", pvpFightText(theirs, "f_level")},
                                  {"f_pvp_strength", pvpFightText(theirs, "f_pvp_strength")},
                                  {"f_system_card_id", pvpFightText(leader, "f_system_card_id")},
                                  {"f_card_level", pvpFightText(leader, "f_card_level")},
                                  {"f_date", "刚刚"}});
    }

    // An opponent off the ladder counts with a salary of 50. A salary of 105 gives 52 points and
    // 1050 gold when won, 21 and 525 when lost; the divisions drop the fraction.
    const long long salary = opponent ? entryFigure(*opponent, "f_salary") : 50;
    script["f_pvp_ranking"] = ranking;
    script["f_pvp_title"] = title;
    script["f_pvp_reward"] = won ? salary / 2 : salary / 5;
    script["f_pvp_gold"] = won ? salary * 10 : salary * 5;
    script["f_pvp_power"] = power - 1;
    script["f_power_date"] = kPowerSeconds;
    return script;
}

}  // namespace devserver
