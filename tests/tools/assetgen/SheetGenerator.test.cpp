// The placeholder sprite sheets: the list written for each format reads back
// (through the property-list reader) to the frames of the manifest, every
// frame's pixels lie where its list says (rotated a quarter turn clockwise,
// trimmed to what is kept), animation lists, character maps and plain images
// carry what the manifest asks, the package's own manifest builds the same bytes every time
// and holds every frame the packaged game database names, and bad manifests
// are refused before anything is written.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/image/PngCodec.h"
#include "platform/plist/Plist.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/assetgen/AssetgenTools.h"

using namespace assetgentest;
using nlohmann::json;

namespace {

// One sheet for each list format, 0 to 3. A trim gives the pixels cut off at the left, top, right
// and bottom: T, 20 by 16 with [4, 2, 0, 6], keeps 16 by 8. Labels are turned off on the frames so
// that the fill colour can be read at their middle. The animations name frames from several
// sheets, one of them by the alias D1.
const char* const kSheetManifest = R"({
  "sheets": [
    {"plist": "f0/Zero_Sheet.plist", "format": 0, "metadata": false, "frames": [
      {"name": "A", "width": 10, "height": 8, "color": [200, 0, 0], "label": false},
      {"name": "T", "width": 20, "height": 16, "trim": [4, 2, 0, 6], "color": [0, 200, 0], "label": false}]},
    {"plist": "One_Sheet.plist", "format": 1, "frames": [
      {"name": "B", "width": 12, "height": 12, "color": [0, 0, 200], "label": false},
      {"name": "U", "width": 15, "height": 10, "trim": [1, 0, 0, 0], "color": [200, 200, 0], "label": false}]},
    {"plist": "Two_Sheet.plist", "format": 2, "frames": [
      {"name": "C", "width": 14, "height": 10, "color": [0, 200, 200], "label": false},
      {"name": "R", "width": 20, "height": 10, "rotated": true, "color": [200, 0, 200], "label": false},
      {"name": "RT", "width": 24, "height": 18, "trim": [2, 4, 0, 0], "rotated": true, "color": [100, 100, 100],
       "label": false}]},
    {"plist": "Three_Sheet.plist", "format": 3, "frames": [
      {"name": "D", "width": 12, "height": 12, "aliases": ["D1", "D2"], "color": [250, 120, 0], "label": false},
      {"name": "R3", "width": 16, "height": 8, "rotated": true, "aliases": ["R3a"], "color": [0, 120, 250],
       "label": false},
      {"name": "T3", "width": 20, "height": 20, "trim": [2, 3, 4, 5], "color": [120, 250, 0], "label": false}]}
  ],
  "animations": [
    {"plist": "anims/Walk.plist", "format": 1, "animations": [{"name": "Walk", "delay": 0.25, "frames": ["A", "D1"]}]},
    {"plist": "Blink.plist", "format": 2, "spritesheets": ["Two_Sheet.plist"], "animations": [
      {"name": "Blink", "delayPerUnit": 0.1, "loops": 2, "restoreOriginalFrame": true,
       "frames": ["C", {"spriteframe": "R", "delayUnits": 2, "notification": {"n": 1}}]}]}
  ],
  "charmaps": [
    {"plist": "Digits.plist", "itemWidth": 10, "itemHeight": 12, "firstChar": 48, "cells": 5, "columns": 2,
     "colors": [[200, 0, 0], [0, 200, 0]]}
  ],
  "images": [
    {"png": "Plain.png", "width": 6, "height": 40, "color": [10, 20, 30, 128], "shape": "fill"},
    {"png": "ui/Boxed.png", "width": 30, "height": 30, "color": [200, 100, 0], "label": false},
    {"png": "Left.png", "width": 20, "height": 40, "color": [0, 200, 100], "shape": "arrow-left"},
    {"png": "Right.png", "width": 20, "height": 40, "color": [0, 200, 100], "shape": "arrow-right"}
  ]
})";

