#pragma once
// The platform's geometry records and their usual helpers, in single precision.
//
// CGPoint, CGSize, CGRect and CGAffineTransform are plain aggregates with the
// phone platform's field names. The helpers follow the platform's rules:
// rectangles with a negative size are standardised before they are measured,
// tested or combined; a "null" rectangle (origin at infinity) is what an empty
// intersection gives and what a union ignores; a point lies inside a rectangle
// when it is on or right of the minimum x edge and left of the maximum one (the
// same along y). An affine transform maps a point to
// x' = a·x + c·y + tx, y' = b·x + d·y + ty.

#include <cmath>
#include <limits>

using CGFloat = float;

struct CGPoint {
    CGFloat x;
    CGFloat y;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width;
    CGFloat height;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

struct CGAffineTransform {
    CGFloat a, b, c, d;
    CGFloat tx, ty;
    bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGPoint CGPointZero{0.0f, 0.0f};
inline constexpr CGSize CGSizeZero{0.0f, 0.0f};
inline constexpr CGRect CGRectZero{{0.0f, 0.0f}, {0.0f, 0.0f}};
inline constexpr CGRect CGRectNull{{std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity()},
                                   {0.0f, 0.0f}};
inline constexpr CGAffineTransform CGAffineTransformIdentity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// ---- Construction and comparison -------------------------------------------

constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
constexpr CGSize CGSizeMake(CGFloat width, CGFloat height) { return {width, height}; }
constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return {{x, y}, {width, height}}; }

constexpr bool CGPointEqualToPoint(CGPoint p1, CGPoint p2) { return p1.x == p2.x && p1.y == p2.y; }
constexpr bool CGSizeEqualToSize(CGSize s1, CGSize s2) { return s1.width == s2.width && s1.height == s2.height; }
constexpr bool CGRectEqualToRect(CGRect r1, CGRect r2) {
    return CGPointEqualToPoint(r1.origin, r2.origin) && CGSizeEqualToSize(r1.size, r2.size);
}

// ---- Rectangles -------------------------------------------------------------

// The same rectangle with a non-negative width and height.
inline CGRect CGRectStandardize(CGRect r) {
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

inline bool CGRectIsNull(CGRect r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }
// Null, or without area.
inline bool CGRectIsEmpty(CGRect r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }

inline CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
inline CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
inline CGFloat CGRectGetMaxX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width; }
inline CGFloat CGRectGetMaxY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height; }
inline CGFloat CGRectGetMidX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width * 0.5f; }
inline CGFloat CGRectGetMidY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height * 0.5f; }
inline CGFloat CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
inline CGFloat CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }

// True when p is inside r or on its minimum x or minimum y edge; a null or
// empty rectangle contains nothing.
inline bool CGRectContainsPoint(CGRect r, CGPoint p) {
    if (CGRectIsNull(r)) return false;
    r = CGRectStandardize(r);
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

// True when inner lies wholly inside outer (edges included).
inline bool CGRectContainsRect(CGRect outer, CGRect inner) {
    if (CGRectIsNull(outer) || CGRectIsNull(inner)) return false;
    outer = CGRectStandardize(outer);
    inner = CGRectStandardize(inner);
    return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

// The common part of two rectangles; CGRectNull when they are apart. Rectangles
// that only touch give a rectangle without area.
inline CGRect CGRectIntersection(CGRect r1, CGRect r2) {
    if (CGRectIsNull(r1) || CGRectIsNull(r2)) return CGRectNull;
    r1 = CGRectStandardize(r1);
    r2 = CGRectStandardize(r2);
    const CGFloat x1 = std::fmax(r1.origin.x, r2.origin.x);
    const CGFloat y1 = std::fmax(r1.origin.y, r2.origin.y);
    const CGFloat x2 = std::fmin(r1.origin.x + r1.size.width, r2.origin.x + r2.size.width);
    const CGFloat y2 = std::fmin(r1.origin.y + r1.size.height, r2.origin.y + r2.size.height);
    if (x2 < x1 || y2 < y1) return CGRectNull;
    return {{x1, y1}, {x2 - x1, y2 - y1}};
}

// True when the two rectangles share some area; touching edges do not count.
inline bool CGRectIntersectsRect(CGRect r1, CGRect r2) { return !CGRectIsEmpty(CGRectIntersection(r1, r2)); }

// The smallest rectangle holding both; a null rectangle adds nothing.
inline CGRect CGRectUnion(CGRect r1, CGRect r2) {
    if (CGRectIsNull(r1)) return CGRectStandardize(r2);
    if (CGRectIsNull(r2)) return CGRectStandardize(r1);
    r1 = CGRectStandardize(r1);
    r2 = CGRectStandardize(r2);
    const CGFloat x1 = std::fmin(r1.origin.x, r2.origin.x);
    const CGFloat y1 = std::fmin(r1.origin.y, r2.origin.y);
    const CGFloat x2 = std::fmax(r1.origin.x + r1.size.width, r2.origin.x + r2.size.width);
    const CGFloat y2 = std::fmax(r1.origin.y + r1.size.height, r2.origin.y + r2.size.height);
    return {{x1, y1}, {x2 - x1, y2 - y1}};
}

// The rectangle moved by (dx, dy).
inline CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    return {{r.origin.x + dx, r.origin.y + dy}, r.size};
}

// The rectangle shrunk by dx on the left and right and dy at the bottom and top
// (grown for negative values); CGRectNull when nothing is left.
inline CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0) return CGRectNull;
    return r;
}

// ---- Affine transforms ------------------------------------------------------

constexpr CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
    return {a, b, c, d, tx, ty};
}
constexpr CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) {
    return {1.0f, 0.0f, 0.0f, 1.0f, tx, ty};
}
constexpr CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0.0f, 0.0f, sy, 0.0f, 0.0f}; }
// Rotation by angle radians, counter-clockwise in a y-up space.
inline CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    const CGFloat s = std::sin(angle);
    const CGFloat c = std::cos(angle);
    return {c, s, -s, c, 0.0f, 0.0f};
}

constexpr bool CGAffineTransformIsIdentity(CGAffineTransform t) {
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}
constexpr bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

// t1 followed by t2: a point is mapped by t1 first, then by t2.
constexpr CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// The inverse of t; t itself when it cannot be inverted (determinant 0).
constexpr CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    const CGFloat det = t.a * t.d - t.b * t.c;
    if (det == 0) return t;
    return {t.d / det,
            -t.b / det,
            -t.c / det,
            t.a / det,
            (t.c * t.ty - t.d * t.tx) / det,
            (t.b * t.tx - t.a * t.ty) / det};
}

// These three apply the new step before t: the result maps a point by the
// translation (scale, rotation) first, then by t.
constexpr CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
constexpr CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

constexpr CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// A size maps like a vector: without the translation.
constexpr CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

// The smallest upright rectangle holding the four mapped corners of r.
inline CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    const CGFloat left = r.origin.x, bottom = r.origin.y;
    const CGFloat right = left + r.size.width, top = bottom + r.size.height;
    const CGPoint corners[4] = {CGPointApplyAffineTransform({left, bottom}, t),
                                CGPointApplyAffineTransform({right, bottom}, t),
                                CGPointApplyAffineTransform({left, top}, t),
                                CGPointApplyAffineTransform({right, top}, t)};
    CGFloat minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CGPoint& p : corners) {
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minY = std::fmin(minY, p.y);
        maxY = std::fmax(maxY, p.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}
