/*
 * Checks the TGA reader on byte buffers built by hand, then the tile map atlas that uses such
 * images as maps. In a map image each pixel is a cell: its red value is the tile number, and 0
 * means an empty cell. The reader tests parse from memory, while the atlas tests write the same
 * kind of bytes to a resource folder, load them by name, draw, and read pixels back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/ZTException.h"
#include "engine/extras/tilemap/ZTTGAlib.h"
#include "engine/extras/tilemap/ZTTileMapAtlas.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "tests/engine/extras/ExtrasTestSupport.h"
#include "tests/engine/render/ResourceFolder.h"
#include "tests/engine/render/SpriteTestSupport.h"

namespace {

using namespace extrastest;

// A TGA file: the 18-byte header, `id` bytes of image ID, a colour map of
// `mapEntries` 24-bit entries when given, then the pixel bytes as stored.
Bytes tga(std::uint8_t type, int width, int height, std::uint8_t depth, const Bytes& pixels,
          std::uint8_t descriptor = 0, std::uint8_t id = 0, std::uint16_t mapEntries = 0) {
    // Sizes are stored low byte first, so 32767 becomes 0xFF, 0x7F, and a height of -1 becomes two
    // 0xFF bytes.
    Bytes out(18, 0);
    out[0] = id;
    out[1] = mapEntries ? 1 : 0;
    out[2] = type;
    out[5] = std::uint8_t(mapEntries), out[6] = std::uint8_t(mapEntries >> 8);
    out[7] = mapEntries ? 24 : 0;
    out[12] = std::uint8_t(width), out[13] = std::uint8_t(width >> 8);
    out[14] = std::uint8_t(height), out[15] = std::uint8_t(height >> 8);
    out[16] = depth;
    out[17] = descriptor;
    // The filler for the image ID and colour map is 0xEE, a value the expected pixels do not use,
    // so a reader that fails to skip it is noticed.
    out.insert(out.end(), std::size_t(id) + std::size_t(mapEntries) * 3, 0xEE);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::unique_ptr<sImageTGA> read(const Bytes& file) { return tgaReadBuffer(file.data(), file.size()); }

TEST(TGAReader, RawPixelsComeOutRedFirstAndRowsBottomUp) {
    // Two rows of one 24-bit pixel, stored top row first (descriptor bit 5).
    auto image = read(tga(2, 1, 2, 24, {10, 20, 30, 1, 2, 3}, 0x20, 3, 2));
    ASSERT_EQ(image->status, kTGAOk);
    EXPECT_EQ(image->flipped, 0);
    EXPECT_EQ(image->imageData, (Bytes{3, 2, 1, 30, 20, 10}));  // image ID and colour map skipped
    // With descriptor 0 the rows already run bottom up: only blue and red change places, and the
    // row order stays.
    auto kept = read(tga(2, 1, 2, 24, {10, 20, 30, 1, 2, 3}));
    EXPECT_EQ(kept->imageData, (Bytes{30, 20, 10, 3, 2, 1}));
    auto grey = read(tga(3, 3, 1, 8, {7, 8, 9}));
    EXPECT_EQ(grey->imageData, (Bytes{7, 8, 9}));
    auto alpha = read(tga(2, 1, 1, 32, {1, 2, 3, 4}));
    EXPECT_EQ(alpha->imageData, (Bytes{3, 2, 1, 4}));
}

TEST(TGAReader, RunLengthPacketsRepeatOrCopyPixels) {
    // 0x83: four copies of the next pixel; 0x02: the next three pixels.
    auto image = read(tga(10, 7, 1, 24, {0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_EQ(image->status, kTGAOk);
    // The packets cover 4 + 3 = 7 pixels, exactly the image width, and the channel swap applies to
    // repeated and copied pixels alike.
    EXPECT_EQ(image->imageData, (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
}

TEST(TGAReader, BadFilesAreRefusedWithTheirStatus) {
    // "short pixels" has 11 bytes where 2 x 2 x 3 = 12 are needed. A run of 0x82 means three
    // pixels for an image of two, and 0x80 gives only one of two. "too large" asks for 32767 x
    // 32767 x 4 = 4294705156 bytes from a few bytes of file.
    const struct {
        const char* what;
        Bytes file;
        int status;
    } table[] = {
        {"short header", Bytes(10, 0), kTGAReadError},
        {"colour mapped", tga(1, 1, 1, 8, {0}), kTGAIndexed},
        {"other type", tga(9, 1, 1, 8, {0}), kTGAUnsupported},
        {"zero width", tga(2, 0, 1, 24, {}), kTGAReadError},
        {"negative height", tga(2, 1, -1, 24, {1, 2, 3}), kTGAReadError},
        {"short pixels", tga(2, 2, 2, 24, Bytes(11, 1)), kTGAReadError},
        {"depth above 32", tga(10, 1, 1, 40, {0x80, 1, 2, 3, 4, 5}), kTGAUnsupported},
        {"odd depth", tga(2, 1, 1, 15, {1, 2}), kTGAUnsupported},
        {"run past the image", tga(10, 2, 1, 24, {0x82, 1, 2, 3}), kTGAReadError},
        {"raw packet past the image", tga(10, 2, 1, 24, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}), kTGAReadError},
        {"packets end early", tga(10, 2, 1, 24, {0x80, 1, 2, 3}), kTGAReadError},
        {"colour map past the end", tga(2, 1, 1, 24, {}, 0, 200), kTGAReadError},
        {"too large", tga(10, 32767, 32767, 32, {0xFF, 1, 2, 3, 4}), kTGAOutOfMemory},
    };
    for (const auto& row : table) {
        auto image = read(row.file);
        EXPECT_EQ(image->status, row.status) << row.what;
        // A refused file must not hand over partly decoded pixels.
        EXPECT_TRUE(image->imageData.empty()) << row.what;
    }
    EXPECT_EQ(tgaReadFile("/nonexistent/map.tga")->status, kTGAOpenError);
}

class TileMapAtlasTest : public spritetest::SpriteDrawTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, then the tile image is stored, before a test creates
        // an atlas from it.
        SpriteDrawTest::SetUp();
        // Tiles 0 to 3 of 8 x 8 pixels, two across: red, green, blue, white.
        const Bytes tiles = png(cells(2, 2, 8, 8, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                                   {255, 255, 255, 255}}));
        folder_.bytes("grid.png", std::string(tiles.begin(), tiles.end()));
    }
    void mapFile(const std::string& name, const Bytes& file) { folder_.bytes(name, std::string(file.begin(), file.end())); }
    ResourceFolder folder_;
};

TEST_F(TileMapAtlasTest, NonEmptyCellsGetQuadsColumnByColumnAndAreDrawn) {
    // Rows from the bottom: y = 0 has tiles 1, 0, 2; y = 1 has 0, 0, 3 (BGR in the file).
    mapFile("map.tga", tga(2, 3, 2, 24, {0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
    ZTTileMapAtlas* atlas = ZTTileMapAtlas::tileMapAtlasWithTileFile("grid.png", "map.tga", 8, 8);
    ASSERT_TRUE(atlas);
    // Only the cells with a red value other than 0 get a quad, so six cells give three, numbered
    // without gaps.
    EXPECT_EQ(atlas->itemsToRender(), 3u);
    EXPECT_EQ(atlas->atlasIndexOfCell(0, 0), 0u);
    EXPECT_EQ(atlas->atlasIndexOfCell(2, 0), 1u);
    EXPECT_EQ(atlas->atlasIndexOfCell(2, 1), 2u);
    EXPECT_EQ(atlas->atlasIndexOfCell(1, 0), std::nullopt);
    EXPECT_EQ(atlas->contentSize(), (CGSize{24, 16}));
    atlas->visit();
    using spritetest::Pixel;
    EXPECT_EQ(pixel(4, 4), (Pixel{0, 255, 0, 255}));      // tile 1
    EXPECT_EQ(pixel(20, 4), (Pixel{0, 0, 255, 255}));     // tile 2
    EXPECT_EQ(pixel(20, 12), (Pixel{255, 255, 255, 255}));  // tile 3
    EXPECT_EQ(pixel(12, 4), (Pixel{0, 0, 0, 0}));

    atlas->setTile(ztColor3B{5, 0, 0}, CGPoint{1, 0});  // an empty cell gains nothing
    EXPECT_EQ(atlas->tileAt(CGPoint{1, 0}), (ztColor3B{0, 0, 0}));
    // Red 0 is allowed in a cell that already has a quad: the map now reads 0 there, but the quad
    // stays and shows tile 0.
    atlas->setTile(ztColor3B{0, 7, 8}, CGPoint{0, 0});
    EXPECT_EQ(atlas->tileAt(CGPoint{0, 0}), (ztColor3B{0, 7, 8}));
    // Without clearing, pixels of the first drawing could be mistaken for the second.
    clear();
    atlas->visit();
    EXPECT_EQ(pixel(4, 4), (Pixel{255, 0, 0, 255}));  // drawn as tile 0
    EXPECT_THROW(atlas->tileAt(CGPoint{3, 0}), ZTException);
    // Once the map is released even a valid cell is refused, because its values are read from the
    // map image.
    atlas->releaseMap();
    EXPECT_THROW(atlas->tileAt(CGPoint{0, 0}), ZTException);
}

TEST_F(TileMapAtlasTest, MapsThatDoNotLoadOrAreNot24BitsAreRefused) {
    mapFile("grey.tga", tga(3, 2, 2, 8, {1, 2, 3, 4}));
    mapFile("bad.tga", Bytes(5, 0));
    // The grey map is a readable TGA but has 8 bits a pixel, "bad.tga" is shorter than a header,
    // and "missing.tga" was never written; all three must end in the same exception.
    for (const char* name : {"grey.tga", "bad.tga", "missing.tga"}) {
        try {
            ZTTileMapAtlas::tileMapAtlasWithTileFile("grid.png", name, 8, 8);
            ADD_FAILURE() << name;
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), "TileMapAtlasLoadTGA") << name;
            EXPECT_EQ(e.reason(), "TileMapAtas cannot load TGA file") << name;
        }
    }
}

}  // namespace
