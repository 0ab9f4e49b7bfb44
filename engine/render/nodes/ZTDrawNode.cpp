/*
 * Collects shapes as plain triangles in a CPU-side vector and draws them all from one GL buffer.
 * Each shape method reserves room with ensureCapacity(), appends its vertices with push() and sets
 * the dirty flag; render() uploads the vector only when that flag is set. The GL buffer is made
 * once in init(), and a vertex array object records its layout where the extension exists;
 * otherwise the attributes are pointed at it again for each draw.
 */
#include "engine/render/nodes/ZTDrawNode.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstddef>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/gl/ZTGLCheck.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTPointMath.h"
#include "platform/gl/GLExtensions.h"

namespace {

constexpr GLsizei kStride = sizeof(ztV2F_C4B_T2F);

// Tries to load the extensions again on each call until it succeeds once, then relies on the
// function pointers alone.
bool hasVAO() {
    static bool loaded = false;
    if (!loaded) loaded = platform::gles::loadExtensions();
    return platform::gles::genVertexArraysOES && platform::gles::bindVertexArrayOES &&
           platform::gles::deleteVertexArraysOES;
}

// Each channel × 255, truncated.
ztColor4B bytesOf(ztColor4F c) {
    // 1.0 gives 255 and 0.5 gives 127 (127.5 truncated). Nothing clamps, so channels must lie
    // between 0 and 1.
    return ztColor4B{static_cast<std::uint8_t>(c.r * 255), static_cast<std::uint8_t>(c.g * 255),
                     static_cast<std::uint8_t>(c.b * 255), static_cast<std::uint8_t>(c.a * 255)};
}

// The attributes of the bound GL_ARRAY_BUFFER.
void pointAttributesIntoBuffer() {
    // With a buffer bound, GL reads the pointer argument as a byte offset into it, hence the
    // offsetof casts. Colour bytes are normalised, so 255 reaches the shader as 1.0.
    glEnableVertexAttribArray(kZTVertexAttrib_Position);
    glVertexAttribPointer(kZTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(ztV2F_C4B_T2F, vertices)));
    glEnableVertexAttribArray(kZTVertexAttrib_Color);
    glVertexAttribPointer(kZTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offsetof(ztV2F_C4B_T2F, colors)));
    glEnableVertexAttribArray(kZTVertexAttrib_TexCoords);
    glVertexAttribPointer(kZTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(ztV2F_C4B_T2F, texCoords)));
}

}  // namespace

bool ZTDrawNode::init() {
    if (!ZTNode::init()) return false;
    setBlendFunc(ztBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    setShaderProgram(ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionLengthTextureColor));
    // From an empty buffer this gives exactly 512 vertices, so the upload below has storage to
    // read.
    ensureCapacity(512);

    if (hasVAO()) {
        platform::gles::genVertexArraysOES(1, &vao_);
        glStateBindVAO(vao_);
    }
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride * bufferCapacity_), buffer_.data(),
                 GL_STREAM_DRAW);
    // The vertex array object records the buffer along with the layout, so it stays usable after
    // GL_ARRAY_BUFFER is unbound. Later uploads refill the same buffer name and need no new
    // pointers.
    if (vao_) pointAttributesIntoBuffer();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (vao_) glStateBindVAO(0);
    ztCheckGLError("-[ZTDrawNode init]", 145);
    dirty_ = true;
    return true;
}

ZTDrawNode::~ZTDrawNode() {
    if (vbo_) {
        const GLuint name = vbo_;
        vbo_ = 0;
        glDeleteBuffers(1, &name);
    }
    if (vao_) {
        const GLuint name = vao_;
        vao_ = 0;
        // The state cache must not keep a deleted name: a new object could get it.
        glStateBindVAO(0);
        platform::gles::deleteVertexArraysOES(1, &name);
    }
}

// The sum is done in 64 bits so that it cannot wrap. With 510 of 512 vertices used, asking for 6
// doubles the capacity to 1024; asking for 2000 gives 2512. Growing may move the storage, so a
// pointer taken from buffer() does not survive it.
void ZTDrawNode::ensureCapacity(std::uint32_t count) {
    if (static_cast<std::uint64_t>(bufferCount_) + count <= bufferCapacity_) return;
    bufferCapacity_ += std::max(bufferCapacity_, count);
    buffer_.resize(bufferCapacity_);
}

