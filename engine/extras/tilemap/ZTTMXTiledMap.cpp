/*
 * Builds a map node from a parsed document. Both initialisers get a ZTTMXMapInfo and pass it to
 * buildWithMapInfo, which copies the map's figures and properties, then picks a tileset for each
 * visible layer, has the layer write its quads and adds it as a child. The lookups afterwards read
 * only the children and those copies, so the map info is not kept.
 */
#include "engine/extras/tilemap/ZTTMXTiledMap.h"

#include <algorithm>

#include "engine/extras/tilemap/ZTTMXLayer.h"
#include "engine/extras/tilemap/ZTTMXObjectGroup.h"
#include "engine/extras/tilemap/ZTTMXXMLParser.h"

ZTTMXTiledMap* ZTTMXTiledMap::tiledMapWithTMXFile(const std::string& file) {
    return ztCreate<ZTTMXTiledMap>(ZT_INIT(initWithTMXFile, file));
}

ZTTMXTiledMap* ZTTMXTiledMap::tiledMapWithXML(const std::string& xml, const std::string& resourcePath) {
    return ztCreate<ZTTMXTiledMap>(ZT_INIT(initWithXML, xml, resourcePath));
}

ZTTMXTiledMap::ZTTMXTiledMap() = default;
ZTTMXTiledMap::~ZTTMXTiledMap() = default;

bool ZTTMXTiledMap::initWithTMXFile(const std::string& file) {
    if (!ZTNode::init()) return false;
    // buildWithMapInfo only ever grows the content size, so it has to start from zero.
    setContentSize(CGSizeZero);
    return buildWithMapInfo(ZTTMXMapInfo::formatWithTMXFile(file));
}

bool ZTTMXTiledMap::initWithXML(const std::string& xml, const std::string& resourcePath) {
    if (!ZTNode::init()) return false;
    setContentSize(CGSizeZero);
    return buildWithMapInfo(ZTTMXMapInfo::formatWithXML(xml, resourcePath));
}

// A file that could not be read arrives as an empty map info rather than null, and gives a node
// without layers.
bool ZTTMXTiledMap::buildWithMapInfo(ZTTMXMapInfo* mapInfo) {
    if (!mapInfo) return false;
    mapSize_ = mapInfo->mapSize();
    tileSize_ = mapInfo->tileSize();
    mapOrientation_ = mapInfo->orientation();
    objectGroups_ = mapInfo->objectGroups();
    properties_ = mapInfo->properties();
    tileProperties_ = mapInfo->tileProperties();

    std::int32_t n = 0;
    for (const Ref<ZTTMXLayerInfo>& info : mapInfo->layers()) {
        // Hidden layers use up no number: with the second of three hidden, the others get 0 and 1.
        if (!info->isVisible()) continue;
        ZTTMXLayer* layer = parseLayer(info.get(), mapInfo);
        if (!layer) return false;
        addChild(layer, n, n);
        ++n;
        const CGSize current = contentSize();
        const CGSize other = layer->contentSize();
        // Width and height grow separately: layers of 320x320 and 640x160 give 640x320.
        setContentSize(CGSize{std::max(current.width, other.width), std::max(current.height, other.height)});
    }
    return true;
}

ZTTMXLayer* ZTTMXTiledMap::parseLayer(ZTTMXLayerInfo* layerInfo, ZTTMXMapInfo* mapInfo) {
    ZTTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    ZTTMXLayer* layer = ZTTMXLayer::layerWithTilesetInfo(tileset, layerInfo, mapInfo);
    if (!layer || !layer->setupTiles()) return nullptr;
    return layer;
}

// A layer draws from one tileset: the last in the document whose first id is reached by some tile.
// With first ids 1 and 101, tiles 5 and 120 select the second, while 5 and 90 select the first.
ZTTMXTilesetInfo* ZTTMXTiledMap::tilesetForLayer(ZTTMXLayerInfo* layerInfo, ZTTMXMapInfo* mapInfo) {
    if (!layerInfo->hasTiles()) return nullptr;
    const std::vector<std::uint32_t>& tiles = layerInfo->tiles();
    const auto& tilesets = mapInfo->tilesets();
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        const std::uint32_t first = (*it)->firstGid();
        for (const std::uint32_t tile : tiles) {
            // Tile 0 is empty and belongs to no tileset. The mask drops the flag bits, which could
            // otherwise lift a small id past a later tileset's first id.
            if (tile != 0 && (tile & kZTFlippedMask) >= first) return it->get();
        }
    }
    return nullptr;
}

ZTTMXLayer* ZTTMXTiledMap::layerNamed(const std::string& name) const {
    const ZTArray* kids = children();
    if (!kids) return nullptr;
    for (std::uint32_t i = 0; i < kids->count(); ++i) {
        // Callers may add other kinds of node to the map, so the cast skips what is not a layer.
        auto* layer = dynamic_cast<ZTTMXLayer*>(kids->objectAtIndex(i));
        if (layer && layer->layerName() == name) return layer;
    }
    return nullptr;
}

ZTTMXObjectGroup* ZTTMXTiledMap::objectGroupNamed(const std::string& name) const {
    for (const Ref<ZTTMXObjectGroup>& group : objectGroups_) {
        if (group->groupName() == name) return group.get();
    }
    return nullptr;
}

std::optional<std::string> ZTTMXTiledMap::propertyNamed(const std::string& name) const {
    const auto it = properties_.find(name);
    if (it == properties_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

const nlohmann::json* ZTTMXTiledMap::propertiesForGID(std::uint32_t gid) const {
    // The keys are plain ids, so the caller strips flag bits first. A tile tag without properties
    // yields an empty object, not null.
    const auto it = tileProperties_.find(gid);
    return it == tileProperties_.end() ? nullptr : &it->second;
}
