/*
 * Effects that bend a node's grid while they run. Starting one puts a new grid on the target node
 * or, if reuse was asked for, freezes the present mesh as the new starting shape. Updates read
 * original vertices, work out new places and write the current ones, so errors do not build up
 * from frame to frame. The accessors find the grid through the target at each call; without a grid
 * of the right kind, reads give zeros and writes are dropped. Wrappers vary another effect's
 * amplitude over time, and instant actions stop a grid or ask for its reuse.
 */
#include "engine/render/effects/ZTGridActions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/base/ZTException.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/effects/ZTGrid.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

bool validGridSize(CGSize gridSize) { return gridSize.width >= 1 && gridSize.height >= 1; }

// Every vertex (i, j), i over 0..columns outside, j over 0..rows inside.
template <class F>
void forEachVertex(CGSize gridSize, F&& f) {
    const auto cols = static_cast<int>(gridSize.width);
    const auto rows = static_cast<int>(gridSize.height);
    // Both bounds are inclusive, because 15 x 10 cells have 16 x 11 = 176 vertices.
    for (int i = 0; i <= cols; ++i)
        for (int j = 0; j <= rows; ++j) f(CGPointMake(float(i), float(j)), i, j);
}

}  // namespace

// ---- Grid action ----------------------------------------------------------------------------

bool ZTGridAction::initWithDuration(float duration, CGSize gridSize) {
    // A grid that cannot be made would leave every update looping over nothing.
    if (!acceptsGridSize(gridSize)) return false;
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    gridSize_ = gridSize;
    return true;
}

bool ZTGridAction::initWithSize(CGSize gridSize, float duration) { return initWithDuration(duration, gridSize); }

// The basic rule only. The mesh and tile bases answer with their grid class's own limit, so an
// action is refused for the same sizes as the grid it would make.
bool ZTGridAction::acceptsGridSize(CGSize gridSize) const { return validGridSize(gridSize); }

// Casting a null target gives null, which the accessors of the mesh and tile bases rely on.
ZTNode* ZTGridAction::targetNode() const { return dynamic_cast<ZTNode*>(target_); }

void ZTGridAction::startWithTarget(ZTObject* target) {
    auto* node = dynamic_cast<ZTNode*>(target);
    // Tested before the base class starts, so a wrong target leaves the action unstarted.
    if (!node) throw ZTException(ZTInvalidArgumentException, "a grid effect runs on a node: run it on a scene or layer");
    ZTActionInterval::startWithTarget(target);

    // Made even when the old grid will be kept, since its type shows which kind this action needs;
    // in that case it is dropped on return.
    Ref<ZTGridBase> newGrid = grid();
    auto* old = dynamic_cast<ZTGridBase*>(node->grid());
    if (old && old->reuseGrid() > 0) {
        // The old grid must be of the new grid's kind (or a subclass of it).
        bool kindOf = false;
        if (dynamic_cast<ZTTiledGrid3D*>(newGrid.get()))
            kindOf = dynamic_cast<ZTTiledGrid3D*>(old) != nullptr;
        else if (dynamic_cast<ZTGrid3D*>(newGrid.get()))
            kindOf = dynamic_cast<ZTGrid3D*>(old) != nullptr;
        // The old mesh is kept only if it is active and has exactly this action's size, because
        // updates address vertices by gridSize_. Failing any of these tests throws; there is no
        // fall back to the new grid.
        if (old->active() && old->gridSize().width == gridSize_.width && old->gridSize().height == gridSize_.height &&
            kindOf) {
            // Uses up one reuse and makes the bent mesh the original. With a count of 1 it falls
            // to 0, so the effect after this one gets a fresh, flat grid.
            old->reuse();
            return;
        }
        throw ZTException("GridBase", "Cannot reuse grid");
    }
    // Switching the old grid off puts the director's projection back before the new grid takes its
    // place.
    if (old && old->active()) old->setActive(false);
    node->setGrid(newGrid.get());
    if (newGrid) newGrid->setActive(true);
}