// Does no bounds check: a shape must reserve its full vertex count before its first push.
void ZTDrawNode::push(CGPoint position, ztColor4B color, CGPoint edge) {
    ztV2F_C4B_T2F& v = buffer_[static_cast<std::size_t>(bufferCount_++)];
    v.vertices = ztVertex2F{static_cast<float>(position.x), static_cast<float>(position.y)};
    v.colors = color;
    v.texCoords = ztTex2F{static_cast<float>(edge.x), static_cast<float>(edge.y)};
}

// ---- Drawing --------------------------------------------------------------------------------

void ZTDrawNode::draw() {
    glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
    if (ZTGLProgram* program = shaderProgram()) {
        program->use();
        program->setUniformsForBuiltins();
    }
    render();
}

void ZTDrawNode::render() {
    if (dirty_) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // Sends the whole capacity, unused tail included, so the GL store grows together with the
        // vector.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride * bufferCapacity_), buffer_.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        dirty_ = false;
    }
    if (vao_) {
        // Left bound: the next glStateEnableVertexAttribs unbinds it.
        glStateBindVAO(vao_);
        glDrawArrays(GL_TRIANGLES, 0, bufferCount_);
    } else {
        // Without a vertex array object the layout is global state that other nodes overwrite, so
        // it is set up for each draw.
        glStateEnableVertexAttribs(kZTVertexAttribFlag_PosColorTex);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        pointAttributesIntoBuffer();
        glDrawArrays(GL_TRIANGLES, 0, bufferCount_);
        // Unbound again because code that draws from client memory, such as ZTMotionStreak, would
        // otherwise have its pointers taken as offsets into this buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ++glDrawCount;
    ztCheckGLError("-[ZTDrawNode render]", 183);
}

// ---- Shapes ---------------------------------------------------------------------------------

void ZTDrawNode::drawDot(CGPoint p, float r, ztColor4F color) {
    // Two triangles form a square of side 2r around p. The edge vector is (±1, ±1) at the corners
    // and interpolates to length 1 exactly on the circle: for p = (10, 10) and r = 4, the point
    // (14, 10) gets (1, 0). The corners, at length 1.41, fade away.
    ensureCapacity(6);
    const ztColor4B c = bytesOf(color);
    push(CGPointMake(p.x - r, p.y - r), c, CGPointMake(-1, -1));
    push(CGPointMake(p.x - r, p.y + r), c, CGPointMake(-1, 1));
    push(CGPointMake(p.x + r, p.y + r), c, CGPointMake(1, 1));
    push(CGPointMake(p.x - r, p.y - r), c, CGPointMake(-1, -1));
    push(CGPointMake(p.x + r, p.y + r), c, CGPointMake(1, 1));
    push(CGPointMake(p.x + r, p.y - r), c, CGPointMake(1, -1));
    dirty_ = true;
}

void ZTDrawNode::drawSegmentFrom(CGPoint a, CGPoint b, float radius, ztColor4F color) {
    ensureCapacity(18);
    const ztColor4B c = bytesOf(color);
    // n is the unit normal of the segment; turning it once more gives the direction along it. For
    // a = (0, 0), b = (10, 0) and radius 2, the body spans x from 0 to 10 and y from -2 to 2, and
    // the caps add squares reaching x = 12 and x = -2.
    const CGPoint n = pointNormalize(pointPerp(pointSub(b, a)));
    const CGPoint t = pointPerp(n);  // from b back towards a
    const CGPoint nw = pointMult(n, radius);
    const CGPoint tw = pointMult(t, radius);
    const CGPoint c0 = pointSub(b, pointAdd(nw, tw));
    const CGPoint c1 = pointAdd(b, pointSub(nw, tw));
    const CGPoint c2 = pointSub(b, nw);
    const CGPoint c3 = pointAdd(b, nw);
    const CGPoint c4 = pointSub(a, nw);
    const CGPoint c5 = pointAdd(a, nw);
    const CGPoint c6 = pointSub(a, pointSub(nw, tw));
    const CGPoint c7 = pointAdd(a, pointAdd(nw, tw));
    const CGPoint negN = pointNeg(n);

    // Cap beyond b.
    push(c0, c, pointNeg(pointAdd(n, t)));
    push(c1, c, pointSub(n, t));
    push(c2, c, negN);
    push(c3, c, n);
    push(c1, c, pointSub(n, t));
    push(c2, c, negN);
    // Body.
    push(c3, c, n);
    push(c4, c, negN);
    push(c2, c, negN);
    push(c3, c, n);
    push(c4, c, negN);
    push(c5, c, n);
    // Cap beyond a.
    push(c6, c, pointSub(t, n));
    push(c4, c, negN);
    push(c5, c, n);
    push(c6, c, pointSub(t, n));
    push(c7, c, pointAdd(n, t));
    push(c5, c, n);
    dirty_ = true;
}

