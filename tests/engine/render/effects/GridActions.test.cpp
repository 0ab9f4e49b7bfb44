// Grid effects on a continuous mesh: worked values of each effect at given
// times, the amplitude wrappers, starting, reusing and stopping grids, and
// the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/base/ZTException.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/effects/ZTGrid.h"
#include "engine/render/effects/ZTGridActions.h"
#include "tests/engine/render/DirectorDrawTest.h"

namespace {

using drawtest::DirectorDrawTest;

// Starts grid effects on a layer, calls update() directly at chosen times and compares the mesh
// with values worked out beside it. The usual path is to make an action, pass it to start(), which
// puts it on a new layer kept in node_, and then update it and read the returned mesh. There
// vertex() gives the displaced point and originalVertex() the one the effect started from. Refused
// arguments show either as a null action or as an exception, which raised() turns into text. The
// numbers rest on a window of 256 x 256 points, so a 4x4 grid has cells of 64.
class GridActionTest : public DirectorDrawTest {
protected:
    // Starts the effect on a fresh node and answers the node's mesh.
    ZTGrid3D* start(ZTAction* action) {
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
        // void.
        EXPECT_TRUE(action);
        // Replaces the layer of an earlier start() and gives up this fixture's hold on it, so read
        // the first mesh before starting a second effect.
        node_ = ZTLayer::node();
        action->startWithTarget(node_.get());
        // Null when the node has no grid or a tiled one; tests that depend on the mesh assert it
        // first.
        return dynamic_cast<ZTGrid3D*>(node_->grid());
    }

    // The exception name an operation raises ("" for none).
    template <class F>
    static std::string raised(F&& f) {
        try {
            f();
        } catch (const ZTException& e) {
            // Joins name and reason as "name: reason", so one comparison checks both. Exceptions
            // of other types pass through and fail the test.
            return e.name() + ": " + e.reason();
        }
        return "";
    }

    // Kept beyond start() so that a test can start an action again on the same node, as the lens
    // and the refused reuse do.
    Ref<ZTLayer> node_;
};

// Single precision, so expected values are rounded much like the mesh's own floats and
// EXPECT_FLOAT_EQ can hold.
constexpr float kPi = 3.1415927f;

TEST_F(GridActionTest, Waves3DLiftsEachVertexBySinOfItsPositionAtTimeZero) {
    ZTWaves3D* waves = ZTWaves3D::actionWithDuration(1, CGSizeMake(4, 4), 2, 10);
    ZTGrid3D* grid = start(waves);
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->active());
    waves->update(0);
    for (const CGPoint pos : {CGPointMake(0, 0), CGPointMake(1, 2), CGPointMake(4, 4)}) {
        const ztVertex3F v = grid->vertex(pos);
        // At time 0 only the position counts. Vertex (1, 2) lies at (64, 128), so z = sin(1.92) *
        // 10, about 9.4.
        EXPECT_FLOAT_EQ(v.z, std::sin((v.x + v.y) * 0.01f) * 10) << pos.x << "," << pos.y;
    }
    // The rate scales the amplitude, so 0 leaves the mesh flat even at a time when the wave is
    // under way.
    waves->setAmplitudeRate(0);
    waves->update(0.3f);
    EXPECT_EQ(grid->vertex(CGPointMake(2, 2)).z, 0.0f);
}

TEST_F(GridActionTest, LiquidNeverMovesTheBorder) {
    ZTLiquid* liquid = ZTLiquid::actionWithDuration(1, CGSizeMake(3, 3), 1, 20);
    ZTGrid3D* grid = start(liquid);
    liquid->update(0.3f);
    for (int i = 0; i <= 3; ++i) {
        for (int j : {0, 3}) {
            EXPECT_EQ(grid->vertex(CGPointMake(float(i), float(j))), grid->originalVertex(CGPointMake(float(i), float(j))));
            EXPECT_EQ(grid->vertex(CGPointMake(float(j), float(i))), grid->originalVertex(CGPointMake(float(j), float(i))));
        }
    }
    // An inner vertex must move, or the border checks would also pass for an effect that does
    // nothing.
    EXPECT_NE(grid->vertex(CGPointMake(1, 1)), grid->originalVertex(CGPointMake(1, 1)));

    // A single cell has four corners and no inner vertex, so the whole mesh must stay still.
    ZTLiquid* single = ZTLiquid::actionWithDuration(1, CGSizeMake(1, 1), 1, 20);
    ZTGrid3D* one = start(single);
    single->update(0.3f);
    for (const CGPoint pos : {CGPointMake(0, 0), CGPointMake(1, 1)}) EXPECT_EQ(one->vertex(pos), one->originalVertex(pos));
}

