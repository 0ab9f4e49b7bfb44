/*
 * Checks the triangles a draw node stores for dots, segments and polygons, and the pixels they
 * give. Adding a shape only appends vertices to one growing buffer; drawing waits for visit(). The
 * tests therefore read bufferCount() and buffer() straight after adding shapes, and pixels only
 * after a visit. clear() empties the buffer between shapes without giving its room back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/render/nodes/ZTDrawNode.h"
#include "tests/engine/render/DirectorDrawTest.h"

namespace {

using namespace drawtest;

class DrawNodeTest : public DirectorDrawTest {};

const ztColor4F kRed{1, 0, 0, 1};

TEST_F(DrawNodeTest, AFreshNodeHasRoomFor512AndDrawsNothingInOneCall) {
    ZTDrawNode* node = ZTDrawNode::node();
    EXPECT_EQ(node->bufferCapacity(), 512u);
    EXPECT_EQ(node->bufferCount(), 0);
    EXPECT_EQ(node->blendFunc(), (ztBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    // The counter runs on across draws, so only the difference matters. An empty buffer still
    // costs one call.
    const std::uint32_t before = glDrawCount;
    node->visit();
    EXPECT_EQ(glDrawCount - before, 1u);
    EXPECT_EQ(pixel(0, 0), (Pixel{0, 0, 0, 0}));
}

TEST_F(DrawNodeTest, ShapesAddTheirVertices) {
    ZTDrawNode* node = ZTDrawNode::node();
    node->drawDot(CGPointMake(50, 50), 10, ztColor4F{0.5f, 0, 0, 1});
    // Two triangles cover the square around the dot, 40 to 60 on both axes; texture coordinates
    // from -1 to 1 place a pixel relative to the centre.
    ASSERT_EQ(node->bufferCount(), 6);
    const ztV2F_C4B_T2F* v = node->buffer();
    EXPECT_EQ(v[0].vertices, (ztVertex2F{40, 40}));
    EXPECT_EQ(v[0].texCoords, (ztTex2F{-1, -1}));
    EXPECT_EQ(v[2].vertices, (ztVertex2F{60, 60}));
    EXPECT_EQ(v[5].texCoords, (ztTex2F{1, -1}));
    EXPECT_EQ(v[0].colors, (ztColor4B{127, 0, 0, 255})) << "0.5 is stored as 127";

    node->drawSegmentFrom(CGPointMake(0, 0), CGPointMake(10, 0), 2, kRed);
    // A segment adds six triangles, so its 18 vertices follow the dot's 6.
    ASSERT_EQ(node->bufferCount(), 24);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 6; i < 24; ++i) {
        minX = std::min(minX, node->buffer()[i].vertices.x);
        maxX = std::max(maxX, node->buffer()[i].vertices.x);
        minY = std::min(minY, node->buffer()[i].vertices.y);
        maxY = std::max(maxY, node->buffer()[i].vertices.y);
    }
    // The radius of 2 also reaches past both ends, so x runs from 0 - 2 to 10 + 2.
    EXPECT_EQ(std::vector<float>({minX, maxX, minY, maxY}), std::vector<float>({-2, 12, -2, 2}));
    EXPECT_EQ(node->buffer()[9].texCoords, (ztTex2F{0, 1})) << "n = (0, 1)";

    // A triangle: one fill triangle and two per edge, with or without a border.
    const CGPoint triangle[] = {{0, 0}, {30, 0}, {0, 30}};
    struct Case {
        float width;
        ztColor4F border;
    };
    for (const Case& c : {Case{1, kRed}, Case{0, kRed}, Case{1, ztColor4F{1, 0, 0, 0}}}) {
        node->clear();
        node->drawPolyWithVerts(triangle, 3, ztColor4F{0, 1, 0, 1}, c.width, c.border);
        // One fill triangle and 3 × 2 for the edges make 7 triangles, 21 vertices; a border of no
        // width or no alpha does not shorten the list.
        EXPECT_EQ(node->bufferCount(), 21);
    }
    // Fewer than three corners make no polygon.
    node->clear();
    node->drawPolyWithVerts(triangle, 2, kRed, 1, kRed);
    node->drawPolyWithVerts(nullptr, 3, kRed, 1, kRed);
    EXPECT_EQ(node->bufferCount(), 0);
}

TEST_F(DrawNodeTest, TheBufferGrowsFrom512To1024AndClearKeepsIt) {
    ZTDrawNode* node = ZTDrawNode::node();
    // 85 dots take 510 of the 512 places. The 86th needs 516, so the room doubles.
    for (int i = 0; i < 85; ++i) node->drawDot(CGPointMake(1, 1), 1, kRed);
    EXPECT_EQ(node->bufferCapacity(), 512u);
    node->drawDot(CGPointMake(1, 1), 1, kRed);
    EXPECT_EQ(node->bufferCount(), 516);
    EXPECT_EQ(node->bufferCapacity(), 1024u);
    node->clear();
    EXPECT_EQ(node->bufferCount(), 0);
    EXPECT_EQ(node->bufferCapacity(), 1024u);
    EXPECT_TRUE(node->isDirty());
}

TEST_F(DrawNodeTest, DotsSegmentsAndPolygonsDrawWithSoftEdges) {
    ZTDrawNode* node = ZTDrawNode::node();
    node->drawDot(CGPointMake(50, 50), 10, kRed);
    node->drawSegmentFrom(CGPointMake(100, 20), CGPointMake(180, 20), 4, ztColor4F{0, 0, 1, 1});
    const CGPoint square[] = {{20, 120}, {80, 120}, {80, 180}, {20, 180}};
    node->drawPolyWithVerts(square, 4, ztColor4F{0, 1, 0, 1}, 2, ztColor4F{1, 1, 1, 1});
    node->visit();

    EXPECT_EQ(pixel(50, 50), (Pixel{255, 0, 0, 255})) << "the disc's centre";
    // This pixel's centre is about 10.6 from (50, 50): beyond the radius of 10, yet inside the
    // dot's quad.
    EXPECT_EQ(pixel(42, 42), (Pixel{0, 0, 0, 0})) << "the square's corner lies outside the disc";
    EXPECT_EQ(pixel(50, 41), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(140, 20), (Pixel{0, 0, 255, 255}));
    // The segment reaches 4 to each side of y = 20, so row 26 is clear of it.
    EXPECT_EQ(pixel(140, 26), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(50, 150), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixel(20, 150), (Pixel{255, 255, 255, 255})) << "the border is centred on the edge";
    EXPECT_EQ(pixel(16, 150), (Pixel{0, 0, 0, 0}));
    // The rim fades over about a pixel: partly covered there.
    const Pixel rim = pixel(50, 40);
    // The pixel's centre is about 9.5 from the dot's, within the last pixel before the radius, so
    // its alpha lies strictly between the two ends.
    EXPECT_GT(rim[3], 0);
    EXPECT_LT(rim[3], 255);
}

}  // namespace
