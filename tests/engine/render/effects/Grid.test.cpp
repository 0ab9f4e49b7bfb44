// Grids: the meshes they compute, reuse, flipping the texture, refusals, and
// what a node with an active grid draws (read back from the headless target).

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>
#include <vector>

#include "engine/core/nodes/ZTCamera.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/effects/ZTGrid.h"
#include "engine/render/labels/ZTLabelBMFont.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSpriteBatchNode.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "tests/engine/render/GridDrawTest.h"

namespace {

using drawtest::GridDrawTest;
using drawtest::show;
using spritetest::Pixel;

class GridTest : public GridDrawTest {
protected:
    // A window-wide layer: the left half red, the right half blue.
    ZTLayer* twoColourLayer() {
        ZTLayer* layer = ZTLayer::node();
        ZTLayerColor* left = ZTLayerColor::layerWithColor(ztColor4B{255, 0, 0, 255}, kSize / 2.0f, kSize);
        ZTLayerColor* right = ZTLayerColor::layerWithColor(ztColor4B{0, 0, 255, 255}, kSize / 2.0f, kSize);
        right->setPosition(CGPointMake(kSize / 2.0f, 0));
        layer->addChild(left);
        layer->addChild(right);
        return layer;
    }
};

TEST_F(GridTest, AOneByOneMeshHasFourVerticesAndTheTwoTrianglesOfItsCell) {
    ZTGrid3D* grid = ZTGrid3D::gridWithSize(CGSizeMake(1, 1));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->indices(), (std::vector<GLushort>{0, 2, 1, 2, 3, 1}));
    // 256 points wide and high: one cell of the whole window.
    EXPECT_EQ(grid->step().x, 256.0f);
    const struct {
        CGPoint pos;
        ztVertex3F expected;
    } cases[] = {
        {{0, 0}, {0, 0, 0}},      // vertex 0: bottom left
        {{0, 1}, {0, 256, 0}},    // vertex 1: top left
        {{1, 0}, {256, 0, 0}},    // vertex 2: bottom right
        {{1, 1}, {256, 256, 0}},  // vertex 3: top right
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid->vertex(c.pos), c.expected) << c.pos.x << "," << c.pos.y;
        EXPECT_EQ(grid->originalVertex(c.pos), c.expected);
    }
}

TEST_F(GridTest, TilesAreNumberedColumnByColumnWithFourCornersEach) {
    ZTTiledGrid3D* grid = ZTTiledGrid3D::gridWithSize(CGSizeMake(2, 1));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->indices(), (std::vector<GLushort>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));
    const ztQuad3 second = grid->tile(CGPointMake(1, 0));
    EXPECT_EQ(second.bl, (ztVertex3F{128, 0, 0}));
    EXPECT_EQ(second.tr, (ztVertex3F{256, 256, 0}));
    // Texture coordinates across the 256-pixel texture.
    EXPECT_EQ(grid->texCoordinates()[4], (ztTex2F{0.5f, 0}));
    EXPECT_EQ(grid->texCoordinates()[7], (ztTex2F{1, 1}));
}

TEST_F(GridTest, ReuseFreezesThePresentMeshOnlyWhileTimesAreLeft) {
    const struct {
        std::int32_t reuseGrid;
        bool frozen;
        std::int32_t left;
    } cases[] = {{0, false, 0}, {2, true, 1}};
    for (const auto& c : cases) {
        ZTGrid3D* grid = ZTGrid3D::gridWithSize(CGSizeMake(2, 2));
        grid->setVertex(CGPointMake(1, 1), ztVertex3F{1, 2, 3});
        grid->setReuseGrid(c.reuseGrid);
        grid->reuse();
        EXPECT_EQ(grid->originalVertex(CGPointMake(1, 1)) == (ztVertex3F{1, 2, 3}), c.frozen);
        EXPECT_EQ(grid->reuseGrid(), c.left);
    }
}