TEST_F(GridActionTest, WavesUsesTheDisplacedXForTheVerticalDisplacementOfY) {
    const float t = 0.2f;
    const float amp = 8;
    ZTWaves* waves = ZTWaves::actionWithDuration(1, CGSizeMake(2, 2), 1, amp, true, true);
    ZTGrid3D* grid = start(waves);
    waves->update(t);
    const ztVertex3F o = grid->originalVertex(CGPointMake(1, 1));
    const float x = o.x + std::sin(t * kPi * 2 + o.y * 0.01f) * amp;
    // Uses the x just computed and not o.x. From (128, 128), x becomes about 132.55, and y = 128 +
    // sin(1.2566 + 1.3255) * 8, about 132.25; the original x would give about 132.55 for y too.
    const float y = o.y + std::sin(t * kPi * 2 + x * 0.01f) * amp;
    EXPECT_FLOAT_EQ(grid->vertex(CGPointMake(1, 1)).x, x);
    EXPECT_FLOAT_EQ(grid->vertex(CGPointMake(1, 1)).y, y);
}

TEST_F(GridActionTest, RippleLeavesVerticesAtOrBeyondItsRadiusUntouched) {
    // Cells of 64 points; the ripple of radius 64 about the vertex (2, 2).
    ZTRipple3D* ripple = ZTRipple3D::actionWithDuration(1, CGSizeMake(4, 4), CGPointMake(128, 128), 64, 2, 30);
    ZTGrid3D* grid = start(ripple);
    ripple->update(0.1f);
    // Vertex (3, 2) lies at (192, 128), 64 points from the centre, so the radius itself is already
    // outside.
    EXPECT_EQ(grid->vertex(CGPointMake(3, 2)), grid->originalVertex(CGPointMake(3, 2)));  // exactly at the radius
    EXPECT_EQ(grid->vertex(CGPointMake(0, 0)), grid->originalVertex(CGPointMake(0, 0)));
    // The centre has distance 0, which leaves the full radius of 64 in the phase: sin(1.2566 +
    // 6.4) * 30, about 29.4.
    EXPECT_FLOAT_EQ(grid->vertex(CGPointMake(2, 2)).z, std::sin(0.1f * kPi * 2 * 2 + 64 * 0.1f) * 30);
}

TEST_F(GridActionTest, TwirlAtTimeZeroLeavesTheVerticesInPlace) {
    ZTTwirl* twirl = ZTTwirl::actionWithDuration(1, CGSizeMake(4, 4), CGPointMake(128, 128), 1, 2);
    ZTGrid3D* grid = start(twirl);
    twirl->update(0);
    // The top left corner, (0, 256), is as far from the centre as a vertex can be, so a wrong
    // angle shows most there. The tolerance allows for rounding in the rotation.
    const ztVertex3F v = grid->vertex(CGPointMake(0, 4));
    EXPECT_NEAR(v.x, 0, 1e-3);
    EXPECT_NEAR(v.y, 256, 1e-3);
    twirl->update(0.25f);  // a quarter turn of the cosine: the largest angle
    EXPECT_GT(std::abs(grid->vertex(CGPointMake(0, 4)).x), 1.0f);
}

