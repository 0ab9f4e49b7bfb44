// Fuzz target: tile maps come with downloaded resources. Whatever the bytes,
// the TMX reader must not crash, every layer it keeps tile data for must hold
// exactly width x height ids, and tile rectangles must stay finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/extras/tilemap/ZTTMXObjectGroup.h"
#include "engine/extras/tilemap/ZTTMXXMLParser.h"
#include "tests/fuzz/FuzzSeeds.h"

// A map with a gzip layer, a plain one, a tileset with margins, tile and
// object properties.
std::vector<FuzzSeed> fuzzSeeds() {
    const std::string map =
        "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"isometric\" width=\"2\" height=\"2\" "
        "tilewidth=\"32\" tileheight=\"16\"><properties><property name=\"a\" value=\"b\"/></properties>"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"16\" spacing=\"1\" margin=\"2\">"
        "<tileoffset x=\"4\" y=\"2\"/><image source=\"t.png\" width=\"70\" height=\"40\"/>"
        "<tile id=\"0\"><properties><property name=\"k\" value=\"v\"/></properties></tile></tileset>"
        "<layer name=\"g\" width=\"2\" height=\"2\" opacity=\"0.5\"><data encoding=\"base64\" compression=\"gzip\">"
        "H4sIAAAAAAAAA2NkYGBgAmJmIAYAVR2KhxAAAAA=</data></layer>"
        "<layer name=\"p\" width=\"2\" height=\"1\"><data encoding=\"base64\">AQAAAAIAAIA=</data></layer>"
        "<objectgroup name=\"o\" x=\"1\"><object name=\"n\" x=\"3\" y=\"4\" height=\"5\">"
        "<polyline points=\"0,0 3,3\"/></object></objectgroup></map>";
    return {FuzzSeed(map.begin(), map.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static volatile std::size_t sink;
    const std::string xml(reinterpret_cast<const char*>(data), size);
    Ref<ZTTMXMapInfo> info = ztMake<ZTTMXMapInfo>(ZT_INIT(initWithXML, xml, "maps"));
    if (!info) return 0;
    for (const Ref<ZTTMXLayerInfo>& layer : info->layers()) {
        if (!layer->hasTiles()) continue;
        const std::uint64_t cells = std::uint64_t(layer->layerSize().width) * std::uint64_t(layer->layerSize().height);
        if (layer->tiles().size() != cells) std::abort();
    }
    for (const Ref<ZTTMXTilesetInfo>& tileset : info->tilesets()) {
        tileset->setImageSize(CGSize{70, 40});
        for (std::uint32_t gid : {0u, 1u, 7u, 0xFFFFFFFFu}) {
            // The tile's size, or nothing at all.
            const CGRect r = tileset->rectForGID(gid);
            if (r.size.width != tileset->tileSize().width && r.size.width != 0) std::abort();
            if (!std::isfinite(r.origin.x) || !std::isfinite(r.origin.y)) std::abort();
        }
    }
    for (const Ref<ZTTMXObjectGroup>& group : info->objectGroups()) sink = sink + group->objects().size();
    return 0;
}
