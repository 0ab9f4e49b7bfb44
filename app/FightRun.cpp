/*
 * Reads a fight script from a file, builds the scene that replays it, and works out how long a
 * headless run may take. The script from readFightFile feeds both fightReplayScene and
 * fightFrameLimit, while fightEndSeconds covers the time after the fight.
 */
#include "app/FightRun.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/nodes/ZTScene.h"
#include "game/battle/FightReplayLayer.h"
#include "game/entry/FirstStart.h"
#include "game/foundation/download/ArtCache.h"
#include "game/foundation/state/KWUC.h"
#include "platform/fs/FileBytes.h"

namespace app {

namespace {

// The longest act (a treasure act's cut-in and strike) with room to spare.
constexpr double kSecondsPerAct = 6;
// The opening and the end.
constexpr double kSecondsAround = 10;

}  // namespace

std::optional<FightScript> readFightFile(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!platform::readFileBytes(path, kMaxFightFileBytes, bytes)) {
        if (error) *error = "--fight " + path + ": cannot be read (or larger than 16 MiB)";
        return std::nullopt;
    }
    std::string why;
    std::optional<FightScript> script =
        FightScript::readText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why);
    if (!script && error) *error = "--fight " + path + ": " + why;
    return script;
}

void replayWithoutServer() { ArtCache::sharedArtCache()->setDownloadsAllowed(false); }

ZTScene* fightReplayScene(const FightScript& script, float speed, FightReplayLayer** layer) {
    // The team below is looked up by card id, so the database has to be ready first.
    prepareFirstStart();  // the packaged game database on a new data folder
    KWUC::sharedKWUC()->setGameSpeed(speed);
    // A script with three entries on our side gets cards 201, 202 and 203; one with eight still
    // gets the five of kReplayTeam.
    const std::size_t size = std::min(kReplayTeam.size(), script.our.size());
    const std::vector<int> ids(kReplayTeam.begin(), kReplayTeam.begin() + std::ptrdiff_t(size));
    ZTScene* scene = ZTScene::node();
    FightReplayLayer* replay = FightReplayLayer::layerWithScript(script, FightReplayLayer::teamOfCardIds(ids));
    // Without a layer the scene is still returned, but empty, and *layer is null.
    if (replay) scene->addChild(replay);
    if (layer) *layer = replay;
    return scene;
}

std::uint64_t fightFrameLimit(const FightScript& script) {
    std::size_t acts = 0;
    for (const FightRound& round : script.fight) acts += round.size();
    // Rounds of 4 and 6 acts give 10 * 6 + 10 = 70 seconds, or 4200 frames at 60 a second; a
    // script without acts gets 600.
    return std::uint64_t((double(acts) * kSecondsPerAct + kSecondsAround) * 60);
}

double fightEndSeconds(float speed) {
    // Speed scales the win delay alone: at 0.4 it counts for 0.4 of its length, while the
    // animation delay and the last 1.5 seconds stay whole.
    return FightReplayLayer::kWinDelay * speed + FightReplayLayer::kEndAnimationDelay + 1.5;
}

}  // namespace app
