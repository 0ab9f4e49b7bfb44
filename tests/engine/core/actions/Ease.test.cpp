/*
 * Checks the easing actions, which bend the progress they are given and pass it on to an inner
 * action. The inner action is nearly always a LogAction, whose progress list shows which value the
 * curve produced. One shared table of named curves feeds the tests of values, end points, reversal
 * and copying, so a curve added there is also covered by the end point and copy tests. Other tests
 * run eases through an action manager to check the start, update and stop protocol and the effect
 * on a real node.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionEase.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/nodes/ZTNode.h"
#include "tests/engine/core/actions/LogAction.h"
#include "tests/support/Probe.h"

namespace {

using EaseMaker = std::function<ZTActionEase*(ZTActionInterval*)>;

// The name is the key for curve() and also the label in failure messages, so it has to be unique
// in the table.
struct NamedEase {
    const char* name;
    EaseMaker make;
};

// A plain function because the table needs the extra argument fixed; the period of 0 makes the
// action choose its own period later.
ZTActionEase* elasticInOutWithPeriodZero(ZTActionInterval* a) { return ZTEaseElasticInOut::actionWithAction(a, 0.0f); }

// The order is set after creation, since the factory takes only the action. Order 3 stands for the
// odd orders, which need other arithmetic than the default 6.
ZTActionEase* polynomialOutOrder3(ZTActionInterval* a) {
    ZTEasePolynomialOut* ease = ZTEasePolynomialOut::actionWithAction(a);
    ease->setPolynomialOrder(3);
    return ease;
}

// Every curve, with its usual parameters.
const std::vector<NamedEase>& allCurves() {
    // Built on the first call and kept until the program ends, so the references curve() returns
    // into it stay valid.
    static const std::vector<NamedEase> curves = {
        {"In rate 2", [](ZTActionInterval* a) { return ZTEaseIn::actionWithAction(a, 2.0f); }},
        {"Out rate 2", [](ZTActionInterval* a) { return ZTEaseOut::actionWithAction(a, 2.0f); }},
        {"InOut rate 2", [](ZTActionInterval* a) { return ZTEaseInOut::actionWithAction(a, 2.0f); }},
        {"ExponentialIn", [](ZTActionInterval* a) { return ZTEaseExponentialIn::actionWithAction(a); }},
        {"ExponentialOut", [](ZTActionInterval* a) { return ZTEaseExponentialOut::actionWithAction(a); }},
        {"ExponentialInOut", [](ZTActionInterval* a) { return ZTEaseExponentialInOut::actionWithAction(a); }},
        {"PolynomialIn", [](ZTActionInterval* a) { return ZTEasePolynomialIn::actionWithAction(a); }},
        {"PolynomialOut", [](ZTActionInterval* a) { return ZTEasePolynomialOut::actionWithAction(a); }},
        {"PolynomialOut order 3", polynomialOutOrder3},
        {"PolynomialInOut", [](ZTActionInterval* a) { return ZTEasePolynomialInOut::actionWithAction(a); }},
        {"SineIn", [](ZTActionInterval* a) { return ZTEaseSineIn::actionWithAction(a); }},
        {"SineOut", [](ZTActionInterval* a) { return ZTEaseSineOut::actionWithAction(a); }},
        {"SineInOut", [](ZTActionInterval* a) { return ZTEaseSineInOut::actionWithAction(a); }},
        {"ElasticIn", [](ZTActionInterval* a) { return ZTEaseElasticIn::actionWithAction(a); }},
        {"ElasticOut", [](ZTActionInterval* a) { return ZTEaseElasticOut::actionWithAction(a); }},
        {"ElasticInOut", [](ZTActionInterval* a) { return ZTEaseElasticInOut::actionWithAction(a); }},
        {"ElasticInOut period 0", elasticInOutWithPeriodZero},
        {"BounceIn", [](ZTActionInterval* a) { return ZTEaseBounceIn::actionWithAction(a); }},
        {"BounceOut", [](ZTActionInterval* a) { return ZTEaseBounceOut::actionWithAction(a); }},
        {"BounceInOut", [](ZTActionInterval* a) { return ZTEaseBounceInOut::actionWithAction(a); }},
        {"BackIn", [](ZTActionInterval* a) { return ZTEaseBackIn::actionWithAction(a); }},
        {"BackOut", [](ZTActionInterval* a) { return ZTEaseBackOut::actionWithAction(a); }},
        {"BackInOut", [](ZTActionInterval* a) { return ZTEaseBackInOut::actionWithAction(a); }},
    };
    return curves;
}

const EaseMaker& curve(const std::string& name) {
    for (const NamedEase& c : allCurves()) {
        if (name == c.name) return c.make;
    }
    // A misspelt name in a test table ends that test with an exception instead of quietly skipping
    // the case.
    throw std::invalid_argument(name);
}

class EaseTest : public ::testing::Test {
protected:
    // Uses log, which works because log is declared before target and members are built in the
    // order of declaration.
    EaseTest() : target(Probe::make(log, "t")) {}

    // The value the curve hands its inner action for progress t.
    float eased(const EaseMaker& make, float t) {
        // Both actions are new on each call, so nothing carries over from an earlier one, such as
        // a period that ElasticInOut has replaced.
        Ref<LogAction> inner = LogAction::make(log, "inner");
        Ref<ZTActionEase> ease = make(inner);
        ease->startWithTarget(target);
        ease->update(t);
        // The ease must have passed on at least one value by now, because back() on an empty list
        // is undefined.
        return inner->progress.back();
    }

    ProbeLog log;  // outlives everything below, whose ends it records
    ZTAutoreleaseScope pool;
    Ref<Probe> target;
};

TEST_F(EaseTest, CurvesGiveTheirValues) {
    struct Case {
        const char* curve;
        float t;
        double expected;
    };
    // InOut at rate 2 gives 0.5 × (2 × 0.25)^2 = 0.125 in its first half and the mirrored 0.875 at
    // 0.75. ExponentialIn at 0.5 is 2^(10 × (0.5 - 1)) = 0.03125. The first bounce arc is 7.5625 ×
    // 0.2^2 = 0.3025, and BounceIn at 0.5 is 1 - 0.765625 = 0.234375. Back and elastic curves may
    // leave the range from 0 to 1, as BackIn does with -0.0876975.
    const std::vector<Case> cases = {
        {"In rate 2", 0.5f, 0.25},
        {"Out rate 2", 0.25f, 0.5},
        {"InOut rate 2", 0.25f, 0.125},
        {"InOut rate 2", 0.75f, 0.875},
        {"ExponentialIn", 0.5f, 0.03125},
        {"ExponentialOut", 0.5f, 0.96875},
        {"ExponentialInOut", 0.25f, 0.015625},
        {"ExponentialInOut", 0.75f, 0.984375},
        {"PolynomialIn", 0.5f, 0.015625},       // 0.5^6
        {"PolynomialOut", 0.5f, 0.984375},      // 1 - 0.5^6
        {"PolynomialOut order 3", 0.5f, 0.875}, // (-0.5)^3 + 1
        {"PolynomialInOut", 0.25f, 0.0078125},  // halves meet at 0.5: 0.5 × (2t)^6
        {"PolynomialInOut", 0.75f, 0.9921875},
        {"SineIn", 0.5f, 0.29289321881345243},
        {"SineOut", 0.5f, 0.70710678118654752},
        {"SineInOut", 0.25f, 0.14644660940672624},
        {"ElasticIn", 0.5f, -0.015625},
        {"ElasticOut", 0.5f, 1.015625},
        {"ElasticInOut period 0", 0.25f, 0.011969442},  // with period 0.45
        {"ElasticInOut period 0", 0.75f, 0.988030558},
        {"BounceIn", 0.5f, 0.234375},
        {"BounceOut", 0.5f, 0.765625},
        {"BounceOut", 0.2f, 0.3025},           // first arc
        {"BounceOut", 0.8f, 0.94},             // third arc
        {"BounceOut", 0.95f, 0.98453125},      // fourth arc
        {"BounceInOut", 0.25f, 0.1171875},
        {"BounceInOut", 0.75f, 0.8828125},
        {"BackIn", 0.5f, -0.0876975},
        {"BackOut", 0.5f, 1.0876975},
        {"BackInOut", 0.25f, -0.09968184},
        {"BackInOut", 0.5f, 0.5},
    };
    for (const Case& c : cases) {
        // The tolerance leaves room for float rounding, since the curves work in single precision
        // and the table holds doubles.
        EXPECT_NEAR(eased(curve(c.curve), c.t), c.expected, 2e-6) << c.curve << " at " << c.t;
    }
}

TEST_F(EaseTest, EveryCurvePassesZeroAndOneExactly) {
    for (const NamedEase& c : allCurves()) {
        // Exact on purpose, because an eased action has to begin and finish precisely at its end
        // states. The bare exponential formula gives 2^-10, about 0.001, at progress 0, so the
        // formula alone would not be enough there.
        EXPECT_EQ(eased(c.make, 0.0f), 0.0f) << c.name;
        EXPECT_EQ(eased(c.make, 1.0f), 1.0f) << c.name;
    }
}

TEST_F(EaseTest, ElasticInOutReplacesAPeriodOfZeroAtItsFirstInnerUpdate) {
    Ref<LogAction> inner = LogAction::make(log, "inner");
    ZTEaseElasticInOut* ease = ZTEaseElasticInOut::actionWithAction(inner, 0.0f);
    ease->startWithTarget(target);
    ease->update(0.0f);
    ease->update(1.0f);
    EXPECT_EQ(ease->period(), 0.0f);  // the ends pass without touching it
    ease->update(0.3f);
    // This is exactly 0.3f × 1.5f and lies one float step above 0.45f, so comparing with 0.45f
    // would fail.
    EXPECT_EQ(ease->period(), 0.45000001788139343f);
    EXPECT_EQ(ZTEaseElasticIn::actionWithAction(inner)->period(), 0.30000001192092896f);
}

TEST_F(EaseTest, PolynomialOrderSetsItsInflectionAndScale) {
    Ref<LogAction> inner = LogAction::make(log, "inner");
    ZTEasePolynomialIn* ease = ZTEasePolynomialIn::actionWithAction(inner);
    EXPECT_EQ(ease->polynomialOrder(), 6u);
    // This is 2 × 0.5^(1/6) for the default order of 6, the same formula as for order 3 below.
    EXPECT_EQ(ease->intersetValue(), 1.7817974090576172f);
    EXPECT_FALSE(ease->hasInflection());
    ease->setPolynomialOrder(3);
    // An odd power keeps the sign of a negative base, (-0.5)^3 = -0.125, while an even one loses
    // it. The flag tells the two apart, and setPolynomialOrder has to update it together with the
    // scale.
    EXPECT_TRUE(ease->hasInflection());
    EXPECT_FLOAT_EQ(ease->intersetValue(), 2 * 0.79370052598409979f);  // 2 × 0.5^(1/3)
}

// ---- Protocol ----------------------------------------------------------------------------

TEST_F(EaseTest, InnerActionIsStartedUpdatedAndStoppedButNeverStepped) {
    Ref<ZTActionManager> manager =
        ztMake<ZTActionManager>(ZT_INIT(init));
    Ref<LogAction> inner = LogAction::make(log, "a", 2.0f);
    ZTEaseIn* ease = ZTEaseIn::actionWithAction(inner, 2.0f);
    // The ease takes over the duration of 2 seconds and does all the timing itself.
    EXPECT_EQ(ease->duration(), 2.0f);
    manager->addAction(ease, target, false);
    // The first update only starts the clock and gives progress 0, however long the frame. The
    // second reaches 1 of 2 seconds, eased to 0.5^2 = 0.25, and the third reaches the end.
    for (int i = 0; i < 3; ++i) manager->update(1.0f);

    EXPECT_EQ(log, (ProbeLog{"a:start", "a:stop"}));
    EXPECT_EQ(inner->progress, (std::vector<float>{0.0f, 0.25f, 1.0f}));
    // The inner action's own clock never moves, because only the ease is stepped and it calls
    // update on the inner action directly.
    EXPECT_EQ(inner->elapsed(), 0.0f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 0u);
}

TEST_F(EaseTest, DurationComesFromTheInnerActionAndNullIsRefused) {
    Ref<LogAction> instant = LogAction::make(log, "a", 0.0f);
    // A duration of 0 is raised to the smallest float step above 1, minus 1, so progress can be
    // computed by dividing by the duration.
    EXPECT_EQ(ZTActionEase::actionWithAction(instant)->duration(), 1.1920928955078125e-07f);
    // Each factory answers null for a null action, with or without an extra parameter, so callers
    // have to check the result before using it.
    EXPECT_EQ(ZTActionEase::actionWithAction(nullptr), nullptr);
    EXPECT_EQ(ZTEaseExponentialOut::actionWithAction(nullptr), nullptr);
    EXPECT_EQ(ZTEaseIn::actionWithAction(nullptr, 2.0f), nullptr);
    EXPECT_EQ(ZTEaseElasticOut::actionWithAction(nullptr, 0.2f), nullptr);
}

TEST_F(EaseTest, MovesANodeAlongTheCurveBeyondItsEndWhereTheCurveOvershoots) {
    Ref<ZTActionManager> manager =
        ztMake<ZTActionManager>(ZT_INIT(init));
    struct Case {
        const char* curve;
        float xAtHalfTime;
    };
    const std::vector<Case> cases = {
        {"ExponentialOut", 96.875f},
        {"BackOut", 108.76975f},
        {"BackIn", -8.76975f},
    };
    for (const Case& c : cases) {
        Ref<ZTNode> node = ZTNode::node();
        manager->addAction(curve(c.curve)(ZTMoveTo::actionWithDuration(1.0f, CGPoint{100, 0})), node, false);
        // The temporary actions can be passed straight in, because the manager keeps the ease and
        // the ease keeps the move.
        manager->update(0.0f);
        // The frame of 0 seconds before this one used up the starting step, so this frame lands
        // exactly on half time. BackOut is 1.0876975 there, which puts x at 108.76975, past the
        // target of 100.
        manager->update(0.5f);
        EXPECT_NEAR(node->position().x, c.xAtHalfTime, 1e-3) << c.curve;
        manager->update(0.5f);
        // Exact equality holds because each curve ends at precisely 1, even after overshooting on
        // the way.
        EXPECT_EQ(node->position(), (CGPoint{100, 0})) << c.curve;
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(node), 0u) << c.curve;
    }
}

// ---- Reverse and copy -------------------------------------------------------------------

TEST_F(EaseTest, ReverseGivesTheMirroredCurveAroundTheReversedInnerAction) {
    struct Case {
        const char* curve;
        const char* reversedClass;
    };
    // In and Out with a rate keep their class when reversed and invert the rate instead. The other
    // one-sided curves swap In for Out, and the InOut curves are their own mirror image.
    const std::vector<Case> cases = {
        {"In rate 2", "ZTEaseIn"},
        {"Out rate 2", "ZTEaseOut"},
        {"InOut rate 2", "ZTEaseInOut"},
        {"ExponentialIn", "ZTEaseExponentialOut"},
        {"ExponentialOut", "ZTEaseExponentialIn"},
        {"ExponentialInOut", "ZTEaseExponentialInOut"},
        {"PolynomialIn", "ZTEasePolynomialOut"},
        {"PolynomialOut", "ZTEasePolynomialIn"},
        {"PolynomialInOut", "ZTEasePolynomialInOut"},
        {"SineIn", "ZTEaseSineOut"},
        {"SineOut", "ZTEaseSineIn"},
        {"SineInOut", "ZTEaseSineInOut"},
        {"ElasticIn", "ZTEaseElasticOut"},
        {"ElasticOut", "ZTEaseElasticIn"},
        {"ElasticInOut", "ZTEaseElasticInOut"},
        {"BounceIn", "ZTEaseBounceOut"},
        {"BounceOut", "ZTEaseBounceIn"},
        {"BounceInOut", "ZTEaseBounceInOut"},
        {"BackIn", "ZTEaseBackOut"},
        {"BackOut", "ZTEaseBackIn"},
        {"BackInOut", "ZTEaseBackInOut"},
    };
    for (const Case& c : cases) {
        Ref<LogAction> inner = LogAction::make(log, "a");
        // This flag decides whether the LogAction offers a reverse, so one inner action serves
        // both halves of the loop.
        inner->reversible = true;
        ZTActionEase* reversed = curve(c.curve)(inner)->reverse();
        ASSERT_NE(reversed, nullptr) << c.curve;
        EXPECT_EQ(reversed->className(), c.reversedClass) << c.curve;
        auto* reversedInner = dynamic_cast<LogAction*>(reversed->inner());
        // Asserted before use, since the next line would otherwise go through a null pointer.
        ASSERT_NE(reversedInner, nullptr) << c.curve;
        EXPECT_EQ(reversedInner->name(), "a+reverse") << c.curve;

        // No reverse of the inner action, no reverse of the ease.
        inner->reversible = false;
        EXPECT_EQ(curve(c.curve)(inner)->reverse(), nullptr) << c.curve;
    }
}

TEST_F(EaseTest, ReverseKeepsOrInvertsTheParameters) {
    Ref<LogAction> inner = LogAction::make(log, "a");
    inner->reversible = true;

    auto* easeIn = static_cast<ZTEaseRateAction*>(ZTEaseIn::actionWithAction(inner, 2.0f)->reverse());
    // Rate 2 becomes 1 / 2, because the square root undoes the square.
    EXPECT_EQ(easeIn->rate(), 0.5f);
    auto* easeInOut = static_cast<ZTEaseRateAction*>(ZTEaseInOut::actionWithAction(inner, 3.0f)->reverse());
    // InOut is symmetric about its middle, so the rate stays 3 and is not inverted.
    EXPECT_EQ(easeInOut->rate(), 3.0f);

    ZTEasePolynomialIn* polyIn = ZTEasePolynomialIn::actionWithAction(inner);
    polyIn->setPolynomialOrder(3);
    auto* polyOut = static_cast<ZTEasePolynomial*>(polyIn->reverse());
    // Order 3 differs from the default of 6, so a reverse that forgot to pass the order on would
    // show here. The period of 0.7 below does the same job for the default of 0.3.
    EXPECT_EQ(polyOut->polynomialOrder(), 3u);
    EXPECT_TRUE(polyOut->hasInflection());

    auto* elasticIn = static_cast<ZTEaseElastic*>(ZTEaseElasticOut::actionWithAction(inner, 0.7f)->reverse());
    EXPECT_EQ(elasticIn->period(), 0.7f);

    // A bare elastic ease has no reverse.
    EXPECT_EQ(ZTEaseElastic::actionWithAction(inner)->reverse(), nullptr);
}

TEST_F(EaseTest, CopyIsTheSameCurveAroundACopyOfTheInnerAction) {
    // What the ease hands its own inner action for progress t.
    auto valueOf = [this](ZTActionEase* ease, float t) {
        ease->startWithTarget(target);
        ease->update(t);
        return static_cast<LogAction*>(ease->inner())->progress.back();
    };
    // All the originals wrap this one inner action in turn, while each copy has an inner action of
    // its own.
    Ref<LogAction> inner = LogAction::make(log, "a", 3.0f);
    for (const NamedEase& c : allCurves()) {
        ZTActionEase* original = c.make(inner);
        original->setTag(9);
        // The copy is already in the autorelease pool, so Ref adds a second hold and does not take
        // over the first.
        Ref<ZTActionEase> copy = Ref<ZTActionEase>(original->copy());
        EXPECT_EQ(copy->className(), original->className()) << c.name;
        EXPECT_EQ(copy->retainCount(), 2u) << c.name;  // the pool's and ours
        EXPECT_EQ(copy->duration(), 3.0f) << c.name;
        // The tag of 9 set above is not carried over; a copied ease starts untagged.
        EXPECT_EQ(copy->tag(), ztActionTagInvalid) << c.name;
        auto* copiedInner = dynamic_cast<LogAction*>(copy->inner());
        ASSERT_NE(copiedInner, nullptr) << c.name;
        EXPECT_EQ(copiedInner->name(), "a+copy") << c.name;
        // The same curve: the same values along the way.
        for (float t : {0.1f, 0.45f, 0.8f}) {
            // Copy and original record into different inner actions, so the order in which the two
            // calls run does not matter. With period 0 each of them replaces its own period at
            // 0.1, the first progress between the ends.
            EXPECT_EQ(valueOf(copy, t), valueOf(original, t)) << c.name << " at " << t;
        }
    }

    ZTEasePolynomialIn* poly = ZTEasePolynomialIn::actionWithAction(inner);
    // Parameters other than the default show that copy passes on the order, the rate and the
    // period, and not only the class.
    poly->setPolynomialOrder(3);
    Ref<ZTEasePolynomialIn> polyCopy = Ref<ZTEasePolynomialIn>(poly->copy());
    EXPECT_EQ(polyCopy->polynomialOrder(), 3u);
    Ref<ZTEaseOut> rateCopy = Ref<ZTEaseOut>(ZTEaseOut::actionWithAction(inner, 4.0f)->copy());
    EXPECT_EQ(rateCopy->rate(), 4.0f);
    Ref<ZTEaseElasticIn> elasticCopy =
        Ref<ZTEaseElasticIn>(ZTEaseElasticIn::actionWithAction(inner, 0.6f)->copy());
    EXPECT_EQ(elasticCopy->period(), 0.6f);
}

}  // namespace
