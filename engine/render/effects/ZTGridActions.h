#pragma once
// Grid effects: interval actions that, when started on a node, give it a grid
// (ZTGrid.h) and then move the grid's vertices or tiles every frame, so the
// node's picture waves, ripples, twirls, flips or curls like a page.
//
// Every effect starts from the original vertices on each update, so a frame's
// result does not depend on the frames before it. An effect leaves its grid
// active when it ends (the last frame stays on screen) until a ZTStopGrid or
// the next effect; a ZTReuseGrid before the next effect lets it start from the
// present deformation instead of a flat grid.
//
// The effects on tiles are in ZTTiledGridActions.h. A grid size below 1 x 1,
// and a shaking range below 1, are refused (null): both would divide by zero;
// so is a grid size whose grid could not be made (see ZTGrid.h).
// Main thread only; the shaking effects share the C library's random generator.

#include <cstdint>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"

class ZTGridBase;
class ZTGrid3D;
class ZTNode;
class ZTTiledGrid3D;

// The creation every grid effect shares: the receiving class made with a
// duration and a grid size only (its own parameters stay zero); null for a
// grid below 1 x 1. actionWithSize is the older argument order.
#define ZT_GRID_FACTORY(Class)                                                    \
public:                                                                           \
    static Class* actionWithDuration(float duration, CGSize gridSize) {           \
        return ::ztCreate<Class>(ZT_INIT(initWithDuration, duration, gridSize));  \
    }                                                                             \
    static Class* actionWithSize(CGSize gridSize, float duration) {               \
        return actionWithDuration(duration, gridSize);                            \
    }

// Base of the grid effects: creates or reuses the target's grid at start.
class ZTGridAction : public ZTActionInterval {
    ZT_CLASS(ZTGridAction)
    ZT_GRID_FACTORY(ZTGridAction)

public:
    ZTGridAction() = default;
    using ZTActionInterval::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize);

    // The interval start, then: a target grid that may be reused (reuseGrid
    // above 0) is reused when it is active, of this size and of this kind, and
    // raises "GridBase" "Cannot reuse grid" otherwise; any other grid is set
    // inactive and replaced by a new active one. The target must be a node.
    void startWithTarget(ZTObject* target) override;
    // A new grid of the action's kind and size; raises "GridBase" here.
    virtual ZTGridBase* grid() const;
    // ZTReverseTime around a copy of the action.
    ZTActionInterval* reverse() const override;
    ZTGridAction* copy() const override;

    CGSize gridSize() const { return gridSize_; }
    void setGridSize(CGSize gridSize) { gridSize_ = gridSize; }

    // ---- Older names (forward to the operations above) ----
    bool initWithSize(CGSize gridSize, float duration);

protected:
    ~ZTGridAction() override = default;

    // Whether a grid of the action's kind can be made at this size.
    virtual bool acceptsGridSize(CGSize gridSize) const;

    // The target as a node (null when not running).
    ZTNode* targetNode() const;
    // A copy of the receiver's class made with duration and grid size only.
    template <class T>
    T* plainCopy() const {
        return ::ztCreate<T>(ZT_INIT(initWithDuration, duration_, gridSize_));
    }

    CGSize gridSize_{0, 0};
};

// Effects on a continuous mesh.
class ZTGrid3DAction : public ZTGridAction {
    ZT_CLASS(ZTGrid3DAction)
    ZT_GRID_FACTORY(ZTGrid3DAction)

public:
    ZTGrid3DAction() = default;
    ZTGridBase* grid() const override;
    // The target grid's vertices; all zero (getters) or nothing (setter)
    // when the target has no mesh.
    ztVertex3F vertex(CGPoint pos) const;
    ztVertex3F originalVertex(CGPoint pos) const;
    void setVertex(CGPoint pos, ztVertex3F vertex);

protected:
    ~ZTGrid3DAction() override = default;
    bool acceptsGridSize(CGSize gridSize) const override;
    ZTGrid3D* meshGrid() const;
};