ZTGridBase* ZTGridAction::grid() const { throw ZTException("GridBase", "Abstract class needs implementation"); }

// Wraps a copy, so that playing the effect backwards does not disturb this action.
ZTActionInterval* ZTGridAction::reverse() const { return ZTReverseTime::actionWithAction(copy()); }

ZTGridAction* ZTGridAction::copy() const { return plainCopy<ZTGridAction>(); }

// ---- Mesh and tile bases --------------------------------------------------------------------

ZTGridBase* ZTGrid3DAction::grid() const { return ZTGrid3D::gridWithSize(gridSize_); }

bool ZTGrid3DAction::acceptsGridSize(CGSize gridSize) const { return ZTGrid3D::fitsGridSize(gridSize); }

// The target's grid can be replaced while this action lives, so the pointer is looked up on each
// use and not stored. A tiled grid fails the cast and gives null.
ZTGrid3D* ZTGrid3DAction::meshGrid() const {
    ZTNode* node = targetNode();
    return node ? dynamic_cast<ZTGrid3D*>(node->grid()) : nullptr;
}

ztVertex3F ZTGrid3DAction::vertex(CGPoint pos) const {
    ZTGrid3D* g = meshGrid();
    return g ? g->vertex(pos) : ztVertex3F{0, 0, 0};
}

ztVertex3F ZTGrid3DAction::originalVertex(CGPoint pos) const {
    ZTGrid3D* g = meshGrid();
    return g ? g->originalVertex(pos) : ztVertex3F{0, 0, 0};
}

void ZTGrid3DAction::setVertex(CGPoint pos, ztVertex3F vertex) {
    if (ZTGrid3D* g = meshGrid()) g->setVertex(pos, vertex);
}

ZTGridBase* ZTTiledGrid3DAction::grid() const { return ZTTiledGrid3D::gridWithSize(gridSize_); }

bool ZTTiledGrid3DAction::acceptsGridSize(CGSize gridSize) const { return ZTTiledGrid3D::fitsGridSize(gridSize); }

ZTTiledGrid3D* ZTTiledGrid3DAction::tiledGrid() const {
    ZTNode* node = targetNode();
    return node ? dynamic_cast<ZTTiledGrid3D*>(node->grid()) : nullptr;
}

ztQuad3 ZTTiledGrid3DAction::tile(CGPoint pos) const {
    ZTTiledGrid3D* g = tiledGrid();
    return g ? g->tile(pos) : ztQuad3{};
}

ztQuad3 ZTTiledGrid3DAction::originalTile(CGPoint pos) const {
    ZTTiledGrid3D* g = tiledGrid();
    return g ? g->originalTile(pos) : ztQuad3{};
}

void ZTTiledGrid3DAction::setTile(CGPoint pos, const ztQuad3& coords) {
    if (ZTTiledGrid3D* g = tiledGrid()) g->setTile(pos, coords);
}

// ---- Amplitude wrappers ---------------------------------------------------------------------

namespace {

template <class W>
W* makeWrapper(ZTAction* action, float duration) {
    return ztCreate<W>(ZT_INIT(initWithAction, action, duration));
}

}  // namespace

ZTAccelDeccelAmplitude* ZTAccelDeccelAmplitude::actionWithAction(ZTAction* action, float duration) {
    return makeWrapper<ZTAccelDeccelAmplitude>(action, duration);
}
ZTAccelAmplitude* ZTAccelAmplitude::actionWithAction(ZTAction* action, float duration) {
    return makeWrapper<ZTAccelAmplitude>(action, duration);
}
ZTDeccelAmplitude* ZTDeccelAmplitude::actionWithAction(ZTAction* action, float duration) {
    return makeWrapper<ZTDeccelAmplitude>(action, duration);
}

