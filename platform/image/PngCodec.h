#pragma once
// PNG encoding and decoding through libpng, to and from 8-bit RGBA.
//
// Decoding accepts every PNG colour type and bit depth (palette, grey, 16-bit,
// interlaced) and converts it to RGBA, opaque where the file has no alpha. A
// bad file (truncated, corrupt, absurdly large) answers false and leaves the
// output untouched; it never crashes the caller.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/RGBAImage.h"

namespace platform {

bool encodePNG(const RGBAImage& image, std::vector<std::uint8_t>& out, std::string* error = nullptr);
bool writePNG(const std::filesystem::path& path, const RGBAImage& image, std::string* error = nullptr);
// An RGB file without an alpha channel: the alpha of `image` is dropped.
bool encodeOpaquePNG(const RGBAImage& image, std::vector<std::uint8_t>& out, std::string* error = nullptr);

bool decodePNG(const std::uint8_t* data, std::size_t size, RGBAImage& out, std::string* error = nullptr);
// The same, also telling whether the file has alpha (an alpha channel or a
// transparency chunk); `hasAlpha` may be null.
bool decodePNG(const std::uint8_t* data, std::size_t size, RGBAImage& out, bool* hasAlpha, std::string* error);
bool readPNG(const std::filesystem::path& path, RGBAImage& out, std::string* error = nullptr);

// Pictures larger than this many pixels are refused when decoding.
inline constexpr std::uint64_t kMaxPNGPixels = std::uint64_t(1) << 26;  // 8192 x 8192

}  // namespace platform
