// Tiled grid effects: worked values of the tiles at given times, and the
// seeded orders of the shuffles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/effects/ZTGrid.h"
#include "engine/render/effects/ZTTiledGridActions.h"
#include "tests/engine/render/DirectorDrawTest.h"

namespace {

using drawtest::DirectorDrawTest;

// Each test starts an action on a layer of its own and reads the resulting tiles directly, so the
// expected values come from arithmetic on 256-point sides rather than from drawn pixels.
class TiledGridActionTest : public DirectorDrawTest {
protected:
    // Puts the action on a fresh layer and returns the tiled grid that starting it gave the layer.
    // The cast yields null if the grid is of another kind. A second call replaces the layer held
    // in node_, so finish with one grid before starting the next action.
    ZTTiledGrid3D* start(ZTGridAction* action) {
        EXPECT_TRUE(action);
        node_ = ZTLayer::node();
        action->startWithTarget(node_.get());
        return dynamic_cast<ZTTiledGrid3D*>(node_->grid());
    }

    // A hidden tile has all four corners at zero, so it equals a value-initialised quad. No whole
    // tile matches that, since its corners differ from one another.
    static bool isOff(const ztQuad3& q) { return q == ztQuad3{}; }

    Ref<ZTLayer> node_;
};

TEST_F(TiledGridActionTest, ShatteredTilesStayWhereTheFirstUpdatePutThem) {
    ZTShatteredTiles3D* shatter = ZTShatteredTiles3D::actionWithDuration(1, CGSizeMake(3, 3), 5, true);
    ZTTiledGrid3D* grid = start(shatter);
    shatter->update(0.1f);
    const ztQuad3 first = grid->tile(CGPointMake(1, 1));
    EXPECT_NE(first, grid->originalTile(CGPointMake(1, 1)));
    // The time differs from the first update, so an unchanged tile shows that the offsets were
    // neither drawn again nor scaled by time.
    shatter->update(0.6f);
    EXPECT_EQ(grid->tile(CGPointMake(1, 1)), first);

    // The shaky tiles draw again on every update, from the original tiles.
    ZTShakyTiles3D* shaky = ZTShakyTiles3D::actionWithDuration(1, CGSizeMake(3, 3), 2, false);
    ZTTiledGrid3D* shaken = start(shaky);
    shaky->update(0.1f);
    const ztQuad3 q = shaken->tile(CGPointMake(2, 0));
    const ztQuad3 o = shaken->originalTile(CGPointMake(2, 0));
    // The bounds are half open: with range 2 an offset of -2 is allowed and +2 is not. The last
    // argument is false, so z has to stay at 0.
    EXPECT_GE(q.bl.x - o.bl.x, -2);
    EXPECT_LT(q.bl.x - o.bl.x, 2);
    EXPECT_EQ(q.tr.z, 0.0f);
}

TEST_F(TiledGridActionTest, ShatteredTilesStartedAgainShatterTheirNewGrid) {
    ZTShatteredTiles3D* shatter = ZTShatteredTiles3D::actionWithDuration(1, CGSizeMake(3, 3), 5, false);
    start(shatter);
    shatter->update(0.5f);
    // A repeat starts it again on the same node: a fresh, whole grid.
    shatter->startWithTarget(node_.get());
    // The grid has to be fetched again, because starting gave the node a new one and the pointer
    // from the first start belongs to the old grid.
    auto* second = dynamic_cast<ZTTiledGrid3D*>(node_->grid());
    ASSERT_TRUE(second);
    // A fixed seed makes the offsets repeatable. Time 0 is enough, as the first update after a
    // start does the shattering whatever its time.
    std::srand(5);
    shatter->update(0);
    // Counts moved tiles instead of checking a particular one, since a random offset may happen to
    // be zero.
    int moved = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (second->tile(CGPointMake(float(i), float(j))) != second->originalTile(CGPointMake(float(i), float(j))))
                ++moved;
    EXPECT_GT(moved, 0);
}

TEST_F(TiledGridActionTest, ShakingTakesAnyRangeAnIntHolds) {
    // This is the largest 32-bit int. Twice the range, 4294967294, no longer fits in one, so the
    // width of the interval has to be worked out in a wider type.
    const std::int32_t range = 2147483647;
    for (const bool shatter : {false, true}) {
        // The two factories return unrelated pointer types, so one arm is cast to the shared base
        // and the other converts to it.
        ZTTiledGrid3DAction* action =
            shatter ? static_cast<ZTTiledGrid3DAction*>(ZTShatteredTiles3D::actionWithDuration(1, CGSizeMake(1, 1), range, true))
                    : ZTShakyTiles3D::actionWithDuration(1, CGSizeMake(1, 1), range, true);
        ZTTiledGrid3D* grid = start(action);
        std::srand(11);
        action->update(0.5f);
        const float dx = grid->tile(CGPointZero).tr.x - grid->originalTile(CGPointZero).tr.x;
        // As a float the range rounds up to 2147483648, so the bounds checked here are plus and
        // minus 2^31.
        EXPECT_GE(dx, -float(range)) << shatter;
        EXPECT_LE(dx, float(range)) << shatter;
    }
}

TEST_F(TiledGridActionTest, SizesWhoseTilesCannotBeMadeAreRefused) {
    // More than 16,384 tiles: the grid would never be made, and every update
    // (and a shuffle's order) would walk the tiles for nothing.
    EXPECT_TRUE(ZTWavesTiles3D::actionWithDuration(1, CGSizeMake(128, 128), 1, 1));
    // 128 x 128 is exactly 16,384 and passes above; 129 x 128 is 16,512 and is the first width
    // refused at this height.
    EXPECT_FALSE(ZTWavesTiles3D::actionWithDuration(1, CGSizeMake(129, 128), 1, 1));
    // A million by a million is 10^12 tiles, a product that does not fit in 32 bits either, so a
    // wrapped product must not slip under the limit.
    EXPECT_FALSE(ZTTurnOffTiles::actionWithDuration(1, CGSizeMake(1e6f, 1e6f), 1));
    EXPECT_FALSE(ZTShuffleTiles::actionWithDuration(1, CGSizeMake(1e6f, 1e6f), 1));
    // Rows form a grid one column wide, so the row count alone is the number of tiles.
    EXPECT_FALSE(ZTSplitRows::actionWithDuration(1, 20000));
    EXPECT_FALSE(ZTFadeOutTRTiles::actionWithDuration(1, CGSizeMake(200, 200)));
}

TEST_F(TiledGridActionTest, NeighbouringJumpingTilesMoveInOppositePhase) {
    ZTJumpTiles3D* jump = ZTJumpTiles3D::actionWithDuration(1, CGSizeMake(3, 3), 2, 10);
    ZTTiledGrid3D* grid = start(jump);
    for (const float t : {0.1f, 0.3f, 0.7f}) {
        jump->update(t);
        // Tiles whose column and row add up to an even number share a phase and the others take
        // the opposite one. At t = 0.1 the height is sin(0.4 pi) * 10, about 9.51, so (0, 0) and
        // (1, 1) are at 9.51 while (1, 0) and (0, 1) are at -9.51.
        const float z00 = grid->tile(CGPointMake(0, 0)).bl.z;
        EXPECT_NEAR(grid->tile(CGPointMake(1, 0)).tr.z, -z00, 1e-4) << t;
        EXPECT_NEAR(grid->tile(CGPointMake(0, 1)).bl.z, -z00, 1e-4);
        EXPECT_FLOAT_EQ(grid->tile(CGPointMake(1, 1)).bl.z, z00);
        EXPECT_FLOAT_EQ(z00, std::sin(t * 3.1415927f * 2 * 2) * 10);
    }
}

TEST_F(TiledGridActionTest, WavingTilesSetTheSameHeightOnAllFourCorners) {
    ZTWavesTiles3D* waves = ZTWavesTiles3D::actionWithDuration(1, CGSizeMake(4, 4), 1, 6);
    ZTTiledGrid3D* grid = start(waves);
    waves->update(0.2f);
    const ztQuad3 q = grid->tile(CGPointMake(1, 2));
    // Cells are 256 / 4 = 64 points, so tile (1, 2) starts at (64, 128). The phase is 1.257 + 1.92
    // = 3.177 and the height about -0.21. The tile's own origin is used for all corners, which
    // keeps it flat.
    const float z = std::sin(0.2f * 3.1415927f * 2 + (64 + 128) * 0.01f) * 6;
    for (const float corner : {q.bl.z, q.br.z, q.tl.z, q.tr.z}) EXPECT_FLOAT_EQ(corner, z);
}

TEST_F(TiledGridActionTest, SplitRowsMoveAlternatelyByTheWindowWidthInPixels) {
    ZTSplitRows* rows = ZTSplitRows::actionWithDuration(1, 2);
    ZTTiledGrid3D* grid = start(rows);
    EXPECT_EQ(grid->gridSize().width, 1.0f);
    rows->update(1);
    // Row 0 goes left and row 1 right. The single column starts at x = 0, so the corner's position
    // is the offset itself.
    EXPECT_EQ(grid->tile(CGPointMake(0, 0)).bl.x, -256.0f);
    EXPECT_EQ(grid->tile(CGPointMake(0, 1)).bl.x, 256.0f);

    ZTSplitCols* cols = ZTSplitCols::actionWithDuration(1, 3);
    ZTTiledGrid3D* colGrid = start(cols);
    cols->update(0.5f);
    // Half the time gives half of 256. Even columns go down and odd ones up; the top of column 2
    // starts at 256 and so ends at 128.
    EXPECT_EQ(colGrid->tile(CGPointMake(0, 0)).bl.y, -128.0f);
    EXPECT_EQ(colGrid->tile(CGPointMake(1, 0)).bl.y, 128.0f);
    EXPECT_EQ(colGrid->tile(CGPointMake(2, 0)).tl.y, 256 - 128.0f);
}

TEST_F(TiledGridActionTest, TurningOffHalfTheTimeHidesTheFirstHalfOfTheOrder) {
    ZTTurnOffTiles* off = ZTTurnOffTiles::actionWithDuration(1, CGSizeMake(5, 2), 42);
    ZTTiledGrid3D* grid = start(off);
    const std::vector<std::uint32_t> order = off->tilesOrder();
    ASSERT_EQ(order.size(), 10u);
    // Sorted, the order must read 0 to 9, which proves that the shuffle neither lost nor repeated
    // a tile.
    std::vector<std::uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::uint32_t k = 0; k < 10; ++k) EXPECT_EQ(sorted[k], k);

