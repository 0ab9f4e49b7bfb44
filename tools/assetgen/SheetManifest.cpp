/*
 * Turns the JSON text of a sheet manifest into checked structures and gives up at the first rule
 * broken, so a caller gets either a complete manifest or one message. Small readers check the type
 * and range of a single value, the parse functions build one sheet, list, map, font or image from
 * them, and SheetManifest::parse runs these over the document's lists. A failed check throws a
 * Refusal that only SheetManifest::parse catches. Sheets have to be read first, because they fill
 * the set of frame names that animation lists are checked against. Keys the code does not ask for
 * are ignored.
 */
#include "tools/assetgen/SheetManifest.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/assetgen/GeneratorFiles.h"

namespace assetgen {

namespace {

using nlohmann::json;

// A parse error: says where and why.
struct Refusal {
    // The finished message, position first, handed to the caller as it stands. The struct is
    // unrelated to std::exception, and an exception thrown by the JSON library is not caught with
    // it, so a value's type has to be tested before get is called on it.
    std::string text;
};

// Being noreturn lets callers use a value straight after the check, with no else branch or dummy
// return.
[[noreturn]] void refuse(const std::string& where, const std::string& why) { throw Refusal{where + ": " + why}; }

// The dot is left out on purpose: a path segment can then be neither "." nor "..", and the only
// dot of a path is the one in its extension.
bool isPathChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Bytes of 0x80 and above fail whether char is signed (they are negative, so below the blank) or
// unsigned (they are above 0x7F), which keeps names to ASCII.
bool isSheetNameChar(char c) { return c > ' ' && c < 0x7F && c != '/' && c != '\\' && c != '"'; }

// Returns a reference into the parsed document, so the result must not outlive it. A value that is
// not an object has no members to find and ends in the same refusal.
const json& member(const json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) refuse(where, std::string("needs \"") + key + "\"");
    return *found;
}

// The range is tested on the long long, before the cast, so that a large number is refused and not
// cut down to an int that happens to fit. A number written with a fraction, such as 3.0, is not an
// integer to the JSON library and is refused too.
int integer(const json& value, int low, int high, const std::string& where, const char* what) {
    if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high) {
        refuse(where, std::string("\"") + what + "\" must be an integer from " + std::to_string(low) + " to " +
                          std::to_string(high));
    }
    return static_cast<int>(value.get<long long>());
}

// The fallback is returned without a range check, so callers must pass one that is valid already.
int integerOr(const json& object, const char* key, int fallback, int low, int high, const std::string& where) {
    const auto found = object.find(key);
    return found == object.end() ? fallback : integer(*found, low, high, where, key);
}

// Zero is accepted, and so are whole numbers, since is_number covers both kinds.
double number(const json& object, const char* key, const std::string& where) {
    const json& value = member(object, key, where);
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
        refuse(where, std::string("\"") + key + "\" must be a number of at least 0");
    }
    return value.get<double>();
}

// Only an absent key gives the fallback; a 0, a 1 or a null in its place is refused.
bool flag(const json& object, const char* key, bool fallback, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) return fallback;
    if (!found->is_boolean()) refuse(where, std::string("\"") + key + "\" must be true or false");
    return found->get<bool>();
}

// Takes the value and not its key, so that it also serves list elements; "what" is used for the
// message alone.
std::string text(const json& value, const std::string& where, const char* what) {
    if (!value.is_string() || value.get<std::string>().empty()) {
        refuse(where, std::string("\"") + what + "\" must be a non-empty text");
    }
    return value.get<std::string>();
}

std::string name(const json& value, const std::string& where) {
    const std::string result = text(value, where, "name");
    if (!std::all_of(result.begin(), result.end(), isSheetNameChar)) {
        refuse(where, "\"" + result + "\" is not a plain name (printable ASCII, no blank, slash or quote)");
    }
    return result;
}

