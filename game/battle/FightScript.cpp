#include "game/battle/FightScript.h"

#include <cmath>
#include <cstdio>

#include "engine/core/base/ZTText.h"
#include "game/foundation/json/JsonPack.h"
#include "game/foundation/json/JsonValue.h"

namespace {

// The lenient reading of one value: text as it stands, an integral number
// (a whole real included, as a server that writes numbers through a double
// sends them) as its decimal text. Reals with a fraction, booleans, null,
// lists and dictionaries are absent: the server sends none of them for a
// script value, and no reading of them would mean what the server meant.
std::optional<std::string> valueText(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return value.dump();
        case nlohmann::json::value_t::number_float: {
            const double v = value.get<double>();
            if (!std::isfinite(v) || std::trunc(v) != v) return std::nullopt;
            if (v == 0) return std::string("0");  // -0.0 too
            char text[400];                       // the largest double has 309 digits
            std::snprintf(text, sizeof text, "%.0f", v);
            return std::string(text);
        }
        default:
            return std::nullopt;
    }
}

const nlohmann::json& member(const nlohmann::json& dict, const char* key) { return ztJsonMember(dict, key); }

// A list of the reply, or an empty one when the value is not a list.
const nlohmann::json& list(const nlohmann::json& dict, const char* key) {
    static const nlohmann::json kEmpty = nlohmann::json::array();
    const nlohmann::json& value = member(dict, key);
    return value.is_array() ? value : kEmpty;
}

std::string textOrEmpty(const nlohmann::json& dict, const char* key) {
    return fightText(dict, key).value_or(std::string());
}

FightActKind actKind(const nlohmann::json& act) {
    const std::optional<std::string> show = fightText(act, "show");
    if (!show || show->size() != 1 || (*show)[0] < '0' || (*show)[0] > '4') return FightActKind::Unknown;
    return static_cast<FightActKind>((*show)[0] - '0');
}

// A treasure act only shows the treasure and makes its targets react: it
// changes no HP, kills nobody and drops nothing, whatever the server wrote.
// The targets' hp stays: it only chooses the form of their hurt reaction.
void quietTreasure(FightAct& act) {
    if (act.show != FightActKind::Treasure) return;
    act.hp = 0;
    for (FightTarget& target : act.act) {
        target.die = false;
        target.drop = false;
    }
}

FightSideCard readSideCard(const nlohmann::json& entry) {
    FightSideCard card;
    card.id = fightInt(entry, "id");
    card.hp = fightInt(entry, "hp");
    card.type = textOrEmpty(entry, "type");
    return card;
}

FightTarget readTarget(const nlohmann::json& entry) {
    FightTarget target;
    target.obj = fightInt(entry, "obj");
    target.hp = fightInt(entry, "hp");
    target.show = fightIs(entry, "show", "1");
    target.effect = textOrEmpty(entry, "effect");
    target.is_cri = fightInt(entry, "is_cri");
    target.is_sk = fightInt(entry, "is_sk");
    target.die = fightIs(entry, "die", "1");
    if (const std::optional<std::string> buff = fightText(entry, "set_buff")) target.set_buff = ztIntValue(*buff);
    target.drop = fightIs(entry, "drop", "1");
    target.drop_type = fightInt(entry, "drop_type");
    target.drop_id = fightInt(entry, "drop_id");
    return target;
}

FightAct readAct(const nlohmann::json& entry) {
    FightAct act;
    act.who = fightInt(entry, "who");
    act.whereOurs = fightIs(entry, "where", "0");
    act.zoneOurs = fightIs(entry, "zone", "0");
    act.show = actKind(entry);
    act.effect = textOrEmpty(entry, "effect");
    act.m_effect = textOrEmpty(entry, "m_effect");
    act.hp = fightInt(entry, "hp");
    act.clearsBuff = fightIs(entry, "buff", "0");
    act.weapon = fightInt(entry, "weapon");
    for (const nlohmann::json& target : list(entry, "act"))
        if (target.is_object()) act.act.push_back(readTarget(target));
    quietTreasure(act);
    return act;
}

