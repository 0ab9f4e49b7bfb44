#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTPointMath.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(PointMath, LengthDistanceAndNormalize) {
    EXPECT_FLOAT_EQ(pointLength(CGPointMake(3, 4)), 5.0f);
    EXPECT_EQ(pointDistance(CGPointMake(7.5f, -2), CGPointMake(7.5f, -2)), 0.0f);
    EXPECT_FLOAT_EQ(pointDistance(CGPointMake(1, 1), CGPointMake(4, 5)), 5.0f);

    const CGPoint n = pointNormalize(CGPointMake(-3, 4));
    EXPECT_FLOAT_EQ(n.x, -0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);

    // The zero vector has no direction: both components come out as non-numbers.
    const CGPoint z = pointNormalize(CGPointZero);
    EXPECT_TRUE(std::isnan(z.x));
    EXPECT_TRUE(std::isnan(z.y));
}

TEST(PointMath, ClampFloat) {
    struct Case {
        float value, min, max, expected;
    };
    const Case cases[] = {
        {5, 0, 10, 5},   {-1, 0, 10, 0},   {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10},
        {5, 10, 0, 5},   {-1, 10, 0, 0},   {11, 10, 0, 10},  // bounds swapped
        {kNaN, 0, 10, 0}, {kNaN, 10, 0, 0},                   // not a number: the lower bound
        {-std::numeric_limits<float>::infinity(), -1, 1, -1}, {std::numeric_limits<float>::infinity(), -1, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampFloat(c.value, c.min, c.max), c.expected) << c.value << " in [" << c.min << ", " << c.max << "]";
    }

    const CGPoint p = pointClamp(CGPointMake(-5, 50), CGPointMake(0, 0), CGPointMake(10, 10));
    EXPECT_EQ(p, CGPointMake(0, 10));
}

TEST(PointMath, LerpExtrapolatesOutsideTheUnitRange) {
    const CGPoint a = CGPointMake(1, 2);
    const CGPoint b = CGPointMake(5, -2);
    struct Case {
        float alpha;
        CGPoint expected;
    };
    const Case cases[] = {{0, a}, {1, b}, {0.5f, {3, 0}}, {2, {9, -6}}, {-1, {-3, 6}}};
    for (const Case& c : cases) {
        const CGPoint r = pointLerp(a, b, c.alpha);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << "alpha " << c.alpha;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << "alpha " << c.alpha;
    }
}

TEST(PointMath, RotateByAngleIsCounterClockwiseAboutThePivot) {
    const float halfPi = std::numbers::pi_v<float> / 2;
    CGPoint r = pointRotateByAngle(CGPointMake(1, 0), CGPointZero, halfPi);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);

    r = pointRotateByAngle(CGPointMake(3, 1), CGPointMake(1, 1), halfPi);
    EXPECT_NEAR(r.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.y, 3.0f, 1e-6f);

    r = pointRotateByAngle(CGPointMake(3, 1), CGPointMake(1, 1), -halfPi);
    EXPECT_NEAR(r.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.y, -1.0f, 1e-6f);
}

