/*
 * Checks where nodes end up: the transform to the parent and its inverse, bounding boxes,
 * conversions to and from the world, and the matrix in force at draw time. Expected points are
 * worked out by hand from a simple layout, mostly the 100x50 node of centredNode, and compared
 * within a tolerance. Other tests compare two ways to the same result, such as the shortcut and
 * the general transform, or a visit and transformAncestors. The matrix stack and the director's
 * non-retina flag are shared, so a test sets them to a known state before relying on them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/nodes/ZTScene.h"

namespace {

// Room for float rounding: near 200 neighbouring floats are about 0.000015 apart, and the sine and
// cosine of a right angle do not come out exact.
constexpr float kTolerance = 1e-3f;

// A macro and not a function, so that a failure points at the line of the test. The argument is
// stored first and so evaluated once, and the do-while makes the whole a single statement that
// needs its semicolon.
#define EXPECT_POINT_NEAR(actual, ex, ey)              \
    do {                                               \
        const CGPoint p_ = (actual);                   \
        EXPECT_NEAR(p_.x, (ex), kTolerance) << "x";    \
        EXPECT_NEAR(p_.y, (ey), kTolerance) << "y";    \
    } while (0)

// A node that keeps the model-view matrix in force when it is drawn.
class ModelViewProbe : public ZTNode {
    ZT_CLASS(ModelViewProbe)

public:
    static ModelViewProbe* make() { return ztCreate<ModelViewProbe>(ZT_INIT(init)); }
    void draw() override {
        // By the time of the draw the visit has applied this node's own transform on top of those
        // of its ancestors, so the copy holds the full chain.
        matrixStackGet(ZT_MATRIX_MODELVIEW, atDraw);
        ++draws;
    }
    ztMat4 atDraw{};
    int draws = 0;
};

// A node of size 100x50 at (200, 200) with its anchor at the centre.
Ref<ZTNode> centredNode() {
    // The anchor lies at (50, 25) in the node, so its corner (0, 0) falls on (200 - 50, 200 - 25)
    // = (150, 175) in the parent. The expected values of the tests build on this.
    Ref<ZTNode> node = ZTNode::node();
    node->setContentSize(CGSizeMake(100, 50));
    node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    node->setPosition(CGPointMake(200, 200));
    return node;
}

class NodeTransformTest : public ::testing::Test {
protected:
    ZTAutoreleaseScope pool;
};

TEST_F(NodeTransformTest, NodeToParentPlacesTheAnchorOnThePositionAndTurnsClockwise) {
    struct Case {
        const char* what;
        std::function<void(ZTNode*)> setup;
        CGPoint nodePoint;
        CGPoint parentPoint;
    };
    // Each row can be worked from the corner's offset to the anchor, (-50, -25). Turned 90 degrees
    // clockwise it becomes (-25, 50), which added to (200, 200) gives (175, 250). A skewX of 45
    // adds the y offset to x, so x is 200 - 50 - 25 = 125 while y stays 175.
    const std::vector<Case> cases = {
        {"anchor at the centre", [](ZTNode*) {}, {0, 0}, {150, 175}},
        {"the anchor itself", [](ZTNode*) {}, {50, 25}, {200, 200}},
        {"ignoreAnchorPointForPosition", [](ZTNode* n) { n->setIgnoreAnchorPointForPosition(true); }, {0, 0},
         {200, 200}},
        {"ignoreAnchorPointForPosition keeps the anchor as the centre of rotation",
         [](ZTNode* n) {
             // The position now places the corner, so the anchor lies at (200 + 50, 200 + 25) =
             // (250, 225). The rotation leaves that point where it is.
             n->setIgnoreAnchorPointForPosition(true);
             n->setRotation(90);
         },
         {50, 25}, {250, 225}},
        {"rotation 90 is clockwise", [](ZTNode* n) { n->setRotation(90); }, {0, 0}, {175, 250}},
        {"rotation -90", [](ZTNode* n) { n->setRotation(-90); }, {0, 0}, {225, 150}},
        {"scale about the anchor", [](ZTNode* n) {
             // The offset of the corner is stretched on each axis: 200 - 2 * 50 = 100 and 200 - 3
             // * 25 = 125.
             n->setScaleX(2);
             n->setScaleY(3);
         },
         {0, 0}, {100, 125}},
        {"skew about the anchor", [](ZTNode* n) { n->setSkewX(45); }, {0, 0}, {125, 175}},
        {"skew keeps the anchor on the position", [](ZTNode* n) {
             // The anchor has no offset from itself, so no pair of skew angles can move it off the
             // position.
             n->setSkewX(30);
             n->setSkewY(10);
         },
         {50, 25}, {200, 200}},
        {"skewY", [](ZTNode* n) { n->setSkewY(45); }, {0, 0}, {150, 125}},
        {"anchor at the origin", [](ZTNode* n) { n->setAnchorPoint(CGPointZero); }, {10, 10}, {210, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<ZTNode> node = centredNode();
        c.setup(node);
        EXPECT_POINT_NEAR(CGPointApplyAffineTransform(c.nodePoint, node->nodeToParentTransform()), c.parentPoint.x,
                          c.parentPoint.y);
        // The same pair of points read the other way round checks the inverse without a second
        // table.
        EXPECT_POINT_NEAR(CGPointApplyAffineTransform(c.parentPoint, node->parentToNodeTransform()), c.nodePoint.x,
                          c.nodePoint.y);
    }
}

// A node neither rotated nor skewed takes a shortcut without trigonometry;
// it must give what the general computation gives for the same geometry,
// and a node with any angle (even -0) must still get the general one.
TEST_F(NodeTransformTest, TheUprightShortcutGivesTheGeneralTransform) {
    struct Case {
        const char* what;
        ztnode::Geometry g;
    };
    // The zero scale row has no inverse, which is why this test asks the node for the forward
    // transform only.
    const std::vector<Case> cases = {
        {"defaults", {{0, 0}, {0, 0}, 1, 1, 0, 0, 0, 0, false}},
        {"anchor at the centre", {{200, 150}, {50, 25}, 1, 1, 0, 0, 0, 0, false}},
        {"scaled unevenly", {{-30, 12.5f}, {16, 16}, 2.5f, 0.5f, 0, 0, 0, 0, false}},
        {"mirrored", {{40, 40}, {10, 20}, -1, -2, 0, 0, 0, 0, false}},
        {"scale zero", {{7, 9}, {3, 4}, 0, 0, 0, 0, 0, 0, false}},
        {"anchor ignored for the position", {{100, 50}, {20, 10}, 3, 2, 0, 0, 0, 0, true}},
        {"negative zero angles", {{5, 6}, {8, 8}, 1.5f, 1.5f, -0.0f, -0.0f, -0.0f, -0.0f, false}},
        {"rotated", {{100, 100}, {16, 16}, 1, 1, 30, 30, 0, 0, false}},
        {"rotated on one axis", {{100, 100}, {16, 16}, 2, 1, 0, 45, 0, 0, false}},
        {"skewed", {{10, 20}, {5, 5}, 1, 1, 0, 0, 20, -10, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CGAffineTransform general = ztnode::transform(c.g);
        // Negative zero compares equal to zero, so that row also counts as upright here and has
        // both computations compared.
        const bool upright = c.g.rotationX == 0 && c.g.rotationY == 0 && c.g.skewX == 0 && c.g.skewY == 0;
        if (upright) {
            const CGAffineTransform shortcut = ztnode::uprightTransform(c.g);
            EXPECT_FLOAT_EQ(shortcut.a, general.a);
            EXPECT_FLOAT_EQ(shortcut.b, general.b);
            EXPECT_FLOAT_EQ(shortcut.c, general.c);
            EXPECT_FLOAT_EQ(shortcut.d, general.d);
            EXPECT_FLOAT_EQ(shortcut.tx, general.tx);
            EXPECT_FLOAT_EQ(shortcut.ty, general.ty);
        }
        // The node itself, whichever way it takes.
        Ref<ZTNode> node = ZTNode::node();
        // With a size of 100 each way the anchor fraction is simply the anchor in points divided
        // by 100: 16 points become 0.16 and give 16 points back inside the node.
        node->setContentSize(CGSizeMake(100, 100));
        node->setAnchorPoint(CGPointMake(c.g.anchorInPoints.x / 100, c.g.anchorInPoints.y / 100));
        node->setIgnoreAnchorPointForPosition(c.g.ignoreAnchorPointForPosition);
        node->setPosition(c.g.position);
        node->setScaleX(c.g.scaleX);
        node->setScaleY(c.g.scaleY);
        // The two axes are set apart from each other, because one of the rows turns only one of
        // them.
        node->setRotationX(c.g.rotationX);
        node->setRotationY(c.g.rotationY);
        node->setSkewX(c.g.skewX);
        node->setSkewY(c.g.skewY);
        const CGAffineTransform t = node->nodeToParentTransform();
        EXPECT_FLOAT_EQ(t.a, general.a);
        EXPECT_FLOAT_EQ(t.b, general.b);
        EXPECT_FLOAT_EQ(t.c, general.c);
        EXPECT_FLOAT_EQ(t.d, general.d);
        EXPECT_FLOAT_EQ(t.tx, general.tx);
        EXPECT_FLOAT_EQ(t.ty, general.ty);
    }
}

TEST_F(NodeTransformTest, EverySetterRefreshesBothCachedTransforms) {
    // Every value differs from what centredNode set up, so each setter really has something to
    // change.
    const std::vector<std::pair<const char*, std::function<void(ZTNode*)>>> setters = {
        {"position", [](ZTNode* n) { n->setPosition(CGPointMake(1, 2)); }},
        {"rotation", [](ZTNode* n) { n->setRotation(30); }},
        {"rotationX", [](ZTNode* n) { n->setRotationX(30); }},
        {"rotationY", [](ZTNode* n) { n->setRotationY(30); }},
        {"scale", [](ZTNode* n) { n->setScale(2); }},
        {"scaleX", [](ZTNode* n) { n->setScaleX(2); }},
        {"scaleY", [](ZTNode* n) { n->setScaleY(2); }},
        {"skewX", [](ZTNode* n) { n->setSkewX(10); }},
        {"skewY", [](ZTNode* n) { n->setSkewY(10); }},
        {"anchor", [](ZTNode* n) { n->setAnchorPoint(CGPointMake(1, 1)); }},
        {"size", [](ZTNode* n) { n->setContentSize(CGSizeMake(10, 10)); }},
        {"ignoreAnchor", [](ZTNode* n) { n->setIgnoreAnchorPointForPosition(true); }},
    };
    for (const auto& [what, set] : setters) {
        SCOPED_TRACE(what);
        Ref<ZTNode> node = centredNode();
        // Reading both transforms first fills the caches. Without these reads the later ones would
        // compute from new, and a setter that forgot to mark them stale would go unnoticed.
        const CGAffineTransform before = node->nodeToParentTransform();
        const CGAffineTransform inverseBefore = node->parentToNodeTransform();
        set(node);
        EXPECT_FALSE(CGAffineTransformEqualToTransform(node->nodeToParentTransform(), before));
        EXPECT_FALSE(CGAffineTransformEqualToTransform(node->parentToNodeTransform(), inverseBefore));
        // The inverse follows the new transform.
        const CGAffineTransform roundTrip =
            CGAffineTransformConcat(node->nodeToParentTransform(), node->parentToNodeTransform());
        // A transform followed by its inverse is the identity: 1 on the diagonal and no
        // translation. A stale inverse would break this.
        EXPECT_NEAR(roundTrip.a, 1, kTolerance);
        EXPECT_NEAR(roundTrip.d, 1, kTolerance);
        EXPECT_NEAR(roundTrip.tx, 0, kTolerance);
        EXPECT_NEAR(roundTrip.ty, 0, kTolerance);
    }
}

TEST_F(NodeTransformTest, BoundingBoxOfARotatedNodeAndItsExtents) {
    Ref<ZTNode> node = centredNode();
    // Turning the 100x50 node swaps its sides, and the box stays centred on (200, 200): x runs
    // from 200 - 25 to 200 + 25, y from 200 - 50 to 200 + 50.
    node->setRotation(90);
    const CGRect box = node->boundingBox();
    EXPECT_NEAR(box.size.width, 50, kTolerance);
    EXPECT_NEAR(box.size.height, 100, kTolerance);
    EXPECT_NEAR(node->getMidX(), 200, kTolerance);
    EXPECT_NEAR(node->getMidY(), 200, kTolerance);
    EXPECT_NEAR(node->getMinX(), 175, kTolerance);
    EXPECT_NEAR(node->getMaxX(), 225, kTolerance);
    EXPECT_NEAR(node->getMinY(), 150, kTolerance);
    EXPECT_NEAR(node->getMaxY(), 250, kTolerance);

    // The anchor is left at its default, the origin, so the position is the lower left corner and
    // the middle is 10 + 5 / 2 = 12.5. These values are exact in a float and need no tolerance.
    Ref<ZTNode> strip = ZTNode::node();
    strip->setPosition(CGPointMake(10, 0));
    strip->setContentSize(CGSizeMake(5, 1));
    EXPECT_EQ(strip->getMinX(), 10.0f);
    EXPECT_EQ(strip->getMidX(), 12.5f);
    EXPECT_EQ(strip->getMaxX(), 15.0f);
    EXPECT_EQ(strip->getMidY(), 0.5f);
}

TEST_F(NodeTransformTest, WorldConversionsWalkEveryAncestor) {
    Ref<ZTNode> root = ZTNode::node();
    root->setPosition(CGPointMake(100, 100));
    root->setScale(2);
    ZTNode* child = ZTNode::node();
    child->setPosition(CGPointMake(10, 10));
    child->setContentSize(CGSizeMake(20, 40));
    child->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    root->addChild(child);

    // The child's anchor sits at (10, 10) in the root, (120, 120) in the world.
    EXPECT_POINT_NEAR(child->convertToWorldSpace(CGPointMake(10, 20)), 120, 120);
    // The AR forms measure from the anchor instead of the corner, so zero stands for the anchor,
    // which is point (10, 20) of this 20x40 node.
    EXPECT_POINT_NEAR(child->convertToWorldSpaceAR(CGPointZero), 120, 120);
    EXPECT_POINT_NEAR(child->convertToNodeSpace(CGPointMake(120, 120)), 10, 20);
    EXPECT_POINT_NEAR(child->convertToNodeSpaceAR(CGPointMake(120, 120)), 0, 0);
    // Undone step by step: the root turns (100, 80) into (0, (80 - 100) / 2) = (0, -10). The
    // child's corner lies at (10 - 10, 10 - 20), the same point.
    EXPECT_POINT_NEAR(child->convertToNodeSpace(CGPointMake(100, 80)), 0, 0);

    // The world transform is not cached: moving the root moves the child's world point.
    root->setPosition(CGPointMake(0, 0));
    // Only the root changed, and the child's anchor follows: 0 + 2 * 10 = 20 on both axes.
    EXPECT_POINT_NEAR(child->convertToWorldSpaceAR(CGPointZero), 20, 20);
}

TEST_F(NodeTransformTest, TheVisitAppliesEachTransformWithVertexZAndTransformAncestorsRebuildsIt) {
    matrixStackMode(ZT_MATRIX_MODELVIEW);
    // Starting from the identity, the matrix seen at the draw holds the transforms of these three
    // nodes and nothing else.
    matrixStackLoadIdentity();
    Ref<ZTNode> root = ZTNode::node();
    root->setPosition(CGPointMake(10, 20));
    ZTNode* middle = ZTNode::node();
    middle->setPosition(CGPointMake(5, 5));
    middle->setScale(2);
    root->addChild(middle);
    ModelViewProbe* leaf = ModelViewProbe::make();
    leaf->setPosition(CGPointMake(1, 1));
    leaf->setVertexZ(3);
    middle->addChild(leaf);

    root->visit();
    ASSERT_EQ(leaf->draws, 1);
    EXPECT_FLOAT_EQ(leaf->atDraw.mat[0], 2);
    // Elements 12 to 14 hold the translation. The leaf's own (1, 1) is doubled by the middle node:
    // 10 + 5 + 2 * 1 = 17 and 20 + 5 + 2 * 1 = 27. The vertex z comes through as 3, since the
    // scale acts on x and y only.
    EXPECT_FLOAT_EQ(leaf->atDraw.mat[12], 17);
    EXPECT_FLOAT_EQ(leaf->atDraw.mat[13], 27);
    EXPECT_FLOAT_EQ(leaf->atDraw.mat[14], 3);

    // The same matrix rebuilt outside the visit, from the root down.
    matrixStackPush();
    // This applies root and middle but not the leaf itself, so the leaf's own transform has to
    // follow. The push and pop around them keep the shared stack as it was.
    leaf->transformAncestors();
    leaf->transform();
    ztMat4 rebuilt;
    matrixStackGet(ZT_MATRIX_MODELVIEW, rebuilt);
    matrixStackPop();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(rebuilt.mat[i], leaf->atDraw.mat[i]) << i;
}

TEST_F(NodeTransformTest, ScaleAndAnchorSettersFollowTheNonRetinaRule) {
    ZTDirector* director = ZTDirector::sharedDirector();
    // The director is shared by all tests, so its flag is noted here and put back at the end.
    const bool wasNotRetina = director->isNotRetina();

    struct Case {
        const char* what;
        bool notRetina;
        std::function<void(ZTNode*)> change;
        float scaleX, scaleY, width, height;
    };
    // The nodes have an orzScale of 0.5. While the flag is on, setScale(2) stores 2 * 0.5 = 1, and
    // writing that 1 back stores 0.5. Each real change of the anchor multiplies the size by the
    // same factor, so two changes take 100x60 to 50x30 and then to 25x15.
    const std::vector<Case> cases = {
        {"setScale stores value x orzScale", true, [](ZTNode* n) { n->setScale(2); }, 1, 1, 100, 60},
        {"writing back a read scale multiplies again", true,
         [](ZTNode* n) {
             n->setScale(2);
             n->setScale(n->scale());
         },
         0.5f, 0.5f, 100, 60},
        {"setScaleX and setScaleY", true,
         [](ZTNode* n) {
             n->setScaleX(4);
             n->setScaleY(6);
         },
         2, 3, 100, 60},
        {"the same anchor leaves the size", true, [](ZTNode* n) { n->setAnchorPoint(CGPointMake(0.5f, 0.5f)); }, 1,
         1, 100, 60},
        {"two anchor changes quarter the size", true,
         [](ZTNode* n) {
             n->setAnchorPoint(CGPointZero);
             n->setAnchorPoint(CGPointMake(0.5f, 0.5f));
         },
         1, 1, 25, 15},
        {"orzScale set after a scale does not rescale", true,
         [](ZTNode* n) {
             // The factor counts at the moment of the call: 2 is stored under a factor of 1, and
             // the later 0.5 does not touch it.
             n->setOrzScale(1);
             n->setScale(2);
             n->setOrzScale(0.5f);
         },
         2, 2, 100, 60},
        {"retina devices ignore orzScale", false,
         [](ZTNode* n) {
             n->setScale(2);
             n->setAnchorPoint(CGPointZero);
         },
         2, 2, 100, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is off while the node is set up, so the starting size and anchor are the same
        // in every row. Only the change itself runs under the row's setting.
        director->setIsNotRetina(false);
        Ref<ZTNode> node = ZTNode::node();
        node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
        node->setContentSize(CGSizeMake(100, 60));
        node->setOrzScale(0.5f);
        director->setIsNotRetina(c.notRetina);
        c.change(node);
        EXPECT_FLOAT_EQ(node->scaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(node->scaleY(), c.scaleY);
        EXPECT_FLOAT_EQ(node->contentSize().width, c.width);
        EXPECT_FLOAT_EQ(node->contentSize().height, c.height);
        // The anchor in points has to follow a size that was altered by an anchor change, for
        // instance 0.5 * 25 = 12.5 after two changes.
        EXPECT_FLOAT_EQ(node->anchorPointInPoints().x, node->anchorPoint().x * c.width);
    }
    // The checks above are expects, which do not leave the test, so the flag is put back even when
    // a row fails.
    director->setIsNotRetina(wasNotRetina);
}

TEST_F(NodeTransformTest, ASceneIsWindowSizedAroundItsCentreWithItsCornerAtThePosition) {
    Ref<ZTScene> scene = ZTScene::scene();
    const CGSize win = ZTDirector::sharedDirector()->winSize();
    EXPECT_EQ(scene->contentSize(), win);
    EXPECT_EQ(scene->anchorPoint(), CGPointMake(0.5f, 0.5f));
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    // The scene still has its default position, so its corner is at the origin. If the anchor were
    // not ignored, the corner would lie half a window below and to the left.
    EXPECT_EQ(scene->boundingBox().origin, CGPointZero);
}

}  // namespace

#undef EXPECT_POINT_NEAR
