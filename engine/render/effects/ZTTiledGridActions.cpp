/*
 * Each effect here rebuilds tile quads from their originals: a method fetches originalTile,
 * changes that copy and writes it back with setTile, so displacement does not build up from one
 * update to the next. The factories create an action and run its initWithDuration, which stores
 * the parameters; startWithTarget then prepares the state of one run, such as the shuffled order
 * or the window size. After that, update turns the progress t into tile positions. The shakes and
 * the shuffles draw from the one generator behind rand, so the order of their draws decides the
 * result.
 */
#include "engine/render/effects/ZTTiledGridActions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/effects/ZTGrid.h"

namespace {

constexpr float kTilePi = 3.1415927f;

// Every tile (i, j), i over the columns outside, j over the rows inside.
template <class F>
void forEachTile(CGSize gridSize, F&& f) {
    // A fractional grid size is cut to whole cells, and a size below one in either direction
    // visits nothing. Rows run fastest, so tiles come in the order i * rows + j, the numbering
    // that the shuffled orders use as well.
    const auto cols = static_cast<int>(gridSize.width);
    const auto rows = static_cast<int>(gridSize.height);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) f(CGPointMake(float(i), float(j)), i, j);
}

// Moves the x, then the y, then (with z) the z of the four corners by fresh
// random whole offsets in [-range, range).
void shakeQuad(ztQuad3& q, std::int32_t randrange, bool withZ) {
    // Twice the range is taken in 64 bits: it overflows an int for ranges above 2^30.
    const std::int64_t range = randrange;
    // With a range of 5 the remainder is 0 to 9 and the result -5 to 4. A range of 0 would divide
    // by zero, which is why both callers return early for ranges below 1.
    auto shake = [range] { return float((std::int64_t(std::rand()) % (range * 2)) - range); };
    ztVertex3F* corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    // Each axis has its own pass over the corners. Merging the passes would hand the same draws to
    // other coordinates and change the picture that a given generator state produces.
    for (ztVertex3F* c : corners) c->x += shake();
    for (ztVertex3F* c : corners) c->y += shake();
    if (withZ)
        for (ztVertex3F* c : corners) c->z += shake();
}

// All four corners get the same offset, so the tile keeps its shape and its depth.
void moveQuad(ztQuad3& q, float dx, float dy) {
    for (ztVertex3F* c : {&q.bl, &q.br, &q.tl, &q.tr}) {
        c->x += dx;
        c->y += dy;
    }
}

}  // namespace

// ---- Shaky and shattered --------------------------------------------------------------------

ZTShakyTiles3D* ZTShakyTiles3D::actionWithDuration(float duration, CGSize gridSize, std::int32_t range,
                                                   bool shakeZ) {
    return ztCreate<ZTShakyTiles3D>(ZT_INIT(initWithDuration, duration, gridSize, range, shakeZ));
}

bool ZTShakyTiles3D::initWithDuration(float duration, CGSize gridSize, std::int32_t range, bool shakeZ) {
    // The offset is a remainder by 2 * range.
    if (range < 1 || !ZTGridAction::initWithDuration(duration, gridSize)) return false;
    // The range is stored only once both checks have passed, so a refused init leaves the former
    // values in place.
    randrange_ = range;
    shakeZ_ = shakeZ;
    return true;
}

ZTShakyTiles3D* ZTShakyTiles3D::copy() const { return actionWithDuration(duration_, gridSize_, randrange_, shakeZ_); }

// The progress is ignored: each update draws new offsets. They are added to the original quad, so
// a tile jitters around its own place and stays within the range instead of wandering off.
void ZTShakyTiles3D::update(float) {
    if (randrange_ < 1) return;  // made without a range: stays still
    forEachTile(gridSize_, [&](CGPoint pos, int, int) {
        ztQuad3 q = originalTile(pos);
        shakeQuad(q, randrange_, shakeZ_);
        setTile(pos, q);
    });
}

ZTShatteredTiles3D* ZTShatteredTiles3D::actionWithDuration(float duration, CGSize gridSize, std::int32_t range,
                                                           bool shatterZ) {
    return ztCreate<ZTShatteredTiles3D>(ZT_INIT(initWithDuration, duration, gridSize, range, shatterZ));
}

bool ZTShatteredTiles3D::initWithDuration(float duration, CGSize gridSize, std::int32_t range, bool shatterZ) {
    if (range < 1 || !ZTGridAction::initWithDuration(duration, gridSize)) return false;
    once_ = false;
    randrange_ = range;
    shatterZ_ = shatterZ;
    return true;
}

