#pragma once
// ZTTMXTiledMap: a node that shows a tile map: one ZTTMXLayer child per
// visible tile layer (z order and tag its number among them), in document
// order, and the map's object groups and properties for the caller. Its
// content size covers every layer.
//
// A map whose document gives no layer still makes a node (with nothing to
// draw); a layer that cannot be made (more tiles than an atlas draws, or
// larger than kZTTMXMaxLayerTiles) fails the initialiser.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTNode.h"

class ZTTMXLayer;
class ZTTMXLayerInfo;
class ZTTMXMapInfo;
class ZTTMXObjectGroup;
class ZTTMXTilesetInfo;

class ZTTMXTiledMap : public ZTNode {
    ZT_CLASS(ZTTMXTiledMap)

public:
    // Autoreleased; null when the map cannot be built.
    static ZTTMXTiledMap* tiledMapWithTMXFile(const std::string& file);
    static ZTTMXTiledMap* tiledMapWithXML(const std::string& xml, const std::string& resourcePath);

    ZTTMXTiledMap();
    virtual bool initWithTMXFile(const std::string& file);
    virtual bool initWithXML(const std::string& xml, const std::string& resourcePath);
    bool buildWithMapInfo(ZTTMXMapInfo* mapInfo);

    // The first layer child of that name, or null.
    ZTTMXLayer* layerNamed(const std::string& name) const;
    ZTTMXObjectGroup* objectGroupNamed(const std::string& name) const;
    std::optional<std::string> propertyNamed(const std::string& name) const;
    // The properties of a global tile id, or null.
    const nlohmann::json* propertiesForGID(std::uint32_t gid) const;

    CGSize mapSize() const { return mapSize_; }
    CGSize tileSize() const { return tileSize_; }
    std::int32_t mapOrientation() const { return mapOrientation_; }
    const std::vector<Ref<ZTTMXObjectGroup>>& objectGroups() const { return objectGroups_; }
    const nlohmann::json& properties() const { return properties_; }

protected:
    ~ZTTMXTiledMap() override;

private:
    ZTTMXLayer* parseLayer(ZTTMXLayerInfo* layerInfo, ZTTMXMapInfo* mapInfo);
    ZTTMXTilesetInfo* tilesetForLayer(ZTTMXLayerInfo* layerInfo, ZTTMXMapInfo* mapInfo);

    CGSize mapSize_{0, 0};
    CGSize tileSize_{0, 0};
    std::int32_t mapOrientation_ = 0;
    std::vector<Ref<ZTTMXObjectGroup>> objectGroups_;
    nlohmann::json properties_ = nlohmann::json::object();
    std::map<std::uint32_t, nlohmann::json> tileProperties_;
};