TEST(PointMath, LineIntersect) {
    struct Case {
        const char* name;
        CGPoint A, B, C, D;
        bool result;
        float s, t;  // expected outputs; kNaN where they must stay untouched
    };
    const Case crossings[] = {
        {"crossing at the middle", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true, 0.5f, 0.5f},
        {"crossing beyond the segments", {0, 0}, {1, 0}, {3, 1}, {3, 2}, true, 3.0f, -1.0f},
        {"skewed crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true, 0.5f, 0.5f},
    };
    const Case others[] = {
        {"A equals B", {1, 1}, {1, 1}, {0, 0}, {5, 5}, false, kNaN, kNaN},
        {"C equals D", {0, 0}, {5, 5}, {2, 3}, {2, 3}, false, kNaN, kNaN},
        // Parallel: the undivided cross products are stored either way.
        {"distinct parallels", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, -1.0f, -1.0f},
        {"same line", {0, 0}, {1, 0}, {2, 0}, {3, 0}, true, 0.0f, 0.0f},
    };
    const float sentinel = 42.0f;
    auto check = [&](const Case& c) {
        float s = sentinel, t = sentinel;
        EXPECT_EQ(pointLineIntersect(c.A, c.B, c.C, c.D, s, t), c.result) << c.name;
        EXPECT_FLOAT_EQ(s, std::isnan(c.s) ? sentinel : c.s) << c.name;
        EXPECT_FLOAT_EQ(t, std::isnan(c.t) ? sentinel : c.t) << c.name;
        return std::pair{s, t};
    };
    for (const Case& c : crossings) {
        // Both parameters name the same crossing point.
        const auto [s, t] = check(c);
        const CGPoint onAB = pointAdd(c.A, pointMult(pointSub(c.B, c.A), s));
        const CGPoint onCD = pointAdd(c.C, pointMult(pointSub(c.D, c.C), t));
        EXPECT_NEAR(onAB.x, onCD.x, 1e-5f) << c.name;
        EXPECT_NEAR(onAB.y, onCD.y, 1e-5f) << c.name;
    }
    for (const Case& c : others) check(c);
}

TEST(PointMath, NextPowerOfTwo) {
    const std::uint32_t cases[][2] = {
        {0, 0},          {1, 1},          {2, 2},          {3, 4},           {5, 8},
        {64, 64},        {65, 128},       {480, 512},      {1024, 1024},     {0x40000001u, 0x80000000u},
        {0x80000000u, 0x80000000u},        {0x80000001u, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(PointMath, FloatHelpers) {
    // The engine's conversion constant is 0.017453, not π/180.
    EXPECT_EQ(degreesToRadians(180), 180 * 0.017453f);
    EXPECT_NEAR(degreesToRadians(180), 3.14154f, 1e-5f);
    EXPECT_GT(std::fabs(degreesToRadians(180) - std::numbers::pi_v<float>), 1e-5f);

    EXPECT_EQ(floatSquare(-3), 9.0f);
    EXPECT_EQ(floatMax(-1, 2), 2.0f);
    EXPECT_EQ(floatMax(2, -1), 2.0f);
}

TEST(PointMath, AffineToGLMatrixOverwritesEveryElement) {
    ztMat4 m;
    for (float& e : m.mat) e = 99.0f;
    affineToGLMatrix(CGAffineTransformMake(1, 2, 3, 4, 5, 6), m);
    const float expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.mat[i], expected[i]) << "element " << i;

    // The matrix maps a point as the transform does.
    const CGAffineTransform t = CGAffineTransformRotate(CGAffineTransformMakeTranslation(10, 20), 0.3f);
    affineToGLMatrix(t, m);
    ztVec3 p;
    vec3TransformCoord(p, {3, -4, 0}, m);
    const CGPoint q = CGPointApplyAffineTransform(CGPointMake(3, -4), t);
    EXPECT_FLOAT_EQ(p.x, q.x);
    EXPECT_FLOAT_EQ(p.y, q.y);
    EXPECT_EQ(p.z, 0.0f);
}

// ---- vertexLineToPolygon ----------------------------------------------------

// True when the segments a→b and c→d cross at a point inside both.
bool segmentsCross(ztVertex2F a, ztVertex2F b, ztVertex2F c, ztVertex2F d) {
    auto side = [](ztVertex2F o, ztVertex2F p, ztVertex2F q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// Checks that every pair lies across its point at exactly half the stroke and
// that the strip does not twist: the two long edges of each quad of the strip
// (first vertex to first vertex, second to second) never cross.
void expectUntwistedStrip(const std::vector<CGPoint>& points, const std::vector<ztVertex2F>& v, float stroke) {
    for (size_t i = 0; i < points.size(); i++) {
        const CGPoint p = points[i];
        const CGPoint d0 = {v[2 * i].x - p.x, v[2 * i].y - p.y};
        const CGPoint d1 = {v[2 * i + 1].x - p.x, v[2 * i + 1].y - p.y};
        EXPECT_NEAR(pointLength(d0), stroke / 2, 1e-4f) << "point " << i;
        EXPECT_NEAR(d0.x, -d1.x, 1e-4f) << "point " << i;
        EXPECT_NEAR(d0.y, -d1.y, 1e-4f) << "point " << i;
        if (i + 1 < points.size()) {
            EXPECT_FALSE(segmentsCross(v[2 * i], v[2 * i + 2], v[2 * i + 1], v[2 * i + 3])) << "quad " << i << " twisted";
        }
    }
}

TEST(VertexLineToPolygon, FewerThanTwoPointsWriteNothing) {
    const CGPoint points[2] = {{1, 1}, {5, 1}};
    const ztVertex2F sentinel = {-7, -7};
    struct Case {
        unsigned offset, count;
    };
    for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, 0}}) {
        ztVertex2F v[4] = {sentinel, sentinel, sentinel, sentinel};
        vertexLineToPolygon(points, 4, v, c.offset, c.count);
        for (const ztVertex2F& x : v) EXPECT_EQ(x, sentinel) << c.offset << "+" << c.count;
    }
}

TEST(VertexLineToPolygon, TwoPointsGivePairsAcrossTheSegment) {
    const std::vector<CGPoint> points = {{2, 3}, {8, 11}};
    std::vector<ztVertex2F> v(4);
    vertexLineToPolygon(points.data(), 4, v.data(), 0, 2);

    const CGPoint dir = pointNormalize(pointSub(points[1], points[0]));
    for (size_t i = 0; i < 2; i++) {
        const CGPoint d = {v[2 * i].x - points[i].x, v[2 * i].y - points[i].y};
        EXPECT_NEAR(pointDot(d, dir), 0.0f, 1e-5f) << "pair " << i << " not perpendicular";
    }
    expectUntwistedStrip(points, v, 4);
}

TEST(VertexLineToPolygon, RightAngleCornerLiesOnTheBisector) {
    const std::vector<CGPoint> points = {{0, 0}, {10, 0}, {10, 10}};
    std::vector<ztVertex2F> v(6);
    vertexLineToPolygon(points.data(), 2, v.data(), 0, 3);

    const float h = std::sqrt(0.5f);
    // The corner pair sits on the line through (10, 0) along (-1, 1), the
    // outer vertex first so that it continues the first pair's side.
    const ztVertex2F expected[6] = {{0, -1}, {0, 1}, {10 + h, -h}, {10 - h, h}, {11, 10}, {9, 10}};
    for (int i = 0; i < 6; i++) {
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-5f) << "vertex " << i;
    }
    expectUntwistedStrip(points, v, 2);
}

TEST(VertexLineToPolygon, PolylinesStayUntwisted) {
    const std::vector<std::vector<CGPoint>> paths = {
        {{0, 0}, {10, 2}, {20, 0}, {30, 3}},                   // gentle bends
        {{0, 0}, {10, 0}, {0, 1}},                             // hairpin
        {{0, 0}, {10, 0}, {5, 8}, {0, 0}},                     // sharp corners
        {{0, 0}, {1, 4}, {2, 8}, {3, 12}},                     // straight, with rounding at the joints
        {{100, 100}, {90, 90}, {80, 100}, {70, 90}, {60, 100}}, // zigzag at right angles
    };
    for (const auto& path : paths) {
        std::vector<ztVertex2F> v(2 * path.size());
        vertexLineToPolygon(path.data(), 3, v.data(), 0, static_cast<unsigned>(path.size()));
        for (const ztVertex2F& x : v) ASSERT_TRUE(std::isfinite(x.x) && std::isfinite(x.y));
        expectUntwistedStrip(path, v, 3);
    }
}

TEST(VertexLineToPolygon, StraightRunKeepsPerpendicularPairs) {
    // The unit directions at (1, 4) point exactly opposite ways, yet their dot
    // product rounds to just below -1.
    const std::vector<CGPoint> points = {{0, 0}, {1, 4}, {2, 8}};
    std::vector<ztVertex2F> v(6);
    vertexLineToPolygon(points.data(), 2, v.data(), 0, 3);

    const CGPoint dir = pointNormalize(CGPointMake(1, 4));
    for (size_t i = 0; i < 3; i++) {
        const CGPoint d = {v[2 * i].x - points[i].x, v[2 * i].y - points[i].y};
        EXPECT_NEAR(pointDot(d, dir), 0.0f, 1e-5f) << "pair " << i;
        EXPECT_NEAR(pointLength(d), 1.0f, 1e-5f) << "pair " << i;
    }
    expectUntwistedStrip(points, v, 2);
}

TEST(VertexLineToPolygon, CoincidentNeighboursGiveNonNumbersAndExchangeTheNextPair) {
    // The first point has no direction towards its twin: its pair is made of
    // non-numbers, and the untwisting check against it fails, so the pair after
    // it is exchanged.
    const CGPoint points[2] = {{3, 3}, {3, 3}};
    ztVertex2F v[4];
    vertexLineToPolygon(points, 2, v, 0, 2);
    for (const ztVertex2F& x : v) EXPECT_TRUE(std::isnan(x.x) && std::isnan(x.y));

    // Same with a real segment after the twin: pair 1 is still exchanged
    // relative to the order in which it was computed.
    const CGPoint path[3] = {{0, 0}, {0, 0}, {10, 0}};
    ztVertex2F w[6];
    vertexLineToPolygon(path, 2, w, 0, 3);
    EXPECT_TRUE(std::isnan(w[0].x) && std::isnan(w[2].x));
    EXPECT_EQ(w[4], (ztVertex2F{10, 1}));
    EXPECT_EQ(w[5], (ztVertex2F{10, -1}));
}

TEST(VertexLineToPolygon, OffsetComputesOnlyTheNewestPoints) {
    // As a growing trail does: compute three points, then append a fourth
    // with offset 3 and count 1.
    std::vector<CGPoint> points = {{0, 0}, {10, 1}, {20, 0}, {30, 2}};
    std::vector<ztVertex2F> v(8, ztVertex2F{-7, -7});
    vertexLineToPolygon(points.data(), 2, v.data(), 0, 3);
    const std::vector<ztVertex2F> before(v.begin(), v.begin() + 6);
    EXPECT_EQ(v[6], (ztVertex2F{-7, -7}));

    vertexLineToPolygon(points.data(), 2, v.data(), 3, 1);
    for (int i = 0; i < 6; i++) EXPECT_EQ(v[i], before[i]) << "vertex " << i << " recomputed";

    // The new pair is the end pair of the whole line, ordered to match.
    std::vector<ztVertex2F> full(8);
    vertexLineToPolygon(points.data(), 2, full.data(), 0, 4);
    EXPECT_EQ(v[6], full[6]);
    EXPECT_EQ(v[7], full[7]);
}

}  // namespace