// The extension is required here because imagePathOf later replaces it to name the image, and both
// paths are claimed as outputs.
std::string packagePath(const json& object, const std::string& where) {
    const std::string path = text(member(object, "plist", where), where, "plist");
    if (!isPackagePath(path, ".plist")) refuse(where, "\"" + path + "\" is not a plain relative \".plist\" path");
    return path;
}

// An empty list passes; callers that need entries test for that themselves. For an optional list
// they look for the key first, because a missing one is refused here.
const json& list(const json& object, const char* key, const std::string& where) {
    const json& value = member(object, key, where);
    if (!value.is_array()) refuse(where, std::string("\"") + key + "\" must be a list");
    return value;
}

// The alpha starts at 255 and is overwritten only by a fourth number: [200, 40, 40] becomes 200,
// 40, 40, 255. The size check above the loop also keeps the index within the four parts.
Colour colour(const json& value, const std::string& where) {
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) {
        refuse(where, "a colour is a list of red, green, blue and an optional alpha");
    }
    std::uint8_t parts[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < value.size(); ++i) parts[i] = std::uint8_t(integer(value[i], 0, 255, where, "color"));
    return Colour{parts[0], parts[1], parts[2], parts[3]};
}

// Every frame name and alias of the manifest, which must be unique.
class Names {
public:
    // The insertion itself is the test: it reports false when the name is there already. Names and
    // aliases share one set, so an alias equal to its own frame's name is refused as well.
    void add(const std::string& name, const std::string& where) {
        if (!names_.insert(name).second) refuse(where, "the frame name \"" + name + "\" is used twice");
    }
    bool has(const std::string& name) const { return names_.count(name) != 0; }

private:
    std::set<std::string> names_;
};

// Registers the frame's name and aliases in names as it goes, which is how later sheets and the
// animation lists come to know them. The format is the sheet's and decides whether rotation and
// aliases are allowed.
SheetFrame parseFrame(const json& item, int format, const std::string& where, Names& names) {
    if (!item.is_object()) refuse(where, "a frame is an object");
    SheetFrame frame;
    frame.name = name(member(item, "name", where), where);
    names.add(frame.name, where);
    frame.width = integer(member(item, "width", where), 1, kMaxFrameSide, where, "width");
    frame.height = integer(member(item, "height", where), 1, kMaxFrameSide, where, "height");
    if (const auto trim = item.find("trim"); trim != item.end()) {
        if (!trim->is_array() || trim->size() != 4) refuse(where, "\"trim\" is a list of left, top, right, bottom");
        // One margin may be as large as the largest side, so what counts is the rest after all
        // four. A 40 x 30 frame with trim [6, 2, 2, 8] keeps 40 - 6 - 2 = 32 by 30 - 2 - 8 = 20
        // pixels; a rest below 1 in either direction is refused, as there would be no picture to
        // store.
        frame.trimLeft = integer((*trim)[0], 0, kMaxFrameSide, where, "trim");
        frame.trimTop = integer((*trim)[1], 0, kMaxFrameSide, where, "trim");
        frame.trimRight = integer((*trim)[2], 0, kMaxFrameSide, where, "trim");
        frame.trimBottom = integer((*trim)[3], 0, kMaxFrameSide, where, "trim");
        if (frame.storedWidth() < 1 || frame.storedHeight() < 1) refuse(where, "\"trim\" leaves nothing");
    }
    frame.rotated = flag(item, "rotated", false, where);
    // Only a true value is refused: "rotated": false may stand in a sheet of any format.
    if (frame.rotated && format < 2) refuse(where, "format " + std::to_string(format) + " has no rotated frames");
    if (const auto aliases = item.find("aliases"); aliases != item.end()) {
        // Here the mere presence of the key is refused, even with an empty list.
        if (format != 3) refuse(where, "only format 3 has aliases");
        if (!aliases->is_array()) refuse(where, "\"aliases\" must be a list");
        for (const json& alias : *aliases) {
            frame.aliases.push_back(name(alias, where));
            // Added one by one, so that an alias repeated within the same list is caught too.
            names.add(frame.aliases.back(), where);
        }
    }
    // Without the key the optional colour stays empty, which tells an unset colour apart from a
    // chosen black.
    if (const auto fill = item.find("color"); fill != item.end()) frame.colour = colour(*fill, where);
    frame.label = flag(item, "label", true, where);
    return frame;
}

