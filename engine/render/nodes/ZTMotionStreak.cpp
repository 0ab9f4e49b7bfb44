/*
 * Draws a ribbon that trails a moving point and fades with age. setPosition() only records where
 * the head is; update() ages the stored points, drops the spent ones, appends the head and builds
 * two ribbon vertices for each point, and draw() sends the result as one triangle strip. The
 * arrays run in parallel, oldest point first: one life value and position for each point, two
 * vertices and texture coordinates, and eight colour bytes. Whatever moves a point must move its
 * entry in each of them.
 */
#include "engine/render/nodes/ZTMotionStreak.h"

#include <cmath>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"

namespace {
float distanceSquared(CGPoint a, CGPoint b) {
    // Left squared to spare a square root; the limits it is compared with are squared too.
    const CGPoint d = pointSub(a, b);
    return static_cast<float>(d.x * d.x + d.y * d.y);
}
}  // namespace

ZTMotionStreak* ZTMotionStreak::streakWithFade(float fade, float minSeg, float stroke, ztColor3B color,
                                               const std::string& textureFilename) {
    return ztCreate<ZTMotionStreak>(ZT_INIT(initWithFade, fade, minSeg, stroke, color, textureFilename));
}

ZTMotionStreak* ZTMotionStreak::streakWithFade(float fade, float minSeg, float stroke, ztColor3B color,
                                               ZTTexture2D* texture) {
    return ztCreate<ZTMotionStreak>(ZT_INIT(initWithFade, fade, minSeg, stroke, color, texture));
}

bool ZTMotionStreak::initWithFade(float fade, float minSeg, float stroke, ztColor3B color,
                                  const std::string& textureFilename) {
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addImage(textureFilename);
    return initWithFade(fade, minSeg, stroke, color, texture);
}

bool ZTMotionStreak::initWithFade(float fade, float minSeg, float stroke, ztColor3B color, ZTTexture2D* texture) {
    // The life a point loses per second divides by the fade time, and the
    // arrays are sized by it: refuse what gives no sound size.
    if (!(fade > 0.0f) || !(static_cast<double>(fade) * 60.0 + 2.0 <= kZTMotionStreakMaxPoints)) return false;
    if (!ZTNodeRGBA::init()) return false;

    // The base version is called on purpose: this class's setPosition() would record a head at the
    // origin and start the trail there. The node itself stays at zero, so recorded positions serve
    // directly as vertex coordinates.
    ZTNode::setPosition(CGPointZero);
    setAnchorPoint(CGPointZero);
    setIgnoreAnchorPointForPosition(true);

    startingPositionInitialized_ = false;
    positionR_ = CGPointZero;
    fastMode_ = true;
    // -1 asks for a default of a fifth of the stroke: a stroke of 20 gives 4, stored squared as
    // 16.
    if (minSeg == -1.0f) minSeg = stroke / 5.0f;
    minSeg_ = minSeg * minSeg;

    stroke_ = stroke;
    // Life runs from 1 down to 0, so a fade of 0.5 seconds costs 2 units of life a second.
    fadeDelta_ = 1.0f / fade;
    // Each update appends at most one point, so this covers 60 updates a second: a fade of 0.5
    // gives 32 points. At a faster rate the arrays may fill, and new points then wait until old
    // ones die.
    maxPoints_ = static_cast<std::uint32_t>(fade * 60.0f) + 2;
    nuPoints_ = 0;
    previousNuPoints_ = 0;

    pointState_.resize(maxPoints_);
    pointVertexes_.resize(maxPoints_);
    vertices_.resize(std::size_t(maxPoints_) * 2);
    texCoords_.resize(std::size_t(maxPoints_) * 2);
    colorPointer_.resize(std::size_t(maxPoints_) * 8);

    blendFunc_ = ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTextureColor));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void ZTMotionStreak::setPosition(CGPoint position) {
    startingPositionInitialized_ = true;
    positionR_ = position;
}

void ZTMotionStreak::tintWithColor(ztColor3B color) {
    setColor(color);
    // Recolours the points already laid down, two vertices each. Alpha is left alone because
    // update() derives it from age.
    for (std::uint32_t i = 0; i < nuPoints_ * 2; ++i) {
        colorPointer_[i * 4 + 0] = color.r;
        colorPointer_[i * 4 + 1] = color.g;
        colorPointer_[i * 4 + 2] = color.b;
    }
}

// Has no effect: the alpha of each point comes from its remaining life.
void ZTMotionStreak::setOpacity(std::uint8_t /*opacity*/) {}

std::uint8_t ZTMotionStreak::opacity() const { return 0; }

void ZTMotionStreak::setTexture(ZTTexture2D* texture) { texture_ = texture; }

// previousNuPoints_ can stay as it is, since texture coordinates depend on nothing but the point
// count.
void ZTMotionStreak::reset() { nuPoints_ = 0; }

