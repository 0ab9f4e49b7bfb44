/*
 * Checks a requested team against the card list, keeps it per zone, and puts it into later team
 * replies and logins. In answer, a change runs through parseTeam, cardOf and entryOf before it is
 * stored in teams_, while a "/getteam" call merges the stored entries into the fixture's list.
 * withTeams does the same for a login's player. These methods and reset share teams_ under one
 * mutex.
 */
#include "tools/devserver/Teams.h"

#include <set>
#include <vector>

namespace devserver {

namespace {

constexpr int kPlaces = 5;

ListRefusal badTeam() { return ListRefusal{"TEAM_INVALID", "参数错误"}; }

std::string text(long long value) { return std::to_string(value); }

// The card entry of the card list with that id, or null.
const nlohmann::json* cardOf(const nlohmann::json& cards, long long id) {
    if (!cards.is_object() || !cards.contains("cards") || !cards["cards"].is_array()) return nullptr;
    for (const nlohmann::json& entry : cards["cards"]) {
        // The pointer leads into the caller's card list, so it is good only while that list lives
        // unchanged.
        if (entry.is_object() && entryFigure(entry, "f_player_card_id") == id) return &entry;
    }
    return nullptr;
}

// The five ids of a team string, or nothing when it is not five whole numbers each followed by a comma.
bool parseTeam(const nlohmann::json& params, std::vector<long long>& ids) {
    if (!params.is_object() || !params.contains("team") || !params["team"].is_string()) return false;
    const std::string team = params["team"].get<std::string>();
    std::string digits;
    for (char c : team) {
        if (c == ',') {
            // Refuses an empty number, as in "11,,12", and keeps std::stoll in range, since twelve
            // digits fit a long long.
            if (digits.empty() || digits.size() > 12) return false;
            ids.push_back(std::stoll(digits));
            digits.clear();
        } else if (c >= '0' && c <= '9') {
            digits += c;
        } else {
            return false;
        }
    }
    // Digits left over mean the last number had no comma: "11,12,13,0,0," gives five ids, but
    // without the final comma the last 0 stays in digits and the team is refused.
    return digits.empty() && ids.size() == kPlaces;
}

nlohmann::json entryOf(int place, long long id, const nlohmann::json* card) {
    const std::string level = card ? text(entryFigure(*card, "f_card_level")) : "0";
    return {{"f_order", text(place + 1)},
            {"f_player_card_id", text(id)},
            {"f_system_card_id", card ? text(entryFigure(*card, "f_system_card_id")) : "0"},
            {"f_level", level},
            {"f_card_level", level},
            {"f_is_master", place == 0 ? "1" : "0"}};
}

}  // namespace

bool Teams::handles(const std::string& path) {
    return path == "card/change" || path == "pvp/change" || path == "pve/getteam" || path == "pvp/getteam";
}

void Teams::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    teams_.clear();
}

std::variant<nlohmann::json, ListRefusal> Teams::answer(const std::string& zone, const std::string& path,
                                                        const nlohmann::json& params, nlohmann::json payload,
                                                        const nlohmann::json& cards) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<std::string, nlohmann::json>& zoneTeams = teams_[zone];
    // Everything outside "pvp/" shares the "pve" key, so a team set by "card/change" is what
    // "pve/getteam" finds.
    const std::string which = path.starts_with("pvp/") ? "pvp" : "pve";

    if (path.ends_with("/getteam")) {
        const auto kept = zoneTeams.find(which);
        if (kept == zoneTeams.end() || !payload.is_object() || !payload.contains("list") ||
            !payload["list"].is_array()) {
            return payload;
        }
        nlohmann::json& list = payload["list"];
        for (int place = 0; place < kPlaces; ++place) {
            const nlohmann::json& stored = kept->second[static_cast<std::size_t>(place)];
            const auto at = static_cast<std::size_t>(place);
            // The same card in the same place keeps the fixture's entry. With 11 and 14 in the
            // fixture and 11 and 12 stored, the first entry stays and the second is replaced.
            if (at < list.size() &&
                entryFigure(list[at], "f_player_card_id") == entryFigure(stored, "f_player_card_id")) {
                continue;
            }
            // Works on a copy, so the two fields added below do not get into the stored team or
            // into logins.
            nlohmann::json entry = stored;
            entry["f_zhenfa"] = "0";
            entry["f_weapon"] = "0";
            if (at < list.size()) {
                list[at] = std::move(entry);
            } else {
                // Places are visited in order, so an append to a short list lands exactly at this
                // place.
                list.push_back(std::move(entry));
            }
        }
        return payload;
    }

    std::vector<long long> ids;
    // The order matters: ids[0] may be read only after parseTeam has made sure of five ids.
    if (!parseTeam(params, ids) || ids[0] == 0) return badTeam();
    std::set<long long> seen;
    nlohmann::json team = nlohmann::json::array();
    for (int place = 0; place < kPlaces; ++place) {
        const long long id = ids[static_cast<std::size_t>(place)];
        const nlohmann::json* card = nullptr;
        if (id != 0) {
            card = cardOf(cards, id);
            // Zeros never reach the set, so several places may be empty, while "11,12,11,0,0,"
            // fails at the second 11.
            if (!card || !seen.insert(id).second) return badTeam();
        }
        team.push_back(entryOf(place, id, card));
    }
    // Stored only after all five places passed, so a refused change leaves the earlier team in
    // force.
    zoneTeams[which] = team;
    if (!payload.is_object()) payload = nlohmann::json::object();
    payload["list"] = std::move(team);
    return payload;
}

nlohmann::json Teams::withTeams(const std::string& zone, nlohmann::json login) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto zoneTeams = teams_.find(zone);
    if (zoneTeams == teams_.end() || !login.is_object() || !login.contains("player") || !login["player"].is_object()) {
        return login;
    }
    // The map holds changed teams only; a team the zone never changed keeps the login fixture's
    // value.
    for (const auto& [which, team] : zoneTeams->second) login["player"][which == "pvp" ? "f_pvp" : "f_team"] = team;
    return login;
}

}  // namespace devserver
