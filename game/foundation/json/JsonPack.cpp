#include "game/foundation/json/JsonPack.h"

#include <nlohmann/json.hpp>

#include "game/foundation/crypto/Base64.h"

std::string ztPrettyJSON(const nlohmann::json& value) {
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json ztParseJSON(std::string_view text) {
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return nullptr;
    return value;
}

namespace {

std::string pack(const nlohmann::json& value) { return base64StringFromData(ztPrettyJSON(value)); }

nlohmann::json unpack(std::string_view base64) {
    const std::vector<std::uint8_t> bytes = base64DataFromString(base64);
    return ztParseJSON(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::string encodeDictWithJSON(const nlohmann::json& dict) { return pack(dict); }
std::string encodeArrayWithJSON(const nlohmann::json& array) { return pack(array); }
nlohmann::json decodeDictWithJSON(std::string_view base64) { return unpack(base64); }
nlohmann::json decodeArrayWithJSON(std::string_view base64) { return unpack(base64); }