TEST_F(GridActionTest, FlipsAtTimeZeroAndAtHalfTime) {
    ZTFlipX3D* flip = ZTFlipX3D::actionWithDuration(1);
    ZTGrid3D* grid = start(flip);
    flip->update(0);
    EXPECT_EQ(grid->vertex(CGPointMake(0, 0)), (ztVertex3F{0, 0, 0}));
    EXPECT_EQ(grid->vertex(CGPointMake(1, 1)), (ztVertex3F{256, 256, 0}));

    flip->update(0.5f);
    // 256 * (1 - cos(45 degrees)) is about 74.98: the left edge moves right to 74.98 and the right
    // edge left to 181.02, while their depths become +64 and -64.
    const float dx = 256 * (1 - std::cos(0.5f * 1.5707964f));
    const float dz = std::fabs(std::floor(256 * std::sin(0.5f * kPi) * 0.25f));  // 64
    const struct {
        CGPoint pos;
        ztVertex3F expected;
    } cases[] = {
        {{0, 0}, {dx, 0, dz}},
        {{0, 1}, {dx, 256, dz}},
        {{1, 0}, {256 - dx, 0, -dz}},
        {{1, 1}, {256 - dx, 256, -dz}},
    };
    for (const auto& c : cases) {
        const ztVertex3F v = grid->vertex(c.pos);
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.pos.x << "," << c.pos.y;
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
        EXPECT_FLOAT_EQ(v.z, c.expected.z);
    }

    ZTFlipY3D* flipY = ZTFlipY3D::actionWithDuration(1);
    ZTGrid3D* gridY = start(flipY);
    flipY->update(0.5f);
    // The same turn about the other axis: the bottom edge rises by dx and the top edge takes the
    // negative depth. The window is square, so dx and dz serve again.
    EXPECT_FLOAT_EQ(gridY->vertex(CGPointMake(1, 0)).y, dx);
    EXPECT_FLOAT_EQ(gridY->vertex(CGPointMake(1, 1)).z, -dz);
}

TEST_F(GridActionTest, PageTurnAtTimeZeroKeepsTheMeshRaisedByAHalf) {
    ZTPageTurn3D* turn = ZTPageTurn3D::actionWithDuration(1, CGSizeMake(4, 4));
    ZTGrid3D* grid = start(turn);
    turn->update(0);
    for (const CGPoint pos : {CGPointMake(0, 0), CGPointMake(2, 3), CGPointMake(4, 4)}) {
        const ztVertex3F o = grid->originalVertex(pos);
        const ztVertex3F v = grid->vertex(pos);
        // x and y get a tolerance because they may pick up rounding on the way through the cone,
        // while the height is compared exactly.
        EXPECT_NEAR(v.x, o.x, 1e-3);
        EXPECT_NEAR(v.y, o.y, 1e-3);
        EXPECT_EQ(v.z, 0.5f);
    }
}

TEST_F(GridActionTest, PageTurnAtTheEndLaysEveryVertexOnTheLeftEdge) {
    // At t = 1 the cone is closed (sin theta = 0); the first frame of a
    // backwards turn shows this frame too.
    ZTPageTurn3D* turn = ZTPageTurn3D::actionWithDuration(1, CGSizeMake(4, 4));
    ZTGrid3D* grid = start(turn);
    turn->update(1);
    // The height of the cone's apex on the line x = 0: -100 - 281.25 = -381.25.
    const float ay = -100 - 500 * 0.75f * 0.75f;
    for (const CGPoint pos : {CGPointMake(0, 0), CGPointMake(0, 4), CGPointMake(2, 3), CGPointMake(4, 0), CGPointMake(4, 4)}) {
        const ztVertex3F o = grid->originalVertex(pos);
        const ztVertex3F v = grid->vertex(pos);
        EXPECT_EQ(v.x, 0.0f) << pos.x << "," << pos.y;
        // Each vertex keeps its distance from the apex but lands on x = 0. Vertex (4, 0) at (256,
        // 0) is about 459.2 away and ends at y of about 78; vertex (0, 0) stays at 0.
        EXPECT_FLOAT_EQ(v.y, std::sqrt(o.x * o.x + (o.y - ay) * (o.y - ay)) + ay) << pos.x << "," << pos.y;
        EXPECT_EQ(v.z, 0.5f);
    }
}

TEST_F(GridActionTest, ALensStartedAgainLaysItselfOnItsNewGrid) {
    ZTLens3D* lens = ZTLens3D::actionWithDuration(1, CGSizeMake(4, 4), CGPointMake(128, 128), 100);
    ZTGrid3D* first = start(lens);
    lens->update(1);
    const float lifted = first->vertex(CGPointMake(1, 2)).z;
    ASSERT_GT(lifted, 0.0f);

    // A repeat starts it again on the same node: a fresh, flat grid.
    lens->startWithTarget(node_.get());
    auto* second = dynamic_cast<ZTGrid3D*>(node_->grid());
    ASSERT_NE(second, first);
    // The position has not changed since the first run, so starting must itself mark the lens for
    // computing; otherwise this update would leave the new grid flat.
    lens->update(0);
    // Exact equality, because the same calculation runs on the same flat mesh.
    EXPECT_EQ(second->vertex(CGPointMake(1, 2)).z, lifted);
}

