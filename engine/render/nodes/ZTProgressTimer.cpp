/*
 * Turns a percentage into a small coloured, textured vertex list cut out of a sprite's quad, and
 * draws that list with the sprite's texture and blending. Geometry is worked out in the unit
 * square and mapped through the quad one vertex at a time. The update methods take the length of
 * the list as the sign that its fixed vertices are still good, so a setter that makes those
 * vertices stale empties the list. Without a sprite nothing is built or drawn.
 */
#include "engine/render/nodes/ZTProgressTimer.h"

#include <GLES2/gl2.h>

#include <limits>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTexture2D.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
// The corners of the unit square, two bits each (x then y), clockwise from
// the top right: (1, 1), (1, 0), (0, 0), (0, 1).
constexpr std::uint8_t kCornerBits = 0x4b;
}  // namespace

ZTProgressTimer* ZTProgressTimer::progressWithSprite(ZTSprite* sprite) {
    return ztCreate<ZTProgressTimer>(ZT_INIT(initWithSprite, sprite));
}

bool ZTProgressTimer::init() { return initWithSprite(nullptr); }

bool ZTProgressTimer::initWithSprite(ZTSprite* sprite) {
    if (!ZTNodeRGBA::init()) return false;

    // Non-retina devices show the "-hd" art at half its pixel size.
    if (ZTDirector::sharedDirector()->isNotRetina()) {
        const float s = scale();
        // A scale of 1 becomes 0.5 and a scale of 0.5 is left alone, so running the initialiser
        // again does not halve it twice; other scales are halved, 0.8 to 0.4.
        if (s == 1.0f) setScale(0.5f);
        else if (s != 0.5f) setScale(s * 0.5f);
        setOrzScale(scale());
    }

    // Assigned directly, not through setPercentage, so that no vertices are built before the
    // sprite is in place.
    percentage_ = 0.0f;
    freeVertexData();
    setAnchorPoint(CGPointMake(0.5f, 0.5f));
    setType(kZTProgressTimerTypeRadial);
    setReverseDirection(false);
    setMidpoint(CGPointMake(0.5f, 0.5f));
    setBarChangeRate(CGPointMake(1.0f, 1.0f));
    setSprite(sprite);
    setShaderProgram(ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTextureColor));
    return true;
}

// ---- Properties ------------------------------------------------------------------------------

void ZTProgressTimer::setPercentage(float percentage) {
    // Compared before clamping: with 100 stored, 120 passes this test, is clamped to 100 and
    // updates the vertices again.
    if (percentage_ == percentage) return;
    percentage_ = clampFloat(percentage, 0.0f, 100.0f);
    updateProgress();
}

void ZTProgressTimer::setSprite(ZTSprite* sprite) {
    if (sprite_.get() == sprite) return;
    sprite_ = sprite;
    setContentSize(sprite_ ? sprite_->contentSize() : CGSizeZero);
    freeVertexData();
}

void ZTProgressTimer::setType(ztProgressTimerType type) {
    if (type_ == type) return;
    // The length alone cannot tell the two kinds apart: a radial sweep ending on the right edge
    // has 4 vertices, as a plain bar has. Without emptying the list, updateRadial could keep a
    // bar's corners as its own.
    freeVertexData();
    type_ = type;
    updateProgress();
}

void ZTProgressTimer::setReverseDirection(bool reverse) {
    if (reverseDirection_ == reverse) return;
    reverseDirection_ = reverse;
    // A radial list of the same length would otherwise keep the corners of the old sweep
    // direction.
    freeVertexData();
}

void ZTProgressTimer::setMidpoint(CGPoint midpoint) {
    midpoint_ = pointClamp(midpoint, CGPointZero, CGPointMake(1, 1));
}

// The colour goes to the sprite first and is then copied back from its quad. A colour set on the
// sprite directly reaches the timer only with the next updateColor or progress update.
void ZTProgressTimer::setColor(ztColor3B color) {
    if (sprite_) sprite_->setColor(color);
    updateColor();
}

ztColor3B ZTProgressTimer::color() const { return sprite_ ? sprite_->color() : ztColor3B{0, 0, 0}; }

void ZTProgressTimer::setOpacity(std::uint8_t opacity) {
    if (sprite_) sprite_->setOpacity(opacity);
    updateColor();
}

std::uint8_t ZTProgressTimer::opacity() const { return sprite_ ? sprite_->opacity() : 0; }

// ---- Geometry --------------------------------------------------------------------------------