// The format has to be read before the frames, whose rules depend on it.
Sheet parseSheet(const json& item, const std::string& where, Names& names) {
    if (!item.is_object()) refuse(where, "a sheet is an object");
    Sheet sheet;
    sheet.plist = packagePath(item, where);
    // From here on messages carry the path as well as the index, for example "sheet 0
    // (Common_Sheet.plist)"; before this line the path was not known to be valid.
    const std::string here = where + " (" + sheet.plist + ")";
    sheet.format = integer(member(item, "format", here), 0, 3, here, "format");
    sheet.metadata = flag(item, "metadata", true, here);
    if (!sheet.metadata && sheet.format != 0) refuse(here, "only a format-0 sheet may go without metadata");
    const json& frames = list(item, "frames", here);
    if (frames.empty()) refuse(here, "a sheet needs frames");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        sheet.frames.push_back(parseFrame(frames[i], sheet.format, here + " frame " + std::to_string(i), names));
    }
    return sheet;
}

// Names is const here: a list may only refer to frames, not add any. The lookup is complete only
// once the manifest's sheets have been parsed.
AnimationList parseAnimationList(const json& item, const std::string& where, const Names& names) {
    if (!item.is_object()) refuse(where, "an animation list is an object");
    AnimationList result;
    result.plist = packagePath(item, where);
    const std::string here = where + " (" + result.plist + ")";
    result.format = integer(member(item, "format", here), 1, 2, here, "format");
    if (item.contains("spritesheets")) {
        for (const json& sheet : list(item, "spritesheets", here)) {
            result.spritesheets.push_back(text(sheet, here, "spritesheets"));
            // Only the form of the path is checked; whether the manifest has such a sheet is not
            // asked.
            if (!isPackagePath(result.spritesheets.back(), ".plist")) refuse(here, "a sprite sheet is a \".plist\" path");
        }
    }
    const json& animations = list(item, "animations", here);
    for (std::size_t a = 0; a < animations.size(); ++a) {
        const json& entry = animations[a];
        const std::string at = here + " animation " + std::to_string(a);
        if (!entry.is_object()) refuse(at, "an animation is an object");
        AnimationEntry animation;
        animation.name = name(member(entry, "name", at), at);
        // The two formats keep their delay under different keys but share one field. In format 1
        // loops and restoreOriginalFrame are not read and keep their defaults of 1 and false.
        if (result.format == 1) {
            animation.delay = number(entry, "delay", at);
        } else {
            animation.delay = number(entry, "delayPerUnit", at);
            // Zero is a valid count, and the upper limit of 1 << 30 keeps the value well inside an
            // int.
            animation.loops = integerOr(entry, "loops", 1, 0, 1 << 30, at);
            animation.restoreOriginalFrame = flag(entry, "restoreOriginalFrame", false, at);
        }
        for (const json& frame : list(entry, "frames", at)) {
            AnimationFrameEntry shown;
            // A plain name works in both formats and leaves delayUnits at 1 and the notification
            // null. The object form is tested together with the format, so in format 1 it falls
            // through to the refusal below.
            if (frame.is_string()) {
                shown.spriteFrame = name(frame, at);
            } else if (result.format == 2 && frame.is_object()) {
                shown.spriteFrame = name(member(frame, "spriteframe", at), at);
                if (frame.contains("delayUnits")) shown.delayUnits = number(frame, "delayUnits", at);
                if (const auto note = frame.find("notification"); note != frame.end()) {
                    if (!note->is_object()) refuse(at, "\"notification\" must be an object");
                    shown.notification = *note;
                }
            } else {
                refuse(at, result.format == 1 ? "format-1 frames are names" : "a frame is a name or an object");
            }
            // Aliases count as well, as they are in the same set as the names.
            if (!names.has(shown.spriteFrame)) refuse(at, "no sheet has the frame \"" + shown.spriteFrame + "\"");
            animation.frames.push_back(std::move(shown));
        }
        result.animations.push_back(std::move(animation));
    }
    return result;
}

