// Fuzz target: the JPEG reader, and the by-content picture decoder in front of
// it, must refuse any bad file without crashing.

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "platform/image/Image.h"
#include "platform/image/JpegCodec.h"
#include "tests/fuzz/FuzzSeeds.h"

// Small pictures at a low and a high quality.
std::vector<FuzzSeed> fuzzSeeds() {
    std::vector<FuzzSeed> seeds;
    for (const auto& [width, height, quality] : {std::tuple{16, 16, 50}, std::tuple{9, 7, 95}}) {
        platform::RGBAImage image(width, height);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 13);
        std::vector<std::uint8_t> bytes;
        if (platform::encodeJPEG(image, quality, bytes)) seeds.push_back(bytes);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::RGBAImage rgba;
    (void)platform::decodeJPEG(data, size, rgba);
    platform::Image image;
    (void)platform::decodeImage(data, size, image);
    return 0;
}