struct Rgba {
    // Ints, not bytes, so that computed colours such as 255 - r fit into braces without narrowing,
    // and the stream operator prints numbers instead of characters.
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// (0, 0) is the top-left pixel, and at() points at its four bytes in the order red, green, blue,
// alpha. The coordinates have to lie inside the image.
Rgba pixelAt(const platform::RGBAImage& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return Rgba{p[0], p[1], p[2], p[3]};
}

// What a sheet's list says of one frame, whatever its format.
struct ListedFrame {
    // Width and height are those of the upright picture, also for a rotated frame, whose region in
    // the atlas has them exchanged. Doubles, because trimming an odd number of pixels gives a
    // half, like the offset 0.5 of U.
    double x = 0, y = 0, width = 0, height = 0;
    bool rotated = false;
    double offsetX = 0, offsetY = 0;
    double sourceWidth = 0, sourceHeight = 0;
    std::vector<std::string> aliases;
};

// Results go out through references because the ASSERT macros need a function that returns void. A
// failed ASSERT leaves this function only; the caller goes on.
void readRect(const json& text, double& x, double& y, double& w, double& h) {
    ASSERT_TRUE(text.is_string());
    // sscanf gives the count of numbers it could store, so less than 4 means text of another form.
    ASSERT_EQ(std::sscanf(text.get<std::string>().c_str(), "{{%lf,%lf},{%lf,%lf}}", &x, &y, &w, &h), 4) << text;
}

void readPair(const json& text, double& a, double& b) {
    ASSERT_TRUE(text.is_string());
    ASSERT_EQ(std::sscanf(text.get<std::string>().c_str(), "{%lf,%lf}", &a, &b), 2) << text;
}

// Brings the four layouts to one form. A key that is missing makes at() throw, which GoogleTest
// reports as a failure of the test.
ListedFrame listedFrame(const json& entry, int format) {
    ListedFrame f;
    double ignored = 0;
    switch (format) {
        case 0:
            f.x = entry.at("x").get<double>();
            f.y = entry.at("y").get<double>();
            f.width = entry.at("width").get<double>();
            f.height = entry.at("height").get<double>();
            f.offsetX = entry.at("offsetX").get<double>();
            f.offsetY = entry.at("offsetY").get<double>();
            // The sign of the original size is dropped, so a list may hold it negative.
            f.sourceWidth = std::abs(entry.at("originalWidth").get<int>());
            f.sourceHeight = std::abs(entry.at("originalHeight").get<int>());
            break;
        case 1:
        case 2:
            readRect(entry.at("frame"), f.x, f.y, f.width, f.height);
            readPair(entry.at("offset"), f.offsetX, f.offsetY);
            readPair(entry.at("sourceSize"), f.sourceWidth, f.sourceHeight);
            // The format is tested first, so a format-1 entry is not asked for a "rotated" key.
            f.rotated = format == 2 && entry.at("rotated").get<bool>();
            break;
        default:
            // The size in textureRect is not used here; the size comes from spriteSize.
            readRect(entry.at("textureRect"), f.x, f.y, ignored, ignored);
            readPair(entry.at("spriteSize"), f.width, f.height);
            readPair(entry.at("spriteOffset"), f.offsetX, f.offsetY);
            readPair(entry.at("spriteSourceSize"), f.sourceWidth, f.sourceHeight);
            f.rotated = entry.at("textureRotated").get<bool>();
            f.aliases = entry.at("aliases").get<std::vector<std::string>>();
            break;
    }
    return f;
}

class SheetGenerator : public ::testing::Test {
protected:
    // Writes the manifest and runs nothing: a test runs the generator itself before it calls
    // listAt or imageAt, which read from "out".
    void SetUp() override { writeText(manifest_, kSheetManifest); }

    json listAt(const std::string& relative) const { return platform::readPlistFile(tmp_.at("out/" + relative)); }

    platform::RGBAImage imageAt(const std::string& relative) const {
        platform::RGBAImage image;
        // An EXPECT, since ASSERT cannot be used in a function that returns a value; after a
        // failure the caller gets the image as the reader left it.
        EXPECT_TRUE(platform::readPNG(tmp_.at("out/" + relative), image)) << relative;
        return image;
    }

    // Declared before manifest_, whose initialiser uses it.
    TempFolder tmp_;
    std::string manifest_ = tmp_.at("sheets.json");
};

}  // namespace

