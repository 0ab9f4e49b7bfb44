/*
 * Holds one layer of a tile map twice: as values per cell in tiles_ and as quads in the batch
 * node's atlas. A cell's number, x + y × width, ties the parts together: it indexes tiles_, is the
 * tag of a tile's sprite, and is listed in atlasIndexArray_, whose entry i names the cell drawn by
 * quad i. That list stays sorted, and edits must change it, the atlas and tiles_ together.
 * initWithTilesetInfo takes the data over, then setupTiles builds the quads; sprites for single
 * tiles are made only when tileAt asks.
 */
#include "engine/extras/tilemap/ZTTMXLayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/base/ZTText.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/support/ZTPropertyList.h"
#include "engine/extras/tilemap/ZTTMXXMLParser.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "engine/render/textures/ZTTextureCache.h"

namespace {

CGRect divided(CGRect r, float s) {
    return CGRect{{r.origin.x / s, r.origin.y / s}, {r.size.width / s, r.size.height / s}};
}

}  // namespace

ZTTMXLayer* ZTTMXLayer::layerWithTilesetInfo(ZTTMXTilesetInfo* tileset, ZTTMXLayerInfo* layerInfo,
                                             ZTTMXMapInfo* mapInfo) {
    return ztCreate<ZTTMXLayer>(ZT_INIT(initWithTilesetInfo, tileset, layerInfo, mapInfo));
}

ZTTMXLayer::ZTTMXLayer() = default;

ZTTMXLayer::~ZTTMXLayer() {
    // Cuts the tie to this layer, so that a tile still held elsewhere does not point at a
    // destroyed batch node.
    if (reusedTile_) reusedTile_->setBatchNode(nullptr);
}

bool ZTTMXLayer::initWithTilesetInfo(ZTTMXTilesetInfo* tileset, ZTTMXLayerInfo* layerInfo, ZTTMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo) return false;
    const CGSize size = layerInfo->layerSize();
    // Multiplied in 64 bits, so that the limit is tested on the true number of cells.
    const std::uint64_t cells = std::uint64_t(size.width) * std::uint64_t(size.height);
    if (cells > kZTTMXMaxLayerTiles) return false;

    ZTTexture2D* texture = tileset ? ZTTextureCache::sharedTextureCache()->addImage(tileset->sourceImage()) : nullptr;
    // Starts with room for about a third of the cells: 100 x 100 cells give 3501 quads. The added
    // 1 keeps the capacity above zero for an empty layer.
    const auto capacity = std::min<std::uint32_t>(std::uint32_t(float(cells) * 0.35f + 1), kZTTextureAtlasMaxQuads);
    if (!ZTSpriteBatchNode::initWithTexture(texture, capacity)) return false;

    layerName_ = layerInfo->name();
    layerSize_ = size;
    // The layer takes the tile values over; a layer without data is empty.
    if (!layerInfo->hasTiles()) layerInfo->setTiles({});
    tiles_ = std::move(layerInfo->tiles());
    // Missing cells become 0 and surplus ones are cut, so any cell number within the layer is a
    // valid index into tiles_.
    tiles_.resize(std::size_t(cells), 0);
    minGID_ = layerInfo->minGID();
    maxGID_ = layerInfo->maxGID();
    opacity_ = layerInfo->opacity();
    properties_ = layerInfo->properties();
    tileset_ = tileset;
    mapTileSize_ = mapInfo->tileSize();
    layerOrientation_ = std::uint32_t(mapInfo->orientation());

    const float s = ztContentScaleFactor();
    // calculateLayerOffset reads mapTileSize_ and layerOrientation_, so both are set above.
    const CGPoint offset = calculateLayerOffset(layerInfo->offset());
    setPosition(CGPoint{offset.x / s, offset.y / s});
    atlasIndexArray_.reserve(std::size_t(std::min<std::uint64_t>(cells, kZTTextureAtlasMaxQuads)));
    setContentSize(CGSize{mapTileSize_.width * size.width / s, mapTileSize_.height * size.height / s});
    useAutomaticVertexZ_ = false;
    vertexZvalue_ = 0;
    return true;
}

