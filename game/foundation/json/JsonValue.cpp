#include "game/foundation/json/JsonValue.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>

#include "engine/core/base/ZTText.h"

const nlohmann::json& ztJsonMember(const nlohmann::json& obj, std::string_view key) {
    static const nlohmann::json kNull;
    if (!obj.is_object()) return kNull;
    const auto it = obj.find(key);
    return it == obj.end() ? kNull : *it;
}

int ztJsonInt(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::number_integer: {
            const long long v = value.get<long long>();
            return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        }
        case nlohmann::json::value_t::number_unsigned: {
            const unsigned long long v = value.get<unsigned long long>();
            return v > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(v);
        }
        case nlohmann::json::value_t::number_float: {
            const double v = value.get<double>();
            if (!(v < static_cast<double>(INT_MAX))) return INT_MAX;
            if (!(v > static_cast<double>(INT_MIN))) return INT_MIN;
            return static_cast<int>(std::trunc(v));
        }
        case nlohmann::json::value_t::string:
            return ztIntValue(value.get_ref<const std::string&>());
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        default:
            return 0;
    }
}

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
