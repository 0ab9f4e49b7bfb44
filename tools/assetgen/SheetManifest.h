#pragma once
// The sheet manifest: the sprite sheets, animation lists and character maps
// that the application package carries, as placeholders. One JSON file
// (resources/gamedata/art/sheets.json):
//
//   {"sheets": [{"plist": "Common_Sheet.plist", "format": 2, "frames": [
//        {"name": "MainHorn", "width": 96, "height": 40},
//        {"name": "f", "width": 40, "height": 30, "trim": [6, 2, 2, 8], "rotated": true,
//         "aliases": ["g"], "color": [255, 0, 0], "label": false}, ...]}, ...],
//    "animations": [{"plist": "LoadingZ.plist", "format": 2, "spritesheets": ["Loading_AniSheet.plist"],
//        "animations": [{"name": "LoadingZ", "delayPerUnit": 0.1, "loops": 1, "restoreOriginalFrame": false,
//                        "frames": ["LoadingZ_1", {"spriteframe": "LoadingZ_2", "delayUnits": 2,
//                                                  "notification": {"step": 2}}]}]}, ...],
//    "charmaps": [{"plist": "test/Digits_CharMap.plist", "itemWidth": 26, "itemHeight": 45,
//                  "firstChar": 48, "cells": 12, "columns": 4, "colors": [[200, 40, 40], ...]}],
//    "bmfonts": [{"fnt": "test/Test_Font.fnt", "characters": "ABV", "width": 12, "height": 16,
//                 "xoffset": 1, "yoffset": 2, "xadvance": 13, "lineHeight": 20, "columns": 8,
//                 "kerning": [["A", "V", -3]]}],
//    "images": [{"png": "BlackBG.png", "width": 400, "height": 600, "color": [0, 0, 0], "shape": "fill"},
//               {"png": "ScrollBarArrowLeft.png", "width": 32, "height": 64, "shape": "arrow-left"}, ...]}
//
// Sheets: "format" is the layout of the sheet's property list (0 to 3);
// "width" and "height" the frame's untrimmed size in pixels; "trim" the
// transparent margins (left, top, right, bottom) cut away, so that only the
// rest is stored; "rotated" stores the frame a quarter turn clockwise (formats
// 2 and 3); "aliases" are other names of the frame (format 3); "color" the
// fill (red, green, blue and an optional alpha; default: a colour from the
// name); "label": false leaves the name out of the picture. "metadata": false
// (format 0 only) writes a list without its "metadata" dictionary. The image
// is the plist's name with ".png".
//
// Animation lists: "format" 1 ("delay" seconds per frame, frames by name) or
// 2 ("delayPerUnit", "loops", "restoreOriginalFrame", frames by name or as
// {"spriteframe", "delayUnits", "notification"}); every frame named must be a
// frame or an alias of a sheet of the manifest.
//
// Character maps: "cells" cells of itemWidth x itemHeight pixels, "columns"
// to a row, for the character codes from "firstChar" on; each cell is filled
// with the next of "colors" (default: a colour from the character) and shows
// its character. The image is the plist's name with ".png".
//
// Bitmap fonts: a ".fnt" description (text form) and its image (the name
// with ".png"): one glyph of "width" x "height" pixels per character of
// "characters" (printable ASCII, each once), "columns" to a row, 1 pixel
// apart, each a framed box of a colour from the character showing the
// character in the built-in font; every glyph has the same offsets and
// advance; "kerning" lists (first, second, amount) triples.
//
// Plain images: a PNG file of its own, "width" x "height" pixels, for the
// images the game loads by file name rather than as a sheet's frame. "shape"
// is "box" (default: drawn as a frame is, border, corner mark and, unless
// "label" is false, the name), "fill" (the colour alone, edge to edge) or
// "arrow-left" / "arrow-right" (a triangle of the colour pointing that way,
// framed by its darker border, on a transparent ground). "color" as for
// frames.
//
// Paths are relative: segments of letters, digits, "_" and "-" separated by
// "/", ending in ".plist". Names of frames and aliases are unique across the
// manifest.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/assetgen/Placeholder.h"

namespace assetgen {

// Largest frame side and largest sheet (and plain image) side, in pixels.
inline constexpr int kMaxFrameSide = 1024;
inline constexpr int kMaxSheetSide = 2048;

struct SheetFrame {
    std::string name;
    int width = 0;  // untrimmed size
    int height = 0;
    int trimLeft = 0, trimTop = 0, trimRight = 0, trimBottom = 0;
    bool rotated = false;
    std::vector<std::string> aliases;
    std::optional<Colour> colour;
    bool label = true;

    int storedWidth() const { return width - trimLeft - trimRight; }
    int storedHeight() const { return height - trimTop - trimBottom; }
};

struct Sheet {
    std::string plist;  // "test/Format2_Sheet.plist"
    int format = 0;
    bool metadata = true;
    std::vector<SheetFrame> frames;
};

struct AnimationFrameEntry {
    std::string spriteFrame;
    double delayUnits = 1;
    nlohmann::json notification;  // null: none
};

struct AnimationEntry {
    std::string name;
    std::vector<AnimationFrameEntry> frames;
    double delay = 0;  // "delay" of format 1, "delayPerUnit" of format 2
    int loops = 1;
    bool restoreOriginalFrame = false;
};

struct AnimationList {
    std::string plist;
    int format = 1;
    std::vector<std::string> spritesheets;
    std::vector<AnimationEntry> animations;
};

struct CharMap {
    std::string plist;
    int itemWidth = 0;
    int itemHeight = 0;
    int firstChar = 0;
    int cells = 0;
    int columns = 0;
    std::vector<Colour> colours;
};

struct KerningPair {
    char first = 0;
    char second = 0;
    int amount = 0;
};

struct BitmapFont {
    std::string fnt;  // "test/Test_Font.fnt"
    std::string characters;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
    int lineHeight = 0;
    int columns = 0;
    std::vector<KerningPair> kerning;
};

enum class ImageShape { Box, Fill, ArrowLeft, ArrowRight };

struct PlainImage {
    std::string png;  // "ScrollBarTop.png"
    int width = 0;
    int height = 0;
    std::optional<Colour> colour;
    bool label = true;
    ImageShape shape = ImageShape::Box;
};

struct SheetManifest {
    std::vector<Sheet> sheets;
    std::vector<AnimationList> animationLists;
    std::vector<CharMap> charMaps;
    std::vector<BitmapFont> bitmapFonts;
    std::vector<PlainImage> images;

    // Nothing (and *error says why) when the text is not such a manifest.
    static std::optional<SheetManifest> parse(const std::string& text, std::string* error);
    static std::optional<SheetManifest> load(const std::filesystem::path& file, std::string* error);
};

// Whether `path` is a relative package path ending in `extension` (".plist").
bool isPackagePath(const std::string& path, const std::string& extension);

// "dir/Name.plist" -> "dir/Name.png".
std::string imagePathOf(const std::string& plist);

}  // namespace assetgen