TEST_F(GridTest, FlippingTheTextureMirrorsItsCoordinatesAndFlattensTheMesh) {
    ZTGrid3D* grid = ZTGrid3D::gridWithSize(CGSizeMake(1, 1));
    grid->setVertex(CGPointMake(0, 0), ztVertex3F{5, 5, 5});
    const std::vector<ztTex2F> before = grid->texCoordinates();
    grid->setIsTextureFlipped(true);
    ASSERT_EQ(grid->texCoordinates().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(grid->texCoordinates()[i].u, before[i].u);
        EXPECT_FLOAT_EQ(grid->texCoordinates()[i].v, 1 - before[i].v);
    }
    EXPECT_EQ(grid->vertex(CGPointMake(0, 0)), (ztVertex3F{0, 0, 0}));
}

TEST_F(GridTest, DescriptionNamesTheClassAndTheDimensions) {
    ZTTiledGrid3D* grid = ZTTiledGrid3D::gridWithSize(CGSizeMake(4, 3));
    const std::string text = grid->description();
    EXPECT_EQ(text.rfind("<ZTTiledGrid3D = ", 0), 0u) << text;
    EXPECT_NE(text.find(" | Dimensions = 4x3>"), std::string::npos) << text;
}

TEST_F(GridTest, GridsWithoutAColumnOrARowAreRefused) {
    for (const CGSize size : {CGSizeMake(0, 1), CGSizeMake(1, 0), CGSizeMake(0, 0), CGSizeMake(-2, 3)}) {
        EXPECT_FALSE(ZTGrid3D::gridWithSize(size)) << size.width << "x" << size.height;
        EXPECT_FALSE(ZTTiledGrid3D::gridWithSize(size));
    }
    // More vertices than 16-bit indices reach.
    EXPECT_FALSE(ZTGrid3D::gridWithSize(CGSizeMake(256, 256)));
}

