#pragma once
// A plain 8-bit RGBA picture: rows top-down, 4 bytes per pixel, no padding.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct RGBAImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

    RGBAImage() = default;
    RGBAImage(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h) * 4) {}

    bool isValid() const {
        return width > 0 && height > 0 && pixels.size() == std::size_t(width) * std::size_t(height) * 4;
    }
    // The pixel at column x of row y (row 0 at the top). No bounds check.
    std::uint8_t* at(int x, int y) { return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; }
    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }
};

}  // namespace platform
