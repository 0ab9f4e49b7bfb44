#pragma once
// A gzip member of `size` zero bytes, made by hand so that a test needs no
// compressor: one deflate block with the fixed codes, one literal zero, then
// matches of 258 bytes at distance 1 (13 bits each, about 160 to 1), the
// rest as literals. 16 MiB of zeros come to about 100 KB: a small gzip bomb.

#include <cstdint>
#include <string>

inline std::string gzipOfZeros(std::uint64_t size) {
    std::string out = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, 3};  // deflate, no name, no time, Unix
    std::uint32_t pending = 0;
    int pendingBits = 0;
    // Deflate fills bytes from the low bit up; Huffman codes go most significant bit first.
    auto bits = [&](std::uint32_t value, int count) {
        pending |= value << pendingBits;
        pendingBits += count;
        for (; pendingBits >= 8; pendingBits -= 8, pending >>= 8) out.push_back(static_cast<char>(pending & 0xFF));
    };
    auto code = [&](std::uint32_t value, int length) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed = (reversed << 1) | ((value >> i) & 1);
        bits(reversed, length);
    };
    bits(1, 1);  // the last block
    bits(1, 2);  // fixed codes
    std::uint64_t left = size;
    if (left > 0) {
        code(0x30, 8);  // literal 0
        --left;
    }
    for (; left >= 258; left -= 258) {
        code(0xC5, 8);  // length 258 (symbol 285)
        code(0, 5);     // distance 1
    }
    for (; left > 0; --left) code(0x30, 8);
    code(0, 7);  // end of block (symbol 256)
    if (pendingBits > 0) out.push_back(static_cast<char>(pending & 0xFF));

    // CRC-32 and size of the inflated bytes, little-endian.
    std::uint32_t table[256];
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint64_t i = 0; i < size; ++i) crc = table[crc & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    for (const std::uint32_t word : {crc, static_cast<std::uint32_t>(size)}) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
    }
    return out;
}