TEST_F(GridActionTest, ShakingTakesAnyRangeAnIntHolds) {
    // The largest 32-bit int. Doubling it, as a span from -range to range suggests, no longer fits
    // that type.
    const std::int32_t range = 2147483647;
    ZTShaky3D* shaky = ZTShaky3D::actionWithDuration(1, CGSizeMake(1, 1), range, true);
    ZTGrid3D* grid = start(shaky);
    std::srand(11);
    shaky->update(0.5f);
    for (const CGPoint pos : {CGPointMake(0, 0), CGPointMake(1, 1)}) {
        const float dz = grid->vertex(pos).z - grid->originalVertex(pos).z;
        EXPECT_GE(dz, -float(range));
        // The upper bound is included here, unlike in the small-range test: as floats, values
        // close to the range round up to 2147483648, as float(range) does itself.
        EXPECT_LE(dz, float(range));
    }
}

TEST_F(GridActionTest, SizesWhoseMeshCannotBeMadeAreRefused) {
    // A mesh of more vertices than 16-bit indices reach would never be made,
    // and every update would walk its vertices for nothing.
    EXPECT_TRUE(ZTWaves3D::actionWithDuration(1, CGSizeMake(255, 255), 1, 1));
    EXPECT_FALSE(ZTWaves3D::actionWithDuration(1, CGSizeMake(256, 255), 1, 1));
    EXPECT_FALSE(ZTRipple3D::actionWithDuration(1, CGSizeMake(1e9f, 1e9f), CGPointZero, 1, 1, 1));
    // One row is enough to exceed the limit: 70,001 x 2 = 140,002 vertices.
    EXPECT_FALSE(ZTPageTurn3D::actionWithDuration(1, CGSizeMake(70000, 1)));
}

TEST_F(GridActionTest, LensComputesOncePerPosition) {
    ZTLens3D* lens = ZTLens3D::actionWithDuration(1, CGSizeMake(4, 4), CGPointMake(128, 128), 100);
    ZTGrid3D* grid = start(lens);
    EXPECT_TRUE(lens->isDirty());
    lens->update(0);
    EXPECT_FALSE(lens->isDirty());
    const float lifted = grid->vertex(CGPointMake(1, 2)).z;
    // r = 64: p = 0.36, newR = 0.36^0.7 * 100, z = newR * 0.7.
    EXPECT_NEAR(lifted, std::exp(std::log(0.36f) * 0.7f) * 100 * 0.7f, 1e-3);

    // A marker: the lens would lift this vertex, so finding zeros after the next update proves
    // that nothing was recomputed.
    grid->setVertex(CGPointMake(1, 2), ztVertex3F{0, 0, 0});
    lens->update(0.5f);
    EXPECT_EQ(grid->vertex(CGPointMake(1, 2)), (ztVertex3F{0, 0, 0}));  // not computed again
    // Setting the position it already has must not cost a new computation.
    lens->setPosition(CGPointMake(128, 128));
    EXPECT_FALSE(lens->isDirty());
    // Moves the centre onto vertex (1, 2), the marked one, so the recomputation has to lift it.
    lens->setPosition(CGPointMake(64, 128));
    lens->update(0.5f);
    EXPECT_NE(grid->vertex(CGPointMake(1, 2)), (ztVertex3F{0, 0, 0}));
}

TEST_F(GridActionTest, ShakyMovesEachVertexByWholeStepsWithinTheRange) {
    ZTShaky3D* shaky = ZTShaky3D::actionWithDuration(1, CGSizeMake(2, 2), 3, false);
    ZTGrid3D* grid = start(shaky);
    // A fixed seed makes a failure repeatable; the checks hold for whatever steps are drawn.
    std::srand(7);
    shaky->update(0.5f);
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 2; ++j) {
            const CGPoint pos = CGPointMake(float(i), float(j));
            const float dx = grid->vertex(pos).x - grid->originalVertex(pos).x;
            EXPECT_GE(dx, -3);
            // The upper end is excluded: with a range of 3 the possible steps are -3, -2, -1, 0, 1
            // and 2.
            EXPECT_LT(dx, 3);
            EXPECT_EQ(dx, std::trunc(dx));
            // The last argument of the factory was false, so the depth is left alone.
            EXPECT_EQ(grid->vertex(pos).z, 0.0f);
        }
    }
}