bool ZTAccelDeccelAmplitude::initWithAction(ZTAction* action, float duration) {
    // Null, or an action that is not an interval, fails the cast and is refused.
    auto* effect = dynamic_cast<ZTActionInterval*>(action);
    if (!effect || !ZTActionInterval::initWithDuration(duration)) return false;
    rate_ = 1.0f;
    other_ = effect;
    return true;
}

void ZTAccelDeccelAmplitude::startWithTarget(ZTObject* target) {
    ZTActionInterval::startWithTarget(target);
    // The wrapped effect needs its own start, because that is where it puts its grid on the node.
    other_->startWithTarget(target);
}

float ZTAccelDeccelAmplitude::amplitudeRateAt(float t) const {
    // A triangle: t = 0.25 gives 0.5, t = 0.5 gives 1, and t = 0.75 gives 2 - 1.5 = 0.5. The power
    // then bends the slopes: a rate of 2 turns 0.5 into 0.25.
    float f = t * 2;
    if (f > 1) f = 2 - f;
    return std::pow(f, rate_);
}
// For a positive rate this climbs from 0 to 1; with a rate of 2, t = 0.5 gives 0.25.
float ZTAccelAmplitude::amplitudeRateAt(float t) const { return std::pow(t, rate_); }
// The mirror image, falling from 1 to 0: with a rate of 2, t = 0.25 gives 0.75 squared = 0.5625.
float ZTDeccelAmplitude::amplitudeRateAt(float t) const { return std::pow(1 - t, rate_); }

void ZTAccelDeccelAmplitude::update(float t) {
    // The rate must be set before the update, which multiplies it into the amplitude. The wrapped
    // effect is driven with this action's t, so its own duration has no influence on the speed.
    other_->setAmplitudeRate(amplitudeRateAt(t));
    other_->update(t);
}

// reverse and copy are written once and call this to get a wrapper of the right class; a new
// variant needs its own wrap, or its copies would turn into this class.
ZTActionInterval* ZTAccelDeccelAmplitude::wrap(ZTActionInterval* action) const {
    return makeWrapper<ZTAccelDeccelAmplitude>(action, duration_);
}
ZTActionInterval* ZTAccelAmplitude::wrap(ZTActionInterval* action) const {
    return makeWrapper<ZTAccelAmplitude>(action, duration_);
}
ZTActionInterval* ZTDeccelAmplitude::wrap(ZTActionInterval* action) const {
    return makeWrapper<ZTDeccelAmplitude>(action, duration_);
}

// Only the wrapped effect is reversed. The amplitude curve keeps its direction, so a wrapper that
// grows towards the end still does.
ZTActionInterval* ZTAccelDeccelAmplitude::reverse() const { return wrap(other_->reverse()); }

ZTActionInterval* ZTAccelDeccelAmplitude::copy() const {
    ZTActionInterval* copied = wrap(other_->copy());
    // initWithAction sets the rate to 1, so the copy has to be given this one's.
    if (auto* w = dynamic_cast<ZTAccelDeccelAmplitude*>(copied)) w->setRate(rate_);
    return copied;
}

// ---- Stop and reuse -------------------------------------------------------------------------

ZTStopGrid* ZTStopGrid::action() { return ztCreate<ZTStopGrid>(ZT_INIT(init)); }
ZTStopGrid* ZTStopGrid::copy() const { return action(); }

void ZTStopGrid::startWithTarget(ZTObject* target) {
    ZTActionInstant::startWithTarget(target);
    auto* node = dynamic_cast<ZTNode*>(target);
    auto* grid = node ? dynamic_cast<ZTGridBase*>(node->grid()) : nullptr;
    // The grid stays on the node, switched off, with its reuse count unchanged. A count still
    // above 0 makes the next grid effect throw, as an inactive grid cannot be reused.
    if (grid && grid->active()) grid->setActive(false);
}

ZTReuseGrid* ZTReuseGrid::actionWithTimes(std::int32_t times) {
    return ztCreate<ZTReuseGrid>(ZT_INIT(initWithTimes, times));
}

