#pragma once
// A decoded picture, as the platform hands it to texture loading: its size,
// whether it has a colour space (a mask has none), how its alpha is to be read,
// and its pixels. Decoding needs no GL and may run on any thread.
//
// Pixels are rows top-down without padding:
//   - with a colour space: 4 bytes per pixel in the order R, G, B, A. The alpha
//     info says how to read A: none / none-skip (opaque, A ignored), straight
//     (last, first) or premultiplied (colours already multiplied by A). The
//     byte order is always R, G, B, A; "first" and "last" only name the kind.
//   - a mask (no colour space): 1 byte per pixel, the coverage.
//
// Decoders: PNG (libpng) answers alpha info "last" for files with an alpha
// channel or a transparency chunk and "none" for opaque ones; JPEG (libjpeg)
// answers "none-skip-last", the 32-bit layout JPEG pictures decode to. Bad data
// (truncated, corrupt, more than kMaxImagePixels pixels) answers false and
// leaves the output untouched.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// How the alpha byte of a pixel is read; the values of the phone's platform.
enum class ImageAlphaInfo : int {
    None = 0,
    PremultipliedLast = 1,
    PremultipliedFirst = 2,
    Last = 3,
    First = 4,
    NoneSkipLast = 5,
    NoneSkipFirst = 6,
    Only = 7,
};

// Pictures larger than this many pixels are refused when decoding.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t(1) << 26;  // 8192 x 8192

class Image {
public:
    Image() = default;

    // A colour picture; `rgba` holds width x height x 4 bytes.
    static Image colour(int width, int height, ImageAlphaInfo alphaInfo, std::vector<std::uint8_t> rgba);
    // A mask; `coverage` holds width x height bytes.
    static Image mask(int width, int height, std::vector<std::uint8_t> coverage);

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasColorSpace() const { return hasColorSpace_; }
    ImageAlphaInfo alphaInfo() const { return alphaInfo_; }
    // Bytes per pixel: 4 with a colour space, 1 for a mask.
    int bytesPerPixel() const { return hasColorSpace_ ? 4 : 1; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::vector<std::uint8_t>& pixels() { return pixels_; }

    // Positive sides and exactly width x height x bytesPerPixel bytes.
    bool isValid() const;

private:
    int width_ = 0;
    int height_ = 0;
    bool hasColorSpace_ = true;
    ImageAlphaInfo alphaInfo_ = ImageAlphaInfo::None;
    std::vector<std::uint8_t> pixels_;
};

// The kind of picture file the first bytes announce.
enum class ImageFileKind { Unknown, PNG, JPEG };
ImageFileKind imageFileKind(const std::uint8_t* data, std::size_t size);

// Decodes PNG or JPEG data, chosen by its content (not by a file name).
bool decodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string* error = nullptr);
// Reads and decodes the file at `path` by its content.
bool readImage(const std::filesystem::path& path, Image& out, std::string* error = nullptr);

}  // namespace platform
