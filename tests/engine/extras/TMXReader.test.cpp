/*
 * Feeds small TMX and TSX documents, built as strings, to ZTTMXMapInfo and checks the layers,
 * tilesets, objects and properties it collects. One helper packs, compresses and encodes tile
 * words into a layer; another wraps elements in a map whose size later expectations rely on. Most
 * tests parse from memory, while the last writes files to a resource folder because external
 * tilesets are found by path. Damaged input is expected to give a map holding whatever was
 * readable, so the tests check list sizes before indexing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/extras/tilemap/ZTTMXObjectGroup.h"
#include "engine/extras/tilemap/ZTTMXXMLParser.h"
#include "tests/engine/extras/ExtrasTestSupport.h"
#include "tests/engine/render/ReaderFixtures.h"
#include "tests/engine/render/ResourceFolder.h"

namespace {

using namespace extrastest;

// Tile words become bytes, the bytes are compressed if asked, and base64 comes last, so the parser
// has to undo these steps in reverse. An empty compression leaves the attribute out altogether.
// The encoded text sits between line breaks and spaces, which the decoder must skip.
std::string layerXML(const std::string& name, int w, int h, const std::string& compression,
                     const std::vector<std::uint32_t>& tiles, const std::string& extra = "") {
    Bytes data = tileBytes(tiles);
    if (compression == "gzip") data = fixtures::gzipStream(data);
    if (compression == "zlib") data = fixtures::zlibStream(data);
    const std::string attr = compression.empty() ? "" : fmt::format(" compression=\"{}\"", compression);
    return fmt::format("<layer name=\"{}\" width=\"{}\" height=\"{}\"{}><data encoding=\"base64\"{}>\n  {}\n</data></layer>",
                       name, w, h, extra, attr, base64(data));
}

// Ten rows of 32 pixels make the map 320 high, the number from which object y values are counted
// below.
std::string mapXML(const std::string& body, const std::string& orientation = "orthogonal") {
    return fmt::format("<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"{}\" width=\"4\" height=\"10\" "
                       "tilewidth=\"32\" tileheight=\"32\">{}</map>",
                       orientation, body);
}

class TMXReaderTest : public ::testing::Test {
protected:
    // The parser hands back raw pointers that the tests never release; this scope lives as long as
    // the fixture.
    ZTAutoreleaseScope pool_;
};

TEST_F(TMXReaderTest, EachDataElementIsDecodedByItsOwnAttributes) {
    // The uncompressed layer sits between a gzip and a zlib one, so a setting left over from the
    // layer before would spoil it. 0x80000004 must come back with its top bit still set.
    const std::vector<std::uint32_t> a{1, 2, 3, 0x80000004u}, b{5, 6, 7, 8}, c{9, 0, 0, 9};
    ZTTMXMapInfo* info = ZTTMXMapInfo::formatWithXML(
        mapXML(layerXML("A", 2, 2, "gzip", a) + layerXML("B", 2, 2, "", b) + layerXML("C", 2, 2, "zlib", c)), "");
    ASSERT_EQ(info->layers().size(), 3u);
    EXPECT_EQ(info->layers()[0]->tiles(), a);
    EXPECT_EQ(info->layers()[1]->tiles(), b);
    EXPECT_EQ(info->layers()[2]->tiles(), c);
    EXPECT_EQ(info->mapSize(), (CGSize{4, 10}));
    EXPECT_EQ(info->tileSize(), (CGSize{32, 32}));
}

TEST_F(TMXReaderTest, TileDataIsPaddedOrCutToTheLayerAndABombOrBadTextGivesNone) {
    // "short" has 2 words for 3 x 2 = 6 cells and is filled up with zeros. "bomb" inflates to 1 <<
    // 20 = 1048576 bytes where its 4 cells need 16. "AAA" is not a whole base64 group of four.
    // "huge" claims 40000000000 bytes of cells, more than 32 bits can count.
    const std::string body =
        layerXML("short", 3, 2, "", {1, 2}) + layerXML("long", 1, 1, "zlib", {1, 2, 3}) +
        "<layer name=\"bomb\" width=\"2\" height=\"2\"><data encoding=\"base64\" compression=\"zlib\">" +
        base64(fixtures::zlibZeros(1 << 20)) + "</data></layer>" +
        "<layer name=\"csv\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2</data></layer>" +
        "<layer name=\"text\" width=\"2\" height=\"1\"><data encoding=\"base64\">AAA</data></layer>" +
        "<layer name=\"huge\" width=\"100000\" height=\"100000\"><data encoding=\"base64\">AAAAAA==</data></layer>";
    // Keeps whatever is printed about the refused layers out of the test log. A capture must be
    // ended by its GetCaptured call before the next can start.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ZTTMXMapInfo* info = ZTTMXMapInfo::formatWithXML(mapXML(body), "");
    (void)testing::internal::GetCapturedStdout();
    (void)testing::internal::GetCapturedStderr();
    // A refused layer keeps its place in the list, so the indexes below follow the order in
    // `body`.
    ASSERT_EQ(info->layers().size(), 6u);
    EXPECT_EQ(info->layers()[0]->tiles(), (std::vector<std::uint32_t>{1, 2, 0, 0, 0, 0}));
    // A stream longer than the layer's 4 bytes is refused as it inflates.
    EXPECT_FALSE(info->layers()[1]->hasTiles());
    EXPECT_FALSE(info->layers()[2]->hasTiles());
    EXPECT_FALSE(info->layers()[3]->hasTiles());
    EXPECT_FALSE(info->layers()[4]->hasTiles());
    EXPECT_FALSE(info->layers()[5]->hasTiles());
}

TEST_F(TMXReaderTest, LayerAttributesAndOrientations) {
    struct Row {
        const char* orientation;
        std::int32_t expected;
    };
    for (const Row& row : {Row{"orthogonal", 0}, Row{"isometric", 2}, Row{"hexagonal", 1}, Row{"staggered", 0}}) {
        EXPECT_EQ(ZTTMXMapInfo::formatWithXML(mapXML("", row.orientation), "")->orientation(), row.expected)
            << row.orientation;
    }
    ZTTMXMapInfo* info = ZTTMXMapInfo::formatWithXML(
        mapXML(layerXML("half", 1, 1, "", {1}, " opacity=\"0.5\" visible=\"1\" x=\"2\" y=\"3\"") +
               layerXML("hidden", 1, 1, "", {1}, " visible=\"0\"") + layerXML("plain", 1, 1, "", {1})),
        "");
    ASSERT_EQ(info->layers().size(), 3u);
    // 0.5 x 255 = 127.5, and the fraction is dropped. The "plain" layer below shows the defaults
    // without attributes: opacity 255 and visible.
    EXPECT_EQ(info->layers()[0]->opacity(), 127);
    EXPECT_TRUE(info->layers()[0]->isVisible());
    EXPECT_EQ(info->layers()[0]->offset(), (CGPoint{2, 3}));
    EXPECT_FALSE(info->layers()[1]->isVisible());
    EXPECT_EQ(info->layers()[2]->opacity(), 255);
    EXPECT_TRUE(info->layers()[2]->isVisible());
}

TEST_F(TMXReaderTest, ObjectsCountUpFromTheMapsBottomEdgeAndPropertiesGoToTheirParent) {
    const std::string body =
        "<properties><property name=\"m\" value=\"map\"/></properties>"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\">"
        "<property name=\"stray\" value=\"toMap\"/>"
        "<tile id=\"2\"><properties><property name=\"kind\" value=\"wall\"/></properties></tile>"
        "</tileset>"
        "<objectgroup name=\"things\"><property name=\"g\" value=\"group\"/>"
        "<object name=\"door\" type=\"exit\" x=\"10\" y=\"32\" width=\"8\" height=\"16\" gid=\"3\">"
        "<properties><property name=\"to\" value=\"hall\"/></properties><polygon points=\"0,0 1,1\"/></object>"
        "<object name=\"door\" x=\"99\"/>"
        "</objectgroup>"
        "<objectgroup name=\"shifted\" x=\"1\" y=\"2\"><object x=\"0\" y=\"0\"/></objectgroup>";
    ZTTMXMapInfo* info = ZTTMXMapInfo::formatWithXML(mapXML(body), "");
    EXPECT_EQ(info->properties().value("m", ""), "map");
    EXPECT_EQ(info->properties().value("stray", ""), "toMap");
    // Tile properties are keyed by gid, not by the id in the file: firstgid 1 + id 2 = 3.
    ASSERT_EQ(info->tileProperties().count(3), 1u);
    EXPECT_EQ(info->tileProperties().at(3).value("kind", ""), "wall");
    ASSERT_EQ(info->objectGroups().size(), 2u);
    const ZTTMXObjectGroup* group = info->objectGroups()[0].get();
    EXPECT_EQ(group->propertyNamed("g"), "group");
    // Two objects are called "door"; x is 10 below and not 99, so the first in file order is
    // returned.
    const nlohmann::json* door = group->objectNamed("door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ((*door)["y"], 272);  // 10 rows of 32 - 32 - 16
    EXPECT_EQ((*door)["x"], 10);
    EXPECT_EQ((*door)["type"], "exit");
    EXPECT_EQ((*door)["gid"], "3");
    EXPECT_EQ((*door)["to"], "hall");
    EXPECT_EQ((*door)["polygonPoints"], "0,0 1,1");
    EXPECT_EQ(group->objectNamed("window"), nullptr);
    // A group's offset is counted in tiles: 1 x 32 = 32 across, and 2 x 32 = 64 down from the top
    // edge at 320.
    const nlohmann::json& shifted = info->objectGroups()[1]->objects()[0];
    EXPECT_EQ(shifted["x"], 32);
    EXPECT_EQ(shifted["y"], 320 - 64);
}

TEST_F(TMXReaderTest, ElementsBeforeTheirParentAreIgnored) {
    // No tileset, layer, group or object is open to receive these elements, so each must be
    // dropped without reaching for a parent.
    ZTTMXMapInfo* info = ZTTMXMapInfo::formatWithXML(
        "<map width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">"
        "<tileoffset x=\"1\" y=\"1\"/><image source=\"a.png\"/><tile id=\"1\"/>"
        "<data encoding=\"base64\">AQAAAA==</data><object x=\"1\" y=\"1\"/><polygon points=\"1,1\"/>"
        "</map>",
        "");
    EXPECT_TRUE(info->tilesets().empty());
    EXPECT_TRUE(info->tileProperties().empty());
    EXPECT_TRUE(info->objectGroups().empty());
}

TEST_F(TMXReaderTest, AnXMLErrorKeepsWhatWasReadBeforeIt) {
    const std::vector<std::uint32_t> tiles{1, 2, 3, 4};
    // The text stops inside layer B's base64. Joined to `after`, "AQAA" and the rest would decode
    // to the words 1, 2, 3, 4, so B would have tiles if the parser simply read on past the error.
    const std::string before =
        "<map width=\"4\" height=\"10\" tilewidth=\"32\" tileheight=\"32\">"
        "<properties><property name=\"a\" value=\"b\"/></properties>"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\"/>" +
        layerXML("A", 2, 2, "", tiles) + "<layer name=\"B\" width=\"2\" height=\"2\"><data encoding=\"base64\">AQAA";
    const std::string after = "AAIAAAADAAAABAAAAA==</data></layer>" + layerXML("C", 2, 2, "", tiles) + "</map>";
    const struct {
        const char* what;
        std::string rest;
    } cases[] = {
        {"an end tag that closes nothing open", "</map>" + after},
        {"an attribute without quotes", "<x a=1>" + after},
        {"a bare ampersand", "& " + after},
        {"the document cut off", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZTTMXMapInfo* info = ZTTMXMapInfo::formatWithXML(before + c.rest, "");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->mapSize(), (CGSize{4, 10}));
        EXPECT_EQ(info->properties().value("a", ""), "b");
        ASSERT_EQ(info->tilesets().size(), 1u);
        EXPECT_EQ(info->tilesets()[0]->name(), "t");
        // Layer B's data was cut off by the error: it has no tiles; C came after it.
        ASSERT_EQ(info->layers().size(), 2u);
        EXPECT_EQ(info->layers()[0]->tiles(), tiles);
        EXPECT_EQ(info->layers()[1]->name(), "B");
        EXPECT_FALSE(info->layers()[1]->hasTiles());
    }
}

TEST_F(TMXReaderTest, TilesetRectanglesCountMarginAndSpacing) {
    Ref<ZTTMXTilesetInfo> tileset = ztMake<ZTTMXTilesetInfo>();
    tileset->setFirstGid(5);
    tileset->setTileSize(CGSize{16, 16});
    tileset->setMargin(2);
    tileset->setSpacing(1);
    tileset->setImageSize(CGSize{2 * 2 + 3 * 16 + 2 * 1, 64});  // three tiles across
    const struct {
        std::uint32_t gid;
        CGRect rect;
    } table[] = {
        {5, {{2, 2}, {16, 16}}},
        {6, {{19, 2}, {16, 16}}},
        {7, {{36, 2}, {16, 16}}},
        {8, {{2, 19}, {16, 16}}},                    // after the last column, the next row
        {8 | kZTTMXTileHorizontalFlag, {{2, 19}, {16, 16}}},
    };
    // A column starts at margin + column x (tile + spacing): 2 + 1 x 17 = 19, then 2 + 2 x 17 =
    // 36. Gid 8 has index 8 - 5 = 3, which is row 1, column 0 with three columns. The flagged gid
    // gives the same rectangle, so flag bits must be removed before the lookup.
    for (const auto& row : table) EXPECT_EQ(tileset->rectForGID(row.gid), row.rect) << row.gid;
    // No whole column fits in 10 pixels, so the lookup must not divide by the column count.
    tileset->setImageSize(CGSize{10, 64});  // narrower than a tile
    EXPECT_EQ(tileset->rectForGID(5), CGRectZero);
    tileset->setTileOffset(CGPoint{8, 4});
    // The anchor is the offset as a share of the tile size: 8 / 16 = 0.5 and 4 / 16 = 0.25.
    EXPECT_EQ(tileset->tileAnchorPoint(), (CGPoint{0.5f, 0.25f}));
}

class TMXFileTest : public TMXReaderTest {
protected:
    ResourceFolder folder_;
};

TEST_F(TMXFileTest, ExternalTilesetsTakeTheMapsFirstGidAndAreFollowedOnce) {
    folder_.bytes("maps/tiles.tsx",
                  "<tileset firstgid=\"99\" name=\"ext\" tilewidth=\"16\" tileheight=\"16\" spacing=\"1\" margin=\"2\">"
                  "<image source=\"tiles.png\"/></tileset>");
    // A tileset file that names itself, and one that leaves the folder.
    folder_.bytes("maps/loop.tsx", "<tileset name=\"inner\"><tileset source=\"loop.tsx\" firstgid=\"3\"/></tileset>");
    // Four entries give three tilesets: loop.tsx yields "inner" once although it names itself, and
    // the path through ".." adds nothing, so "own" comes third.
    folder_.bytes("maps/m.tmx", mapXML("<tileset firstgid=\"7\" source=\"tiles.tsx\"/>"
                                       "<tileset firstgid=\"50\" source=\"loop.tsx\"/>"
                                       "<tileset firstgid=\"60\" source=\"../secret.tsx\"/>"
                                       "<tileset firstgid=\"70\" name=\"own\"><image source=\"/etc/a.png\"/></tileset>"));
    ZTTMXMapInfo* info = ZTTMXMapInfo::formatWithTMXFile("maps/m.tmx");
    ASSERT_EQ(info->tilesets().size(), 3u);
    EXPECT_EQ(info->tilesets()[0]->name(), "ext");
    // The map's 7 replaces the 99 written in the tileset file; likewise "inner" keeps 50 and not
    // the nested 3.
    EXPECT_EQ(info->tilesets()[0]->firstGid(), 7u);
    EXPECT_EQ(info->tilesets()[0]->sourceImage(), "maps/tiles.png");
    EXPECT_EQ(info->tilesets()[0]->margin(), 2u);
    EXPECT_EQ(info->tilesets()[1]->name(), "inner");
    EXPECT_EQ(info->tilesets()[1]->firstGid(), 50u);
    EXPECT_EQ(info->tilesets()[2]->name(), "own");
    EXPECT_EQ(info->tilesets()[2]->sourceImage(), "");  // outside the map's folder
    // A file that cannot be found still gives a map object, empty rather than null.
    EXPECT_TRUE(ZTTMXMapInfo::formatWithTMXFile("maps/none.tmx")->layers().empty());
}

}  // namespace
