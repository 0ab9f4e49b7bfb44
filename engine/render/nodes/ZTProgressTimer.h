#pragma once
// ZTProgressTimer: shows part of a sprite's picture by a percentage, as a bar
// that grows from an origin along chosen axes or as a radial sweep around a
// centre like a clock hand. The game's experience, energy and loading bars
// are bars (midpoint (0, 0.5), change rate (1, 0): filled from the left edge
// over the full height), moved by ZTProgressTo and ZTProgressFromTo; the
// progress scene transitions use both kinds.
//
// The timer neither draws the sprite nor adds it as a child: it reads the
// sprite's quad (positions, texture coordinates, colour), texture and
// blending, and draws its own vertex list built in the unit square of the
// sprite (0 = left/bottom, 1 = right/top). Only the sprite's vertex colour
// counts: the timer's own colour and opacity fields are not used, so an
// opacity cascading from a parent does not fade a timer.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTNode.h"

class ZTSprite;

// Kind of timer.
using ztProgressTimerType = std::int32_t;
inline constexpr ztProgressTimerType kZTProgressTimerTypeRadial = 0;
inline constexpr ztProgressTimerType kZTProgressTimerTypeBar = 1;

class ZTProgressTimer : public ZTNodeRGBA, public ZTProgressTimerProtocol {
    ZT_CLASS(ZTProgressTimer)

public:
    // Autoreleased.
    static ZTProgressTimer* progressWithSprite(ZTSprite* sprite);
    // initWithSprite(nullptr).
    bool init() override;
    // Radial, 0 %, midpoint (0.5, 0.5), change rate (1, 1), anchor (0.5, 0.5),
    // the sprite's content size; half scale on a non-retina device. No vertices
    // until the first change of percentage or kind.
    virtual bool initWithSprite(ZTSprite* sprite);

    // Stored clamped to 0..100 (not a number: 0) and the vertices updated; an
    // equal value does nothing.
    float percentage() const override { return percentage_; }
    void setPercentage(float percentage) override;

    ZTSprite* sprite() const { return sprite_.get(); }
    // A different sprite: its content size, the vertex list dropped (rebuilt
    // by the next update).
    void setSprite(ZTSprite* sprite);
    ztProgressTimerType type() const { return type_; }
    // A different kind: the vertex list dropped and rebuilt at once.
    void setType(ztProgressTimerType type);
    bool reverseDirection() const { return reverseDirection_; }
    // A change drops the vertex list (rebuilt by the next update).
    void setReverseDirection(bool reverse);
    CGPoint midpoint() const { return midpoint_; }
    // Clamped into the unit square; takes effect when the vertices are next rebuilt.
    void setMidpoint(CGPoint midpoint);
    CGPoint barChangeRate() const { return barChangeRate_; }
    void setBarChangeRate(CGPoint rate) { barChangeRate_ = rate; }

    // Colour and opacity are the sprite's ((0, 0, 0) and 0 without one).
    void setColor(ztColor3B color) override;
    ztColor3B color() const override;
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t opacity() const override;

    // The vertices drawn; null and 0 while there is no list.
    const ztV2F_C4B_T2F* vertexData() const { return vertexData_.empty() ? nullptr : vertexData_.data(); }
    std::int32_t vertexDataCount() const { return static_cast<std::int32_t>(vertexData_.size()); }

    // A point of the unit square as a texture coordinate / a position, through the sprite's quad.
    ztTex2F textureCoordFromAlphaPoint(CGPoint alpha) const;
    ztVertex2F vertexFromAlphaPoint(CGPoint alpha) const;
    // The unit square's corners in sweep order (0..3); (0, 0) beyond.
    CGPoint boundaryTexCoord(std::int8_t index) const;

    void updateColor();
    void updateProgress();
    void updateRadial();
    void updateBar();
    void draw() override;

protected:
    ~ZTProgressTimer() override = default;

private:
    void freeVertexData() { std::vector<ztV2F_C4B_T2F>().swap(vertexData_); }
    void setVertex(std::size_t i, CGPoint alpha);

    ztProgressTimerType type_ = kZTProgressTimerTypeRadial;
    float percentage_ = 0.0f;
    Ref<ZTSprite> sprite_;
    std::vector<ztV2F_C4B_T2F> vertexData_;
    CGPoint midpoint_{0.5f, 0.5f};
    CGPoint barChangeRate_{1.0f, 1.0f};
    bool reverseDirection_ = false;
};