bool ZTReuseGrid::initWithTimes(std::int32_t times) {
    if (!ZTActionInstant::init()) return false;
    times_ = times;
    return true;
}

ZTReuseGrid* ZTReuseGrid::copy() const { return actionWithTimes(times_); }

void ZTReuseGrid::startWithTarget(ZTObject* target) {
    ZTActionInstant::startWithTarget(target);
    auto* node = dynamic_cast<ZTNode*>(target);
    auto* grid = node ? dynamic_cast<ZTGridBase*>(node->grid()) : nullptr;
    // Counts add up: 1 and then 2 let the next three effects keep the mesh. This has to run while
    // the earlier effect's grid is still active, as otherwise nothing is recorded.
    if (grid && grid->active()) grid->setReuseGrid(grid->reuseGrid() + times_);
}

// ---- Waves 3D -------------------------------------------------------------------------------

ZTWaves3D* ZTWaves3D::actionWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude) {
    return ztCreate<ZTWaves3D>(ZT_INIT(initWithDuration, duration, gridSize, waves, amplitude));
}

bool ZTWaves3D::initWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude) {
    if (!ZTGridAction::initWithDuration(duration, gridSize)) return false;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    return true;
}

// The copy starts with an amplitude rate of 1, whatever a wrapper has set on this one.
ZTWaves3D* ZTWaves3D::copy() const { return actionWithDuration(duration_, gridSize_, waves_, amplitude_); }

void ZTWaves3D::update(float t) {
    const float amp = amplitude_ * amplitudeRate_;
    forEachVertex(gridSize_, [&](CGPoint pos, int, int) {
        ztVertex3F v = originalVertex(pos);
        // The time term makes waves_ full cycles over the run. The position term delays the phase
        // by 0.01 per unit of x + y, so crests lie along diagonals about 628 units apart (2 pi /
        // 0.01), and the mesh is already wavy at t = 0.
        v.z += std::sin(t * kPi * float(waves_) * 2 + (v.y + v.x) * 0.01f) * amp;
        setVertex(pos, v);
    });
}

// ---- Flips ----------------------------------------------------------------------------------

ZTFlipX3D* ZTFlipX3D::actionWithDuration(float duration) {
    return ztCreate<ZTFlipX3D>(ZT_INIT(initWithDuration, duration));
}
ZTFlipY3D* ZTFlipY3D::actionWithDuration(float duration) {
    return ztCreate<ZTFlipY3D>(ZT_INIT(initWithDuration, duration));
}

bool ZTFlipX3D::initWithDuration(float duration) { return ZTGridAction::initWithDuration(duration, CGSizeMake(1, 1)); }

bool ZTFlipX3D::initWithSize(CGSize gridSize, float duration) {
    // The update addresses the four corners (0, 0) to (1, 1) directly, so another size is raised
    // as an error and not answered with false.
    if (gridSize.width != 1 || gridSize.height != 1) throw ZTException("FlipX3D", "Grid size must be (1,1)");
    return ZTGridAction::initWithDuration(duration, gridSize);
}

ZTFlipX3D* ZTFlipX3D::copy() const {
    return ztCreate<ZTFlipX3D>(ZT_INIT(initWithSize, gridSize_, duration_));
}
ZTFlipY3D* ZTFlipY3D::copy() const {
    return ztCreate<ZTFlipY3D>(ZT_INIT(initWithSize, gridSize_, duration_));
}

