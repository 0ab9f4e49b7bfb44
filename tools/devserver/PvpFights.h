#pragma once
// The ladder fights of the stand-in server and the ladder they change.
//
// "pk/do" answers its fixture's script (already fitted to the team sent,
// FightScripts.h) as a fight against the player "pk_uid" names, with the
// result keys the PvP result screen reads:
//  - "pk_data": the opponent as the zone's ladder ("pvp/players") lists it
//    (uid, nick, level, camp, strength) with its leader card first in
//    "f_pvp", and the script's master opponent ("type" "1" of "monster") is
//    that card; an opponent who is not on the ladder (an enemy of the feud
//    log) keeps the fixture's side, under its own uid;
//  - "our_data": the player (nick, level and camp of the login, strength of
//    the player's ladder row) with the cards the team sent, in their order,
//    as the zone's card list ("list/list") has them;
//  - the outcome is the script's ("result" / "win": 0 or 2 lose; the variant
//    "pvp_lose" loses). A won fight against a player ranked above takes that
//    player's ranking and title, and the two change places on the ladder;
//    anything else leaves the rankings. "f_pvp_ranking" and "f_pvp_title" are
//    the player's after the fight; "f_pvp_reward" (cultivation points) is
//    half the opponent's salary when won, a fifth when lost; "f_pvp_gold"
//    ten times the salary when won, five times when lost (the client keeps
//    its own silver, so it may lose more than it has); "f_pvp_power" the
//    player's power after the fight (the login's power less one a fight) and
//    "f_power_date" the seconds to the next point.
// Refused: a "pk_uid" that is missing, empty or the player's own
// ("PK_BAD_PLAYER"), and a fight without power left ("PK_NO_POWER").
//
// "pvp/players" answers its fixture with the zone's rankings: the rows in
// ranking order, and "user" with the player's ranking, title and the fights
// of the day (the fixture's count plus the fights made).
//
// "pvp/enemy" answers the players who beat the player, page by page ("page";
// the fixture's "per_page" a page): the fixture's enemies, then each opponent
// who won a "pk/do" of the zone moves to the head of the list ("f_date"
// "刚刚"), and an enemy beaten in a "pk/do" (avenged) leaves it. An enemy on
// the zone's ladder shows his ladder row (nick, level, ranking, strength,
// leading card, battle background "f_bg"), so the revenge fight is the one
// "pk/do" fights; an enemy who is one of the player's friends brings
// "get_pve_score" 10 (the friend mark), the others 0.
//
// Keeps each zone's rankings, fights, power and enemies until /__reset.
// Thread-safe.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "tools/devserver/FightScripts.h"
#include "tools/devserver/Paging.h"

namespace devserver {

class PvpFights {
public:
    static constexpr int kPowerSeconds = 600;

    static bool handles(const std::string& path);
    // The payload of the call, or the refusal of a fight. `ladder`: the
    // fixture of "pvp/players"; `login`: the zone's login payload ("player");
    // `cards`: the fixture of "list/list".
    std::variant<nlohmann::json, FightRefusal> answer(const std::string& zone, const std::string& path,
                                                      const nlohmann::json& params, nlohmann::json payload,
                                                      const nlohmann::json& ladder, const nlohmann::json& login,
                                                      const nlohmann::json& cards);
    // "pvp/enemy": the page of the zone's enemies, or the refusal of a bad
    // page. `enemies`: its fixture; `ladder`: the fixture of "pvp/players";
    // `friends`: the uids of the player's friends.
    static bool handlesEnemies(const std::string& path) { return path == "pvp/enemy"; }
    std::variant<nlohmann::json, ListRefusal> enemies(const std::string& zone, const nlohmann::json& params,
                                                      const nlohmann::json& enemies, const nlohmann::json& ladder,
                                                      const std::set<std::string>& friends);
    void reset();

private:
    struct Standing {
        std::string ranking;
        std::string title;
    };
    struct Zone {
        std::map<std::string, Standing> moved;  // uid -> the standing a fight gave it
        int fights = 0;
        std::vector<nlohmann::json> beatenBy;     // opponents who won, the last first
        std::set<std::string> avenged;            // enemies beaten since
    };

    // The fixture's ladder rows with the zone's standings, in ranking order.
    nlohmann::json ladderOf(const Zone& zone, const nlohmann::json& ladder) const;
    nlohmann::json players(const Zone& zone, nlohmann::json payload, const nlohmann::json& login) const;
    std::variant<nlohmann::json, FightRefusal> fight(Zone& zone, const nlohmann::json& params, nlohmann::json script,
                                                     const nlohmann::json& ladder, const nlohmann::json& login,
                                                     const nlohmann::json& cards);

    std::mutex mutex_;
    std::map<std::string, Zone> zones_;
};

}  // namespace devserver
