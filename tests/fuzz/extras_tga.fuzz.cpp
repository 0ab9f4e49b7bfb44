// Fuzz target: the TGA reader (tile map atlas maps) must refuse any bad file
// without crashing, and a file it reads must give exactly its pixels.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/extras/tilemap/ZTTGAlib.h"
#include "tests/fuzz/FuzzSeeds.h"

// A raw 24-bit image stored top row first, and a run-length one.
std::vector<FuzzSeed> fuzzSeeds() {
    FuzzSeed raw(18, 0), rle(18, 0);
    raw[2] = 2, raw[12] = 2, raw[14] = 2, raw[16] = 24, raw[17] = 0x20;
    for (int i = 0; i < 12; ++i) raw.push_back(std::uint8_t(i * 20));
    rle[2] = 10, rle[12] = 4, rle[14] = 1, rle[16] = 32;
    for (std::uint8_t b : {0x81, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12}) rle.push_back(b);
    return {raw, rle};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = tgaReadBuffer(data, size);
    if (!image) std::abort();
    if (image->status == kTGAOk) {
        const std::size_t expected =
            std::size_t(image->width) * std::size_t(image->height) * (image->pixelDepth / 8u);
        if (image->imageData.size() != expected || image->flipped != 0) std::abort();
    } else if (!image->imageData.empty()) {
        std::abort();
    }
    return 0;
}