CharMap parseCharMap(const json& item, const std::string& where) {
    if (!item.is_object()) refuse(where, "a character map is an object");
    CharMap map;
    map.plist = packagePath(item, where);
    const std::string here = where + " (" + map.plist + ")";
    map.itemWidth = integer(member(item, "itemWidth", here), 1, kMaxFrameSide, here, "itemWidth");
    map.itemHeight = integer(member(item, "itemHeight", here), 1, kMaxFrameSide, here, "itemHeight");
    map.firstChar = integer(member(item, "firstChar", here), 0, 255, here, "firstChar");
    // The limit keeps the last character code at 255 or below: with firstChar 48 there can be at
    // most 208 cells, the last of them 48 + 207 = 255.
    map.cells = integer(member(item, "cells", here), 1, 256 - map.firstChar, here, "cells");
    map.columns = integer(member(item, "columns", here), 1, map.cells, here, "columns");
    // Rounds up, so that a last row that is only partly filled gets its full height: 10 cells in 4
    // columns give (10 + 3) / 4 = 3 rows. Columns is at least 1 by now, so the division is
    // defined.
    const int rows = (map.cells + map.columns - 1) / map.columns;
    if (map.columns * map.itemWidth > kMaxSheetSide || rows * map.itemHeight > kMaxSheetSide) {
        refuse(here, "the image would be larger than " + std::to_string(kMaxSheetSide) + " pixels");
    }
    // A missing list leaves the colours empty, and so does an empty one.
    if (item.contains("colors")) {
        for (const json& fill : list(item, "colors", here)) map.colours.push_back(colour(fill, here));
    }
    return map;
}

BitmapFont parseBitmapFont(const json& item, const std::string& where) {
    if (!item.is_object()) refuse(where, "a bitmap font is an object");
    BitmapFont font;
    font.fnt = text(member(item, "fnt", where), where, "fnt");
    if (!isPackagePath(font.fnt, ".fnt")) refuse(where, "\"" + font.fnt + "\" is not a plain relative \".fnt\" path");
    const std::string here = where + " (" + font.fnt + ")";
    font.characters = text(member(item, "characters", here), here, "characters");
    // The set holds what has been seen so far; insert reports false at the second occurrence. The
    // range runs from the blank to "~", so unlike in frame names a blank is allowed. The rest of
    // the parser may then take one byte for one character.
    std::set<char> seen;
    for (char c : font.characters) {
        if (c < ' ' || c > '~' || !seen.insert(c).second)
            refuse(here, "\"characters\" must be printable ASCII characters, each once");
    }
    font.width = integer(member(item, "width", here), 1, kMaxFrameSide, here, "width");
    font.height = integer(member(item, "height", here), 1, kMaxFrameSide, here, "height");
    font.xOffset = integerOr(item, "xoffset", 0, -kMaxFrameSide, kMaxFrameSide, here);
    font.yOffset = integerOr(item, "yoffset", 0, -kMaxFrameSide, kMaxFrameSide, here);
    // The advance falls back to the glyph's width and the line height to its height, so both sides
    // must be read before these lines. An advance may be 0, a line height may not.
    font.xAdvance = integerOr(item, "xadvance", font.width, 0, kMaxFrameSide, here);
    font.lineHeight = integerOr(item, "lineHeight", font.height, 1, kMaxFrameSide, here);
    // More columns than characters are refused; as the text is not empty, the range holds at least
    // 1.
    font.columns = integer(member(item, "columns", here), 1, static_cast<int>(font.characters.size()), here,
                           "columns");
    const int rows = (static_cast<int>(font.characters.size()) + font.columns - 1) / font.columns;
    // One pixel of spacing is counted for each column and row, the last included. Ten glyphs of 12
    // x 16 in 4 columns need 4 * 13 = 52 by 3 * 17 = 51 pixels.
    if (font.columns * (font.width + 1) > kMaxSheetSide || rows * (font.height + 1) > kMaxSheetSide) {
        refuse(here, "the image would be larger than " + std::to_string(kMaxSheetSide) + " pixels");
    }
    if (item.contains("kerning")) {
        for (const json& pair : list(item, "kerning", here)) {
            // The order matters: the array and its size are settled before the elements are
            // indexed, and their type before get is called. Exactly one byte is asked for, because
            // the pair is stored as two chars.
            if (!pair.is_array() || pair.size() != 3 || !pair[0].is_string() || !pair[1].is_string() ||
                pair[0].get<std::string>().size() != 1 || pair[1].get<std::string>().size() != 1) {
                refuse(here, "a kerning entry is [first character, second character, amount]");
            }
            font.kerning.push_back({pair[0].get<std::string>()[0], pair[1].get<std::string>()[0],
                                    integer(pair[2], -kMaxFrameSide, kMaxFrameSide, here, "kerning amount")});
        }
    }
    return font;
}