void ZTFlipX3D::update(float t) {
    const float mz = std::sin(t * kPi);
    const float mx = std::cos(t * kHalfPi);
    const float x0 = originalVertex(CGPointMake(1, 1)).x;
    const float x1 = originalVertex(CGPointMake(0, 0)).x;
    const float x = std::max(x0, x1);
    // On a mesh reused after a flip, grid column 1 is the one at x = 0, so the two columns swap
    // roles.
    const float left = x0 > x1 ? 0.0f : 1.0f;
    const float right = x0 > x1 ? 1.0f : 0.0f;
    const float dx = x - x * mx;
    const float dz = std::fabs(std::floor(x * mz * 0.25f));

    for (float row : {0.0f, 1.0f}) {
        ztVertex3F v = originalVertex(CGPointMake(left, row));
        // The left edge starts from x = 0, so its shift can be assigned; the right edge has to
        // subtract it.
        v.x = dx;
        v.z += dz;
        setVertex(CGPointMake(left, row), v);
    }
    for (float row : {0.0f, 1.0f}) {
        ztVertex3F v = originalVertex(CGPointMake(right, row));
        v.x -= dx;
        v.z -= dz;
        setVertex(CGPointMake(right, row), v);
    }
}

// The same turn with rows in place of columns. With a height of 320, t = 0.5 gives dy = 320 -
// 226.3 = 93.7 and dz = 80, so the bottom edge rises to 93.7 while the top edge comes down to
// 226.3.
void ZTFlipY3D::update(float t) {
    const float mz = std::sin(t * kPi);
    const float my = std::cos(t * kHalfPi);
    const float y0 = originalVertex(CGPointMake(1, 1)).y;
    const float y1 = originalVertex(CGPointMake(0, 0)).y;
    const float y = std::max(y0, y1);
    // As with the columns above, a reused flipped mesh has grid row 1 at the bottom.
    const float bottom = y0 > y1 ? 0.0f : 1.0f;
    const float top = y0 > y1 ? 1.0f : 0.0f;
    const float dy = y - y * my;
    const float dz = std::fabs(std::floor(y * mz * 0.25f));

    for (float col : {0.0f, 1.0f}) {
        ztVertex3F v = originalVertex(CGPointMake(col, bottom));
        v.y = dy;
        v.z += dz;
        setVertex(CGPointMake(col, bottom), v);
    }
    for (float col : {0.0f, 1.0f}) {
        ztVertex3F v = originalVertex(CGPointMake(col, top));
        v.y -= dy;
        v.z -= dz;
        setVertex(CGPointMake(col, top), v);
    }
}

// ---- Lens -----------------------------------------------------------------------------------

ZTLens3D* ZTLens3D::actionWithDuration(float duration, CGSize gridSize, CGPoint position, float radius) {
    return ztCreate<ZTLens3D>(ZT_INIT(initWithDuration, duration, gridSize, position, radius));
}

bool ZTLens3D::initWithDuration(float duration, CGSize gridSize, CGPoint position, float radius) {
    if (!ZTGridAction::initWithDuration(duration, gridSize)) return false;
    // Gives setPosition a defined value to compare with.
    position_ = CGPointMake(-1, -1);
    setPosition(position);
    radius_ = radius;
    lensEffect_ = 0.7f;
    dirty_ = true;
    return true;
}

ZTLens3D* ZTLens3D::copy() const { return actionWithDuration(duration_, gridSize_, position_, radius_); }

void ZTLens3D::setPosition(CGPoint position) {
    if (position.x != position_.x || position.y != position_.y) {
        position_ = position;
        dirty_ = true;
    }
}

void ZTLens3D::startWithTarget(ZTObject* target) {
    ZTGrid3DAction::startWithTarget(target);
    // A new start gives a flat grid (or a reused one): the lens must be laid on it.
    dirty_ = true;
}

