// Fuzz target: the PVR parsers must refuse any bad file without crashing, and
// every level they accept must lie inside the bytes they were given.

#include <cstddef>
#include <cstdint>

#include "engine/render/textures/ZTPVRReader.h"
#include "tests/engine/render/ReaderFixtures.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

// Reads every byte of every level, so that the address sanitizer sees a level
// that reaches past the input.
unsigned touchLevels(const ZTPVRInfo& info) {
    unsigned sum = 0;
    for (unsigned i = 0; i < info.numberOfMipmaps; ++i) {
        for (std::uint32_t b = 0; b < info.mipmaps[i].len; ++b) sum += info.mipmaps[i].address[b];
    }
    return sum;
}

}  // namespace

// Version 2 and 3 files with levels, in a 32-bit and a 16-bit format.
std::vector<FuzzSeed> fuzzSeeds() {
    using fixtures::append;
    using fixtures::pattern;
    const FuzzSeed v2 = append(fixtures::pvrV2Header(4, 4, 0x12, 64, 0xFF), pattern(64));
    const FuzzSeed v3 =
        append(fixtures::pvrV3Header(4, 2, fixtures::v3Channels("rgb", {5, 6, 5}), 3, 8), pattern(16 + 4 + 2));
    return {v2, v3};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static volatile unsigned sink;
    ZTPVRCapabilities strict;
    strict.supportsNPOT = false;
    strict.supportsBGRA8888 = false;
    for (const ZTPVRCapabilities& capabilities : {ZTPVRCapabilities{}, strict}) {
        ZTPVRInfo info;
        if (unpackPVRv2Data(data, size, info, capabilities)) sink = sink + touchLevels(info);
        if (unpackPVRv3Data(data, size, info, capabilities)) sink = sink + touchLevels(info);
    }
    return 0;
}
