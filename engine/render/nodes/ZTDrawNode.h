#pragma once
// ZTDrawNode: a node that draws filled shapes (dots, thick segments with round
// caps, convex polygons with an optional border) kept in one growing list of
// coloured triangles and redrawn every frame with one draw call.
//
// Edges are antialiased without multisampling: each vertex carries, in its
// texture-coordinate slot, a vector that reaches length 1 on the shape's rim;
// the fragment stage fades the colour out over about one pixel where that
// length passes 1. Shapes append: earlier ones stay until clear() and later
// ones are drawn over them.
//
// Main thread only (GL calls in the view's context).

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTBlendProtocol.h"
#include "engine/core/nodes/ZTNode.h"

class ZTDrawNode : public ZTNode, public ZTBlendProtocol {
    ZT_CLASS(ZTDrawNode)

public:
    // Room for 512 vertices, premultiplied blending, the program
    // "ShaderPositionLengthTextureColor", the GL buffer (and vertex array object).
    bool init() override;

    // A disc of radius r at p: 6 vertices.
    void drawDot(CGPoint p, float radius, ztColor4F color);
    // A segment of thickness 2·radius with round caps: 18 vertices.
    void drawSegmentFrom(CGPoint a, CGPoint b, float radius, ztColor4F color);
    // A filled convex polygon (at least 3 points, no two consecutive ones
    // equal), with a border 2·width wide centred on its edges when the border
    // colour's alpha and the width are above 0, else a half-point antialiased
    // fringe in the fill colour: 9·count − 6 vertices. Fewer than 3 points
    // add nothing.
    void drawPolyWithVerts(const CGPoint* verts, std::uint32_t count, ztColor4F fillColor, float borderWidth,
                           ztColor4F borderColor);
    // Drops every shape; the memory stays.
    void clear();

    ztBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ztBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

    // Makes room for `count` more vertices: the capacity grows by the larger
    // of itself and count.
    void ensureCapacity(std::uint32_t count);
    void draw() override;
    // Uploads the triangles after a change and draws them (one draw call, even empty).
    void render();

    std::uint32_t bufferCapacity() const { return bufferCapacity_; }
    std::int32_t bufferCount() const { return bufferCount_; }
    const ztV2F_C4B_T2F* buffer() const { return buffer_.data(); }
    bool isDirty() const { return dirty_; }

protected:
    ~ZTDrawNode() override;

private:
    // Appends one vertex (room made by ensureCapacity).
    void push(CGPoint position, ztColor4B color, CGPoint edge);

    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::uint32_t bufferCapacity_ = 0;
    std::int32_t bufferCount_ = 0;
    // bufferCapacity_ vertices; the first bufferCount_ are in use.
    std::vector<ztV2F_C4B_T2F> buffer_;
    ztBlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    bool dirty_ = false;
};