void ZTMotionStreak::update(float dt) {
    // Until a position has been set there is no head to record.
    if (!startingPositionInitialized_) return;

    // Age the points; the dead ones leave from the tail, the rest close up.
    const float delta = dt * fadeDelta_;
    // With lives 0.02, 0.05 and 0.5 and a delta of 0.04, the first point dies and the others move
    // down one slot with 0.01 and 0.46, giving alphas 2 and 117. Since k never exceeds i, no entry
    // is overwritten before it has been read.
    std::uint32_t removed = 0;
    for (std::uint32_t i = 0; i < nuPoints_; ++i) {
        pointState_[i] -= delta;
        if (pointState_[i] <= 0.0f) {
            ++removed;
            continue;
        }
        const std::uint32_t k = i - removed;
        if (removed > 0) {
            pointState_[k] = pointState_[i];
            pointVertexes_[k] = pointVertexes_[i];
            vertices_[k * 2] = vertices_[i * 2];
            vertices_[k * 2 + 1] = vertices_[i * 2 + 1];
            // Only red, green and blue are copied; alpha is written afresh just below.
            for (std::uint32_t c = 0; c < 3; ++c) {
                colorPointer_[k * 8 + c] = colorPointer_[i * 8 + c];
                colorPointer_[k * 8 + 4 + c] = colorPointer_[i * 8 + 4 + c];
            }
        }
        const auto alpha = static_cast<std::uint8_t>(pointState_[k] * 255.0f);
        colorPointer_[k * 8 + 3] = alpha;
        colorPointer_[k * 8 + 7] = alpha;
    }
    nuPoints_ -= removed;

    // Record the head unless it is too close to the last points or there is no room.
    bool append = nuPoints_ < maxPoints_;
    if (append && nuPoints_ > 0) {
        // Both limits are squared distances. With minSeg_ at 16 the head must be at least 4 from
        // the last point and about 5.7 from the one before, which also keeps the ribbon from
        // folding tightly back on itself.
        const bool nearLast = distanceSquared(pointVertexes_[nuPoints_ - 1], positionR_) < minSeg_;
        const bool nearBefore =
            nuPoints_ > 1 && distanceSquared(pointVertexes_[nuPoints_ - 2], positionR_) < minSeg_ * 2.0f;
        if (nearLast || nearBefore) append = false;
    }
    if (append) {
        pointVertexes_[nuPoints_] = positionR_;
        pointState_[nuPoints_] = 1.0f;
        const ztColor3B colour = displayedColor();
        const std::uint32_t offset = nuPoints_ * 8;
        for (std::uint32_t side = 0; side < 2; ++side) {
            colorPointer_[offset + side * 4 + 0] = colour.r;
            colorPointer_[offset + side * 4 + 1] = colour.g;
            colorPointer_[offset + side * 4 + 2] = colour.b;
            colorPointer_[offset + side * 4 + 3] = 255;
        }
        // A lone point has no direction, so it gets no vertices yet. The second point builds both
        // pairs; from the third on, only the new pair is built and the older ones stay as they
        // are.
        if (nuPoints_ > 0 && fastMode_) {
            if (nuPoints_ > 1) vertexLineToPolygon(pointVertexes_.data(), stroke_, vertices_.data(), nuPoints_, 1);
            else vertexLineToPolygon(pointVertexes_.data(), stroke_, vertices_.data(), 0, 2);
        }
        ++nuPoints_;
    }
    // Outside fast mode the whole ribbon is rebuilt on each update.
    if (!fastMode_) vertexLineToPolygon(pointVertexes_.data(), stroke_, vertices_.data(), 0, nuPoints_);

    // The texture runs across the ribbon in u and along it in v.
    if (nuPoints_ > 0 && previousNuPoints_ != nuPoints_) {
        // Four points get v = 0, 0.25, 0.5 and 0.75, so the texture is stretched anew whenever the
        // count changes.
        const float texDelta = 1.0f / static_cast<float>(nuPoints_);
        for (std::uint32_t i = 0; i < nuPoints_; ++i) {
            texCoords_[i * 2] = ztTex2F{0, texDelta * static_cast<float>(i)};
            texCoords_[i * 2 + 1] = ztTex2F{1, texDelta * static_cast<float>(i)};
        }
        previousNuPoints_ = nuPoints_;
    }
}

void ZTMotionStreak::draw() {
    // A strip needs two points; a single one may not even have vertices yet.
    if (nuPoints_ <= 1) return;
    ZTGLProgram* program = shaderProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins();
    glStateEnableVertexAttribs(kZTVertexAttribFlag_PosColorTex);
    glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
    glStateBindTexture(texture_ ? texture_->name() : 0);

    // These point into client memory, so no GL_ARRAY_BUFFER may be bound here. Stride 0 means
    // tightly packed, which the separate arrays are.
    glVertexAttribPointer(kZTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices_.data());
    glVertexAttribPointer(kZTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords_.data());
    glVertexAttribPointer(kZTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colorPointer_.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(nuPoints_ * 2));
    ++glDrawCount;
}
