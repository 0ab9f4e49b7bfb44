#pragma once
// Zip archives the stage background tests make for themselves, byte by byte,
// so that a case can write any name, attribute, method, size or checksum an
// attacker could, and well-formed stage backgrounds: a sheet property list
// with its frames and the RGBA8888 PVR texture in a ZTZ container.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/plist/Plist.h"
#include "tests/engine/render/ReaderFixtures.h"

namespace stagezip {

struct Item {
    Item(std::string n, std::string d, std::uint16_t m = 0) : name(std::move(n)), data(std::move(d)), method(m) {}

    std::string name;
    std::string data;
    std::uint16_t method = 0;  // 0 stored, 8 deflate (compressed here), others written as stored
    std::uint16_t flags = 0;
    std::uint8_t host = 3;  // 3: Unix
    std::uint32_t externalAttributes = 0100644u << 16;
    std::optional<std::uint32_t> crc;              // else the data's
    std::optional<std::uint32_t> uncompressedSize;  // else the data's length
};

inline void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::string rawDeflate(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string makeZip(const std::vector<Item>& items) {
    std::string out;
    std::string central;
    for (const Item& item : items) {
        const std::string stored = item.method == 8 ? rawDeflate(item.data) : item.data;
        const std::uint32_t crc = item.crc.value_or(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size()))));
        const std::uint32_t size = item.uncompressedSize.value_or(static_cast<std::uint32_t>(item.data.size()));
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        // From "version needed" to the extra field's length: the same in both headers.
        auto shared = [&](std::string& to) {
            put16(to, 20);
            put16(to, item.flags);
            put16(to, item.method);
            put16(to, 0);
            put16(to, 0x21);
            put32(to, crc);
            put32(to, static_cast<std::uint32_t>(stored.size()));
            put32(to, size);
            put16(to, static_cast<std::uint32_t>(item.name.size()));
            put16(to, 0);
        };
        put32(out, 0x04034b50);
        shared(out);
        out += item.name;
        out += stored;

        put32(central, 0x02014b50);
        put16(central, (std::uint32_t(item.host) << 8) | 20);
        shared(central);
        put16(central, 0);  // comment length, disk, internal attributes
        put16(central, 0);
        put16(central, 0);
        put32(central, item.externalAttributes);
        put32(central, offset);
        central += item.name;
    }
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(items.size()));
    put16(out, static_cast<std::uint32_t>(items.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

struct Rgba {
    std::uint8_t r, g, b, a;
};

// A stage background of `leaf`: a texture `width` pixels wide holding the
// upper part (`upperHeight` rows of `upper`) and, when lowerHeight > 0, the
// lower part 2 rows below it (`lower`); the sheet names the frames
// "<leaf>_01" and "<leaf>_02" and the texture "<leaf>_SceneSheet-hd.pvr.ztz".
struct Background {
    std::string sheet;    // property list text
    std::string texture;  // the ZTZ container of the PVR file
};

inline Background background(const std::string& leaf, int width, int upperHeight, int lowerHeight, Rgba upper,
                             Rgba lower) {
    const int height = upperHeight + (lowerHeight > 0 ? lowerHeight + 2 : 0);
    fixtures::Bytes pixels(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        const bool inUpper = y < upperHeight;
        const bool inLower = lowerHeight > 0 && y >= upperHeight + 2;
        if (!inUpper && !inLower) continue;
        const Rgba c = inUpper ? upper : lower;
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    const fixtures::Bytes pvr = fixtures::append(
        fixtures::pvrV2Header(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 0x12,
                              static_cast<std::uint32_t>(pixels.size()), 0xFF000000u),
        pixels);
    const fixtures::Bytes container = fixtures::ztz(pvr);

    auto frame = [&](int y, int h) {
        const std::string size = "{" + std::to_string(width) + "," + std::to_string(h) + "}";
        return nlohmann::json{{"frame", "{{0," + std::to_string(y) + "}," + size + "}"},
                              {"offset", "{0,0}"},
                              {"rotated", false},
                              {"sourceSize", size}};
    };
    nlohmann::json sheet = {
        {"frames", {{leaf + "_01", frame(0, upperHeight)}}},
        {"metadata",
         {{"format", 2},
          {"textureFileName", leaf + "_SceneSheet-hd.pvr.ztz"},
          {"size", "{" + std::to_string(width) + "," + std::to_string(height) + "}"}}}};
    if (lowerHeight > 0) sheet["frames"][leaf + "_02"] = frame(upperHeight + 2, lowerHeight);
    Background out;
    out.sheet = platform::writePlistXML(sheet);
    out.texture.assign(container.begin(), container.end());
    return out;
}

// The archive the content server serves for `leaf`.
inline std::string stageArchive(const std::string& leaf, const Background& bg) {
    return makeZip({{leaf + "_SceneSheet.plist", bg.sheet, 8}, {leaf + "_SceneSheet-hd.pvr.ztz", bg.texture, 8}});
}

}  // namespace stagezip