void ZTDrawNode::drawPolyWithVerts(const CGPoint* verts, std::uint32_t count, ztColor4F fillColor,
                                   float borderWidth, ztColor4F borderColor) {
    // No polygon without three corners (and nothing to read without points).
    if (!verts || count < 3) return;

    struct Extrude {
        CGPoint offset;
        CGPoint n;
    };
    std::vector<Extrude> extrude(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Adding count before subtracting 1 keeps the unsigned index from wrapping: for corner 0
        // of 4 it gives 3, the last corner.
        const CGPoint v0 = verts[(i + count - 1) % count];
        const CGPoint v1 = verts[i];
        const CGPoint v2 = verts[(i + 1) % count];
        const CGPoint n1 = pointNormalize(pointPerp(pointSub(v1, v0)));
        const CGPoint n2 = pointNormalize(pointPerp(pointSub(v2, v1)));
        // The mitre: moving the corner by it moves both edges by one unit.
        const float reciprocal = static_cast<float>(1.0 / (static_cast<double>(pointDot(n1, n2)) + 1.0));
        // At a right angle the normals' dot product is 0 and the offset is their plain sum, (1, 1)
        // for (1, 0) and (0, 1). On a straight run the dot is 1 and the halved sum is the normal
        // itself. An edge doubling straight back gives -1 and a division by zero.
        extrude[i] = Extrude{pointMult(pointAdd(n1, n2), reciprocal), n2};
    }

    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // A fan of count - 2 triangles plus two per edge: a square takes 2 + 8 = 10 triangles, 30
    // vertices.
    ensureCapacity(3 * (3 * count - 2));

    const ztColor4B fill = bytesOf(fillColor);
    // Without an outline the fill is pulled in by half a point, to where the fringe begins. With
    // one it runs to the true edge, and the border drawn later covers the seam.
    const float inset = outline ? 0.0f : 0.5f;
    const CGPoint zero = CGPointZero;
    // The fan from corner 0 covers the shape correctly only if it is convex. A zero edge vector
    // keeps the fill opaque right across.
    for (std::uint32_t i = 0; i + 2 < count; ++i) {
        push(pointSub(verts[0], pointMult(extrude[0].offset, inset)), fill, zero);
        push(pointSub(verts[i + 1], pointMult(extrude[i + 1].offset, inset)), fill, zero);
        push(pointSub(verts[i + 2], pointMult(extrude[i + 2].offset, inset)), fill, zero);
    }

    // With an outline: a border 2·width wide in its colour, its edge vector
    // running across it. Without: a half-point fringe in the fill colour
    // fading outwards from the inset fill.
    const float width = outline ? borderWidth : 0.5f;
    const ztColor4B edgeColour = outline ? bytesOf(borderColor) : fill;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Neighbouring edges use the same mitred corner points, so their quads meet without gaps;
        // j wraps to close the outline.
        const std::uint32_t j = (i + 1) % count;
        const CGPoint n0 = extrude[i].n;
        const CGPoint innerEdge = outline ? pointNeg(n0) : zero;
        const CGPoint inner0 = pointSub(verts[i], pointMult(extrude[i].offset, width));
        const CGPoint inner1 = pointSub(verts[j], pointMult(extrude[j].offset, width));
        const CGPoint outer0 = pointAdd(verts[i], pointMult(extrude[i].offset, width));
        const CGPoint outer1 = pointAdd(verts[j], pointMult(extrude[j].offset, width));
        push(inner0, edgeColour, innerEdge);
        push(inner1, edgeColour, innerEdge);
        push(outer1, edgeColour, n0);
        push(inner0, edgeColour, innerEdge);
        push(outer0, edgeColour, n0);
        push(outer1, edgeColour, n0);
    }
    dirty_ = true;
}

void ZTDrawNode::clear() {
    // Vertices stay in the vector but are no longer counted, so later shapes overwrite them from
    // the start.
    bufferCount_ = 0;
    dirty_ = true;
}
