// Fuzz target: the PNG reader must refuse any bad file without crashing.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/image/PngCodec.h"
#include "tests/fuzz/FuzzSeeds.h"

// Pictures with and without alpha, of odd and even sizes.
std::vector<FuzzSeed> fuzzSeeds() {
    std::vector<FuzzSeed> seeds;
    for (const auto& [width, height] : {std::pair{8, 8}, std::pair{7, 3}}) {
        platform::RGBAImage image(width, height);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 37);
        std::vector<std::uint8_t> bytes;
        if (platform::encodePNG(image, bytes)) seeds.push_back(bytes);
        if (platform::encodeOpaquePNG(image, bytes)) seeds.push_back(bytes);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::RGBAImage image;
    (void)platform::decodePNG(data, size, image);
    return 0;
}
