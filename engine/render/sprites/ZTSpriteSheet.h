#pragma once
// The reading of a sprite-sheet property list into frame records, without
// textures or caches: what ZTSpriteFrameCache makes its frames from, and what
// the sheet fuzz target reads.
//
// A sheet is a dictionary with "frames" (frame name -> frame dictionary) and
// an optional "metadata" dictionary ("format": the layout number, 0 when
// missing; "textureFileName": the texture beside the sheet). All numbers are
// pixels of the texture image, rectangles measured from its top-left corner.
// Frame dictionaries by format:
//   0: "x", "y", "width", "height", "offsetX", "offsetY" (numbers),
//      "originalWidth", "originalHeight" (whole numbers; the sign is dropped);
//   1: "frame" ("{{x,y},{w,h}}"), "offset" ("{x,y}"), "sourceSize" ("{w,h}");
//   2: as 1, plus "rotated" (boolean);
//   3: "textureRect" (its origin; the size is not used), "spriteSize",
//      "spriteOffset", "spriteSourceSize", "textureRotated", "aliases" (texts).
// Values are read leniently (ZTPropertyList.h): a number may come as text.
//
// Sheets come with downloaded resources, so nothing is trusted: a sheet of
// another format than 0 to 3 gives no frames; an entry that is not a
// dictionary, or whose numbers are not finite, exceed kZTSheetMaxPixels in
// size or position, or give a negative width or height, is left out (the
// others are kept); aliases that are not texts are left out. A rectangle may
// still lie outside the texture (its size is not known here): it is drawn
// with the texture's edge texels, as GL clamps the coordinates.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math/ZTGeometry.h"

// The largest position or size a sheet may give, in pixels.
inline constexpr float kZTSheetMaxPixels = 65536.0f;

struct ZTSheetFrame {
    std::string name;
    CGRect rectInPixels;
    bool rotated = false;
    CGPoint offsetInPixels;
    CGSize originalSizeInPixels;
    std::vector<std::string> aliases;
};

struct ZTSheet {
    // The "metadata" "format" (0 when missing).
    int format = 0;
    // The "metadata" "textureFileName", or empty.
    std::string textureFileName;
    // In the dictionary's enumeration order (by name).
    std::vector<ZTSheetFrame> frames;
};

// Never throws; a value that is not a dictionary gives an empty sheet.
ZTSheet ztReadSpriteSheet(const nlohmann::json& dict);
