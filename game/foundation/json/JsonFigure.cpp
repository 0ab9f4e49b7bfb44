#include "game/foundation/json/JsonFigure.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <string>

#include "game/foundation/json/JsonValue.h"

namespace {

// Whether a text starts with a number as ztIntValue reads it: blanks, an
// optional sign, then at least one digit.
bool startsWithNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

}  // namespace

std::optional<int> ztJsonFigure(const nlohmann::json& value) {
    if (value.is_number()) return ztJsonInt(value);
    if (value.is_string() && startsWithNumber(value.get_ref<const std::string&>())) return ztJsonInt(value);
    return std::nullopt;
}

std::optional<int> ztJsonFigureOf(const nlohmann::json& reply, std::string_view key) {
    return ztJsonFigure(ztJsonMember(reply, key));
}
