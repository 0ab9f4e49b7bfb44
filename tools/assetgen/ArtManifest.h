#pragma once
// The art manifest: every downloadable image that the game database names,
// by its relative path (the value of an "<x>_img" column), with the kind that
// fixes its size. One JSON file, read by the generator that draws the
// placeholder images and by the database builder that stores their MD5 in the
// "<x>_md5" columns:
//
//   {"kinds": {"icon": {"width": 120, "height": 120}, ...},
//    "art": [{"path": "card/i_1.png", "kind": "icon"}, ...]}
//
// The content server serves the image of "card/i_1.png" as "card/i_1-hd.png"
// (the full-size file; the game makes the half-size copy itself), so that is
// the file written and the one whose MD5 the database holds.
//
// The placeholders are deterministic: the same manifest gives the same bytes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/RGBAImage.h"

namespace assetgen {

struct ArtKind {
    int width = 0;
    int height = 0;
};

struct ArtEntry {
    std::string path;  // relative path as the database names it
    std::string kind;
};

struct ArtManifest {
    std::map<std::string, ArtKind> kinds;
    std::vector<ArtEntry> entries;  // in file order, paths unique

    // Nothing (and *error says why) when the text is not a manifest: not JSON,
    // a kind without a sane size, an entry with an unknown kind, a path that
    // is not a plain relative "name.ext" path, or a path named twice.
    static std::optional<ArtManifest> parse(const std::string& text, std::string* error);
    static std::optional<ArtManifest> load(const std::filesystem::path& file, std::string* error);
};

// Largest side of a kind, in pixels.
inline constexpr int kMaxArtSide = 2048;

// Whether `path` may name an image: one or more segments of [a-z0-9_-]
// separated by "/", the last one followed by one "." and an extension of
// [a-z0-9]. Anything else (absolute, "..", empty segments, upper case,
// spaces, several points) is refused.
bool isArtPath(const std::string& path);

// "card/i_1.png" -> "card/i_1-hd.png": the file the content server serves.
std::string servedPathOf(const std::string& path);

// The placeholder of an entry: a solid colour taken from a hash of the path,
// framed by a darker border.
platform::RGBAImage placeholderImage(const std::string& path, const ArtKind& kind);

// The PNG bytes of an entry's placeholder; empty when the kind is unknown.
std::vector<std::uint8_t> placeholderPNG(const ArtManifest& manifest, const ArtEntry& entry);

// Lower-case hex MD5 of bytes.
std::string md5Hex(const std::uint8_t* data, std::size_t size);

// Relative path -> MD5 of its served file, for every entry.
std::map<std::string, std::string> artChecksums(const ArtManifest& manifest);

// Writes the served file of every entry under `folder` (sub-folders made as
// needed). A file that already holds the same bytes is left alone; others are
// replaced through a temporary file. False (and *error) on the first failure.
bool writeArt(const ArtManifest& manifest, const std::filesystem::path& folder, std::string* error);

}  // namespace assetgen
