/*
 * Judges, labels and searches the zone array straight from the parsed JSON, keeping no state of
 * its own.
 */
#include "game/entry/ZoneList.h"

#include <fmt/format.h>

#include "game/foundation/json/JsonValue.h"

bool isUsableZoneList(const nlohmann::json& zones) {
    if (!zones.is_array()) return false;
    for (const nlohmann::json& zone : zones) {
        // One usable zone is enough: a list whose first "f_ip" is empty and whose second is "s2"
        // passes.
        const nlohmann::json& ip = ztJsonMember(zone, "f_ip");
        if (ip.is_string() && !ip.get_ref<const std::string&>().empty()) return true;
    }
    return false;
}

std::string zoneDisplayName(const nlohmann::json& zone) {
    // With "f_id" "3" and "f_name" "A" the row reads "3区 A".
    return fmt::format("{}区 {}", ztJsonString(ztJsonMember(zone, "f_id")), ztJsonString(ztJsonMember(zone, "f_name")));
}

namespace {

// Expects an array, which preselectZone() has checked. When several zones match, the lowest index
// wins.
std::optional<std::size_t> firstWith(const nlohmann::json& zones, const char* key, const std::string& value) {
    for (std::size_t i = 0; i < zones.size(); ++i) {
        if (ztJsonString(ztJsonMember(zones[i], key)) == value) return i;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> preselectZone(const nlohmann::json& zones, const std::string& lastServerID,
                                         const std::string& userServerID) {
    if (!zones.is_array()) return std::nullopt;
    // A remembered value of one character counts as none and falls through to the next rule.
    if (lastServerID.size() >= 2) return firstWith(zones, "f_ip", lastServerID);
    if (!userServerID.empty()) return firstWith(zones, "f_ip", userServerID);
    return firstWith(zones, "f_status", "1");
}
