/*
 * Reads a JSON list of images and turns each entry into a placeholder PNG, either written to disk
 * or reduced to an MD5. Parsing yields a fully checked manifest or nothing, so later steps can
 * build file names from the paths as they stand. Both artChecksums and writeArt take their bytes
 * from placeholderPNG, which is why a checksum matches the written file as long as both work from
 * the same manifest. Between these functions an empty result is the sign of failure.
 */
#include "tools/assetgen/ArtManifest.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <set>

#include "platform/image/PngCodec.h"
#include "tools/assetgen/GeneratorFiles.h"
#include "tools/assetgen/Placeholder.h"

namespace assetgen {

namespace {


// The point is not in this set, so isArtPath refuses ".." as a folder without a special case.
bool isArtNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; }
bool isExtensionChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

// Walks the path segment by segment, and the last one decides the result. "card/i_1.png" gives the
// folder "card", then the name "i_1" and the extension "png". A leading or trailing slash yields
// an empty segment, which is refused.
bool isArtPath(const std::string& path) {
    if (path.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (slash == std::string::npos) {
            // The file name: "name.ext".
            const std::size_t point = segment.find('.');
            // The split is at the first point, so "a.b.png" leaves the extension "b.png", which
            // fails on its second point.
            if (point == std::string::npos || point == 0 || point + 1 == segment.size()) return false;
            const std::string name = segment.substr(0, point);
            const std::string extension = segment.substr(point + 1);
            return std::all_of(name.begin(), name.end(), isArtNameChar) &&
                   std::all_of(extension.begin(), extension.end(), isExtensionChar);
        }
        if (segment.empty() || !std::all_of(segment.begin(), segment.end(), isArtNameChar)) return false;
        start = slash + 1;
    }
}

std::string servedPathOf(const std::string& path) {
    const std::size_t point = path.rfind('.');
    if (point == std::string::npos) return path + "-hd";
    return path.substr(0, point) + "-hd" + path.substr(point);
}

std::optional<ArtManifest> ArtManifest::parse(const std::string& text, std::string* error) {
    // With exceptions turned off, malformed text comes back as a discarded value and is refused by
    // the test below.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        say(error, "the manifest is not a JSON object");
        return std::nullopt;
    }
    ArtManifest manifest;
    const auto kinds = json.find("kinds");
    if (kinds == json.end() || !kinds->is_object() || kinds->empty()) {
        say(error, "the manifest has no \"kinds\" object");
        return std::nullopt;
    }
    for (auto it = kinds->begin(); it != kinds->end(); ++it) {
        const nlohmann::json& value = it.value();
        // Gives 0 for a side that is missing, not an integer or out of range, so one comparison
        // with 0 covers them all. 120.0 is refused too, as it parses as a floating-point number.
        // The range is checked before narrowing to int.
        const auto side = [&](const char* name) -> int {
            const auto found = value.is_object() ? value.find(name) : value.end();
            if (found == value.end() || !found->is_number_integer()) return 0;
            const auto number = found->get<long long>();
            return number >= 1 && number <= kMaxArtSide ? static_cast<int>(number) : 0;
        };
        const ArtKind kind{side("width"), side("height")};
        if (it.key().empty() || kind.width == 0 || kind.height == 0) {
            say(error, "kind \"" + it.key() + "\" needs a width and a height of 1 to " + std::to_string(kMaxArtSide));
            return std::nullopt;
        }
        manifest.kinds.emplace(it.key(), kind);
    }
    const auto art = json.find("art");
    if (art == json.end() || !art->is_array()) {
        say(error, "the manifest has no \"art\" list");
        return std::nullopt;
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < art->size(); ++i) {
        const nlohmann::json& item = (*art)[i];
        const std::string where = "art entry " + std::to_string(i);
        if (!item.is_object() || !item.contains("path") || !item["path"].is_string() || !item.contains("kind") ||
            !item["kind"].is_string()) {
            say(error, where + ": needs the texts \"path\" and \"kind\"");
            return std::nullopt;
        }
        ArtEntry entry{item["path"].get<std::string>(), item["kind"].get<std::string>()};
        if (!isArtPath(entry.path)) {
            say(error, where + ": \"" + entry.path + "\" is not a plain relative image path");
            return std::nullopt;
        }
        // The kinds are complete by now, wherever "kinds" stands in the JSON text.
        if (!manifest.kinds.count(entry.kind)) {
            say(error, where + ": unknown kind \"" + entry.kind + "\"");
            return std::nullopt;
        }
        // Paths must be unique because artChecksums keys its map by them and writeArt names files
        // after them: a second entry with another kind would replace the first one's picture.
        if (!seen.insert(entry.path).second) {
            say(error, where + ": \"" + entry.path + "\" is listed twice");
            return std::nullopt;
        }
        manifest.entries.push_back(std::move(entry));
    }
    return manifest;
}

std::optional<ArtManifest> ArtManifest::load(const std::filesystem::path& file, std::string* error) {
    const std::optional<std::string> text = readTextFile(file);
    if (!text) {
        say(error, file.string() + ": cannot read the manifest");
        return std::nullopt;
    }
    std::string why;
    std::optional<ArtManifest> manifest = parse(*text, &why);
    if (!manifest) say(error, file.string() + ": " + why);
    return manifest;
}

platform::RGBAImage placeholderImage(const std::string& path, const ArtKind& kind) {
    platform::RGBAImage image(kind.width, kind.height);
    // A sixteenth of the shorter side, but at least 2 pixels: 120 by 120 gives 7, while 20 by 200
    // gives 1 and is raised to 2.
    const int border = std::max(2, std::min(kind.width, kind.height) / 16);
    drawFramedBox(image, 0, 0, kind.width, kind.height, placeholderColour(path), border);
    return image;
}

std::vector<std::uint8_t> placeholderPNG(const ArtManifest& manifest, const ArtEntry& entry) {
    std::vector<std::uint8_t> png;
    const auto kind = manifest.kinds.find(entry.kind);
    if (kind == manifest.kinds.end()) return png;
    // Clearing makes empty mean failure, whatever the encoder had put in before it gave up.
    if (!platform::encodePNG(placeholderImage(entry.path, kind->second), png)) png.clear();
    return png;
}

std::string md5Hex(const std::uint8_t* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) != 1) return {};
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3F becomes "3f". An MD5 has 16 bytes, hence 32 characters.
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0F];
    }
    return text;
}

std::map<std::string, std::string> artChecksums(const ArtManifest& manifest) {
    std::map<std::string, std::string> sums;
    for (const ArtEntry& entry : manifest.entries) {
        const std::vector<std::uint8_t> png = placeholderPNG(manifest, entry);
        // A failed entry keeps its place with an empty sum instead of ending the loop;
        // fillArtChecksums treats that like an unknown path.
        sums[entry.path] = png.empty() ? std::string() : md5Hex(png.data(), png.size());
    }
    return sums;
}


bool writeArt(const ArtManifest& manifest, const std::filesystem::path& folder, std::string* error) {
    // Files written before a failure stay in place.
    for (const ArtEntry& entry : manifest.entries) {
        const std::vector<std::uint8_t> png = placeholderPNG(manifest, entry);
        if (png.empty()) {
            say(error, entry.path + ": cannot encode the placeholder");
            return false;
        }
        if (!writeFileIfChanged(folder / servedPathOf(entry.path), png, error)) return false;
    }
    return true;
}

}  // namespace assetgen
