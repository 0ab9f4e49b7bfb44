/*
 * Tests the way from a sprite sheet to named frames: ztReadSpriteSheet() turns the sheet's
 * dictionary into pixel values, and the shared cache makes frames from them, stores them by name
 * and records which files it has loaded. That record decides whether a file is read again, so many
 * tests rewrite a sheet on disk and look at which frame names appear. The cache outlives a single
 * test, so the fixture purges it in TearDown. Textures are named when a sheet is loaded but are
 * fetched only when a frame is asked for its texture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/sprites/ZTSpriteSheet.h"
#include "tests/engine/render/ResourceFolder.h"
#include "tests/engine/render/SpriteTestSupport.h"
#include "tests/support/HeadlessGL.h"

namespace {

using nlohmann::json;

// A sheet of one frame `name` in format 2.
json sheetWith(const std::string& name, const json& metadata = nullptr) {
    // The frame is a 4x4 rectangle at the origin, untrimmed and unrotated, since these tests look
    // at names and files rather than geometry.
    json sheet = {{"frames", {{name, {{"frame", "{{0,0},{4,4}}"}, {"offset", "{0,0}"}, {"sourceSize", "{4,4}"}}}}}};
    // The default nullptr becomes a JSON null and stands for plain format 2. Metadata given by a
    // caller replaces it whole, so it has to carry its own format.
    sheet["metadata"] = metadata.is_null() ? json{{"format", 2}} : metadata;
    return sheet;
}

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        testGLSurface();
        ZTDirector::sharedDirector();  // made before any scale is set
        cache_ = ZTSpriteFrameCache::sharedSpriteFrameCache();
    }
    void TearDown() override {
        // The scale is global, so a test that set it to 2 would otherwise halve the point values
        // in the next one.
        ztSetContentScaleFactor(1.0f);
        // Drains the pool before the purge, so that autoreleased objects from the test no longer
        // hold on to frames or textures when the caches are emptied.
        pool_.reset();
        spritetest::purgeRenderCaches();
    }

    // Created with the fixture object, before SetUp runs, so it also takes in what SetUp
    // autoreleases.
    std::unique_ptr<ZTAutoreleaseScope> pool_ = std::make_unique<ZTAutoreleaseScope>();
    ZTSpriteFrameCache* cache_ = nullptr;
};

// ---- The sheet reader -------------------------------------------------------------------

TEST_F(SpriteFrameCacheTest, EachFormatGivesPixelValuesAndPointsAtTheContentScale) {
    // At scale 2 the point values are half the pixel values: the 60 pixel width becomes 30 points
    // and the offset (1, -2) becomes (0.5, -1). Only rectInPixels() keeps the numbers of the
    // sheet.
    ztSetContentScaleFactor(2.0f);
    const json sheet = {{"metadata", {{"format", 2}}},
                        {"frames",
                         {{"A",
                           {{"frame", "{{2,4},{60,30}}"}, {"rotated", true}, {"offset", "{1,-2}"},
                            {"sourceSize", "{64,36}"}}}}}};
    cache_->addSpriteFramesWithDictionary(sheet, std::string("A.png"));
    ZTSpriteFrame* a = cache_->spriteFrameByName("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->rectInPixels(), CGRectMake(2, 4, 60, 30));
    EXPECT_EQ(a->rect(), CGRectMake(1, 2, 30, 15));
    EXPECT_EQ(a->offset(), CGPointMake(0.5f, -1));
    EXPECT_EQ(a->originalSize(), CGSizeMake(32, 18));
    EXPECT_TRUE(a->isRotated());
    EXPECT_EQ(a->textureFilename(), "A.png");
}

TEST_F(SpriteFrameCacheTest, TheLayoutsOfFormatsZeroToThree) {
    struct Case {
        const char* what;
        int format;
        json frame;
        CGRect rect;
        bool rotated;
        CGPoint offset;
        CGSize original;
    };
    // Format 0 spells out each value under its own key and takes numbers or text. Its original
    // size becomes whole and positive, so -40 gives 40 and "30.9" gives 30, while the rectangle
    // keeps its 3.5. Formats 1 and 2 pack values into brace strings and differ in whether rotated
    // counts. Format 3 has its own key names, and its 99x99 rectangle size gives way to the 20x30
    // sprite size.
    const std::vector<Case> cases = {
        {"format 0, negative original width", 0,
         {{"x", 1}, {"y", "2"}, {"width", 3.5}, {"height", 4}, {"offsetX", -1}, {"offsetY", 0.5},
          {"originalWidth", -40}, {"originalHeight", "30.9"}},
         CGRectMake(1, 2, 3.5f, 4), false, CGPointMake(-1, 0.5f), CGSizeMake(40, 30)},
        {"format 1 ignores rotated", 1,
         {{"frame", "{{1,2},{3,4}}"}, {"rotated", true}, {"offset", "{5,6}"}, {"sourceSize", "{7,8}"}},
         CGRectMake(1, 2, 3, 4), false, CGPointMake(5, 6), CGSizeMake(7, 8)},
        {"format 2 with rotated as text", 2,
         {{"frame", "{{1,2},{3,4}}"}, {"rotated", "YES"}, {"offset", "{5,6}"}, {"sourceSize", "{7,8}"}},
         CGRectMake(1, 2, 3, 4), true, CGPointMake(5, 6), CGSizeMake(7, 8)},
        {"format 3: the texture rectangle's origin, the sprite's size", 3,
         {{"textureRect", "{{10,10},{99,99}}"}, {"spriteSize", "{20,30}"}, {"spriteOffset", "{1,1}"},
          {"spriteSourceSize", "{22,32}"}, {"textureRotated", false}},
         CGRectMake(10, 10, 20, 30), false, CGPointMake(1, 1), CGSizeMake(22, 32)},
    };
    for (const Case& c : cases) {
        // The reader is called directly, without the cache, so the results are in pixels and no
        // content scale takes part.
        const ZTSheet sheet = ztReadSpriteSheet({{"metadata", {{"format", c.format}}}, {"frames", {{"F", c.frame}}}});
        ASSERT_EQ(sheet.frames.size(), 1u) << c.what;
        const ZTSheetFrame& f = sheet.frames[0];
        EXPECT_EQ(f.rectInPixels, c.rect) << c.what;
        EXPECT_EQ(f.rotated, c.rotated) << c.what;
        EXPECT_EQ(f.offsetInPixels, c.offset) << c.what;
        EXPECT_EQ(f.originalSizeInPixels, c.original) << c.what;
    }
    // No metadata: format 0.
    EXPECT_EQ(ztReadSpriteSheet({{"frames", {{"F", {{"x", 1}}}}}}).frames.size(), 1u);
}

TEST_F(SpriteFrameCacheTest, BadEntriesAreLeftOutAndOtherFormatsGiveNothing) {
    const json good = {{"frame", "{{0,0},{4,4}}"}, {"sourceSize", "{4,4}"}};
    struct Case {
        const char* what;
        json sheet;
        // How many entries survive. One bad entry must not cost the sheet its good ones, so the
        // mixed cases expect 1.
        std::size_t frames;
    };
    // The offset 1e39 is a valid double but exceeds the largest float, about 3.4e38, and so turns
    // infinite. A negative width drops the entry here, unlike the negative original width in
    // format 0, which loses its sign. The rectangle at 60000 stays because the reader is given the
    // sheet alone and has no texture size to compare with.
    const std::vector<Case> cases = {
        {"not a dictionary", json::array({1, 2}), 0},
        {"frames not a dictionary", {{"frames", "x"}}, 0},
        {"format 7", {{"metadata", {{"format", 7}}}, {"frames", {{"A", good}}}}, 0},
        {"format -1", {{"metadata", {{"format", -1}}}, {"frames", {{"A", good}}}}, 0},
        {"an entry that is not a dictionary",
         {{"metadata", {{"format", 1}}}, {"frames", {{"A", good}, {"B", "frame"}}}}, 1},
        {"a huge size",
         {{"metadata", {{"format", 1}}}, {"frames", {{"A", good}, {"B", {{"frame", "{{0,0},{1e30,4}}"}}}}}}, 1},
        {"an infinite offset",
         {{"metadata", {{"format", 0}}}, {"frames", {{"A", {{"offsetX", 1e39}}}, {"B", {{"x", 2}}}}}}, 1},
        {"a negative width",
         {{"metadata", {{"format", 1}}}, {"frames", {{"A", good}, {"B", {{"frame", "{{0,0},{-4,4}}"}}}}}}, 1},
        {"a rectangle far outside the texture is kept",
         {{"metadata", {{"format", 1}}}, {"frames", {{"A", {{"frame", "{{60000,60000},{4,4}}"}}}}}}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ztReadSpriteSheet(c.sheet).frames.size(), c.frames) << c.what;

    // The number 5 among the aliases is skipped and the strings keep their order. The entry has no
    // rectangle at all and still counts as a frame, so missing keys alone do not make it bad.
    const ZTSheet aliases = ztReadSpriteSheet(
        {{"metadata", {{"format", 3}}}, {"frames", {{"A", {{"aliases", json::array({"x", 5, "y"})}}}}}});
    ASSERT_EQ(aliases.frames.size(), 1u);
    EXPECT_EQ(aliases.frames[0].aliases, (std::vector<std::string>{"x", "y"}));
}

// ---- The cache ---------------------------------------------------------------------------------

TEST_F(SpriteFrameCacheTest, AliasesFindTheirFrameButDoNotCountAsItsName) {
    cache_->addSpriteFramesWithFile("test/Format3_Sheet.plist");
    ZTSpriteFrame* frame = cache_->spriteFrameByName("F3_Rotated");
    ASSERT_TRUE(frame);
    // The lookup follows an alias to the same frame object, not to a copy.
    EXPECT_EQ(cache_->spriteFrameByName("F3_RotatedAlias1"), frame);
    EXPECT_EQ(cache_->spriteFrameByName("F3_RotatedAlias2"), frame);
    // checkSpriteFrameByName() looks at real frame names only, so false here does not mean that
    // spriteFrameByName() would find nothing.
    EXPECT_FALSE(cache_->checkSpriteFrameByName("F3_RotatedAlias1"));
    EXPECT_TRUE(cache_->checkSpriteFrameByName("F3_Rotated"));
    EXPECT_EQ(cache_->spriteFrameByName("F3_Nothing"), nullptr);

    // Removing by alias removes the frame and the alias.
    cache_->removeSpriteFrameByName("F3_RotatedAlias1");
    EXPECT_EQ(cache_->spriteFrameByName("F3_Rotated"), nullptr);
    EXPECT_EQ(cache_->spriteFrameByName("F3_RotatedAlias1"), nullptr);
    // Removing a single frame empties the whole record of loaded files, so a later add reads the
    // sheet again and can restore the frame.
    EXPECT_TRUE(cache_->loadedFilenames().empty());
}

TEST_F(SpriteFrameCacheTest, TheTextureIsNamedBesideTheSheet) {
    ResourceFolder files;
    struct Case {
        const char* sheetPath;
        json metadata;
        const char* loadAs;
        const char* texture;
    };
    // Without a texture name the sheet's own name is used with .png in place of .plist. A name
    // from the metadata is taken relative to the sheet's folder, so Atlas.png beside ui/Name.plist
    // becomes ui/Atlas.png. The paths differ from case to case because a file already loaded would
    // not be read again.
    const std::vector<Case> cases = {
        {"Name.plist", json{{"format", 2}}, "Name.plist", "Name.png"},
        {"ui/Name.plist", json{{"format", 2}, {"textureFileName", "Atlas.png"}}, "ui/Name.plist", "ui/Atlas.png"},
        {"Name2.plist", json{{"format", 2}, {"textureFileName", "Atlas.png"}}, "Name2.plist", "Atlas.png"},
    };
    for (const Case& c : cases) {
        files.plist(c.sheetPath, sheetWith("Frame", c.metadata));
        cache_->addSpriteFramesWithFile(c.loadAs);
        // The cases share one frame name, and the newest sheet replaces the earlier frame, so this
        // lookup sees the sheet just loaded.
        ZTSpriteFrame* frame = cache_->spriteFrameByName("Frame");
        ASSERT_TRUE(frame) << c.sheetPath;
        EXPECT_EQ(frame->textureFilename(), c.texture) << c.sheetPath;
    }
    // A sheet without metadata is format 0 beside its own name.
    files.plist("Bare.plist", json{{"frames", {{"Bare", {{"x", 1}}}}}});
    cache_->addSpriteFramesWithFile("Bare.plist");
    ASSERT_TRUE(cache_->spriteFrameByName("Bare"));
    EXPECT_EQ(cache_->spriteFrameByName("Bare")->textureFilename(), "Bare.png");

    // A texture outside the sheet's folder: the sheet is refused, and not recorded.
    for (const char* name : {"../Escape.png", "/tmp/Escape.png", "a/../../Escape.png"}) {
        // The third name begins inside the folder and climbs out: a/.. returns to the folder and
        // the next .. leaves it, so looking at the start of a name is not enough. One path can
        // serve for the three names because a refused sheet is not recorded and is read anew each
        // time.
        files.plist("Escape.plist", sheetWith("Escaped", json{{"format", 2}, {"textureFileName", name}}));
        cache_->addSpriteFramesWithFile("Escape.plist");
        EXPECT_FALSE(cache_->checkSpriteFrameByName("Escaped")) << name;
        EXPECT_EQ(cache_->loadedFilenames().count("Escape.plist"), 0u) << name;
    }
}

TEST_F(SpriteFrameCacheTest, ALoadedSheetIsReadOnceUntilItIsRemoved) {
    ResourceFolder files;
    files.plist("S.plist", sheetWith("First"));
    cache_->addSpriteFramesWithFile("S.plist");
    EXPECT_TRUE(cache_->checkSpriteFrameByName("First"));

    files.plist("S.plist", sheetWith("Second"));
    // The path is on record, so the rewritten file is not opened and Second stays unknown.
    cache_->addSpriteFramesWithFile("S.plist");
    EXPECT_FALSE(cache_->checkSpriteFrameByName("Second"));

    // Removal reads the file as it is now. It lists Second, so First stays in the cache, but the
    // path leaves the record and the next add reads the file.
    cache_->removeSpriteFramesFromFile("S.plist");
    EXPECT_TRUE(cache_->checkSpriteFrameByName("First"));  // not in the file any more
    cache_->addSpriteFramesWithFile("S.plist");
    EXPECT_TRUE(cache_->checkSpriteFrameByName("Second"));

    // Removing any frame by name lets every sheet be read again.
    files.plist("S.plist", sheetWith("Third"));
    // First comes from an earlier version of the file, yet removing it clears the record for
    // S.plist too, which is why Third is found.
    cache_->removeSpriteFrameByName("First");
    cache_->addSpriteFramesWithFile("S.plist");
    EXPECT_TRUE(cache_->checkSpriteFrameByName("Third"));
}

TEST_F(SpriteFrameCacheTest, ASheetAskedForBeforeItsFileExistsLoadsLater) {
    ResourceFolder files;
    cache_->addSpriteFramesWithFile("Late.plist");
    // Neither a missing file nor an unreadable one may be recorded; otherwise the good file
    // written later would be skipped as already loaded.
    EXPECT_EQ(cache_->loadedFilenames().count("Late.plist"), 0u);
    files.bytes("Late.plist", "not a property list");
    cache_->addSpriteFramesWithFile("Late.plist");
    EXPECT_EQ(cache_->loadedFilenames().count("Late.plist"), 0u);

    files.plist("Late.plist", sheetWith("LateFrame"));
    cache_->addSpriteFramesWithFile("Late.plist");
    EXPECT_TRUE(cache_->checkSpriteFrameByName("LateFrame"));
    EXPECT_EQ(cache_->loadedFilenames().count("Late.plist"), 1u);
}

TEST_F(SpriteFrameCacheTest, TheLastSheetDefiningANameWinsAndEitherRemovesIt) {
    ResourceFolder files;
    files.plist("One.plist", sheetWith("A"));
    files.plist("Two.plist", sheetWith("A"));
    cache_->addSpriteFramesWithFile("One.plist");
    cache_->addSpriteFramesWithFile("Two.plist");
    EXPECT_EQ(cache_->spriteFrameByName("A")->textureFilename(), "Two.png");
    // Removal goes by the names listed in the file, not by the sheet a frame came from, so the
    // frame from Two.plist goes too. Two.plist stays on record, and adding it again would
    // therefore not bring A back.
    cache_->removeSpriteFramesFromFile("One.plist");
    EXPECT_FALSE(cache_->checkSpriteFrameByName("A"));
    EXPECT_EQ(cache_->loadedFilenames().count("Two.plist"), 1u);
}

TEST_F(SpriteFrameCacheTest, AnEmptyNameGivesTheFallbackFrameOfTheCommonSheet) {
    // No sheet has been added in this test: the lookup itself brings in Common_Sheet.plist, as the
    // record shows below.
    ZTSpriteFrame* fallback = cache_->spriteFrameByName("");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback, cache_->spriteFrameByName("XianYuan"));
    EXPECT_TRUE(cache_->checkSpriteFrameByName("MainHorn"));
    EXPECT_EQ(cache_->loadedFilenames().count("Common_Sheet.plist"), 1u);
    EXPECT_EQ(fallback->textureFilename(), "Common_Sheet.png");
    EXPECT_EQ(cache_->spriteFrameByName(""), fallback);
}

TEST_F(SpriteFrameCacheTest, UnusedFramesGoAndTheLoadedNamesWithThem) {
    cache_->addSpriteFramesWithFile("test/Format2_Sheet.plist");
    // The extra reference makes this frame count as used. F2_Rotated is held by the cache alone
    // and is dropped.
    Ref<ZTSpriteFrame> held = cache_->spriteFrameByName("F2_Plain");
    cache_->removeUnusedSpriteFrames();
    EXPECT_TRUE(cache_->checkSpriteFrameByName("F2_Plain"));
    EXPECT_FALSE(cache_->checkSpriteFrameByName("F2_Rotated"));
    // The record is emptied even though one frame stayed, so that adding the sheet again can bring
    // back the dropped ones.
    EXPECT_TRUE(cache_->loadedFilenames().empty());

    // Frames of one texture (loaded lazily to compare).
    ZTTexture2D* texture = held->texture();
    ASSERT_TRUE(texture);
    // The cache lets go of the frame although held still refers to it; being in use protects a
    // frame only from removeUnusedSpriteFrames().
    cache_->removeSpriteFramesFromTexture(texture);
    EXPECT_FALSE(cache_->checkSpriteFrameByName("F2_Plain"));
    EXPECT_NE(cache_->description().find("num of sprite frames =  0>"), std::string::npos);
}

TEST_F(SpriteFrameCacheTest, ACopiedFrameKeepsItsValuesAndLoadsLazily) {
    ZTSpriteFrame* frame = ZTSpriteFrame::frameWithTextureFilename("lazy.png", CGRectMake(1, 2, 3, 4), true,
                                                                   CGPointMake(5, 6), CGSizeMake(7, 8));
    // The copy takes over the file name rather than a loaded texture, so it can be made before any
    // image is read.
    ZTSpriteFrame* copy = frame->copy();
    EXPECT_EQ(copy->rectInPixels(), frame->rectInPixels());
    EXPECT_EQ(copy->offsetInPixels(), frame->offsetInPixels());
    EXPECT_EQ(copy->originalSizeInPixels(), frame->originalSizeInPixels());
    EXPECT_TRUE(copy->isRotated());
    EXPECT_EQ(copy->textureFilename(), "lazy.png");
    EXPECT_EQ(copy->texture(), nullptr);  // no such image
    // The description prints the rectangle and offset with two decimals and the rotation as 0 or
    // 1, so a change of wording or precision breaks this check.
    EXPECT_NE(frame->description().find("Texture=lazy.png, Rect = (1.00,2.00,3.00,4.00)> rotated:1 offset=(5.00,6.00)"),
              std::string::npos)
        << frame->description();
}

}  // namespace
