#pragma once
// The engine's TGA reader: uncompressed (type 2) and run-length encoded
// (type 10) true-colour images and uncompressed grey ones (type 3), of 8, 16,
// 24 or 32 bits per pixel, read whole into memory. Pixels end up rows from
// the bottom row up, left to right, 24- and 32-bit pixels as red, green,
// blue (, alpha). The image ID and a colour map, when the file has them, are
// skipped.
//
// The files come with downloaded resources: every length is checked. Sizes
// of 0 or below, a file that ends before its pixels, and a run that would
// write past the image give kTGAReadError; a depth that is not 8, 16, 24 or
// 32 bits gives kTGAUnsupported; an image of more than platform's
// kMaxImagePixels pixels gives kTGAOutOfMemory. On any failure no pixel
// data is kept.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum : int {
    kTGAOk = 0,
    kTGAOpenError = 1,      // the file cannot be opened
    kTGAReadError = 2,      // short or inconsistent data
    kTGAIndexed = 3,        // a colour-mapped image (type 1)
    kTGAOutOfMemory = 4,    // no memory for the pixels (or the image is too large)
    kTGAUnsupported = 5,    // any other type or depth
};

inline constexpr std::size_t kTGAHeaderLength = 18;

struct sImageTGA {
    int status = kTGAOk;
    std::uint8_t type = 0;
    std::uint8_t pixelDepth = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::vector<std::uint8_t> imageData;
    // 1 while the rows are still top row first; 0 once loaded.
    int flipped = 0;
    // Bytes of image ID and colour map between the header and the pixels.
    std::size_t skip = 0;
};

// The image of the file; the outcome is in `status`.
std::unique_ptr<sImageTGA> tgaReadFile(const std::string& path);
// The same from bytes in memory.
std::unique_ptr<sImageTGA> tgaReadBuffer(const std::uint8_t* data, std::size_t length);
// The 18-byte header into the record; false when the data is shorter.
bool tgaReadHeader(const std::uint8_t* data, std::size_t length, sImageTGA& info);
// imageData from run-length packets starting at `data`; false when the data
// ends early or a packet reaches past the image.
bool tgaReadRunLengthPixels(const std::uint8_t* data, std::size_t length, sImageTGA& info);
// Reverses the row order; flipped becomes 0.
void tgaFlipRows(sImageTGA& info);
