/*
 * Tests the PNG encoder and decoder in memory and through files: round trips, inconsistent images,
 * damaged input and the PNG colour types. Round trips and damage cases start from sampleImage and
 * the codec's own encoder. Where that encoder cannot supply the input, the bytes are built without
 * it: putChunk assembles chunks by hand, and RawPng goes through encodeRaw and writeRaw to libpng.
 * That way a decoder fault cannot hide behind a matching encoder fault.
 */
#include "platform/image/PngCodec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using platform::RGBAImage;
using PngBytes = std::vector<std::uint8_t>;

namespace {

// The pattern differs between neighbouring pixels, so swapped axes or channels show up. Channels
// wrap modulo 256: at x = 7, y = 0 red is 280 - 256 = 24. Alpha cycles through 0, 128 and 255
// along x + y, and pixels with alpha 0 keep their colour, so a codec that premultiplies or clears
// hidden colour fails the comparison.
RGBAImage sampleImage(int w, int h) {
    RGBAImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = std::uint8_t(x * 40 + y);
            p[1] = std::uint8_t(y * 50);
            p[2] = std::uint8_t(255 - x * 7);
            p[3] = std::uint8_t((x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 128 : 255);
        }
    return image;
}

// Call this only from a running test, because current_test_info() is null outside one. The process
// id and the test name keep parallel runs and different tests out of each other's files. The
// caller removes the folder.
std::filesystem::path scratchFolder() {
    auto folder = std::filesystem::temp_directory_path() /
                  ("kwomb-png-test-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    return folder;
}

// Computes the CRC that PNG chunks carry, bit by bit with the reflected polynomial. The start
// value and the final inversion are both part of the definition, so dropping either gives a
// checksum that libpng rejects.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= data[i];
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

void put32(PngBytes& out, std::uint32_t v) {
    // PNG integers are big-endian: 60000 is 0xEA60 and comes out as 00 00 EA 60.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// One chunk with a correct length and CRC.
void putChunk(PngBytes& out, const char type[4], const PngBytes& data) {
    // The length counts the data alone, while the CRC below covers the type and the data. That is
    // why the two are joined in one buffer first.
    put32(out, std::uint32_t(data.size()));
    PngBytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, crc32(typed.data(), typed.size()));
}

const PngBytes kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A PNG of any colour type, written straight with libpng from raw rows.
struct RawPng {
    RawPng(int w, int h, int type, int bits, bool adam7 = false)
        : width(w), height(h), colorType(type), depth(bits), interlaced(adam7) {}
    int width, height, colorType, depth;
    bool interlaced;
    // Left empty, the palette and its transparency are not written at all.
    std::vector<png_color> palette;
    PngBytes transparency;            // tRNS of a palette image
    png_color_16 transparentColor{};  // tRNS of a grey/RGB image
    bool hasTransparentColor = false;
    // Needs one entry per image row, since libpng reads height row pointers. Each entry holds
    // packed samples as PNG stores them: eight 1-bit pixels share a byte, and a 16-bit sample is
    // two bytes, high byte first. Interlaced images also take full rows here.
    std::vector<PngBytes> rows;
};

// libpng calls this for each piece of output; the io pointer is the vector that writeRaw
// registered.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<PngBytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

bool writeRaw(png_structp png, png_infop info, const RawPng& raw, PngBytes& out) {
    // A libpng error jumps back to this point and becomes a false return. The two structs belong
    // to encodeRaw, which destroys them on either outcome.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, appendBytes, nullptr);
    // The header, palette and transparency must be set before png_write_info, which writes the
    // chunks that come ahead of the pixel data.
    png_set_IHDR(png, info, raw.width, raw.height, raw.depth, raw.colorType,
                 raw.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!raw.palette.empty()) png_set_PLTE(png, info, raw.palette.data(), int(raw.palette.size()));
    if (!raw.transparency.empty())
        png_set_tRNS(png, info, raw.transparency.data(), int(raw.transparency.size()), nullptr);
    if (raw.hasTransparentColor) png_set_tRNS(png, info, nullptr, 0, &raw.transparentColor);
    png_write_info(png, info);
    if (raw.interlaced) png_set_interlace_handling(png);
    std::vector<png_bytep> rows;
    // png_write_image takes non-const row pointers but only reads the rows.
    for (const PngBytes& r : raw.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

PngBytes encodeRaw(const RawPng& raw) {
    PngBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = writeRaw(png, info, raw, out);
    png_destroy_write_struct(&png, &info);
    // Reports a failed write in the calling test without stopping it; the bytes returned may then
    // be incomplete.
    EXPECT_TRUE(ok);
    return out;
}

std::string pixel(const RGBAImage& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

}  // namespace

// The sizes cover a single pixel, both orientations and a row long enough for the sample pattern
// to wrap. The file half also checks that a missing parent folder or a missing file gives false,
// and that the error argument may be left out.
TEST(PngCodec, RoundTripsEveryPixelInMemoryAndThroughAFile) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{3, 7}, std::pair{64, 2}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        RGBAImage image = sampleImage(w, h);
        PngBytes bytes;
        ASSERT_TRUE(platform::encodePNG(image, bytes));
        RGBAImage back;
        ASSERT_TRUE(platform::decodePNG(bytes.data(), bytes.size(), back));
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.pixels, image.pixels);
    }

    auto folder = scratchFolder();
    RGBAImage image = sampleImage(6, 4);
    std::string error;
    ASSERT_TRUE(platform::writePNG(folder / "shot.png", image, &error)) << error;
    RGBAImage back;
    ASSERT_TRUE(platform::readPNG(folder / "shot.png", back, &error)) << error;
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_FALSE(platform::writePNG(folder / "missing" / "shot.png", image));
    EXPECT_FALSE(platform::readPNG(folder / "nothing.png", back));
    std::filesystem::remove_all(folder);
}

TEST(PngCodec, RefusesToEncodeAnInconsistentImage) {
    RGBAImage image(4, 4);
    // A 4x4 image needs 64 bytes, and this leaves 63 while width and height still claim the full
    // size.
    image.pixels.pop_back();
    PngBytes bytes;
    EXPECT_FALSE(platform::encodePNG(image, bytes));
    EXPECT_FALSE(platform::encodePNG(RGBAImage(), bytes));
    EXPECT_TRUE(bytes.empty());
}

// Tries each prefix from 0 bytes to one short of the whole. The longest ones hold all the pixel
// data and lack only part of the closing IEND chunk, so a decoder that stops once the rows are
// complete would fail here.
TEST(PngCodec, EveryTruncationIsRejectedAndLeavesTheOutputAlone) {
    PngBytes bytes;
    ASSERT_TRUE(platform::encodePNG(sampleImage(7, 5), bytes));
    const RGBAImage sentinel = sampleImage(2, 2);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        RGBAImage out = sentinel;
        std::string error;
        EXPECT_FALSE(platform::decodePNG(bytes.data(), length, out, &error)) << "length " << length;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out.pixels, sentinel.pixels) << "length " << length;
    }
}

