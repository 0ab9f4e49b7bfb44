// Fuzz target: the PNG reader must refuse any bad file without crashing.

#include <cstddef>
#include <cstdint>

#include "platform/image/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::RGBAImage image;
    (void)platform::decodePNG(data, size, image);
    return 0;
}
