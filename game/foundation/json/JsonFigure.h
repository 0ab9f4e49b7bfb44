#pragma once
// The reading of a player's figure that a reply reports (silver, spirit
// stones, trial points, essence, energy, a cap): one rule for every screen
// that keeps such a figure (KWUC, t_player, the top bar), so that a reply
// without the figure, or with one that is no number, never sets it to 0.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

// A number (truncated, clamped to the int range) or a text that starts with
// one, as ztIntValue reads it (leading blanks and a sign allowed). Nothing
// when the value holds no number (null, a text without a leading number, true
// or false, an object, a list): whoever keeps the figure then leaves it as it
// is.
std::optional<int> ztJsonFigure(const nlohmann::json& value);

// The figure of a reply's member: ztJsonFigure(ztJsonMember(reply, key));
// nothing when the reply is no object or has no such member.
std::optional<int> ztJsonFigureOf(const nlohmann::json& reply, std::string_view key);