TEST_F(SheetGenerator, ListsOfEveryFormatGiveTheFramesAndThePixelsAreWhereTheySay) {
    const Outcome made = generateSheets(manifest_, tmp_.at("out"));
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(made.output, "");

    struct Expected {
        const char* sheet;
        int format;
        const char* name;
        double width, height;  // stored (trimmed) size
        bool rotated;
        double offsetX, offsetY;
        double sourceWidth, sourceHeight;
        Rgba fill;
        std::vector<std::string> aliases;
    };
    // The offset is the way from the middle of the source to the middle of the kept part, with y
    // pointing up: x = (left - right) / 2, y = (bottom - top) / 2. T3 with [2, 3, 4, 5] keeps 20 -
    // 6 = 14 by 20 - 8 = 12 and gets (-1, 1); RT with [2, 4, 0, 0] gets (1, -2).
    const Expected frames[] = {
        {"f0/Zero_Sheet", 0, "A", 10, 8, false, 0, 0, 10, 8, {200, 0, 0, 255}, {}},
        {"f0/Zero_Sheet", 0, "T", 16, 8, false, 2, 2, 20, 16, {0, 200, 0, 255}, {}},
        {"One_Sheet", 1, "B", 12, 12, false, 0, 0, 12, 12, {0, 0, 200, 255}, {}},
        {"One_Sheet", 1, "U", 14, 10, false, 0.5, 0, 15, 10, {200, 200, 0, 255}, {}},
        {"Two_Sheet", 2, "C", 14, 10, false, 0, 0, 14, 10, {0, 200, 200, 255}, {}},
        {"Two_Sheet", 2, "R", 20, 10, true, 0, 0, 20, 10, {200, 0, 200, 255}, {}},
        {"Two_Sheet", 2, "RT", 22, 14, true, 1, -2, 24, 18, {100, 100, 100, 255}, {}},
        {"Three_Sheet", 3, "D", 12, 12, false, 0, 0, 12, 12, {250, 120, 0, 255}, {"D1", "D2"}},
        {"Three_Sheet", 3, "R3", 16, 8, true, 0, 0, 16, 8, {0, 120, 250, 255}, {"R3a"}},
        {"Three_Sheet", 3, "T3", 14, 12, false, -1, 1, 20, 20, {120, 250, 0, 255}, {}},
    };

    std::map<std::string, std::vector<std::pair<int, int>>> usedPixels;  // per sheet: every stored pixel
    for (const Expected& e : frames) {
        // Adds the sheet and the frame to failure messages from the loop body, which would
        // otherwise not tell the ten frames apart.
        SCOPED_TRACE(std::string(e.sheet) + " " + e.name);
        const json list = listAt(std::string(e.sheet) + ".plist");
        ASSERT_TRUE(list.is_object());
        const platform::RGBAImage image = imageAt(std::string(e.sheet) + ".png");
        ASSERT_TRUE(image.isValid());
        if (e.format == 0) {
            EXPECT_FALSE(list.contains("metadata")) << "read as format 0, texture beside the list";
        } else {
            const json& metadata = list.at("metadata");
            EXPECT_EQ(metadata.at("format"), e.format);
            const std::string png = std::filesystem::path(e.sheet).filename().string() + ".png";
            EXPECT_EQ(metadata.at("textureFileName"), png);
            EXPECT_EQ(metadata.at("realTextureFileName"), png);
            EXPECT_EQ(metadata.at("size"),
                      "{" + std::to_string(image.width) + "," + std::to_string(image.height) + "}");
        }
        ASSERT_TRUE(list.at("frames").contains(e.name));
        const ListedFrame f = listedFrame(list.at("frames").at(e.name), e.format);
        EXPECT_EQ(f.width, e.width);
        EXPECT_EQ(f.height, e.height);
        EXPECT_EQ(f.rotated, e.rotated);
        EXPECT_EQ(f.offsetX, e.offsetX);
        EXPECT_EQ(f.offsetY, e.offsetY);
        EXPECT_EQ(f.sourceWidth, e.sourceWidth);
        EXPECT_EQ(f.sourceHeight, e.sourceHeight);
        EXPECT_EQ(f.aliases, e.aliases);

        // The stored region: the picture's size, turned when rotated.
        const int x = int(f.x), y = int(f.y), w = int(e.width), h = int(e.height);
        // A quarter turn exchanges the sides: R, 20 by 10, fills a region 10 wide and 20 high.
        const int regionWidth = e.rotated ? h : w, regionHeight = e.rotated ? w : h;
        // The region keeps one pixel free on all sides. The reads around it below depend on this:
        // x - 1 and x + regionWidth have to be columns of the image, hence the + 1 against the
        // width.
        ASSERT_GE(x, 1);
        ASSERT_GE(y, 1);
        ASSERT_LE(x + regionWidth + 1, image.width);
        ASSERT_LE(y + regionHeight + 1, image.height);
        // Collects the region's pixels for the overlap check after the loop, where the frames of
        // one sheet are compared together.
        for (int py = y; py < y + regionHeight; ++py) {
            for (int px = x; px < x + regionWidth; ++px) usedPixels[e.sheet].emplace_back(px, py);
        }
        // Picture pixel (u, v), v down from its top row, in the atlas.
        const auto picture = [&](int u, int v) {
            // Turned clockwise, the picture's left column becomes the region's top row. For R (w =
            // 20, h = 10) the top-left corner (0, 0) is at (x + 9, y), the top-right (19, 0) at (x
            // + 9, y + 19) and the bottom-left (0, 9) at (x, y).
            return e.rotated ? pixelAt(image, x + h - 1 - v, y + u) : pixelAt(image, x + u, y + v);
        };
        // Border and mark follow from the fill: A with (200, 0, 0) has the border (100, 0, 0),
        // halves rounded down, and the mark (55, 255, 255).
        const Rgba border{e.fill.r / 2, e.fill.g / 2, e.fill.b / 2, 255};
        const Rgba mark{255 - e.fill.r, 255 - e.fill.g, 255 - e.fill.b, 255};
        EXPECT_EQ(picture(0, 0), border);
        EXPECT_EQ(picture(w - 1, 0), border);
        EXPECT_EQ(picture(0, h - 1), border);
        EXPECT_EQ(picture(w - 1, h - 1), border);
        // Border and fill look the same after a half turn or a flip; the mark sits in one corner
        // and gives a wrong turn away.
        EXPECT_EQ(picture(1, 1), mark) << "the mark shows the picture's top-left corner";
        EXPECT_EQ(picture(w / 2, h / 2), e.fill);
        // The corner across from the mark: its inner pixel is plain fill, so the border is one
        // pixel wide there.
        EXPECT_EQ(picture(w - 2, h - 2), e.fill);
        // Around the region: the atlas's transparent background.
        EXPECT_EQ(pixelAt(image, x - 1, y - 1).a, 0);
        EXPECT_EQ(pixelAt(image, x + regionWidth, y + regionHeight).a, 0);
    }
    for (const auto& [sheet, pixels] : usedPixels) {
        // The set drops repeated coordinates, so it is smaller than the list as soon as two frames
        // share a pixel.
        const std::set<std::pair<int, int>> distinct(pixels.begin(), pixels.end());
        EXPECT_EQ(distinct.size(), pixels.size()) << sheet << ": frames overlap";
    }
}

