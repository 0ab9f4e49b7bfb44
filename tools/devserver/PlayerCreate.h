#pragma once
// "player/tbcreate": character creation on the stand-in server. The call's
// parameters are checked before anything is answered:
//  - "card": the role's card, "1" to "6" (1-3 serve camp Z, 4-6 camp S);
//  - "nick": 1 to 8 characters, no control characters, not only spaces,
//    and none of the fixture's "taken" nicks;
//  - "invite": a string, empty or the same text as "nick" (the game sends the
//    nick in both).
// The fixture is the template of the reply: its "player" record gets the nick,
// the camp and, as the leader of both teams, the chosen card; its "taken" list
// is left out of the reply. A fixture whose "player" is there but no object
// (a variant's broken reply) is answered as it stands. New login keys are the
// server's business.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <variant>

namespace devserver {

// What the server tells the client when it refuses a creation.
struct CreateRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

// A nick of 1 to maxCharacters characters (valid UTF-8, as the JSON reader
// lets through), without control characters, not only spaces.
bool acceptableNick(const std::string& nick, std::size_t maxCharacters);

// The reply payload (without keys) or why the call is refused.
std::variant<nlohmann::json, CreateRefusal> createPlayer(const nlohmann::json& params, nlohmann::json fixture);

}  // namespace devserver
