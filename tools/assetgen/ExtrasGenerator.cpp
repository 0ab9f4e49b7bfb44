/*
 * Generates a small set of demo assets from constants alone: two spot pictures, a particle file
 * with its picture embedded, and a tile map with its tileset. The helpers turn pixels or tile
 * numbers into bytes; writeExtras calls them in a fixed sequence and stops at the first failure,
 * leaving the files already written. The tile constants drive the drawing and the layer sizes,
 * while the XML texts repeat the same sizes as literals, so both must be changed together.
 */
#include "tools/assetgen/ExtrasGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "platform/image/PngCodec.h"
#include "platform/image/RGBAImage.h"
#include "platform/plist/Plist.h"
#include "tools/assetgen/GeneratorFiles.h"
#include "tools/assetgen/Placeholder.h"

namespace assetgen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// windowBits 15 gives a zlib stream, 31 a gzip one.
Bytes deflateBytes(const Bytes& in, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound covers the whole output for this input, so a single call with Z_FINISH can
    // complete the stream. total_out then cuts the vector to the bytes produced.
    Bytes out(deflateBound(&stream, uLong(in.size())) + 32);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = uInt(in.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string base64(const Bytes& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes become four characters of 6 bits each; missing bytes count as zero and their
    // characters become "=". The single byte 0x4D gives v = 0x4D0000, the indices 19 and 16, and
    // the text "TQ==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(bytes[i]) << 16) |
                                (i + 1 < bytes.size() ? std::uint32_t(bytes[i + 1]) << 8 : 0u) |
                                (i + 2 < bytes.size() ? std::uint32_t(bytes[i + 2]) : 0u);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

// A soft round spot of the colour, opaque in the middle and fading out.
platform::RGBAImage spot(int size, Colour colour, float squash) {
    platform::RGBAImage image(size, size);
    // The size must be at least 2, as c is a divisor below. With size 16, c is 7.5, so the centre
    // lies between pixels and (7, 7) gets d of about 0.094 and alpha 231. In the corners d exceeds
    // 1 and the clamp gives 0. A squash of 0.6 shortens the vertical reach from 7.5 to 4.5 pixels.
    const float c = float(size - 1) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (float(x) - c) / c, dy = (float(y) - c) / (c * squash);
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            std::uint8_t* p = image.at(x, y);
            p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
            p[3] = std::uint8_t(std::lround(a * 255));
        }
    }
    return image;
}

// Tile values as a layer's data holds them: 32-bit little-endian.
Bytes tileBytes(const std::vector<std::uint32_t>& tiles) {
    Bytes out;
    for (std::uint32_t t : tiles) {
        // Lowest byte first, whatever the machine's byte order: 0x80000004 becomes 04 00 00 80.
        for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(t >> (8 * k)));
    }
    return out;
}

bool writeText(const std::filesystem::path& file, const std::string& text, std::string* error) {
    return writeFileIfChanged(file, Bytes(text.begin(), text.end()), error);
}

bool writePicture(const std::filesystem::path& file, const platform::RGBAImage& image, std::string* error) {
    Bytes png;
    // Encoding comes before the file is touched, so a failed encode leaves an existing picture as
    // it was.
    if (!platform::encodePNG(image, png, error)) return false;
    return writeFileIfChanged(file, png, error);
}

// These values make the sheet 2 + 64 + 3 = 69 pixels wide and 18 high, the numbers that the
// DemoTiles.tsx text in writeExtras declares.
constexpr int kTile = 16, kMargin = 1, kSpacing = 1, kAcross = 4;
constexpr int kMapWidth = 10, kMapHeight = 6;

// Four framed tiles (grass, water, stone, flower), laid out with the margin
// and spacing the tileset declares.
platform::RGBAImage tilesetImage() {
    const int width = kMargin * 2 + kAcross * kTile + (kAcross - 1) * kSpacing;
    platform::RGBAImage image(width, kMargin * 2 + kTile);
    const Colour colours[kAcross] = {{70, 160, 70, 255}, {60, 110, 210, 255}, {150, 150, 150, 255},
                                     {230, 200, 60, 255}};
    for (int i = 0; i < kAcross; ++i) {
        // The boxes start at x = 1, 18, 35 and 52; the last one ends at 67, which leaves column 68
        // as the right margin.
        drawFramedBox(image, kMargin + i * (kTile + kSpacing), kMargin, kTile, kTile, colours[i], 1);
    }
    return image;
}

std::string layerXML(const char* name, const std::vector<std::uint32_t>& tiles, const char* compression) {
    // Any compression name but "gzip" produces a zlib stream. The list must hold kMapWidth *
    // kMapHeight values row by row, here 60 tiles or 240 bytes before compression.
    const Bytes data = deflateBytes(tileBytes(tiles), std::string(compression) == "gzip" ? 31 : 15);
    return std::string("  <layer name=\"") + name + "\" width=\"" + std::to_string(kMapWidth) + "\" height=\"" +
           std::to_string(kMapHeight) + "\">\n    <data encoding=\"base64\" compression=\"" + compression +
           "\">\n      " + base64(data) + "\n    </data>\n  </layer>\n";
}

}  // namespace

