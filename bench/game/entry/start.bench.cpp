// The client's start on the virtual clock, from a ready GL view to the first
// frame that draws the login scene: the first scene's second of empty frames,
// then the login scene's build (sheets, title art, labels, the channel
// adapter, the start-up calls' queue) as the white fade begins. The caches
// folder is warm (both databases and the download folders in place, as on
// every start after the first); the texture and frame caches start empty
// each time, as they do in a new process. Measured in process CPU time
// (goal: 300 ms or less), against the floor of as many empty frames. No
// request is sent within this span.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/game/HeadlessClient.h"
#include "engine/audio/RVSimpleAudio.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/transitions/ZTTransition.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "game/entry/IntroLayer.h"
#include "game/entry/LoginOrRegLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"

namespace {

using Client = HeadlessClient;

Client& client() { return headlessClient(); }

bool loginSceneDrawn(ZTDirector* director) {
    auto* transition = dynamic_cast<ZTTransitionScene*>(director->runningScene());
    ZTScene* scene = transition ? transition->inScene() : director->runningScene();
    if (!scene || !scene->children()) return false;
    for (ZTObject* child : *scene->children()) {
        if (dynamic_cast<LoginOrRegLayer*>(child)) return true;
    }
    return false;
}

void BM_GLReadyToLoginScene(benchmark::State& state) {
    Client& c = client();
    ZTDirector* director = ZTDirector::sharedDirector();
    int frames = 0;
    for (auto _ : state) {
        director->replaceScene(IntroLayer::scene());
        frames = 0;
        while (!loginSceneDrawn(director) && frames < 600) {
            c.loop->run(1);
            ++frames;
        }
        c.loop->run(1);  // the login scene's first frame
        state.PauseTiming();
        director->replaceScene(ZTScene::node());
        c.loop->run(1);
        ZTPoolManager::current().drainAll();
        ZTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        ZTTextureCache::sharedTextureCache()->removeAllTextures();
        UserMan::sharedUserMan()->closeMyDB(true);
        SqlMan::sharedSqlMan()->closeMyDB(true);
        state.ResumeTiming();
    }
    state.counters["frames"] = frames + 1;
    RVSimpleAudio::end();  // the device closes before the program ends
    ZTTaskQueue::main().runPending();
}
BENCHMARK(BM_GLReadyToLoginScene)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

// The floor of the span: as many frames of an empty scene (clearing and
// presenting the screen on Mesa's software renderer).
void BM_EmptyFrames(benchmark::State& state) {
    Client& c = client();
    ZTDirector::sharedDirector()->replaceScene(ZTScene::node());
    for (auto _ : state) c.loop->run(64);
}
BENCHMARK(BM_EmptyFrames)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

}  // namespace
