#pragma once
// Generates the placeholder sprite sheets, animation lists, character maps
// and plain images of a sheet manifest (SheetManifest.h) into the application package.
//
// A frame's picture is a box of its stored (trimmed) size: filled with its
// colour, framed by a border of the colour at half brightness (2 pixels when
// the shorter side is at least 24, else 1; none below 3), with a square of the
// complementary colour in the top-left corner inside the border (side: a fifth
// of the shorter side, at least 1), which shows which way up the picture is,
// and, unless "label" is false, the frame's name in the built-in font, centred.
// Everything is opaque unless the colour has an alpha.
//
// Frames are packed onto a transparent atlas by a shelf packer (tallest
// first, 2 pixels apart and from the edges; a power-of-two square or a
// rectangle twice as wide as high at most). A rotated frame is stored turned
// a quarter turn clockwise: the picture's top row becomes the stored
// region's right column, read downwards. The sheet's property list records,
// in pixels of the atlas image (origin top-left, y down), the rectangle at
// which the frame is stored with its unrotated width and height, the offset
// of the trimmed picture's centre from the untrimmed box's centre (x right,
// y up: ((left - right) / 2, (bottom - top) / 2) of the trim), the untrimmed
// size, the rotation and, in format 3, the aliases, with the key names of
// the format (0: "x", "y", "width", "height", "offsetX", "offsetY",
// "originalWidth", "originalHeight"; 1 and 2: "frame", "offset",
// "sourceSize", and "rotated" in 2; 3: "textureRect", "spriteSize",
// "spriteOffset", "spriteSourceSize", "textureRotated", "aliases"). Its
// "metadata" holds "format", "size", "textureFileName" and
// "realTextureFileName" (the image's file name, beside the list).
//
// Output is deterministic: the same manifest gives the same bytes.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/image/RGBAImage.h"
#include "tools/assetgen/SheetManifest.h"

namespace assetgen {

// Where a frame is stored in its atlas: the top-left corner of the stored
// region, whose size is the frame's stored size (turned when rotated).
struct PlacedFrame {
    int x = 0;
    int y = 0;
};

struct PackedSheet {
    int width = 0;
    int height = 0;
    std::vector<PlacedFrame> placed;  // in the sheet's frame order
};

// Nothing (and *error) when the frames do not fit a kMaxSheetSide atlas.
std::optional<PackedSheet> packSheet(const Sheet& sheet, std::string* error);

// A frame's picture as stored before any rotation: its trimmed size.
platform::RGBAImage framePicture(const SheetFrame& frame);
platform::RGBAImage sheetImage(const Sheet& sheet, const PackedSheet& packed);
nlohmann::json sheetPlist(const Sheet& sheet, const PackedSheet& packed);

nlohmann::json animationPlist(const AnimationList& list);

// Cells in rows of `columns`, cell k at (k % columns, k / columns): a box of
// its colour with a 1-pixel darker border and its character centred.
platform::RGBAImage charMapImage(const CharMap& map);
nlohmann::json charMapPlist(const CharMap& map);

// A plain image of the manifest (its shape, see SheetManifest.h).
platform::RGBAImage plainImage(const PlainImage& image);

// Writes every sheet (list and image), animation list, character map (list
// and image), bitmap font and plain image under `folder`, once every sheet is packed (a sheet that
// does not fit writes nothing). Files that hold the same bytes already are
// left alone. False (and *error) on the first failure.
bool writeSheets(const SheetManifest& manifest, const std::filesystem::path& folder, std::string* error);

}  // namespace assetgen