TEST_F(SheetGenerator, AnimationListsAndCharacterMapsCarryTheManifest) {
    ASSERT_EQ(generateSheets(manifest_, tmp_.at("out")).status, 0);

    EXPECT_EQ(listAt("anims/Walk.plist"),
              json::parse(R"({"animations": {"Walk": {"delay": 0.25, "frames": ["A", "D1"]}}})"))
        << "a format-1 list without sheets has no properties";
    const json blink = listAt("Blink.plist");
    // The plain name "C" comes out in the long form of format 2, with delayUnits 1.0 filled in; R
    // keeps its own 2 and its notification.
    EXPECT_EQ(blink, json::parse(R"({
        "animations": {"Blink": {"delayPerUnit": 0.1, "loops": 2, "restoreOriginalFrame": true, "frames": [
            {"spriteframe": "C", "delayUnits": 1.0},
            {"spriteframe": "R", "delayUnits": 2.0, "notification": {"n": 1}}]}},
        "properties": {"format": 2, "spritesheets": ["Two_Sheet.plist"]}})"));
    // JSON equality takes 2 and 2.0 as equal, so the comparison above cannot tell integers from
    // reals in the list; the types are checked apart.
    EXPECT_TRUE(blink["animations"]["Blink"]["loops"].is_number_integer());
    EXPECT_TRUE(blink["animations"]["Blink"]["frames"][0]["delayUnits"].is_number_float());

    EXPECT_EQ(listAt("Digits.plist"), json::parse(R"({"version": 1, "textureFilename": "Digits.png",
                                                      "itemWidth": 10, "itemHeight": 12, "firstChar": 48})"));
    const platform::RGBAImage digits = imageAt("Digits.png");
    // Five cells in two columns need three rows: 2 * 10 by 3 * 12 pixels.
    ASSERT_EQ(digits.width, 20);
    ASSERT_EQ(digits.height, 36);
    const Rgba colours[] = {{200, 0, 0, 255}, {0, 200, 0, 255}};
    for (int k = 0; k < 5; ++k) {
        // Cells run left to right, then down: cell 3 starts at (10, 12), cell 4 at (0, 24) with
        // the first colour again.
        const int x = (k % 2) * 10, y = (k / 2) * 12;
        const Rgba fill = colours[k % 2];
        // Both inner corners show the fill; unlike a sheet's frame, a cell has no mark at (1, 1).
        EXPECT_EQ(pixelAt(digits, x + 1, y + 1), fill) << "cell " << k;
        EXPECT_EQ(pixelAt(digits, x + 8, y + 10), fill) << "cell " << k;
        EXPECT_EQ(pixelAt(digits, x, y), (Rgba{fill.r / 2, fill.g / 2, fill.b / 2, 255})) << "cell " << k;
        // The character is drawn across the middle of its cell.
        std::set<std::tuple<int, int, int>> seen;
        // Reads one column inside the border, rows 1 to 10. A blank cell would show the fill
        // alone, so a second colour has to come from the character.
        for (int py = y + 1; py < y + 11; ++py) {
            const Rgba c = pixelAt(digits, x + 4, py);
            seen.insert({c.r, c.g, c.b});
        }
        EXPECT_GE(seen.size(), 2u) << "cell " << k;
    }
    // (15, 30) lies where a cell 5 would be, which would start at (10, 24): the right half of the
    // last row stays transparent.
    EXPECT_EQ(pixelAt(digits, 15, 30).a, 0) << "no sixth cell";
}

