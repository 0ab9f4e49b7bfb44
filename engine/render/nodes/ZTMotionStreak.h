#pragma once
// ZTMotionStreak: a fading textured ribbon behind a moving point (the trail of
// a thrown object or a finger). The streak does not move itself: the positions
// given to setPosition (in its parent's space) become the points of a
// polyline, which is drawn as a triangle strip of fixed width; each point
// fades out over the fade time and is dropped once faded.
//
// Every array is allocated once, for the largest number of points the fade
// time allows at 60 updates a second; no update allocates. A fade time that
// is not above 0 (or not a number), or one so long that the arrays would hold
// more than kZTMotionStreakMaxPoints points, is refused (the initialiser
// answers false, the factories null).
//
// Main thread only.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/textures/ZTTextureProtocol.h"

class ZTTexture2D;

// The most points a streak keeps: a fade time of a little over 4.8 hours.
inline constexpr std::uint32_t kZTMotionStreakMaxPoints = 1u << 20;

class ZTMotionStreak : public ZTNodeRGBA, public ZTTextureProtocol {
    ZT_CLASS(ZTMotionStreak)

public:
    // Autoreleased; null when the fade time is refused or the texture cannot be loaded.
    // fade: seconds; minSeg: points between recorded points (−1: a fifth of
    // the width); stroke: the ribbon's width in points.
    static ZTMotionStreak* streakWithFade(float fade, float minSeg, float stroke, ztColor3B color,
                                          const std::string& textureFilename);
    static ZTMotionStreak* streakWithFade(float fade, float minSeg, float stroke, ztColor3B color,
                                          ZTTexture2D* texture);
    virtual bool initWithFade(float fade, float minSeg, float stroke, ztColor3B color,
                              const std::string& textureFilename);
    virtual bool initWithFade(float fade, float minSeg, float stroke, ztColor3B color, ZTTexture2D* texture);

    // The head of the streak; the node itself stays at (0, 0). The first call
    // starts the streak; the point is recorded by the next update.
    void setPosition(CGPoint position) override;
    // The node's colour, and the colour (not the alpha) of every point.
    void tintWithColor(ztColor3B color);
    // Opacity has no meaning for a streak: ignored, and always 0.
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t opacity() const override;
    // Empties the ribbon; the streak stays started.
    void reset();
    // Ages the points and records the head (scheduled every frame).
    void update(float dt) override;
    void draw() override;

    ZTTexture2D* texture() const override { return texture_.get(); }
    void setTexture(ZTTexture2D* texture) override;
    ztBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ztBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    bool isFastMode() const { return fastMode_; }
    void setFastMode(bool fastMode) { fastMode_ = fastMode; }

    // Inspection.
    bool isStartingPositionInitialized() const { return startingPositionInitialized_; }
    CGPoint positionR() const { return positionR_; }
    float stroke() const { return stroke_; }
    float fadeDelta() const { return fadeDelta_; }
    // The square of the minimum segment.
    float minSeg() const { return minSeg_; }
    std::uint32_t maxPoints() const { return maxPoints_; }
    std::uint32_t nuPoints() const { return nuPoints_; }
    const CGPoint* pointVertexes() const { return pointVertexes_.data(); }
    const float* pointState() const { return pointState_.data(); }
    const ztVertex2F* vertices() const { return vertices_.data(); }
    const std::uint8_t* colorPointer() const { return colorPointer_.data(); }
    const ztTex2F* texCoords() const { return texCoords_.data(); }

protected:
    ~ZTMotionStreak() override = default;

private:
    Ref<ZTTexture2D> texture_;
    CGPoint positionR_ = CGPointZero;
    ztBlendFunc blendFunc_{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    float stroke_ = 0.0f;
    float fadeDelta_ = 0.0f;
    float minSeg_ = 0.0f;
    std::uint32_t maxPoints_ = 0;
    std::uint32_t nuPoints_ = 0;
    std::uint32_t previousNuPoints_ = 0;
    std::vector<CGPoint> pointVertexes_;
    std::vector<float> pointState_;
    std::vector<ztVertex2F> vertices_;
    std::vector<std::uint8_t> colorPointer_;
    std::vector<ztTex2F> texCoords_;
    bool fastMode_ = true;
    bool startingPositionInitialized_ = false;
};
