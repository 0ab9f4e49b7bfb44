#pragma once
// Lenient readings of values in server replies and records, where the server
// sends a figure sometimes as a number and sometimes as text. None of these
// throw, whatever the value's type.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

// The member of an object, or a null value when obj is not an object or has
// no such member.
const nlohmann::json& ztJsonMember(const nlohmann::json& obj, std::string_view key);

// An integer reading: numbers (truncated, clamped to the int range), texts read
// as ztIntValue reads them, true 1; anything else 0.
int ztJsonInt(const nlohmann::json& value);

// The text form: a text as it is, an integer in decimal, a real in its
// shortest form, true/false as "1"/"0"; anything else (null, objects, arrays)
// "".
std::string ztJsonString(const nlohmann::json& value);

// The text form of a text or number value; nothing for null, objects and arrays.
std::optional<std::string> ztJsonText(const nlohmann::json& value);

// The readings above of a record's member: ztJsonInt(ztJsonMember(record, key)),
// ztJsonString(ztJsonMember(record, key)).
inline int ztJsonIntOf(const nlohmann::json& record, std::string_view key) {
    return ztJsonInt(ztJsonMember(record, key));
}
inline std::string ztJsonStringOf(const nlohmann::json& record, std::string_view key) {
    return ztJsonString(ztJsonMember(record, key));
}
