#pragma once
// JPEG encoding and decoding through libjpeg, to and from 8-bit RGBA.
//
// Decoding accepts baseline and progressive files in grey, RGB/YCbCr and
// CMYK/YCCK and answers opaque RGBA. A bad file (truncated, corrupt, absurdly
// large, or with a marker segment that runs past the data) answers false and
// leaves the output untouched; it never crashes the caller.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/RGBAImage.h"

namespace platform {

// Pictures larger than this many pixels are refused when decoding.
inline constexpr std::uint64_t kMaxJPEGPixels = std::uint64_t(1) << 26;  // 8192 x 8192

// Encodes the colours of `image` (alpha dropped) at `quality` 1-100.
bool encodeJPEG(const RGBAImage& image, int quality, std::vector<std::uint8_t>& out, std::string* error = nullptr);
bool writeJPEG(const std::filesystem::path& path, const RGBAImage& image, int quality, std::string* error = nullptr);

bool decodeJPEG(const std::uint8_t* data, std::size_t size, RGBAImage& out, std::string* error = nullptr);
bool readJPEG(const std::filesystem::path& path, RGBAImage& out, std::string* error = nullptr);

}  // namespace platform
