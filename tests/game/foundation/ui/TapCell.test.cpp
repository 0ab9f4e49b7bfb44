/*
 * Checks when a tappable cell reports a press, a tap and a release, by playing scripted fingers on
 * a stage and comparing the order of the reports. ProbeCell turns its hooks, and its own
 * destruction, into lines of a trace that the fixture also holds, so a test can read them even
 * after the cell is gone. A test issues touch phases and then steps frames before it looks at the
 * trace, which is cleared between scenarios that share a test. The last test uses a plain TapCell
 * instead, to cover its tap block.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "game/foundation/ui/TapCell.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/TouchCounter.h"

namespace {

using Trace = std::vector<std::string>;

// A 40 x 40-point cell that writes what it is told into a trace that outlives it.
class ProbeCell : public TapCell {
    ZT_CLASS(ProbeCell)

public:
    static ProbeCell* cellNamed(std::string name, std::shared_ptr<Trace> trace) {
        ProbeCell* cell = ProbeCell::node();
        cell->name_ = std::move(name);
        cell->trace_ = std::move(trace);
        cell->setContentSize(CGSizeMake(40, 40));
        return cell;
    }
    std::function<void()> onTap;

protected:
    // A destructor's body runs before the members are destroyed, so name_ and trace_ can still be
    // used here.
    ~ProbeCell() override { note("freed"); }
    void cellPressed() override { note("pressed"); }
    // Writes its entry before running onTap, so whatever the callback does to the cell or its
    // parents comes later in the trace. The overrides here don't call TapCell's own versions.
    void cellTapped() override {
        note("tapped");
        if (onTap) onTap();
    }
    void cellReleased() override { note("released"); }

private:
    // A cell has no trace until cellNamed() hands it one, and a null trace makes this do nothing.
    // The name in front, as in "cell pressed", tells apart cells that share a trace.
    void note(const std::string& what) {
        if (trace_) trace_->push_back(name_ + " " + what);
    }
    std::string name_;
    std::shared_ptr<Trace> trace_;
};

class TapCellTest : public OverlayTest {
protected:
    // A cell whose box spans (100, 200) to (140, 240), on the stage.
    ProbeCell* addCell(const std::string& name = "cell", ZTNode* parent = nullptr) {
        ProbeCell* cell = ProbeCell::cellNamed(name, trace_);
        cell->setPosition(CGPointMake(100, 200));
        (parent ? parent : scene_)->addChild(cell);
        return cell;
    }
    // Asks the dispatcher and not the cell, so it shows whether touches can really reach the cell.
    static bool registered(ZTObject* cell) {
        return ZTDirector::sharedDirector()->touchDispatcher()->findHandler(cell) != nullptr;
    }
    void drag(CGPoint from, CGPoint to) {
        began(1, from);
        stepFrames(1);
        moved(1, to);
        stepFrames(1);
        ended(1, to);
        stepFrames(1);
    }
    // The middle of addCell()'s box, 20 points from each edge, so a small movement from here stays
    // inside and a missing tap can't come from leaving the box.
    static constexpr CGPoint kOn{120, 220};
    std::shared_ptr<Trace> trace_ = std::make_shared<Trace>();
};

// Each case is one press and one lift on the same cell. The limit is a straight-line distance and
// is exclusive: with tolerance 4, (122.8, 222.8) is about 3.96 points away and taps, (122.9,
// 222.9) is about 4.10 away and doesn't, and (124, 220), exactly 4 away, doesn't either.
TEST_F(TapCellTest, AnyMovementIsAMoveUnlessTheCellGrantsATolerance) {
    struct Case {
        float tolerance;  // 0: the default
        bool moves;       // a moved phase before the lift, or only the lift
        CGPoint to;       // from (120, 220)
        bool tap;
    };
    const Case cases[] = {
        // By default the finger may not move at all: a report of a movement
        // makes a move even where it changed nothing.
        {0, false, {120, 220}, true},     {0, true, {120, 220}, false},    {0, true, {121, 220}, false},
        {0, true, {120, 219}, false},     {0, true, {120.5f, 220}, false}, {0, false, {121, 220}, false},
        // A granted tolerance lets the finger stray less than that far.
        {4, true, {120, 220}, true},      {4, true, {123, 220}, true},     {4, true, {120, 216.1f}, true},
        {4, true, {122.8f, 222.8f}, true}, {4, true, {124, 220}, false},    {4, true, {122.9f, 222.9f}, false},
        {4, false, {124, 220}, false},    {4, true, {120, 250}, false},
    };
    ProbeCell* cell = addCell();
    EXPECT_EQ(cell->moveTolerance(), 0);
    for (const Case& c : cases) {
        trace_->clear();
        cell->setMoveTolerance(c.tolerance);
        began(1, kOn);
        stepFrames(1);
        // Without a moved phase the lift's own position has to decide: at tolerance 0, lifting at
        // (121, 220) is no tap.
        if (c.moves) {
            moved(1, c.to);
            stepFrames(1);
        }
        ended(1, c.to);
        stepFrames(1);
        // The press and the release come either way; only the entry between them depends on the
        // movement.
        const Trace expected =
            c.tap ? Trace{"cell pressed", "cell tapped", "cell released"} : Trace{"cell pressed", "cell released"};
        EXPECT_EQ(*trace_, expected) << "tolerance " << c.tolerance << (c.moves ? ", moved to " : ", lifted at ")
                                     << c.to.x << ", " << c.to.y;
    }
}

TEST_F(TapCellTest, AMoveStaysAMoveWhenTheFingerComesBackAndALiftFarAwayIsAMove) {
    addCell()->setMoveTolerance(4);
    began(1, kOn);
    stepFrames(1);
    // Ten points is past the tolerance of 4, and returning to the start below doesn't undo it.
    moved(1, CGPointMake(130, 220));
    stepFrames(1);
    moved(1, kOn);
    stepFrames(1);
    ended(1, kOn);
    stepFrames(1);
    EXPECT_EQ(*trace_, (Trace{"cell pressed", "cell released"}));

    // No moved phase at all, only the lift somewhere else.
    trace_->clear();
    began(1, kOn);
    stepFrames(1);
    // 19 points from the press but still inside the box, whose right edge is at 140, so it is the
    // distance that rules out the tap.
    ended(1, CGPointMake(139, 220));
    stepFrames(1);
    EXPECT_EQ(*trace_, (Trace{"cell pressed", "cell released"}));
}

TEST_F(TapCellTest, ACancelledTouchReleasesWithoutATapAndASecondFingerIsNotClaimed) {
    addCell();
    began(1, kOn);
    stepFrames(1);
    script_.cancelled(clock_.now(), 1, kOn.x, viewY(kOn));
    stepFrames(1);
    EXPECT_EQ(*trace_, (Trace{"cell pressed", "cell released"}));

    trace_->clear();
    began(1, kOn);
    // Also inside the box and lifted first; had the cell claimed this finger too, the trace would
    // hold more than one press, tap and release.
    began(2, CGPointMake(110, 210));
    stepFrames(1);
    ended(2, CGPointMake(110, 210));
    ended(1, kOn);
    stepFrames(1);
    EXPECT_EQ(*trace_, (Trace{"cell pressed", "cell tapped", "cell released"})) << "one press, by the first finger";
}

TEST_F(TapCellTest, OnlyATouchOnTheShownCellPressesIt) {
    ZTLayer* holder = ZTLayer::node();
    scene_->addChild(holder);
    ProbeCell* cell = addCell("cell", holder);
    tap(CGPointMake(141, 220));
    EXPECT_TRUE(trace_->empty()) << "beside the box";
    // The far corner of the box. Three entries make a full press, tap and release.
    tap(CGPointMake(140, 240));
    EXPECT_EQ(trace_->size(), 3u) << "its edges are in";

    struct Case {
        ZTNode* hidden;
        const char* what;
    };
    for (const Case& c : {Case{cell, "the cell"}, Case{holder, "an ancestor"}}) {
        trace_->clear();
        c.hidden->setVisible(false);
        tap(kOn);
        EXPECT_TRUE(trace_->empty()) << c.what << " hidden";
        // Hidden while pressed: released without a tap.
        c.hidden->setVisible(true);
        began(1, kOn);
        stepFrames(1);
        // The finger doesn't move, so the missing tap is due to visibility alone. The press still
        // gets its release.
        c.hidden->setVisible(false);
        ended(1, kOn);
        stepFrames(1);
        EXPECT_EQ(*trace_, (Trace{"cell pressed", "cell released"})) << c.what << " hidden while pressed";
        // Shown again, because the ancestor case needs the cell itself to be visible.
        c.hidden->setVisible(true);
    }
}

TEST_F(TapCellTest, ACellListensFromEnteringTheStageUntilLeavingIt) {
    // The references held here keep the cell and its layer alive while they are off the stage, so
    // the same cell can enter again.
    Ref<ProbeCell> cell = ProbeCell::cellNamed("cell", trace_);
    cell->setPosition(CGPointMake(100, 200));
    Ref<ZTLayer> offStage = ZTLayer::node();
    offStage->addChild(cell.get());
    EXPECT_FALSE(registered(cell.get())) << "not on the stage yet";
    tap(kOn);
    EXPECT_TRUE(trace_->empty());

    scene_->addChild(offStage.get());
    EXPECT_TRUE(registered(cell.get()));
    tap(kOn);
    EXPECT_EQ(trace_->size(), 3u);

    // Leaving mid-press: no end ever comes, and the next entry starts afresh.
    trace_->clear();
    began(1, kOn);
    stepFrames(1);
    // Leaving while the finger is down unregisters the cell, so the lift below doesn't reach it
    // and the trace stops at the press. A subclass can't count on cellReleased() to undo its
    // pressed state in this case.
    offStage->removeFromParentAndCleanup(false);
    EXPECT_FALSE(registered(cell.get()));
    ended(1, kOn);
    stepFrames(1);
    EXPECT_EQ(*trace_, (Trace{"cell pressed"}));
    scene_->addChild(offStage.get());
    trace_->clear();
    tap(kOn);
    EXPECT_EQ(*trace_, (Trace{"cell pressed", "cell tapped", "cell released"}));

    // Touches off: out now and across a later entry, back when turned on.
    cell->setTouchEnabled(false);
    EXPECT_FALSE(registered(cell.get()));
    // Entering the stage registers a cell whose touches are on; the off setting has to outlast
    // this round trip.
    offStage->removeFromParentAndCleanup(false);
    scene_->addChild(offStage.get());
    EXPECT_FALSE(registered(cell.get()));
    cell->setTouchEnabled(true);
    EXPECT_TRUE(registered(cell.get()));
    trace_->clear();
    tap(kOn);
    EXPECT_EQ(trace_->size(), 3u);
}

TEST_F(TapCellTest, PriorityDecidesWhoSeesTheTouchBeforeASwallowingLayer) {
    struct Case {
        int priority;
        bool seen;
    };
    // The counter swallows at priority 0 and registered after the cell: it goes first among equals.
    const Case cases[] = {{-1, true}, {0, false}, {1, false}};
    for (const Case& c : cases) {
        ProbeCell* cell = addCell();
        // Lower numbers go first: -1 gets the touch before the counter at 0, while 1 comes after
        // it and sees nothing.
        cell->setTouchPriority(c.priority);
        TouchCounter* wall = TouchCounter::node();
        scene_->addChild(wall);
        // Cleared once the previous case's cell has been removed, so that an entry from its
        // destruction can't stand first in the trace.
        trace_->clear();
        tap(kOn);
        EXPECT_EQ(!trace_->empty() && trace_->front() == "cell pressed", c.seen) << c.priority;
        wall->removeFromParentAndCleanup(true);
        cell->removeFromParentAndCleanup(true);
        stepFrames(1);
    }
    // A registered cell moves at once.
    ProbeCell* cell = addCell();
    TouchCounter* wall = TouchCounter::node();
    scene_->addChild(wall);
    // The counter is already registered when the priority changes, so the cell has to overtake it,
    // from 0 to -5, without leaving the stage.
    cell->setTouchPriority(-5);
    trace_->clear();
    tap(kOn);
    EXPECT_EQ(trace_->size(), 3u);
    wall->removeFromParentAndCleanup(true);
}

TEST_F(TapCellTest, CellsNeverSwallowSoOverlappingCellsAllSeeTheTouchInPriorityOrder) {
    addCell("back")->setTouchPriority(0);
    addCell("front")->setTouchPriority(-129);
    tap(kOn);
    // Both cells get the press before either gets the lift, and at the lift the front cell
    // finishes its tap and release before the back one starts. The order follows the priorities,
    // -129 before 0, and not the order of adding.
    EXPECT_EQ(*trace_, (Trace{"front pressed", "back pressed", "front tapped", "front released", "back tapped",
                              "back released"}));
}

TEST_F(TapCellTest, ATapThatTakesItsScreenAwayEndsSafelyAndTheCellGoesWithTheDispatch) {
    ZTLayer* screen = ZTLayer::node();
    scene_->addChild(screen);
    ProbeCell* cell = addCell("cell", screen);
    ZTWeak<ProbeCell> weak(cell);
    // Runs from inside cellTapped(), while the cell and this function object, which is its member,
    // are still in use. The cell must therefore outlive the call although its screen has left the
    // scene.
    cell->onTap = [screen] { screen->removeFromParentAndCleanup(true); };
    began(1, kOn);
    stepFrames(1);
    ended(1, kOn);
    stepFrames(1);
    // Released after the tap took the screen, then freed once the dispatch was over.
    EXPECT_EQ(*trace_, (Trace{"cell pressed", "cell tapped", "cell released", "cell freed"}));
    EXPECT_EQ(weak.lock(), nullptr);
}

TEST_F(TapCellTest, TheDefaultCellHitsItsContentBoxAndCallsItsBlock) {
    TapCell* cell = TapCell::node();
    cell->setContentSize(CGSizeMake(20, 10));
    cell->setPosition(CGPointMake(50, 50));
    int taps = 0;
    TapCell* seen = nullptr;
    // The block keeps references to taps and seen, so no tap may reach the cell once this test
    // body has returned.
    cell->setTapBlock([&](TapCell* tapped) {
        ++taps;
        seen = tapped;
    });
    scene_->addChild(cell);
    EXPECT_EQ(cell->touchPriority(), 0);
    // The box spans (50, 50) to (70, 60), so this lands one point to the right of it, and the next
    // tap in its middle.
    tap(CGPointMake(71, 55));
    EXPECT_EQ(taps, 0);
    tap(CGPointMake(60, 55));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(seen, cell);
}

}  // namespace
