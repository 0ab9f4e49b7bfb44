#pragma once
// The client's --fight run: a fight script from a JSON file (the reply of a
// battle call) replayed on the placeholder cards without a login or a server
// (FightReplayLayer), at the --speed of the command line. Our side is a fixed
// team of the game database's cards; the opponent's cards come from the
// script. Main thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "game/battle/FightScript.h"

class FightReplayLayer;
class ZTScene;

namespace app {

// A script file is a server reply: far smaller than this.
inline constexpr std::uint64_t kMaxFightFileBytes = 16 << 20;

// Our side of a replay, as system card ids (the first the master), as many
// as the script has entries for.
inline constexpr std::array<int, 5> kReplayTeam = {201, 202, 203, 204, 205};

// The script of the file, read as FightScript::readText reads outside text
// (bounded in depth); nothing, with *error (one line), when the file cannot
// be read, is too large, is not JSON (or nests too deep) or is not a fight
// script.
std::optional<FightScript> readFightFile(const std::string& path, std::string* error);

// A replay without --server has no content server to ask: the card art
// cache downloads nothing and the cards show their art's placeholders (the
// build settings' hosts are not asked, nor their names looked up). Before
// the first scene.
void replayWithoutServer();

// The replay's scene at `speed` (KWUC gameSpeed from now on); the layer is
// answered through *layer. The game database must be in place.
ZTScene* fightReplayScene(const FightScript& script, float speed, FightReplayLayer** layer);

// A headless replay's frame limit: more than any script of this length
// takes (an act takes at most a few seconds), so that a replay that never
// ends still ends the run.
std::uint64_t fightFrameLimit(const FightScript& script);

// Headless: how long a run goes on after the fight's end, so that its last
// frame shows the victory or defeat animation.
double fightEndSeconds(float speed);

}  // namespace app
