/*
 * Turns a manifest into placeholder atlases, animation lists, character maps, bitmap fonts and
 * single pictures on disk. For a sheet, packSheet first fixes the size and the place of each
 * frame; sheetImage and sheetPlist then both read that one result, so pixels and coordinates
 * agree. Frames are matched to places by their index in the sheet, so the two must not be
 * reordered separately. The other kinds are each built by pure functions from their manifest
 * entry. writeSheets drives it all, and writePng and writeList pass the bytes on to
 * writeFileIfChanged.
 */
#include "tools/assetgen/SheetGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

#include <fmt/format.h>

#include "platform/image/PngCodec.h"
#include "platform/plist/Plist.h"
#include "tools/assetgen/GeneratorFiles.h"
#include "tools/assetgen/Placeholder.h"

namespace assetgen {

namespace {

using nlohmann::json;

// Transparent pixels kept at the sheet's edges and between neighbouring frames, so that texture
// filtering at the rim of one frame does not mix in the next.
constexpr int kPadding = 2;

// A value that is already a power of two is kept, 70 becomes 128, and anything up to 1 gives 1.
int powerOfTwoAtLeast(int value) {
    int result = 1;
    while (result < value) result *= 2;
    return result;
}

// Width and height of the region a frame takes in the atlas.
int slotWidth(const SheetFrame& frame) { return frame.rotated ? frame.storedHeight() : frame.storedWidth(); }
// A rotated frame stored as 40 by 10 takes a slot 10 wide and 40 high. Packing must use the slot
// sizes, while the property list gives the unrotated ones.
int slotHeight(const SheetFrame& frame) { return frame.rotated ? frame.storedWidth() : frame.storedHeight(); }

// Shelves of width `width`: the frames in `order` placed left to right, a new
// shelf below when a row is full. Answers the height used.
int placeOnShelves(const Sheet& sheet, const std::vector<std::size_t>& order, int width,
                   std::vector<PlacedFrame>& placed) {
    // With width 64 and slots 30, 25 and 10 wide, the first two start at x = 2 and x = 34; the
    // third would need 61 + 10 + 2 = 73, so it opens a new shelf. If the first shelf is 20 high,
    // that one starts at y = 2 + 20 + 2 = 24. The width must hold the widest slot plus padding on
    // both sides, since a fresh shelf is not checked again.
    int x = kPadding, y = kPadding, shelf = 0;
    for (std::size_t index : order) {
        const SheetFrame& frame = sheet.frames[index];
        if (x + slotWidth(frame) + kPadding > width) {
            y += shelf + kPadding;
            x = kPadding;
            shelf = 0;
        }
        // Stored under the frame's index in the sheet, not its turn in `order`, so that callers
        // can pair frames and places directly.
        placed[index] = PlacedFrame{x, y};
        x += slotWidth(frame) + kPadding;
        shelf = std::max(shelf, slotHeight(frame));
    }
    return y + shelf + kPadding;
}

// A number of pixels that may be half a pixel: twice the value given.
json halfPixels(int twice) {
    // Even values stay integers and only odd ones become reals: 6 gives 3, 5 gives 2.5.
    if (twice % 2 == 0) return twice / 2;
    return twice / 2.0;
}

// The sign is put on at the end because integer division would lose it: -1 halves to 0, yet the
// text has to be "-0.5".
std::string halfPixelsText(int twice) {
    std::string text = std::to_string(std::abs(twice) / 2);
    if (twice % 2 != 0) text += ".5";
    return twice < 0 ? "-" + text : text;
}

// The "{x,y}" texts of the property lists are formatted with fmt rather than added up:
// g++ 12 at -O3 wrongly reports `"{" + std::string&&` as a copy past the largest
// object (-Wstringop-overflow), which breaks a Release build.
std::string sizeText(int width, int height) { return fmt::format("{{{},{}}}", width, height); }
std::string rectText(int x, int y, int width, int height) {
    return fmt::format("{{{},{}}}", sizeText(x, y), sizeText(width, height));
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Builds one frame's entry in the key style of the sheet's format: plain numbers for 0, braced
// texts for 1 and 2, longer key names for the rest. The rectangle's width and height are those
// before rotation even when the frame lies turned in the atlas, so a reader must swap them itself.
json framePlist(const SheetFrame& frame, const PlacedFrame& place, int format) {
    const int w = frame.storedWidth(), h = frame.storedHeight();
    // Trimming moves the centre of what is left by half the difference of the two sides. With 3
    // pixels cut on the left and none on the right the centre moves 1.5 to the right, kept here as
    // 3 to stay in integers. The vertical offset counts upwards, so cutting at the bottom makes it
    // positive.
    const int offsetX2 = frame.trimLeft - frame.trimRight;  // twice the offset
    const int offsetY2 = frame.trimBottom - frame.trimTop;
    const std::string offset = fmt::format("{{{},{}}}", halfPixelsText(offsetX2), halfPixelsText(offsetY2));
    switch (format) {
        case 0:
            return json{{"x", place.x},
                        {"y", place.y},
                        {"width", w},
                        {"height", h},
                        {"offsetX", halfPixels(offsetX2)},
                        {"offsetY", halfPixels(offsetY2)},
                        {"originalWidth", frame.width},
                        {"originalHeight", frame.height}};
        case 1:
        case 2: {
            json entry = {{"frame", rectText(place.x, place.y, w, h)},
                          {"offset", offset},
                          {"sourceSize", sizeText(frame.width, frame.height)}};
            if (format == 2) entry["rotated"] = frame.rotated;
            return entry;
        }
        default:
            return json{{"textureRect", rectText(place.x, place.y, w, h)},
                        {"spriteSize", sizeText(w, h)},
                        {"spriteOffset", offset},
                        {"spriteSourceSize", sizeText(frame.width, frame.height)},
                        {"textureRotated", frame.rotated},
                        {"aliases", frame.aliases}};
    }
}

// Copies the picture into the atlas at (x, y), turned a quarter turn
// clockwise when `rotated`: picture pixel (u, v) goes to (x + h - 1 - v, y + u).
void blit(platform::RGBAImage& atlas, const platform::RGBAImage& picture, int x, int y, bool rotated) {
    // A picture 3 wide and 2 high, rotated to (10, 10), fills 2 columns and 3 rows: its pixel (0,
    // 0) goes to (11, 10) and its pixel (2, 1) to (10, 12). Unlike fillRect this does not clip, so
    // the whole slot has to lie inside the atlas.
    for (int v = 0; v < picture.height; ++v) {
        for (int u = 0; u < picture.width; ++u) {
            const int ax = rotated ? x + picture.height - 1 - v : x + u;
            const int ay = rotated ? y + u : y + v;
            std::copy_n(picture.at(u, v), 4, atlas.at(ax, ay));
        }
    }
}

bool writePng(const platform::RGBAImage& image, const std::filesystem::path& file, std::string* error) {
    std::vector<std::uint8_t> png;
    if (!platform::encodePNG(image, png, error)) return false;
    return writeFileIfChanged(file, png, error);
}

bool writeList(const json& value, const std::filesystem::path& file, std::string* error) {
    const std::vector<std::uint8_t> xml = platform::writePlist(value, platform::PlistFormat::XML);
    // An empty result is taken as failure, and the message is made here because writePlist is
    // given no error string.
    if (xml.empty()) {
        if (error) *error = file.string() + ": the property list has no XML form";
        return false;
    }
    return writeFileIfChanged(file, xml, error);
}

}  // namespace

// Tries several sheet widths with the same frame order and keeps the best layout. Fails when no
// width up to kMaxSheetSide gives a height within that limit too; a frame wider than the limit
// means the loop does not run at all.
std::optional<PackedSheet> packSheet(const Sheet& sheet, std::string* error) {
    std::vector<std::size_t> order(sheet.frames.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first, so the first frame of a shelf sets its height and little is wasted under the
    // others. The sort is stable so that frames of equal height keep the manifest's order and the
    // layout comes out the same on every run.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return slotHeight(sheet.frames[a]) > slotHeight(sheet.frames[b]);
    });
    int widest = 0;
    for (const SheetFrame& frame : sheet.frames) widest = std::max(widest, slotWidth(frame));

