#pragma once
// Reading of tile maps: XML documents in the TMX layout (a map element with
// tilesets, tile layers whose data is base64 text, optionally zlib or gzip
// compressed, object groups and properties). ZTTMXMapInfo reads one document,
// from a file or a string, tag by tag in document order, and fills
// plain descriptions: one ZTTMXTilesetInfo per tileset, one ZTTMXLayerInfo
// per tile layer, one ZTTMXObjectGroup per object group, and the map's and
// tiles' properties. ZTTMXTiledMap builds its layers from them.
//
// Maps come with downloaded resources, so nothing in them is trusted:
// - files they name (external tilesets, tileset images) must lie in the
//   map's folder or below it (no absolute path, no ".."); others are ignored;
// - external tilesets are followed at most kZTTMXMaxTilesetDepth deep and
//   never twice in one reading (a tileset that names itself is read once);
// - an element whose parent has not been read (a tile offset, image or tile
//   before any tileset, a property of nothing, an object outside a group) is
//   ignored;
// - a layer's tile data is exactly width × height ids: shorter data is
//   padded with empty tiles, longer data cut, and a layer larger than
//   kZTTMXMaxLayerTiles, or whose data does not decode or inflate, has no
//   tile data at all (hasTiles() false). Inflating never produces more than
//   width × height × 4 bytes.
// The document is read as a stream of tags and texts: at an XML error the
// reading stops and what was read before it stays in the description (a
// layer whose data was cut off by the error has no tiles).
//
// Main thread only (the file lookup).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"

class ZTTMXObjectGroup;

enum : std::int32_t {
    ZTTMXOrientationOrtho = 0,
    ZTTMXOrientationHex = 1,
    ZTTMXOrientationIso = 2,
};

// The flag bits of a tile value and its global id.
inline constexpr std::uint32_t kZTTMXTileHorizontalFlag = 0x80000000u;
inline constexpr std::uint32_t kZTTMXTileVerticalFlag = 0x40000000u;
inline constexpr std::uint32_t kZTTMXTileDiagonalFlag = 0x20000000u;
inline constexpr std::uint32_t kZTFlipedAll = 0xE0000000u;
inline constexpr std::uint32_t kZTFlippedMask = 0x1FFFFFFFu;

// Deepest chain of tilesets in files of their own.
inline constexpr int kZTTMXMaxTilesetDepth = 8;
// Most tiles of one layer: 4 bytes each, within the inflate limit.
inline constexpr std::uint64_t kZTTMXMaxLayerTiles = std::uint64_t(1) << 25;

// A map's properties and an object's fields: name -> value (texts; an
// object's "x" and "y" are numbers).
using ZTTMXProperties = nlohmann::json;

class ZTTMXTilesetInfo : public ZTObject {
    ZT_CLASS(ZTTMXTilesetInfo)

public:
    bool init() { return true; }

    // The tile's rectangle in pixels inside the tileset image (rows from the
    // top); the flag bits are ignored. The zero rectangle when the image
    // holds no whole tile across.
    CGRect rectForGID(std::uint32_t gid) const;

    const std::string& name() const { return name_; }
    void setName(const std::string& v) { name_ = v; }
    std::uint32_t firstGid() const { return firstGid_; }
    void setFirstGid(std::uint32_t v) { firstGid_ = v; }
    CGSize tileSize() const { return tileSize_; }
    void setTileSize(CGSize v) { tileSize_ = v; }
    std::uint32_t spacing() const { return spacing_; }
    void setSpacing(std::uint32_t v) { spacing_ = v; }
    std::uint32_t margin() const { return margin_; }
    void setMargin(std::uint32_t v) { margin_ = v; }
    const std::string& sourceImage() const { return sourceImage_; }
    void setSourceImage(const std::string& v) { sourceImage_ = v; }
    CGSize imageSize() const { return imageSize_; }
    void setImageSize(CGSize v) { imageSize_ = v; }
    CGPoint tileOffset() const { return tileOffset_; }
    // Also sets the anchor: the offset as a fraction of the tile size.
    void setTileOffset(CGPoint offset);
    CGPoint tileAnchorPoint() const { return tileAnchorPoint_; }

protected:
    ~ZTTMXTilesetInfo() override = default;

private:
    std::string name_;
    std::uint32_t firstGid_ = 0;
    CGSize tileSize_{0, 0};
    std::uint32_t spacing_ = 0;
    std::uint32_t margin_ = 0;
    std::string sourceImage_;
    CGSize imageSize_{0, 0};
    CGPoint tileOffset_{0, 0};
    CGPoint tileAnchorPoint_{0, 0};
};

class ZTTMXLayerInfo : public ZTObject {
    ZT_CLASS(ZTTMXLayerInfo)

public:
    bool init() { return true; }

