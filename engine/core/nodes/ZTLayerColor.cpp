/*
 * Builds the vertex positions and corner colours of a colour layer and of a gradient layer, and
 * draws both with the same draw call. Size changes write the positions in setContentSize; colour
 * and opacity setters first let the base class settle the displayed values, then call updateColor
 * to turn them into four corner colours. The gradient overrides updateColor but not draw, so a
 * cascade from a parent or a plain setColor recomputes the gradient through virtual dispatch.
 * Positions and colours share one corner order, which the gradient's weights must follow.
 */
#include <GLES2/gl2.h>

#include <cmath>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTLayer.h"

// ---- ZTLayerColor ----------------------------------------------------------------------



ZTLayerColor* ZTLayerColor::layerWithColor(ztColor4B color, float width, float height) {
    return ztCreate<ZTLayerColor>(ZT_INIT(initWithColor, color, width, height));
}

ZTLayerColor* ZTLayerColor::layerWithColor(ztColor4B color) {
    return ztCreate<ZTLayerColor>(ZT_INIT(initWithColor, color));
}

bool ZTLayerColor::init() {
    const CGSize size = ZTDirector::sharedDirector()->winSize();
    return initWithColor(ztColor4B{0, 0, 0, 0}, size.width, size.height);
}

bool ZTLayerColor::initWithColor(ztColor4B color) {
    const CGSize size = ZTDirector::sharedDirector()->winSize();
    return initWithColor(color, size.width, size.height);
}

bool ZTLayerColor::initWithColor(ztColor4B color, float width, float height) {
    if (!ZTLayerRGBA::init()) return false;
    blendFunc_ = ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    // Written straight into the state, without setColor, so nothing cascades and the corner
    // colours are computed once, by the updateColor call below.
    rgba_.displayedColor = rgba_.realColor = ztColor3B{color.r, color.g, color.b};
    rgba_.displayedOpacity = rgba_.realOpacity = color.a;
    // setContentSize writes just the coordinates that depend on the size, so corner 0 and the zero
    // sides of corners 1 and 2 come from this loop.
    for (ztVertex2F& vertex : squareVertices_) vertex = ztVertex2F{0.0f, 0.0f};
    updateColor();
    setContentSize(CGSizeMake(width, height));
    setShaderProgram(ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionColor));
    return true;
}

void ZTLayerColor::setContentSize(CGSize size) {
    // The vertices are written before the node's setter, which returns early on an equal size.
    // During init the layer already has the window's size and its vertices have just been zeroed,
    // so a window-sized layer would otherwise stay empty.
    squareVertices_[1].x = size.width;
    squareVertices_[2].y = size.height;
    squareVertices_[3] = ztVertex2F{size.width, size.height};
    ZTLayerRGBA::setContentSize(size);
}

void ZTLayerColor::changeWidth(float width, float height) { setContentSize(CGSizeMake(width, height)); }

void ZTLayerColor::changeWidth(float width) { setContentSize(CGSizeMake(width, contentSize().height)); }

void ZTLayerColor::changeHeight(float height) { setContentSize(CGSizeMake(contentSize().width, height)); }

void ZTLayerColor::updateColor() {
    // Displayed opacity 51 gives an alpha of 51 / 255 = 0.2.
    const ztColor4F color{rgba_.displayedColor.r / 255.0f, rgba_.displayedColor.g / 255.0f,
                          rgba_.displayedColor.b / 255.0f, rgba_.displayedOpacity / 255.0f};
    for (ztColor4F& corner : squareColors_) corner = color;
}

void ZTLayerColor::setColor(ztColor3B color) {
    ZTLayerRGBA::setColor(color);
    updateColor();
}

void ZTLayerColor::setOpacity(std::uint8_t opacity) {
    ZTLayerRGBA::setOpacity(opacity);
    updateColor();
}