// Sides may go up to kMaxSheetSide and not just kMaxFrameSide, since such an image is not packed
// into an atlas.
PlainImage parsePlainImage(const json& item, const std::string& where) {
    if (!item.is_object()) refuse(where, "an image is an object");
    PlainImage image;
    image.png = text(member(item, "png", where), where, "png");
    if (!isPackagePath(image.png, ".png")) {
        refuse(where, "\"" + image.png + "\" is not a plain relative \".png\" path");
    }
    const std::string here = where + " (" + image.png + ")";
    image.width = integer(member(item, "width", here), 1, kMaxSheetSide, here, "width");
    image.height = integer(member(item, "height", here), 1, kMaxSheetSide, here, "height");
    if (const auto fill = item.find("color"); fill != item.end()) image.colour = colour(*fill, here);
    image.label = flag(item, "label", true, here);
    if (const auto shape = item.find("shape"); shape != item.end()) {
        static const std::pair<const char*, ImageShape> kShapes[] = {{"box", ImageShape::Box},
                                                                    {"fill", ImageShape::Fill},
                                                                    {"arrow-left", ImageShape::ArrowLeft},
                                                                    {"arrow-right", ImageShape::ArrowRight}};
        // The type is tested before the text is read, so a shape that is not a string matches no
        // entry and gets the same message as an unknown word.
        const auto known = std::find_if(std::begin(kShapes), std::end(kShapes), [&](const auto& entry) {
            return shape->is_string() && shape->template get<std::string>() == entry.first;
        });
        if (known == std::end(kShapes)) {
            refuse(here, "\"shape\" is \"box\", \"fill\", \"arrow-left\" or \"arrow-right\"");
        }
        image.shape = known->second;
    }
    return image;
}

}  // namespace