    const std::string& name() const { return name_; }
    void setName(const std::string& v) { name_ = v; }
    // In tiles; never negative.
    CGSize layerSize() const { return layerSize_; }
    void setLayerSize(CGSize v) { layerSize_ = v; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    std::uint8_t opacity() const { return opacity_; }
    void setOpacity(std::uint8_t v) { opacity_ = v; }
    CGPoint offset() const { return offset_; }
    void setOffset(CGPoint v) { offset_ = v; }
    // width × height values, row by row from the top-left, with their flags;
    // empty (hasTiles() false) when the layer's data could not be read.
    std::vector<std::uint32_t>& tiles() { return tiles_; }
    bool hasTiles() const { return hasTiles_; }
    // Takes the data as the layer's tiles, padded or cut to width × height.
    void setTiles(std::vector<std::uint32_t> tiles);
    std::uint32_t minGID() const { return minGID_; }
    void setMinGID(std::uint32_t v) { minGID_ = v; }
    std::uint32_t maxGID() const { return maxGID_; }
    void setMaxGID(std::uint32_t v) { maxGID_ = v; }
    ZTTMXProperties& properties() { return properties_; }

protected:
    ~ZTTMXLayerInfo() override = default;

private:
    std::string name_;
    CGSize layerSize_{0, 0};
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    CGPoint offset_{0, 0};
    std::vector<std::uint32_t> tiles_;
    bool hasTiles_ = false;
    std::uint32_t minGID_ = 100000;
    std::uint32_t maxGID_ = 0;
    ZTTMXProperties properties_ = ZTTMXProperties::object();
};

class ZTTMXMapInfo : public ZTObject {
    ZT_CLASS(ZTTMXMapInfo)

public:
    // Autoreleased.
    static ZTTMXMapInfo* formatWithTMXFile(const std::string& file);
    static ZTTMXMapInfo* formatWithXML(const std::string& xml, const std::string& resourcePath);

    ZTTMXMapInfo();
    // The file found by the file lookup; a file that cannot be read leaves
    // the description empty (the initialiser still succeeds).
    bool initWithTMXFile(const std::string& file);
    // Relative paths of the document are taken from `resourcePath`.
    bool initWithXML(const std::string& xml, const std::string& resourcePath);

    std::int32_t orientation() const { return orientation_; }
    CGSize mapSize() const { return mapSize_; }
    CGSize tileSize() const { return tileSize_; }
    const std::vector<Ref<ZTTMXLayerInfo>>& layers() const { return layers_; }
    const std::vector<Ref<ZTTMXTilesetInfo>>& tilesets() const { return tilesets_; }
    const std::vector<Ref<ZTTMXObjectGroup>>& objectGroups() const { return objectGroups_; }
    const ZTTMXProperties& properties() const { return properties_; }
    // Global tile id -> that tile's properties.
    const std::map<std::uint32_t, ZTTMXProperties>& tileProperties() const { return tileProperties_; }
    const std::string& filename() const { return filename_; }
    const std::string& resources() const { return resources_; }

    // The parser's side: one start tag with its attributes, one end tag, text.
    using Attributes = std::map<std::string, std::string>;
    void startElement(const std::string& name, const Attributes& attributes);
    void endElement(const std::string& name);
    void foundCharacters(const char* text, std::size_t length);

protected:
    ~ZTTMXMapInfo() override;

private:
    void internalInit(const std::string& file, const std::string& resourcePath);
    void parseXMLFile(const std::string& file);
    void parseXMLData(const std::string& data);
    // A file named by the document, beside the map (or in the resource
    // folder); nothing when the name would leave that folder.
    std::optional<std::string> pathBesideMap(const std::string& name) const;
    void finishData();

    std::int32_t orientation_ = ZTTMXOrientationOrtho;
    CGSize mapSize_{0, 0};
    CGSize tileSize_{0, 0};
    std::vector<Ref<ZTTMXLayerInfo>> layers_;
    std::vector<Ref<ZTTMXTilesetInfo>> tilesets_;
    std::vector<Ref<ZTTMXObjectGroup>> objectGroups_;
    ZTTMXProperties properties_ = ZTTMXProperties::object();
    std::map<std::uint32_t, ZTTMXProperties> tileProperties_;
    std::string filename_;
    std::string resources_;

    std::string currentString_;
    bool storingCharacters_ = false;
    int layerAttribs_ = 1;
    int parentElement_ = 0;
    std::uint32_t parentGID_ = 0;
    std::uint32_t currentFirstGID_ = 0;
    // External tilesets being read, and those read already.
    int tilesetDepth_ = 0;
    std::set<std::string> visitedTilesets_;
};