TEST_F(SheetGenerator, PlainImagesHaveTheirSizeAndShape) {
    const Outcome r = generateSheets(manifest_, tmp_.at("out"));
    ASSERT_EQ(r.status, 0) << r.output;
    struct Probe {
        const char* png;
        int x, y;
        Rgba expected;
    };
    // The colours come by the same halves and complements as for sheet frames: (200, 100, 0) gives
    // the border (100, 50, 0) and the mark (55, 155, 255). The arrows are 40 high, so the point is
    // sought at row 19. The bottom-left pixel (0, 39) tells the directions apart: transparent for
    // the left arrow, the end of the base for the right one.
    const Probe probes[] = {
        // Filled edge to edge, alpha kept.
        {"Plain.png", 0, 0, {10, 20, 30, 128}},
        {"Plain.png", 5, 39, {10, 20, 30, 128}},
        // A framed box: darker border (2 pixels), the colour inside, the mark in the top-left corner.
        {"ui/Boxed.png", 0, 15, {100, 50, 0, 255}},
        {"ui/Boxed.png", 1, 15, {100, 50, 0, 255}},
        {"ui/Boxed.png", 15, 15, {200, 100, 0, 255}},
        {"ui/Boxed.png", 3, 3, {55, 155, 255, 255}},
        // Arrows: the point on one side at mid-height, the base on the other, transparent corners.
        {"Left.png", 0, 19, {0, 100, 50, 255}},
        {"Left.png", 10, 20, {0, 200, 100, 255}},
        {"Left.png", 19, 20, {0, 100, 50, 255}},
        {"Left.png", 1, 1, {0, 0, 0, 0}},
        {"Left.png", 0, 39, {0, 0, 0, 0}},
        {"Right.png", 19, 19, {0, 100, 50, 255}},
        {"Right.png", 18, 1, {0, 0, 0, 0}},
        {"Right.png", 10, 20, {0, 200, 100, 255}},
        {"Right.png", 0, 39, {0, 100, 50, 255}},
    };
    std::map<std::string, platform::RGBAImage> images;
    for (const Probe& probe : probes) {
        // Reads a PNG once, at its first probe.
        if (!images.count(probe.png)) images[probe.png] = imageAt(probe.png);
        EXPECT_EQ(pixelAt(images[probe.png], probe.x, probe.y), probe.expected)
            << probe.png << " at " << probe.x << "," << probe.y;
    }
    // The sizes come from the map filled by the probes; a name without a probe would find an empty
    // image here, since [] would create it.
    const std::pair<const char*, std::pair<int, int>> sizes[] = {
        {"Plain.png", {6, 40}}, {"ui/Boxed.png", {30, 30}}, {"Left.png", {20, 40}}, {"Right.png", {20, 40}}};
    for (const auto& [png, size] : sizes) {
        EXPECT_EQ(images[png].width, size.first) << png;
        EXPECT_EQ(images[png].height, size.second) << png;
    }
}

