// Per-frame cost of the scheduler and the action manager: one scheduler step
// over 1,000 timers (spread over 1,000 or 100 targets), 1,000 per-frame
// updates, and one action-manager pass over 1,000 running actions. The
// "per_item" counter is the time per timer, update or action per frame.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "engine/core/scheduler/ZTUpdateProtocol.h"

namespace {

class Ticker : public ZTObject, public ZTUpdateProtocol {
    ZT_CLASS(Ticker)

public:
    void update(float dt) override { sum += dt; }
    void tick(float elapsed) { sum += elapsed; }
    float sum = 0.0f;
};

constexpr float kSchedulerFrame = 1.0f / 60;

void setPerItem(benchmark::State& state, int items) {
    state.counters["per_item"] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 1,000 interval-0 timers (called every frame), range(0) targets with 1,000 / range(0) timers each.
void BM_SchedulerTimers(benchmark::State& state) {
    const int timers = 1000;
    const auto targetCount = static_cast<int>(state.range(0));
    const int perTarget = timers / targetCount;
    ZTAutoreleaseScope pool;
    auto sched = ztMake<ZTScheduler>(ZT_INIT(init));
    std::vector<Ref<Ticker>> targets;
    for (int t = 0; t < targetCount; ++t) {
        targets.push_back(ztMake<Ticker>());
        for (int i = 0; i < perTarget; ++i) {
            // Distinct keys make distinct timers on one target.
            sched->scheduleBlockForKey(std::to_string(i), targets.back(), 0.0f, ztRepeatForever, 0.0f, false,
                                       [ticker = targets.back().get()](float e) { ticker->sum += e; });
        }
    }
    for (auto _ : state) sched->update(kSchedulerFrame);
    setPerItem(state, timers);
}
BENCHMARK(BM_SchedulerTimers)->Arg(1000)->Arg(100);

// The same with selector timers, one per target, firing every 0.5 s (most steps only count).
void BM_SchedulerSelectorTimers(benchmark::State& state) {
    const int timers = 1000;
    ZTAutoreleaseScope pool;
    auto sched = ztMake<ZTScheduler>(ZT_INIT(init));
    std::vector<Ref<Ticker>> targets;
    for (int t = 0; t < timers; ++t) {
        targets.push_back(ztMake<Ticker>());
        sched->scheduleSelector(ZT_SELECTOR(Ticker, tick), targets.back(), static_cast<float>(state.range(0)) / 1000,
                                false);
    }
    for (auto _ : state) sched->update(kSchedulerFrame);
    setPerItem(state, timers);
}
BENCHMARK(BM_SchedulerSelectorTimers)->Arg(0)->Arg(500);

// 1,000 per-frame updates over the three priority lists.
void BM_SchedulerUpdates(benchmark::State& state) {
    const int updates = 1000;
    ZTAutoreleaseScope pool;
    auto sched = ztMake<ZTScheduler>(ZT_INIT(init));
    std::vector<Ref<Ticker>> targets;
    for (int t = 0; t < updates; ++t) {
        targets.push_back(ztMake<Ticker>());
        sched->scheduleUpdateForTarget(targets.back(), t % 3 - 1, false);
    }
    for (auto _ : state) sched->update(kSchedulerFrame);
    setPerItem(state, updates);
}
BENCHMARK(BM_SchedulerUpdates);

// One action-manager pass over 1,000 running interval actions on range(0) targets.
void BM_ActionManagerStep(benchmark::State& state) {
    const int actions = 1000;
    const auto targetCount = static_cast<int>(state.range(0));
    ZTAutoreleaseScope pool;
    auto manager = ztMake<ZTActionManager>(ZT_INIT(init));
    std::vector<Ref<Ticker>> targets;
    for (int t = 0; t < targetCount; ++t) targets.push_back(ztMake<Ticker>());
    for (int i = 0; i < actions; ++i) {
        // Long enough never to finish during the run.
        manager->addAction(ZTActionInterval::actionWithDuration(1e9f), targets[static_cast<size_t>(i % targetCount)],
                           false);
    }
    for (auto _ : state) manager->update(kSchedulerFrame);
    setPerItem(state, actions);
}
BENCHMARK(BM_ActionManagerStep)->Arg(1000)->Arg(100);

}  // namespace