bool ZTTMXLayer::setupTiles() {
    if (ZTTexture2D* tex = texture()) {
        if (tileset_) tileset_->setImageSize(tex->contentSizeInPixels());
        tex->setAliasTexParameters();
    }
    // Comes before the tiles are placed, because the vertex z given to each tile depends on these
    // properties.
    parseInternalProperties();
    // Counted up front, so a layer with too many tiles fails before any quad is added.
    const auto used = std::uint64_t(std::count_if(tiles_.begin(), tiles_.end(), [](std::uint32_t g) { return g; }));
    if (used > kZTTextureAtlasMaxQuads) return false;
    const auto width = std::uint32_t(layerSize_.width), height = std::uint32_t(layerSize_.height);
    // Row by row from the left gives rising cell numbers, which lets appendTileForGID add at the
    // end and keep atlasIndexArray_ sorted.
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t g = tiles_[std::size_t(x) + std::size_t(y) * width];
            if (g == 0) continue;
            // Without a tileset the values stay, but nothing is drawn.
            if (tileset_) appendTileForGID(g, CGPoint{float(x), float(y)});
            minGID_ = std::min(minGID_, g);
            maxGID_ = std::max(maxGID_, g);
        }
    }
    return true;
}

// ---- Properties ----------------------------------------------------------------------------