TEST_F(SheetGenerator, ThePackagesManifestBuildsTheSameBytesEveryTime) {
    ASSERT_EQ(generateSheets(ZT_SHEET_MANIFEST, tmp_.at("a")).status, 0);
    const Outcome second = generateSheets(ZT_SHEET_MANIFEST, tmp_.at("b"));
    ASSERT_EQ(second.status, 0) << second.output;
    std::map<std::string, std::string> a, b;
    for (const auto& [folder, files] : {std::pair{tmp_.at("a"), &a}, std::pair{tmp_.at("b"), &b}}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            // Both the relative path and the bytes go into the maps, so a file found in one run
            // only fails the comparison too.
            if (entry.is_regular_file()) (*files)[std::filesystem::relative(entry.path(), folder)] = readBytes(entry);
        }
    }
    EXPECT_EQ(a, b);

    // The game's sheets and animations.
    const json common = platform::readPlistFile(tmp_.at("a/Common_Sheet.plist"));
    ASSERT_TRUE(common.is_object());
    EXPECT_TRUE(common["frames"].contains("MainHorn"));
    EXPECT_TRUE(common["frames"].contains("XianYuan"));
    EXPECT_TRUE(a.count("Common_Sheet.png"));
    const json sheet = platform::readPlistFile(tmp_.at("a/Loading_AniSheet.plist"));
    // An animation shares its name with its list file, so one string serves for the path and for
    // the key below.
    for (const char* animation : {"LoadingZ", "LoadingS"}) {
        const json list = platform::readPlistFile(tmp_.at("a/" + std::string(animation) + ".plist"));
        ASSERT_TRUE(list.is_object()) << animation;
        EXPECT_EQ(list["properties"]["spritesheets"], json::array({"Loading_AniSheet.plist"}));
        const json& frames = list["animations"][animation]["frames"];
        ASSERT_GE(frames.size(), 2u) << animation;
        for (const json& frame : frames) {
            // A frame is a plain name or, in the longer form, a dictionary with the name under
            // "spriteframe"; both are taken.
            const std::string name = frame.is_string() ? frame.get<std::string>() : frame["spriteframe"].get<std::string>();
            EXPECT_TRUE(sheet["frames"].contains(name)) << animation << " " << name;
        }
    }

    // The name is written on a game frame: it has more colours than box, border and mark.
    double x, y, w, h;
    // The rectangle is scanned as it is listed, w wide and h high, which fits a frame that is not
    // rotated.
    readRect(common["frames"]["MainHorn"]["frame"], x, y, w, h);
    platform::RGBAImage image;
    ASSERT_TRUE(platform::readPNG(tmp_.at("a/Common_Sheet.png"), image));
    std::set<std::tuple<int, int, int>> colours;
    for (int py = int(y); py < int(y + h); ++py) {
        for (int px = int(x); px < int(x + w); ++px) {
            const Rgba c = pixelAt(image, px, py);
            colours.insert({c.r, c.g, c.b});
        }
    }
    // Exactly four: fill, border, mark and one for the letters, so the text has no blended edges.
    // Alpha is not part of the counted colour.
    EXPECT_EQ(colours.size(), 4u);

    // The list scroller's plain images; the track and the bar's middle are tall enough for a 4-inch screen.
    for (const char* png : {"BlackBG.png", "ScrollBarBackground.png", "ScrollBarCenter.png", "ScrollBarTop.png",
                            "ScrollBarBottom.png", "ScrollBarArrowLeft.png", "ScrollBarArrowLeftOn.png",
                            "ScrollBarArrowRight.png", "ScrollBarArrowRightOn.png"}) {
        EXPECT_TRUE(a.count(png)) << png;
    }
    for (const char* png : {"ScrollBarBackground.png", "ScrollBarCenter.png"}) {
        ASSERT_TRUE(platform::readPNG(tmp_.at("a/" + std::string(png)), image)) << png;
        EXPECT_GE(image.height, 1136) << png;
    }
}