ZTShatteredTiles3D* ZTShatteredTiles3D::copy() const {
    // The copy goes through init, which clears once_, so it shatters on its own first update even
    // if this action already has.
    return actionWithDuration(duration_, gridSize_, randrange_, shatterZ_);
}

void ZTShatteredTiles3D::startWithTarget(ZTObject* target) {
    ZTTiledGrid3DAction::startWithTarget(target);
    // A new start gives a whole grid (or a reused one): it shatters again.
    once_ = false;
}

void ZTShatteredTiles3D::update(float) {
    if (once_ || randrange_ < 1) return;
    forEachTile(gridSize_, [&](CGPoint pos, int, int) {
        ztQuad3 q = originalTile(pos);
        shakeQuad(q, randrange_, shatterZ_);
        setTile(pos, q);
    });
    // Set after the whole walk, so all tiles are displaced in the same update. Later updates
    // return at the top and draw nothing more from rand.
    once_ = true;
}

// ---- Seeded shuffles ------------------------------------------------------------------------

bool ZTSeededTilesAction::initWithDuration(float duration, CGSize gridSize, std::uint32_t seed) {
    if (!ZTGridAction::initWithDuration(duration, gridSize)) return false;
    seed_ = seed;
    // The order is built at the start of a run, not here. Until then it is empty, and the
    // subclasses move or switch no tiles.
    tilesOrder_.clear();
    return true;
}

void ZTSeededTilesAction::shuffle(std::uint32_t* array, std::uint32_t count) {
    // The signed 64-bit counter lets a count of 0 begin at -1 and skip the loop; an unsigned one
    // would wrap round to a huge index.
    for (std::int64_t k = std::int64_t(count) - 1; k >= 0; --k) {
        // The partner is picked from 0 to k, k included, so an element may stay where it is. For a
        // count of 3 the remainders are taken by 3, 2 and 1; the last is always 0 and swaps an
        // element with itself.
        const auto m = static_cast<std::uint32_t>(std::rand() % (k + 1));
        std::swap(array[k], array[m]);
    }
}

void ZTSeededTilesAction::startWithTarget(ZTObject* target) {
    ZTTiledGrid3DAction::startWithTarget(target);
    // Seeding has to come before the shuffle below, which is where the draws are made.
    if (seed_ != 0xFFFFFFFFu) std::srand(seed_);
    tilesCount_ = static_cast<std::uint32_t>(gridSize_.width * gridSize_.height);
    tilesOrder_.resize(tilesCount_);
    // The list goes back to 0, 1, 2 and so on at each start. Shuffling the order left by the last
    // run would give a different result for the same seed.
    for (std::uint32_t k = 0; k < tilesCount_; ++k) tilesOrder_[k] = k;
    shuffle(tilesOrder_.data(), tilesCount_);
}

ZTShuffleTiles* ZTShuffleTiles::actionWithDuration(float duration, CGSize gridSize, std::uint32_t seed) {
    return ztCreate<ZTShuffleTiles>(ZT_INIT(initWithDuration, duration, gridSize, seed));
}

ZTShuffleTiles* ZTShuffleTiles::copy() const { return actionWithDuration(duration_, gridSize_, seed_); }

// Looks up the tile's number in the shuffled order and turns the entry back into a cell. In a grid
// of 4 columns and 3 rows, tile (1, 2) has index 1 * 3 + 2 = 5; if entry 5 is 10, the target is
// column 10 / 3 = 3, row 10 % 3 = 1, and the delta is (2, -1).
CGSize ZTShuffleTiles::getDelta(CGSize pos) const {
    const auto rows = static_cast<std::uint32_t>(gridSize_.height);
    const auto index = static_cast<std::size_t>(pos.width * gridSize_.height + pos.height);
    // Zero rows would divide by zero below, and an index past the end occurs while no order has
    // been built. Both give a delta of zero, so the tile stays put.
    if (rows == 0 || index >= tilesOrder_.size()) return CGSizeMake(0, 0);
    const std::uint32_t o = tilesOrder_[index];
    return CGSizeMake(float(o / rows) - pos.width, float(o % rows) - pos.height);
}

void ZTShuffleTiles::startWithTarget(ZTObject* target) {
    // Must run first: it fills tilesCount_ and the order that getDelta reads for each tile below.
    ZTSeededTilesAction::startWithTarget(target);
    // Emptied so that a second start replaces the slides instead of adding another set.
    tiles_.clear();
    tiles_.reserve(tilesCount_);
    forEachTile(gridSize_, [&](CGPoint pos, int, int) {
        tiles_.push_back({pos, pos, getDelta(CGSizeMake(pos.x, pos.y))});
    });
}

