// The older operation names forward to today's operations.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "engine/core/support/ZTArray.h"
#include "engine/core/support/ZTKeyedCoder.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "tests/engine/core/director/DirectorFixture.h"

namespace {

// Counts its calls, so a test can tell how often a scheduler reached it.
class Ticker : public ZTObject {
    ZT_CLASS(Ticker)

public:
    bool init() { return true; }
    void tick(float) { ++ticks; }
    int ticks = 0;
};

class OlderNamesTest : public DirectorTest {
protected:
    // gtest runs SetUp and TearDown between the fixture's construction and destruction, so this
    // scope is already open when DirectorTest sets up the view and still open when it resets the
    // director.
    ZTAutoreleaseScope pool_;
};

TEST_F(OlderNamesTest, SharedPartsAreTheDirectors) {
    // These compare pointers: the shared accessors must answer the director's own parts, not
    // second instances.
    EXPECT_EQ(ZTScheduler::sharedScheduler(), director_->scheduler());
    EXPECT_EQ(ZTActionManager::sharedManager(), director_->actionManager());
    EXPECT_EQ(ZTTouchDispatcher::sharedDispatcher(), director_->touchDispatcher());
    EXPECT_EQ(director_->openGLView(), director_->view());
    // Compared once while running and checked again after pause(), so a getter with a fixed answer
    // would fail one of the two.
    EXPECT_EQ(director_->getIsPaused(), director_->isPaused());
    director_->pause();
    EXPECT_TRUE(director_->getIsPaused());
    director_->resume();
    director_->setDisplayFPS(true);
    EXPECT_TRUE(director_->displayStats());
    director_->setDisplayFPS(false);
    // Despite its name this answers a text, not a director.
    EXPECT_EQ(ZTDirector::defaultDirector(), "ZTDirector");
}

TEST_F(OlderNamesTest, SchedulerNamesTakeTheirArgumentsInTheOlderOrder) {
    // A scheduler of the test's own: it moves only through the update calls below, and the
    // director's frames play no part.
    Ref<ZTScheduler> scheduler = ztMake<ZTScheduler>(ZT_INIT(init));
    Ref<Ticker> a = ztMake<Ticker>(ZT_INIT(init));
    Ref<Ticker> b = ztMake<Ticker>(ZT_INIT(init));
    // paused, then repeat 1 (two calls), then delay 0
    scheduler->scheduleSelectorForTargetIntervalPausedRepeatDelay(ZT_SELECTOR(Ticker, tick), a.get(), 0, false, 1, 0);
    // Differs from a only in the paused flag. After five updates b has no ticks but is still known
    // to the scheduler as paused, whereas a stopped after 1 + 1 = 2 calls.
    scheduler->scheduleSelectorForTargetIntervalPausedRepeatDelay(ZT_SELECTOR(Ticker, tick), b.get(), 0, true, 1, 0);
    for (int i = 0; i < 5; ++i) scheduler->update(0.1f);
    EXPECT_EQ(a->ticks, 2);
    EXPECT_EQ(b->ticks, 0);
    EXPECT_TRUE(scheduler->isTargetPaused(b.get()));

    scheduler->scheduleSelector(ZT_SELECTOR(Ticker, tick), a.get(), 0, false);
    scheduler->unscheduleAllSelectorsForTarget(a.get());
    // With interval 0 a selector still registered would fire in this update, so an unchanged count
    // of 2 proves the removal.
    scheduler->update(0.1f);
    EXPECT_EQ(a->ticks, 2);
    scheduler->scheduleSelector(ZT_SELECTOR(Ticker, tick), a.get(), 0, false);
    // Names no target, unlike the call above, and so has to clear a's new registration along with
    // the rest.
    scheduler->unscheduleAllSelectors();
    scheduler->update(0.1f);
    EXPECT_EQ(a->ticks, 2);
}

TEST_F(OlderNamesTest, NodeLayerAndActionNames) {
    ZTNode* node = ZTNode::node();
    // The older flag has the opposite sense: relative false means that the anchor point is ignored
    // for the position, and both getters must agree on that.
    node->setIsRelativeAnchorPoint(false);
    EXPECT_TRUE(node->isIgnoreAnchorPointForPosition());
    EXPECT_FALSE(node->isRelativeAnchorPoint());
    node->setIsRelativeAnchorPoint(true);
    EXPECT_FALSE(node->isIgnoreAnchorPointForPosition());

    ZTLayer* layer = ZTLayer::node();
    layer->setIsTouchEnabled(true);
    EXPECT_TRUE(layer->isTouchEnabled());
    layer->setIsAccelerometerEnabled(true);
    EXPECT_TRUE(layer->isAccelerometerEnabled());

    ZTArray* actions = ZTArray::array();
    actions->addObject(ZTDelayTime::actionWithDuration(1));
    actions->addObject(ZTDelayTime::actionWithDuration(2));
    // The same two delays give different lengths: a sequence adds them, 1 + 2 = 3, while a spawn
    // runs them side by side and lasts as long as the longer, 2.
    EXPECT_EQ(ZTSequence::actionsWithArray(actions)->duration(), 3.0f);
    EXPECT_EQ(ZTSpawn::actionsWithArray(actions)->duration(), 2.0f);
}

TEST_F(OlderNamesTest, ATouchConvertsToGLFromItsViewLocation) {
    ZTTouch* touch = ZTTouch::touchWithLocation(CGPointMake(10, 20), 0);
    const CGPoint gl = director_->convertTouchToGL(touch);
    EXPECT_NEAR(gl.x, 10, 1e-3);
    // View coordinates count y from the top and GL coordinates from the bottom, so in the
    // fixture's 480-point view 20 becomes 480 - 20 = 460.
    EXPECT_NEAR(gl.y, 460, 1e-3);
    // A null touch gives the zero point.
    EXPECT_EQ(director_->convertTouchToGL(nullptr), CGPointZero);
    EXPECT_EQ(director_->convertTouchToGL(touch), director_->convertToGL(touch->locationInView()));
}

TEST_F(OlderNamesTest, AnArrayCodesItsItemsUnderNsarray) {
    Ref<ZTArray> original = ztMake<ZTArray>(ZT_INIT(init));
    Ref<Ticker> a = ztMake<Ticker>(ZT_INIT(init));
    Ref<Ticker> b = ztMake<Ticker>(ZT_INIT(init));
    original->addObject(a.get());
    original->addObject(b.get());
    // a goes in a second time, to show that duplicates keep their own places.
    original->addObject(a.get());
    Ref<ZTKeyedCoder> coder = ztMake<ZTKeyedCoder>(ZT_INIT(init));
    original->encodeWithCoder(coder.get());
    EXPECT_TRUE(coder->containsValueForKey("nsarray"));

    Ref<ZTArray> decoded = ztMake<ZTArray>(ZT_INIT(initWithCoder, coder.get()));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->count(), 3u);
    // Pointers are compared, so within one coder the decoded array holds the very same objects and
    // not copies.
    EXPECT_EQ(decoded->objectAtIndex(0), a.get());
    EXPECT_EQ(decoded->objectAtIndex(1), b.get());
    EXPECT_EQ(decoded->objectAtIndex(2), a.get());
    EXPECT_TRUE(decoded->isEqualToArray(original.get()));

    Ref<ZTKeyedCoder> empty = ztMake<ZTKeyedCoder>(ZT_INIT(init));
    // A coder without the "nsarray" key is no failure: init succeeds and the array is empty, where
    // a failed init would have left the Ref empty.
    Ref<ZTArray> none = ztMake<ZTArray>(ZT_INIT(initWithCoder, empty.get()));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count(), 0u);
}

}  // namespace
