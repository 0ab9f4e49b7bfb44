// Fuzz target: the JPEG reader, and the by-content picture decoder in front of
// it, must refuse any bad file without crashing.

#include <cstddef>
#include <cstdint>

#include "platform/image/Image.h"
#include "platform/image/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::RGBAImage rgba;
    (void)platform::decodeJPEG(data, size, rgba);
    platform::Image image;
    (void)platform::decodeImage(data, size, image);
    return 0;
}