// Effects on independent tiles (see ZTTiledGridActions.h).
class ZTTiledGrid3DAction : public ZTGridAction {
    ZT_CLASS(ZTTiledGrid3DAction)
    ZT_GRID_FACTORY(ZTTiledGrid3DAction)

public:
    ZTTiledGrid3DAction() = default;
    ZTGridBase* grid() const override;
    ztQuad3 tile(CGPoint pos) const;
    ztQuad3 originalTile(CGPoint pos) const;
    void setTile(CGPoint pos, const ztQuad3& coords);

protected:
    ~ZTTiledGrid3DAction() override = default;
    bool acceptsGridSize(CGSize gridSize) const override;
    ZTTiledGrid3D* tiledGrid() const;
};

// ---- Amplitude wrappers ----------------------------------------------------------------------

// Drives the amplitude rate of an effect over the wrapper's own duration,
// then updates the effect with the same t. An effect without an amplitude
// raises at the first update.
class ZTAccelDeccelAmplitude : public ZTActionInterval {
    ZT_CLASS(ZTAccelDeccelAmplitude)

public:
    ZTAccelDeccelAmplitude() = default;
    // Autoreleased; null without an effect.
    static ZTAccelDeccelAmplitude* actionWithAction(ZTAction* action, float duration);
    virtual bool initWithAction(ZTAction* action, float duration);

    // Starts itself, then the effect on the same target.
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    // The same wrapper class around the effect's reverse.
    ZTActionInterval* reverse() const override;
    ZTActionInterval* copy() const override;

    float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }
    ZTActionInterval* other() const { return other_.get(); }

    // The effect's amplitude rate at t: f = 2t folded back above 1, then f^rate.
    virtual float amplitudeRateAt(float t) const;

protected:
    ~ZTAccelDeccelAmplitude() override = default;

    // A new wrapper of the receiver's class around `action`.
    virtual ZTActionInterval* wrap(ZTActionInterval* action) const;

    float rate_ = 1.0f;
    Ref<ZTActionInterval> other_;
};

// t^rate.
class ZTAccelAmplitude : public ZTAccelDeccelAmplitude {
    ZT_CLASS(ZTAccelAmplitude)

public:
    ZTAccelAmplitude() = default;
    static ZTAccelAmplitude* actionWithAction(ZTAction* action, float duration);
    float amplitudeRateAt(float t) const override;

protected:
    ~ZTAccelAmplitude() override = default;
    ZTActionInterval* wrap(ZTActionInterval* action) const override;
};

// (1 - t)^rate.
class ZTDeccelAmplitude : public ZTAccelDeccelAmplitude {
    ZT_CLASS(ZTDeccelAmplitude)

public:
    ZTDeccelAmplitude() = default;
    static ZTDeccelAmplitude* actionWithAction(ZTAction* action, float duration);
    float amplitudeRateAt(float t) const override;

protected:
    ~ZTDeccelAmplitude() override = default;
    ZTActionInterval* wrap(ZTActionInterval* action) const override;
};

// ---- Stop and reuse -------------------------------------------------------------------------

// Sets the target's active grid inactive (the screen's projection comes back).
class ZTStopGrid : public ZTActionInstant {
    ZT_CLASS(ZTStopGrid)

public:
    ZTStopGrid() = default;
    static ZTStopGrid* action();
    void startWithTarget(ZTObject* target) override;
    ZTStopGrid* copy() const override;

protected:
    ~ZTStopGrid() override = default;
};

// Lets the next `times` effects on the target continue from the present mesh.
class ZTReuseGrid : public ZTActionInstant {
    ZT_CLASS(ZTReuseGrid)

public:
    ZTReuseGrid() = default;
    static ZTReuseGrid* actionWithTimes(std::int32_t times);
    bool initWithTimes(std::int32_t times);
    // Adds the times to an active grid's reuseGrid; nothing otherwise.
    void startWithTarget(ZTObject* target) override;
    ZTReuseGrid* copy() const override;

protected:
    ~ZTReuseGrid() override = default;

    std::int32_t times_ = 0;
};

// ---- Mesh effects ---------------------------------------------------------------------------

