// Fuzz target: the ZTZ container reader must refuse any bad container without
// crashing, and what it accepts goes on to the PVR parsers, as a stage
// background does.
//
// The first byte chooses the input: raw bytes, or a container made around the
// real zlib stream of the remaining bytes with header fields the next bytes
// choose, so that the fuzzer reaches the body from an empty corpus.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/textures/ZTPVRReader.h"
#include "engine/render/support/ZTZipUtils.h"

namespace {

void parseAsPVR(const std::vector<unsigned char>& bytes) {
    static volatile unsigned sink;
    ZTPVRInfo info;
    if (unpackPVRData(bytes.data(), bytes.size(), info)) {
        for (unsigned i = 0; i < info.numberOfMipmaps; ++i) {
            for (std::uint32_t b = 0; b < info.mipmaps[i].len; ++b) sink = sink + info.mipmaps[i].address[b];
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::vector<unsigned char> out;
    if (data[0] % 2 == 0 || size < 6) {
        if (zipReadZtzBuffer(data + 1, size - 1, out) >= 0) parseAsPVR(out);
        return 0;
    }
    // data[1]: compression type, data[2]: version, data[3..4]: how far the
    // declared length is off (signed), data[5]: cut bytes off the end.
    const std::uint8_t* content = data + 6;
    const std::size_t contentLength = size - 6;
    uLongf bodyLength = compressBound(contentLength);
    std::vector<unsigned char> container(16 + bodyLength);
    if (compress(container.data() + 16, &bodyLength, content, contentLength) != Z_OK) return 0;
    container.resize(16 + bodyLength);
    std::memcpy(container.data(), "ZTZ!", 4);
    container[4] = 0;
    container[5] = data[1] % 3;
    container[6] = 0;
    container[7] = data[2] % 4;
    const std::int16_t offBy = static_cast<std::int16_t>(data[3] | (data[4] << 8));
    const std::uint32_t declared = static_cast<std::uint32_t>(contentLength + (offBy % 64 == 0 ? 0 : offBy));
    for (int i = 0; i < 4; ++i) container[12 + i] = static_cast<unsigned char>(declared >> (24 - 8 * i));
    const std::size_t cut = data[5] % 8 == 0 ? 0 : data[5];
    container.resize(container.size() - std::min(cut, container.size()));

    const long length = zipReadZtzBuffer(container.data(), container.size(), out);
    if (length >= 0) {
        // Only the intact container with the true length and accepted fields may pass.
        if (cut != 0 || declared != contentLength || container[5] != 0 || container[7] > 2) __builtin_trap();
        if (out.size() != contentLength) __builtin_trap();
        if (contentLength > 0 && std::memcmp(out.data(), content, contentLength) != 0) __builtin_trap();
        parseAsPVR(out);
    }
    return 0;
}
