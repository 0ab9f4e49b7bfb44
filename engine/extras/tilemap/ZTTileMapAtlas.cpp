/*
 * Draws a grid of tiles from a small map image. The image is read into tgaInfo_, its cells with a
 * non-zero first byte are counted, the base node is set up for that many quads, and one quad is
 * written per counted cell. posToAtlasIndex_ records which quad belongs to which cell, so setTile
 * can rewrite just that one. Cell reads and changes go through cellOffset, which needs the image,
 * so they work until releaseMap drops it.
 */
#include "engine/extras/tilemap/ZTTileMapAtlas.h"

#include <fmt/format.h>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"

namespace {

std::string cellKey(int x, int y) { return fmt::format("{},{}", x, y); }

}  // namespace

ZTTileMapAtlas* ZTTileMapAtlas::tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                         std::uint32_t tileWidth, std::uint32_t tileHeight) {
    return ztCreate<ZTTileMapAtlas>(ZT_INIT(initWithTileFile, tile, mapFile, tileWidth, tileHeight));
}

ZTTileMapAtlas::ZTTileMapAtlas() = default;
ZTTileMapAtlas::~ZTTileMapAtlas() = default;

bool ZTTileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, std::uint32_t tileWidth,
                                      std::uint32_t tileHeight) {
    // The map is loaded and counted first because the base initialiser takes the number of quads;
    // the quads are written last, once the atlas exists.
    loadTGAfile(mapFile);
    calculateItemsToRender();
    if (!ZTAtlasNode::initWithTileFile(tile, tileWidth, tileHeight, itemsToRender_)) return false;
    updateAtlasValues();
    setContentSize(CGSize{float(itemWidth()) * float(tgaInfo_->width), float(tgaInfo_->height) * float(itemHeight())});
    return true;
}

void ZTTileMapAtlas::loadTGAfile(const std::string& file) {
    const std::string path = ZTFileUtils::sharedFileUtils()->fullPathForFilename(file);
    tgaInfo_ = path.empty() ? nullptr : tgaReadFile(path);
    // One cell is three bytes: other depths would be read across pixels.
    if (!tgaInfo_ || tgaInfo_->status != kTGAOk || tgaInfo_->pixelDepth != 24) {
        // Dropping a rejected image before raising leaves tgaInfo() null, as it is after
        // releaseMap.
        tgaInfo_.reset();
        throw ZTException(kZTTileMapAtlasLoadTGAException, "TileMapAtas cannot load TGA file");
    }
}

void ZTTileMapAtlas::calculateItemsToRender() {
    itemsToRender_ = 0;
    for (int x = 0; x < tgaInfo_->width; ++x) {
        for (int y = 0; y < tgaInfo_->height; ++y) {
            // Pixels lie row after row, three bytes each: with width 10, cell (3, 2) starts at (3
            // + 2 * 10) * 3 = 69.
            if (tgaInfo_->imageData[(std::size_t(x) + std::size_t(y) * std::size_t(tgaInfo_->width)) * 3] != 0) {
                ++itemsToRender_;
            }
        }
    }
}

// Numbers the quads column by column, skipping empty cells: if (0, 0) is empty but (0, 1) and (1,
// 0) are not, those two get quads 0 and 1. The bound on total keeps the writes within the count
// the atlas was set up for.
void ZTTileMapAtlas::updateAtlasValues() {
    posToAtlasIndex_.clear();
    std::uint32_t total = 0;
    for (int x = 0; x < tgaInfo_->width; ++x) {
        for (int y = 0; y < tgaInfo_->height && total < itemsToRender_; ++y) {
            const std::uint8_t* cell =
                &tgaInfo_->imageData[(std::size_t(x) + std::size_t(y) * std::size_t(tgaInfo_->width)) * 3];
            if (cell[0] == 0) continue;
            updateAtlasValueAt(CGPoint{float(x), float(y)}, ztColor3B{cell[0], cell[1], cell[2]}, total);
            posToAtlasIndex_[cellKey(x, y)] = total;
            ++total;
        }
    }
}