    // Each power-of-two width from the narrowest that takes the widest frame:
    // the sheet of the fewest pixels wins (the squarer one of two as large),
    // since every texture is drawn, decoded and uploaded whole.
    PackedSheet packed;
    std::vector<PlacedFrame> placed(sheet.frames.size());
    // A widest slot of 100 needs 104 with padding, so the search starts at 128; narrow sheets
    // start at 64.
    for (int width = std::max(64, powerOfTwoAtLeast(widest + 2 * kPadding)); width <= kMaxSheetSide; width *= 2) {
        const int height = powerOfTwoAtLeast(placeOnShelves(sheet, order, width, placed));
        if (height > kMaxSheetSide) continue;
        const long long area = static_cast<long long>(width) * height;
        const long long best = static_cast<long long>(packed.width) * packed.height;
        // A packed width of 0 means that no layout has been accepted yet. On equal areas 256 by
        // 256 beats 64 by 1024, while 256 by 128 does not replace 128 by 256, because the longer
        // side is no shorter.
        if (packed.width == 0 || area < best ||
            (area == best && std::max(width, height) < std::max(packed.width, packed.height))) {
            packed.width = width;
            packed.height = height;
            // `placed` is scratch space that the next width overwrites, so the winning layout has
            // to be copied out.
            packed.placed = placed;
        }
    }
    if (packed.width != 0) return packed;
    if (error) *error = sheet.plist + ": the frames do not fit a " + std::to_string(kMaxSheetSide) + " pixel sheet";
    return std::nullopt;
}

// Draws the stored part of a frame, always upright; the quarter turn is left to blit. The order
// matters: box, corner mark, then the label over both.
platform::RGBAImage framePicture(const SheetFrame& frame) {
    const int w = frame.storedWidth(), h = frame.storedHeight();
    platform::RGBAImage picture(w, h);
    const Colour fill = frame.colour.value_or(placeholderColour(frame.name));
    const int shorter = std::min(w, h);
    // From 24 pixels on the shorter side the border is 2, from 3 it is 1, and below that it is
    // left out so that some of the fill still shows.
    const int border = shorter >= 24 ? 2 : shorter >= 3 ? 1 : 0;
    drawFramedBox(picture, 0, 0, w, h, fill, border);
    // The mark sits in the top left corner only, which makes a turned or mirrored frame visible. A
    // 40 by 30 picture gets a border of 2 and a mark of 30 / 5 = 6 pixels; the mark is skipped
    // where it would run over the border.
    const int mark = std::max(1, shorter / 5);
    if (w >= 2 * border + mark && h >= 2 * border + mark) fillRect(picture, border, border, mark, mark, inverted(fill));
    if (frame.label) drawLabel(picture, border, border, w - 2 * border, h - 2 * border, frame.name, textColourOn(fill));
    return picture;
}

// A box is drawn by way of a temporary frame, so it looks just like a sheet frame, and its label
// is the text of the image's path. Arrows leave the switch and are drawn row by row below it.
platform::RGBAImage plainImage(const PlainImage& image) {
    const Colour fill = image.colour.value_or(placeholderColour(image.png));
    switch (image.shape) {
        case ImageShape::Box: {
            SheetFrame frame;
            frame.name = image.png;
            frame.width = image.width;
            frame.height = image.height;
            frame.colour = fill;
            frame.label = image.label;
            return framePicture(frame);
        }
        case ImageShape::Fill: {
            platform::RGBAImage picture(image.width, image.height);
            fillRect(picture, 0, 0, image.width, image.height, fill);
            return picture;
        }
        case ImageShape::ArrowLeft:
        case ImageShape::ArrowRight:
            break;
    }
    // A triangle: its point at the middle of one side, its base the other
    // side; rows of the darker colour at its edges.
    platform::RGBAImage picture(image.width, image.height);  // transparent
    const Colour edge = darker(fill);
    const double half = image.height / 2.0;
    for (int y = 0; y < image.height; ++y) {
        // Measured from the middle of each pixel row, which keeps the triangle symmetric. At
        // height 4 and width 20 the four rows get 0.75, 0.25, 0.25 and 0.75, and so lengths of 5,
        // 15, 15 and 5.
        const double fromMiddle = std::abs(y + 0.5 - half) / half;  // 0 in the middle, 1 at the edges
        const int length = static_cast<int>(image.width * (1.0 - fromMiddle) + 0.5);
        if (length <= 0) continue;
        // A left arrow has its rows flush with the right side, where its base is; a right arrow
        // has them start at column 0.
        const int start = image.shape == ImageShape::ArrowLeft ? image.width - length : 0;
        fillRect(picture, start, y, length, 1, edge);
        // Leaves one darker pixel at each end of the row. Rows of 1 or 2 pixels have no inside and
        // stay wholly dark.
        if (length > 2) fillRect(picture, start + 1, y, length - 2, 1, fill);
    }
    return picture;
}

// `packed` must come from packSheet on this same sheet, since places are looked up by frame index
// and the atlas takes its size from it.
platform::RGBAImage sheetImage(const Sheet& sheet, const PackedSheet& packed) {
    platform::RGBAImage atlas(packed.width, packed.height);  // transparent
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        const SheetFrame& frame = sheet.frames[i];
        blit(atlas, framePicture(frame), packed.placed[i].x, packed.placed[i].y, frame.rotated);
    }
    return atlas;
}

