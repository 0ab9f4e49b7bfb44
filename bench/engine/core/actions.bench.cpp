// Per-frame cost of running actions: one action-manager pass over 10,000
// running ZTMoveBy actions (one per node, or 100 on each of 100 nodes, where
// the moves stack), and the same count of moves inside sequences, a common
// shape of the game's chains. The actions never finish. The "per_action"
// counter is the time per action per frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/nodes/ZTNode.h"

namespace {

constexpr int kActions = 10000;
constexpr float kFrame = 1.0f / 60;
// Long enough that no action ends while it is measured.
constexpr float kForever = 1.0e6f;

void setPerAction(benchmark::State& state) {
    state.counters["per_action"] =
        benchmark::Counter(kActions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Stage {
    Ref<ZTActionManager> manager;
    std::vector<Ref<ZTNode>> nodes;
};

// range(0) nodes sharing kActions actions made by make.
template <class Make>
void runMoves(benchmark::State& state, Make make) {
    const auto nodeCount = static_cast<int>(state.range(0));
    ZTAutoreleaseScope pool;
    Stage stage;
    stage.manager = ztMake<ZTActionManager>(ZT_INIT(init));
    for (int n = 0; n < nodeCount; ++n) stage.nodes.push_back(ZTNode::node());
    for (int i = 0; i < kActions; ++i) stage.manager->addAction(make(i), stage.nodes[i % nodeCount], false);
    stage.manager->update(kFrame);  // every action's first step
    for (auto _ : state) stage.manager->update(kFrame);
    benchmark::DoNotOptimize(stage.nodes.front()->position());
    setPerAction(state);
}

void BM_MoveBy(benchmark::State& state) {
    runMoves(state, [](int i) { return ZTMoveBy::actionWithDuration(kForever, CGPoint{1.0f + i % 7, 2.0f}); });
}
BENCHMARK(BM_MoveBy)->Arg(kActions)->Arg(100);

// A move, then a call, in a sequence: the container's share of the cost.
void BM_MoveInSequence(benchmark::State& state) {
    runMoves(state, [](int i) {
        return ZTSequence::actionOne(ZTMoveBy::actionWithDuration(kForever, CGPoint{1.0f + i % 7, 2.0f}),
                                     ZTCallBlock::actionWithBlock([] {}));
    });
}
BENCHMARK(BM_MoveInSequence)->Arg(kActions);

}  // namespace