TEST_F(GridActionTest, ShakingRangesBelowOneAndEmptyGridsAreRefused) {
    // A range of 0 or less leaves no step to choose from, so no action is made at all.
    EXPECT_FALSE(ZTShaky3D::actionWithDuration(1, CGSizeMake(2, 2), 0, false));
    EXPECT_FALSE(ZTShaky3D::actionWithDuration(1, CGSizeMake(2, 2), -4, true));
    EXPECT_FALSE(ZTWaves3D::actionWithDuration(1, CGSizeMake(0, 3), 1, 1));
    EXPECT_FALSE(ZTGridAction::actionWithDuration(1, CGSizeMake(3, 0)));
}

TEST_F(GridActionTest, AmplitudeWrappersSetTheRateBeforeEachUpdate) {
    const struct {
        const char* name;
        // A plain function pointer works because the lambdas capture nothing. The last two name
        // the return type to convert their own wrapper to the common base.
        ZTAccelDeccelAmplitude* (*make)(ZTAction*, float);
        float t;
        // Worked with rate 2 as the exponent. Accel-deccel doubles the time and mirrors it past 1:
        // 0.25 gives 0.5 squared = 0.25, 0.75 gives 1.5, mirrored to 0.5, and again 0.25. Accel
        // squares 0.5 to 0.25; deccel squares 1 - 0.25 to 0.5625.
        float expected;
    } cases[] = {
        {"accel-deccel", [](ZTAction* a, float d) { return ZTAccelDeccelAmplitude::actionWithAction(a, d); }, 0.25f, 0.25f},
        {"accel-deccel", [](ZTAction* a, float d) { return ZTAccelDeccelAmplitude::actionWithAction(a, d); }, 0.75f, 0.25f},
        {"accel-deccel", [](ZTAction* a, float d) { return ZTAccelDeccelAmplitude::actionWithAction(a, d); }, 0.5f, 1.0f},
        {"accel", [](ZTAction* a, float d) -> ZTAccelDeccelAmplitude* { return ZTAccelAmplitude::actionWithAction(a, d); }, 0.5f, 0.25f},
        {"deccel", [](ZTAction* a, float d) -> ZTAccelDeccelAmplitude* { return ZTDeccelAmplitude::actionWithAction(a, d); }, 0.25f, 0.5625f},
    };
    for (const auto& c : cases) {
        ZTWaves3D* waves = ZTWaves3D::actionWithDuration(1, CGSizeMake(2, 2), 1, 5);
        ZTAccelDeccelAmplitude* wrapper = c.make(waves, 2);
        wrapper->setRate(2);
        start(wrapper);
        wrapper->update(c.t);
        // Read from the wrapped effect, since the wrapper's work is to set that rate.
        EXPECT_FLOAT_EQ(waves->amplitudeRate(), c.expected) << c.name << " at " << c.t;
    }

    // An effect without an amplitude raises at the first update.
    ZTAccelAmplitude* onFlip = ZTAccelAmplitude::actionWithAction(ZTFlipX3D::actionWithDuration(1), 1);
    start(onFlip);
    EXPECT_EQ(raised([&] { onFlip->update(0.5f); }), "IntervalAction (Amplitude): Abstract class needs implementation");
}

TEST_F(GridActionTest, RefusalsRaiseWithTheirNames) {
    // Calls the initialiser directly, because actionWithDuration of a flip takes no size and so
    // cannot ask for a wrong one.
    EXPECT_EQ(raised([] { ztMake<ZTFlipX3D>(ZT_INIT(initWithSize, CGSizeMake(2, 2), 1.0f)); }),
              "FlipX3D: Grid size must be (1,1)");
    // The base action can be made, but it has no mesh of its own to offer, so asking for one
    // raises.
    ZTGridAction* plain = ZTGridAction::actionWithDuration(1, CGSizeMake(2, 2));
    EXPECT_EQ(raised([&] { plain->grid(); }), "GridBase: Abstract class needs implementation");

    // A grid kept for reuse but of another size.
    ZTWaves3D* first = ZTWaves3D::actionWithDuration(1, CGSizeMake(2, 2), 1, 5);
    start(first);
    static_cast<ZTGridBase*>(node_->grid())->setReuseGrid(1);
    ZTWaves3D* other = ZTWaves3D::actionWithDuration(1, CGSizeMake(3, 3), 1, 5);
    // Started on node_ directly: start() would make a new layer without a grid to reuse, and
    // nothing would be refused.
    EXPECT_EQ(raised([&] { other->startWithTarget(node_.get()); }), "GridBase: Cannot reuse grid");
}