// Every sprite frame the packaged game database names is a frame of the
// package's sheets: a name that no sheet holds draws an empty sprite wherever
// a screen shows it. The columns that name frames: the card, treasure,
// formation, skill and item art frames and backgrounds, the class icons, the
// goods' icons, the adventure entries' buttons, and the icons of the tasks
// and ladder rewards that are no card (a card's icon is its id).
TEST(PackagedSheets, EveryFrameTheGameDatabaseNamesIsAFrameOfTheManifest) {
    std::ifstream in(ZT_SHEET_MANIFEST);
    const json manifest = json::parse(in, nullptr, false);
    ASSERT_TRUE(manifest.is_object());
    std::set<std::string> frames;
    for (const json& sheet : manifest["sheets"]) {
        for (const json& frame : sheet["frames"]) {
            // Aliases go into the same set as names, so the database may name a frame by either.
            frames.insert(frame["name"].get<std::string>());
            for (const json& alias : frame.value("aliases", json::array())) frames.insert(alias.get<std::string>());
        }
    }

    std::string sql;
    // Adds a SELECT for each column to one statement joined by UNION, which also drops repeats, so
    // a name used in many tables is printed once. The first SELECT finds the string empty and gets
    // no UNION in front. The where text begins with a blank, as it follows the table name
    // directly.
    const auto columns = [&sql](const char* table, std::initializer_list<const char*> names, const char* where = "") {
        for (const char* name : names) {
            sql += std::string(sql.empty() ? "" : " UNION ") + "SELECT DISTINCT " + name + " FROM " + table + where;
        }
    };
    columns("t_card", {"f_icard_frame", "f_icard_bg", "f_scard_frame", "f_scard_bg", "f_mcard_frame", "f_mcard_bg",
                       "f_bcard_frame", "f_bcard_bg", "f_job_img"});
    for (const char* table : {"t_weapon", "t_zhenfa", "t_skill"}) {
        columns(table, {"f_small_frame", "f_small_bg", "f_middle_frame", "f_middle_bg", "f_big_frame", "f_big_bg"});
    }
    for (const char* table : {"t_weapon_album", "t_zhenfa_album"}) columns(table, {"f_scard_frame", "f_scard_bg"});
    columns("t_items", {"f_img", "f_img_frame", "f_img_bg"});
    columns("t_goods", {"f_img"});
    columns("t_adventure", {"f_menu_off", "f_menu_on"});
    columns("t_task", {"f_img"}, " WHERE f_award_type <> 2");
    columns("t_pvp_score_reward", {"f_img"}, " WHERE f_img_type <> 1");
    TempFolder tmp;
    const Outcome named =
        sqlcipherQuery(tmp, std::filesystem::path(ZT_RESOURCES_DIR) / "kwomb.db", settingsKey(), sql + ";");
    // Without this check the error text of a failed query could be taken for frame names.
    ASSERT_EQ(named.status, 0) << named.output;

    std::istringstream lines(named.output);
    int checked = 0;
    for (std::string name; std::getline(lines, name);) {
        if (name.empty()) continue;  // a column left empty names nothing
        ++checked;
        // An EXPECT, so that one run reports the missing names together.
        EXPECT_TRUE(frames.count(name)) << "the game database names the frame \"" << name << "\", which no sheet holds";
    }
    // Guards against a query that gives little or nothing: the loop above would then pass without
    // having checked much.
    EXPECT_GT(checked, 100);
}

