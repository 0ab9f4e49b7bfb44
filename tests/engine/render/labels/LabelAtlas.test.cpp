/*
 * Builds labels whose characters are cells of a grid image and checks which cell each quad shows,
 * where it stands and how large the label becomes. Most tests use blank textures, since only sizes
 * and texture coordinates matter, and a helper turns those coordinates back into columns and rows.
 * The last test writes a real image and a property list to a folder and loads the label through
 * them. Content scale and texture cache are shared by the whole process, so the fixture sets the
 * scale before each test and resets both afterwards.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/labels/ZTLabelAtlas.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "platform/plist/Plist.h"
#include "tests/engine/render/ResourceFolder.h"
#include "tests/support/HeadlessGL.h"

namespace {

using nlohmann::json;

class LabelAtlasTest : public ::testing::Test {
protected:
    // The GL surface comes first because the textures made by the tests need a context.
    void SetUp() override {
        testGLSurface();
        // The director owns the scale and resets it when it is made: make it first.
        ZTDirector::sharedDirector();
        ztSetContentScaleFactor(1.0f);
    }
    void TearDown() override {
        ztSetContentScaleFactor(1.0f);
        ZTTextureCache::sharedTextureCache()->removeAllTextures();
    }

    // A blank texture of this many pixels.
    static Ref<ZTTexture2D> texture(unsigned width, unsigned height) {
        return ztMake<ZTTexture2D>(ZT_INIT(initWithData, nullptr, kZTPixelFormatRGBA8888, width, height,
                                           CGSizeMake(float(width), float(height))));
    }

    // Destroyed with the fixture, after TearDown, so autoreleased objects stay alive for the whole
    // test body.
    ZTAutoreleaseScope pool_;
};

// The cells of the label's quads, as (column, row) of its grid.
std::vector<std::pair<int, int>> cells(const ZTLabelAtlas* label, float cellU, float cellV) {
    std::vector<std::pair<int, int>> out;
    const ZTTextureAtlas* atlas = label->textureAtlas();
    for (std::uint32_t i = 0; i < label->quadsToDraw(); ++i) {
        const ztV3F_C4B_T2F_Quad& q = atlas->quadsForReading()[i];
        // Adding a half before the cut to int rounds to the nearest cell. A coordinate of 0.3 over
        // a cell of 0.1 may come out just under 3, and a plain cut would then report column 2.
        out.emplace_back(int(q.tl.texCoords.u / cellU + 0.5f), int(q.tl.texCoords.v / cellV + 0.5f));
    }
    return out;
}

TEST_F(LabelAtlasTest, EachCharacterPicksItsCellFromTheFirstCharacterOn) {
    struct Case {
        const char* text;
        unsigned imageWidth, imageHeight;
        std::vector<std::pair<int, int>> cells;
    };
    // A cell's index is the character's code minus that of '0', counted along the rows. ':' is 58
    // - 48 = 10, so its image is 286 / 26 = 11 cells wide. In the 130-pixel image a row holds 5
    // cells, which puts '7' at row 1, column 2.
    const Case cases[] = {
        {"123", 260, 45, {{1, 0}, {2, 0}, {3, 0}}},
        {":7", 286, 45, {{10, 0}, {7, 0}}},
        // Five cells per row: "7" is the third cell of the second row.
        {"47", 130, 90, {{4, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ref<ZTTexture2D> image = texture(c.imageWidth, c.imageHeight);
        ZTLabelAtlas* label = ztCreate<ZTLabelAtlas>(ZT_INIT(initWithString, std::string(c.text), image.get(),
                                                             26u, 45u, std::uint32_t('0')));
        ASSERT_TRUE(label);
        const auto n = std::uint32_t(std::string(c.text).size());
        EXPECT_EQ(label->quadsToDraw(), n);
        EXPECT_EQ(label->contentSize(), CGSizeMake(26.0f * float(n), 45));
        EXPECT_EQ(cells(label, 26.0f / float(c.imageWidth), 45.0f / float(c.imageHeight)), c.cells);
        // Quads stand side by side from the origin.
        const ztV3F_C4B_T2F_Quad& last = label->textureAtlas()->quadsForReading()[n - 1];
        // For three characters the last quad runs from x = 52 to x = 78.
        EXPECT_EQ(last.bl.vertices.x, 26.0f * float(n - 1));
        EXPECT_EQ(last.tr.vertices.x, 26.0f * float(n));
        EXPECT_EQ(last.tr.vertices.y, 45.0f);
    }
}

TEST_F(LabelAtlasTest, CellsAreCutFromPixelsOnRetinaScreens) {
    // Cell sizes are given in points and the texture in pixels. At scale 2 a cell of 26 x 45
    // points covers 52 x 90 pixels, so '3' spans 156 / 520 = 0.3 to 208 / 520 = 0.4 and the full
    // height.
    ztSetContentScaleFactor(2.0f);
    Ref<ZTTexture2D> image = texture(520, 90);
    ZTLabelAtlas* label =
        ztCreate<ZTLabelAtlas>(ZT_INIT(initWithString, std::string("3"), image.get(), 26u, 45u, std::uint32_t('0')));
    ASSERT_TRUE(label);
    const ztV3F_C4B_T2F_Quad& q = label->textureAtlas()->quadsForReading()[0];
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.3f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.4f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.0f);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, 1.0f);
}

TEST_F(LabelAtlasTest, TheSameTextLeavesTheQuadsAloneAndALongerOneGrowsTheAtlas) {
    Ref<ZTTexture2D> image = texture(260, 45);
    ZTLabelAtlas* label =
        ztCreate<ZTLabelAtlas>(ZT_INIT(initWithString, std::string("12"), image.get(), 26u, 45u, std::uint32_t('0')));
    ASSERT_TRUE(label);
    // Making the label wrote its quads, so the flag is cleared first; only then does a clean flag
    // prove that setting the same text wrote nothing.
    label->textureAtlas()->setDirty(false);
    label->setString("12");
    EXPECT_FALSE(label->textureAtlas()->isDirty());

    label->setString("98765");
    // The atlas was made for two characters and must now hold five. Only a lower bound is checked,
    // leaving the growth policy free.
    EXPECT_GE(label->textureAtlas()->capacity(), 5u);
    EXPECT_EQ(label->quadsToDraw(), 5u);
    EXPECT_EQ(label->string(), "98765");

    // Every different text shows, however its hash compares.
    label->setString("56789");
    EXPECT_EQ(label->string(), "56789");
    EXPECT_EQ(cells(label, 0.1f, 1.0f).front(), (std::pair<int, int>{5, 0}));
}

TEST_F(LabelAtlasTest, CharacterMapListsGiveCellsInPointsOrNothing) {
    ResourceFolder folder;
    folder.png("fonts/digits.png", 520, 90);
    // Sizes in the list are pixels: ten cells of 52 x 90 fill the image. 48 is the code of '0'.
    const json good = {{"textureFilename", "digits.png"}, {"itemWidth", 52}, {"itemHeight", 90}, {"firstChar", 48}};
    struct Case {
        const char* what;
        json list;
        float scale;
        bool made;
        std::uint32_t width, height;
    };
    // This helper and the next edit a copy of the good list, so each case differs from it by one
    // key.
    auto without = [&](const char* key) {
        json j = good;
        j.erase(key);
        return j;
    };
    auto with = [&](const char* key, json value) {
        json j = good;
        j[key] = std::move(value);
        return j;
    };
    // At scale 2 the good list gives 52 / 2 = 26 by 90 / 2 = 45 points. One pixel at that scale is
    // half a point, which leaves no whole point for a cell and is refused. A height of 91 is one
    // pixel more than the image has.
    const Case cases[] = {
        {"pixels become points", good, 2.0f, true, 26, 45},
        {"at scale 1 cells are pixels", with("itemWidth", 26), 1.0f, true, 26, 90},
        {"a number as text", with("itemHeight", "45"), 1.0f, true, 52, 45},
        {"no image", without("textureFilename"), 1.0f, false, 0, 0},
        {"no width", without("itemWidth"), 1.0f, false, 0, 0},
        {"no height", without("itemHeight"), 1.0f, false, 0, 0},
        {"no first character", without("firstChar"), 1.0f, false, 0, 0},
        {"zero width", with("itemWidth", 0), 1.0f, false, 0, 0},
        {"negative height", with("itemHeight", -45), 1.0f, false, 0, 0},
        {"under a point", with("itemWidth", 1), 2.0f, false, 0, 0},
        {"a width that is a list", with("itemWidth", json::array({26})), 1.0f, false, 0, 0},
        {"cells wider than the image", with("itemWidth", 600), 1.0f, false, 0, 0},
        {"cells taller than the image", with("itemHeight", 91), 1.0f, false, 0, 0},
        {"an image that is not there", with("textureFilename", "gone.png"), 1.0f, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ztSetContentScaleFactor(c.scale);
        // Scale 2 looks for the "-hd" image first, then the plain one.
        folder.bytes("fonts/map.plist", platform::writePlistXML(c.list));
        // The cases share an image name but not a scale, so the cache is emptied to keep one case
        // from getting the texture loaded for another.
        ZTTextureCache::sharedTextureCache()->removeAllTextures();
        ZTLabelAtlas* label = ZTLabelAtlas::labelWithString("10", "fonts/map.plist");
        ASSERT_EQ(label != nullptr, c.made);
        // Refused lists end here, as there is no label to measure; their sizes in the table are
        // unused zeros.
        if (!label) continue;
        EXPECT_EQ(label->string(), "10");
        // "10" has two characters, so the width is two cells: 52 points for the good list at scale
        // 2.
        EXPECT_EQ(label->contentSize(), CGSizeMake(2.0f * float(c.width), float(c.height)));
    }
}

}  // namespace