TEST_F(GridActionTest, ReuseGridLetsTheNextEffectContinueAndTheOneAfterStartsFlat) {
    ZTLayer* node = ZTLayer::node();
    ZTWaves3D* first = ZTWaves3D::actionWithDuration(1, CGSizeMake(2, 2), 1, 5);
    first->startWithTarget(node);
    first->update(0.25f);
    auto* grid = dynamic_cast<ZTGrid3D*>(node->grid());
    // Copied by value, so it still holds the first effect's last position after the mesh has moved
    // on.
    const ztVertex3F lastFrame = grid->vertex(CGPointMake(1, 1));

    // Grants one reuse, which the second effect uses up when it starts.
    ZTReuseGrid::actionWithTimes(1)->startWithTarget(node);
    ZTWaves3D* second = ZTWaves3D::actionWithDuration(1, CGSizeMake(2, 2), 1, 5);
    second->startWithTarget(node);
    EXPECT_EQ(node->grid(), grid);
    // The displaced mesh has become the second effect's starting point, so the picture does not
    // jump back to flat between them.
    EXPECT_EQ(grid->originalVertex(CGPointMake(1, 1)), lastFrame);

    ZTWaves3D* third = ZTWaves3D::actionWithDuration(1, CGSizeMake(2, 2), 1, 5);
    third->startWithTarget(node);
    auto* fresh = dynamic_cast<ZTGrid3D*>(node->grid());
    EXPECT_NE(fresh, grid);
    // With no reuse left, the third start switches the old grid off and puts a new one in its
    // place.
    EXPECT_FALSE(grid->active());
    // The middle of a flat 2x2 mesh over 256 points, with no trace of the earlier waves.
    EXPECT_EQ(fresh->originalVertex(CGPointMake(1, 1)), (ztVertex3F{128, 128, 0}));
}

TEST_F(GridActionTest, StopAndReuseDoNothingWithoutAnActiveGrid) {
    ZTLayer* bare = ZTLayer::node();
    // Stopping a node that never had a grid is allowed and does not create one.
    ZTStopGrid::action()->startWithTarget(bare);
    EXPECT_FALSE(bare->grid());

    ZTLayer* node = ZTLayer::node();
    ZTWaves3D::actionWithDuration(1, CGSizeMake(2, 2), 1, 5)->startWithTarget(node);
    auto* grid = static_cast<ZTGridBase*>(node->grid());
    ZTStopGrid::action()->startWithTarget(node);
    EXPECT_FALSE(grid->active());
    ZTReuseGrid::actionWithTimes(3)->startWithTarget(node);
    // The stopped grid is still on the node but inactive, so the request for 3 reuses is ignored
    // and the next effect starts from a new mesh.
    EXPECT_EQ(grid->reuseGrid(), 0);
}

TEST_F(GridActionTest, CopiesKeepTheParametersAndResetTheRates) {
    ZTRipple3D* ripple = ZTRipple3D::actionWithDuration(2, CGSizeMake(3, 3), CGPointMake(5, 6), 7, 2, 9);
    ripple->setAmplitudeRate(0.1f);
    Ref<ZTRipple3D> copy = ripple->copy();
    EXPECT_EQ(copy->duration(), 2.0f);
    EXPECT_EQ(copy->gridSize().width, 3.0f);
    EXPECT_EQ(copy->amplitude(), 9.0f);
    // Back at 1, not the 0.1 set on the original: the rate belongs to a running effect and is not
    // one of its parameters.
    EXPECT_EQ(copy->amplitudeRate(), 1.0f);
    EXPECT_EQ(copy->position().x, 5.0f);

    // The older argument order makes the same effect.
    ZTRipple3D* older = ZTRipple3D::actionWithPosition(CGPointMake(5, 6), 7, 2, 9, CGSizeMake(3, 3), 2);
    EXPECT_EQ(older->gridSize().height, 3.0f);
    EXPECT_EQ(older->duration(), 2.0f);
    EXPECT_EQ(older->amplitude(), 9.0f);
}

}  // namespace