void ZTLens3D::update(float) {
    // The lens does not depend on time, so the mesh is computed once after a start or a change of
    // position and then keeps its shape.
    if (!dirty_) return;
    forEachVertex(gridSize_, [&](CGPoint pos, int, int) {
        ztVertex3F v = originalVertex(pos);
        const CGPoint vect = pointSub(position_, CGPointMake(v.x, v.y));
        const float r = pointLength(vect);
        if (r < radius_) {
            float p = (radius_ - r) / radius_;
            // The logarithm of 0 is minus infinity, so p is kept above it.
            if (p == 0.0f) p = 0.001f;
            // This is p to the power lensEffect_, times the radius. With a radius of 100, a vertex
            // 50 away and an effect of 0.7, p = 0.5 gives about 0.616, so newR is 61.6 and z rises
            // by 61.6 * 0.7 = 43.1.
            const float newR = std::exp(std::log(p) * lensEffect_) * radius_;
            // A vertex exactly at the centre has no direction to normalise, so it keeps its
            // height.
            if (r > 0) v.z += pointLength(pointMult(pointNormalize(vect), newR)) * lensEffect_;
        }
        setVertex(pos, v);
    });
    dirty_ = false;
}

// ---- Ripple ---------------------------------------------------------------------------------

ZTRipple3D* ZTRipple3D::actionWithDuration(float duration, CGSize gridSize, CGPoint position, float radius,
                                           std::int32_t waves, float amplitude) {
    return ztCreate<ZTRipple3D>(ZT_INIT(initWithDuration, duration, gridSize, position, radius, waves, amplitude));
}

bool ZTRipple3D::initWithDuration(float duration, CGSize gridSize, CGPoint position, float radius,
                                  std::int32_t waves, float amplitude) {
    if (!ZTGridAction::initWithDuration(duration, gridSize)) return false;
    position_ = position;
    radius_ = radius;
    waves_ = static_cast<std::uint32_t>(waves);
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    return true;
}

ZTRipple3D* ZTRipple3D::copy() const {
    return actionWithDuration(duration_, gridSize_, position_, radius_, static_cast<std::int32_t>(waves_), amplitude_);
}

void ZTRipple3D::update(float t) {
    const float amp = amplitude_ * amplitudeRate_;
    forEachVertex(gridSize_, [&](CGPoint pos, int, int) {
        ztVertex3F v = originalVertex(pos);
        const float r = pointLength(pointSub(position_, CGPointMake(v.x, v.y)));
        // With a radius of 0 no vertex passes this test, so the division below is not reached.
        if (r < radius_) {
            // d is the depth inside the rim, and its squared share fades the wave: 1 at the
            // centre, 0.25 halfway out and near 0 at the rim, so the disc joins the still mesh
            // without a step. Since d shrinks with distance, the crests travel outwards.
            const float d = radius_ - r;
            const float rate = std::pow(d / radius_, 2.0f);
            v.z += std::sin(t * kPi * float(waves_) * 2 + d * 0.1f) * amp * rate;
        }
        setVertex(pos, v);
    });
}

// ---- Shaky ----------------------------------------------------------------------------------

ZTShaky3D* ZTShaky3D::actionWithDuration(float duration, CGSize gridSize, std::int32_t range, bool shakeZ) {
    return ztCreate<ZTShaky3D>(ZT_INIT(initWithDuration, duration, gridSize, range, shakeZ));
}

bool ZTShaky3D::initWithDuration(float duration, CGSize gridSize, std::int32_t range, bool shakeZ) {
    // The offset is a remainder by 2 * range.
    if (range < 1) return false;
    if (!ZTGridAction::initWithDuration(duration, gridSize)) return false;
    randrange_ = range;
    shakeZ_ = shakeZ;
    return true;
}

ZTShaky3D* ZTShaky3D::copy() const { return actionWithDuration(duration_, gridSize_, randrange_, shakeZ_); }

void ZTShaky3D::update(float) {
    // A shaky effect made without a range (the plain factory) stays still.
    if (randrange_ < 1) return;
    // Twice the range is taken in 64 bits: it overflows an int for ranges above 2^30.
    const std::int64_t range = randrange_;
    // A range of 5 gives remainders 0 to 9 and so offsets from -5 to 4; the upper end is not
    // reached.
    auto shake = [range] { return float((std::int64_t(std::rand()) % (range * 2)) - range); };
    forEachVertex(gridSize_, [&](CGPoint pos, int, int) {
        // Each frame shakes the original place, so the vertices jitter around it and do not drift
        // away.
        ztVertex3F v = originalVertex(pos);
        v.x += shake();
        v.y += shake();
        if (shakeZ_) v.z += shake();
        setVertex(pos, v);
    });
}

