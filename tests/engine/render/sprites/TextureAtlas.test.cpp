/*
 * Checks the quad array of ZTTextureAtlas: the order after inserting, moving and removing, the
 * index list, the dirty flag, the range checks and the number of draw calls. A quad carries a
 * letter in one of its coordinates, so atlasWith turns a string into an atlas and ids turns an
 * atlas back into a string, and a test can state the expected order as text. The table-driven
 * tests run each operation on a new atlas, so no case sees the changes of another.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/OffscreenTarget.h"

namespace {

// A quad told apart by its id (the x of its top-left corner).
ztV3F_C4B_T2F_Quad quadNamed(char id) {
    // The empty braces zero the remaining fields, so quads differ in this one coordinate and a
    // quad that was cleared reads as id 0.
    ztV3F_C4B_T2F_Quad q{};
    q.tl.vertices.x = float(id);
    return q;
}

class TextureAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The GL surface has to exist before the texture is made on the next line.
        testGLSurface();
        texture_ = ztMake<ZTTexture2D>(ZT_INIT(initWithData, nullptr, kZTPixelFormatRGBA8888, 8u, 8u, CGSizeMake(8, 8)));
        ASSERT_TRUE(texture_);
    }
    // A GL error left behind by a call in the test body fails the test here, even if its own
    // checks passed.
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    // An atlas of the capacity holding quads named by the letters of `ids`.
    Ref<ZTTextureAtlas> atlasWith(const std::string& ids, std::uint32_t capacity) {
        Ref<ZTTextureAtlas> atlas = ztMake<ZTTextureAtlas>(ZT_INIT(initWithTexture, texture_.get(), capacity));
        for (char id : ids) {
            const ztV3F_C4B_T2F_Quad q = quadNamed(id);
            // Inserting at totalQuads() appends, so the quads end up in the order of the letters.
            atlas->insertQuad(&q, atlas->totalQuads());
        }
        return atlas;
    }

    // The ids of the quads in use; '0' for a zeroed quad.
    static std::string ids(const ZTTextureAtlas* atlas) {
        std::string out;
        // Reading stops at totalQuads(), so whatever stays in the slots behind the quads in use
        // does not appear in the text.
        for (std::uint32_t i = 0; i < atlas->totalQuads(); ++i) {
            const float x = atlas->quadsForReading()[i].tl.vertices.x;
            out += x == 0 ? '0' : char(x);
        }
        return out;
    }

    // Declared before texture_ and therefore destroyed after it, so the scope is still open when
    // the texture reference is released.
    ZTAutoreleaseScope pool_;
    Ref<ZTTexture2D> texture_;
};

TEST_F(TextureAtlasTest, IndicesMakeTwoTrianglesPerSlot) {
    Ref<ZTTextureAtlas> atlas = atlasWith("", 3);
    // Slot n uses the vertices 4n to 4n + 3 as the triangles (4n, 4n + 1, 4n + 2) and (4n + 3, 4n
    // + 2, 4n + 1); slot 1 gives 4, 5, 6 and 7, 6, 5. The list covers all three slots although no
    // quad is in use yet.
    const std::vector<std::uint16_t> expected = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(std::vector<std::uint16_t>(atlas->indices(), atlas->indices() + 18), expected);
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_EQ(atlas->description().find("| totalQuads =  0>") != std::string::npos, true) << atlas->description();
}

TEST_F(TextureAtlasTest, QuadOperationsKeepTheOrderTheyPromise) {
    struct Case {
        const char* what;
        std::string before;
        std::function<void(ZTTextureAtlas*)> operation;
        std::string after;
    };
    const ztV3F_C4B_T2F_Quad news[2] = {quadNamed('x'), quadNamed('y')};
    // The target index of a move counts in the result: AB taken out of ABCDE and put at 3 gives
    // CDEAB, where A stands at index 3. insertQuadFromIndex(0, 2) follows the same rule and leaves
    // A at index 2 of BCAD. An update at index 5 of two quads raises the count to six.
    const std::vector<Case> cases = {
        {"insertQuads 1 amount 2", "ABC", [&](ZTTextureAtlas* a) { a->insertQuads(news, 1, 2); }, "AxyBC"},
        {"insertQuad at the end", "AB", [&](ZTTextureAtlas* a) { a->insertQuad(&news[0], 2); }, "ABx"},
        {"move 3 amount 2 to 0", "ABCDE", [](ZTTextureAtlas* a) { a->moveQuadsFromIndex(3, 2, 0); }, "DEABC"},
        {"move 0 amount 2 to 3", "ABCDE", [](ZTTextureAtlas* a) { a->moveQuadsFromIndex(0, 2, 3); }, "CDEAB"},
        {"move to the same index", "ABC", [](ZTTextureAtlas* a) { a->moveQuadsFromIndex(1, 1, 1); }, "ABC"},
        {"insertQuadFromIndex 3 to 1", "ABCD", [](ZTTextureAtlas* a) { a->insertQuadFromIndex(3, 1); }, "ADBC"},
        {"insertQuadFromIndex 0 to 2", "ABCD", [](ZTTextureAtlas* a) { a->insertQuadFromIndex(0, 2); }, "BCAD"},
        {"removeQuadAtIndex 1", "ABCD", [](ZTTextureAtlas* a) { a->removeQuadAtIndex(1); }, "ACD"},
        {"removeQuadsAtIndex 1 amount 2", "ABCD", [](ZTTextureAtlas* a) { a->removeQuadsAtIndex(1, 2); }, "AD"},
        // Slots between the old end and the index are zeroed, not left stale.
        {"updateQuad beyond the end", "AB", [&](ZTTextureAtlas* a) { a->updateQuad(&news[0], 5); }, "AB000x"},
        {"updateQuad in place", "AB", [&](ZTTextureAtlas* a) { a->updateQuad(&news[1], 0); }, "yB"},
        {"resize below the quads in use", "ABCDE", [](ZTTextureAtlas* a) { a->resizeCapacity(3); }, "ABC"},
        {"resize above keeps them", "AB", [](ZTTextureAtlas* a) { a->resizeCapacity(40); }, "AB"},
        {"removeAllQuads", "AB", [](ZTTextureAtlas* a) { a->removeAllQuads(); }, ""},
    };
    for (const Case& c : cases) {
        // The longest starting string has five letters, so a capacity of 8 leaves free slots in
        // each case, and the update at index 5 has room.
        Ref<ZTTextureAtlas> atlas = atlasWith(c.before, 8);
        // A stale quad in every free slot, as removals leave them.
        for (std::uint32_t i = atlas->totalQuads(); i < atlas->capacity(); ++i) atlas->quads()[i] = quadNamed('s');
        atlas->setDirty(false);
        c.operation(atlas);
        EXPECT_EQ(ids(atlas), c.after) << c.what;
    }
}

TEST_F(TextureAtlasTest, ChangesMarkTheAtlasDirtyAndTheRawSlotOperationsDoNot) {
    Ref<ZTTextureAtlas> atlas = atlasWith("AB", 4);
    atlas->setDirty(false);
    atlas->fillWithEmptyQuadsFromIndex(2, 2);
    atlas->increaseTotalQuadsWith(1);
    // Three quads are counted by now, so moving those from index 1 on to index 2 shifts two of
    // them into slots 2 and 3, which just fits the capacity of 4.
    atlas->moveQuadsFromIndex(1, 2);
    atlas->removeAllQuads();
    EXPECT_FALSE(atlas->isDirty());
    atlas->increaseTotalQuadsWith(2);
    // The raised count above leaves the flag down. Asking for the writable array sets it, because
    // the atlas cannot see what the caller then writes through the pointer.
    atlas->quads();
    EXPECT_TRUE(atlas->isDirty());
}

TEST_F(TextureAtlasTest, IndicesOutsideTheSlotsAreRefusedBeforeAnythingChanges) {
    const ztV3F_C4B_T2F_Quad q = quadNamed('x');
    struct Case {
        const char* what;
        std::function<void(ZTTextureAtlas*)> operation;
    };
    // With two quads in four slots, updateQuad takes slots 0 to 3, insertQuad takes positions 0 to
    // 2, and the operations on quads in use take 0 and 1. Amounts count as well: three quads added
    // to two would need five slots. insertQuads gets a pointer to a single quad with the amount 3,
    // so its check has to come before the source is read.
    const std::vector<Case> cases = {
        {"updateQuad at the capacity", [&](ZTTextureAtlas* a) { a->updateQuad(&q, 4); }},
        {"insertQuad beyond the end", [&](ZTTextureAtlas* a) { a->insertQuad(&q, 3); }},
        {"insertQuads past the capacity", [&](ZTTextureAtlas* a) { a->insertQuads(&q, 0, 3); }},
        {"insertQuadFromIndex beyond", [](ZTTextureAtlas* a) { a->insertQuadFromIndex(2, 0); }},
        {"moveQuadsFromIndex beyond", [](ZTTextureAtlas* a) { a->moveQuadsFromIndex(1, 2, 0); }},
        {"removeQuadAtIndex beyond", [](ZTTextureAtlas* a) { a->removeQuadAtIndex(2); }},
        {"removeQuadsAtIndex beyond", [](ZTTextureAtlas* a) { a->removeQuadsAtIndex(1, 2); }},
        {"fillWithEmptyQuads past the capacity", [](ZTTextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(3, 2); }},
        {"increaseTotalQuadsWith past the capacity", [](ZTTextureAtlas* a) { a->increaseTotalQuadsWith(3); }},
        {"moveQuadsFromIndex to past the capacity", [](ZTTextureAtlas* a) { a->moveQuadsFromIndex(0, 3); }},
    };
    for (const Case& c : cases) {
        Ref<ZTTextureAtlas> atlas = atlasWith("AB", 4);
        try {
            c.operation(atlas);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), ZTRangeException) << c.what;
        }
        EXPECT_EQ(ids(atlas), "AB") << c.what;
    }
    Ref<ZTTextureAtlas> atlas = atlasWith("AB", 4);
    // One quad more than the maximum throws, and the old capacity stays in force.
    EXPECT_THROW(atlas->resizeCapacity(kZTTextureAtlasMaxQuads + 1), ZTException);
    EXPECT_EQ(atlas->capacity(), 4u);
}

TEST_F(TextureAtlasTest, DrawingIsOneCallForAnyNumberOfQuadsAndNoneForNoQuads) {
    OffscreenTarget target(16);
    ASSERT_TRUE(target.isComplete());
    ZTGLProgram* program = ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTextureColor);
    // The atlas is drawn directly, without a node that would choose a shader, so the test makes
    // the program current and sets its uniforms itself.
    program->use();
    program->setUniformsForBuiltins();
    Ref<ZTTextureAtlas> atlas = atlasWith("ABCDE", 8);
    const std::uint32_t before = glDrawCount;
    atlas->drawQuads();
    EXPECT_EQ(glDrawCount, before + 1);
    // Drawing uploads the changed quads and so lowers the flag that atlasWith left raised.
    EXPECT_FALSE(atlas->isDirty());
    // Beyond the quads in use nothing is drawn.
    atlas->drawNumberOfQuads(3, 5);
    EXPECT_EQ(glDrawCount, before + 1);
    // From index 2 on three quads are left, so the count of 100 is cut down and still makes one
    // call. The call above starts at index 5, the end of ABCDE, and makes none.
    atlas->drawNumberOfQuads(100, 2);
    EXPECT_EQ(glDrawCount, before + 2);
    atlas->removeAllQuads();
    atlas->drawQuads();
    EXPECT_EQ(glDrawCount, before + 2);
}

TEST_F(TextureAtlasTest, AMissingImageGivesNoAtlas) {
    // An image that cannot be loaded gives a null pointer, not an exception.
    EXPECT_EQ(ZTTextureAtlas::textureAtlasWithFile("no-such-image.png", 4), nullptr);
}

}  // namespace
