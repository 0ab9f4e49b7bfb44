#pragma once
// The reading of a card or item record's real figures (odds, growth ratios):
// the record holds them as numbers or as their text, as the server and the
// game database send them.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/support/ZTPropertyList.h"
#include "game/foundation/json/JsonValue.h"

namespace cardrecord {

// floatValue of the record's member (ztPlistFloat): a number, or a text by its
// leading decimal number, true 1; 0 when the record is no object, lacks the
// member or holds anything else there.
inline float floatOf(const nlohmann::json& record, std::string_view key) {
    return ztPlistFloat(ztJsonMember(record, key));
}

}  // namespace cardrecord