// ---- Liquid ---------------------------------------------------------------------------------

ZTLiquid* ZTLiquid::actionWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude) {
    return ztCreate<ZTLiquid>(ZT_INIT(initWithDuration, duration, gridSize, waves, amplitude));
}

bool ZTLiquid::initWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude) {
    if (!ZTGridAction::initWithDuration(duration, gridSize)) return false;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    return true;
}

ZTLiquid* ZTLiquid::copy() const { return actionWithDuration(duration_, gridSize_, waves_, amplitude_); }

void ZTLiquid::update(float t) {
    const float amp = amplitude_ * amplitudeRate_;
    const auto cols = static_cast<int>(gridSize_.width);
    const auto rows = static_cast<int>(gridSize_.height);
    // The outermost vertices are left out, so the picture's edge stays on its border. A 15 x 10
    // grid moves 14 x 9 = 126 of its 176 vertices; a grid with one column or one row moves none.
    for (int i = 1; i < cols; ++i) {
        for (int j = 1; j < rows; ++j) {
            const CGPoint pos = CGPointMake(float(i), float(j));
            ztVertex3F v = originalVertex(pos);
            // Each axis takes its phase from its own coordinate, so the mesh is stretched and
            // squeezed along the axes and its grid lines stay straight.
            v.x += std::sin(t * kPi * float(waves_) * 2 + v.x * 0.01f) * amp;
            v.y += std::sin(t * kPi * float(waves_) * 2 + v.y * 0.01f) * amp;
            setVertex(pos, v);
        }
    }
}

// ---- Waves ----------------------------------------------------------------------------------

ZTWaves* ZTWaves::actionWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude,
                                     bool horizontal, bool vertical) {
    return ztCreate<ZTWaves>(ZT_INIT(initWithDuration, duration, gridSize, waves, amplitude, horizontal, vertical));
}

bool ZTWaves::initWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude,
                               bool horizontal, bool vertical) {
    if (!ZTGridAction::initWithDuration(duration, gridSize)) return false;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    horizontal_ = horizontal;
    vertical_ = vertical;
    return true;
}

ZTWaves* ZTWaves::copy() const {
    return actionWithDuration(duration_, gridSize_, waves_, amplitude_, horizontal_, vertical_);
}

void ZTWaves::update(float t) {
    const float amp = amplitude_ * amplitudeRate_;
    forEachVertex(gridSize_, [&](CGPoint pos, int, int) {
        ztVertex3F v = originalVertex(pos);
        // Shifts x by a wave that runs along y. With both flags set, the next line reads the x
        // already moved here, so swapping the two lines would change the shape.
        if (vertical_) v.x += std::sin(t * kPi * float(waves_) * 2 + v.y * 0.01f) * amp;
        if (horizontal_) v.y += std::sin(t * kPi * float(waves_) * 2 + v.x * 0.01f) * amp;
        setVertex(pos, v);
    });
}

// ---- Twirl ----------------------------------------------------------------------------------

ZTTwirl* ZTTwirl::actionWithDuration(float duration, CGSize gridSize, CGPoint position, std::uint32_t twirls,
                                     float amplitude) {
    return ztCreate<ZTTwirl>(ZT_INIT(initWithDuration, duration, gridSize, position, twirls, amplitude));
}

bool ZTTwirl::initWithDuration(float duration, CGSize gridSize, CGPoint position, std::uint32_t twirls,
                               float amplitude) {
    if (!ZTGridAction::initWithDuration(duration, gridSize)) return false;
    position_ = position;
    twirls_ = twirls;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    return true;
}

ZTTwirl* ZTTwirl::copy() const { return actionWithDuration(duration_, gridSize_, position_, twirls_, amplitude_); }

