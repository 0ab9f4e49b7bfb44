/*
 * Drives the actions that take time through frames of fixed length and compares positions, angles,
 * colours or logged calls with values worked out by hand. Most tests go through the fixture: run
 * starts an action, frames adds time, running tells whether it is still active. The first frame of
 * a run adds no time, so an action of 1 s needs three frames of 0.5 s, at 0, 0.5 and 1 s. Tests
 * that need an exact progress value call startWithTarget and update themselves, with start first.
 * Recorder and say write what happens into the fixture's log, whose order is then compared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/support/ZTArray.h"
#include "tests/engine/core/actions/ActionTestSupport.h"
#include "tests/support/Probe.h"

namespace {

using IntervalActionTest = ActionFixture;

// A call action that logs its name when it acts.
ZTCallBlock* say(CallLog& log, std::string name) {
    // Holds the log by reference and the name by value: the log has to outlive the action, while
    // the caller's string may go away.
    return ZTCallBlock::actionWithBlock([&log, name] { log.push_back(name); });
}

// ---- Sequence ------------------------------------------------------------------------------

TEST_F(IntervalActionTest, SequenceFinishesTheFirstActionBeforeTheSecondGetsTheRestOfTheFrame) {
    // The sequence lasts 2 s with its split at 0.5. The second frame brings it to 1.5 s, or 0.75
    // of the whole, so B gets (0.75 - 0.5) / 0.5 = 0.5. The third frame would reach 2 s, where B
    // is updated to 1 and stopped, and the fourth finds nothing to do.
    run(ZTSequence::actionOne(Recorder::make(log, "A", 1.0f), Recorder::make(log, "B", 1.0f)));
    frames(1, 1.0f, &log);
    frames(1, 1.5f, &log);  // crosses the split at 1 s: A ends, B gets 0.5
    frames(2, 0.5f, &log);
    EXPECT_EQ(log, (CallLog{"|1", "A:start", "A:update 0",                                   //
                            "|2", "A:update 1", "A:stop", "B:start", "B:update 0.5",         //
                            "|3", "B:update 1", "B:stop",                                    //
                            "|4"}));
}

TEST_F(IntervalActionTest, SequenceGoingBackFromTheSecondActionRestartsTheFirst) {
    ZTSequence* seq = ZTSequence::actionOne(Recorder::make(log, "A", 1.0f), Recorder::make(log, "B", 1.0f));
    seq->startWithTarget(node);
    // At 0.75 the split at 0.5 is already passed. A still gets its start, its end state and its
    // stop before B starts, so no part of the sequence is skipped when time jumps.
    seq->update(0.75f);  // A was never updated: it is run through at once
    // 0.25 lies before the split, so B is wound back to 0 and stopped, and A is started anew at
    // 0.25 / 0.5 = 0.5.
    seq->update(0.25f);
    // Stops only the part that is active, which is A after the step back; B already had its stop.
    seq->stop();
    EXPECT_EQ(log, (CallLog{"A:start", "A:update 1", "A:stop", "B:start", "B:update 0.5",  //
                            "B:update 0", "B:stop", "A:start", "A:update 0.5",             //
                            "A:stop"}));
}

TEST_F(IntervalActionTest, InstantActionsInASequenceActWhereTheyStand) {
    struct Case {
        const char* name;
        std::function<ZTFiniteTimeAction*(CallLog&)> make;
        CallLog expected;  // "|n" marks the start of frame n; frames of 0.5 s
    };
    // Four frames put the clock at 0, 0.5, 1 and 1.5 s. A call in front of a delay acts at 0 s in
    // frame 1, and a call behind a delay of 1 s acts in frame 3. Three instants need a second
    // frame because the first two form an inner sequence of their own, and the outer one reaches
    // its second part only in the next frame.
    const std::vector<Case> cases = {
        {"three instants: two in the first frame, the last in the second",
         [](CallLog& l) { return ZTSequence::actions({say(l, "a"), say(l, "b"), say(l, "c")}); },
         {"|1", "a", "b", "|2", "c", "|3", "|4"}},
        {"call then delay: the first frame",
         [](CallLog& l) { return ZTSequence::actions({say(l, "a"), ZTDelayTime::actionWithDuration(1.0f)}); },
         {"|1", "a", "|2", "|3", "|4"}},
        {"delay then call: the frame the delay ends",
         [](CallLog& l) { return ZTSequence::actions({ZTDelayTime::actionWithDuration(1.0f), say(l, "a")}); },
         {"|1", "|2", "|3", "a", "|4"}},
        {"call, delay, call",
         [](CallLog& l) {
             return ZTSequence::actions({say(l, "a"), ZTDelayTime::actionWithDuration(1.0f), say(l, "b")});
         },
         {"|1", "a", "|2", "|3", "b", "|4"}},
        {"from an array",
         [](CallLog& l) {
             // The delays of 0.5 s add up, so a is due at 0.5 s in frame 2 and b at 1 s in frame
             // 3.
             ZTArray* list = ZTArray::array();
             list->addObject(ZTDelayTime::actionWithDuration(0.5f));
             list->addObject(say(l, "a"));
             list->addObject(ZTDelayTime::actionWithDuration(0.5f));
             list->addObject(say(l, "b"));
             return ZTSequence::actionWithArray(list);
         },
         {"|1", "|2", "a", "|3", "b", "|4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the action is made and run, because the whole log is compared and the
        // cases share it.
        log.clear();
        run(c.make(log));
        frames(4, 0.5f, &log);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(running());
    }
}

TEST_F(IntervalActionTest, SequenceListsFoldFromTheLeft) {
    ZTDelayTime* a = ZTDelayTime::actionWithDuration(1.0f);
    ZTDelayTime* b = ZTDelayTime::actionWithDuration(2.0f);
    ZTDelayTime* c = ZTDelayTime::actionWithDuration(4.0f);

    // Callers cannot count on getting a ZTSequence back: a list of one gives the action itself and
    // an empty list gives null. This is why the result below goes through a dynamic_cast.
    EXPECT_EQ(ZTSequence::actions({a}), a);  // one action is answered itself
    EXPECT_EQ(ZTSequence::actions({nullptr, a}), nullptr);
    EXPECT_EQ(ZTSequence::actions({}), nullptr);
    EXPECT_EQ(ZTSequence::actionWithArray(ZTArray::array()), nullptr);
    EXPECT_EQ(ZTSequence::actionOne(a, nullptr), nullptr);

    auto* abc = dynamic_cast<ZTSequence*>(ZTSequence::actions({a, b, c}));
    ASSERT_NE(abc, nullptr);
    // The duration is the sum over the nested parts, 1 + 2 + 4.
    EXPECT_FLOAT_EQ(abc->duration(), 7.0f);
    EXPECT_EQ(abc->second(), c);  // ((a then b) then c)
    auto* ab = dynamic_cast<ZTSequence*>(abc->first());
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->first(), a);
    EXPECT_EQ(ab->second(), b);
    // A null ends the list, as the terminator of a list would.
    EXPECT_FLOAT_EQ(ZTSequence::actions({a, b, nullptr, c})->duration(), 3.0f);

    // An array can hold any object, so its entries are checked when the sequence is built: a node
    // among them throws and is not passed over.
    ZTArray* mixed = ZTArray::array();
    mixed->addObject(a);
    mixed->addObject(node);
    EXPECT_THROW(ZTSequence::actionWithArray(mixed), ZTException);
}

// ---- Spawn ---------------------------------------------------------------------------------------

TEST_F(IntervalActionTest, SpawnPadsTheShorterActionSoBothEndTogether) {
    // The spawn lasts as long as its longer part, here 2 s. The move of 1 s is followed by a wait,
    // so x stays at 100 during the second half.
    ZTSpawn* spawn = ZTSpawn::actionOne(ZTMoveBy::actionWithDuration(1.0f, CGPoint{100, 0}),
                                        ZTMoveBy::actionWithDuration(2.0f, CGPoint{0, 100}));
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->duration(), 2.0f);
    // Held by a reference because it is run only after the forward run has ended.
    Ref<ZTSpawn> reversed = spawn->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_FLOAT_EQ(reversed->duration(), 2.0f);

    run(spawn);
    // One point for each 0.5 s from 0 to 2 s: x gains 50 a step until 1 s, while y gains 25 a step
    // to the end.
    const std::vector<CGPoint> forward = {{0, 0}, {50, 25}, {100, 50}, {100, 75}, {100, 100}};
    for (CGPoint expected : forward) {
        frames(1, 0.5f);
        expectNear(node->position(), expected);
    }
    EXPECT_FALSE(running());

    // Reversed, the shorter action waits first and then runs back.
    run(reversed);
    // Reversing also swaps the order of the move and its wait: x stays at 100 for the first second
    // and falls in the last one, so the points are those of the forward run read backwards.
    const std::vector<CGPoint> backward = {{100, 100}, {100, 75}, {100, 50}, {50, 25}, {0, 0}};
    for (CGPoint expected : backward) {
        frames(1, 0.5f);
        expectNear(node->position(), expected);
    }
    EXPECT_FALSE(running());
}

// ---- Repeat ----------------------------------------------------------------------------------------

TEST_F(IntervalActionTest, RepeatCarriesTheOvershootIntoTheNextRepetition) {
    run(ZTRepeat::actionWithAction(ZTMoveBy::actionWithDuration(1.0f, CGPoint{100, 0}), 2));
    // 0.75 s frames: the second frame ends the first repetition at 0.5 s past its
    // end, which the second repetition starts with.
    const std::vector<float> xs = {0, 75, 150, 200};
    // The clock goes 0, 0.75, 1.5, 2.25 s. The last value lies past the total of 2 s and is cut
    // there, so x ends at 200 and not at 225.
    for (float x : xs) {
        frames(1, 0.75f);
        EXPECT_NEAR(node->position().x, x, 1e-3f);
    }
    EXPECT_FALSE(running());
}

TEST_F(IntervalActionTest, RepeatOfTenShortActionsEndsWhenItsProgressReachesOne) {
    // Ten shares of 0.1 add up to just above 1 in float: the last repetition is
    // still closed, at the end and not a frame later.
    ZTRepeat* repeat = ZTRepeat::actionWithAction(ZTMoveBy::actionWithDuration(0.1f, CGPoint{10, 0}), 10);
    run(repeat);
    // The first of the ten frames adds no time, so they reach 0.9 s: nine moves of 10 are done and
    // the repeat still runs. The next frame reaches 1 s.
    frames(10, 0.1f);
    EXPECT_TRUE(running());
    EXPECT_NEAR(node->position().x, 90.0f, 1e-3f);
    frames(1, 0.1f);
    EXPECT_FALSE(running());
    // Counts finished repetitions, so 10 shows that the last one was closed as well and not merely
    // cut off at the end.
    EXPECT_EQ(repeat->total(), 10u);
    EXPECT_NEAR(node->position().x, 100.0f, 1e-3f);
}

TEST_F(IntervalActionTest, RepeatForeverCarriesTheOvershootOfAMove) {
    run(ZTRepeatForever::actionWithAction(ZTMoveBy::actionWithDuration(1.0f, CGPoint{100, 0})));
    // 0.4 s frames: the fourth ends the first cycle at 1.2 s; the next starts at 0.2 s.
    const std::vector<float> xs = {0, 40, 80, 120, 160, 200, 240};
    // The clock goes up by 0.4 s to 2.4 s at 100 units a second. Each new cycle moves on from
    // where the node stands, so x grows past 100 and does not jump back.
    for (float x : xs) {
        frames(1, 0.4f);
        EXPECT_NEAR(node->position().x, x, 1e-3f);
    }
    EXPECT_TRUE(running());
}

// An instant action that acts when it is started (as the grid reuse action does).
class ActsOnStart : public ZTActionInstant {
    ZT_CLASS(ActsOnStart)

public:
    // Borrows the counter: the int has to outlive the action and its copies.
    static ActsOnStart* make(int& count) {
        auto* a = ztCreate<ActsOnStart>(ZT_INIT(init));
        a->count_ = &count;
        return a;
    }
    void startWithTarget(ZTObject* target) override {
        // The base start runs first, so the action has its target by the time it counts.
        ZTActionInstant::startWithTarget(target);
        ++*count_;
    }
    // Hands the counter's address on, so starts of a copy are counted in the same int as those of
    // the original.
    ActsOnStart* copy() const override {
        return ztCreate<ActsOnStart>([&](ActsOnStart& a) {
            a.count_ = count_;
            return a.init();
        });
    }

private:
    int* count_ = nullptr;
};

TEST_F(IntervalActionTest, RepeatOfAnInstantActionCountsOneLessAndZeroDoesNotWrap) {
    struct Case {
        bool actsOnStart;
        std::uint32_t count;
        // For the block action this is the number of calls, for ActsOnStart the number of starts.
        // Asked for 3 repetitions, the first acts 2 times and the second 3 times.
        int acts;  // calls in update, or starts
    };
    const std::vector<Case> cases = {
        {false, 3, 2},  // acts in update: one time less than asked
        {false, 1, 0},
        {false, 0, 0},  // no wrap-around to four billion repetitions
        {true, 3, 3},   // acts when started: once per repetition
        {true, 1, 1},
        {true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.actsOnStart ? "on start" : "in update") << " x" << c.count);
        int acts = 0;
        // The two branches have unrelated pointer types, so one is cast to the common base to give
        // the conditional a type.
        ZTFiniteTimeAction* inner = c.actsOnStart ? static_cast<ZTFiniteTimeAction*>(ActsOnStart::make(acts))
                                                  : ZTCallBlock::actionWithBlock([&acts] { ++acts; });
        ZTRepeat* repeat = ZTRepeat::actionWithAction(inner, c.count);
        ASSERT_NE(repeat, nullptr);
        // Guards the case of 0: taking one from an unsigned 0 would give 4294967295, which is far
        // above the count asked for.
        EXPECT_LE(repeat->times(), c.count);
        run(repeat);
        frames(5, 0.1f);
        EXPECT_EQ(acts, c.acts);
        EXPECT_FALSE(running());

        // A copy and a reverse carry the count that was asked for.
        Ref<ZTRepeat> copy = Ref<ZTRepeat>(repeat->copy());
        // If an already lowered count were handed on as the count to repeat, each copy would lose
        // another repetition, 3 to 2 to 1.
        EXPECT_EQ(copy->times(), repeat->times());
        // Original and copy need an inner action each, since either may run while the other does.
        EXPECT_NE(copy->innerAction(), repeat->innerAction());
        ASSERT_NE(repeat->reverse(), nullptr);
        EXPECT_EQ(repeat->reverse()->times(), repeat->times());
    }
}

// ---- Rotation and skew ---------------------------------------------------------------------------

TEST_F(IntervalActionTest, RotateToTurnsTheShorterWay) {
    struct Case {
        float from;
        float to;
        float mid;
        float end;
    };
    // The start is first reduced to within one turn, keeping its sign, and then the difference to
    // the goal is brought into half a turn either way. From 350 to 10 the difference is -340,
    // which becomes +20, so the end is 370. The end is thus the start plus the turn, and can
    // differ from the requested angle by whole turns.
    const std::vector<Case> cases = {
        {350, 10, 360, 370},      // +20, not -340
        {-350, 10, -350, -350},   // the difference 360 becomes 0: the same angle is kept
        {10, 350, 0, -10},        // -20
        {750, 90, 60, 90},        // 750 is 30 within a turn
        {-170, 170, -180, -190},  // -20 across -180
        {0, 180, 90, 180},        // exactly half a turn goes forward
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        // Sets both axes at once, which is why the same expected value is checked for each of them
        // below.
        node->setRotation(c.from);
        run(ZTRotateTo::actionWithDuration(1.0f, c.to));
        frames(2, 0.5f);
        EXPECT_NEAR(node->rotationX(), c.mid, 1e-3f);
        EXPECT_NEAR(node->rotationY(), c.mid, 1e-3f);
        frames(1, 0.5f);
        EXPECT_NEAR(node->rotationX(), c.end, 1e-3f);
        EXPECT_FALSE(running());
    }

    // The two axes apart, and RotateBy from where the node stands.
    node->setRotationX(350);
    node->setRotationY(0);
    // Each axis picks its own way: x goes from 350 to 370, and y from 0 to -90, because 270 is
    // more than half a turn.
    run(ZTRotateTo::actionWithDuration(1.0f, 10, 270));
    frames(3, 0.5f);
    EXPECT_NEAR(node->rotationX(), 370, 1e-3f);
    EXPECT_NEAR(node->rotationY(), -90, 1e-3f);
    // A relative turn is not shortened: 370 + 400 gives 770, and -90 - 30 gives -120.
    run(ZTRotateBy::actionWithDuration(1.0f, 400, -30));
    frames(3, 0.5f);
    EXPECT_NEAR(node->rotationX(), 770, 1e-3f);
    EXPECT_NEAR(node->rotationY(), -120, 1e-3f);
}

TEST_F(IntervalActionTest, SkewToReducesXByHalfATurnAndYByAWholeOne) {
    struct Case {
        float fromX, fromY, toX, toY;
        float endX, endY;
    };
    // The start of x is reduced by 180 and that of y by 360, and a difference above half a turn
    // goes the other way round. In the first row x becomes 10 and returns to 0, while y stays at
    // 190; its difference of -190 becomes +170 and it ends at 360. In the second row y goes up by
    // 60 from -20.
    const std::vector<Case> cases = {
        {190, 190, 0, 0, 0, 360},  // x starts at 10, y at 190 (and goes +170)
        {20, -20, 40, 40, 40, 40},
        {-200, 200, 0, 0, 0, 360},  // x starts at -20; y at 200, -200 + 360
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fromX << "," << c.fromY);
        node->setSkewX(c.fromX);
        node->setSkewY(c.fromY);
        run(ZTSkewTo::actionWithDuration(1.0f, c.toX, c.toY));
        frames(3, 0.5f);
        EXPECT_NEAR(node->skewX(), c.endX, 1e-3f);
        EXPECT_NEAR(node->skewY(), c.endY, 1e-3f);
    }
    node->setSkewX(5);
    node->setSkewY(5);
    // Adds to the current skew without reducing anything, so 5 becomes 15 and 25.
    run(ZTSkewBy::actionWithDuration(1.0f, 10, 20));
    frames(3, 0.5f);
    EXPECT_NEAR(node->skewX(), 15, 1e-3f);
    EXPECT_NEAR(node->skewY(), 25, 1e-3f);
}

// ---- Position actions ------------------------------------------------------------------------------

TEST_F(IntervalActionTest, PositionActionsFollowTheirPaths) {
    struct Case {
        const char* name;
        std::function<ZTActionInterval*()> make;
        CGPoint mid;  // from (10, 10), at half time
        CGPoint end;
    };
    // The end point comes first, then the two control points, all relative to the start. At half
    // time the curve is at (3 * c1 + 3 * c2 + end) / 8, here (50, 75), which from (10, 10) gives
    // the expected (60, 85).
    const ztBezierConfig arc{{100, 0}, {0, 100}, {100, 100}};
    // The same curve in absolute points: each one is shifted by the start (10, 10), so BezierTo
    // must pass the same places as BezierBy.
    const ztBezierConfig arcTo{{110, 10}, {10, 110}, {110, 110}};
    // A hop adds a parabola that peaks at its middle. With one hop half time is the top, 10 + 50 =
    // 60; with two it lies between them, so y is back at 10. JumpTo goes from (10, 10) to (0, 30),
    // so half time gives 10 + 10 for the path and 40 for the hop, which is 60.
    const std::vector<Case> cases = {
        {"MoveBy", [] { return ZTMoveBy::actionWithDuration(1, CGPoint{100, -50}); }, {60, -15}, {110, -40}},
        {"MoveTo", [] { return ZTMoveTo::actionWithDuration(1, CGPoint{100, -50}); }, {55, -20}, {100, -50}},
        {"JumpBy one hop at its top", [] { return ZTJumpBy::actionWithDuration(1, CGPoint{100, 0}, 50, 1); },
         {60, 60}, {110, 10}},
        {"JumpBy two hops between them", [] { return ZTJumpBy::actionWithDuration(1, CGPoint{100, 0}, 50, 2); },
         {60, 10}, {110, 10}},
        {"JumpTo", [] { return ZTJumpTo::actionWithDuration(1, CGPoint{0, 30}, 40, 1); }, {5, 60}, {0, 30}},
        {"BezierBy", [arc] { return ZTBezierBy::actionWithDuration(1, arc); }, {60, 85}, {110, 10}},
        {"BezierTo", [arcTo] { return ZTBezierTo::actionWithDuration(1, arcTo); }, {60, 85}, {110, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->setPosition(CGPoint{10, 10});
        run(c.make());
        frames(2, 0.5f);
        expectNear(node->position(), c.mid);
        frames(1, 0.5f);
        expectNear(node->position(), c.end);
        EXPECT_FALSE(running());
    }
}

// Two actions can move one node because neither overwrites the position with a value of its own
// alone: what the other has added since the last frame is kept.
TEST_F(IntervalActionTest, PositionActionsOnOneNodeAddUp) {
    run(ZTMoveBy::actionWithDuration(1.0f, CGPoint{100, 0}));
    run(ZTMoveBy::actionWithDuration(1.0f, CGPoint{0, 100}));
    frames(2, 0.5f);
    expectNear(node->position(), CGPoint{50, 50});
    frames(1, 0.5f);
    expectNear(node->position(), CGPoint{100, 100});

    // A jump on top of a move.
    node->setPosition(CGPointZero);
    run(ZTMoveBy::actionWithDuration(1.0f, CGPoint{100, 0}));
    // This jump has no travel, only its height: it adds 20 at half time and nothing at the end, so
    // the move alone decides where the node lands.
    run(ZTJumpBy::actionWithDuration(1.0f, CGPoint{0, 0}, 20, 1));
    frames(2, 0.5f);
    expectNear(node->position(), CGPoint{50, 20});
    frames(1, 0.5f);
    expectNear(node->position(), CGPoint{100, 0});
}

TEST_F(IntervalActionTest, APositionSetWhileMovingShiftsTheRestOfThePath) {
    run(ZTMoveTo::actionWithDuration(1.0f, CGPoint{100, 100}));
    frames(2, 0.5f);
    expectNear(node->position(), CGPoint{50, 50});
    node->setPosition(CGPoint{60, 50});  // game code moves the node by (10, 0)
    frames(1, 0.5f);
    // The shift of (10, 0) is kept to the end, so even a MoveTo lands beside its goal, at (110,
    // 100).
    expectNear(node->position(), CGPoint{110, 100});
}

TEST_F(IntervalActionTest, ARestartedJumpToLandsOnTheSamePoint) {
    // One action object is started twice. The way to go has to be worked out anew at each start,
    // (50, 50) first and (80, -150) after that; keeping the first one would land the second run at
    // (20, 250).
    Ref<ZTJumpTo> jump = ZTJumpTo::actionWithDuration(1.0f, CGPoint{50, 50}, 10, 2);
    for (CGPoint from : {CGPoint{0, 0}, CGPoint{-30, 200}}) {
        node->setPosition(from);
        run(jump);
        frames(3, 0.5f);
        expectNear(node->position(), CGPoint{50, 50});
    }
}

// ---- Scale, blink, fades and tints -------------------------------------------------------------------

TEST_F(IntervalActionTest, ScaleToAndScaleBy) {
    node->setScaleX(1.5f);
    node->setScaleY(2.0f);
    // Multiplies the scale found at the start: 1.5 * 2 = 3 and 2 * 0.5 = 1.
    run(ZTScaleBy::actionWithDuration(1.0f, 2.0f, 0.5f));
    frames(3, 0.5f);
    EXPECT_FLOAT_EQ(node->scaleX(), 3.0f);
    EXPECT_FLOAT_EQ(node->scaleY(), 1.0f);
    // A single value is the goal for both axes. Half time is the mean of start and goal: (3 + 0.5)
    // / 2 = 1.75 for x and (1 + 0.5) / 2 = 0.75 for y.
    run(ZTScaleTo::actionWithDuration(1.0f, 0.5f));
    frames(2, 0.5f);
    EXPECT_FLOAT_EQ(node->scaleX(), 1.75f);
    EXPECT_FLOAT_EQ(node->scaleY(), 0.75f);
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(node->scaleX(), 0.5f);
    EXPECT_FLOAT_EQ(node->scaleY(), 0.5f);
}

TEST_F(IntervalActionTest, BlinkShowsTheSecondHalfOfEachSliceAndRestoresVisibility) {
    // 5 blinks: slices of 0.2, visible when the remainder of t is above 0.1.
    struct Case {
        float t;
        bool visible;
    };
    // For t = 0.35 the remainder by 0.2 is 0.15, so the node is visible; for 0.61 it is 0.01, so
    // it is hidden.
    const std::vector<Case> cases = {{0.0f, false}, {0.05f, false}, {0.15f, true}, {0.25f, false},
                                     {0.35f, true}, {0.59f, true},  {0.61f, false}};
    // Tried from both visibilities, because stop has to bring back what the node had at the start
    // and not simply show it.
    for (bool original : {true, false}) {
        node->setVisible(original);
        ZTBlink* blink = ZTBlink::actionWithDuration(1.0f, 5);
        blink->startWithTarget(node);
        for (const Case& c : cases) {
            blink->update(c.t);
            EXPECT_EQ(node->isVisible(), c.visible) << "t " << c.t;
        }
        blink->stop();
        EXPECT_EQ(node->isVisible(), original);
    }

    // Run to its end, the node gets its visibility back.
    node->setVisible(true);
    run(ZTBlink::actionWithDuration(1.0f, 3));
    // Three frames reach 0.6 s, with the blink still going; two more reach 1.2 s, past its end at
    // 1 s.
    frames(3, 0.3f);
    EXPECT_TRUE(running());
    frames(2, 0.3f);
    EXPECT_FALSE(running());
    EXPECT_TRUE(node->isVisible());
}

TEST_F(IntervalActionTest, FadesAndTintsTruncateTowardZeroAndStayWithinAByte) {
    struct Case {
        const char* name;
        std::function<ZTActionInterval*()> make;
        float t;
        std::uint8_t opacity;  // from 200
        ztColor3B color;       // from (200, 100, 0)
    };
    const ztColor3B from{200, 100, 0};
    // Half of 255 is 127.5 and is cut to 127. TintTo takes green from 100 to 255, which is 177.5
    // at half time and becomes 177. FadeOut at 0 gives 255 although the node had 200, so it does
    // not start from the node's own opacity, while FadeTo does: 200 - 100 * 0.75 = 125.
    const std::vector<Case> cases = {
        {"FadeIn", [] { return ZTFadeIn::actionWithDuration(1); }, 0.5f, 127, from},
        {"FadeOut", [] { return ZTFadeOut::actionWithDuration(1); }, 0.5f, 127, from},
        {"FadeOut at 0", [] { return ZTFadeOut::actionWithDuration(1); }, 0.0f, 255, from},
        {"FadeTo", [] { return ZTFadeTo::actionWithDuration(1, 100); }, 0.75f, 125, from},
        {"TintTo", [] { return ZTTintTo::actionWithDuration(1, 0, 255, 255); }, 0.5f, 200, {100, 177, 127}},
        {"TintBy", [] { return ZTTintBy::actionWithDuration(1, -100, 50, 11); }, 0.5f, 200, {150, 125, 5}},
        // An overshooting ease can drive them past their ends: held at the limits.
        {"FadeIn past 1", [] { return ZTFadeIn::actionWithDuration(1); }, 1.2f, 255, from},
        {"FadeIn below 0", [] { return ZTFadeIn::actionWithDuration(1); }, -0.2f, 0, from},
        {"TintBy past the byte", [] { return ZTTintBy::actionWithDuration(1, 100, -200, 300); }, 1.0f, 200,
         {255, 0, 255}},
        {"TintTo below 0", [] { return ZTTintTo::actionWithDuration(1, 0, 0, 0); }, 1.5f, 200, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the node, and both properties are compared each time, so a fade that
        // touched the colour or a tint that touched the opacity would fail.
        node->setOpacity(200);
        node->setColor(from);
        ZTActionInterval* action = c.make();
        action->startWithTarget(node);
        // Updates past the ends need the clamp: FadeIn at 1.2 works out to 306, and turning a
        // float that does not fit into a byte is undefined in C++.
        action->update(c.t);
        EXPECT_EQ(node->opacity(), c.opacity);
        EXPECT_EQ(node->color(), c.color);
    }
}

// ---- Reverse time, targeted action ------------------------------------------------------------------

TEST_F(IntervalActionTest, ReverseTimeRunsItsActionBackwards) {
    // The inner action is given 1 - t, so the progress 0, 0.5, 1 arrives as 1, 0.5, 0. It is still
    // started before and stopped after these updates.
    run(ZTReverseTime::actionWithAction(Recorder::make(log, "A", 1.0f)));
    frames(3, 0.5f);
    EXPECT_EQ(log, (CallLog{"A:start", "A:update 1", "A:update 0.5", "A:update 0", "A:stop"}));
}

TEST_F(IntervalActionTest, TargetedActionRunsOnItsOwnTarget) {
    Ref<ZTNode> other = ZTNode::node();
    ZTTargetedAction* targeted =
        ZTTargetedAction::actionWithTarget(other, ZTMoveBy::actionWithDuration(1.0f, CGPoint{10, 20}));
    // The action is run on the fixture's node, but the move inside it must reach the other node
    // only, which the two position checks confirm.
    run(targeted);
    frames(3, 0.5f);
    expectNear(other->position(), CGPoint{10, 20});
    expectNear(node->position(), CGPointZero);
    EXPECT_FALSE(running());
    EXPECT_EQ(targeted->action()->target(), nullptr);  // the inner action was stopped
    EXPECT_EQ(targeted->target(), node.get());         // its own target stays
    EXPECT_EQ(targeted->reverse(), nullptr);
}

// ---- Targets --------------------------------------------------------------------------------------------

TEST_F(IntervalActionTest, PropertyActionsRefuseTargetsWithoutTheirProperties) {
    Ref<Probe> probe = Probe::make(probeLog, "p");
    Ref<ZTNode> plain = ZTNode::node();
    struct Case {
        const char* name;
        ZTActionInterval* action;
        ZTObject* target;
    };
    const std::vector<Case> cases = {
        {"move on an object", ZTMoveBy::actionWithDuration(1, CGPoint{1, 1}), probe},
        {"rotate on an object", ZTRotateTo::actionWithDuration(1, 10), probe},
        {"fade on a node without opacity", ZTFadeIn::actionWithDuration(1), plain},
        {"tint on an object", ZTTintTo::actionWithDuration(1, 1, 2, 3), probe},
        {"a sequence hands its target on", ZTSequence::actionOne(ZTDelayTime::actionWithDuration(0),
                                                                 ZTScaleTo::actionWithDuration(1, 2)),
         probe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // All three calls stand in the try block because the refusal can come late: the
            // sequence accepts the probe, and the ScaleTo in it sees the target only when the
            // sequence reaches it in an update.
            c.action->startWithTarget(c.target);
            c.action->update(0.0f);
            c.action->update(1.0f);
            ADD_FAILURE() << "no exception";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), ZTInvalidArgumentException);
        }
    }
}

// ---- Reverse and copy ------------------------------------------------------------------------------------

// What a test node shows, for before/after comparisons.
struct NodeState {
    // The function of below fills these fields by position, so a field added or moved here has to
    // be added or moved there too.
    CGPoint position;
    float rotationX, rotationY, scaleX, scaleY, skewX, skewY;
    ztColor3B color;
    std::uint8_t opacity;
    bool visible;

    static NodeState of(const ZTNodeRGBA* n) {
        return {n->position(), n->rotationX(), n->rotationY(), n->scaleX(), n->scaleY(), n->skewX(),
                n->skewY(),    n->color(),     n->opacity(),   n->isVisible()};
    }
    // Gives the two axes of each property different values, so an action that mixed them up would
    // show in the comparison.
    static void set(ZTNodeRGBA* n) {
        n->setPosition(CGPoint{10, 20});
        n->setRotationX(30);
        n->setRotationY(-40);
        n->setScaleX(1.5f);
        n->setScaleY(0.5f);
        n->setSkewX(5);
        n->setSkewY(-5);
        n->setColor(ztColor3B{200, 100, 50});
        n->setOpacity(200);
        n->setVisible(true);
    }
};

// Positions, angles and scales are compared with a tolerance, because going there and back in
// float leaves small errors. Colour, opacity and visibility have to match exactly.
void expectSame(const NodeState& a, const NodeState& b) {
    expectNear(a.position, b.position);
    EXPECT_NEAR(a.rotationX, b.rotationX, 1e-3f);
    EXPECT_NEAR(a.rotationY, b.rotationY, 1e-3f);
    EXPECT_NEAR(a.scaleX, b.scaleX, 1e-4f);
    EXPECT_NEAR(a.scaleY, b.scaleY, 1e-4f);
    EXPECT_NEAR(a.skewX, b.skewX, 1e-3f);
    EXPECT_NEAR(a.skewY, b.skewY, 1e-3f);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.visible, b.visible);
}

TEST_F(IntervalActionTest, AnActionFollowedByItsReverseLeavesTheNodeAsItWas) {
    struct Case {
        const char* name;
        std::function<ZTFiniteTimeAction*()> make;
    };
    // The values stay within what can be undone. TintBy takes (200, 100, 50) to (100, 150, 70), so
    // no channel is cut at 0 or 255, which would lose the way back. The sequence holds a hide,
    // whose reverse shows the node again, as it was at the start.
    const std::vector<Case> cases = {
        {"MoveBy", [] { return ZTMoveBy::actionWithDuration(1, CGPoint{30, -70}); }},
        {"RotateBy", [] { return ZTRotateBy::actionWithDuration(1, 200, -45); }},
        {"SkewBy", [] { return ZTSkewBy::actionWithDuration(1, 20, 30); }},
        {"JumpBy", [] { return ZTJumpBy::actionWithDuration(1, CGPoint{40, 10}, 30, 3); }},
        {"BezierBy", [] { return ZTBezierBy::actionWithDuration(1, ztBezierConfig{{50, 0}, {0, 80}, {60, 40}}); }},
        {"ScaleBy", [] { return ZTScaleBy::actionWithDuration(1, 2.0f, 4.0f); }},
        {"TintBy", [] { return ZTTintBy::actionWithDuration(1, -100, 50, 20); }},
        {"Blink", [] { return ZTBlink::actionWithDuration(1, 3); }},
        {"Sequence", [] {
             return ZTSequence::actions({ZTMoveBy::actionWithDuration(1, CGPoint{5, 5}), ZTHide::action(),
                                         ZTRotateBy::actionWithDuration(0.5f, 90)});
         }},
        {"Spawn", [] {
             return ZTSpawn::actionOne(ZTMoveBy::actionWithDuration(0.5f, CGPoint{5, 5}),
                                       ZTScaleBy::actionWithDuration(2, 3));
         }},
        {"Repeat", [] { return ZTRepeat::actionWithAction(ZTRotateBy::actionWithDuration(0.5f, 30), 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeState::set(node);
        const NodeState before = NodeState::of(node);
        ZTFiniteTimeAction* action = c.make();
        ZTFiniteTimeAction* reversed = action->reverse();
        ASSERT_NE(reversed, nullptr);
        EXPECT_EQ(reversed->className(), action->className());
        EXPECT_FLOAT_EQ(reversed->duration(), action->duration());
        run(ZTSequence::actionOne(action, reversed));
        // Forty frames of 0.25 s give 9.75 s, more than any case needs; the longest is the spawn
        // with 2 s each way.
        frames(40, 0.25f);
        EXPECT_FALSE(running());
        expectSame(NodeState::of(node), before);
    }
}

TEST_F(IntervalActionTest, WhatEachActionReversesInto) {
    struct Case {
        const char* name;
        ZTFiniteTimeAction* action;
        // Null also applies to a sequence or spawn as a whole as soon as one of its parts has no
        // reverse.
        const char* reverseClass;  // null: cannot run backwards
    };
    const std::vector<Case> cases = {
        {"FadeIn", ZTFadeIn::actionWithDuration(2), "ZTFadeOut"},
        {"FadeOut", ZTFadeOut::actionWithDuration(2), "ZTFadeIn"},
        {"DelayTime", ZTDelayTime::actionWithDuration(2), "ZTDelayTime"},
        {"MoveTo: back over its delta", ZTMoveTo::actionWithDuration(2, CGPoint{1, 1}), "ZTMoveBy"},
        {"JumpTo", ZTJumpTo::actionWithDuration(2, CGPoint{1, 1}, 1, 1), "ZTJumpBy"},
        {"BezierTo", ZTBezierTo::actionWithDuration(2, ztBezierConfig{}), "ZTBezierBy"},
        {"ReverseTime: its action", ZTReverseTime::actionWithAction(ZTRotateBy::actionWithDuration(2, 1)),
         "ZTRotateBy"},
        {"RotateTo", ZTRotateTo::actionWithDuration(2, 1), nullptr},
        {"SkewTo", ZTSkewTo::actionWithDuration(2, 1, 1), nullptr},
        {"ScaleTo", ZTScaleTo::actionWithDuration(2, 1), nullptr},
        {"FadeTo", ZTFadeTo::actionWithDuration(2, 1), nullptr},
        {"TintTo", ZTTintTo::actionWithDuration(2, 1, 1, 1), nullptr},
        {"TargetedAction", ZTTargetedAction::actionWithTarget(node, ZTMoveBy::actionWithDuration(2, CGPointZero)),
         nullptr},
        {"Sequence holding a RotateTo",
         ZTSequence::actionOne(ZTDelayTime::actionWithDuration(1), ZTRotateTo::actionWithDuration(1, 1)), nullptr},
        {"Spawn holding a FadeTo",
         ZTSpawn::actionOne(ZTDelayTime::actionWithDuration(1), ZTFadeTo::actionWithDuration(2, 1)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // None of these actions has been started, so the class and the duration of a reverse do
        // not depend on a run.
        ZTFiniteTimeAction* reversed = c.action->reverse();
        if (!c.reverseClass) {
            EXPECT_EQ(reversed, nullptr);
            continue;
        }
        ASSERT_NE(reversed, nullptr);
        EXPECT_EQ(reversed->className(), c.reverseClass);
        // Each case that has a reverse lasts 2 s, so one value serves all of them.
        EXPECT_FLOAT_EQ(reversed->duration(), 2.0f);
    }

    // The To moves go back over the path of their last start.
    node->setPosition(CGPoint{10, 10});
    ZTMoveTo* move = ZTMoveTo::actionWithDuration(1, CGPoint{40, 50});
    run(move);
    frames(3, 0.5f);
    // Taken only after the run, when the move knows its way: (40, 50) - (10, 10) = (30, 40). The
    // reverse moves by (-30, -40) and so returns to the start.
    run(move->reverse());
    frames(3, 0.5f);
    expectNear(node->position(), CGPoint{10, 10});
}

TEST_F(IntervalActionTest, CopiesCarryTheirParametersAndRunIndependently) {
    Ref<ZTNodeRGBA> twin = ZTNodeRGBA::node();
    struct Case {
        const char* name;
        std::function<ZTActionInterval*()> make;
    };
    // Each action here lasts 1 s in all, the composed ones included, such as the repeat with 4 *
    // 0.25 s, so one number of frames is enough for every case.
    const std::vector<Case> cases = {
        {"MoveBy", [] { return ZTMoveBy::actionWithDuration(1, CGPoint{30, -70}); }},
        {"MoveTo", [] { return ZTMoveTo::actionWithDuration(1, CGPoint{30, -70}); }},
        {"JumpBy", [] { return ZTJumpBy::actionWithDuration(1, CGPoint{40, 10}, 30, 3); }},
        {"JumpTo", [] { return ZTJumpTo::actionWithDuration(1, CGPoint{40, 10}, 30, 3); }},
        {"BezierBy", [] { return ZTBezierBy::actionWithDuration(1, ztBezierConfig{{50, 0}, {0, 80}, {60, 40}}); }},
        {"BezierTo", [] { return ZTBezierTo::actionWithDuration(1, ztBezierConfig{{50, 0}, {0, 80}, {60, 40}}); }},
        {"RotateTo", [] { return ZTRotateTo::actionWithDuration(1, 100, -100); }},
        {"RotateBy", [] { return ZTRotateBy::actionWithDuration(1, 100, -100); }},
        {"SkewTo", [] { return ZTSkewTo::actionWithDuration(1, 20, 30); }},
        {"SkewBy", [] { return ZTSkewBy::actionWithDuration(1, 20, 30); }},
        {"ScaleTo", [] { return ZTScaleTo::actionWithDuration(1, 2, 3); }},
        {"ScaleBy", [] { return ZTScaleBy::actionWithDuration(1, 2, 3); }},
        {"Blink", [] { return ZTBlink::actionWithDuration(1, 4); }},
        {"FadeIn", [] { return ZTFadeIn::actionWithDuration(1); }},
        {"FadeOut", [] { return ZTFadeOut::actionWithDuration(1); }},
        {"FadeTo", [] { return ZTFadeTo::actionWithDuration(1, 10); }},
        {"TintTo", [] { return ZTTintTo::actionWithDuration(1, 10, 20, 30); }},
        {"TintBy", [] { return ZTTintBy::actionWithDuration(1, -10, 20, -30); }},
        {"DelayTime", [] { return ZTDelayTime::actionWithDuration(1); }},
        {"Sequence", [] {
             return ZTSequence::actionOne(ZTMoveBy::actionWithDuration(0.5f, CGPoint{5, 5}),
                                          ZTRotateTo::actionWithDuration(0.5f, 90));
         }},
        {"Spawn", [] {
             return ZTSpawn::actionOne(ZTMoveTo::actionWithDuration(0.5f, CGPoint{5, 5}),
                                       ZTScaleBy::actionWithDuration(1, 3));
         }},
        {"Repeat", [] { return ZTRepeat::actionWithAction(ZTRotateBy::actionWithDuration(0.25f, 30), 4); }},
        {"ReverseTime", [] { return ZTReverseTime::actionWithAction(ZTMoveBy::actionWithDuration(1, {5, 5})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeState::set(node);
        // Both nodes get the same state before every case. The actions with a fixed goal work out
        // their way from the start state, so the end states can be compared only if the starts
        // agree.
        NodeState::set(twin);
        ZTActionInterval* original = c.make();
        original->setTag(9);
        run(original);
        // Brings the original to 0.25 s, so the copy is taken in the middle of a run. It must
        // carry the parameters but none of the progress.
        frames(2, 0.25f);
        // Copied while it runs; both then run side by side.
        Ref<ZTActionInterval> copy = Ref<ZTActionInterval>(original->copy());
        EXPECT_NE(copy.get(), original);
        EXPECT_EQ(copy->className(), original->className());
        EXPECT_EQ(copy->tag(), ztActionTagInvalid);
        EXPECT_FLOAT_EQ(copy->duration(), original->duration());
        // The copy begins at its own start on the twin, a quarter of a second behind the original.
        run(copy, twin);
        // The first of these frames adds no time to the copy, so it gets 2.25 s, well past its
        // length of 1 s.
        frames(10, 0.25f);
        EXPECT_FALSE(running());
        EXPECT_FALSE(running(twin));
        expectSame(NodeState::of(twin), NodeState::of(node));
    }
}

TEST_F(IntervalActionTest, ACopiedTargetedActionKeepsItsTarget) {
    Ref<ZTNode> other = ZTNode::node();
    ZTTargetedAction* targeted =
        ZTTargetedAction::actionWithTarget(other, ZTMoveBy::actionWithDuration(1.0f, CGPoint{10, 0}));
    Ref<ZTTargetedAction> copy = Ref<ZTTargetedAction>(targeted->copy());
    EXPECT_EQ(copy->forcedTarget(), other.get());
    // Each needs its own inner action, because both run at the same time on the same forced
    // target.
    EXPECT_NE(copy->action(), targeted->action());
    run(targeted);
    run(copy);
    frames(3, 0.5f);
    // Both moves reach the other node and add up, 10 from the original and 10 from the copy.
    expectNear(other->position(), CGPoint{20, 0});
}

}  // namespace
