/*
 * Fits a recorded fight script to the number of cards in the team a call sends. The team text is
 * counted first, and a count of 0 ends the call with a refusal. Otherwise a copy of the fixture
 * gets a resized "our" list, and its rounds are then filtered act by act against the same count.
 * Nothing is kept between calls, and the fixture passed in is not changed.
 */
#include "tools/devserver/FightScripts.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace devserver {

namespace {

constexpr std::size_t kMaxTeam = 6;

// The number of cards of a team text ("12,7,"), or 0 when it is no team.
std::size_t teamSize(const nlohmann::json& params) {
    if (!params.is_object() || !params.contains("fight_team") || !params["fight_team"].is_string()) return 0;
    const std::string team = params["fight_team"].get<std::string>();
    std::size_t cards = 0;
    std::size_t start = 0;
    // A trailing comma leaves start at the end of the text, so "12,7," and "12,7" both count 2. An
    // empty id in between, as in "12,,7", makes the whole team invalid.
    while (start < team.size()) {
        std::size_t end = team.find(',', start);
        if (end == std::string::npos) end = team.size();
        const std::string_view id(team.data() + start, end - start);
        if (id.empty() || id.size() > 12 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return 0;
        }
        if (++cards > kMaxTeam) return 0;
        start = end + 1;
    }
    return cards;
}

// A script index as the fixture writes it (decimal text or a number); -1 otherwise.
long long indexOf(const nlohmann::json& entry, const char* key) {
    const nlohmann::json value = entry.is_object() ? entry.value(key, nlohmann::json()) : nlohmann::json();
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (!text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::stoll(text);
        }
    }
    return -1;
}

bool onOurSide(const nlohmann::json& act, const char* key) {
    return act.is_object() && act.value(key, std::string()) == "0";
}

}  // namespace

bool FightScripts::handles(const std::string& path) {
    return path == "fight/do" || path == "pk/do" || path == "teacher/win" || path == "teacher/lose";
}

std::variant<nlohmann::json, FightRefusal> FightScripts::answer(const nlohmann::json& params,
                                                                const nlohmann::json& fixture) {
    const std::size_t cards = teamSize(params);
    if (cards == 0) return FightRefusal{"FIGHT_BAD_TEAM", "阵容错误"};
    nlohmann::json script = fixture;
    if (!script.is_object()) return script;

    const nlohmann::json our = script.value("our", nlohmann::json::array());
    nlohmann::json fitted = nlohmann::json::array();
    // The fixture's entries repeat when the team is longer: 3 cards over 2 entries give entries 0,
    // 1, 0.
    for (std::size_t i = 0; i < cards && our.is_array() && !our.empty(); ++i) fitted.push_back(our[i % our.size()]);
    script["our"] = fitted;

    const auto ours = static_cast<long long>(cards);
    nlohmann::json rounds = nlohmann::json::array();
    for (const nlohmann::json& round : script.value("fight", nlohmann::json::array())) {
        nlohmann::json kept = nlohmann::json::array();
        for (nlohmann::json act : round.is_array() ? round : nlohmann::json::array()) {
            // With 2 cards, "who" 2 is dropped and 1 stays. An unreadable index is -1, which is
            // below the count, so such an act stays.
            if (onOurSide(act, "where") && indexOf(act, "who") >= ours) continue;
            if (onOurSide(act, "zone") && act.contains("act") && act["act"].is_array() && !act["act"].empty()) {
                nlohmann::json targets = nlohmann::json::array();
                for (const nlohmann::json& target : act["act"]) {
                    if (indexOf(target, "obj") < ours) targets.push_back(target);
                }
                // Only an act whose targets were filtered away goes; one that came with an empty
                // list skipped this block and stays.
                if (targets.empty()) continue;
                act["act"] = targets;
            }
            kept.push_back(std::move(act));
        }
        // A round is kept even when no act is left in it, so the number of rounds matches the
        // fixture.
        rounds.push_back(std::move(kept));
    }
    script["fight"] = rounds;
    return script;
}

}  // namespace devserver