TEST_F(SheetGenerator, RefusesBadManifests) {
    const auto withSheet = [](const std::string& sheet) { return R"({"sheets": [)" + sheet + "]}"; };
    // The extra text starts with its own comma because it follows the height.
    const auto frame = [](const std::string& extra) {
        return R"({"name": "a", "width": 10, "height": 10)" + extra + "}";
    };
    const auto sheetOf = [](int format, const std::string& frames, const std::string& plist = "S.plist") {
        return R"({"plist": ")" + plist + R"(", "format": )" + std::to_string(format) + R"(, "frames": [)" + frames +
               "]}";
    };
    // Accepted by itself, as the end of the test shows, so in the cases that add something to it
    // the refusal comes from the addition.
    const std::string good = sheetOf(2, frame(""));
    // The less plain ones: trim [5, 0, 5, 0] takes all 10 pixels of the width; aliases are refused
    // in format 2 and rotation in format 1; an alias may not repeat its own frame's name; a
    // character map of 10 cells from 250 would run to 259; two lists, or a sheet's texture and a
    // plain image, may not share a file.
    const std::string bad[] = {
        "not json",
        "{}",
        withSheet(sheetOf(4, frame(""))),
        withSheet(sheetOf(1, frame(R"(, "rotated": true)"))),
        withSheet(sheetOf(2, frame(R"(, "aliases": ["b"])"))),
        withSheet(sheetOf(2, frame(R"(, "trim": [5, 0, 5, 0])"))),
        withSheet(sheetOf(2, frame(R"(, "trim": [1, 1])"))),
        withSheet(sheetOf(2, frame(R"(, "color": [300, 0, 0])"))),
        withSheet(sheetOf(2, R"({"name": "a", "width": 0, "height": 10})")),
        withSheet(sheetOf(2, R"({"name": "a b", "width": 4, "height": 10})")),
        withSheet(sheetOf(2, frame("") + "," + frame(""))),
        withSheet(sheetOf(3, frame(R"(, "aliases": ["a"])"))),
        withSheet(sheetOf(2, "")),
        withSheet(sheetOf(2, frame(""), "../S.plist")),
        withSheet(sheetOf(2, frame(""), "/tmp/S.plist")),
        withSheet(sheetOf(2, frame(""), "S.png")),
        withSheet(good + "," + sheetOf(2, R"({"name": "b", "width": 4, "height": 4})")),
        withSheet(R"({"plist": "S.plist", "format": 2, "metadata": false, "frames": [)" + frame("") + "]}"),
        // Fits no sheet; the good sheet before it is not written either.
        withSheet(good + "," + sheetOf(2, R"({"name": "b1", "width": 1024, "height": 1024}, {"name": "b2",
                     "width": 1024, "height": 1024}, {"name": "b3", "width": 1024, "height": 1024}, {"name": "b4",
                     "width": 1024, "height": 1024}, {"name": "b5", "width": 1024, "height": 1024})", "Big.plist")),
        R"({"sheets": [)" + good + R"(], "animations": [{"plist": "A.plist", "format": 1, "animations": [
            {"name": "A", "delay": 0.1, "frames": ["missing"]}]}]})",
        R"({"sheets": [)" + good + R"(], "animations": [{"plist": "A.plist", "format": 3, "animations": []}]})",
        R"({"sheets": [)" + good + R"(], "animations": [{"plist": "A.plist", "format": 1, "animations": [
            {"name": "A", "delay": 0.1, "frames": [{"spriteframe": "a"}]}]}]})",
        R"({"sheets": [)" + good + R"(], "animations": [{"plist": "S.plist", "format": 1, "animations": []}]})",
        R"({"sheets": [)" + good + R"(], "charmaps": [{"plist": "C.plist", "itemWidth": 10, "itemHeight": 10,
            "firstChar": 250, "cells": 10, "columns": 5}]})",
        R"({"sheets": [)" + good + R"(], "images": [{"png": "I.png", "width": 4, "height": 4, "shape": "star"}]})",
        R"({"sheets": [)" + good + R"(], "images": [{"png": "I.jpg", "width": 4, "height": 4}]})",
        R"({"sheets": [)" + good + R"(], "images": [{"png": "../I.png", "width": 4, "height": 4}]})",
        R"({"sheets": [)" + good + R"(], "images": [{"png": "I.png", "width": 4, "height": 4000}]})",
        R"({"sheets": [)" + good + R"(], "images": [{"png": "I.png", "width": 4}]})",
        R"({"sheets": [)" + good + R"(], "images": {"png": "I.png", "width": 4, "height": 4}})",
        // The sheet's own image.
        R"({"sheets": [)" + good + R"(], "images": [{"png": "S.png", "width": 4, "height": 4}]})",
    };
    for (const std::string& text : bad) {
        writeText(manifest_, text);
        const Outcome r = generateSheets(manifest_, tmp_.at("out"));
        EXPECT_EQ(r.status, 1) << text << "\n" << r.output;
        // rfind with position 0 tests the start alone: the message has to begin with the tool's
        // name.
        EXPECT_EQ(r.output.rfind("kwomb-assetgen: ", 0), 0u) << r.output;
        // The folder is shared by all cases, so it must not appear in any of them, not even for a
        // fault found late, like frames that do not fit.
        EXPECT_FALSE(std::filesystem::exists(tmp_.at("out"))) << text;
    }
    writeText(manifest_, withSheet(good));
    EXPECT_EQ(generateSheets(manifest_, tmp_.at("out")).status, 0);
    // The manifest is good here; the missing --out alone gives the usage status 2.
    const Outcome usage = runCommand(shellQuoted(ZT_ASSETGEN_PATH) + " sheets --manifest " + shellQuoted(manifest_));
    EXPECT_EQ(usage.status, 2) << usage.output;
}
