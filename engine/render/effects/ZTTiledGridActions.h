#pragma once
// Tiled grid effects: grid effects on a ZTTiledGrid3D, whose tiles are
// independent quads. They shake or shatter the tiles, slide them into a
// shuffled order, shrink them away in a sweep, switch them off in random
// order, wave or bounce them, or split the picture into rows or columns.
//
// The seeded shuffles (ZTShuffleTiles, ZTTurnOffTiles) seed the C library's
// generator with their seed when they start, so one seed gives one order on
// every run; the seed 0xFFFFFFFF leaves the generator as it stands. An effect
// made with the plain actionWithDuration(duration, size) has seed 0.
// Main thread only: the generator is shared with every user of rand.

#include <cstdint>
#include <vector>

#include "engine/render/effects/ZTGridActions.h"

// The shaking offsets of one tile, drawn from rand in corner order: the four
// x, the four y, then (with z) the four z.
class ZTShakyTiles3D : public ZTTiledGrid3DAction {
    ZT_CLASS(ZTShakyTiles3D)
    ZT_GRID_FACTORY(ZTShakyTiles3D)

public:
    ZTShakyTiles3D() = default;
    // Null for a range below 1.
    static ZTShakyTiles3D* actionWithDuration(float duration, CGSize gridSize, std::int32_t range, bool shakeZ);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, std::int32_t range, bool shakeZ);
    ZTShakyTiles3D* copy() const override;
    void update(float t) override;

    static ZTShakyTiles3D* actionWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration);
    bool initWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration);

protected:
    ~ZTShakyTiles3D() override = default;

    std::int32_t randrange_ = 0;
    bool shakeZ_ = false;
};

// The same offsets, applied on the first update after each start only; the
// tiles stay there.
class ZTShatteredTiles3D : public ZTTiledGrid3DAction {
    ZT_CLASS(ZTShatteredTiles3D)
    ZT_GRID_FACTORY(ZTShatteredTiles3D)

public:
    ZTShatteredTiles3D() = default;
    static ZTShatteredTiles3D* actionWithDuration(float duration, CGSize gridSize, std::int32_t range,
                                                  bool shatterZ);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, std::int32_t range, bool shatterZ);
    ZTShatteredTiles3D* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

    static ZTShatteredTiles3D* actionWithRange(std::int32_t range, bool shatterZ, CGSize gridSize, float duration);
    bool initWithRange(std::int32_t range, bool shatterZ, CGSize gridSize, float duration);

protected:
    ~ZTShatteredTiles3D() override = default;

    std::int32_t randrange_ = 0;
    bool once_ = false;
    bool shatterZ_ = false;
};

// One tile's slide: where it is (in cells), its own place, and the way to its target.
struct ztShuffleTile {
    CGPoint position;
    CGPoint startPosition;
    CGSize delta;
};

// Shared by the seeded shuffles: the seed and the shuffled tile order.
class ZTSeededTilesAction : public ZTTiledGrid3DAction {
    ZT_CLASS(ZTSeededTilesAction)

public:
    ZTSeededTilesAction() = default;
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, std::uint32_t seed);

    // Fisher-Yates from the last element down: exactly n calls of rand.
    static void shuffle(std::uint32_t* array, std::uint32_t count);
    // Seeds (unless 0xFFFFFFFF) and builds the shuffled order 0..count-1.
    void startWithTarget(ZTObject* target) override;

    std::uint32_t seed() const { return seed_; }
    const std::vector<std::uint32_t>& tilesOrder() const { return tilesOrder_; }

protected:
    ~ZTSeededTilesAction() override = default;

    std::uint32_t seed_ = 0;
    std::uint32_t tilesCount_ = 0;
    std::vector<std::uint32_t> tilesOrder_;
};

// Every tile slides in whole points from its place to its place in the order.
class ZTShuffleTiles : public ZTSeededTilesAction {
    ZT_CLASS(ZTShuffleTiles)
    ZT_GRID_FACTORY(ZTShuffleTiles)

public:
    ZTShuffleTiles() = default;
    static ZTShuffleTiles* actionWithDuration(float duration, CGSize gridSize, std::uint32_t seed);
    using ZTSeededTilesAction::initWithDuration;
    ZTShuffleTiles* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

    // The cells from tile (i, j) to its target place.
    CGSize getDelta(CGSize pos) const;
    void placeTile(CGPoint pos, const ztShuffleTile& tile);

    static ZTShuffleTiles* actionWithSeed(std::uint32_t seed, CGSize gridSize, float duration);
    bool initWithSeed(std::uint32_t seed, CGSize gridSize, float duration);

protected:
    ~ZTShuffleTiles() override = default;

    std::vector<ztShuffleTile> tiles_;
};

// Tiles switch off in the shuffled order as t rises.
class ZTTurnOffTiles : public ZTSeededTilesAction {
    ZT_CLASS(ZTTurnOffTiles)
    ZT_GRID_FACTORY(ZTTurnOffTiles)

public:
    ZTTurnOffTiles() = default;
    static ZTTurnOffTiles* actionWithDuration(float duration, CGSize gridSize, std::uint32_t seed);
    using ZTSeededTilesAction::initWithDuration;
    ZTTurnOffTiles* copy() const override;
    void update(float t) override;

    void turnOnTile(CGPoint pos);
    void turnOffTile(CGPoint pos);

    static ZTTurnOffTiles* actionWithSeed(std::uint32_t seed, CGSize gridSize, float duration);
    bool initWithSeed(std::uint32_t seed, CGSize gridSize, float duration);

protected:
    ~ZTTurnOffTiles() override = default;
};