    off->update(0.5f);
    for (std::uint32_t k = 0; k < 10; ++k) {
        const std::uint32_t o = order[k];
        // An order entry counts down the columns: column = o / rows, row = o % rows. With 2 rows,
        // entry 7 is column 3, row 1.
        const CGPoint pos = CGPointMake(float(o / 2), float(o % 2));
        EXPECT_EQ(isOff(grid->tile(pos)), k < 5) << "tile " << o;
    }
    off->update(1);
    for (std::uint32_t o = 0; o < 10; ++o) EXPECT_TRUE(isOff(grid->tile(CGPointMake(float(o / 2), float(o % 2)))));

    // An easing that swings below 0 (a back-in ease) shows every tile.
    off->update(-0.2f);
    // All tiles were hidden by the update before, so this also shows that hidden tiles are given
    // their corners back.
    for (std::uint32_t o = 0; o < 10; ++o) EXPECT_FALSE(isOff(grid->tile(CGPointMake(float(o / 2), float(o % 2)))));
}

TEST_F(TiledGridActionTest, TheSeedDecidesTheOrder) {
    // The lambda returns by value, so each order is a copy that outlives the next start.
    auto orderOf = [&](ZTTurnOffTiles* action) {
        start(action);
        return action->tilesOrder();
    };
    const auto first = orderOf(ZTTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 3), 7));
    EXPECT_EQ(orderOf(ZTTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 3), 7)), first);
    // The plain factory has seed 0 and seeds with it.
    const auto zero = orderOf(ZTTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 3), 0));
    // Moves the generator away from seed 0, so the orders can only agree if the action seeds it
    // again itself.
    std::srand(99);
    EXPECT_EQ(orderOf(ZTTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 3))), zero);

    // 0xFFFFFFFF goes on with the generator as it stands.
    std::vector<std::uint32_t> expected(12);
    // The expected order comes from shuffling 0 to 11 from a known state. Starting the action from
    // the same state must match it, so nothing may draw a number before its shuffle does.
    std::srand(5);
    for (std::uint32_t k = 0; k < 12; ++k) expected[k] = k;
    ZTTurnOffTiles::shuffle(expected.data(), 12);
    std::srand(5);
    EXPECT_EQ(orderOf(ZTTurnOffTiles::actionWithDuration(1, CGSizeMake(4, 3), 0xFFFFFFFFu)), expected);
}

