#include "engine/core/math/ZTPointMath.h"

#include <algorithm>

#include "engine/core/math/ZTMat4.h"

bool pointLineIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float& s, float& t) {
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return false;

    const CGPoint BA = pointSub(B, A);
    const CGPoint DC = pointSub(D, C);
    const CGPoint AC = pointSub(A, C);
    const float denom = DC.y * BA.x - DC.x * BA.y;

    s = DC.x * AC.y - DC.y * AC.x;
    t = BA.x * AC.y - BA.y * AC.x;

    if (denom == 0) {
        // Parallel: they meet only when they are the same line.
        return s == 0 || t == 0;
    }
    s = s / denom;
    t = t / denom;
    return true;
}

void affineToGLMatrix(const CGAffineTransform& t, ztMat4& m) {
    float* e = m.mat;
    e[2] = e[3] = e[6] = e[7] = e[8] = e[9] = e[11] = e[14] = 0.0f;
    e[10] = e[15] = 1.0f;
    e[0] = t.a;
    e[4] = t.c;
    e[12] = t.tx;
    e[1] = t.b;
    e[5] = t.d;
    e[13] = t.ty;
}

namespace {

// Where the line through p2 and p3 crosses the line p1→p4, in units of the
// segment p1→p4 (0 at p1, 1 at p4). Answers false when either line is
// undefined or the two are parallel.
bool crossingOnSegment(ztVertex2F p1, ztVertex2F p4, ztVertex2F p2, ztVertex2F p3, float& T) {
    if ((p1.x == p4.x && p1.y == p4.y) || (p2.x == p3.x && p2.y == p3.y)) return false;

    // Move p1 to the origin and rotate so that p4 lies on the positive x axis.
    const float bx = p4.x - p1.x, by = p4.y - p1.y;
    float cx = p2.x - p1.x, cy = p2.y - p1.y;
    float dx = p3.x - p1.x, dy = p3.y - p1.y;
    const float len = std::sqrt(bx * bx + by * by);
    const float cosa = bx / len;
    const float sina = by / len;
    float newX = cx * cosa + cy * sina;
    cy = cy * cosa - cx * sina;
    cx = newX;
    newX = dx * cosa + dy * sina;
    dy = dy * cosa - dx * sina;
    dx = newX;

    if (cy == dy) return false;

    T = (dx + (cx - dx) * dy / (dy - cy)) / len;
    return true;
}

}  // namespace

void vertexLineToPolygon(const CGPoint* points, float stroke, ztVertex2F* vertices, unsigned offset, unsigned count) {
    const unsigned n = offset + count;
    if (n <= 1) return;

    const float half = stroke * 0.5f;
    const float kSharp = 1.2217305f;    // 70 degrees
    const float kStraight = 2.9670596f;  // 170 degrees

    for (unsigned i = offset; i < n; i++) {
        const CGPoint p = points[i];
        CGPoint d;
        if (i == 0) {
            d = pointPerp(pointNormalize(pointSub(p, points[1])));
        } else if (i == n - 1) {
            d = pointPerp(pointNormalize(pointSub(points[n - 2], p)));
        } else {
            const CGPoint u = pointNormalize(pointSub(points[i + 1], p));
            const CGPoint w = pointNormalize(pointSub(points[i - 1], p));
            // Rounding can put the dot product of two unit vectors just outside
            // [-1, 1]; acos would then give a non-number and a straight run of
            // points would fall into the sharp-corner case, whose bisector is
            // the zero vector there. A non-number dot product (coincident
            // neighbours) stays one.
            const float cosine = std::clamp(pointDot(u, w), -1.0f, 1.0f);
            const float angle = std::acos(cosine);
            const CGPoint m = pointMult(pointAdd(u, w), 0.5f);
            if (angle < kSharp || std::isnan(angle)) {
                d = pointPerp(pointNormalize(m));
            } else if (angle < kStraight) {
                d = pointNormalize(m);
            } else {
                d = pointPerp(pointNormalize(pointSub(points[i + 1], points[i - 1])));
            }
        }
        d = pointMult(d, half);
        vertices[2 * i] = {p.x + d.x, p.y + d.y};
        vertices[2 * i + 1] = {p.x - d.x, p.y - d.y};
    }

    // Untwist: the pair of point i + 1 keeps its order only when the diagonal
    // from the second vertex of pair i to the first of pair i + 1 crosses the
    // other diagonal within its length.
    const unsigned first = offset == 0 ? 0 : offset - 1;
    for (unsigned i = first; i + 1 < n; i++) {
        const ztVertex2F p1 = vertices[2 * i];
        const ztVertex2F p2 = vertices[2 * i + 1];
        const ztVertex2F p3 = vertices[2 * i + 2];
        const ztVertex2F p4 = vertices[2 * i + 3];
        float T = 0.0f;
        const bool crosses = crossingOnSegment(p1, p4, p2, p3, T);
        if (!crosses || !(T >= 0.0f && T <= 1.0f)) {
            vertices[2 * i + 2] = p4;
            vertices[2 * i + 3] = p3;
        }
    }
}
