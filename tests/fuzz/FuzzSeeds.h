#pragma once
// Seeds for a fuzz target: a few well-formed inputs, so that mutation starts
// from files that reach deep into the reader instead of from nothing. A target
// that includes this header defines fuzzSeeds(); when ZT_FUZZ_SEED_DIR names a
// folder (test.sh passes the target's corpus folder), the seeds are written
// there before libFuzzer reads its corpus.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using FuzzSeed = std::vector<std::uint8_t>;

std::vector<FuzzSeed> fuzzSeeds();

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("ZT_FUZZ_SEED_DIR");
    if (!folder || !*folder) return 0;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int index = 0;
    for (const FuzzSeed& seed : fuzzSeeds()) {
        std::ofstream out(std::filesystem::path(folder) / ("seed-" + std::to_string(index++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
    return 0;
}
