#pragma once
// The engine's plain value records: colours, vertices, texture coordinates, the
// interleaved vertex records and the quads built from them, the blend function
// and the small configuration records of Bézier paths and font effects.
//
// They are aggregates without functions of their own, built and compared field
// by field. The interleaved records are handed to the GL as vertex attribute
// arrays with the record as the stride, so they are laid out without gaps in
// the order of their fields (checked below). A byte colour channel becomes a
// float channel by multiplying by 1/255.

#include <cstddef>
#include <cstdint>

#include "engine/core/math/ZTGeometry.h"

// Opaque colour, 0-255 per channel.
struct ztColor3B {
    std::uint8_t r, g, b;
    bool operator==(const ztColor3B&) const = default;
};

// Colour with alpha, 0-255 per channel: the per-vertex colour of every quad.
struct ztColor4B {
    std::uint8_t r, g, b, a;
    bool operator==(const ztColor4B&) const = default;
};

// Colour with alpha, 0.0-1.0 per channel.
struct ztColor4F {
    float r, g, b, a;
    bool operator==(const ztColor4F&) const = default;
};

struct ztVertex2F {
    float x, y;
    bool operator==(const ztVertex2F&) const = default;
};

// z carries a node's vertex z.
struct ztVertex3F {
    float x, y, z;
    bool operator==(const ztVertex3F&) const = default;
};

// Texture coordinate, 0.0-1.0 across the texture.
struct ztTex2F {
    float u, v;
    bool operator==(const ztTex2F&) const = default;
};

// One interleaved 2D vertex (draw node, progress timer).
struct ztV2F_C4B_T2F {
    ztVertex2F vertices;
    ztColor4B colors;
    ztTex2F texCoords;
    bool operator==(const ztV2F_C4B_T2F&) const = default;
};

// One interleaved 3D vertex.
struct ztV3F_C4B_T2F {
    ztVertex3F vertices;
    ztColor4B colors;
    ztTex2F texCoords;
    bool operator==(const ztV3F_C4B_T2F&) const = default;
};

// One textured rectangle, corners in this memory order: top-left, bottom-left,
// top-right, bottom-right.
struct ztV3F_C4B_T2F_Quad {
    ztV3F_C4B_T2F tl;
    ztV3F_C4B_T2F bl;
    ztV3F_C4B_T2F tr;
    ztV3F_C4B_T2F br;
    bool operator==(const ztV3F_C4B_T2F_Quad&) const = default;
};

// One tile of a tiled grid, corners in this memory order: bottom-left,
// bottom-right, top-left, top-right.
struct ztQuad3 {
    ztVertex3F bl;
    ztVertex3F br;
    ztVertex3F tl;
    ztVertex3F tr;
    bool operator==(const ztQuad3&) const = default;
};

// GL blend factors of a node's fragments (source, destination).
struct ztBlendFunc {
    std::uint32_t src;
    std::uint32_t dst;
    bool operator==(const ztBlendFunc&) const = default;
};

// A cubic Bézier path relative to its start point.
struct ztBezierConfig {
    CGPoint endPosition;
    CGPoint controlPoint_1;
    CGPoint controlPoint_2;
};

// Text shadow of a font definition.
struct ztFontShadow {
    bool m_shadowEnabled;
    CGSize m_shadowOffset;
    float m_shadowBlur;
    float m_shadowOpacity;
};

// Text outline of a font definition.
struct ztFontStroke {
    bool m_strokeEnabled;
    ztColor3B m_strokeColor;
    float m_strokeSize;
};

// The GL reads these arrays with the record size as the stride and fixed
// attribute offsets.
static_assert(sizeof(ztColor4B) == 4);
static_assert(sizeof(ztV2F_C4B_T2F) == 20);
static_assert(offsetof(ztV2F_C4B_T2F, colors) == 8 && offsetof(ztV2F_C4B_T2F, texCoords) == 12);
static_assert(sizeof(ztV3F_C4B_T2F) == 24);
static_assert(offsetof(ztV3F_C4B_T2F, colors) == 12 && offsetof(ztV3F_C4B_T2F, texCoords) == 16);
static_assert(sizeof(ztV3F_C4B_T2F_Quad) == 96);
static_assert(sizeof(ztQuad3) == 48);