TEST_F(TiledGridActionTest, ShufflingOneElementDrawsOnceAndKeepsIt) {
    std::srand(3);
    std::rand();
    // The second number of the sequence from seed 3. Seeing it after the shuffle means exactly one
    // draw was used: none would leave the first number next, and two the third.
    const int second = std::rand();
    std::srand(3);
    std::uint32_t one[1] = {7};
    ZTShuffleTiles::shuffle(one, 1);
    EXPECT_EQ(one[0], 7u);
    EXPECT_EQ(std::rand(), second);
}

TEST_F(TiledGridActionTest, ShuffledTilesSlideInWholePointsFromTheirPlaceToTheirTarget) {
    // Cells of 256 / 3 points: the slides are cut to whole points.
    ZTShuffleTiles* shuffle = ZTShuffleTiles::actionWithDuration(1, CGSizeMake(3, 3), 11);
    ZTTiledGrid3D* grid = start(shuffle);
    // At time 0 the slide is zero whatever the order, so each tile must match its original
    // exactly.
    shuffle->update(0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const CGPoint pos = CGPointMake(float(i), float(j));
            EXPECT_EQ(grid->tile(pos), grid->originalTile(pos));
        }
    const CGPoint step = grid->step();
    for (const float t : {0.5f, 1.0f}) {
        shuffle->update(t);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const std::uint32_t o = shuffle->tilesOrder()[std::size_t(i * 3 + j)];
                const CGPoint pos = CGPointMake(float(i), float(j));
                const ztQuad3 q = grid->tile(pos);
                const ztQuad3 own = grid->originalTile(pos);
                // Entry o is the target cell: column o / 3, row o % 3. If tile (0, 0) had o = 5,
                // its target would be (1, 2), and at t = 0.5 it would move by 42.67 and 85.33
                // points, cut to 42 and 85. Cutting goes towards zero, so leftward slides give
                // -42, not -43.
                EXPECT_NEAR(q.bl.x - own.bl.x, std::trunc((float(o / 3) - float(i)) * t * step.x), 1e-3) << t;
                EXPECT_NEAR(q.tr.y - own.tr.y, std::trunc((float(o % 3) - float(j)) * t * step.y), 1e-3) << t;
            }
    }
}