json sheetPlist(const Sheet& sheet, const PackedSheet& packed) {
    json frames = json::object();
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        // Entries are keyed by frame name, so a name used twice would keep only the later frame in
        // the list, though both are in the picture.
        frames[sheet.frames[i].name] = framePlist(sheet.frames[i], packed.placed[i], sheet.format);
    }
    json list = {{"frames", frames}};
    if (sheet.metadata) {
        // Only the file name is written, without folders: writeSheets puts the picture where
        // imagePathOf says, under the same name.
        const std::string image = fileNameOf(imagePathOf(sheet.plist));
        list["metadata"] = {{"format", sheet.format},
                            {"size", sizeText(packed.width, packed.height)},
                            {"textureFileName", image},
                            {"realTextureFileName", image}};
    }
    return list;
}

// Format 1 lists each frame as a bare name with one delay for the whole animation. Otherwise each
// frame is a dictionary with its own number of delay units, and the animation's delay is the
// length of one unit.
json animationPlist(const AnimationList& list) {
    json animations = json::object();
    for (const AnimationEntry& animation : list.animations) {
        json frames = json::array();
        for (const AnimationFrameEntry& frame : animation.frames) {
            if (list.format == 1) {
                frames.push_back(frame.spriteFrame);
                continue;
            }
            json entry = {{"spriteframe", frame.spriteFrame}, {"delayUnits", frame.delayUnits}};
            // The key is left out altogether for a frame without a notification, instead of being
            // written as null.
            if (!frame.notification.is_null()) entry["notification"] = frame.notification;
            frames.push_back(std::move(entry));
        }
        if (list.format == 1) {
            animations[animation.name] = {{"frames", frames}, {"delay", animation.delay}};
        } else {
            animations[animation.name] = {{"frames", frames},
                                          {"delayPerUnit", animation.delay},
                                          {"loops", animation.loops},
                                          {"restoreOriginalFrame", animation.restoreOriginalFrame}};
        }
    }
    json result = {{"animations", animations}};
    // A format-1 list that names no sheets goes without "properties", as the oldest lists do.
    if (list.format == 2 || !list.spritesheets.empty()) {
        result["properties"] = {{"format", list.format}, {"spritesheets", list.spritesheets}};
    }
    return result;
}

