/*
 * Runs the zero-length actions (visibility, placing, flipping, calls) frame by frame and checks
 * what they did to a node or a log. The fixture's run starts an action, frames moves the clock on,
 * and running tells whether the target still has an action. Call actions report through Callee,
 * which writes to the log that the tests compare as a whole. The first frame of a run adds no
 * time, so a delay of 1 s ends in the third frame of 0.5 s. Lifetimes are read from probe logs,
 * where an entry such as ~p marks a destruction.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTFlipProtocol.h"
#include "engine/core/base/ZTException.h"
#include "tests/engine/core/actions/ActionTestSupport.h"
#include "tests/engine/core/director/DirectorFixture.h"
#include "tests/support/Probe.h"

namespace {

// A node that flips, as a sprite does.
class FlipNode : public ZTNode, public ZTFlipProtocol {
    ZT_CLASS(FlipNode)

public:
    static FlipNode* node() { return ztCreate<FlipNode>(ZT_INIT(init)); }
    bool isFlipX() const override { return flipX_; }
    void setFlipX(bool flipX) override { flipX_ = flipX; }
    bool isFlipY() const override { return flipY_; }
    void setFlipY(bool flipY) override { flipY_ = flipY; }

private:
    bool flipX_ = false;
    bool flipY_ = false;
};

// The callback target of the call actions: logs what it is called with.
class Callee : public ZTObject {
    ZT_CLASS(Callee)

public:
    // Keeps only the address of the log, so the log has to outlive this object.
    bool initWithLog(CallLog& log) {
        log_ = &log;
        return true;
    }
    void ping() { log_->push_back("ping"); }
    // Writes the node's address, so a test can tell which node was passed on; nodeName in the
    // fixture below builds the same text and has to change together with this one.
    void pingNode(ZTNode* node) { log_->push_back(fmt::format("node {}", static_cast<void*>(node))); }
    // Reads data as an int without a check, so an action that calls this has to be given the
    // address of a live int.
    void pingData(ZTNode* node, void* data) {
        log_->push_back(fmt::format("node {} data {}", static_cast<void*>(node), *static_cast<int*>(data)));
    }
    void pingObject(ZTObject* object) { log_->push_back("object " + object->description()); }

private:
    // Borrowed and without a default value: it is valid only after initWithLog, and each ping
    // method writes through it.
    CallLog* log_;
};

class InstantActionTest : public ActionFixture {
protected:
    // The base fixture is constructed before the members, so its log already exists when the
    // callee takes its address.
    InstantActionTest() : callee(ztMake<Callee>(ZT_INIT(initWithLog, log))) {}

    std::string nodeName(ZTNode* n) const { return fmt::format("node {}", static_cast<void*>(n)); }

    Ref<Callee> callee;
};

// Each case sets up the shared node, runs one action for a single frame and then expects that no
// action is left on it.
TEST_F(InstantActionTest, VisibilityPlaceAndFlipsActInTheirFirstFrameAndAreGone) {
    Ref<FlipNode> flipper = FlipNode::node();
    struct Case {
        const char* name;
        std::function<ZTActionInstant*()> make;
        bool visibleBefore;
        bool visibleAfter;
    };
    const std::vector<Case> cases = {
        {"Show", [] { return ZTShow::action(); }, false, true},
        {"Hide", [] { return ZTHide::action(); }, true, false},
        {"Toggle a visible node", [] { return ZTToggleVisibility::action(); }, true, false},
        {"Toggle a hidden node", [] { return ZTToggleVisibility::action(); }, false, true},
        {"Place", [] { return ZTPlace::actionWithPosition(CGPoint{12, -7}); }, true, true},
        {"FlipX", [] { return ZTFlipX::actionWithFlipX(true); }, true, true},
        {"FlipY", [] { return ZTFlipY::actionWithFlipY(true); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one node, so everything they look at is set back first. Without it the
        // flip left by the FlipX case would fail the isFlipX check of the FlipY case.
        flipper->setVisible(c.visibleBefore);
        flipper->setPosition(CGPointZero);
        flipper->setFlipX(false);
        flipper->setFlipY(false);
        ZTActionInstant* action = c.make();
        EXPECT_FLOAT_EQ(action->duration(), 0.0f);
        run(action, flipper);
        frames(1, 0.1f);
        EXPECT_FALSE(running(flipper));
        EXPECT_EQ(flipper->isVisible(), c.visibleAfter);
        if (dynamic_cast<ZTPlace*>(action)) {
            EXPECT_EQ(flipper->position(), (CGPoint{12, -7}));
        }
        // The expected flip follows from the action's class, so the same line also checks that the
        // visibility and place actions leave the flips alone.
        EXPECT_EQ(flipper->isFlipX(), dynamic_cast<ZTFlipX*>(action) != nullptr);
        EXPECT_EQ(flipper->isFlipY(), dynamic_cast<ZTFlipY*>(action) != nullptr);
    }
}

// Runs an action and its reverse in one sequence and looks at the state after both. FlipX with
// true ends un-flipped because its reverse is a FlipX with false, and a toggled visible node goes
// hidden and then visible again. Place has no memory of the old point, so its reverse goes to the
// same one.
TEST_F(InstantActionTest, ReversesUndoWhatCanBeUndone) {
    Ref<FlipNode> flipper = FlipNode::node();
    struct Case {
        const char* name;
        std::function<ZTActionInstant*()> make;
        const char* reverseClass;
        std::function<bool(FlipNode*)> afterBoth;  // the action, then its reverse
    };
    const std::vector<Case> cases = {
        {"Show hides", [] { return ZTShow::action(); }, "ZTHide", [](FlipNode* n) { return !n->isVisible(); }},
        {"Hide shows", [] { return ZTHide::action(); }, "ZTShow", [](FlipNode* n) { return n->isVisible(); }},
        {"Toggle toggles", [] { return ZTToggleVisibility::action(); }, "ZTToggleVisibility",
         [](FlipNode* n) { return n->isVisible(); }},
        {"FlipX YES un-flips", [] { return ZTFlipX::actionWithFlipX(true); }, "ZTFlipX",
         [](FlipNode* n) { return !n->isFlipX(); }},
        {"FlipY NO flips", [] { return ZTFlipY::actionWithFlipY(false); }, "ZTFlipY",
         [](FlipNode* n) { return n->isFlipY(); }},
        {"Place places at the same point again", [] { return ZTPlace::actionWithPosition(CGPoint{3, 4}); },
         "ZTPlace", [](FlipNode* n) { return n->position() == CGPoint{3, 4}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the visibility is set back here: the flip and place cases set the value they check
        // themselves.
        flipper->setVisible(true);
        ZTActionInstant* action = c.make();
        ZTFiniteTimeAction* reversed = action->reverse();
        ASSERT_NE(reversed, nullptr);
        // The reverse has to be an object of its own, because both go into the same sequence
        // below.
        EXPECT_NE(reversed, action);
        EXPECT_EQ(reversed->className(), c.reverseClass);
        run(ZTSequence::actionOne(action, reversed), flipper);
        frames(2, 0.1f);
        EXPECT_FALSE(running(flipper));
        EXPECT_TRUE(c.afterBoth(flipper));
    }
}

// Only the copies are run, never the originals, so an effect on the node or the log proves that
// the copy carries the flip, the point, the block or the selector.
TEST_F(InstantActionTest, CopiesCarryTheirParametersButNoTag) {
    Ref<FlipNode> flipper = FlipNode::node();
    int calls = 0;
    struct Case {
        const char* name;
        ZTActionInstant* action;
        std::function<bool()> acted;  // once the copy has run
    };
    const std::vector<Case> cases = {
        {"FlipX", ZTFlipX::actionWithFlipX(true), [&] { return flipper->isFlipX(); }},
        {"FlipY", ZTFlipY::actionWithFlipY(true), [&] { return flipper->isFlipY(); }},
        {"Place", ZTPlace::actionWithPosition(CGPoint{8, 9}), [&] { return flipper->position() == CGPoint{8, 9}; }},
        {"Hide", ZTHide::action(), [&] { return !flipper->isVisible(); }},
        {"CallBlock", ZTCallBlock::actionWithBlock([&calls] { ++calls; }), [&] { return calls == 1; }},
        {"CallFunc", ZTCallFunc::actionWithTarget(callee, ZT_SELECTOR(Callee, ping)),
         [&] { return log == CallLog{"ping"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag is set before copying, so a copy that took it over would show 7 instead of the
        // invalid tag.
        c.action->setTag(7);
        Ref<ZTActionInstant> copy = Ref<ZTActionInstant>(c.action->copy());
        EXPECT_NE(copy.get(), c.action);
        EXPECT_EQ(copy->className(), c.action->className());
        EXPECT_EQ(copy->tag(), ztActionTagInvalid);
        run(copy, flipper);
        frames(1, 0.1f);
        EXPECT_TRUE(c.acted());
    }
}

// The toggles stand at 0 s and 1 s. The three frames bring the clock to 0, 0.5 and 1 s, so the
// node is hidden in the first two and visible again in the third, which also ends the sequence.
TEST_F(InstantActionTest, ToggleTwiceInASequenceLeavesTheVisibilityAsItWas) {
    run(ZTSequence::actions({ZTToggleVisibility::action(), ZTDelayTime::actionWithDuration(1.0f),
                             ZTToggleVisibility::action()}));
    frames(1, 0.5f);
    EXPECT_FALSE(node->isVisible());
    frames(1, 0.5f);
    EXPECT_FALSE(node->isVisible());
    frames(1, 0.5f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(running());
}

// ---- Call actions ----------------------------------------------------------------------------------

TEST_F(InstantActionTest, CallActionsPassWhatTheyPromise) {
    // The CallFuncND case passes the address of this local, and pingData reads it when the action
    // runs, so it has to live as long as the loop below.
    int data = 42;
    Ref<Probe> object = Probe::make(probeLog, "obj");
    struct Case {
        const char* name;
        ZTActionInstant* action;
        // The one entry the log must hold after the action acted; a second call or an extra entry
        // fails the comparison too.
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"CallFunc", ZTCallFunc::actionWithTarget(callee, ZT_SELECTOR(Callee, ping)), "ping"},
        {"CallFuncN", ZTCallFuncN::actionWithTarget(callee, ZT_SELECTOR(Callee, pingNode)), nodeName(node)},
        {"CallFuncND", ZTCallFuncND::actionWithTarget(callee, ZT_SELECTOR(Callee, pingData), &data),
         nodeName(node) + " data 42"},
        {"CallFuncO", ZTCallFuncO::actionWithTarget(callee, ZT_SELECTOR(Callee, pingObject), object),
         "object obj"},
        {"CallBlock", ZTCallBlock::actionWithBlock([this] { log.push_back("block"); }), "block"},
        {"CallBlockN", ZTCallBlockN::actionWithBlock([this](ZTNode* n) { log.push_back(nodeName(n)); }),
         nodeName(node)},
        {"CallBlockO",
         ZTCallBlockO::actionWithBlock([this](ZTObject* o) { log.push_back("object " + o->description()); }, object),
         "object obj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        run(c.action);
        frames(1, 0.1f);
        EXPECT_EQ(log, CallLog{c.expected});
        EXPECT_FALSE(running());

        // In a sequence after a delay: in the frame the delay ends, with the
        // sequence's target.
        log.clear();
        // The original has already run on its own; using a copy here also checks that target,
        // selector, data and object survive copying.
        Ref<ZTActionInstant> copy = Ref<ZTActionInstant>(c.action->copy());
        run(ZTSequence::actionOne(ZTDelayTime::actionWithDuration(1.0f), copy));
        // Two frames bring the delay only to 0.5 s, so nothing may be logged yet; the next one
        // reaches 1 s and calls.
        frames(2, 0.5f);
        EXPECT_TRUE(log.empty());
        frames(1, 0.5f);
        EXPECT_EQ(log, CallLog{c.expected});
    }
}

// Drops every other hold on the probe while the action still waits behind a delay, and then lets
// the action finish. The probe's log must stay empty up to that point and show exactly one
// destruction after it.
TEST_F(InstantActionTest, CallActionsKeepTheirTargetAndObjectAliveUntilReleased) {
    struct Case {
        const char* name;
        std::function<ZTActionInstant*(ZTObject* probe)> make;
    };
    // The first two cases hand the probe over as the callback target with a default-made selector,
    // the last two as the object passed to the callback. Both ways have to keep it alive.
    const std::vector<Case> cases = {
        {"CallFunc keeps its callback target",
         [](ZTObject* p) { return ZTCallFunc::actionWithTarget(p, ZTCallFunc::Selector()); }},
        {"CallFuncN", [](ZTObject* p) { return ZTCallFuncN::actionWithTarget(p, ZTCallFuncN::Selector()); }},
        {"CallFuncO keeps its object",
         [this](ZTObject* p) { return ZTCallFuncO::actionWithTarget(callee, ZT_SELECTOR(Callee, pingObject), p); }},
        {"CallBlockO keeps its object", [](ZTObject* p) { return ZTCallBlockO::actionWithBlock([](ZTObject*) {}, p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probeLog.clear();
        {
            ZTAutoreleaseScope inner;  // the factory's autorelease ends here
            // This reference ends with the block, as does the autorelease scope above it, which
            // leaves the waiting action as the only holder.
            Ref<Probe> probe = Probe::make(probeLog, "p");
            ZTActionInstant* action = c.make(probe);
            // Held by a sequence that waits first, as a chain of the game does.
            run(ZTSequence::actionOne(ZTDelayTime::actionWithDuration(0.5f), action));
        }
        EXPECT_TRUE(probeLog.empty());  // only the action holds the probe now
        frames(2, 0.5f);                // acts, finishes and is released
        EXPECT_EQ(probeLog, ProbeLog{"~p"});
    }
}

class LoggedNode : public ZTNode {
    ZT_CLASS(LoggedNode)

public:
    // Borrowed, and to be set right after creation: both done and the destructor write through it
    // without a null check.
    ProbeLog* log = nullptr;
    void done(ZTNode*) { log->push_back("done"); }

protected:
    ~LoggedNode() override { log->push_back("~node"); }
};

TEST_F(InstantActionTest, CallFuncOnTheNodeThatRunsItKeepsTheNodeAfterItsRemoval) {
    // Declared before the chain, and so destroyed after it: the node's destructor still writes
    // here when the chain lets go of it.
    ProbeLog nodeLog;
    Ref<ZTSequence> chain;
    {
        ZTAutoreleaseScope inner;
        Ref<ZTNode> parent = ZTNode::node();
        auto* child = ztCreate<LoggedNode>(ZT_INIT(init));
        child->log = &nodeLog;
        parent->addChild(child);
        // The sequence holds the call action, which holds the child as its callback target. The
        // chain outside the block therefore keeps the child alive after its parent and the manager
        // have dropped it.
        chain = ZTSequence::actionOne(ZTDelayTime::actionWithDuration(1.0f),
                                      ZTCallFuncN::actionWithTarget(child, ZT_SELECTOR(LoggedNode, done)));
        run(chain, child);
        frames(1, 0.5f);
        child->removeFromParent();
        manager->removeAllActionsFromTarget(child);  // what the node's cleanup does
    }
    EXPECT_TRUE(nodeLog.empty());  // the call action still holds it
    // Releasing the chain releases the call action and with it the node. The chain had only
    // reached 0 s of its 1 s delay, so done was never called and the log holds nothing but the
    // destruction.
    chain = nullptr;
    EXPECT_EQ(nodeLog, ProbeLog{"~node"});
}

TEST_F(InstantActionTest, CallFuncNDDoesNotOwnItsData) {
    // A pointer to anything, such as a local: nothing is done with it but passing it on.
    int data = 7;
    // The action stores the bare address. The copy below points to the same int, so the variable
    // has to outlive both of them.
    Ref<ZTCallFuncND> action = ZTCallFuncND::actionWithTarget(callee, ZT_SELECTOR(Callee, pingData), &data);
    EXPECT_EQ(action->data(), &data);
    EXPECT_TRUE(action->callbackMethod() == ZT_SELECTOR(Callee, pingData));
    Ref<ZTCallFuncND> copy = Ref<ZTCallFuncND>(action->copy());
    EXPECT_EQ(copy->data(), &data);
    run(copy);
    frames(1, 0.1f);
    EXPECT_EQ(log, CallLog{nodeName(node) + " data 7"});
}

TEST_F(InstantActionTest, CopiedBlockActionsShareTheBlockAndItsObject) {
    // The captured counter is the block's own state: a copy shares it.
    std::vector<int> seen;
    // The counter lives inside the block. With one shared block the calls give 1, 2, 3; if copying
    // the action duplicated the block, each would count for itself and the result would be 1, 1,
    // 2.
    ZTCallBlock* counting = ZTCallBlock::actionWithBlock([&seen, n = 0]() mutable { seen.push_back(++n); });
    Ref<ZTCallBlock> copy = Ref<ZTCallBlock>(counting->copy());
    counting->execute();
    copy->execute();
    counting->execute();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    // A block-with-object copied inside a copied sequence calls with the same object.
    Ref<Probe> object = Probe::make(probeLog, "obj");
    std::vector<ZTObject*> calledWith;
    ZTFiniteTimeAction* seq = ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(0.1f),
         ZTCallBlockO::actionWithBlock([&calledWith](ZTObject* o) { calledWith.push_back(o); }, object)});
    // Copying the sequence copies the actions in it, so the call action that runs here is not the
    // one built above, yet it must pass the same object.
    Ref<ZTFiniteTimeAction> seqCopy = seq->copy();
    run(seqCopy);
    frames(3, 0.1f);
    EXPECT_EQ(calledWith, std::vector<ZTObject*>{object.get()});
}

TEST_F(InstantActionTest, CallFuncDescriptionNamesTheSelector) {
    ZTCallFunc* call = ZTCallFunc::actionWithTarget(callee, ZT_SELECTOR(Callee, ping));
    call->setTag(12);
    EXPECT_EQ(call->description(), fmt::format("<ZTCallFunc = {} | Tag = 12 | selector = ping>",
                                               static_cast<const void*>(call)));
    // No tag was set on this one, so it prints as -1. Only the end of the text is compared,
    // because the address in front differs from run to run.
    ZTCallFuncO* callO = ZTCallFuncO::actionWithTarget(callee, ZT_SELECTOR(Callee, pingObject), node);
    EXPECT_NE(callO->description().find("| Tag = -1 | selector = pingObject>"), std::string::npos);
}

TEST_F(InstantActionTest, NodeActionsRefuseOtherTargets) {
    Ref<Probe> probe = Probe::make(probeLog, "p");
    Ref<ZTNode> plain = ZTNode::node();
    struct Case {
        const char* name;
        ZTActionInstant* action;
        ZTObject* target;
    };
    const std::vector<Case> cases = {
        {"Show on an object", ZTShow::action(), probe},
        {"Place on an object", ZTPlace::actionWithPosition(CGPointZero), probe},
        {"FlipX on a node that does not flip", ZTFlipX::actionWithFlipX(true), plain},
        {"CallFuncN on an object", ZTCallFuncN::actionWithTarget(callee, ZT_SELECTOR(Callee, pingNode)), probe},
        {"CallBlockN on an object", ZTCallBlockN::actionWithBlock([](ZTNode*) {}), probe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Started directly and not through the manager, so the exception arrives in this try
            // block. If none comes, the next line records a failure and the loop goes on with the
            // next case.
            c.action->startWithTarget(c.target);
            ADD_FAILURE() << "no exception";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), ZTInvalidArgumentException);
            EXPECT_EQ(c.action->target(), nullptr);  // refused before anything changed
        }
    }
    // Block and plain call actions take any target.
    int calls = 0;
    ZTCallBlock* any = ZTCallBlock::actionWithBlock([&calls] { ++calls; });
    // The probe is no node, and still the plain block action runs on it, because its block is not
    // given the target.
    run(any, probe);
    frames(1, 0.1f);
    EXPECT_EQ(calls, 1);
}

// ---- On a node in a scene ------------------------------------------------------------------------------

using InstantActionSceneTest = DirectorTest;

TEST_F(InstantActionSceneTest, ACallBlockOnANodeOutsideTheSceneActsOnceTheNodeEnters) {
    ProbeLog released;
    int calls = 0;
    ZTScene* scene = ZTScene::node();
    director_->runWithScene(scene);
    // One frame with the scene running before the node comes into play.
    stepFrames(1);

    ZTNode* node = ZTNode::node();
    {
        Ref<Probe> held = Probe::make(released, "held");
        // The block captures the reference by value, so it holds the probe itself once the scope
        // ends. The probe's destruction then shows when the block is gone.
        node->runAction(ZTCallBlock::actionWithBlock([&calls, held] { ++calls; }));
    }
    stepFrames(2);
    EXPECT_EQ(calls, 0);  // the node is not running: its actions wait
    // The scene is already running, so adding the node makes it run too, and its waiting action
    // acts in the next frame.
    scene->addChild(node);
    stepFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(released, ProbeLog{"~held"});  // the action (and its block) went in that frame
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

}  // namespace
