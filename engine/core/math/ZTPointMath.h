#pragma once
// Small free functions of 2D geometry and float arithmetic, used per vertex
// and per frame by nodes, layers, progress timers, grid effects, the draw node
// and the motion streak. All of them work in single precision, allocate
// nothing and report no errors: degenerate input (a zero vector) gives
// non-numbers rather than a failure.

#include <cmath>
#include <cstdint>

#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"

struct ztMat4;

// ---- Vector arithmetic on points -------------------------------------------

inline CGPoint pointAdd(CGPoint a, CGPoint b) { return {a.x + b.x, a.y + b.y}; }
inline CGPoint pointSub(CGPoint a, CGPoint b) { return {a.x - b.x, a.y - b.y}; }
inline CGPoint pointMult(CGPoint v, float s) { return {v.x * s, v.y * s}; }
inline CGPoint pointNeg(CGPoint v) { return {-v.x, -v.y}; }
inline float pointDot(CGPoint a, CGPoint b) { return a.x * b.x + a.y * b.y; }
// v turned a quarter counter-clockwise: (-y, x).
inline CGPoint pointPerp(CGPoint v) { return {-v.y, v.x}; }
inline CGPoint pointMidpoint(CGPoint a, CGPoint b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

inline float pointLength(CGPoint v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline float pointDistance(CGPoint a, CGPoint b) { return pointLength(pointSub(a, b)); }

// v times the reciprocal of its length; the zero vector gives non-numbers.
inline CGPoint pointNormalize(CGPoint v) { return pointMult(v, 1.0f / pointLength(v)); }

// a·(1 − alpha) + b·alpha; alpha is not clamped, so values outside [0, 1]
// extrapolate.
inline CGPoint pointLerp(CGPoint a, CGPoint b, float alpha) {
    return pointAdd(pointMult(a, 1.0f - alpha), pointMult(b, alpha));
}

// value kept within [min, max]; the bounds may come in either order. A value
// that is not a number gives the lower bound.
inline float clampFloat(float value, float min, float max) {
    if (min > max) {
        const float swap = min;
        min = max;
        max = swap;
    }
    if (!(value >= min)) return min;
    return value < max ? value : max;
}

inline CGPoint pointClamp(CGPoint p, CGPoint minPoint, CGPoint maxPoint) {
    return {clampFloat(p.x, minPoint.x, maxPoint.x), clampFloat(p.y, minPoint.y, maxPoint.y)};
}

// v rotated about pivot by angle radians, counter-clockwise.
inline CGPoint pointRotateByAngle(CGPoint v, CGPoint pivot, float angle) {
    const CGPoint r = pointSub(v, pivot);
    const float cosa = std::cos(angle);
    const float sina = std::sin(angle);
    return {r.x * cosa - r.y * sina + pivot.x, r.x * sina + r.y * cosa + pivot.y};
}

// Where the lines A→B and C→D cross: on true the crossing point is
// A + s·(B − A) = C + t·(D − C). Answers false, leaving s and t untouched,
// when A equals B or C equals D. Parallel lines answer true only when they
// coincide, and then s and t hold the undivided cross products (0); distinct
// parallel lines answer false with s and t set likewise.
bool pointLineIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float& s, float& t);

// The smallest power of two not below x; 0 for 0 and for x above 2^31.
inline std::uint32_t nextPowerOfTwo(std::uint32_t x) {
    x = x - 1;
    x = x | (x >> 1);
    x = x | (x >> 2);
    x = x | (x >> 4);
    x = x | (x >> 8);
    x = x | (x >> 16);
    return x + 1;
}

inline float floatSquare(float x) { return x * x; }

// The float nearest π/180: node rotations and skews, camera-orbit angles and
// particle angles turn degrees into radians with it.
inline constexpr float kZTRadiansPerDegree = 0.017453292f;

// The engine's own conversion constant, 0.017453, slightly below π/180:
// projections depend on its exact value.
inline float degreesToRadians(float degrees) { return degrees * 0.017453f; }

inline float floatMax(float a, float b) { return a > b ? a : b; }

// Writes t as a column-major 4x4 matrix: a, b in the first column, c, d in the
// second, tx, ty in the fourth, 1 at (2, 2) and (3, 3), 0 elsewhere.
void affineToGLMatrix(const CGAffineTransform& t, ztMat4& m);

// Turns the polyline points[0 .. offset + count − 1] into a triangle strip of
// width stroke: point i gives vertices[2i] on one side and vertices[2i + 1] on
// the other, each at exactly stroke/2 from it. Consecutive pairs are ordered so
// that the strip does not twist. The caller provides room for
// 2·(offset + count) vertices. With offset above 0 only the points from offset
// on are computed and the pair before them is re-checked; earlier vertices are
// left as they are. Fewer than two points in all write nothing.
void vertexLineToPolygon(const CGPoint* points, float stroke, ztVertex2F* vertices, unsigned offset, unsigned count);
