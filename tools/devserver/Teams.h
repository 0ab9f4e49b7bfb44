#pragma once
// The player's two teams as the stand-in server keeps them once changed:
// "card/change" (the stage team) and "pvp/change" (the PvP team) take
// "team", the leader's and the four member places' "f_player_card_id"s, each
// followed by a comma ("11,12,13,0,0,"; 0 for an empty place). Every id but
// 0 must be a card of the zone's card list (the fixture of "list/list"), the
// leader must be one and no card may stand twice; anything else is refused
// with "TEAM_INVALID". The reply is the call's fixture with "list": the five
// places as team entries ({"f_order", "f_player_card_id",
// "f_system_card_id", "f_level", "f_card_level", "f_is_master"}, all decimal
// text; zeros for an empty place).
//
// After a change, the zone's later logins carry that team ("f_team" or
// "f_pvp" of "player") and its "pve/getteam" / "pvp/getteam" replies show it
// on their first five places (a place that holds the fixture's own card keeps
// the fixture's entry, so its formation and treasure; a friend's entry after
// them stays). A zone without a change answers its fixtures as they are. Each
// zone keeps its teams until /__reset.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "tools/devserver/Paging.h"

namespace devserver {

class Teams {
public:
    // Whether the path is one this answers (the changes and the team replies).
    static bool handles(const std::string& path);
    // The payload of the call made from its fixture, or the refusal. `cards`:
    // the fixture of "list/list".
    std::variant<nlohmann::json, ListRefusal> answer(const std::string& zone, const std::string& path,
                                                     const nlohmann::json& params, nlohmann::json payload,
                                                     const nlohmann::json& cards);
    // A login payload with the zone's changed teams.
    nlohmann::json withTeams(const std::string& zone, nlohmann::json login);
    // Forgets every zone's teams.
    void reset();

private:
    std::mutex mutex_;
    // zone -> "pve" / "pvp" -> the five team entries
    std::map<std::string, std::map<std::string, nlohmann::json>> teams_;
};

}  // namespace devserver
