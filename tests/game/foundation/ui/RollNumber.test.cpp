/*
 * Checks the number widget as a rolling number, a countdown and a clock by stepping the scene's
 * time and reading its text back. The fixture's helpers build a widget and add it to the scene; a
 * test then starts a roll or names an owner, steps to just before or after a tick, and compares.
 * Owners record the tags they are called with, and one may restart the countdown from inside that
 * call. The last tests cover the outline behind the label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "game/foundation/ui/RollNumber.h"
#include "tests/game/foundation/ui/OverlayFixture.h"

namespace {

constexpr ztColor3B kWhite{255, 255, 255};

// A countdown's owner; it may restart the countdown from its call-back.
class TimeUpProbe : public ZTLayer, public RollNumberTimeUp {
    ZT_CLASS(TimeUpProbe)

public:
    // The tag is recorded before the restart, so a restarting owner still leaves a trace of the
    // call. restartWith is not cleared, so a further end would restart the countdown again.
    void doTimeUp(const std::string& tag) override {
        tags.push_back(tag);
        if (restartWith > 0 && widget) {
            widget->setCounterTime(restartWith);
            widget->restartCounterTime();
        }
    }
    std::vector<std::string> tags;
    int restartWith = 0;
    RollNumber* widget = nullptr;

protected:
    ~TimeUpProbe() override = default;
};

class RollNumberTest : public OverlayTest {
protected:
    RollNumber* number(int value, bool stroke = false) {
        RollNumber* n = RollNumber::itemWithDict(value, 80, "Helvetica", 12, kWhite, stroke, true);
        scene_->addChild(n);
        return n;
    }
    RollNumber* countdown(int seconds) {
        RollNumber* n = RollNumber::countDowner(seconds, "resetEnergy", 80, "Helvetica", 12, kWhite, false);
        scene_->addChild(n);
        return n;
    }
};

TEST_F(RollNumberTest, RollsLinearlyAndLandsOnTheTargetAfterTheDuration) {
    struct Case {
        int from, to;
        float duration;
        bool up;
        std::vector<int> shown;  // after each of the first ticks
    };
    // 600 a second is 10 a tick of 1/60 s; values are truncated toward zero,
    // so a downward roll a hair past 590 shows 589.
    const Case cases[] = {
        {0, 600, 1.0f, true, {10, 20}},
        {600, 0, 1.0f, false, {589, 579}},
        {100, 50, 1.0f, true, {50}},    // up to a lower target: the target at once
        {50, 100, 1.0f, false, {100}},  // down to a higher one likewise
        {7, 7, 0.5f, true, {7, 7}},
        {0, 1000, 0.0f, true, {1000}},  // no duration: the target at the first tick
        {1000, 0, 0.0f, false, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " in " << c.duration);
        RollNumber* n = number(c.from);
        if (c.up) {
            n->setAddNumber(c.to, c.duration);
        } else {
            n->setSubNumber(c.to, c.duration);
        }
        stepFrames(2);  // the timer's first tick comes with the second frame
        for (int expected : c.shown) {
            EXPECT_EQ(n->getCurNum(), expected);
            stepFrames(1);
        }
        stepSeconds(c.duration + 0.05);
        EXPECT_EQ(n->text(), std::to_string(c.to));
        n->removeFromParentAndCleanup(true);
    }
}

// The second roll starts from about 50, halfway through the first, which lies above 20 and below
// 80. It has to, because a roll whose target lies the wrong way jumps there at once and would
// prove nothing about taking over.
TEST_F(RollNumberTest, ARollTheOtherWayTakesOverAndTheTextEndsAtItsTarget) {
    const struct {
        bool firstUp;
        int from, firstTarget, secondTarget;
    } cases[] = {{true, 0, 100, 20}, {false, 100, 0, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.firstTarget << "->" << c.secondTarget);
        RollNumber* n = number(c.from);
        if (c.firstUp) {
            n->setAddNumber(c.firstTarget, 1.0f);
        } else {
            n->setSubNumber(c.firstTarget, 1.0f);
        }
        stepSeconds(0.5);
        if (c.firstUp) {
            n->setSubNumber(c.secondTarget, 1.0f);
        } else {
            n->setAddNumber(c.secondTarget, 1.0f);
        }
        stepSeconds(2.0);
        EXPECT_EQ(n->text(), std::to_string(c.secondTarget));
        n->removeFromParentAndCleanup(true);
    }
}

// The value is parsed from the label's text, which is why the strings are put straight into the
// label. Leading digits count and the rest is ignored: "42 银币" gives 42, "abc" gives 0.
TEST_F(RollNumberTest, ATextThatIsNoNumberRollsFromZero) {
    RollNumber* n = number(0);
    n->numberLabel()->setString("abc");
    EXPECT_EQ(n->getCurNum(), 0);
    n->numberLabel()->setString("42 银币");
    EXPECT_EQ(n->getCurNum(), 42);
}

TEST_F(RollNumberTest, CountdownTexts) {
    struct Case {
        int seconds;
        std::string first, oneSecondLater;
    };
    // 3725 is 1 x 3600 + 2 x 60 + 5, hence 01:02:05. 360000 is 100 hours: the hours neither wrap
    // at 24 nor stop at two digits.
    const Case cases[] = {
        {3725, "01:02:05", "01:02:04"},
        {360000, "100:00:00", "99:59:59"},
        {60, "00:01:00", "00:00:59"},
        {2, "00:00:02", "00:00:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The Ref keeps the widget alive after cleanCounterTime takes it off the scene, so its
        // parent can still be read.
        Ref<RollNumber> n = countdown(c.seconds);
        EXPECT_EQ(n->text(), c.first);
        // 0.99 s falls just short of the first tick, and the further 0.05 s, 1.04 s in all, just
        // past it, which pins the interval to one second.
        stepSeconds(0.99);
        EXPECT_EQ(n->text(), c.first);
        stepSeconds(0.05);
        EXPECT_EQ(n->text(), c.oneSecondLater);
        EXPECT_EQ(n->getCurTime(), c.seconds - 1);
        n->cleanCounterTime();
        EXPECT_EQ(n->parent(), nullptr);
    }
}

// Zero does not end at once: there is no call by 0.95 s, and one by 1.05 s. Layer and commander
// both receive the tag given to the countdown.
TEST_F(RollNumberTest, ACountdownOfZeroEndsAfterOneSecondWithItsCallBacks) {
    Ref<TimeUpProbe> layer = ztMake<TimeUpProbe>();
    Ref<TimeUpProbe> commander = ztMake<TimeUpProbe>();
    RollNumber* n = countdown(0);
    n->setParentLayer(layer.get());
    n->setParentCommander(commander.get());
    EXPECT_EQ(n->text(), "00:00:00");
    stepSeconds(0.95);
    EXPECT_TRUE(layer->tags.empty());
    stepSeconds(0.1);
    EXPECT_EQ(layer->tags, (std::vector<std::string>{"resetEnergy"}));
    EXPECT_EQ(commander->tags, (std::vector<std::string>{"resetEnergy"}));
    stepSeconds(2);
    EXPECT_EQ(layer->tags.size(), 1u) << "it ends once";
}

// The owner is called during the tick that reaches zero, and that same tick must show the time it
// set: 300 s as 00:05:00, not 00:00:00. The next tick counts on to 299 s.
TEST_F(RollNumberTest, AnOwnerThatRestartsShowsTheNewTimeAtTheEndingTick) {
    Ref<TimeUpProbe> owner = ztMake<TimeUpProbe>();
    RollNumber* n = countdown(1);
    owner->restartWith = 300;
    owner->widget = n;
    n->setParentCommander(owner.get());
    stepSeconds(1.05);
    EXPECT_EQ(n->text(), "00:05:00");
    stepSeconds(1.0);
    EXPECT_EQ(n->text(), "00:04:59");
}

TEST_F(RollNumberTest, AGoneOwnerIsNotCalled) {
    RollNumber* n = countdown(1);
    {
        // This is the only Ref the test holds, so the owner ends with the block, before the
        // countdown does. The widget must notice and still count to zero.
        Ref<TimeUpProbe> owner = ztMake<TimeUpProbe>();
        n->setParentCommander(owner.get());
    }
    stepSeconds(1.1);
    EXPECT_EQ(n->text(), "00:00:00");
}

TEST_F(RollNumberTest, ANewTimeShowsAtTheNextTickAndStopAndCleanKeepTheirWord) {
    RollNumber* n = countdown(10);
    stepSeconds(0.5);
    n->setCounterTime(300);
    n->restartCounterTime();
    stepSeconds(0.95);
    EXPECT_EQ(n->text(), "00:00:10");
    stepSeconds(0.1);
    EXPECT_EQ(n->text(), "00:04:59");
    n->stopCounterTime();
    stepSeconds(2);
    EXPECT_EQ(n->text(), "00:04:59");

    RollNumber* plain = number(5);
    plain->cleanCounterTime();
    EXPECT_EQ(plain->parent(), scene_) << "a rolling number is no countdown";
}

TEST_F(RollNumberTest, AClockAdvancesOneSecondEachSecond) {
    RollNumber* c = RollNumber::clock(1700000000, 80, "Helvetica", 12, kWhite, false);
    scene_->addChild(c);
    const std::string first = helper_->timestampToStr(1700000000, 1);
    EXPECT_EQ(c->text(), first);
    stepSeconds(1.05);
    EXPECT_EQ(c->text(), helper_->timestampToStr(1700000001, 1));
}

TEST_F(RollNumberTest, TheOutlineFollowsTheTextAndSitsOnItsCentre) {
    RollNumber* n = number(10, true);
    ASSERT_NE(n->numberStroke(), nullptr);
    const CGSize before = n->numberStroke()->sprite()->contentSize();
    n->setAddNumber(2000, 0.1f);
    stepSeconds(0.3);
    EXPECT_EQ(n->text(), "2000");
    EXPECT_EQ(n->children()->count(), 2u) << "one outline, rebuilt, never piled up";
    EXPECT_EQ(n->numberStroke()->parent(), n);
    EXPECT_EQ(n->numberStroke()->sprite()->contentSize(), before) << "the label's box, not its text, sizes it";
    EXPECT_EQ(n->numberStroke()->zOrder(), 0);
    EXPECT_EQ(n->numberLabel()->zOrder(), 1);
}

// The outline's place for a label at (px, py): its middle, whatever the anchor.
TEST_F(RollNumberTest, AnOutlineIsPlacedOnTheLabelsVisualCentre) {
    struct Case {
        CGPoint anchor;
        CGPoint expected;  // relative to the label's position
    };
    ZTLabelTTF* label = ZTLabelTTF::labelWithString("88", "Helvetica", 12, CGSizeMake(40, 30), kZTTextAlignmentLeft);
    // The box is 40 x 30, so with the anchor at its corner the middle lies at (120, 65); with the
    // anchor in the middle it is the position itself, (100, 50).
    const Case cases[] = {{CGPointMake(0, 0), CGPointMake(20, 15)}, {CGPointMake(0.5f, 0.5f), CGPointMake(0, 0)}};
    for (const Case& c : cases) {
        label->setAnchorPoint(c.anchor);
        label->setPosition(CGPointMake(100, 50));
        label->setColor(ztColor3B{10, 20, 30});
        ZTRenderTexture* outline = helper_->createStroke(label, 1.0f, ztColor3B{0, 0, 0});
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->position(), CGPointMake(100 + c.expected.x, 50 + c.expected.y));
        EXPECT_EQ(label->position(), CGPointMake(100, 50)) << "the label is left as it was";
        EXPECT_EQ(label->color(), (ztColor3B{10, 20, 30}));
        EXPECT_TRUE(label->isVisible());
    }
}

}  // namespace
