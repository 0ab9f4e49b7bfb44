/*
 * Turns a parsed property list into checked frame records. ztReadSpriteSheet reads the metadata,
 * stops at an unknown format and walks the frame dictionary; readFrame builds one record from each
 * entry, using the keys of that format. isSound then decides whether the record is kept, so a bad
 * entry is dropped without affecting its neighbours. Nothing is kept between calls.
 */
#include "engine/render/sprites/ZTSpriteSheet.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/support/ZTPropertyList.h"

namespace {

// The bound is inclusive on both sides: -65536 and 65536 pass, 65537 does not. NaN and the
// infinities fail.
bool inRange(float v) { return std::isfinite(v) && std::fabs(v) <= kZTSheetMaxPixels; }

// Positions and offsets may be negative, widths and heights may not; a size of 0 passes.
bool isSound(const ZTSheetFrame& f) {
    const float values[] = {f.rectInPixels.origin.x,   f.rectInPixels.origin.y,         f.rectInPixels.size.width,
                            f.rectInPixels.size.height, f.offsetInPixels.x,              f.offsetInPixels.y,
                            f.originalSizeInPixels.width, f.originalSizeInPixels.height};
    for (float v : values)
        if (!inRange(v)) return false;
    return f.rectInPixels.size.width >= 0 && f.rectInPixels.size.height >= 0 && f.originalSizeInPixels.width >= 0 &&
           f.originalSizeInPixels.height >= 0;
}

// The frame of one entry in the layout of `format`, or nothing.
std::optional<ZTSheetFrame> readFrame(const std::string& name, const nlohmann::json& d, int format) {
    if (!d.is_object()) return std::nullopt;
    ZTSheetFrame f;
    f.name = name;
    switch (format) {
        case 0: {
            f.rectInPixels = CGRectMake(ztPlistFloat(ztPlistEntry(d, "x")), ztPlistFloat(ztPlistEntry(d, "y")),
                                        ztPlistFloat(ztPlistEntry(d, "width")),
                                        ztPlistFloat(ztPlistEntry(d, "height")));
            f.offsetInPixels =
                CGPointMake(ztPlistFloat(ztPlistEntry(d, "offsetX")), ztPlistFloat(ztPlistEntry(d, "offsetY")));
            // Whole numbers, sign dropped; the most negative int has no positive counterpart.
            const long long ow = std::llabs(static_cast<long long>(ztPlistInt(ztPlistEntry(d, "originalWidth"))));
            const long long oh = std::llabs(static_cast<long long>(ztPlistInt(ztPlistEntry(d, "originalHeight"))));
            f.originalSizeInPixels = CGSizeMake(static_cast<float>(ow), static_cast<float>(oh));
            break;
        }
        case 1:
        case 2:
            f.rectInPixels = ztPlistRect(ztPlistEntry(d, "frame"));
            // Format 1 shares this branch but has no rotation: a "rotated" key in such a sheet is
            // ignored.
            f.rotated = format == 2 && ztPlistBool(ztPlistEntry(d, "rotated"));
            f.offsetInPixels = ztPlistPoint(ztPlistEntry(d, "offset"));
            f.originalSizeInPixels = ztPlistSize(ztPlistEntry(d, "sourceSize"));
            break;
        case 3: {
            const CGRect textureRect = ztPlistRect(ztPlistEntry(d, "textureRect"));
            const CGSize spriteSize = ztPlistSize(ztPlistEntry(d, "spriteSize"));
            // The origin comes from one key and the size from another: "textureRect"
            // {{10,20},{64,32}} with "spriteSize" {60,30} gives {{10,20},{60,30}}.
            f.rectInPixels = CGRect{textureRect.origin, spriteSize};
            f.rotated = ztPlistBool(ztPlistEntry(d, "textureRotated"));
            f.offsetInPixels = ztPlistPoint(ztPlistEntry(d, "spriteOffset"));
            f.originalSizeInPixels = ztPlistSize(ztPlistEntry(d, "spriteSourceSize"));
            const nlohmann::json& aliases = ztPlistEntry(d, "aliases");
            // Without an array here the frame is still kept, only with no aliases.
            if (aliases.is_array()) {
                for (const nlohmann::json& alias : aliases)
                    if (alias.is_string()) f.aliases.push_back(alias.get<std::string>());
            }
            break;
        }
        default:
            return std::nullopt;
    }
    // One check after the switch covers the numbers of all the layouts.
    if (!isSound(f)) return std::nullopt;
    return f;
}

}  // namespace

ZTSheet ztReadSpriteSheet(const nlohmann::json& dict) {
    ZTSheet sheet;
    if (!dict.is_object()) return sheet;
    const nlohmann::json& metadata = ztPlistEntry(dict, "metadata");
    sheet.format = ztPlistInt(ztPlistEntry(metadata, "format"));
    if (std::optional<std::string> name = ztPlistString(ztPlistEntry(metadata, "textureFileName")))
        sheet.textureFileName = *name;
    // The format and texture name are already stored, so a caller still sees them when the frames
    // are refused.
    if (sheet.format < 0 || sheet.format > 3) return sheet;
    const nlohmann::json& frames = ztPlistEntry(dict, "frames");
    if (!frames.is_object()) return sheet;
    // An upper bound, since entries that readFrame rejects add nothing.
    sheet.frames.reserve(frames.size());
    for (const auto& [name, entry] : frames.items()) {
        if (std::optional<ZTSheetFrame> frame = readFrame(name, entry, sheet.format))
            sheet.frames.push_back(std::move(*frame));
    }
    return sheet;
}
