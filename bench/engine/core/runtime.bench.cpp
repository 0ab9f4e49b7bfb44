// Cost of the runtime's ownership primitives: draining an autorelease pool
// and copying Refs. Reported per object.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"

namespace {

class Plain : public ZTObject {
    ZT_CLASS(Plain)
};

void BM_AutoreleaseDrain(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ZTAutoreleaseScope scope;
        for (int i = 0; i < n; ++i) ztMake<Plain>().detach()->autorelease();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AutoreleaseDrain)->Arg(10000);

// The same objects created and released by hand: the cost of the pool is the difference.
void BM_CreateAndRelease(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::vector<Ref<Plain>> objs(static_cast<size_t>(n));
    for (auto _ : state) {
        for (auto& o : objs) o = ztMake<Plain>();
        for (auto& o : objs) o.reset();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CreateAndRelease)->Arg(10000);

void BM_RefCopy(benchmark::State& state) {
    auto obj = ztMake<Plain>();
    std::vector<Ref<Plain>> refs(1000);
    for (auto _ : state) {
        for (auto& r : refs) r = obj;
        benchmark::ClobberMemory();
        for (auto& r : refs) r.reset();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RefCopy);

}  // namespace