ztTex2F ZTProgressTimer::textureCoordFromAlphaPoint(CGPoint alpha) const {
    if (!sprite_) return ztTex2F{0, 0};
    const ztV3F_C4B_T2F_Quad& quad = sprite_->quad();
    const ztTex2F min = quad.bl.texCoords;
    const ztTex2F max = quad.tr.texCoords;
    // A picture stored rotated has its axes exchanged in the texture.
    if (sprite_->isTextureRectRotated()) std::swap(alpha.x, alpha.y);
    // Linear between the bottom left and top right corners: with u from 0.25 to 0.75, an alpha of
    // 0.4 gives 0.15 + 0.3 = 0.45.
    return ztTex2F{static_cast<float>(min.u * (1 - alpha.x) + max.u * alpha.x),
                   static_cast<float>(min.v * (1 - alpha.y) + max.v * alpha.y)};
}

ztVertex2F ZTProgressTimer::vertexFromAlphaPoint(CGPoint alpha) const {
    if (!sprite_) return ztVertex2F{0, 0};
    const ztV3F_C4B_T2F_Quad& quad = sprite_->quad();
    const ztVertex3F min = quad.bl.vertices;
    const ztVertex3F max = quad.tr.vertices;
    return ztVertex2F{static_cast<float>(min.x * (1 - alpha.x) + max.x * alpha.x),
                      static_cast<float>(min.y * (1 - alpha.y) + max.y * alpha.y)};
}

// Takes x and y from a two-bit pair of kCornerBits, 01 00 10 11 in binary. Forward reading starts
// at the low pair: 11 is (1, 1), then 10, 00 and 01. Reversed reading starts at the high pair,
// giving (0, 1), (0, 0), (1, 0), (1, 1), which runs counter-clockwise from the top left.
CGPoint ZTProgressTimer::boundaryTexCoord(std::int8_t index) const {
    if (index < 0 || index > 3) return CGPointZero;
    const int i = index;
    if (reverseDirection_)
        return CGPointMake((kCornerBits >> (7 - (i << 1))) & 1, (kCornerBits >> (7 - ((i << 1) + 1))) & 1);
    return CGPointMake((kCornerBits >> ((i << 1) + 1)) & 1, (kCornerBits >> (i << 1)) & 1);
}

// The list must already be longer than i; the colour is left to updateColor.
void ZTProgressTimer::setVertex(std::size_t i, CGPoint alpha) {
    vertexData_[i].texCoords = textureCoordFromAlphaPoint(alpha);
    vertexData_[i].vertices = vertexFromAlphaPoint(alpha);
}

void ZTProgressTimer::updateColor() {
    if (!sprite_ || vertexData_.empty()) return;
    const ztColor4B colour = sprite_->quad().tl.colors;
    for (ztV2F_C4B_T2F& v : vertexData_) v.colors = colour;
}

void ZTProgressTimer::updateProgress() {
    if (type_ == kZTProgressTimerTypeRadial) updateRadial();
    else if (type_ == kZTProgressTimerTypeBar) updateBar();
}

// Builds a fan of the midpoint, the 12 o'clock point, the corners already passed and the point
// where the hand meets the border. At 25 % unreversed with a centred midpoint the hand points
// right, meets edge 1 at (1, 0.5), and the fan has 4 vertices.
void ZTProgressTimer::updateRadial() {
    if (!sprite_) return;
    const float alpha = percentage_ * 0.01f;
    const float angle = kTwoPi * (reverseDirection_ ? alpha : 1.0f - alpha);
    const CGPoint topMid = CGPointMake(midpoint_.x, 1.0f);
    // The hand turns clockwise as alpha grows (counter-clockwise reversed).
    const CGPoint percentagePt = pointRotateByAngle(topMid, midpoint_, angle);

    int index = 0;
    CGPoint hit = CGPointZero;
    if (alpha == 0.0f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.0f) {
        hit = topMid;
        index = 4;
    } else {
        float minT = std::numeric_limits<float>::max();
        for (int i = 0; i <= 4; ++i) {
            CGPoint edgeA = boundaryTexCoord(static_cast<std::int8_t>(i % 4));
            CGPoint edgeB = boundaryTexCoord(static_cast<std::int8_t>((i + 3) % 4));
            // The top edge is split at 12 o'clock: its right half first, its left half last.
            if (i == 0) edgeB = pointLerp(edgeA, edgeB, 1 - midpoint_.x);
            else if (i == 4) edgeA = pointLerp(edgeA, edgeB, 1 - midpoint_.x);
            float s = 0, t = 0;
            if (!pointLineIntersect(edgeA, edgeB, midpoint_, percentagePt, s, t)) continue;
            // The intersection is between endless lines, and both halves of the top edge lie on
            // the same line, so only s tells which half was hit.
            if ((i == 0 || i == 4) && !(0.0f <= s && s <= 1.0f)) continue;
            // A negative t lies behind the hand; of the crossings ahead of it, the nearest is the
            // one on the border of the square.
            if (t >= 0.0f && t < minT) {
                minT = t;
                index = i;
            }
        }
        hit = pointAdd(midpoint_, pointMult(pointSub(percentagePt, midpoint_), minT));
    }

    // The index is also the number of corners passed, 0 to 4, so the fan has 3 to 7 vertices. At 0
    // % the last vertex equals the second and the fan covers nothing.
    const std::size_t count = static_cast<std::size_t>(index) + 3;
    bool rebuild = false;
    if (vertexData_.size() != count) {
        freeVertexData();
        vertexData_.resize(count);
        rebuild = true;
    }
    updateColor();

    // While the count stays the same only the last vertex moves, which keeps small steps cheap.
    // This is also why a new midpoint does not reach the first two vertices until the count
    // changes or the list is emptied.
    if (rebuild) {
        setVertex(0, midpoint_);
        setVertex(1, topMid);
        for (int i = 0; i < index; ++i) setVertex(static_cast<std::size_t>(i) + 2, boundaryTexCoord(static_cast<std::int8_t>(i)));
    }
    setVertex(count - 1, hit);
}

