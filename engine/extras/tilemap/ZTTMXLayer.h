#pragma once
// ZTTMXLayer: one tile layer of a tiled map, drawn as a sprite batch node
// over its tileset's image. Every non-empty tile is one quad of the atlas,
// written through one template sprite (no sprite object per tile) and placed
// by the map's orientation (orthogonal, isometric or hexagonal); the flag
// bits of a tile value mirror or turn its picture. `atlasIndexArray` holds,
// for each quad in atlas order, the index of the tile it shows, sorted, so a
// tile's quad is found by bisection.
//
// Single tiles can be read, changed, removed or pulled out as sprites (the
// only children a layer takes; addChild does nothing). Tile positions are
// (x, y) in tiles from the top-left; a position outside the layer, or any
// tile operation after releaseMap, raises ZTException (ZTRangeException).
//
// A layer whose tiles are all empty, or whose ids no tileset holds, has no
// tileset: it keeps its tile values but draws nothing. A layer of more
// non-empty tiles than an atlas can draw (kZTTextureAtlasMaxQuads) is
// refused by setupTiles.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/render/sprites/ZTSpriteBatchNode.h"

class ZTSprite;
class ZTTMXLayerInfo;
class ZTTMXMapInfo;
class ZTTMXTilesetInfo;

class ZTTMXLayer : public ZTSpriteBatchNode {
    ZT_CLASS(ZTTMXLayer)

public:
    // Autoreleased; null when the layer is refused.
    static ZTTMXLayer* layerWithTilesetInfo(ZTTMXTilesetInfo* tileset, ZTTMXLayerInfo* layerInfo,
                                            ZTTMXMapInfo* mapInfo);

    ZTTMXLayer();
    // Takes the layer description's tiles over (all empty when it has none).
    virtual bool initWithTilesetInfo(ZTTMXTilesetInfo* tileset, ZTTMXLayerInfo* layerInfo, ZTTMXMapInfo* mapInfo);
    // The quads of every non-empty tile; false when there are too many.
    bool setupTiles();

    // ---- Tiles ---------------------------------------------------------------------------
    std::uint32_t tileGIDAt(CGPoint pos);
    // The id without flags; the flag bits through `flags` when given.
    std::uint32_t tileGIDAt(CGPoint pos, std::uint32_t* flags);
    // A sprite over the tile's quad (made on first call, kept as a child with
    // tag = tile index), or null for an empty tile.
    ZTSprite* tileAt(CGPoint pos);
    void setTileGID(std::uint32_t gid, CGPoint pos);
    void setTileGID(std::uint32_t gid, CGPoint pos, std::uint32_t flags);
    void removeTileAt(CGPoint pos);
    // Frees the tile values and the index; the layer still draws.
    void releaseMap();

    // ---- Geometry ------------------------------------------------------------------------
    // The tile's lower-left corner in points.
    CGPoint positionAt(CGPoint pos);
    CGPoint positionForOrthoAt(CGPoint pos);
    CGPoint positionForIsoAt(CGPoint pos);
    CGPoint positionForHexAt(CGPoint pos);
    CGPoint calculateLayerOffset(CGPoint offset);
    int vertexZForPos(CGPoint pos);

    std::optional<std::string> propertyNamed(const std::string& name) const;
    void parseInternalProperties();

    // ---- Children ------------------------------------------------------------------------
    using ZTSpriteBatchNode::addChild;
    using ZTSpriteBatchNode::removeChild;
    // Does nothing: children come only from tileAt.
    void addChild(ZTNode* child, std::int32_t z, std::int32_t tag) override;
    // Removes a tile sprite and its tile.
    void removeChild(ZTNode* child, bool cleanup) override;

    // ---- Properties ----------------------------------------------------------------------
    const std::string& layerName() const { return layerName_; }
    void setLayerName(const std::string& v) { layerName_ = v; }
    CGSize layerSize() const { return layerSize_; }
    CGSize mapTileSize() const { return mapTileSize_; }
    std::uint32_t layerOrientation() const { return layerOrientation_; }
    const std::vector<std::uint32_t>& tiles() const { return tiles_; }
    ZTTMXTilesetInfo* tileset() const { return tileset_.get(); }
    const nlohmann::json& properties() const { return properties_; }
    std::uint8_t opacity() const { return opacity_; }
    std::uint32_t minGID() const { return minGID_; }
    std::uint32_t maxGID() const { return maxGID_; }
    int vertexZvalue() const { return vertexZvalue_; }
    bool useAutomaticVertexZ() const { return useAutomaticVertexZ_; }
    const std::vector<std::uint32_t>& atlasIndexArray() const { return atlasIndexArray_; }

protected:
    ~ZTTMXLayer() override;

private:
    static constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;
    // Raises unless the position is a tile of the layer; answers its index.
    std::uint32_t tileIndex(CGPoint pos, const char* operation) const;
    CGRect tileRectInPoints(std::uint32_t gid) const;
    ZTSprite* reusedTileWithRect(CGRect rect);
    void setupTileSprite(ZTSprite* sprite, CGPoint pos, std::uint32_t gid);
    // The template sprite set up for the tile's rectangle, place and flags.
    ZTSprite* preparedTile(std::uint32_t gid, CGPoint pos);
    ZTSprite* insertTileForGID(std::uint32_t gid, CGPoint pos);
    ZTSprite* updateTileForGID(std::uint32_t gid, CGPoint pos);
    ZTSprite* appendTileForGID(std::uint32_t gid, CGPoint pos);
    std::uint32_t atlasIndexForExistantZ(std::uint32_t z) const;
    std::uint32_t atlasIndexForNewZ(std::uint32_t z) const;
    // Moves the atlas index of every tile sprite at or above `from` by `by`.
    void shiftTileSprites(std::uint32_t from, int by);

    std::string layerName_;
    CGSize layerSize_{0, 0};
    CGSize mapTileSize_{0, 0};
    std::uint32_t layerOrientation_ = 0;
    std::vector<std::uint32_t> tiles_;
    Ref<ZTTMXTilesetInfo> tileset_;
    nlohmann::json properties_ = nlohmann::json::object();
    std::uint8_t opacity_ = 255;
    std::uint32_t minGID_ = 0;
    std::uint32_t maxGID_ = 0;
    int vertexZvalue_ = 0;
    bool useAutomaticVertexZ_ = false;
    bool released_ = false;
    Ref<ZTSprite> reusedTile_;
    std::vector<std::uint32_t> atlasIndexArray_;
};