// Tiles shrink away in a sweep towards the top right.
class ZTFadeOutTRTiles : public ZTTiledGrid3DAction {
    ZT_CLASS(ZTFadeOutTRTiles)
    ZT_GRID_FACTORY(ZTFadeOutTRTiles)

public:
    ZTFadeOutTRTiles() = default;
    ZTFadeOutTRTiles* copy() const override;
    // How much of tile (i, j) is left at t: 0 off, 1 or more whole.
    virtual float testFunc(CGSize pos, float t) const;
    void turnOnTile(CGPoint pos);
    void turnOffTile(CGPoint pos);
    // Shrinks the tile towards its centre to the share d.
    virtual void transformTile(CGPoint pos, float distance);
    void update(float t) override;

protected:
    ~ZTFadeOutTRTiles() override = default;
};

// ... towards the bottom left.
class ZTFadeOutBLTiles : public ZTFadeOutTRTiles {
    ZT_CLASS(ZTFadeOutBLTiles)
    ZT_GRID_FACTORY(ZTFadeOutBLTiles)

public:
    ZTFadeOutBLTiles() = default;
    ZTFadeOutBLTiles* copy() const override;
    float testFunc(CGSize pos, float t) const override;

protected:
    ~ZTFadeOutBLTiles() override = default;
};

// ... upwards, shrinking the tiles vertically only.
class ZTFadeOutUpTiles : public ZTFadeOutTRTiles {
    ZT_CLASS(ZTFadeOutUpTiles)
    ZT_GRID_FACTORY(ZTFadeOutUpTiles)

public:
    ZTFadeOutUpTiles() = default;
    ZTFadeOutUpTiles* copy() const override;
    float testFunc(CGSize pos, float t) const override;
    void transformTile(CGPoint pos, float distance) override;

protected:
    ~ZTFadeOutUpTiles() override = default;
};

// ... downwards; the bottom row stays whole.
class ZTFadeOutDownTiles : public ZTFadeOutUpTiles {
    ZT_CLASS(ZTFadeOutDownTiles)
    ZT_GRID_FACTORY(ZTFadeOutDownTiles)

public:
    ZTFadeOutDownTiles() = default;
    ZTFadeOutDownTiles* copy() const override;
    float testFunc(CGSize pos, float t) const override;

protected:
    ~ZTFadeOutDownTiles() override = default;
};

// Every tile's z follows one wave (set, not added).
class ZTWavesTiles3D : public ZTTiledGrid3DAction {
    ZT_CLASS(ZTWavesTiles3D)
    ZT_GRID_FACTORY(ZTWavesTiles3D)
    ZT_GRID_AMPLITUDE

    ZTWavesTiles3D() = default;
    static ZTWavesTiles3D* actionWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, std::uint32_t waves, float amplitude);
    ZTWavesTiles3D* copy() const override;
    void update(float t) override;

    static ZTWavesTiles3D* actionWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration);
    bool initWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration);

protected:
    ~ZTWavesTiles3D() override = default;
    std::uint32_t waves_ = 0;
};

// Neighbouring tiles jump in opposite phase.
class ZTJumpTiles3D : public ZTTiledGrid3DAction {
    ZT_CLASS(ZTJumpTiles3D)
    ZT_GRID_FACTORY(ZTJumpTiles3D)
    ZT_GRID_AMPLITUDE

    ZTJumpTiles3D() = default;
    static ZTJumpTiles3D* actionWithDuration(float duration, CGSize gridSize, std::uint32_t jumps, float amplitude);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, CGSize gridSize, std::uint32_t jumps, float amplitude);
    ZTJumpTiles3D* copy() const override;
    void update(float t) override;

    static ZTJumpTiles3D* actionWithJumps(std::uint32_t jumps, float amplitude, CGSize gridSize, float duration);
    bool initWithJumps(std::uint32_t jumps, float amplitude, CGSize gridSize, float duration);

protected:
    ~ZTJumpTiles3D() override = default;
    std::uint32_t jumps_ = 0;
};

// Rows slide out sideways, alternately left (even rows) and right, by the
// window's width in pixels at t = 1.
class ZTSplitRows : public ZTTiledGrid3DAction {
    ZT_CLASS(ZTSplitRows)

public:
    ZTSplitRows() = default;
    // Grid 1 x rows.
    static ZTSplitRows* actionWithDuration(float duration, std::uint32_t rows);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, std::uint32_t rows);
    ZTSplitRows* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

    static ZTSplitRows* actionWithRows(std::uint32_t rows, float duration);
    bool initWithRows(std::uint32_t rows, float duration);

protected:
    ~ZTSplitRows() override = default;

    std::uint32_t rows_ = 0;
    CGSize winSize_{0, 0};
};

// Columns slide out up and down, alternately down (even columns) and up.
class ZTSplitCols : public ZTTiledGrid3DAction {
    ZT_CLASS(ZTSplitCols)

public:
    ZTSplitCols() = default;
    // Grid cols x 1.
    static ZTSplitCols* actionWithDuration(float duration, std::uint32_t cols);
    using ZTGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, std::uint32_t cols);
    ZTSplitCols* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

    static ZTSplitCols* actionWithCols(std::uint32_t cols, float duration);
    bool initWithCols(std::uint32_t cols, float duration);

protected:
    ~ZTSplitCols() override = default;

    std::uint32_t cols_ = 0;
    CGSize winSize_{0, 0};
};
