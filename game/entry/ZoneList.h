#pragma once
// The zone list of the login scene, as plain logic: each zone of the
// "system/getserver" payload is an object of strings {"f_id", "f_name",
// "f_ip", "f_status"}; the scene shows one row per zone and preselects one.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

// Whether the payload is a list the player can log in from: an array with at
// least one zone whose "f_ip" (the zone's host label) is a text that is not empty.
bool isUsableZoneList(const nlohmann::json& zones);

// "%@区 %@": the zone's "f_id" and "f_name".
std::string zoneDisplayName(const nlohmann::json& zone);

// The zone chosen before the player picks one, as an index into `zones`:
//  - a remembered zone (lastServerID) of 2 or more characters: the first zone
//    whose "f_ip" equals it, and nothing when it is no longer listed (the
//    other rules are not tried);
//  - else a current zone (userServerID) that is not empty: the first zone
//    whose "f_ip" equals it;
//  - else the first zone whose "f_status" is "1" (new).
// Nothing when no zone qualifies or `zones` is not an array.
std::optional<std::size_t> preselectZone(const nlohmann::json& zones, const std::string& lastServerID,
                                         const std::string& userServerID);
