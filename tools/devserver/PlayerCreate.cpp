/*
 * Checks a request to create a player and writes the choices into the fixture's reply. The checks
 * run in a fixed order, role, nick, invite code, then taken nicks, and the first that fails
 * decides the refusal. Nothing is kept between calls: a nick counts as taken only when the fixture
 * lists it.
 */
#include "tools/devserver/PlayerCreate.h"

#include <algorithm>
#include <string>
#include <vector>

namespace devserver {

namespace {

// Counted in characters, not bytes: eight Chinese characters fit although they take 24 bytes in
// UTF-8.
constexpr std::size_t kCreateMaxNickCharacters = 8;

// The characters of a text that came through the JSON reader, which lets
// only valid UTF-8 through: each is one lead byte and its continuation bytes.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (char c : text) {
        // Bytes of the form 10xxxxxx continue a character and join the one before; any other byte
        // starts a new entry.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !out.empty()) {
            out.back().push_back(c);
        } else {
            out.emplace_back(1, c);
        }
    }
    return out;
}

}  // namespace

bool acceptableNick(const std::string& nick, std::size_t maxCharacters) {
    const std::vector<std::string> chars = characters(nick);
    if (chars.empty() || chars.size() > maxCharacters) return false;
    // ASCII and C1 control characters.
    const bool control = std::any_of(chars.begin(), chars.end(), [](const std::string& c) {
        // C1 controls, U+0080 to U+009F, are the byte C2 followed by 80 to 9F, hence the look at
        // the second byte.
        const auto lead = static_cast<unsigned char>(c[0]);
        return lead < 0x20 || lead == 0x7F ||
               (lead == 0xC2 && c.size() == 2 && static_cast<unsigned char>(c[1]) < 0xA0);
    });
    // Spaces, plain or ideographic, are refused only when the nick holds nothing else.
    const bool blank = std::all_of(chars.begin(), chars.end(),
                                   [](const std::string& c) { return c == " " || c == "\u3000"; });
    return !control && !blank;
}

namespace {

// A missing key and a value that is not text both give empty text, which the role and nick checks
// refuse.
std::string stringParam(const nlohmann::json& params, const char* key) {
    if (!params.is_object() || !params.contains(key) || !params[key].is_string()) return {};
    return params[key].get<std::string>();
}

}  // namespace

std::variant<nlohmann::json, CreateRefusal> createPlayer(const nlohmann::json& params, nlohmann::json fixture) {
    const std::string card = stringParam(params, "card");
    // The length is tested first, so the reads of the first character are in range.
    if (card.size() != 1 || card[0] < '1' || card[0] > '6') return CreateRefusal{"CARD_INVALID", "角色选择错误"};
    const std::string nick = stringParam(params, "nick");
    if (!acceptableNick(nick, kCreateMaxNickCharacters)) return CreateRefusal{"NICK_INVALID", "昵称不合法"};
    // The key must be present even without a code, as empty text. The role check has already
    // ensured that params is an object.
    if (!params.contains("invite") || !params["invite"].is_string()) {
        return CreateRefusal{"INVITE_INVALID", "邀请码错误"};
    }
    const std::string invite = params["invite"].get<std::string>();
    // A code is accepted only if it repeats the chosen nick.
    if (!invite.empty() && invite != nick) return CreateRefusal{"INVITE_INVALID", "邀请码错误"};

    if (!fixture.is_object()) fixture = nlohmann::json::object();
    if (fixture.contains("taken") && fixture["taken"].is_array()) {
        for (const nlohmann::json& taken : fixture["taken"]) {
            if (taken.is_string() && taken.get<std::string>() == nick) {
                return CreateRefusal{"NICK_TAKEN", "昵称已被使用"};
            }
        }
    }
    // The list serves only the check above and is kept out of the reply.
    fixture.erase("taken");

    // A fixture whose player is not an object (a broken reply) goes out as it stands.
    if (fixture.contains("player") && !fixture["player"].is_object()) return fixture;
    // Indexing adds a null "player" when there is none, which the next line turns into an object.
    nlohmann::json& player = fixture["player"];
    if (!player.is_object()) player = nlohmann::json::object();
    player["f_nick"] = nick;
    // Roles 1 to 3 go to camp "1", 4 to 6 to camp "2".
    player["f_camp"] = card[0] <= '3' ? "1" : "2";
    // The chosen role leads both teams.
    for (const char* team : {"f_team", "f_pvp"}) {
        // Teams the fixture does not have are not made up.
        if (!player.contains(team) || !player[team].is_array()) continue;
        for (nlohmann::json& member : player[team]) {
            if (member.is_object() && member.value("f_is_master", std::string()) == "1") {
                member["f_system_card_id"] = card;
            }
        }
    }
    return fixture;
}

}  // namespace devserver