// Shared by the effects whose strength is an amplitude times a rate.
#define ZT_GRID_AMPLITUDE                                                      \
public:                                                                        \
    float amplitude() const { return amplitude_; }                             \
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }             \
    float amplitudeRate() const { return amplitudeRate_; }                     \
    void setAmplitudeRate(float rate) override { amplitudeRate_ = rate; }      \
    float getAmplitudeRate() const override { return amplitudeRate_; }         \
                                                                               \
protected:                                                                     \
    float amplitude_ = 0.0f;                                                   \
    float amplitudeRate_ = 1.0f;                                               \
                                                                               \
public:

// z += sin(t*pi*waves*2 + (x + y)*0.01) * amplitude.
class ZTWaves3D : public ZTGrid3DAction {
    ZT_CLASS(ZTWaves3D)
    ZT_GRID_FACTORY(ZTWaves3D)
    ZT_GRID_AMPLITUDE

    ZTWaves3D() = default;
    static ZTWaves3D* actionWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude);
    ZTWaves3D* copy() const override;
    void update(float t) override;

    static ZTWaves3D* actionWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration);
    bool initWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration);

protected:
    ~ZTWaves3D() override = default;
    std::uint32_t waves_ = 0;
};

// Turns the picture about its vertical axis (a 1 x 1 grid).
class ZTFlipX3D : public ZTGrid3DAction {
    ZT_CLASS(ZTFlipX3D)

public:
    ZTFlipX3D() = default;
    static ZTFlipX3D* actionWithDuration(float duration);
    using ZTGridAction::initWithDuration;
    bool initWithDuration(float duration) override;
    // Raises "FlipX3D" "Grid size must be (1,1)" for any other size.
    bool initWithSize(CGSize gridSize, float duration);
    ZTFlipX3D* copy() const override;
    void update(float t) override;

protected:
    ~ZTFlipX3D() override = default;
};

// The same about the horizontal axis.
class ZTFlipY3D : public ZTFlipX3D {
    ZT_CLASS(ZTFlipY3D)

public:
    ZTFlipY3D() = default;
    static ZTFlipY3D* actionWithDuration(float duration);
    ZTFlipY3D* copy() const override;
    void update(float t) override;

protected:
    ~ZTFlipY3D() override = default;
};

// A lens over the picture; computed once per position (t is ignored) and
// once more at every start, which gives it a fresh grid.
class ZTLens3D : public ZTGrid3DAction {
    ZT_CLASS(ZTLens3D)
    ZT_GRID_FACTORY(ZTLens3D)

public:
    ZTLens3D() = default;
    static ZTLens3D* actionWithDuration(float duration, CGSize gridSize, CGPoint position, float radius);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, CGPoint position, float radius);
    ZTLens3D* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

    float lensEffect() const { return lensEffect_; }
    void setLensEffect(float lensEffect) { lensEffect_ = lensEffect; }
    CGPoint position() const { return position_; }
    // Marks the lens for a new computation when the point differs.
    void setPosition(CGPoint position);
    bool isDirty() const { return dirty_; }

    static ZTLens3D* actionWithPosition(CGPoint position, float radius, CGSize gridSize, float duration);
    bool initWithPosition(CGPoint position, float radius, CGSize gridSize, float duration);

protected:
    ~ZTLens3D() override = default;

    CGPoint position_{0, 0};
    float radius_ = 0.0f;
    float lensEffect_ = 0.7f;
    bool dirty_ = false;
};

// Rings spreading from a point, fading towards the radius.
class ZTRipple3D : public ZTGrid3DAction {
    ZT_CLASS(ZTRipple3D)
    ZT_GRID_FACTORY(ZTRipple3D)
    ZT_GRID_AMPLITUDE

    ZTRipple3D() = default;
    static ZTRipple3D* actionWithDuration(float duration, CGSize gridSize, CGPoint position, float radius,
                                          std::int32_t waves, float amplitude);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, CGPoint position, float radius,
                                  std::int32_t waves, float amplitude);
    ZTRipple3D* copy() const override;
    void update(float t) override;

    CGPoint position() const { return position_; }
    void setPosition(CGPoint position) { position_ = position; }

    static ZTRipple3D* actionWithPosition(CGPoint position, float radius, std::int32_t waves, float amplitude,
                                          CGSize gridSize, float duration);
    bool initWithPosition(CGPoint position, float radius, std::int32_t waves, float amplitude, CGSize gridSize,
                          float duration);

