// Software PVRTC decoding: one 1024 x 1024 level at 4 bpp and at 2 bpp (half in
// interpolated mode), of patterned block data. "per_pixel" is the time per
// decoded pixel.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/render/textures/ZTPVRTCDecoder.h"

namespace {

constexpr unsigned kSide = 1024;

std::vector<unsigned char> patternedLevel(std::size_t length) {
    std::vector<unsigned char> out(length);
    std::uint32_t state = 12345u;
    for (auto& byte : out) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return out;
}

void BM_DecodePVRTC(benchmark::State& state) {
    const bool twoBits = state.range(0) == 2;
    const std::vector<unsigned char> level = patternedLevel(std::size_t{kSide} * kSide * state.range(0) / 8);
    std::vector<unsigned char> rgba;
    for (auto _ : state) {
        if (!ztDecodePVRTC(level.data(), level.size(), kSide, kSide, twoBits, rgba)) state.SkipWithError("refused");
        benchmark::DoNotOptimize(rgba.data());
    }
    state.counters["per_pixel"] = benchmark::Counter(double{kSide} * kSide,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodePVRTC)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
