#pragma once
// ZTTileMapAtlas: the engine's simple grid map. An atlas node whose cells
// come from a small 24-bit TGA image, one pixel per cell (y from the bottom
// row): the pixel's first byte is the number of the tile drawn there,
// counted through the tile image in rows of equal cells, 0 an empty cell;
// the other two bytes travel with the cell. The quads are made once for the
// non-empty cells: a cell can change its tile, but an empty cell gains none.
//
// A map file that does not load, or is not 24 bits per pixel, raises
// ZTException named "TileMapAtlasLoadTGA". Cells outside the map, and cell
// access after releaseMap, raise ZTException (ZTRangeException).
//
// Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "engine/extras/tilemap/ZTTGAlib.h"
#include "engine/render/sprites/ZTAtlasNode.h"

inline constexpr const char* kZTTileMapAtlasLoadTGAException = "TileMapAtlasLoadTGA";

class ZTTileMapAtlas : public ZTAtlasNode {
    ZT_CLASS(ZTTileMapAtlas)

public:
    // Autoreleased.
    static ZTTileMapAtlas* tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                    std::uint32_t tileWidth, std::uint32_t tileHeight);

    ZTTileMapAtlas();
    using ZTAtlasNode::initWithTileFile;
    virtual bool initWithTileFile(const std::string& tile, const std::string& mapFile, std::uint32_t tileWidth,
                                  std::uint32_t tileHeight);

    // The cell's three bytes.
    ztColor3B tileAt(CGPoint position) const;
    // Nothing for an empty cell; otherwise stores the bytes and redraws the cell.
    void setTile(ztColor3B tile, CGPoint position);
    // Frees the map image and the index; the quads stay and keep drawing.
    void releaseMap();

    const sImageTGA* tgaInfo() const { return tgaInfo_.get(); }
    std::uint32_t itemsToRender() const { return itemsToRender_; }
    // The quad of a non-empty cell, or nothing.
    std::optional<std::uint32_t> atlasIndexOfCell(int x, int y) const;

    void updateAtlasValues() override;

protected:
    ~ZTTileMapAtlas() override;

private:
    void loadTGAfile(const std::string& file);
    void calculateItemsToRender();
    void updateAtlasValueAt(CGPoint position, ztColor3B value, std::uint32_t index);
    // Raises unless the map is kept and the cell lies in it; its byte offset.
    std::size_t cellOffset(CGPoint position, const char* operation) const;

    std::unique_ptr<sImageTGA> tgaInfo_;
    std::map<std::string, std::uint32_t> posToAtlasIndex_;
    std::uint32_t itemsToRender_ = 0;
};
