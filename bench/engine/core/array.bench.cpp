// Cost of the object array on the frame loop's paths: appending and clearing,
// walking the items, and re-sorting a nearly sorted list. Reported per item.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/support/ZTArray.h"

namespace {

// Measures the object array through its C functions and through the ZTArray wrapper, using small
// objects that carry only an integer key. Each benchmark first builds its objects in a vector of
// Refs, which keeps them alive throughout, so creating and destroying them stays out of the timed
// loops.
class Keyed : public ZTObject {
    ZT_CLASS(Keyed)

public:
    int key = 0;
};

// The comparator receives pointers to array slots, not the objects themselves, hence the double
// indirection. Comparing instead of subtracting keeps the sign right for keys whose difference
// would overflow an int.
int compareKeys(const void* a, const void* b) {
    const int ka = (*static_cast<Keyed* const*>(a))->key;
    const int kb = (*static_cast<Keyed* const*>(b))->key;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

std::vector<Ref<Keyed>> makeItems(int n) {
    std::vector<Ref<Keyed>> items;
    for (int i = 0; i < n; ++i) {
        items.push_back(ztMake<Keyed>());
        items.back()->key = i;
    }
    return items;
}

void BM_AppendGrowingAndRemoveAll(benchmark::State& state) {
    const auto items = makeItems(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ztObjectArray* arr = objectArrayCreate(0);
        for (const auto& item : items) objectArrayAppendGrowing(arr, item);
        objectArrayFree(arr);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendGrowingAndRemoveAll)->Arg(64)->Arg(4096);

void BM_Enumerate(benchmark::State& state) {
    const auto items = makeItems(static_cast<int>(state.range(0)));
    auto arr = ztMake<ZTArray>(ZT_INIT(init));
    for (const auto& item : items) arr->addObject(item);
    for (auto _ : state) {
        int sum = 0;
        for (Keyed* k : arr->as<Keyed>()) sum += k->key;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Enumerate)->Arg(4096);

// A child list where one item in 16 moved: the reorder a frame typically sees.
template <void (*Sort)(ztObjectArray*, ZTArrayComparator)>
void BM_SortNearlySorted(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    const auto items = makeItems(n);
    ztObjectArray* arr = objectArrayCreate(static_cast<std::uint32_t>(n));
    for (const auto& item : items) objectArrayAppend(arr, item);
    for (auto _ : state) {
        state.PauseTiming();
        // Keys are rewritten by slot, whichever object the last sort left there, so every
        // iteration sorts the same sequence instead of an already sorted one. With n = 64, slots
        // 0, 16, 32 and 48 get 64, 48, 32 and 16, and the rest get their index.
        for (int i = 0; i < n; ++i) static_cast<Keyed*>(arr->items[i])->key = (i % 16 == 0) ? n - i : i;
        state.ResumeTiming();
        Sort(arr, compareKeys);
    }
    objectArrayFree(arr);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortNearlySorted<arrayInsertionSort>)->Arg(64)->Arg(1024);
BENCHMARK(BM_SortNearlySorted<arrayMergeSort>)->Arg(64)->Arg(1024);

}  // namespace