void ZTTwirl::update(float t) {
    const CGPoint c = position_;
    forEachVertex(gridSize_, [&](CGPoint pos, int i, int j) {
        ztVertex3F v = originalVertex(pos);
        // Measured in cells from the middle of the grid, whereas the turn below is around
        // position_. The middle turns least, and the angle grows towards the corners.
        const CGPoint avg = CGPointMake(float(i) - gridSize_.width * 0.5f, float(j) - gridSize_.height * 0.5f);
        const float r = pointLength(avg);
        const float amp = 0.1f * amplitude_ * amplitudeRate_;
        // cos(pi / 2 + u) equals -sin(u), so the angle starts at 0 and swings both ways. With one
        // twirl, amplitude 1 and r = 5, t = 0.25 gives -0.5 radians, t = 0.5 is back at about 0,
        // and t = 0.75 gives 0.5.
        const float a = r * std::cos(kPi / 2.0f + t * kPi * float(twirls_) * 2) * amp;
        const float dx = v.x - c.x;
        const float dy = v.y - c.y;
        // Plain rotation around c. dx and dy are taken beforehand, so changing v.x here does not
        // disturb v.y.
        v.x = c.x + std::sin(a) * dy + std::cos(a) * dx;
        v.y = c.y + std::cos(a) * dy - std::sin(a) * dx;
        setVertex(pos, v);
    });
}

// ---- Page turn ------------------------------------------------------------------------------

ZTPageTurn3D* ZTPageTurn3D::copy() const { return plainCopy<ZTPageTurn3D>(); }

// Wraps the page around a cone whose tip lies at (0, ay), below the page. At t = 0 sinTheta is 1
// and beta equals alpha, so x and y come out where they were and only z is raised to 0.5. As theta
// shrinks the cone narrows and the page curls over towards x = 0.
void ZTPageTurn3D::update(float t) {
    // The tip stays at -100 for the first quarter and then drops ever faster: t = 0.5 gives 0.0625
    // * 500 = 31.25 and so ay = -131.25, and t = 1 gives -381.25.
    const float tt = std::max(0.0f, t - 0.25f);
    const float deltaAy = tt * tt * 500;
    const float ay = -100 - deltaAy;
    // The square root makes the page lift early: theta is already halved, to pi / 4, at t = 0.25.
    const float theta = kHalfPi - std::sqrt(t) * kHalfPi;
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::cos(theta);

    forEachVertex(gridSize_, [&](CGPoint pos, int, int) {
        ztVertex3F v = originalVertex(pos);
        // Distance from the tip, which wrapping does not change. On a flat mesh it is at least
        // 100, since y starts at 0 and ay is -100 or less, so the division by R holds.
        const float R = std::sqrt(v.x * v.x + (v.y - ay) * (v.y - ay));
        if (sinTheta == 0.0f) {
            // t = 1: the cone has closed (beta = alpha / 0). Its limit: x = 0,
            // the curl (1 - cos beta) * sin theta gone, z at its floor.
            setVertex(pos, ztVertex3F{0.0f, R + ay, 0.5f});
            return;
        }
        // Radius of the cone's circle at that distance. The arc R * alpha on the flat page equals
        // r * beta on the cone, which is where beta comes from.
        const float r = R * sinTheta;
        const float alpha = std::asin(v.x / R);
        const float beta = alpha / sinTheta;
        const float cosBeta = std::cos(beta);

        // Past half a turn the sine goes negative and would carry the page beyond x = 0, so x is
        // held there.
        v.x = double(beta) <= 3.141592653589793 ? r * std::sin(beta) : 0.0f;
        v.y = R + ay - r * (1 - cosBeta) * sinTheta;
        // The curl's height is scaled down to about a seventh, and the floor of 0.5 keeps the page
        // above z = 0.
        v.z = std::max(0.5f, r * (1 - cosBeta) * cosTheta * 0.14285715f);
        setVertex(pos, v);
    });
}
