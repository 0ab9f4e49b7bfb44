// The fight script reader: whatever text a battle reply or a replay's file
// carries, reading it as the client does (FightScript::readText, the way
// kwomb --fight reads its file) answers a script or none, never crashes or
// throws, however deep it nests, and a script fitted to a team holds only
// what the replay can play: every actor that is not skipped and every target
// on its team list, no more of our entries than the team has, a duel outcome
// of 0 to 2, and treasure acts without an HP change, a death or a drop.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "game/battle/FightScript.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

bool onTeam(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

void check(FightScript script, std::size_t ourTeamSize) {
    script.fitTeams(ourTeamSize);
    if (script.our.size() > ourTeamSize) __builtin_trap();
    if (script.general_pk < 0 || script.general_pk > 2) __builtin_trap();
    for (const FightRound& round : script.fight)
        for (const FightAct& act : round) {
            if (!act.skipped && !onTeam(act.who, act.whereOurs ? ourTeamSize : script.monster.size()))
                __builtin_trap();
            const std::size_t targets = act.zoneOurs ? ourTeamSize : script.monster.size();
            for (const FightTarget& target : act.act) {
                if (!onTeam(target.obj, targets)) __builtin_trap();
                if (act.show == FightActKind::Treasure && (target.die || target.drop)) __builtin_trap();
            }
            if (act.show == FightActKind::Treasure && act.hp != 0) __builtin_trap();
        }
    if (const std::optional<std::size_t> master = script.monsterMaster()) {
        if (*master >= script.monster.size() || script.monster[*master].type != "1") __builtin_trap();
    }
}

}  // namespace

// The fixture scripts: every kind of act, a long fight, a PvP reply and the
// broken ones.
std::vector<FuzzSeed> fuzzSeeds() {
    std::vector<FuzzSeed> seeds;
    std::error_code ec;
    for (const char* folder : {ZT_SOURCE_DIR "/tests/data/fights", ZT_SOURCE_DIR "/tests/data/fights/hostile"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<FightScript> script = FightScript::readText(text);
    if (!script) return 0;
    for (const std::size_t team : {std::size_t{0}, std::size_t{1}, std::size_t{5}, FightScript::kMaxCards})
        check(*script, team);
    return 0;
}