void ZTShuffleTiles::placeTile(CGPoint pos, const ztShuffleTile& tile) {
    ZTTiledGrid3D* g = tiledGrid();
    if (!g) return;
    const CGPoint step = g->step();
    ztQuad3 q = originalTile(pos);
    // The tile's position is used as an offset in cells from its own place, and the grid's step
    // turns it into distance. An offset of 0.5 cells with a step of 33 gives 16.5, cut to 16.
    // Cutting goes towards zero, so moves in opposite directions cover equal distances.
    moveQuad(q, std::trunc(tile.position.x * step.x), std::trunc(tile.position.y * step.y));
    setTile(pos, q);
}

void ZTShuffleTiles::update(float t) {
    for (ztShuffleTile& tile : tiles_) {
        // From the first update on, position holds the share of the delta covered so far: zero at
        // t = 0, the full delta at t = 1. It is computed afresh from t, so the slide can also run
        // backwards or skip ahead.
        tile.position = CGPointMake(tile.delta.width * t, tile.delta.height * t);
        placeTile(tile.startPosition, tile);
    }
}

ZTTurnOffTiles* ZTTurnOffTiles::actionWithDuration(float duration, CGSize gridSize, std::uint32_t seed) {
    return ztCreate<ZTTurnOffTiles>(ZT_INIT(initWithDuration, duration, gridSize, seed));
}

ZTTurnOffTiles* ZTTurnOffTiles::copy() const { return actionWithDuration(duration_, gridSize_, seed_); }

void ZTTurnOffTiles::turnOnTile(CGPoint pos) { setTile(pos, originalTile(pos)); }
// An empty quad has its four corners at one point, so the tile covers no area.
void ZTTurnOffTiles::turnOffTile(CGPoint pos) { setTile(pos, ztQuad3{}); }

void ZTTurnOffTiles::update(float t) {
    // An easing that swings below 0 turns nothing off (and a negative count
    // has no unsigned value).
    const float off = t * float(tilesCount_);
    // The upper limit holds the count when an easing overshoots 1. The fraction is dropped: 12
    // tiles at t = 0.3 give 3.6, so 3 are off.
    const auto l = off > 0 ? static_cast<std::uint32_t>(std::min(off, float(tilesCount_))) : 0u;
    const auto rows = static_cast<std::uint32_t>(gridSize_.height);
    // Every tile is written on each update, not just those that changed, so tiles come back on
    // when t falls. The first l entries of the order are the ones switched off.
    for (std::uint32_t k = 0; k < tilesOrder_.size(); ++k) {
        const std::uint32_t o = tilesOrder_[k];
        // Turns a tile number back into column and row, as getDelta does: with 3 rows, number 10
        // is column 3, row 1. A grid without rows has an empty order, so the remainder by zero is
        // not reached.
        const CGPoint pos = CGPointMake(std::trunc(float(o) / gridSize_.height), float(o % rows));
        if (k < l)
            turnOffTile(pos);
        else
            turnOnTile(pos);
    }
}

// ---- Fade-outs ------------------------------------------------------------------------------

ZTFadeOutTRTiles* ZTFadeOutTRTiles::copy() const { return plainCopy<ZTFadeOutTRTiles>(); }
// Each direction names its own class; with the inherited copy, the duplicate would fade in the
// parent's direction.
ZTFadeOutBLTiles* ZTFadeOutBLTiles::copy() const { return plainCopy<ZTFadeOutBLTiles>(); }
ZTFadeOutUpTiles* ZTFadeOutUpTiles::copy() const { return plainCopy<ZTFadeOutUpTiles>(); }
ZTFadeOutDownTiles* ZTFadeOutDownTiles::copy() const { return plainCopy<ZTFadeOutDownTiles>(); }

float ZTFadeOutTRTiles::testFunc(CGSize pos, float t) const {
    const float n = t * gridSize_.width + t * gridSize_.height;
    // At t = 0 the front is at 0 and the division has no use; the tiles are all whole then.
    if (n == 0) return 1.0f;
    return std::pow((pos.width + pos.height) / n, 6.0f);
}

// The ratio is turned over: the front falls from width + height to 0 and is divided by the tile's
// diagonal, so the far corner goes first. In a 10 by 10 grid at t = 0.75 the front is at 5, and
// tile (5, 5) keeps 0.5 to the sixth power, about 0.016.
float ZTFadeOutBLTiles::testFunc(CGSize pos, float t) const {
    const float s = pos.width + pos.height;
    // Tile (0, 0) would divide by zero; it stays whole for the entire run.
    if (s == 0) return 1.0f;
    return std::pow(((1 - t) * gridSize_.width + (1 - t) * gridSize_.height) / s, 6.0f);
}