// The first byte picks the tile: with 8 tiles per row, 19 is row 2, column 3. For tiles 32 wide,
// scale 2 and a texture 512 pixels wide, left is 3 * 32 * 2 / 512 = 0.375 and right is 0.5. The
// scale enters only the texture coordinates, not the vertices.
void ZTTileMapAtlas::updateAtlasValueAt(CGPoint position, ztColor3B value, std::uint32_t index) {
    ZTTextureAtlas* atlas = textureAtlas();
    ZTTexture2D* texture = atlas->texture();
    const float textureWide = texture ? float(texture->pixelsWide()) : 1;
    const float textureHigh = texture ? float(texture->pixelsHigh()) : 1;
    const float s = ztContentScaleFactor();
    const float w = float(itemWidth()), h = float(itemHeight());
    // At least 1, because the tile number is divided by it.
    const std::uint32_t perRow = std::max<std::uint32_t>(itemsPerRow(), 1);
    const float row = float(value.r / perRow);
    const float column = float(value.r % perRow);
    const float left = column * w * s / textureWide;
    const float right = left + w * s / textureWide;
    const float top = row * h * s / textureHigh;
    const float bottom = top + h * s / textureHigh;

    const float x = position.x, y = position.y;
    const ztColor3B c = displayedColor();
    const ztColor4B colour{c.r, c.g, c.b, displayedOpacity()};
    ztV3F_C4B_T2F_Quad quad{};
    quad.tl = {{x * w, (y + 1) * h, 0}, colour, {left, top}};
    quad.bl = {{x * w, y * h, 0}, colour, {left, bottom}};
    quad.tr = {{(x + 1) * w, (y + 1) * h, 0}, colour, {right, top}};
    quad.br = {{(x + 1) * w, y * h, 0}, colour, {right, bottom}};
    atlas->updateQuad(&quad, index);
}

std::size_t ZTTileMapAtlas::cellOffset(CGPoint position, const char* operation) const {
    if (!tgaInfo_) {
        throw ZTException(ZTRangeException,
                          fmt::format("{}: the map was freed by releaseMap; read and change cells before that",
                                      operation));
    }
    // The test is negated so that a NaN coordinate, which fails every comparison, is rejected too.
    if (!(position.x >= 0 && position.y >= 0 && position.x < tgaInfo_->width && position.y < tgaInfo_->height)) {
        throw ZTException(ZTRangeException,
                          fmt::format("{}: cell ({}, {}) is outside the map of {} x {} cells", operation, position.x,
                                      position.y, tgaInfo_->width, tgaInfo_->height));
    }
    // The casts drop fractions, so (3.7, 2.2) addresses cell (3, 2).
    return (std::size_t(position.x) + std::size_t(position.y) * std::size_t(tgaInfo_->width)) * 3;
}

ztColor3B ZTTileMapAtlas::tileAt(CGPoint position) const {
    const std::size_t offset = cellOffset(position, "tileAt");
    const std::uint8_t* cell = &tgaInfo_->imageData[offset];
    return ztColor3B{cell[0], cell[1], cell[2]};
}

void ZTTileMapAtlas::setTile(ztColor3B tile, CGPoint position) {
    const std::size_t offset = cellOffset(position, "setTile");
    std::uint8_t* cell = &tgaInfo_->imageData[offset];
    // An empty cell was given no quad, so there would be nothing to redraw.
    if (cell[0] == 0) return;
    cell[0] = tile.r;
    cell[1] = tile.g;
    cell[2] = tile.b;
    const auto it = posToAtlasIndex_.find(cellKey(int(position.x), int(position.y)));
    if (it != posToAtlasIndex_.end()) updateAtlasValueAt(position, tile, it->second);
}

std::optional<std::uint32_t> ZTTileMapAtlas::atlasIndexOfCell(int x, int y) const {
    const auto it = posToAtlasIndex_.find(cellKey(x, y));
    if (it == posToAtlasIndex_.end()) return std::nullopt;
    return it->second;
}

void ZTTileMapAtlas::releaseMap() {
    // The quads are held by the atlas, not here; with the index cleared too, atlasIndexOfCell
    // finds no cell any more.
    tgaInfo_.reset();
    posToAtlasIndex_.clear();
}
