// Fuzz target: the PVRTC decoder must decode any block data of a size it
// accepts, refuse the rest, and never read past what it was given.
//
// Input: byte 0 and byte 1 give the width and height (1..128), byte 2 chooses
// 2 bpp (bit 0) and whether bytes 3..10 give sizes of any value instead (bit 1);
// the remaining bytes are the level.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/textures/ZTPVRTCDecoder.h"

namespace {

std::uint32_t readLE32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    unsigned width = 1u + data[0] % 128;
    unsigned height = 1u + data[1] % 128;
    const bool twoBits = data[2] & 1;
    std::size_t header = 3;
    if ((data[2] & 2) && size >= 11) {
        width = readLE32(data + 3);
        height = readLE32(data + 7);
        header = 11;
    }
    // A copy of exactly the remaining bytes, so that any read past them is caught.
    const std::vector<unsigned char> level(data + header, data + size);
    std::vector<unsigned char> rgba;
    if (ztDecodePVRTC(level.data(), level.size(), width, height, twoBits, rgba)) {
        if (rgba.size() != std::size_t{width} * height * 4) std::abort();
    } else if (!rgba.empty()) {
        std::abort();  // a refusal must leave the output alone
    }
    return 0;
}