// Only the row counts, so a row shrinks as one, beginning with row 0. With 10 rows at t = 0.5, row
// 3 gives 0.6 to the sixth power, about 0.05, and row 5 is still whole.
float ZTFadeOutUpTiles::testFunc(CGSize pos, float t) const {
    const float n = t * gridSize_.height;
    if (n == 0) return 1.0f;
    return std::pow(pos.height / n, 6.0f);
}

// The top row goes first. With 10 rows at t = 0.5, row 8 gives 5 / 8 to the sixth power, about
// 0.06, while rows up to 5 are whole. Row 0 would divide by zero and is answered beforehand.
float ZTFadeOutDownTiles::testFunc(CGSize pos, float t) const {
    if (pos.height == 0) return 1.0f;
    return std::pow((1 - t) * gridSize_.height / pos.height, 6.0f);
}

void ZTFadeOutTRTiles::turnOnTile(CGPoint pos) { setTile(pos, originalTile(pos)); }
void ZTFadeOutTRTiles::turnOffTile(CGPoint pos) { setTile(pos, ztQuad3{}); }

void ZTFadeOutTRTiles::transformTile(CGPoint pos, float distance) {
    ZTTiledGrid3D* g = tiledGrid();
    if (!g) return;
    const CGPoint step = g->step();
    // Each side moves in by half of the lost share. With a step of 40 and a distance of 0.25 that
    // is 15 from the left and 15 from the right, which leaves 10, a quarter of the width.
    const float dx = step.x * 0.5f * (1 - distance);
    const float dy = step.y * 0.5f * (1 - distance);
    ztQuad3 q = originalTile(pos);
    q.bl.x += dx;
    q.bl.y += dy;
    q.br.x -= dx;
    q.br.y += dy;
    q.tl.x += dx;
    q.tl.y -= dy;
    q.tr.x -= dx;
    q.tr.y -= dy;
    setTile(pos, q);
}

void ZTFadeOutUpTiles::transformTile(CGPoint pos, float distance) {
    ZTTiledGrid3D* g = tiledGrid();
    if (!g) return;
    // The same halving as in the parent, on y alone: the tiles keep their full width and close
    // into flat strips.
    const float dy = g->step().y * 0.5f * (1 - distance);
    ztQuad3 q = originalTile(pos);
    q.bl.y += dy;
    q.br.y += dy;
    q.tl.y -= dy;
    q.tr.y -= dy;
    setTile(pos, q);
}

// One loop serves all four directions, because testFunc and transformTile are virtual and a
// subclass replaces just what differs.
void ZTFadeOutTRTiles::update(float t) {
    forEachTile(gridSize_, [&](CGPoint pos, int, int) {
        const float d = testFunc(CGSizeMake(pos.x, pos.y), t);
        // Shares above 1 belong to tiles the front has not reached. They must not get to
        // transformTile, which would enlarge them: a distance of 2 pushes each corner outwards by
        // half a step.
        if (d == 0)
            turnOffTile(pos);
        else if (d >= 1)
            turnOnTile(pos);
        else
            transformTile(pos, d);  // also a result that is not a number
    });
}

// ---- Waves and jumps ------------------------------------------------------------------------

ZTWavesTiles3D* ZTWavesTiles3D::actionWithDuration(float duration, CGSize gridSize, std::uint32_t waves,
                                                   float amplitude) {
    return ztCreate<ZTWavesTiles3D>(ZT_INIT(initWithDuration, duration, gridSize, waves, amplitude));
}

bool ZTWavesTiles3D::initWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude) {
    if (!ZTGridAction::initWithDuration(duration, gridSize)) return false;
    waves_ = waves;
    amplitude_ = amplitude;
    // update multiplies the amplitude by this rate, so 1 means the full amplitude. copy does not
    // pass the rate on, and a duplicate begins at 1 again.
    amplitudeRate_ = 1.0f;
    return true;
}

ZTWavesTiles3D* ZTWavesTiles3D::copy() const { return actionWithDuration(duration_, gridSize_, waves_, amplitude_); }

void ZTWavesTiles3D::update(float t) {
    const float amp = amplitude_ * amplitudeRate_;
    forEachTile(gridSize_, [&](CGPoint pos, int, int) {
        ztQuad3 q = originalTile(pos);
        // The first term runs through waves_ full periods while t goes from 0 to 1. The second
        // shifts the phase by the tile's place, so the wave lies along the diagonal and repeats
        // about every 628 units of x + y. Only the bottom left corner is used, so the tile stays
        // flat.
        const float z = std::sin(t * kTilePi * float(waves_) * 2 + (q.bl.x + q.bl.y) * 0.01f) * amp;
        q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
        setTile(pos, q);
    });
}

