/*
 * Checks the control point array first, then the spline actions that move a node along such an
 * array. Most action tests put the action into a manager through the fixture, step it by seconds
 * and compare the node's position with values worked out from the curve. The tension test instead
 * starts the action and sets its progress directly. The remaining cases cover reverses, copies,
 * moves made by others during a run, and inputs with too few points or the wrong kind of target.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/core/actions/ZTActionCatmullRom.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/nodes/ZTNode.h"
#include "tests/support/Probe.h"

namespace {

// Stores the point in a local so that the expression is evaluated once, though both coordinates
// are checked. The do/while wrapper makes the macro a single statement, usable in an unbraced
// branch or loop.
#define EXPECT_POINT_NEAR(actual, ex, ey)        \
    do {                                         \
        const CGPoint p_ = (actual);             \
        EXPECT_NEAR(p_.x, (ex), 1e-3) << "x";    \
        EXPECT_NEAR(p_.y, (ey), 1e-3) << "y";    \
    } while (0)

ZTPointArray* pointsOf(std::initializer_list<CGPoint> points) {
    // An empty list gives an array with no points, which the test for too few points relies on.
    ZTPointArray* array = ztCreate<ZTPointArray>(ZT_INIT(init));
    for (CGPoint p : points) array->addControlPoint(p);
    return array;
}

class SplineTest : public ::testing::Test {
protected:
    SplineTest()
        : manager(ztMake<ZTActionManager>(ZT_INIT(init))),
          node(ZTNode::node()) {}

    // Runs the action on the node; the first frame shows its start.
    void run(ZTAction* action) {
        manager->addAction(action, node, false);
        // A zero-length frame puts the node at progress 0, so later frames count their full time
        // from the start of the curve.
        manager->update(0.0f);
    }
    void frame(float dt) { manager->update(dt); }

    // Members are built in this order and destroyed in reverse, so the pool exists before the
    // manager and node are made and outlasts both references.
    ZTAutoreleaseScope pool;
    Ref<ZTActionManager> manager;
    Ref<ZTNode> node;
};

// ---- Point array -------------------------------------------------------------------------

TEST_F(SplineTest, PointReadsClampTheIndexIntoTheArray) {
    ZTPointArray* points = pointsOf({{1, 1}, {2, 2}, {3, 3}});
    struct Case {
        std::int64_t index;
        CGPoint expected;
    };
    // Negative indices fall back to the first point and indices from the count upwards to the
    // last: with three points, 3 and 1000 both read (3, 3).
    for (const Case& c : std::vector<Case>{{-1, {1, 1}}, {-100, {1, 1}}, {0, {1, 1}}, {2, {3, 3}}, {3, {3, 3}},
                                           {1000, {3, 3}}}) {
        EXPECT_EQ(points->getControlPointAtIndex(c.index), c.expected) << c.index;
    }

    // An empty array has no point to answer.
    ZTPointArray* empty = ZTPointArray::arrayWithCapacity(4);
    // Clamping needs at least one point to land on, so an empty array throws even for index 0.
    try {
        empty->getControlPointAtIndex(0);
        ADD_FAILURE() << "read from an empty array";
    } catch (const ZTException& e) {
        EXPECT_EQ(e.name(), ZTRangeException);
    }
}

TEST_F(SplineTest, PointArrayEditsAndRefusesIndicesOutOfRange) {
    ZTPointArray* points = pointsOf({{1, 1}, {3, 3}});
    // Inserting at 1 gives 1, 2, 3, and inserting at 3, equal to the count, adds 4 at the end.
    // Replacing index 0 and removing index 3 then leaves 0, 2, 3.
    points->insertControlPoint({2, 2}, 1);
    points->insertControlPoint({4, 4}, 3);  // at the end: appends
    points->replaceControlPoint({0, 0}, 0);
    points->removeControlPointAtIndex(3);
    EXPECT_EQ(points->controlPoints(), (std::vector<CGPoint>{{0, 0}, {2, 2}, {3, 3}}));

    // With three points, insertion accepts 0 to 3 while replacement and removal accept 0 to 2, so
    // each edit uses the first index past its own limit. Lambdas without captures convert to plain
    // function pointers, which lets them share one list.
    for (auto edit : std::initializer_list<void (*)(ZTPointArray*)>{
             [](ZTPointArray* a) { a->insertControlPoint({9, 9}, 4); },
             [](ZTPointArray* a) { a->replaceControlPoint({9, 9}, 3); },
             [](ZTPointArray* a) { a->removeControlPointAtIndex(3); },
         }) {
        try {
            edit(points);
            ADD_FAILURE() << "edit out of range accepted";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), ZTRangeException);
        }
    }
    // The refused edits must leave the array as it was, not half changed.
    EXPECT_EQ(points->count(), 3u);
}

TEST_F(SplineTest, PointArrayReversesAndCopiesIntoNewArrays) {
    ZTPointArray* points = pointsOf({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    ZTPointArray* reversed = points->reverse();
    EXPECT_EQ(reversed->controlPoints(), (std::vector<CGPoint>{{4, 4}, {3, 3}, {2, 2}, {1, 1}}));
    EXPECT_EQ(points->getControlPointAtIndex(0), (CGPoint{1, 1}));

    // Taken before the in-place reversal, so the check below proves that the copy holds its own
    // points.
    Ref<ZTPointArray> copy = Ref<ZTPointArray>(points->copy());
    points->reverseInline();
    EXPECT_EQ(points->controlPoints(), reversed->controlPoints());
    EXPECT_EQ(copy->controlPoints(), (std::vector<CGPoint>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));

    // An odd count has a middle point that must stay put while the outer ones swap; the four
    // points above cover the even case.
    ZTPointArray* odd = pointsOf({{1, 1}, {2, 2}, {3, 3}});
    odd->reverseInline();
    EXPECT_EQ(odd->controlPoints(), (std::vector<CGPoint>{{3, 3}, {2, 2}, {1, 1}}));
}

// ---- Spline actions ------------------------------------------------------------------------

TEST_F(SplineTest, CatmullRomPassesThroughItsPointsAndCurvesBetweenThem) {
    run(ZTCatmullRomTo::actionWithDuration(2.0f, pointsOf({{0, 0}, {100, 0}, {100, 100}})));
    EXPECT_POINT_NEAR(node->position(), 0, 0);
    frame(0.5f);  // t = 0.25: half-way along the first segment, the first point standing in for P0
    // At the middle of a segment with tension 0.5 the point after the segment has weight -1/32.
    // That point is (100, 100), so y dips to -3.125 before the curve turns upwards.
    EXPECT_POINT_NEAR(node->position(), 50, -3.125);
    frame(0.5f);
    EXPECT_POINT_NEAR(node->position(), 100, 0);
    frame(1.0f);
    EXPECT_EQ(node->position(), (CGPoint{100, 100}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node), 0u);
}

TEST_F(SplineTest, TensionShapesTheCurveBetweenThePoints) {
    // Tension 1 weights only the two ends of a segment; lower tensions swing wider.
    struct Case {
        float tension;
        float y;
    };
    // The weight of the following point is (1 - tension) / 2 × (u³ - u²), with u the position
    // within the segment. At u = 0.5 this is 0, -1/32 and -1/16 for the three tensions, and
    // multiplied by y = 100 it gives the expected values.
    for (const Case& c : std::vector<Case>{{1.0f, 0.0f}, {0.5f, -3.125f}, {0.0f, -6.25f}}) {
        Ref<ZTNode> n = ZTNode::node();
        ZTCardinalSplineTo* spline =
            ZTCardinalSplineTo::actionWithDuration(2.0f, pointsOf({{0, 0}, {100, 0}, {100, 100}}), c.tension);
        spline->startWithTarget(n);
        // Takes progress from 0 to 1, not seconds. Two segments share that range, so 0.25 is the
        // middle of the first. The start must come before it, since it supplies the node to move.
        spline->update(0.25f);
        EXPECT_POINT_NEAR(n->position(), 50, c.y);
    }
}

TEST_F(SplineTest, SplineByRunsThroughOffsetsFromTheStartAndReversesBackToIt) {
    ZTPointArray* offsets = pointsOf({{0, 0}, {100, 0}, {100, 100}});
    // Set before the action starts, because the offsets are measured from where the node stands
    // then: (10, 10) + (100, 0) gives (110, 10) after one second.
    node->setPosition({10, 10});
    ZTCatmullRomBy* forward = ZTCatmullRomBy::actionWithDuration(2.0f, offsets);
    run(forward);
    frame(1.0f);
    EXPECT_POINT_NEAR(node->position(), 110, 10);
    frame(1.0f);
    EXPECT_EQ(node->position(), (CGPoint{110, 110}));

    // The reverse walks the same path back from where it ended.
    ZTCatmullRomBy* backward = forward->reverse();
    // The points are taken in reverse order and made relative to the old end (100, 100). For
    // example, (100, 0) becomes (0, -100), and the old start (0, 0) becomes (-100, -100).
    EXPECT_EQ(backward->points()->controlPoints(), (std::vector<CGPoint>{{0, 0}, {0, -100}, {-100, -100}}));
    EXPECT_EQ(backward->tension(), 0.5f);
    // Runs only after the forward action has ended, since it too counts its offsets from the
    // node's current position, now (110, 110).
    run(backward);
    frame(1.0f);
    EXPECT_POINT_NEAR(node->position(), 110, 10);
    frame(1.0f);
    EXPECT_POINT_NEAR(node->position(), 10, 10);
}

TEST_F(SplineTest, SplineToReversesAlongTheReversedPoints) {
    ZTPointArray* points = pointsOf({{0, 0}, {100, 0}, {100, 100}});
    ZTCardinalSplineTo* spline = ZTCardinalSplineTo::actionWithDuration(3.0f, points, 0.2f);
    ZTCardinalSplineTo* reversed = spline->reverse();
    EXPECT_EQ(reversed->className(), "ZTCardinalSplineTo");
    EXPECT_EQ(reversed->duration(), 3.0f);
    EXPECT_EQ(reversed->tension(), 0.2f);
    EXPECT_EQ(reversed->points()->controlPoints(), (std::vector<CGPoint>{{100, 100}, {100, 0}, {0, 0}}));
    // Reversing the action must not reorder the caller's array, which other actions may share.
    EXPECT_EQ(points->getControlPointAtIndex(0), (CGPoint{0, 0}));
    // The reverse keeps the more specific class and doesn't fall back to the cardinal spline.
    EXPECT_EQ(ZTCatmullRomTo::actionWithDuration(1.0f, points)->reverse()->className(), "ZTCatmullRomTo");
}

TEST_F(SplineTest, CopySharesThePointArray) {
    ZTPointArray* points = pointsOf({{0, 0}, {1, 1}});
    ZTCatmullRomBy* original = ZTCatmullRomBy::actionWithDuration(2.0f, points);
    Ref<ZTCatmullRomBy> copy = Ref<ZTCatmullRomBy>(original->copy());
    EXPECT_EQ(copy->className(), "ZTCatmullRomBy");
    // Compares pointers, not contents: the copied action refers to the same array, so a later edit
    // of that array is seen by both. Copying the array itself, in contrast, duplicates the points.
    EXPECT_EQ(copy->points(), points);
    EXPECT_EQ(copy->duration(), 2.0f);
    EXPECT_EQ(copy->tension(), 0.5f);
}

TEST_F(SplineTest, MovesOfOtherActionsAddUpOnlyInTheFramesTheyHappen) {
    run(ZTCardinalSplineTo::actionWithDuration(4.0f, pointsOf({{0, 0}, {100, 0}}), 1.0f));
    // With tension 1 and two points the curve is 100 × (3t² − 2t³).
    frame(1.0f);
    // At t = 0.25 the formula gives 100 × (0.1875 - 0.03125) = 15.625.
    EXPECT_POINT_NEAR(node->position(), 15.625, 0);

    node->setPosition({node->position().x, node->position().y + 30});  // something else moves the node
    frame(1.0f);
    EXPECT_POINT_NEAR(node->position(), 50, 30);

    node->setPosition({node->position().x + 5, node->position().y});
    frame(1.0f);
    // The new move of 5 in x is added to the earlier 30 in y, so both offsets apply on top of the
    // curve's 84.375.
    EXPECT_POINT_NEAR(node->position(), 84.375 + 5, 30);

    frame(1.0f);  // nothing else moved it in this frame: the curve alone
    // Without a fresh move the collected offset (5, 30) is not applied at all, so the node lands
    // exactly on the last control point.
    EXPECT_EQ(node->position(), (CGPoint{100, 0}));
}

TEST_F(SplineTest, FewerThanTwoPointsLeaveTheNodeWhereItIs) {
    node->setPosition({7, 8});
    // Covers no points, one point and no array at all. The cast gives the null the same type as
    // the other elements, which the braced list needs to deduce its type.
    for (ZTPointArray* points : {pointsOf({}), pointsOf({{50, 50}}), static_cast<ZTPointArray*>(nullptr)}) {
        run(ZTCatmullRomTo::actionWithDuration(1.0f, points));
        run(ZTCatmullRomBy::actionWithDuration(1.0f, points));
        frame(0.5f);
        frame(0.5f);
        EXPECT_EQ(node->position(), (CGPoint{7, 8}));
        // The actions still last their full second and are then removed, even though they have
        // nothing to move.
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(node), 0u);
        // Their reverses are as empty and as harmless.
        run(ZTCatmullRomBy::actionWithDuration(1.0f, points)->reverse());
        run(ZTCatmullRomTo::actionWithDuration(1.0f, points)->reverse());
        frame(1.0f);
        EXPECT_EQ(node->position(), (CGPoint{7, 8}));
    }
}

TEST_F(SplineTest, RefusesATargetThatIsNoNode) {
    ProbeLog log;
    Ref<Probe> probe = Probe::make(log, "p");
    ZTCatmullRomTo* spline = ZTCatmullRomTo::actionWithDuration(1.0f, pointsOf({{0, 0}, {1, 1}}));
    try {
        spline->startWithTarget(probe);
        ADD_FAILURE() << "a probe was taken for a node";
    } catch (const ZTException& e) {
        EXPECT_EQ(e.name(), ZTInvalidArgumentException);
    }
    // The type check must leave no trace: after the exception the spline holds no target.
    EXPECT_EQ(spline->target(), nullptr);
}

}  // namespace

#undef EXPECT_POINT_NEAR