TEST(PngCodec, GarbageAndDamageAreRejected) {
    PngBytes good;
    ASSERT_TRUE(platform::encodePNG(sampleImage(8, 8), good));

    // Keeps the offsets below inside the file; size() - 20 is unsigned and would wrap on a shorter
    // one.
    ASSERT_GT(good.size(), 60u);
    PngBytes flippedPixelData = good;
    // IEND takes the last 12 bytes and the IDAT's CRC the 4 before them, so 20 from the end is
    // still chunk data.
    flippedPixelData.at(good.size() - 20) ^= 0x40;  // inside the IDAT: its CRC no longer matches
    PngBytes flippedHeader = good;
    // The width fills bytes 16 to 19, after the 8-byte signature, the chunk length and the type.
    // Flipping this bit turns 8 into 65544 and also breaks the header's CRC.
    flippedHeader[17] ^= 0x01;  // the IHDR width
    PngBytes noise(300);
    // A fixed formula keeps a failure repeatable. The first byte is 13, which already differs from
    // the signature's 0x89.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = std::uint8_t(i * 97 + 13);
    PngBytes signatureThenNoise = kSignature;
    signatureThenNoise.insert(signatureThenNoise.end(), noise.begin(), noise.end());
    // A well-formed header that claims an enormous picture, then nothing.
    PngBytes enormous = kSignature;
    PngBytes ihdr;
    put32(ihdr, 60000);
    put32(ihdr, 60000);
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods 0. At
    // 60000 x 60000 that means 14.4 billion bytes of pixels, and the CRC is correct, so the
    // checksum is no ground for refusal.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    putChunk(enormous, "IHDR", ihdr);
    putChunk(enormous, "IEND", {});
    // A correct header with its image data missing.
    PngBytes noData = kSignature;
    PngBytes small;
    put32(small, 4);
    put32(small, 4);
    small.insert(small.end(), {8, 6, 0, 0, 0});
    putChunk(noData, "IHDR", small);
    putChunk(noData, "IEND", {});

    struct Case {
        const char* name;
        const PngBytes& bytes;
    } cases[] = {
        {"damaged pixel data", flippedPixelData}, {"damaged header", flippedHeader},
        {"noise", noise},                         {"signature then noise", signatureThenNoise},
        {"enormous picture", enormous},           {"no image data", noData},
    };
    for (const Case& c : cases) {
        RGBAImage out;
        EXPECT_FALSE(platform::decodePNG(c.bytes.data(), c.bytes.size(), out)) << c.name;
        EXPECT_FALSE(out.isValid()) << c.name;
    }
    RGBAImage out;
    EXPECT_FALSE(platform::decodePNG(nullptr, 100, out));

    auto folder = scratchFolder();
    {
        std::FILE* f = std::fopen((folder / "bad.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(signatureThenNoise.data(), 1, signatureThenNoise.size(), f);
        // Closing flushes the buffered bytes, so readPNG sees the whole file.
        std::fclose(f);
    }
    EXPECT_FALSE(platform::readPNG(folder / "bad.png", out));
    std::filesystem::remove_all(folder);
}

TEST(PngCodec, EveryColourTypeDecodesToRGBA) {
    RawPng grey{2, 1, PNG_COLOR_TYPE_GRAY, 8};
    grey.rows = {{0, 200}};

    RawPng greyBits{8, 1, PNG_COLOR_TYPE_GRAY, 1};
    // The leftmost pixel is the highest bit: pixel 0 is 1 and expands to 255, pixel 1 is 0.
    greyBits.rows = {{0b10100000}};

    RawPng greyAlpha16{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16};
    // Big-endian samples: grey 0x4000 becomes 64 and alpha 0x8000 becomes 128 in eight bits.
    greyAlpha16.rows = {{0x40, 0x00, 0x80, 0x00}};

    RawPng rgb{2, 1, PNG_COLOR_TYPE_RGB, 8};
    rgb.rows = {{1, 2, 3, 250, 251, 252}};

    RawPng rgbKeyed{2, 1, PNG_COLOR_TYPE_RGB, 8};
    rgbKeyed.rows = {{1, 2, 3, 9, 9, 9}};
    // Only a pixel equal to the key in all three channels turns transparent. The second pixel
    // does, and keeps its colour 9,9,9.
    rgbKeyed.transparentColor.red = rgbKeyed.transparentColor.green = rgbKeyed.transparentColor.blue = 9;
    rgbKeyed.hasTransparentColor = true;

    RawPng palette{3, 1, PNG_COLOR_TYPE_PALETTE, 8};
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    palette.transparency = {255, 100};  // the third entry stays opaque
    // The indices run backwards, so pixel 0 is blue with no transparency entry (alpha 255), pixel
    // 1 green with 100 and pixel 2 red with 255.
    palette.rows = {{2, 1, 0}};

    // Nine pixels reach past one 8x8 Adam7 block. The pixel checked at (8, 5) lies in the second
    // block and on an odd row, which only the last pass fills.
    RawPng interlaced{9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, true};
    for (int y = 0; y < 9; ++y) {
        PngBytes row;
        for (int x = 0; x < 9; ++x) row.insert(row.end(), {std::uint8_t(x * 20), std::uint8_t(y * 20), 7, 99});
        interlaced.rows.push_back(row);
    }

    struct Case {
        const char* name;
        const RawPng& raw;
        int x, y;
        const char* expected;
    } cases[] = {
        {"grey", grey, 1, 0, "200,200,200,255"},
        {"grey 1-bit white", greyBits, 0, 0, "255,255,255,255"},
        {"grey 1-bit black", greyBits, 1, 0, "0,0,0,255"},
        {"grey+alpha 16-bit", greyAlpha16, 0, 0, "64,64,64,128"},
        {"rgb", rgb, 1, 0, "250,251,252,255"},
        {"rgb with colour key, kept", rgbKeyed, 0, 0, "1,2,3,255"},
        {"rgb with colour key, keyed", rgbKeyed, 1, 0, "9,9,9,0"},
        {"palette opaque", palette, 0, 0, "0,0,255,255"},
        {"palette translucent", palette, 1, 0, "0,255,0,100"},
        {"palette first", palette, 2, 0, "255,0,0,255"},
        {"interlaced", interlaced, 8, 5, "160,100,7,99"},
    };
    for (const Case& c : cases) {
        PngBytes bytes = encodeRaw(c.raw);
        RGBAImage out;
        ASSERT_TRUE(platform::decodePNG(bytes.data(), bytes.size(), out)) << c.name;
        EXPECT_EQ(out.width, c.raw.width) << c.name;
        EXPECT_EQ(out.height, c.raw.height) << c.name;
        EXPECT_EQ(pixel(out, c.x, c.y), c.expected) << c.name;
    }
}
