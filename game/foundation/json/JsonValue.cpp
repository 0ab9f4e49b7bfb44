#include "game/foundation/json/JsonValue.h"

#include <nlohmann/json.hpp>

#include "engine/core/support/ZTPropertyList.h"

const nlohmann::json& ztJsonMember(const nlohmann::json& obj, std::string_view key) {
    static const nlohmann::json kNull;
    if (!obj.is_object()) return kNull;
    const auto it = obj.find(key);
    return it == obj.end() ? kNull : *it;
}

// The same reading as a property list's figures: one rule for every figure
// that comes as a number or as its text.
int ztJsonInt(const nlohmann::json& value) { return ztPlistInt(value); }

std::optional<std::string> ztJsonText(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return value.dump();
        case nlohmann::json::value_t::boolean:
            return std::string(value.get<bool>() ? "1" : "0");
        default:
            return std::nullopt;
    }
}

std::string ztJsonString(const nlohmann::json& value) { return ztJsonText(value).value_or(std::string()); }