bool isPackagePath(const std::string& path, const std::string& extension) {
    // The "<=" refuses a path that is nothing but the extension. It also keeps the subtraction in
    // compare from wrapping below zero, so it must come first. A result other than 0 from compare
    // means a different ending.
    if (path.size() <= extension.size() || path.compare(path.size() - extension.size(), extension.size(), extension))
        return false;
    const std::string stem = path.substr(0, path.size() - extension.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = stem.find('/', start);
        const std::string segment = stem.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty segments cover a leading slash, a doubled one and one right before the extension:
        // "a/.plist" has the stem "a/", whose second segment is empty. Together with the character
        // test this keeps paths relative and free of "..".
        if (segment.empty() || !std::all_of(segment.begin(), segment.end(), isPathChar)) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::string imagePathOf(const std::string& plist) {
    // A path that passed isPackagePath has one dot, that of its extension, so folder names are not
    // cut. It serves ".fnt" paths just as well.
    const std::size_t point = plist.rfind('.');
    return (point == std::string::npos ? plist : plist.substr(0, point)) + ".png";
}

std::optional<SheetManifest> SheetManifest::parse(const std::string& text, std::string* error) {
    // With false as the last argument the library reports bad JSON as a discarded value and does
    // not throw; the first check inside the try block turns that into a refusal.
    const json manifest = json::parse(text, nullptr, false);
    try {
        if (manifest.is_discarded() || !manifest.is_object()) refuse("the manifest", "is not a JSON object");
        SheetManifest result;
        Names names;
        std::set<std::string> outputs;
        // Both the list and the image derived from it are claimed, in one set for the whole
        // manifest. This catches clashes between kinds: a sheet "A.plist" and a plain image
        // "A.png" would write the same file.
        const auto claim = [&](const std::string& path, const std::string& where) {
            if (!outputs.insert(path).second) refuse(where, "\"" + path + "\" is written twice");
        };
        // Unlike the four lists further down, "sheets" is required, though it may be empty. The
        // list call in the condition refuses a missing key before the const manifest is indexed
        // with it, which would not be allowed.
        for (std::size_t i = 0; i < list(manifest, "sheets", "the manifest").size(); ++i) {
            const std::string where = "sheet " + std::to_string(i);
            result.sheets.push_back(parseSheet(manifest["sheets"][i], where, names));
            claim(result.sheets.back().plist, where);
            claim(imagePathOf(result.sheets.back().plist), where);
        }
        if (manifest.contains("animations")) {
            const json& lists = list(manifest, "animations", "the manifest");
            for (std::size_t i = 0; i < lists.size(); ++i) {
                const std::string where = "animation list " + std::to_string(i);
                result.animationLists.push_back(parseAnimationList(lists[i], where, names));
                claim(result.animationLists.back().plist, where);
            }
        }
        if (manifest.contains("charmaps")) {
            const json& maps = list(manifest, "charmaps", "the manifest");
            for (std::size_t i = 0; i < maps.size(); ++i) {
                const std::string where = "character map " + std::to_string(i);
                result.charMaps.push_back(parseCharMap(maps[i], where));
                claim(result.charMaps.back().plist, where);
                claim(imagePathOf(result.charMaps.back().plist), where);
            }
        }
        if (manifest.contains("bmfonts")) {
            const json& fonts = list(manifest, "bmfonts", "the manifest");
            for (std::size_t i = 0; i < fonts.size(); ++i) {
                const std::string where = "bitmap font " + std::to_string(i);
                result.bitmapFonts.push_back(parseBitmapFont(fonts[i], where));
                claim(result.bitmapFonts.back().fnt, where);
                claim(imagePathOf(result.bitmapFonts.back().fnt), where);
            }
        }
        if (manifest.contains("images")) {
            const json& images = list(manifest, "images", "the manifest");
            for (std::size_t i = 0; i < images.size(); ++i) {
                const std::string where = "image " + std::to_string(i);
                result.images.push_back(parsePlainImage(images[i], where));
                claim(result.images.back().png, where);
            }
        }
        return result;
    } catch (const Refusal& refusal) {
        // The partly filled result is gone by now, so nothing of a refused manifest reaches the
        // caller.
        if (error) *error = refusal.text;
        return std::nullopt;
    }
}

std::optional<SheetManifest> SheetManifest::load(const std::filesystem::path& file, std::string* error) {
    const std::optional<std::string> text = readTextFile(file);
    if (!text) {
        if (error) *error = file.string() + ": cannot read the manifest";
        return std::nullopt;
    }
    // The reason goes into a local string first, so that the file's path can be put before it. On
    // success *error is left untouched.
    std::string why;
    std::optional<SheetManifest> manifest = parse(*text, &why);
    if (!manifest && error) *error = file.string() + ": " + why;
    return manifest;
}

}  // namespace assetgen
