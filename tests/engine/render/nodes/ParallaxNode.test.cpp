/*
 * Checks where a parallax node puts children that were added with a ratio and an offset. The node
 * sums its own position and its ancestors', and a visit or a settle sets a child to minus that
 * sum, plus the sum times the ratio, plus the offset. The minus cancels the movement the child
 * inherits, which leaves it only its share on screen. The tests read positions and records, so
 * they need no drawing fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/render/nodes/ZTParallaxNode.h"

namespace {

class ParallaxNodeTest : public ::testing::Test {
protected:
    // Keeps the autoreleased nodes alive, so the raw pointers in a test stay valid until it ends.
    ZTAutoreleaseScope pool_;
};

TEST_F(ParallaxNodeTest, ChildrenFollowTheirShareOfTheAbsoluteMovement) {
    struct Case {
        CGPoint ratio, offset;
        CGPoint expected;  // relative to the node, after it moved to (100, 0)
    };
    // With ratio 0.5, x is -100 + 100 × 0.5 + 10 = -40, and the node's own 100 brings that to 60
    // on screen. y stays at 20, as nothing moved vertically.
    const std::vector<Case> cases = {
        {{0.5f, 1}, {10, 20}, {-40, 20}},  // half the movement: at 60 on screen
        {{1, 1}, {10, 20}, {10, 20}},      // moves with the node
        {{0, 0}, {10, 20}, {-90, 20}},     // stays still on screen
    };
    for (const Case& c : cases) {
        ZTNode* parent = ZTNode::node();
        ZTParallaxNode* parallax = ZTParallaxNode::node();
        parent->addChild(parallax);
        ZTNode* child = ZTNode::node();
        parallax->addChild(child, 0, c.ratio, c.offset);
        EXPECT_EQ(child->position(), c.offset) << "placed from the node's own position (0, 0)";
        parallax->setPosition(CGPointMake(100, 0));
        parallax->visit();
        EXPECT_EQ(child->position(), c.expected);
        EXPECT_EQ(parallax->lastPosition(), CGPointMake(100, 0));
    }
}

TEST_F(ParallaxNodeTest, AFrameLeftUndrawnPlacesTheChildrenAsAVisitDoes) {
    // A touch tests a child where it is drawn, whether or not the frame was drawn.
    ZTNode* parent = ZTNode::node();
    ZTParallaxNode* parallax = ZTParallaxNode::node();
    parent->addChild(parallax);
    ZTNode* child = ZTNode::node();
    parallax->addChild(child, 0, CGPointMake(0.5f, 1), CGPointMake(10, 20));
    parallax->setPosition(CGPointMake(100, 0));
    // Called on the root, settle() has to reach the parallax node below it and give the same -40
    // as a visit.
    parent->settle();
    EXPECT_EQ(child->position(), CGPointMake(-40, 20));
    EXPECT_EQ(parallax->lastPosition(), CGPointMake(100, 0));
}

TEST_F(ParallaxNodeTest, AncestorsCountAsPlainVectors) {
    ZTNode* grandParent = ZTNode::node();
    grandParent->setPosition(CGPointMake(30, 5));
    grandParent->setScale(3);  // not applied
    ZTNode* parent = ZTNode::node();
    parent->setPosition(CGPointMake(20, 5));
    grandParent->addChild(parent);
    ZTParallaxNode* parallax = ZTParallaxNode::node();
    parallax->setPosition(CGPointMake(50, 10));
    parent->addChild(parallax);
    // 30 + 20 + 50 = 100 and 5 + 5 + 10 = 20. With the scale applied, x would be 30 + 3 × 70 =
    // 240.
    EXPECT_EQ(parallax->absolutePosition_(), CGPointMake(100, 20));
}

TEST_F(ParallaxNodeTest, OnlyChildrenWithARatioJoinAndRemovalDropsTheirRecords) {
    ZTParallaxNode* parallax = ZTParallaxNode::node();
    ZTNode* plain = ZTNode::node();
    // Without a ratio there is nothing to place a child by, so both calls change nothing, and not
    // even the child array is created.
    parallax->addChild(plain);
    parallax->addChild(plain, 3);
    EXPECT_EQ(plain->parent(), nullptr);
    EXPECT_EQ(parallax->children(), nullptr);

    ZTNode* a = ZTNode::node();
    ZTNode* b = ZTNode::node();
    b->setTag(7);
    parallax->addChild(a, 1, CGPointMake(1, 1), CGPointZero);
    parallax->addChild(b, 2, CGPointMake(1, 1), CGPointZero);
    EXPECT_EQ(parallax->getChildByTag(7), b);
    EXPECT_EQ(b->zOrder(), 2);
    // One record per child is kept beside the child list, and the two have to shrink together.
    ASSERT_EQ(parallax->parallaxArray()->count, 2u);
    parallax->removeChild(a);
    ASSERT_EQ(parallax->parallaxArray()->count, 1u);
    EXPECT_EQ(static_cast<CGPointObject*>(parallax->parallaxArray()->items[0])->child(), b);
    parallax->removeAllChildren();
    EXPECT_EQ(parallax->parallaxArray()->count, 0u);
    EXPECT_EQ(b->parent(), nullptr);
}

TEST_F(ParallaxNodeTest, AFirstVisitAtMinusHundredKeepsThePlacesGivenWhenAdded) {
    ZTParallaxNode* parallax = ZTParallaxNode::node();
    parallax->setPosition(CGPointMake(-100, -100));
    ZTNode* child = ZTNode::node();
    parallax->addChild(child, 0, CGPointMake(0.5f, 0.5f), CGPointMake(1, 2));
    // Adding places the child at position × ratio + offset: -50 + 1 = -49 and -50 + 2 = -48.
    EXPECT_EQ(child->position(), CGPointMake(-49, -48));
    // The formula used after a movement would give 100 - 50 + 1 = 51 for x, so the unchanged place
    // shows that this visit left the child alone.
    parallax->visit();
    EXPECT_EQ(child->position(), CGPointMake(-49, -48));
}

}  // namespace
