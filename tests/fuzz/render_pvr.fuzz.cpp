// Fuzz target: the PVR parsers must refuse any bad file without crashing, and
// every level they accept must lie inside the bytes they were given.

#include <cstddef>
#include <cstdint>

#include "engine/render/ZTPVRReader.h"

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