TEST_F(TiledGridActionTest, FadeOutsSweepAcrossTheGrid) {
    ZTFadeOutTRTiles* tr = ZTFadeOutTRTiles::actionWithDuration(1, CGSizeMake(4, 4));
    ZTTiledGrid3D* grid = start(tr);
    tr->update(0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const CGPoint pos = CGPointMake(float(i), float(j));
            EXPECT_EQ(grid->tile(pos), grid->originalTile(pos));
        }
    // The corner tile has distance 0, so it vanishes as soon as time leaves 0.
    tr->update(0.01f);
    EXPECT_TRUE(isOff(grid->tile(CGPointMake(0, 0))));
    // A tile part-way shrinks towards its centre: (1, 1) at t = 0.25 has d = (2 / 2)^6 = 1; (1, 0) d = 1/64.
    tr->update(0.25f);
    EXPECT_EQ(grid->tile(CGPointMake(1, 1)), grid->originalTile(CGPointMake(1, 1)));
    const ztQuad3 shrunk = grid->tile(CGPointMake(1, 0));
    // The tile loses 32 * 63 / 64 = 31.5 points on each side: its left edge goes from 64 to 95.5
    // and its top from 64 to 32.5.
    const float dx = 64 * 0.5f * (1 - 1.0f / 64);
    EXPECT_FLOAT_EQ(shrunk.bl.x, 64 + dx);
    EXPECT_FLOAT_EQ(shrunk.tr.y, 64 - dx);

    ZTFadeOutDownTiles* down = ZTFadeOutDownTiles::actionWithDuration(1, CGSizeMake(3, 3));
    ZTTiledGrid3D* downGrid = start(down);
    // Row 0 is the last to go in a downward fade and stays whole even at time 1. The check after
    // the loop relies on 1.0 being the final time.
    for (const float t : {0.0f, 0.4f, 0.9f, 1.0f}) {
        down->update(t);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(downGrid->tile(CGPointMake(float(i), 0)), downGrid->originalTile(CGPointMake(float(i), 0))) << t;
    }
    EXPECT_TRUE(isOff(downGrid->tile(CGPointMake(0, 2))));

    ZTFadeOutUpTiles* up = ZTFadeOutUpTiles::actionWithDuration(1, CGSizeMake(2, 4));
    ZTTiledGrid3D* upGrid = start(up);
    up->update(0.5f);  // row 1: d = (1 / 2)^6
    const ztQuad3 row1 = upGrid->tile(CGPointMake(0, 1));
    const ztQuad3 orig = upGrid->originalTile(CGPointMake(0, 1));
    // An upward fade squeezes tiles in height only, so x is untouched while the bottom edge rises
    // by 31.5 points.
    EXPECT_EQ(row1.bl.x, orig.bl.x);
    EXPECT_FLOAT_EQ(row1.bl.y, orig.bl.y + 64 * 0.5f * (1 - 1.0f / 64));

    ZTFadeOutBLTiles* bl = ZTFadeOutBLTiles::actionWithDuration(1, CGSizeMake(4, 4));
    ZTTiledGrid3D* blGrid = start(bl);
    bl->update(1);
    // This sweep runs towards the bottom left, so the corner it ends at is still whole at time 1
    // and the opposite one is gone.
    EXPECT_EQ(blGrid->tile(CGPointMake(0, 0)), blGrid->originalTile(CGPointMake(0, 0)));
    EXPECT_TRUE(isOff(blGrid->tile(CGPointMake(3, 3))));
}

TEST_F(TiledGridActionTest, RangesBelowOneAreRefusedAndOlderNamesForward) {
    EXPECT_FALSE(ZTShakyTiles3D::actionWithDuration(1, CGSizeMake(2, 2), 0, false));
    EXPECT_FALSE(ZTShatteredTiles3D::actionWithDuration(1, CGSizeMake(2, 2), -1, false));
    EXPECT_FALSE(ZTSplitRows::actionWithDuration(1, 0));

    // The older factory takes its arguments in another order: seed, size, then duration. Three
    // different values expose a mix-up.
    ZTTurnOffTiles* older = ZTTurnOffTiles::actionWithSeed(9, CGSizeMake(3, 2), 4);
    EXPECT_EQ(older->seed(), 9u);
    EXPECT_EQ(older->gridSize().width, 3.0f);
    EXPECT_EQ(older->duration(), 4.0f);
    Ref<ZTTurnOffTiles> copy = older->copy();
    EXPECT_EQ(copy->seed(), 9u);
}

}  // namespace