protected:
    ~ZTRipple3D() override = default;

    CGPoint position_{0, 0};
    float radius_ = 0.0f;
    std::uint32_t waves_ = 0;
};

// Every vertex moved by a random whole offset in [-range, range).
class ZTShaky3D : public ZTGrid3DAction {
    ZT_CLASS(ZTShaky3D)
    ZT_GRID_FACTORY(ZTShaky3D)

public:
    ZTShaky3D() = default;
    // Null for a range below 1.
    static ZTShaky3D* actionWithDuration(float duration, CGSize gridSize, std::int32_t range, bool shakeZ);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, std::int32_t range, bool shakeZ);
    ZTShaky3D* copy() const override;
    void update(float t) override;

    static ZTShaky3D* actionWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration);
    bool initWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration);

protected:
    ~ZTShaky3D() override = default;

    std::int32_t randrange_ = 0;
    bool shakeZ_ = false;
};

// The inner vertices sway; the border stays.
class ZTLiquid : public ZTGrid3DAction {
    ZT_CLASS(ZTLiquid)
    ZT_GRID_FACTORY(ZTLiquid)
    ZT_GRID_AMPLITUDE

    ZTLiquid() = default;
    static ZTLiquid* actionWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude);
    ZTLiquid* copy() const override;
    void update(float t) override;

    static ZTLiquid* actionWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration);
    bool initWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration);

protected:
    ~ZTLiquid() override = default;
    std::uint32_t waves_ = 0;
};

// Waves across (vertical) and along (horizontal) the picture.
class ZTWaves : public ZTGrid3DAction {
    ZT_CLASS(ZTWaves)
    ZT_GRID_FACTORY(ZTWaves)
    ZT_GRID_AMPLITUDE

    ZTWaves() = default;
    static ZTWaves* actionWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude,
                                       bool horizontal, bool vertical);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude,
                                  bool horizontal, bool vertical);
    ZTWaves* copy() const override;
    void update(float t) override;

    static ZTWaves* actionWithWaves(std::uint32_t waves, float amplitude, bool horizontal, bool vertical,
                                    CGSize gridSize, float duration);
    bool initWithWaves(std::uint32_t waves, float amplitude, bool horizontal, bool vertical, CGSize gridSize,
                       float duration);

protected:
    ~ZTWaves() override = default;

    std::uint32_t waves_ = 0;
    bool vertical_ = false;
    bool horizontal_ = false;
};

// Turns the picture about a point, more towards the grid's border.
class ZTTwirl : public ZTGrid3DAction {
    ZT_CLASS(ZTTwirl)
    ZT_GRID_FACTORY(ZTTwirl)
    ZT_GRID_AMPLITUDE

    ZTTwirl() = default;
    static ZTTwirl* actionWithDuration(float duration, CGSize gridSize, CGPoint position, std::uint32_t twirls,
                                       float amplitude);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, CGPoint position, std::uint32_t twirls,
                                  float amplitude);
    ZTTwirl* copy() const override;
    void update(float t) override;

    CGPoint position() const { return position_; }
    void setPosition(CGPoint position) { position_ = position; }

    static ZTTwirl* actionWithPosition(CGPoint position, std::uint32_t twirls, float amplitude, CGSize gridSize,
                                       float duration);
    bool initWithPosition(CGPoint position, std::uint32_t twirls, float amplitude, CGSize gridSize, float duration);

protected:
    ~ZTTwirl() override = default;

    CGPoint position_{0, 0};
    std::uint32_t twirls_ = 0;
};

// The page curls from the right edge around a cone. At t = 1 the cone is
// flat: every vertex lies on the left edge (x = 0), the page turned away.
class ZTPageTurn3D : public ZTGrid3DAction {
    ZT_CLASS(ZTPageTurn3D)
    ZT_GRID_FACTORY(ZTPageTurn3D)

public:
    ZTPageTurn3D() = default;
    ZTPageTurn3D* copy() const override;
    void update(float t) override;

protected:
    ~ZTPageTurn3D() override = default;
};
