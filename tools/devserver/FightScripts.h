#pragma once
// The fight scripts of the stand-in server: "fight/do", "pk/do" and the
// tutorial's "teacher/win" and "teacher/lose" answer their fixture's script
// fitted to the team the call sends, so that the client replays a fight of
// the cards it sent. "fight_team" is the team's player card ids, each
// followed by "," (1 to 6 of them, whole numbers). The script's "our" list
// gets one entry per card (the fixture's entries in turn); acts of our cards
// past the team and hits on them are left out, and an act left without a
// target goes too; everything else stays as the fixture has it. A team that
// is empty, too large or not made of ids is refused with
// {"r":0,"m","c":"FIGHT_BAD_TEAM"}.
//
// Keeps nothing between calls. Thread-safe.

#include <nlohmann/json.hpp>

#include <string>
#include <variant>

namespace devserver {

struct FightRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

class FightScripts {
public:
    // Whether the path is one this answers.
    static bool handles(const std::string& path);
    // The fixture's script fitted to the call's team, or the refusal.
    static std::variant<nlohmann::json, FightRefusal> answer(const nlohmann::json& params,
                                                             const nlohmann::json& fixture);
};

}  // namespace devserver