// The reply stays within the bounds: checked before anything is built.
bool withinBounds(const nlohmann::json& reply) {
    if (list(reply, "our").size() > FightScript::kMaxCards) return false;
    if (list(reply, "monster").size() > FightScript::kMaxCards) return false;
    const nlohmann::json& rounds = list(reply, "fight");
    if (rounds.size() > FightScript::kMaxRounds) return false;
    std::size_t acts = 0;
    for (const nlohmann::json& round : rounds) {
        if (!round.is_array()) continue;
        acts += round.size();
        if (acts > FightScript::kMaxActs) return false;
        for (const nlohmann::json& act : round)
            if (list(act, "act").size() > FightScript::kMaxTargets) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> fightText(const nlohmann::json& dict, const char* key) {
    return valueText(member(dict, key));
}

int fightInt(const nlohmann::json& dict, const char* key) {
    const std::optional<std::string> text = fightText(dict, key);
    return text ? ztIntValue(*text) : 0;
}

bool fightIs(const nlohmann::json& dict, const char* key, const char* text) {
    const std::optional<std::string> value = fightText(dict, key);
    return value && *value == text;
}

std::optional<FightScript> FightScript::read(const nlohmann::json& reply) {
    if (!reply.is_object() || !withinBounds(reply)) return std::nullopt;
    FightScript script;
    // Team entries keep their places, whatever they hold: list index is team index.
    for (const nlohmann::json& entry : list(reply, "our")) script.our.push_back(readSideCard(entry));
    for (const nlohmann::json& entry : list(reply, "monster")) script.monster.push_back(readSideCard(entry));
    for (const nlohmann::json& round : list(reply, "fight")) {
        FightRound& acts = script.fight.emplace_back();
        if (!round.is_array()) continue;
        for (const nlohmann::json& act : round)
            if (act.is_object()) acts.push_back(readAct(act));
    }
    script.win = fightIs(member(reply, "result"), "win", "1");
    script.stage = textOrEmpty(reply, "stage");
    // The opening duel knows "1" and "2"; anything else is no outcome.
    script.general_pk = fightIs(reply, "general_pk", "1") ? 1 : fightIs(reply, "general_pk", "2") ? 2 : 0;
    script.our_z = fightInt(reply, "our_z");
    script.monster_z = fightInt(reply, "monster_z");
    script.our_z_effect = textOrEmpty(reply, "our_z_effect");
    script.monster_z_effect = textOrEmpty(reply, "monster_z_effect");
    script.dict = reply;
    return script;
}

std::optional<FightScript> FightScript::readText(std::string_view text, std::string* why) {
    const nlohmann::json reply = ztParseJSON(text);
    if (reply.is_null()) {
        if (why) *why = "not JSON (or nested more than " + std::to_string(kZtJsonMaxDepth) + " levels deep)";
        return std::nullopt;
    }
    std::optional<FightScript> script = read(reply);
    if (!script && why) *why = "not a fight script";
    return script;
}

void FightScript::fitTeams(std::size_t ourTeamSize) {
    if (our.size() > ourTeamSize) our.resize(ourTeamSize);
    const auto onTeam = [&](int index, bool ours) {
        return index >= 0 && static_cast<std::size_t>(index) < (ours ? ourTeamSize : monster.size());
    };
    for (FightRound& round : fight) {
        for (FightAct& act : round) {
            act.skipped = !onTeam(act.who, act.whereOurs);
            std::erase_if(act.act, [&](const FightTarget& target) { return !onTeam(target.obj, act.zoneOurs); });
            quietTreasure(act);
        }
    }
}

std::optional<std::size_t> FightScript::monsterMaster() const {
    for (std::size_t i = 0; i < monster.size(); ++i)
        if (monster[i].type == "1") return i;
    return std::nullopt;
}
