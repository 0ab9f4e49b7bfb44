#include "tools/devserver/PlayerCreate.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace devserver {

namespace {

constexpr std::size_t kMaxNickCharacters = 8;

// The code points of a UTF-8 text; nothing when it is not UTF-8 (overlong
// forms and surrogates included).
std::optional<std::u32string> decodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool acceptableNick(const std::string& nick) {
    const std::optional<std::u32string> chars = decodeUtf8(nick);
    if (!chars || chars->empty() || chars->size() > kMaxNickCharacters) return false;
    const bool control = std::any_of(chars->begin(), chars->end(),
                                     [](char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); });
    const bool blank = std::all_of(chars->begin(), chars->end(), [](char32_t c) { return c == ' ' || c == 0x3000; });
    return !control && !blank;
}

std::string stringParam(const nlohmann::json& params, const char* key) {
    if (!params.is_object() || !params.contains(key) || !params[key].is_string()) return {};
    return params[key].get<std::string>();
}

}  // namespace

std::variant<nlohmann::json, CreateRefusal> createPlayer(const nlohmann::json& params, nlohmann::json fixture) {
    const std::string card = stringParam(params, "card");
    if (card.size() != 1 || card[0] < '1' || card[0] > '6') return CreateRefusal{"CARD_INVALID", "角色选择错误"};
    const std::string nick = stringParam(params, "nick");
    if (!acceptableNick(nick)) return CreateRefusal{"NICK_INVALID", "昵称不合法"};
    if (!params.contains("invite") || !params["invite"].is_string()) {
        return CreateRefusal{"INVITE_INVALID", "邀请码错误"};
    }
    const std::string invite = params["invite"].get<std::string>();
    if (!invite.empty() && invite != nick) return CreateRefusal{"INVITE_INVALID", "邀请码错误"};

    if (!fixture.is_object()) fixture = nlohmann::json::object();
    if (fixture.contains("taken") && fixture["taken"].is_array()) {
        for (const nlohmann::json& taken : fixture["taken"]) {
            if (taken.is_string() && taken.get<std::string>() == nick) {
                return CreateRefusal{"NICK_TAKEN", "昵称已被使用"};
            }
        }
    }
    fixture.erase("taken");

    nlohmann::json& player = fixture["player"];
    if (!player.is_object()) player = nlohmann::json::object();
    player["f_nick"] = nick;
    player["f_camp"] = card[0] <= '3' ? "1" : "2";
    // The chosen role leads both teams.
    for (const char* team : {"f_team", "f_pvp"}) {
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