void ZTLayerColor::updateDisplayedColor(ztColor3B parentColor) {
    ZTLayerRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void ZTLayerColor::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    ZTLayerRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void ZTLayerColor::draw() {
    glStateEnableServerState(static_cast<unsigned>(glServerState()));
    ZTGLProgram* program = shaderProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins();

    glStateEnableVertexAttribs(kZTVertexAttribFlag_Position | kZTVertexAttribFlag_Color);
    // Both pointers lead into this object's own arrays, tightly packed, and GL reads them at the
    // draw call. This needs no buffer bound to GL_ARRAY_BUFFER, or GL would take them as offsets
    // into it.
    glVertexAttribPointer(kZTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, squareVertices_);
    glVertexAttribPointer(kZTVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, squareColors_);
    glStateBlendFunc(blendFunc_.src, blendFunc_.dst);

    // The strip forms the triangles 0-1-2 and 1-2-3, which together cover the rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++glDrawCount;
}

// ---- ZTLayerGradient -------------------------------------------------------------------



ZTLayerGradient* ZTLayerGradient::layerWithColor(ztColor4B start, ztColor4B end) {
    return ztCreate<ZTLayerGradient>(ZT_INIT(initWithColor, start, end));
}

ZTLayerGradient* ZTLayerGradient::layerWithColor(ztColor4B start, ztColor4B end, CGPoint vector) {
    return ztCreate<ZTLayerGradient>(ZT_INIT(initWithColor, start, end, vector));
}

bool ZTLayerGradient::init() { return initWithColor(ztColor4B{0, 0, 0, 255}, ztColor4B{0, 0, 0, 255}); }

bool ZTLayerGradient::initWithColor(ztColor4B start, ztColor4B end) {
    return initWithColor(start, end, CGPointMake(0.0f, -1.0f));
}

bool ZTLayerGradient::initWithColor(ztColor4B start, ztColor4B end, CGPoint vector) {
    endColor_ = ztColor3B{end.r, end.g, end.b};
    endOpacity_ = end.a;
    startOpacity_ = start.a;
    vector_ = vector;
    compressedInterpolation_ = true;
    // The start alpha lives in startOpacity_, and the layer's own opacity begins at 255, so a
    // later setOpacity fades both ends together.
    return ZTLayerColor::initWithColor(ztColor4B{start.r, start.g, start.b, 255});
}

void ZTLayerGradient::setEndColor(ztColor3B color) {
    endColor_ = color;
    updateColor();
}

void ZTLayerGradient::setStartOpacity(std::uint8_t opacity) {
    startOpacity_ = opacity;
    updateColor();
}

void ZTLayerGradient::setEndOpacity(std::uint8_t opacity) {
    endOpacity_ = opacity;
    updateColor();
}

void ZTLayerGradient::setVector(CGPoint vector) {
    vector_ = vector;
    updateColor();
}

void ZTLayerGradient::setCompressedInterpolation(bool compressed) {
    compressedInterpolation_ = compressed;
    updateColor();
}

void ZTLayerGradient::updateColor() {
    ZTLayerColor::updateColor();

    const float h = pointLength(vector_);
    // A zero vector has no direction and can't be normalised; the uniform fill made above stays.
    if (h == 0.0f) return;

    const float c = 1.4142135f;  // √2
    CGPoint u = CGPointMake(vector_.x / h, vector_.y / h);
    // Compressed: the extreme corners reach the full colours in every direction,
    // not only along the diagonals.
    if (compressedInterpolation_) u = pointMult(u, c / (std::fabs(u.x) + std::fabs(u.y)));

    const float opacityf = rgba_.displayedOpacity / 255.0f;
    // The displayed opacity scales both alphas: at 51, a startOpacity_ of 255 gives 0.2 and an
    // endOpacity_ of 0 stays 0.
    const ztColor4F S{rgba_.displayedColor.r / 255.0f, rgba_.displayedColor.g / 255.0f, rgba_.displayedColor.b / 255.0f,
                      startOpacity_ * opacityf / 255.0f};
    const ztColor4F E{endColor_.r / 255.0f, endColor_.g / 255.0f, endColor_.b / 255.0f, endOpacity_ * opacityf / 255.0f};

    const float inv2c = 1.0f / (2.0f * c);
    // The weight of the start colour at each corner, in vertex order. For (0, -1) compressed, u is
    // (0, -1.414): the bottom corners get 0 and the top ones 1. Uncompressed, u stays (0, -1) and
    // they get about 0.146 and 0.854.
    const float t[4] = {(c + u.x + u.y) * inv2c, (c - u.x + u.y) * inv2c, (c + u.x - u.y) * inv2c,
                        (c - u.x - u.y) * inv2c};
    for (int i = 0; i < 4; ++i) {
        squareColors_[i] = ztColor4F{E.r + (S.r - E.r) * t[i], E.g + (S.g - E.g) * t[i], E.b + (S.b - E.b) * t[i],
                                     E.a + (S.a - E.a) * t[i]};
    }
}