TEST_F(GridTest, TiledGridsStopWhereSixteenBitIndicesStopReachingTheirCorners) {
    // Four vertices a tile: 16,384 tiles address vertex 65,535 last; one more
    // column would wrap the indices onto the first tiles.
    const struct {
        CGSize size;
        bool made;
    } cases[] = {{{128, 128}, true}, {{129, 128}, false}, {{16384, 1}, true}, {{16385, 1}, false}, {{255, 255}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        ZTTiledGrid3D* grid = ZTTiledGrid3D::gridWithSize(c.size);
        EXPECT_EQ(grid != nullptr, c.made);
        if (grid) {
            EXPECT_EQ(grid->indices().back(), 65535);
        }
    }
}

TEST_F(GridTest, PositionsOutsideTheMeshReadZeroAndWriteNothing) {
    ZTTiledGrid3D* grid = ZTTiledGrid3D::gridWithSize(CGSizeMake(2, 2));
    grid->setTile(CGPointMake(2, 0), ztQuad3{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(grid->tile(CGPointMake(2, 0)), ztQuad3{});
    EXPECT_EQ(grid->tile(CGPointMake(0, -1)), ztQuad3{});
}

TEST_F(GridTest, SwitchingOffReappliesTheProjectionAndSwitchingOnDoesNot) {
    ZTGrid3D* grid = ZTGrid3D::gridWithSize(CGSizeMake(1, 1));
    glViewport(0, 0, 10, 10);
    grid->setActive(true);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 10);
    grid->setActive(false);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kSize);
}

TEST_F(GridTest, AnUntouchedGridDrawsTheNodeAsItIs) {
    ZTLayer* layer = twoColourLayer();
    ZTGrid3D* grid = ZTGrid3D::gridWithSize(CGSizeMake(4, 4));
    layer->setGrid(grid);
    grid->setActive(true);
    layer->visit();
    EXPECT_EQ(pixel(20, 128), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(230, 128), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GridTest, MovedVerticesAndTilesMoveThePicture) {
    // The mesh's right edge pulled to the middle: the blue half leaves the screen's right half.
    ZTLayer* layer = twoColourLayer();
    layer->setGrid(squeezedMesh());
    layer->visit();
    EXPECT_EQ(pixel(100, 128), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixel(200, 128), (Pixel{0, 0, 0, 0}));

    // A tile turned off leaves its place empty; the others still show.
    clear();
    ZTTiledGrid3D* tiles = ZTTiledGrid3D::gridWithSize(CGSizeMake(2, 2));
    layer->setGrid(tiles);
    tiles->setActive(true);
    tiles->setTile(CGPointMake(0, 0), ztQuad3{});
    layer->visit();
    EXPECT_EQ(pixel(20, 20), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(20, 200), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(230, 20), (Pixel{0, 0, 255, 255}));
}

TEST_F(GridTest, ACameraMovesTheMeshOfANodeWithAnActiveGridAndTheNodeItselfOtherwise) {
    // A node at half scale holding a 64-point red square at its origin; its
    // camera looks from 32 points to the left, so what it moves goes 32 points
    // right. Without an active grid the camera works in the node's own, halved
    // space; with one, the node is drawn into the texture as it stands and the
    // camera moves the mesh on screen.
    const struct {
        const char* grid;
        bool hasGrid, active;
        CGRect expected;
    } cases[] = {
        {"no grid", false, false, CGRectMake(16, 0, 32, 32)},
        {"an inactive grid", true, false, CGRectMake(16, 0, 32, 32)},
        {"an active grid", true, true, CGRectMake(32, 0, 32, 32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        ZTNode* node = ZTNode::node();
        node->setScale(0.5f);
        node->addChild(solidSprite(64, 64, Pixel{255, 0, 0, 255}, 0, 0));
        if (c.hasGrid) {
            ZTGrid3D* grid = ZTGrid3D::gridWithSize(CGSizeMake(1, 1));
            ASSERT_TRUE(grid);
            node->setGrid(grid);
            grid->setActive(c.active);
        }
        ZTCamera* camera = node->camera();
        camera->setEyeX(-32, 0, ZTCamera::getZEye());
        camera->setCenterX(-32, 0, 0);

        clear();
        node->visit();
        EXPECT_EQ(show(drawnBounds()), show(c.expected));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GridTest, NodesWithVisitsOfTheirOwnDrawThroughTheirGridWhereTheyStand) {
    // Each node covers the same rectangle of its parent's space.
    const CGRect local = CGRectMake(32, 16, 48, 64);
    const Pixel red{255, 0, 0, 255};
    const struct {
        const char* what;
        std::function<ZTNode*()> make;
        CGRect local;
    } cases[] = {
        {"sprite batch node",
         [&] {
             ZTSprite* sprite = solidSprite(48, 64, red, 32, 16);
             ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(sprite->texture());
             batch->addChild(sprite);
             return static_cast<ZTNode*>(batch);
         },
         local},
        {"render texture",
         [&] {
             // Shown centred on its position.
             ZTRenderTexture* rt = ZTRenderTexture::renderTextureWithWidth(48, 64);
             rt->beginWithClear(1, 0, 0, 1);
             rt->end();
             rt->setPosition(CGPointMake(56, 48));
             return static_cast<ZTNode*>(rt);
         },
         local},
        {"bitmap-font label",
         [&] {
             // The test font's "A" is a 12 x 16 box, 1 point in from the left
             // and 2 up from the bottom of its 20-point line.
             ZTLabelBMFont* label = ZTLabelBMFont::labelWithString("A", "test/Test_Font.fnt");
             if (label) {
                 label->setAnchorPoint(CGPointZero);
                 label->setPosition(CGPointMake(31, 14));
             }
             return static_cast<ZTNode*>(label);
         },
         CGRectMake(32, 16, 12, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectLandsWhereItStands(c.make, c.local);
    }
    ZTLabelBMFont::purgeCachedData();
}

}  // namespace