std::optional<std::string> ZTTMXLayer::propertyNamed(const std::string& name) const {
    const auto it = properties_.find(name);
    // A property that is not a string counts as absent.
    if (it == properties_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void ZTTMXLayer::parseInternalProperties() {
    const std::optional<std::string> vertexZ = propertyNamed("zt_vertexz");
    if (!vertexZ) return;
    if (*vertexZ == "automatic") {
        useAutomaticVertexZ_ = true;
        ZTGLProgram* program =
            ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTextureColorAlphaTest);
        setShaderProgram(program);
        if (program) {
            // A uniform is set on the program in use, so the program has to be made current first.
            program->use();
            const std::optional<std::string> alpha = propertyNamed("zt_alpha_func");
            program->setUniformLocation(program->uniformLocationForName(kZTUniformAlphaTestValue),
                                        alpha ? ztFloatValue(*alpha) : 0.0f);
        }
    } else {
        // Any other text is read as one fixed z for the whole layer.
        vertexZvalue_ = ztIntValue(*vertexZ);
    }
}

// ---- Geometry ------------------------------------------------------------------------------

CGPoint ZTTMXLayer::positionAt(CGPoint pos) {
    // The helpers below answer in pixels and the result is turned into points at the end. An
    // unknown orientation gives the origin.
    CGPoint p{0, 0};
    switch (layerOrientation_) {
        case ZTTMXOrientationOrtho: p = positionForOrthoAt(pos); break;
        case ZTTMXOrientationIso: p = positionForIsoAt(pos); break;
        case ZTTMXOrientationHex: p = positionForHexAt(pos); break;
        default: break;
    }
    const float s = ztContentScaleFactor();
    return CGPoint{p.x / s, p.y / s};
}

CGPoint ZTTMXLayer::positionForOrthoAt(CGPoint pos) {
    // Map rows count down from the top while positions count up from the bottom. With 10 rows of
    // 32 x 32 tiles, cell (2, 0) lies at (64, 288).
    return CGPoint{pos.x * mapTileSize_.width, mapTileSize_.height * (layerSize_.height - pos.y - 1)};
}

CGPoint ZTTMXLayer::positionForIsoAt(CGPoint pos) {
    // Steps in x go right and down, steps in y go left and down, by half a tile each. In a 10 x 10
    // map of 64 x 32 tiles, cell (0, 0) is at (288, 288) and cell (9, 9) at (288, 0).
    return CGPoint{mapTileSize_.width / 2 * (layerSize_.width + pos.x - pos.y - 1),
                   mapTileSize_.height / 2 * (layerSize_.height * 2 - pos.x - pos.y - 2)};
}

CGPoint ZTTMXLayer::positionForHexAt(CGPoint pos) {
    // Odd columns sit half a tile lower, and columns are three quarters of a tile apart so that
    // neighbouring hexagons interlock.
    const float diffY = int(pos.x) % 2 == 1 ? -mapTileSize_.height / 2 : 0;
    return CGPoint{pos.x * mapTileSize_.width * 0.75f, mapTileSize_.height * (layerSize_.height - pos.y - 1) + diffY};
}

CGPoint ZTTMXLayer::calculateLayerOffset(CGPoint offset) {
    switch (layerOrientation_) {
        // The offset counts in tiles, with y downwards, hence the minus.
        case ZTTMXOrientationOrtho: return CGPoint{offset.x * mapTileSize_.width, -offset.y * mapTileSize_.height};
        case ZTTMXOrientationIso:
            return CGPoint{mapTileSize_.width / 2 * (offset.x - offset.y),
                           mapTileSize_.height / 2 * (-offset.x - offset.y)};
        default: return CGPoint{0, 0};
    }
}

// Automatic values are negative and rise towards the front of the map. In a 10 x 10 layer, an
// orthogonal map gives -10 for the top row and -1 for the bottom one; an isometric map gives -20
// for cell (0, 0) and -2 for cell (9, 9).
int ZTTMXLayer::vertexZForPos(CGPoint pos) {
    if (!useAutomaticVertexZ_) return vertexZvalue_;
    switch (layerOrientation_) {
        case ZTTMXOrientationIso: {
            const int maxVal = int(layerSize_.width + layerSize_.height);
            return int(pos.x + pos.y - float(maxVal));
        }
        case ZTTMXOrientationOrtho: return int(pos.y - layerSize_.height);
        default: return 0;
    }
}

// ---- Tiles ---------------------------------------------------------------------------------

std::uint32_t ZTTMXLayer::tileIndex(CGPoint pos, const char* operation) const {
    if (released_) {
        throw ZTException(ZTRangeException,
                          fmt::format("{}: the layer's tiles were freed by releaseMap; read tiles before that", operation));
    }
    // Written as a negated test so that a coordinate that is not a number is refused too.
    if (!(pos.x >= 0 && pos.y >= 0 && pos.x < layerSize_.width && pos.y < layerSize_.height)) {
        throw ZTException(ZTRangeException,
                          fmt::format("{}: ({}, {}) is outside the layer of {} x {} tiles; keep x and y within it",
                                      operation, pos.x, pos.y, layerSize_.width, layerSize_.height));
    }
    // Expects whole coordinates: in a layer 10 tiles wide, (3, 2) is cell 23.
    return std::uint32_t(pos.x + pos.y * layerSize_.width);
}

// Needs a tileset, so setupTiles, setTileGID and tileAt test tileset_ before they get here.
CGRect ZTTMXLayer::tileRectInPoints(std::uint32_t gid) const {
    return divided(tileset_->rectForGID(gid), ztContentScaleFactor());
}

std::uint32_t ZTTMXLayer::tileGIDAt(CGPoint pos) { return tileGIDAt(pos, nullptr); }

std::uint32_t ZTTMXLayer::tileGIDAt(CGPoint pos, std::uint32_t* flags) {
    // A stored value carries the flip flags and the tile number together; the two masks take them
    // apart.
    const std::uint32_t tile = tiles_[tileIndex(pos, "tileGIDAt")];
    if (flags) *flags = tile & kZTFlipedAll;
    return tile & kZTFlippedMask;
}

// One sprite serves as the pattern for tile after tile, since the atlas keeps just the quad. The
// pointer handed back by the append, insert and update methods is this same sprite, so it
// describes the tile only until the next one is prepared.
ZTSprite* ZTTMXLayer::reusedTileWithRect(CGRect rect) {
    if (!reusedTile_) {
        reusedTile_ = ztMake<ZTSprite>(ZT_INIT(initWithTexture, texture(), rect, false));
    } else {
        reusedTile_->setBatchNode(nullptr);
        reusedTile_->setTextureRect(rect, false, rect.size);
    }
    reusedTile_->setBatchNode(this);
    return reusedTile_.get();
}

void ZTTMXLayer::setupTileSprite(ZTSprite* sprite, CGPoint pos, std::uint32_t gid) {
    const CGPoint at = positionAt(pos);
    sprite->setPosition(at);
    sprite->setVertexZ(float(vertexZForPos(pos)));
    sprite->setOpacity(opacity_);
    // The sprite may still carry the flips and rotation of the tile before, so they are reset
    // first.
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    sprite->setRotation(0);
    sprite->setAnchorPoint(tileset_ ? tileset_->tileAnchorPoint() : CGPointZero);
    if (gid & kZTTMXTileDiagonalFlag) {
        // Turned by a quarter about the tile's centre.
        sprite->setAnchorPoint(CGPoint{0.5f, 0.5f});
        // The quarter turn exchanges width and height, so the centre moves by half of the other
        // side: a tile of 32 x 64 points is centred at (32, 16) from its cell's position.
        const CGSize size = sprite->contentSize();
        sprite->setPosition(CGPoint{at.x + size.height / 2, at.y + size.width / 2});
        // The diagonal flag exchanges the tile's x and y axes. Together with the other two flags
        // that makes four cases, each written as a quarter turn with or without a horizontal flip.
        const std::uint32_t flag = gid & (kZTTMXTileHorizontalFlag | kZTTMXTileVerticalFlag);
        if (flag == kZTTMXTileHorizontalFlag) {
            sprite->setRotation(90);
        } else if (flag == kZTTMXTileVerticalFlag) {
            sprite->setRotation(270);
        } else if (flag == (kZTTMXTileHorizontalFlag | kZTTMXTileVerticalFlag)) {
            sprite->setRotation(90);
            sprite->setFlipX(true);
        } else {
            sprite->setRotation(270);
            sprite->setFlipX(true);
        }
    } else {
        if (gid & kZTTMXTileHorizontalFlag) sprite->setFlipX(true);
        if (gid & kZTTMXTileVerticalFlag) sprite->setFlipY(true);
    }
}

ZTSprite* ZTTMXLayer::preparedTile(std::uint32_t gid, CGPoint pos) {
    ZTSprite* tile = reusedTileWithRect(tileRectInPoints(gid));
    setupTileSprite(tile, pos, gid);
    return tile;
}

// For use in rising cell order only: the quad goes to the end of the atlas without a search, and
// tiles_ is not touched.
ZTSprite* ZTTMXLayer::appendTileForGID(std::uint32_t gid, CGPoint pos) {
    const auto z = std::uint32_t(pos.x + pos.y * layerSize_.width);
    ZTSprite* tile = preparedTile(gid, pos);
    const auto index = std::uint32_t(atlasIndexArray_.size());
    insertQuadFromSprite(tile, index);
    atlasIndexArray_.push_back(z);
    return tile;
}

ZTSprite* ZTTMXLayer::insertTileForGID(std::uint32_t gid, CGPoint pos) {
    const auto z = std::uint32_t(pos.x + pos.y * layerSize_.width);
    ZTSprite* tile = preparedTile(gid, pos);
    // With cells 3, 7 and 9 present, cell 8 gets index 2. The quad and the list entry go in at
    // that same place, and sprites from index 2 on move up by one.
    const std::uint32_t index = atlasIndexForNewZ(z);
    insertQuadFromSprite(tile, index);
    atlasIndexArray_.insert(atlasIndexArray_.begin() + index, z);
    shiftTileSprites(index, 1);
    tiles_[z] = gid;
    return tile;
}

ZTSprite* ZTTMXLayer::updateTileForGID(std::uint32_t gid, CGPoint pos) {
    const auto z = std::uint32_t(pos.x + pos.y * layerSize_.width);
    ZTSprite* tile = preparedTile(gid, pos);
    // The quad is replaced in place, so no index moves.
    const std::uint32_t index = atlasIndexForExistantZ(z);
    if (index != kNotFound) updateQuadFromSprite(tile, index);
    tiles_[z] = gid;
    return tile;
}

// Sprites made by tileAt remember their quad's index, so they have to follow when a quad before
// them is inserted or removed. The quads themselves are not moved here.
void ZTTMXLayer::shiftTileSprites(std::uint32_t from, int by) {
    const ZTArray* kids = children();
    if (!kids) return;
    for (std::uint32_t i = 0; i < kids->count(); ++i) {
        auto* sprite = dynamic_cast<ZTSprite*>(kids->objectAtIndex(i));
        if (sprite && sprite->atlasIndex() >= from) sprite->setAtlasIndex(std::uint32_t(int(sprite->atlasIndex()) + by));
    }
}

// The binary search relies on atlasIndexArray_ being sorted.
std::uint32_t ZTTMXLayer::atlasIndexForExistantZ(std::uint32_t z) const {
    const auto it = std::lower_bound(atlasIndexArray_.begin(), atlasIndexArray_.end(), z);
    if (it == atlasIndexArray_.end() || *it != z) return kNotFound;
    return std::uint32_t(it - atlasIndexArray_.begin());
}

std::uint32_t ZTTMXLayer::atlasIndexForNewZ(std::uint32_t z) const {
    return std::uint32_t(std::upper_bound(atlasIndexArray_.begin(), atlasIndexArray_.end(), z) -
                         atlasIndexArray_.begin());
}

ZTSprite* ZTTMXLayer::tileAt(CGPoint pos) {
    const std::uint32_t z = tileIndex(pos, "tileAt");
    const std::uint32_t gid = tileGIDAt(pos);
    if (gid == 0) return nullptr;
    // A sprite made earlier is found by its tag, so asking again for the same cell gives the same
    // sprite.
    if (auto* sprite = dynamic_cast<ZTSprite*>(getChildByTag(std::int32_t(z)))) return sprite;
    const std::uint32_t index = atlasIndexForExistantZ(z);
    if (!tileset_ || index == kNotFound) return nullptr;
    ZTSprite* tile = ZTSprite::spriteWithTexture(texture(), tileRectInPoints(gid));
    tile->setBatchNode(this);
    tile->setPosition(positionAt(pos));
    tile->setVertexZ(float(vertexZForPos(pos)));
    tile->setAnchorPoint(CGPointZero);
    tile->setOpacity(opacity_);
    // The tile's quad is already in the atlas at this index, so the sprite is attached to it
    // instead of adding a second one.
    addSpriteWithoutQuad(tile, index, std::int32_t(z));
    return tile;
}

void ZTTMXLayer::setTileGID(std::uint32_t gid, CGPoint pos) { setTileGID(gid, pos, 0); }

void ZTTMXLayer::setTileGID(std::uint32_t gid, CGPoint pos, std::uint32_t flags) {
    const std::uint32_t z = tileIndex(pos, "setTileGID");
    std::uint32_t currentFlags = 0;
    const std::uint32_t currentGID = tileGIDAt(pos, &currentFlags);
    if (currentGID == gid && currentFlags == flags) return;
    if (gid == 0) {
        removeTileAt(pos);
        return;
    }
    const std::uint32_t value = gid | flags;
    if (!tileset_) {
        // Nothing of this layer is drawn: only the value changes.
        tiles_[z] = value;
        return;
    }
    // Three cases: an empty cell needs a new quad, a cell with its own sprite is changed through
    // that sprite, and otherwise the existing quad is rewritten.
    if (currentGID == 0) {
        insertTileForGID(value, pos);
    } else if (auto* sprite = dynamic_cast<ZTSprite*>(getChildByTag(std::int32_t(z)))) {
        const CGRect rect = tileRectInPoints(gid);
        sprite->setTextureRect(rect, false, rect.size);
        if (flags) setupTileSprite(sprite, pos, value);
        tiles_[z] = value;
    } else {
        updateTileForGID(value, pos);
    }
}

void ZTTMXLayer::removeTileAt(CGPoint pos) {
    const std::uint32_t z = tileIndex(pos, "removeTileAt");
    if (tileGIDAt(pos) == 0) return;
    tiles_[z] = 0;
    const std::uint32_t index = atlasIndexForExistantZ(z);
    if (index == kNotFound) return;
    // Done before the quad itself goes, while index is still the place of both.
    atlasIndexArray_.erase(atlasIndexArray_.begin() + index);
    if (ZTNode* sprite = getChildByTag(std::int32_t(z))) {
        // Calls the base version on purpose: this class's removeChild would erase from
        // atlasIndexArray_ a second time and so drop the entry of the next tile.
        ZTSpriteBatchNode::removeChild(sprite, true);
    } else {
        textureAtlas()->removeQuadAtIndex(index);
        // Quads behind the gap have moved down by one, so a sprite at index + 1 now belongs to
        // index.
        shiftTileSprites(index, -1);
    }
}

// The quads stay in the atlas, so the layer can still be drawn. Later reads and edits by position
// are refused in tileIndex, through released_.
void ZTTMXLayer::releaseMap() {
    tiles_ = {};
    atlasIndexArray_ = {};
    released_ = true;
}

// ---- Children ------------------------------------------------------------------------------

void ZTTMXLayer::addChild(ZTNode* /*child*/, std::int32_t /*z*/, std::int32_t /*tag*/) {}

void ZTTMXLayer::removeChild(ZTNode* child, bool cleanup) {
    auto* sprite = dynamic_cast<ZTSprite*>(child);
    if (!sprite || sprite->parent() != this || refuseStructureChange("removeChild")) return;
    // Read before the base call detaches the sprite, because the index is the way back to its
    // cell.
    const std::uint32_t index = sprite->atlasIndex();
    // After releaseMap both lists are empty, and only the sprite itself is removed.
    if (!released_ && index < atlasIndexArray_.size()) {
        // The entry names the cell to clear, so it is used before it is erased.
        tiles_[atlasIndexArray_[index]] = 0;
        atlasIndexArray_.erase(atlasIndexArray_.begin() + index);
    }
    ZTSpriteBatchNode::removeChild(sprite, cleanup);
}
