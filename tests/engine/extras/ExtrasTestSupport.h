#pragma once
// Helpers of the particle and tile-map tests: base64 text of bytes, and
// pictures of coloured cells written as PNG.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/PngCodec.h"
#include "platform/image/RGBAImage.h"

namespace extrastest {

using Bytes = std::vector<std::uint8_t>;

inline std::string base64(const Bytes& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t b0 = bytes[i];
        const std::uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const std::uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const std::uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

// Tile values as a layer's data holds them: 32-bit little-endian.
inline Bytes tileBytes(const std::vector<std::uint32_t>& tiles) {
    Bytes out;
    for (std::uint32_t t : tiles) {
        for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(t >> (8 * k)));
    }
    return out;
}

struct Rgba {
    std::uint8_t r, g, b, a;
};

// An image of `columns` x `rows` cells of cellW x cellH pixels, cell i
// (row by row from the top-left) of colours[i], opaque.
inline platform::RGBAImage cells(int columns, int rows, int cellW, int cellH, const std::vector<Rgba>& colours) {
    platform::RGBAImage image(columns * cellW, rows * cellH);
    for (int y = 0; y < rows * cellH; ++y) {
        for (int x = 0; x < columns * cellW; ++x) {
            const Rgba c = colours[std::size_t((y / cellH) * columns + x / cellW) % colours.size()];
            std::uint8_t* p = &image.pixels[(std::size_t(y) * std::size_t(columns * cellW) + std::size_t(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return image;
}

inline Bytes png(const platform::RGBAImage& image) {
    Bytes out;
    platform::encodePNG(image, out);
    return out;
}

}  // namespace extrastest