// Cell k shows the character firstChar + k, filled row by row from the top left. `columns` must
// not be 0, as it divides here. The last row may be partly filled: 10 cells in 4 columns need (10
// + 3) / 4 = 3 rows, and the two cells left over stay transparent.
platform::RGBAImage charMapImage(const CharMap& map) {
    const int rows = (map.cells + map.columns - 1) / map.columns;
    platform::RGBAImage image(map.columns * map.itemWidth, rows * map.itemHeight);
    for (int k = 0; k < map.cells; ++k) {
        const std::string character(1, static_cast<char>(map.firstChar + k));
        // Given colours are used in turn and start again when they run out; without any, each
        // character gets the colour of its own hash.
        const Colour fill = map.colours.empty() ? placeholderColour(character)
                                                : map.colours[std::size_t(k) % map.colours.size()];
        const int x = (k % map.columns) * map.itemWidth;
        const int y = (k / map.columns) * map.itemHeight;
        drawFramedBox(image, x, y, map.itemWidth, map.itemHeight, fill, 1);
        drawLabel(image, x + 1, y + 1, map.itemWidth - 2, map.itemHeight - 2, character, textColourOn(fill));
    }
    return image;
}

json charMapPlist(const CharMap& map) {
    return json{{"version", 1},
                {"textureFilename", fileNameOf(imagePathOf(map.plist))},
                {"itemWidth", map.itemWidth},
                {"itemHeight", map.itemHeight},
                {"firstChar", map.firstChar}};
}