bool writeExtras(const std::filesystem::path& folder, std::string* error) {
    if (!writePicture(folder / "fire.png", spot(32, Colour{255, 255, 255, 255}, 1), error)) return false;
    if (!writePicture(folder / "petal.png", spot(16, Colour{250, 170, 200, 255}, 0.6f), error)) return false;

    // The particle file: a rising, fading sparkle in gravity mode.
    Bytes picture;
    // This picture gets no file of its own: it is gzipped, encoded as base64 and embedded under
    // textureImageData.
    if (!platform::encodePNG(spot(16, Colour{255, 230, 120, 255}, 1), picture, error)) return false;
    const nlohmann::json sparkle = {
        {"maxParticles", 80},         {"angle", 90},
        {"angleVariance", 25},        {"duration", -1},
        {"blendFuncSource", 770},     {"blendFuncDestination", 1},
        {"startColorRed", 1},         {"startColorGreen", 0.85},
        {"startColorBlue", 0.4},      {"startColorAlpha", 1},
        {"startColorVarianceRed", 0}, {"finishColorRed", 1},
        {"finishColorGreen", 0.3},    {"finishColorBlue", 0.1},
        {"finishColorAlpha", 0},      {"startParticleSize", 14},
        {"startParticleSizeVariance", 4}, {"finishParticleSize", 4},
        {"sourcePositionVariancex", 12},  {"sourcePositionVariancey", 2},
        {"emitterType", 0},           {"gravityx", 0},
        {"gravityy", -40},            {"speed", 70},
        {"speedVariance", 20},        {"particleLifespan", 1.6},
        {"particleLifespanVariance", 0.4},
        {"textureFileName", "Sparkle.png"},
        {"textureImageData", base64(deflateBytes(picture, 31))},
    };
    if (!writeFileIfChanged(folder / "Sparkle.plist", platform::writePlist(sparkle, platform::PlistFormat::XML),
                            error)) {
        return false;
    }

    // The tile map: grass with a pond and a path below, flowers above, some flipped.
    if (!writePicture(folder / "DemoTiles.png", tilesetImage(), error)) return false;
    const std::string tileset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<tileset name=\"demo\" tilewidth=\"16\" tileheight=\"16\" spacing=\"1\" margin=\"1\">\n"
                                "  <image source=\"DemoTiles.png\" width=\"69\" height=\"18\"/>\n"
                                "</tileset>\n";
    if (!writeText(folder / "DemoTiles.tsx", tileset, error)) return false;
    // Tile numbers start at the map's firstgid, so 1 to 4 mean grass, water, stone and flower, and
    // 0 leaves a cell empty.
    std::vector<std::uint32_t> ground(kMapWidth * kMapHeight, 1), top(kMapWidth * kMapHeight, 0);
    // The pond covers the cells 25 to 27 and 35 to 37, as the index is y * kMapWidth + x.
    for (int y = 2; y < 4; ++y) {
        for (int x = 5; x < 8; ++x) ground[std::size_t(y * kMapWidth + x)] = 2;
    }
    for (int x = 0; x < kMapWidth; ++x) ground[std::size_t(5 * kMapWidth + x)] = 3;
    // Flowers land in the top row at x = 1, 4 and 7. The highest bit is the TMX flag for a
    // horizontal flip, so cells 1 and 7 hold 0x80000004 and cell 4 holds plain 4.
    for (int x = 1; x < kMapWidth; x += 3) top[std::size_t(x)] = 4 | (x % 2 ? 0x80000000u : 0u);
    // Object positions are in pixels: "start" at x 16, y 64 is column 1, row 4, on the grass just
    // above the stone row.
    const std::string map =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<map version=\"1.0\" orientation=\"orthogonal\" width=\"10\" height=\"6\" tilewidth=\"16\" tileheight=\"16\">\n"
        "  <properties><property name=\"name\" value=\"demo\"/></properties>\n"
        "  <tileset firstgid=\"1\" source=\"DemoTiles.tsx\"/>\n" +
        layerXML("ground", ground, "gzip") + layerXML("flowers", top, "zlib") +
        "  <objectgroup name=\"spawn\">\n    <object name=\"start\" x=\"16\" y=\"64\" width=\"16\" height=\"16\"/>\n"
        "  </objectgroup>\n</map>\n";
    // The map is written last, so a new one appears only after the tileset and picture it depends
    // on.
    return writeText(folder / "DemoMap.tmx", map, error);
}

}  // namespace assetgen
