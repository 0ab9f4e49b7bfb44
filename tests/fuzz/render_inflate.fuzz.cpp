// Fuzz target: in-memory inflation must refuse corrupt, truncated or oversized
// streams without crashing or growing without end.
//
// The first byte chooses the input: raw bytes, or a real zlib or gzip stream of
// the remaining bytes, cut or damaged where the next bytes say, so that the
// fuzzer reaches deep into valid streams from an empty corpus.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/support/ZTZipUtils.h"

namespace {

std::vector<unsigned char> deflateStream(const std::uint8_t* data, std::size_t size, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::vector<unsigned char> out(deflateBound(&stream, size) + 32);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0] % 4;
    std::vector<unsigned char> out;
    if (mode == 0 || size < 4) {
        (void)zipInflateBufferDefault(data + 1, size - 1, out);
        (void)zipInflateBuffer(data + 1, size - 1, out, 1, 4096);
        return 0;
    }
    const std::uint16_t where = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
    std::vector<unsigned char> stream = deflateStream(data + 3, size - 3, mode == 1 ? 15 : 31);
    if (stream.empty()) return 0;
    if (mode == 3) {
        stream[where % stream.size()] ^= static_cast<unsigned char>(1u << (where >> 13));
    } else if (where & 0x8000) {
        stream.resize((where & 0x7FFF) % stream.size());
    }
    const std::size_t length = zipInflateBuffer(stream.data(), stream.size(), out, 1 + (where & 0xFF));
    // An intact stream comes back whole; a cut one not at all.
    if (mode != 3 && !(where & 0x8000) && length != size - 3) __builtin_trap();
    if (mode != 3 && (where & 0x8000) && (length != 0 || !out.empty())) __builtin_trap();
    return 0;
}