namespace {

// Where glyph k of a bitmap font sits in its image.
int glyphX(const BitmapFont& font, int k) { return 1 + (k % font.columns) * (font.width + 1); }
// The step is one glyph plus a 1 pixel gap, after a 1 pixel margin. With glyphs 8 by 10 in 4
// columns, glyph 5 is in column 1 of row 1, at x = 10 and y = 12. Both the picture and the
// description take positions from this pair of functions, which keeps them in step.
int glyphY(const BitmapFont& font, int k) { return 1 + (k / font.columns) * (font.height + 1); }

platform::RGBAImage bitmapFontImage(const BitmapFont& font) {
    const int count = static_cast<int>(font.characters.size());
    const int rows = (count + font.columns - 1) / font.columns;
    // The leading 1 is the margin at the left and top; the gap after the last glyph serves as the
    // margin on the far sides.
    platform::RGBAImage image(1 + font.columns * (font.width + 1), 1 + rows * (font.height + 1));
    for (int k = 0; k < count; ++k) {
        const std::string character(1, font.characters[std::size_t(k)]);
        const Colour fill = placeholderColour(character);
        drawFramedBox(image, glyphX(font, k), glyphY(font, k), font.width, font.height, fill, 1);
        drawLabel(image, glyphX(font, k) + 1, glyphY(font, k) + 1, font.width - 2, font.height - 2, character,
                  textColourOn(fill));
    }
    return image;
}

// The font's description in the text form, keys in the order readers take them by.
std::string bitmapFontText(const BitmapFont& font) {
    std::string out;
    out += "info face=\"Placeholder\" size=" + std::to_string(font.height) +
           " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n";
    out += "common lineHeight=" + std::to_string(font.lineHeight) + " base=" + std::to_string(font.height) +
           " scaleW=256 scaleH=256 pages=1 packed=0\n";
    out += "page id=0 file=\"" + fileNameOf(imagePathOf(font.fnt)) + "\"\n";
    out += "chars count=" + std::to_string(font.characters.size()) + "\n";
    for (std::size_t k = 0; k < font.characters.size(); ++k) {
        // Characters are written as their numeric codes, so 'A' becomes id=65; the kerning lines
        // below name their pairs the same way.
        out += "char id=" + std::to_string(static_cast<int>(font.characters[k])) +
               " x=" + std::to_string(glyphX(font, int(k))) + " y=" + std::to_string(glyphY(font, int(k))) +
               " width=" + std::to_string(font.width) + " height=" + std::to_string(font.height) +
               " xoffset=" + std::to_string(font.xOffset) + " yoffset=" + std::to_string(font.yOffset) +
               " xadvance=" + std::to_string(font.xAdvance) + " page=0 chnl=15\n";
    }
    out += "kernings count=" + std::to_string(font.kerning.size()) + "\n";
    for (const KerningPair& pair : font.kerning) {
        out += "kerning first=" + std::to_string(static_cast<int>(pair.first)) +
               " second=" + std::to_string(static_cast<int>(pair.second)) +
               " amount=" + std::to_string(pair.amount) + "\n";
    }
    return out;
}

}  // namespace

// Stops at the first failure with the reason in *error. Since packing comes first, a sheet that
// does not fit leaves the folder untouched, but a later write failure leaves the outputs already
// written in place; another run compares those and skips the ones that are unchanged.
bool writeSheets(const SheetManifest& manifest, const std::filesystem::path& folder, std::string* error) {
    // Every sheet is packed before anything is written.
    std::vector<PackedSheet> packed;
    for (const Sheet& sheet : manifest.sheets) {
        std::optional<PackedSheet> one = packSheet(sheet, error);
        if (!one) return false;
        packed.push_back(std::move(*one));
    }
    for (std::size_t i = 0; i < manifest.sheets.size(); ++i) {
        const Sheet& sheet = manifest.sheets[i];
        // The picture goes first, and || stops before the list if it fails, so a failed picture is
        // not followed by a new list describing it.
        if (!writePng(sheetImage(sheet, packed[i]), folder / imagePathOf(sheet.plist), error) ||
            !writeList(sheetPlist(sheet, packed[i]), folder / sheet.plist, error)) {
            return false;
        }
    }
    for (const AnimationList& list : manifest.animationLists) {
        if (!writeList(animationPlist(list), folder / list.plist, error)) return false;
    }
    for (const CharMap& map : manifest.charMaps) {
        if (!writePng(charMapImage(map), folder / imagePathOf(map.plist), error) ||
            !writeList(charMapPlist(map), folder / map.plist, error)) {
            return false;
        }
    }
    for (const BitmapFont& font : manifest.bitmapFonts) {
        // Kept in a variable because the byte vector below needs begin() and end() of the same
        // string.
        const std::string description = bitmapFontText(font);
        if (!writePng(bitmapFontImage(font), folder / imagePathOf(font.fnt), error) ||
            !writeFileIfChanged(folder / font.fnt, std::vector<std::uint8_t>(description.begin(), description.end()),
                                error)) {
            return false;
        }
    }
    for (const PlainImage& image : manifest.images) {
        if (!writePng(plainImage(image), folder / image.png, error)) return false;
    }
    return true;
}

}  // namespace assetgen
