/*
 * Pins down the affine transform and rectangle functions with hand-computed values: composition
 * order, inversion, mapped bounding boxes, point containment, intersection and union. Results
 * built from whole numbers are compared exactly, those that pass through sine and cosine within a
 * tolerance. The null rectangle recurs as an edge case, because each rectangle function treats it
 * in its own way.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "engine/core/math/ZTGeometry.h"

namespace {

void expectPointNear(CGPoint actual, CGPoint expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

TEST(Geometry, ConcatMapsByTheFirstTransformFirst) {
    const CGAffineTransform scale = CGAffineTransformMakeScale(2, 3);
    const CGAffineTransform move = CGAffineTransformMakeTranslation(10, 20);
    const CGPoint p = CGPointMake(1, 1);

    // Scaling first gives (2, 3) and then (12, 23); moving first gives (11, 21) and then (22, 63).
    EXPECT_EQ(CGPointApplyAffineTransform(p, CGAffineTransformConcat(scale, move)), CGPointMake(12, 23));
    EXPECT_EQ(CGPointApplyAffineTransform(p, CGAffineTransformConcat(move, scale)), CGPointMake(22, 63));

    // Translate, scale and rotate of a transform act before it.
    EXPECT_EQ(CGPointApplyAffineTransform(p, CGAffineTransformTranslate(scale, 10, 20)), CGPointMake(22, 63));
    EXPECT_EQ(CGPointApplyAffineTransform(p, CGAffineTransformScale(move, 2, 3)), CGPointMake(12, 23));
    // (1, 0) turns to (0, 1) and is then moved to (10, 21). The float cosine of a quarter turn is
    // not exactly 0, so the check needs a tolerance.
    const CGAffineTransform turned = CGAffineTransformRotate(move, std::numbers::pi_v<float> / 2);
    expectPointNear(CGPointApplyAffineTransform(CGPointMake(1, 0), turned), CGPointMake(10, 21), "rotate");
}

TEST(Geometry, InvertUndoesATransformAndKeepsASingularOne) {
    const CGAffineTransform t =
        CGAffineTransformRotate(CGAffineTransformScale(CGAffineTransformMakeTranslation(5, -7), 2, 0.5f), 0.7f);
    const CGAffineTransform inverse = CGAffineTransformInvert(t);
    const CGPoint p = CGPointMake(3, 4);
    expectPointNear(CGPointApplyAffineTransform(CGPointApplyAffineTransform(p, t), inverse), p, "round trip");

    // The determinant is 1 * 4 - 2 * 2 = 0, so no inverse exists and the input must come back
    // unchanged, translation included.
    const CGAffineTransform singular = CGAffineTransformMake(1, 2, 2, 4, 5, 6);
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
}

TEST(Geometry, RectApplyAffineTransformBoundsTheMappedCorners) {
    const CGRect r = CGRectMake(0, 0, 40, 20);
    struct Case {
        const char* name;
        CGAffineTransform t;
        CGRect expected;
    };
    // The result is the upright box around all four mapped corners, so a turn can enlarge it. In
    // the eighth turn (0, 20) lands at x = -14.14 and (40, 0) at x = 28.28, which makes the width
    // 42.43; (40, 20) sets the height, also 42.43.
    const Case cases[] = {
        {"identity", CGAffineTransformIdentity, r},
        {"moved", CGAffineTransformMakeTranslation(5, 6), CGRectMake(5, 6, 40, 20)},
        {"mirrored", CGAffineTransformMakeScale(-1, 2), CGRectMake(-40, 0, 40, 40)},
        {"quarter turn", CGAffineTransformMake(0, 1, -1, 0, 0, 0), CGRectMake(-20, 0, 20, 40)},
        {"eighth turn", CGAffineTransformMakeRotation(std::numbers::pi_v<float> / 4),
         CGRectMake(-20 * std::numbers::sqrt2_v<float> / 2, 0, 60 * std::numbers::sqrt2_v<float> / 2,
                    60 * std::numbers::sqrt2_v<float> / 2)},
    };
    for (const Case& c : cases) {
        const CGRect b = CGRectApplyAffineTransform(r, c.t);
        expectPointNear(b.origin, c.expected.origin, c.name);
        EXPECT_NEAR(b.size.width, c.expected.size.width, 1e-4f) << c.name;
        EXPECT_NEAR(b.size.height, c.expected.size.height, 1e-4f) << c.name;
    }
    // Null must stay null under a transform instead of becoming an ordinary rectangle.
    EXPECT_TRUE(CGRectIsNull(CGRectApplyAffineTransform(CGRectNull, CGAffineTransformIdentity)));
}

TEST(Geometry, ContainsPointIncludesOnlyTheMinimumEdges) {
    const CGRect r = CGRectMake(10, 20, 30, 40);
    struct Case {
        CGPoint p;
        bool inside;
    };
    // The maximum edges lie at x = 10 + 30 = 40 and y = 20 + 40 = 60 and are outside, so
    // rectangles side by side never both claim a point on their shared edge.
    const Case cases[] = {
        {{10, 20}, true}, {{39.99f, 59.99f}, true}, {{40, 30}, false}, {{20, 60}, false},
        {{9.99f, 30}, false}, {{25, 40}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(CGRectContainsPoint(r, c.p), c.inside) << c.p.x << "," << c.p.y;

    // A rectangle of negative size covers the same area as its standard form.
    EXPECT_TRUE(CGRectContainsPoint(CGRectMake(40, 60, -30, -40), CGPointMake(10, 20)));
    EXPECT_FALSE(CGRectContainsPoint(CGRectNull, CGPointMake(0, 0)));
    // With zero width the minimum and maximum edges coincide, so even a point on that edge is
    // outside.
    EXPECT_FALSE(CGRectContainsPoint(CGRectMake(0, 0, 0, 10), CGPointMake(0, 5)));
}

TEST(Geometry, IntersectionAndUnion) {
    const CGRect a = CGRectMake(0, 0, 10, 10);
    EXPECT_EQ(CGRectIntersection(a, CGRectMake(5, -5, 10, 10)), CGRectMake(5, 0, 5, 5));
    EXPECT_TRUE(CGRectIntersectsRect(a, CGRectMake(5, -5, 10, 10)));

    // Touching edges meet without area; apart gives the null rectangle.
    EXPECT_EQ(CGRectIntersection(a, CGRectMake(10, 0, 5, 5)), CGRectMake(10, 0, 0, 5));
    // A non-null intersection therefore does not imply that this test is true: it also demands
    // area.
    EXPECT_FALSE(CGRectIntersectsRect(a, CGRectMake(10, 0, 5, 5)));
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectMake(11, 0, 5, 5))));
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectNull)));

    EXPECT_EQ(CGRectUnion(a, CGRectMake(20, -5, 5, 5)), CGRectMake(0, -5, 25, 15));
    // Null adds nothing to a union, but the other rectangle comes back in standard form: x = 3
    // with width -1 becomes x = 2 with width 1.
    EXPECT_EQ(CGRectUnion(CGRectNull, CGRectMake(3, 4, -1, 2)), CGRectMake(2, 4, 1, 2));
    EXPECT_EQ(CGRectUnion(a, CGRectNull), a);
}

}  // namespace