void ZTProgressTimer::updateBar() {
    if (!sprite_) return;
    const float alpha = percentage_ * 0.01f;
    // Half the bar's size on each axis: a rate of 1 follows the percentage, a rate of 0 keeps the
    // full extent. With midpoint (0, 0.5), rate (1, 0) and 40 %, the offset is (0.2, 0.5); x runs
    // from -0.2 to 0.2 and slides to 0 to 0.4.
    const CGPoint offset = CGPointMake(((1.0f - barChangeRate_.x) + alpha * barChangeRate_.x) * 0.5f,
                                       ((1.0f - barChangeRate_.y) + alpha * barChangeRate_.y) * 0.5f);
    CGPoint min = pointSub(midpoint_, offset);
    CGPoint max = pointAdd(midpoint_, offset);
    // The bar keeps its length and slides inside the unit square.
    const auto slide = [](CGFloat& low, CGFloat& high) {
        if (low < 0) {
            high += -low;
            low = 0;
        }
        if (high > 1) {
            low -= high - 1;
            high = 1;
        }
    };
    slide(min.x, max.x);
    slide(min.y, max.y);

    if (!reverseDirection_) {
        if (vertexData_.size() != 4) {
            freeVertexData();
            vertexData_.resize(4);
        }
        setVertex(0, CGPointMake(min.x, max.y));
        setVertex(1, CGPointMake(min.x, min.y));
        setVertex(2, CGPointMake(max.x, max.y));
        setVertex(3, CGPointMake(max.x, min.y));
    } else {
        // Reversed, the part beside the bar is shown: vertices 0 to 3 span from the left edge to
        // min.x, 4 to 7 from max.x to the right edge.
        if (vertexData_.size() != 8) {
            freeVertexData();
            vertexData_.resize(8);
            // The outer corners of the two strips stay.
            setVertex(0, CGPointMake(0, 1));
            setVertex(1, CGPointMake(0, 0));
            setVertex(6, CGPointMake(1, 1));
            setVertex(7, CGPointMake(1, 0));
        }
        setVertex(2, CGPointMake(min.x, max.y));
        setVertex(3, CGPointMake(min.x, min.y));
        setVertex(4, CGPointMake(max.x, max.y));
        setVertex(5, CGPointMake(max.x, min.y));
    }
    // Comes after any resize, since new vertices start with zeroed colours.
    updateColor();
}

void ZTProgressTimer::draw() {
    if (vertexData_.empty() || !sprite_) return;
    ZTGLProgram* program = shaderProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins();
    const ztBlendFunc blend = sprite_->blendFunc();
    glStateBlendFunc(blend.src, blend.dst);
    glStateEnableVertexAttribs(kZTVertexAttribFlag_PosColorTex);
    ZTTexture2D* texture = sprite_->texture();
    glStateBindTexture(texture ? texture->name() : 0);

    constexpr GLsizei stride = sizeof(ztV2F_C4B_T2F);
    const ztV2F_C4B_T2F* data = vertexData_.data();
    // These pointers lead straight into the vector, so the list must not be resized before the
    // draw calls below.
    glVertexAttribPointer(kZTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride, &data->vertices);
    glVertexAttribPointer(kZTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride, &data->texCoords);
    glVertexAttribPointer(kZTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &data->colors);

    const GLsizei count = static_cast<GLsizei>(vertexData_.size());
    if (type_ == kZTProgressTimerTypeRadial) {
        glDrawArrays(GL_TRIANGLE_FAN, 0, count);
        ++glDrawCount;
    } else if (!reverseDirection_) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
        ++glDrawCount;
    } else {
        // Two separate calls, because a single strip would also fill the gap between the two
        // parts.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count / 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 4, count / 2);
        glDrawCount += 2;
    }
}
