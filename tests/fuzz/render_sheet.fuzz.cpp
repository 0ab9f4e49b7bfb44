// Fuzz target: sprite-sheet and character-map lists come with downloaded
// resources. Whatever the bytes, the property-list reader and the readers of
// frames and cells must not crash, and every frame they keep must have finite
// values inside the sheet limit, every cell a size of at least one point.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/render/labels/ZTLabelAtlas.h"
#include "engine/render/sprites/ZTSpriteSheet.h"
#include "platform/plist/Plist.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

void expectInside(float v) {
    if (!std::isfinite(v) || std::fabs(v) > kZTSheetMaxPixels) std::abort();
}

void expectSize(float v) {
    expectInside(v);
    if (v < 0) std::abort();
}

}  // namespace

// A sheet of each layout (with rotated, trimmed and aliased frames), in XML
// and binary, and a character map.
std::vector<FuzzSeed> fuzzSeeds() {
    using nlohmann::json;
    const json sheets[] = {
        {{"frames",
          {{"A", {{"x", 2}, {"y", 2}, {"width", 24}, {"height", 16}, {"offsetX", 0}, {"offsetY", 0},
                  {"originalWidth", 24}, {"originalHeight", -16}}}}}},
        {{"frames", {{"A", {{"frame", "{{2,2},{24,16}}"}, {"offset", "{1,-1}"}, {"sourceSize", "{28,20}"}}}}},
         {"metadata", {{"format", 1}, {"textureFileName", "a.png"}}}},
        {{"frames",
          {{"A", {{"frame", "{{2,2},{24,16}}"}, {"offset", "{0,0}"}, {"rotated", true}, {"sourceSize", "{24,16}"}}}}},
         {"metadata", {{"format", 2}, {"textureFileName", "a.png"}}}},
        {{"frames",
          {{"A", {{"textureRect", "{{2,2},{24,16}}"}, {"spriteSize", "{24,16}"}, {"spriteOffset", "{3,2}"},
                  {"spriteSourceSize", "{30,20}"}, {"textureRotated", false}, {"aliases", json::array({"B", 7})}}}}},
         {"metadata", {{"format", 3}, {"textureFileName", "a.png"}}}},
        {{"textureFilename", "digits.png"}, {"itemWidth", 26}, {"itemHeight", 45}, {"firstChar", 48}},
    };
    std::vector<FuzzSeed> seeds;
    for (const json& sheet : sheets) {
        seeds.push_back(platform::writePlist(sheet, platform::PlistFormat::XML));
        seeds.push_back(platform::writePlist(sheet, platform::PlistFormat::Binary));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static volatile std::size_t sink;
    const nlohmann::json dict = platform::readPlist(data, size);
    if (dict.is_discarded()) return 0;

    const ZTSheet sheet = ztReadSpriteSheet(dict);
    for (const ZTSheetFrame& f : sheet.frames) {
        expectInside(f.rectInPixels.origin.x);
        expectInside(f.rectInPixels.origin.y);
        expectSize(f.rectInPixels.size.width);
        expectSize(f.rectInPixels.size.height);
        expectInside(f.offsetInPixels.x);
        expectInside(f.offsetInPixels.y);
        expectSize(f.originalSizeInPixels.width);
        expectSize(f.originalSizeInPixels.height);
        sink = sink + f.name.size() + f.aliases.size();
    }

    for (float scale : {1.0f, 2.0f}) {
        if (const auto info = ztReadCharMap(dict, "fonts/digits.plist", scale)) {
            if (info->itemWidth == 0 || info->itemHeight == 0) std::abort();
            sink = sink + info->textureFilename.size();
        }
    }
    return 0;
}
