#pragma once
// Files the reader tests make for themselves: PVR headers of both versions,
// patterned level data, zlib and gzip streams made with zlib itself, and ZTZ
// containers around them.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

inline void putLittleEndian32(Bytes& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void putBigEndian(Bytes& out, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
}

// Version 2 header; the tag "PVR!" at offset 44 unless `tag` says otherwise.
inline Bytes pvrV2Header(std::uint32_t width, std::uint32_t height, std::uint32_t pixelType,
                         std::uint32_t dataLength, std::uint32_t alphaMask, std::uint32_t tag = 0x21525650) {
    Bytes header(52, 0);
    putLittleEndian32(header, 0, 52);
    putLittleEndian32(header, 4, height);
    putLittleEndian32(header, 8, width);
    putLittleEndian32(header, 16, pixelType | 0x8000);  // a flag above the type code must not matter
    putLittleEndian32(header, 20, dataLength);
    putLittleEndian32(header, 40, alphaMask);
    putLittleEndian32(header, 44, tag);
    putLittleEndian32(header, 48, 1);
    return header;
}

// Version 3 header (version word 0x03525650), followed by `metadataLength`
// bytes of metadata.
inline Bytes pvrV3Header(std::uint32_t width, std::uint32_t height, std::uint64_t pixelFormat,
                         std::uint32_t mipmapCount, std::uint32_t metadataLength, std::uint32_t flags = 0) {
    Bytes header(52 + metadataLength, 0xEE);
    putLittleEndian32(header, 0, 0x03525650);
    putLittleEndian32(header, 4, flags);
    putLittleEndian32(header, 8, static_cast<std::uint32_t>(pixelFormat));
    putLittleEndian32(header, 12, static_cast<std::uint32_t>(pixelFormat >> 32));
    putLittleEndian32(header, 16, 0);
    putLittleEndian32(header, 20, 0);
    putLittleEndian32(header, 24, height);
    putLittleEndian32(header, 28, width);
    putLittleEndian32(header, 32, 1);
    putLittleEndian32(header, 36, 1);
    putLittleEndian32(header, 40, 1);
    putLittleEndian32(header, 44, mipmapCount);
    putLittleEndian32(header, 48, metadataLength);
    return header;
}

// A version 3 uncompressed format value: channel letters low, bit counts high.
inline std::uint64_t v3Channels(const std::string& letters, std::vector<int> bits) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) value |= std::uint64_t(std::uint8_t(letters[i])) << (8 * i);
    for (std::size_t i = 0; i < bits.size(); ++i) value |= std::uint64_t(bits[i]) << (32 + 8 * i);
    return value;
}

// `length` bytes of a pattern that differs from byte to byte and from `seed` to seed.
inline Bytes pattern(std::size_t length, unsigned seed = 1) {
    Bytes out(length);
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (auto& byte : out) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return out;
}

// Text-like content that compresses well but not to nothing.
inline Bytes compressible(std::size_t length, unsigned seed = 1) {
    Bytes noise = pattern(length, seed);
    for (std::size_t i = 0; i < length; ++i) noise[i] = static_cast<unsigned char>('a' + (noise[i] % 4));
    return noise;
}

inline Bytes append(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One zlib (windowBits 15) or gzip (windowBits 31) stream of `content`.
inline Bytes deflateStream(const Bytes& content, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, content.size()) + 32);
    stream.next_in = const_cast<Bytef*>(content.data());
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
inline Bytes zlibStream(const Bytes& content) { return deflateStream(content, 15); }
inline Bytes gzipStream(const Bytes& content) { return deflateStream(content, 31); }

// A zlib stream of `count` zero bytes, made piece by piece.
inline Bytes zlibZeros(std::size_t count) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    Bytes zeros(1 << 20, 0);
    Bytes out;
    unsigned char chunk[1 << 16];
    std::size_t left = count;
    int flush = Z_NO_FLUSH;
    do {
        const std::size_t piece = left < zeros.size() ? left : zeros.size();
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = zeros.data();
        stream.avail_in = static_cast<uInt>(piece);
        do {
            stream.next_out = chunk;
            stream.avail_out = sizeof chunk;
            deflate(&stream, flush);
            out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// A ZTZ container around `content`, with zlib's own one-call compress.
inline Bytes ztz(const Bytes& content, std::uint32_t compressionType = 0, std::uint32_t version = 2) {
    uLongf length = compressBound(content.size());
    Bytes body(length);
    compress(body.data(), &length, content.data(), content.size());
    body.resize(length);
    Bytes out(16, 0);
    std::copy_n("ZTZ!", 4, out.begin());
    putBigEndian(out, 4, compressionType, 2);
    putBigEndian(out, 6, version, 2);
    putBigEndian(out, 8, 0xDEADBEEF, 4);  // reserved
    putBigEndian(out, 12, static_cast<std::uint32_t>(content.size()), 4);
    return append(out, body);
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fixtures
