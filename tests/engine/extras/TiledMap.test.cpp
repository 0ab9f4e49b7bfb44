/*
 * Builds tiled maps from XML and checks the layers they create: tile positions, drawn pixels, the
 * sprites made for single tiles and the quads in the texture atlas. A layer keeps a gid for each
 * cell but a quad only for cells that are not empty, and much of the checking is that the two stay
 * in step as tiles are set, removed or turned into sprites. The fixtures put the tile image in a
 * resource folder before a map is made, since the maps refer to it by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/ZTException.h"
#include "engine/extras/tilemap/ZTTMXLayer.h"
#include "engine/extras/tilemap/ZTTMXObjectGroup.h"
#include "engine/extras/tilemap/ZTTMXTiledMap.h"
#include "engine/extras/tilemap/ZTTMXXMLParser.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "tests/engine/extras/ExtrasTestSupport.h"
#include "tests/engine/render/GridDrawTest.h"
#include "tests/engine/render/ResourceFolder.h"
#include "tests/engine/render/SpriteTestSupport.h"

namespace {

using namespace extrastest;
using spritetest::Pixel;

// `extra` goes just before the bracket that closes the opening layer tag. Text that itself begins
// with a closing bracket can therefore end the tag early and add child elements, which the vertex
// z test makes use of.
std::string layerXML(const std::string& name, int w, int h, const std::vector<std::uint32_t>& tiles,
                     const std::string& extra = "") {
    return fmt::format("<layer name=\"{}\" width=\"{}\" height=\"{}\"{}><data encoding=\"base64\">{}</data></layer>",
                       name, w, h, extra, base64(tileBytes(tiles)));
}

// A map of w x h tiles of tw x th pixels over "tiles.png" (2 tiles across,
// 8 x 8 pixels each: gid 1 red, gid 2 green).
std::string mapXML(const std::string& orientation, int w, int h, int tw, int th, const std::string& layers) {
    // The map's tile size and the tileset's 8 x 8 are set apart, so positions can be tested with
    // large cells over the same small image.
    return fmt::format("<map orientation=\"{}\" width=\"{}\" height=\"{}\" tilewidth=\"{}\" tileheight=\"{}\">"
                       "<properties><property name=\"level\" value=\"3\"/></properties><tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
                       "<image source=\"tiles.png\" width=\"16\" height=\"8\"/></tileset>{}"
                       "<objectgroup name=\"spawn\"/>"
                       "</map>",
                       orientation, w, h, tw, th, layers);
}

// The package folder holds "tiles.png" for the maps of mapXML.
template <class DrawTest>
class WithTiles : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        folder_.bytes("tiles.png", std::string(reinterpret_cast<const char*>(tilesPNG().data()), tilesPNG().size()));
    }
    // Built once and kept, so that the two calls in SetUp refer to the same bytes.
    static const Bytes& tilesPNG() {
        static const Bytes bytes = png(cells(2, 1, 8, 8, {{255, 0, 0, 255}, {0, 255, 0, 255}}));
        return bytes;
    }
    static ZTTMXTiledMap* make(const std::string& xml) { return ZTTMXTiledMap::tiledMapWithXML(xml, ""); }

    ResourceFolder folder_;
};

class TiledMapTest : public WithTiles<spritetest::SpriteDrawTest> {};
// With the director's window, which grids are laid over.
class TiledMapGridTest : public WithTiles<drawtest::GridDrawTest> {};

TEST_F(TiledMapTest, TheLayersTilesAreDrawnWhereTheOrthogonalMapPutsThem) {
    // Gids are listed row by row from the top: 1, 0, 2, 0, then 0, 2, 0, 1. Four of the eight are
    // not 0, hence four quads.
    ZTTMXTiledMap* map = make(mapXML("orthogonal", 4, 2, 8, 8, layerXML("ground", 4, 2, {1, 0, 2, 0, 0, 2, 0, 1})));
    ASSERT_TRUE(map);
    ZTTMXLayer* layer = map->layerNamed("ground");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 4u);
    EXPECT_EQ(map->contentSize(), (CGSize{32, 16}));
    map->visit();
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, none{0, 0, 0, 0};
    EXPECT_EQ(pixel(4, 12), red);     // (0, 0), top row
    EXPECT_EQ(pixel(20, 12), green);  // (2, 0)
    EXPECT_EQ(pixel(12, 4), green);   // (1, 1)
    EXPECT_EQ(pixel(28, 4), red);     // (3, 1)
    EXPECT_EQ(pixel(12, 12), none);

    layer->removeTileAt(CGPoint{0, 0});
    layer->setTileGID(1, CGPoint{1, 0});  // an empty cell gets a tile
    // The old picture has to go, or the removed tile's red would still be there to read.
    clear();
    map->visit();
    EXPECT_EQ(pixel(4, 12), none);
    EXPECT_EQ(pixel(12, 12), red);
    EXPECT_EQ(map->propertyNamed("level"), "3");
    EXPECT_NE(map->objectGroupNamed("spawn"), nullptr);
}

TEST_F(TiledMapTest, TilePositionsOfEachOrientation) {
    struct Row {
        const char* orientation;
        int w, h, tw, th;
        CGPoint tile, expected;
    };
    // Orthogonal y counts up from the last row: (8 - 1 - 0) x 32 = 224. Isometric tiles step by
    // half a tile, so (0, 0) lies at x = 3 x 32 = 96 and y = 6 x 16 = 96, and (3, 3) directly
    // below at y = 0. Hexagonal columns are three quarters of a tile apart, 32 x 3 / 4 = 24, and
    // an odd column drops by 16, from 64 to 48.
    const Row table[] = {
        {"orthogonal", 10, 8, 32, 32, {0, 0}, {0, 224}},
        {"orthogonal", 10, 8, 32, 32, {9, 7}, {288, 0}},
        {"isometric", 4, 4, 64, 32, {0, 0}, {96, 96}},
        {"isometric", 4, 4, 64, 32, {3, 3}, {96, 0}},
        {"hexagonal", 4, 4, 32, 32, {0, 1}, {0, 64}},
        {"hexagonal", 4, 4, 32, 32, {1, 1}, {24, 48}},  // odd columns sit half a tile lower
        {"hexagonal", 4, 4, 32, 32, {2, 1}, {48, 64}},
    };
    for (const Row& r : table) {
        // Positions depend on the sizes and orientation alone, so empty cells will do. A layer
        // without tiles has no tileset, and positionAt must work all the same.
        std::vector<std::uint32_t> tiles(std::size_t(r.w * r.h), 0);
        ZTTMXTiledMap* map = make(mapXML(r.orientation, r.w, r.h, r.tw, r.th, layerXML("l", r.w, r.h, tiles)));
        ASSERT_TRUE(map);
        ZTTMXLayer* layer = map->layerNamed("l");
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->tileset(), nullptr);  // all empty
        EXPECT_EQ(layer->positionAt(r.tile), r.expected) << r.orientation << " " << r.tile.x << "," << r.tile.y;
    }
}

TEST_F(TiledMapTest, FlagsMirrorAndTurnATileSprite) {
    struct Row {
        std::uint32_t flags;
        float rotation;
        bool flipX, flipY;
        CGPoint anchor;
    };
    // The diagonal flag is shown as a quarter turn, with a horizontal flip where needed. Turning
    // about a corner would swing the tile out of its cell, so these rows move the anchor to the
    // middle; plain flips leave it at the corner.
    const Row table[] = {
        {kZTTMXTileHorizontalFlag, 0, true, false, {0, 0}},
        {kZTTMXTileVerticalFlag, 0, false, true, {0, 0}},
        {kZTTMXTileHorizontalFlag | kZTTMXTileVerticalFlag, 0, true, true, {0, 0}},
        {kZTTMXTileDiagonalFlag, 270, true, false, {0.5f, 0.5f}},
        {kZTTMXTileDiagonalFlag | kZTTMXTileHorizontalFlag, 90, false, false, {0.5f, 0.5f}},
        {kZTTMXTileDiagonalFlag | kZTTMXTileVerticalFlag, 270, false, false, {0.5f, 0.5f}},
        {kZTFlipedAll, 90, true, false, {0.5f, 0.5f}},
    };
    for (const Row& r : table) {
        ZTTMXTiledMap* map = make(mapXML("orthogonal", 2, 1, 8, 8, layerXML("l", 2, 1, {1, 2})));
        ASSERT_TRUE(map);
        ZTTMXLayer* layer = map->layerNamed("l");
        // The sprite is fetched before the gid changes, so the checks below show that setTileGID
        // updates an existing sprite in place.
        ZTSprite* sprite = layer->tileAt(CGPoint{0, 0});
        ASSERT_TRUE(sprite);
        EXPECT_EQ(layer->tileAt(CGPoint{0, 0}), sprite);  // the same child again
        layer->setTileGID(2, CGPoint{0, 0}, r.flags);
        SCOPED_TRACE(fmt::format("flags {:#x}", r.flags));
        EXPECT_EQ(sprite->rotation(), r.rotation);
        EXPECT_EQ(sprite->isFlipX(), r.flipX);
        EXPECT_EQ(sprite->isFlipY(), r.flipY);
        EXPECT_EQ(sprite->anchorPoint(), r.anchor);
        if (r.flags & kZTTMXTileDiagonalFlag) {
            // With the anchor in the middle, the position must be the centre of the 8 x 8 cell to
            // keep the tile where it was.
            EXPECT_EQ(sprite->position(), (CGPoint{4, 4}));
        }
        EXPECT_EQ(sprite->textureRect(), (CGRect{{8, 0}, {8, 8}}));
        std::uint32_t flags = 0;
        // The gid comes back without its flag bits, which are handed out separately through the
        // pointer.
        EXPECT_EQ(layer->tileGIDAt(CGPoint{0, 0}, &flags), 2u);
        EXPECT_EQ(flags, r.flags);
    }
}

TEST_F(TiledMapTest, ChangingTilesKeepsTheAtlasInTileOrder) {
    ZTTMXTiledMap* map = make(mapXML("orthogonal", 3, 1, 8, 8, layerXML("l", 3, 1, {1, 0, 2})));
    ZTTMXLayer* layer = map->layerNamed("l");
    ASSERT_TRUE(layer);
    ZTTextureAtlas* atlas = layer->textureAtlas();
    // This is a copy, not a reference, because inserting and removing tiles moves quads to other
    // places in the atlas.
    const ztV3F_C4B_T2F_Quad before = atlas->quadsForReading()[1];

    layer->setTileGID(2, CGPoint{2, 0});  // the same gid, no flags: nothing
    EXPECT_EQ(atlas->quadsForReading()[1], before);
    EXPECT_EQ(atlas->totalQuads(), 2u);

    layer->setTileGID(1, CGPoint{1, 0});  // between the two: its quad goes between theirs
    // Entry i is the number of the cell that quad i draws. The list must stay sorted, since a
    // cell's place in it is the index of its quad.
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(atlas->totalQuads(), 3u);
    EXPECT_EQ(atlas->quadsForReading()[1].bl.vertices, (ztVertex3F{8, 0, 0}));
    EXPECT_EQ(atlas->quadsForReading()[2], before);

    layer->setTileGID(0, CGPoint{0, 0});  // gid 0 removes
    EXPECT_EQ(layer->tileGIDAt(CGPoint{0, 0}), 0u);
    // Cell numbers do not change when a tile goes; only the places in the list do, so cell 2 is
    // now drawn by quad 1.
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(atlas->totalQuads(), 2u);

    ZTSprite* sprite = layer->tileAt(CGPoint{2, 0});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->atlasIndex(), 1u);
    layer->removeChild(sprite, true);  // a tile sprite takes its tile with it
    EXPECT_EQ(layer->tileGIDAt(CGPoint{2, 0}), 0u);
    EXPECT_EQ(atlas->totalQuads(), 1u);
    EXPECT_EQ(layer->tileAt(CGPoint{2, 0}), nullptr);
    // The gid range is not narrowed by removal: only a tile of gid 1 is left, yet the maximum is
    // still 2.
    EXPECT_EQ(layer->minGID(), 1u);
    EXPECT_EQ(layer->maxGID(), 2u);
}

TEST_F(TiledMapTest, PositionsOutsideTheLayerAndUseAfterReleaseAreRefused) {
    ZTTMXTiledMap* map = make(mapXML("orthogonal", 2, 2, 8, 8, layerXML("l", 2, 2, {1, 1, 1, 1})));
    ZTTMXLayer* layer = map->layerNamed("l");
    ASSERT_TRUE(layer);
    // Valid coordinates run from 0 to 1, so 2 is the first one too far on each axis, and -1 tests
    // the lower end.
    for (const CGPoint p : {CGPoint{2, 0}, CGPoint{0, 2}, CGPoint{-1, 0}}) {
        EXPECT_THROW(layer->tileGIDAt(p), ZTException);
        EXPECT_THROW(layer->setTileGID(1, p), ZTException);
        EXPECT_THROW(layer->removeTileAt(p), ZTException);
        EXPECT_THROW(layer->tileAt(p), ZTException);
    }
    // Releasing drops the gids but not the quads: asking for a tile now throws, while drawing
    // needs only the atlas.
    layer->releaseMap();
    EXPECT_THROW(layer->tileGIDAt(CGPoint{0, 0}), ZTException);
    layer->visit();  // still draws
    EXPECT_EQ(pixel(4, 4), (Pixel{255, 0, 0, 255}));
}

TEST_F(TiledMapTest, LayersByNameVertexZAndEmptyOrMissingData) {
    // The `extra` texts close the layer tag themselves and leave "</properties" open, which the
    // bracket written by layerXML then completes. The properties thus become children of the
    // layer, ahead of its data.
    const std::string layers =
        layerXML("auto", 2, 10, std::vector<std::uint32_t>(20, 1),
                 "><properties><property name=\"zt_vertexz\" value=\"automatic\"/></properties") +
        layerXML("fixed", 1, 1, {1}, "><properties><property name=\"zt_vertexz\" value=\"-7\"/></properties") +
        layerXML("hidden", 1, 1, {1}, " visible=\"0\"") +
        "<layer name=\"nodata\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,1,1,1</data></layer>";
    ZTTMXTiledMap* map = make(mapXML("orthogonal", 2, 10, 8, 8, layers));
    ASSERT_TRUE(map);
    ZTTMXLayer* automatic = map->layerNamed("auto");
    ASSERT_TRUE(automatic);
    EXPECT_TRUE(automatic->useAutomaticVertexZ());
    // Automatic depth rises by one with each row downwards: -(10 - 0) = -10 in the first of ten
    // rows and -(10 - 9) = -1 in the last.
    EXPECT_EQ(automatic->vertexZForPos(CGPoint{0, 0}), -10);
    EXPECT_EQ(automatic->vertexZForPos(CGPoint{0, 9}), -1);
    EXPECT_EQ(map->layerNamed("fixed")->vertexZForPos(CGPoint{0, 0}), -7);
    // An invisible layer gets no node, so it is looked up with the same null result as an unknown
    // name.
    EXPECT_EQ(map->layerNamed("hidden"), nullptr);
    EXPECT_EQ(map->layerNamed("nothing"), nullptr);
    ZTTMXLayer* nodata = map->layerNamed("nodata");
    ASSERT_TRUE(nodata);
    // Data that cannot be decoded still gives a layer, with gid 0 in its cells and no quads.
    EXPECT_EQ(nodata->tileGIDAt(CGPoint{1, 1}), 0u);
    EXPECT_EQ(nodata->textureAtlas()->totalQuads(), 0u);
    EXPECT_EQ(map->layerNamed("fixed")->tag(), 1);
}

TEST_F(TiledMapGridTest, ALayerDrawsThroughItsGridWhereItStands) {
    expectLandsWhereItStands(
        [&] {
            // Two tiles of 8 x 8 points in a map at (32, 16).
            ZTTMXTiledMap* map = make(mapXML("orthogonal", 2, 1, 8, 8, layerXML("ground", 2, 1, {1, 2})));
            // Both returns are cast to ZTNode*, because a lambda without a stated return type
            // needs them to agree.
            if (!map) return static_cast<ZTNode*>(nullptr);
            // The map is moved and its layer is returned, so the expected rectangle starts at the
            // map's position and is 2 x 8 = 16 wide.
            map->setPosition(CGPointMake(32, 16));
            return static_cast<ZTNode*>(map->layerNamed("ground"));
        },
        CGRectMake(32, 16, 16, 8));
}

}  // namespace
