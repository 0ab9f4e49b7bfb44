// The headless fight replay (FightReplayLayer) of the 30-round fixture fight
// (tests/data/fights/thirty_rounds.json) on the placeholder art, on the
// virtual clock at 1/60 s a frame, iphone4 profile:
//
//   Replay:     the whole fight from a new scene to its end, stepping the
//               scheduler and the actions only (no drawing). Counter
//               "x_realtime": the fight's length in game time over the
//               wall time it took (goal: 200 or more).
//   FrameCost:  frames of the replay with drawing, mid-fight, against as
//               many frames of an empty scene of the same size, measured
//               one after the other in each iteration (glFinish closing
//               each block). Counter "ratio": replay over empty (goal: 1.5
//               or less).
//
// The data folder is warm (bench/game/HeadlessClient.h) and the art is
// preloaded by the first scene, as in a fight after the first.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/game/HeadlessClient.h"
#include "engine/audio/RVSimpleAudio.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/nodes/ZTScene.h"
#include "game/battle/FightReplayLayer.h"
#include "game/battle/FightScript.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "platform/bundle/Bundle.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kReplayFrame = 1.0 / 60;
// Frames of each block of FrameCost.
constexpr int kBlockFrames = 60;

FightScript fixtureScript() {
    const std::filesystem::path file = std::filesystem::path(ZT_SOURCE_DIR) / "tests/data/fights/thirty_rounds.json";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<FightScript> script = FightScript::read(nlohmann::json::parse(text.str(), nullptr, false));
    if (!script) throw std::runtime_error("no fight script in " + file.string());
    return *script;
}

// Our fixture team and the fixture fight on the benchmarks' headless client.
struct Replay {
    HeadlessClient& client = headlessClient();
    bool settings = loadSettings();
    ZTFrameLoop* loop = client.loop.get();
    FightScript script = fixtureScript();
    nlohmann::json team = FightReplayLayer::teamOfCardIds({201, 202, 203, 204, 205});

    Replay() { KWUC::sharedKWUC()->setGameSpeed(1.0f); }

    // The package's settings (the databases' key) before the team is read.
    static bool loadSettings() {
        const std::string file = platform::Bundle::main().pathForResource("settings", "json", "");
        std::string why;
        std::optional<Settings> settings = Settings::loadFile(file, &why);
        if (!settings) throw std::runtime_error("no settings in the package: " + why);
        Settings::setShared(*settings);
        return true;
    }

    // A new replay on the stage (entered with the next frame).
    Ref<FightReplayLayer> start() {
        Ref<FightReplayLayer> layer = FightReplayLayer::layerWithScript(script, team);
        ZTScene* scene = ZTScene::node();
        scene->addChild(layer.get());
        ZTDirector::sharedDirector()->replaceScene(scene);
        return layer;
    }
};

Replay& replay() {
    static Replay instance;
    return instance;
}

void BM_ReplayWithoutDrawing(benchmark::State& state) {
    Replay& r = replay();
    ZTDirector* director = ZTDirector::sharedDirector();
    director->setDrawsFrames(false);
    double gameSeconds = 0, wallSeconds = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        Ref<FightReplayLayer> layer = r.start();
        frames = 0;
        while (!layer->isEnded() && frames < 600000) {
            r.loop->run(1);
            ++frames;
        }
        wallSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
        gameSeconds += double(frames) * kReplayFrame;
        state.PauseTiming();
        layer = nullptr;
        director->replaceScene(ZTScene::node());
        r.loop->run(1);
        ZTPoolManager::current().drainAll();
        state.ResumeTiming();
    }
    state.counters["game_seconds"] = double(frames) * kReplayFrame;
    state.counters["x_realtime"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    director->setDrawsFrames(true);
    RVSimpleAudio::end();  // the device closes before the program ends
    ZTTaskQueue::main().runPending();
}
BENCHMARK(BM_ReplayWithoutDrawing)->Unit(benchmark::kMillisecond)->Iterations(5);

// kBlockFrames frames with drawing, closed by glFinish; their wall seconds.
double timedFrames(Replay& r) {
    const Clock::time_point begin = Clock::now();
    r.loop->run(kBlockFrames);
    glFinish();
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

void BM_FrameCostAgainstEmpty(benchmark::State& state) {
    Replay& r = replay();
    ZTDirector* director = ZTDirector::sharedDirector();
    director->setDrawsFrames(true);
    Ref<ZTScene> empty = ZTScene::node();
    Ref<FightReplayLayer> layer = r.start();
    r.loop->run(60);  // past the opening
    double replaySeconds = 0, emptySeconds = 0;
    for (auto _ : state) {
        replaySeconds += timedFrames(r);
        // The empty scene over the replay (which stands still meanwhile), then back.
        director->pushScene(empty.get());
        r.loop->run(1);
        emptySeconds += timedFrames(r);
        director->popScene();
        r.loop->run(1);
        if (layer->isEnded()) {
            layer = r.start();
            r.loop->run(60);
        }
    }
    const double n = double(state.iterations()) * kBlockFrames;
    state.counters["replay_ms"] = replaySeconds / n * 1000;
    state.counters["empty_ms"] = emptySeconds / n * 1000;
    state.counters["ratio"] = emptySeconds > 0 ? replaySeconds / emptySeconds : 0;
    layer = nullptr;
    director->replaceScene(ZTScene::node());
    r.loop->run(1);
    RVSimpleAudio::end();  // the device closes before the program ends
    ZTTaskQueue::main().runPending();
}
BENCHMARK(BM_FrameCostAgainstEmpty)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