ZTJumpTiles3D* ZTJumpTiles3D::actionWithDuration(float duration, CGSize gridSize, std::uint32_t jumps,
                                                 float amplitude) {
    return ztCreate<ZTJumpTiles3D>(ZT_INIT(initWithDuration, duration, gridSize, jumps, amplitude));
}

bool ZTJumpTiles3D::initWithDuration(float duration, CGSize gridSize, std::uint32_t jumps, float amplitude) {
    if (!ZTGridAction::initWithDuration(duration, gridSize)) return false;
    jumps_ = jumps;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    return true;
}

ZTJumpTiles3D* ZTJumpTiles3D::copy() const { return actionWithDuration(duration_, gridSize_, jumps_, amplitude_); }

void ZTJumpTiles3D::update(float t) {
    const float amp = amplitude_ * amplitudeRate_;
    const float sinz = std::sin(t * kTilePi * float(jumps_) * 2) * amp;
    // Half a turn behind sinz, and so its opposite. With 2 jumps at t = 0.125 the first sine is 1
    // and this one -1. Both are the same for the whole grid and are computed once, outside the
    // loop.
    const float sinz2 = std::sin(t * float(jumps_) * 6.2831855f + kTilePi) * amp;
    forEachTile(gridSize_, [&](CGPoint pos, int i, int j) {
        ztQuad3 q = originalTile(pos);
        // The sum's parity makes a checkerboard: (0, 0) and (1, 1) move together, (0, 1) and (1,
        // 0) against them.
        const float dz = (i + j) % 2 == 0 ? sinz : sinz2;
        q.bl.z += dz;
        q.br.z += dz;
        q.tl.z += dz;
        q.tr.z += dz;
        setTile(pos, q);
    });
}

// ---- Splits ---------------------------------------------------------------------------------

ZTSplitRows* ZTSplitRows::actionWithDuration(float duration, std::uint32_t rows) {
    return ztCreate<ZTSplitRows>(ZT_INIT(initWithDuration, duration, rows));
}

bool ZTSplitRows::initWithDuration(float duration, std::uint32_t rows) {
    // With a single column each row is one tile and moves in one piece. The count is kept as well,
    // because copy hands it back to the factory.
    if (!ZTGridAction::initWithDuration(duration, CGSizeMake(1, float(rows)))) return false;
    rows_ = rows;
    return true;
}

ZTSplitRows* ZTSplitRows::copy() const { return actionWithDuration(duration_, rows_); }

void ZTSplitRows::startWithTarget(ZTObject* target) {
    ZTTiledGrid3DAction::startWithTarget(target);
    // Read at each start rather than in init, so a run uses the window size of that moment.
    winSize_ = ZTDirector::sharedDirector()->winSizeInPixels();
}

void ZTSplitRows::update(float t) {
    forEachTile(gridSize_, [&](CGPoint pos, int, int j) {
        ztQuad3 q = originalTile(pos);
        const float direction = j % 2 == 0 ? -1.0f : 1.0f;
        // With a width of 480, at t = 0.5 row 0 is 240 to the left and row 1 is 240 to the right.
        moveQuad(q, direction * winSize_.width * t, 0);
        setTile(pos, q);
    });
}

ZTSplitCols* ZTSplitCols::actionWithDuration(float duration, std::uint32_t cols) {
    return ztCreate<ZTSplitCols>(ZT_INIT(initWithDuration, duration, cols));
}

bool ZTSplitCols::initWithDuration(float duration, std::uint32_t cols) {
    // A single row makes each column one tile that moves as a whole.
    if (!ZTGridAction::initWithDuration(duration, CGSizeMake(float(cols), 1))) return false;
    cols_ = cols;
    return true;
}

ZTSplitCols* ZTSplitCols::copy() const { return actionWithDuration(duration_, cols_); }

void ZTSplitCols::startWithTarget(ZTObject* target) {
    ZTTiledGrid3DAction::startWithTarget(target);
    winSize_ = ZTDirector::sharedDirector()->winSizeInPixels();
}

void ZTSplitCols::update(float t) {
    forEachTile(gridSize_, [&](CGPoint pos, int i, int) {
        ztQuad3 q = originalTile(pos);
        const float direction = i % 2 == 0 ? -1.0f : 1.0f;
        // With a height of 320, at t = 0.5 column 0 has moved by -160 and column 1 by +160.
        moveQuad(q, 0, direction * winSize_.height * t);
        setTile(pos, q);
    });
}
