/*
 * Drives small node trees through visits, enter and exit passes, cleanup and structure changes,
 * and checks what came of it. LoggingNode writes each call-back into the fixture's log, so a test
 * states a whole sequence as one expected list and a missing, extra or misplaced call fails it.
 * Refused changes are caught by ExpectMisuse objects that must be alive while the change is tried.
 * Timers and actions move only when stepFrame steps the shared director's scheduler, so the tests
 * that leave work on it end with onExit and cleanup to take that work off again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTMisuse.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "platform/log/Log.h"
#include "tests/engine/core/nodes/NodeProbe.h"
#include "tests/support/ExpectMisuse.h"

namespace {

// An action that never ends and counts its steps.
class CountingAction : public ZTAction {
    ZT_CLASS(CountingAction)

public:
    static CountingAction* make() { return ztCreate<CountingAction>(ZT_INIT(init)); }
    // Being never done, the action stays with its manager until cleanup, so a change in
    // numberOfRunningActions cannot come from the action finishing by itself.
    bool isDone() const override { return false; }
    // Counts frames rather than time, so a test can expect exactly one step for each stepFrame
    // while the node runs.
    void step(float /*dt*/) override { ++steps; }
    int steps = 0;
};

// Steps the director's scheduler (and with it the action manager) by one frame.
void stepFrame() { ZTDirector::sharedDirector()->scheduler()->update(1.0f / 60); }

// The draw calls of one visit, the log emptied first.
NodeLog drawOrder(ZTNode* root, NodeLog& log) {
    // Notes left by the set-up, such as those of an enter pass, would otherwise stand in front of
    // the draw calls.
    log.clear();
    // Selects the model-view stack before the visit, whatever mode was in force until now.
    matrixStackMode(ZT_MATRIX_MODELVIEW);
    root->visit();
    // A copy is taken because the shared log is emptied again before returning, so the caller's
    // next step starts with no notes.
    NodeLog drawn = log;
    log.clear();
    return drawn;
}

// Every test gets a new fixture and with it an empty log. Nodes hold a plain pointer to that log
// and write to it even from their destructor, so no LoggingNode may outlive the fixture.
class NodeTest : public ::testing::Test {
protected:
    // Declared first so that it outlives the nodes the pool releases.
    NodeLog log;
    // Members are destroyed in reverse order of declaration, so this pool drains while the log can
    // still take the dealloc notes.
    ZTAutoreleaseScope pool;
};

// ---- Draw order --------------------------------------------------------------------------

TEST_F(NodeTest, SiblingsDrawByZThenArrivalWithNegativeZBeneathTheParent) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> children;  // name, z, in the order added
        NodeLog expected;
    };
    // Children below zero come before the parent's own draw, the others after it, and arrival
    // settles equal z. In the last row m5 (-5) leads, m1 and m1b (both -1) follow in the order
    // added, then come P and p2 (2).
    const std::vector<Case> cases = {
        {"z 1, -1, 0", {{"z1", 1}, {"zm1", -1}, {"z0", 0}}, {"zm1:draw", "P:draw", "z0:draw", "z1:draw"}},
        {"equal z keeps arrival", {{"a", 0}, {"b", 0}, {"c", 0}}, {"P:draw", "a:draw", "b:draw", "c:draw"}},
        {"negatives ordered among themselves",
         {{"m1", -1}, {"m5", -5}, {"m1b", -1}, {"p2", 2}},
         {"m5:draw", "m1:draw", "m1b:draw", "P:draw", "p2:draw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<LoggingNode> parent = LoggingNode::make(log, "P");
        // The z given here takes the place of the 0 that make stored in the child.
        for (const auto& [name, z] : c.children) parent->addChild(LoggingNode::make(log, name), z);
        EXPECT_EQ(drawOrder(parent, log), c.expected);
    }
}

// With z 0 on all three children only the arrival tells them apart. Reordering gives a new arrival
// even when z does not change, so a moves from first to last.
TEST_F(NodeTest, ReorderingWithTheSameZMovesAChildBehindItsEqualSiblings) {
    Ref<LoggingNode> parent = LoggingNode::make(log, "P");
    LoggingNode* a = LoggingNode::make(log, "a");
    parent->addChild(a, 0);
    parent->addChild(LoggingNode::make(log, "b"), 0);
    parent->addChild(LoggingNode::make(log, "c"), 0);
    EXPECT_EQ(drawOrder(parent, log), (NodeLog{"P:draw", "a:draw", "b:draw", "c:draw"}));

    parent->reorderChild(a, 0);
    EXPECT_EQ(drawOrder(parent, log), (NodeLog{"P:draw", "b:draw", "c:draw", "a:draw"}));
}

TEST_F(NodeTest, SetZOrderOnADetachedNodeOnlyStoresItAndOnAChildReordersAtTheNextVisit) {
    Ref<LoggingNode> detached = LoggingNode::make(log, "d");
    // Kept to show that without a parent the setter leaves the arrival alone: there are no
    // siblings to be ordered among.
    const std::uint32_t arrival = detached->orderOfArrival();
    detached->setZOrder(7);
    EXPECT_EQ(detached->zOrder(), 7);
    EXPECT_EQ(detached->orderOfArrival(), arrival);

    Ref<LoggingNode> parent = LoggingNode::make(log, "P");
    LoggingNode* a = LoggingNode::make(log, "a");
    parent->addChild(a, 1);
    parent->addChild(LoggingNode::make(log, "b"), 2);
    EXPECT_EQ(drawOrder(parent, log), (NodeLog{"P:draw", "a:draw", "b:draw"}));

    // Going from 1 to -1 carries a across the parent's own draw, not just past a sibling.
    a->setZOrder(-1);
    EXPECT_EQ(a->zOrder(), -1);
    // The visit above reset the arrival of the nodes it drew to 0, so a value above 0 can only
    // come from the setter's reorder.
    EXPECT_GT(a->orderOfArrival(), 0u);
    // The children array is sorted by the visit, not by the setter.
    EXPECT_EQ(parent->children()->objectAtIndex(0), a);
    // This visit sorts first and then draws, so the new z shows at once: a (-1), P, b (2).
    EXPECT_EQ(drawOrder(parent, log), (NodeLog{"a:draw", "P:draw", "b:draw"}));
}

// Covers the mix of reset and unreset arrivals: drawn nodes go back to 0 while a hidden one keeps
// its number, and later arrivals must still come out higher than both.
TEST_F(NodeTest, ANodeAddedAfterAVisitSortsAfterEarlierEqualSiblingsAndHiddenOnesKeepTheirArrival) {
    Ref<LoggingNode> parent = LoggingNode::make(log, "P");
    LoggingNode* hidden = LoggingNode::make(log, "hidden");
    hidden->setVisible(false);
    parent->addChild(hidden, 0);
    parent->addChild(LoggingNode::make(log, "a"), 0);

    // The visit resets the arrival of every node it draws; the hidden one keeps its own.
    EXPECT_EQ(drawOrder(parent, log), (NodeLog{"P:draw", "a:draw"}));
    EXPECT_GT(hidden->orderOfArrival(), 0u);

    parent->addChild(LoggingNode::make(log, "c"), 0);
    hidden->setVisible(true);
    // All three have z 0. The arrival of a was reset to 0, hidden still has the number from its
    // add, and c got a later one, which gives a, hidden, c although hidden was added first.
    EXPECT_EQ(drawOrder(parent, log), (NodeLog{"P:draw", "a:draw", "hidden:draw", "c:draw"}));
}

TEST_F(NodeTest, AnInvisibleNodeHidesItsWholeSubtreeAndTheMatrixStackIsLeftBalanced) {
    Ref<LoggingNode> root = LoggingNode::make(log, "root");
    LoggingNode* hidden = LoggingNode::make(log, "hidden");
    // One child on each side of zero, so that both the part of the visit before the node's own
    // draw and the part after it are shown to be skipped.
    hidden->addChild(LoggingNode::make(log, "below"), -1);
    hidden->addChild(LoggingNode::make(log, "above"), 1);
    hidden->setVisible(false);
    root->addChild(hidden);
    LoggingNode* shown = LoggingNode::make(log, "shown");
    shown->addChild(LoggingNode::make(log, "grandchild"), -3);
    root->addChild(shown);

    matrixStackMode(ZT_MATRIX_MODELVIEW);
    // A known top to start from, so that the two readings compare the effect of the visit alone.
    matrixStackLoadIdentity();
    ztMat4 before;
    matrixStackGet(ZT_MATRIX_MODELVIEW, before);
    // z orders a node only among its siblings: grandchild with -3 comes before its parent shown,
    // but still after root.
    EXPECT_EQ(drawOrder(root, log), (NodeLog{"root:draw", "grandchild:draw", "shown:draw"}));

    // Every push of the visit was popped: a push and a translation now land on
    // the same top as before.
    matrixStackPush();
    matrixStackTranslate(1, 2, 3);
    matrixStackPop();
    ztMat4 after;
    matrixStackGet(ZT_MATRIX_MODELVIEW, after);
    // Compared exactly and without a tolerance, because a pop brings back the saved matrix instead
    // of computing it again.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before.mat[i], after.mat[i]) << i;
}

// ---- Structure changes during walks --------------------------------------------------------

TEST_F(NodeTest, AChildRemovingItselfDuringTheVisitIsKeptForItsCallAndTheNextSiblingIsStillDrawn) {
    Ref<LoggingNode> parent = LoggingNode::make(log, "P");
    {
        // When this scope ends the pool's references are gone, so taking a child out of the parent
        // drops the last lasting one and its dealloc shows in the log at the moment it happens.
        ZTAutoreleaseScope inner;  // the parent alone holds its children
        LoggingNode* a = LoggingNode::make(log, "a");
        // The hook runs inside the parent's walk over its children. Taking a out moves b and c one
        // place down, so a walk that simply counted indexes upwards would step over b.
        a->onDraw = [](LoggingNode* self) { self->removeFromParent(); };
        parent->addChild(a);
        parent->addChild(LoggingNode::make(log, "b"));
        parent->addChild(LoggingNode::make(log, "c"));
    }

    // The place of a:dealloc proves how long the node is kept: past its own draw and cleanup, but
    // not until the end of the whole visit. There is no onExit because the parent was never
    // entered.
    EXPECT_EQ(drawOrder(parent, log),
              (NodeLog{"P:draw", "a:draw", "a:cleanup", "a:dealloc", "b:draw", "c:draw"}));
    EXPECT_EQ(parent->children()->count(), 2u);
}

TEST_F(NodeTest, AChildRemovedDuringTheExitPassDoesNotMakeTheWalkSkipItsSibling) {
    Ref<LoggingNode> parent = LoggingNode::make(log, "P");
    {
        ZTAutoreleaseScope inner;  // the parent alone holds its children
        LoggingNode* a = LoggingNode::make(log, "a");
        // LoggingNode calls this hook before ZTNode::onExit, so after the removal the base class
        // still works on the same object. Without a reference held by the walk that would be a use
        // of a freed node.
        a->onExitHook = [](LoggingNode* self) { self->removeFromParent(); };
        parent->addChild(a);
        parent->addChild(LoggingNode::make(log, "b"));
        parent->addChild(LoggingNode::make(log, "c"));
    }
    // The children have to be entered first for the exit pass to be a real one; the notes of that
    // are then thrown away.
    parent->onEnter();
    log.clear();

    parent->onExit();
    // The parent no longer runs when its children exit, so the removal only
    // cleans a up; a goes when its own call returns.
    EXPECT_EQ(log, (NodeLog{"P:onExit", "a:onExit", "a:cleanup", "a:dealloc", "b:onExit", "c:onExit"}));
    parent->cleanup();
}

TEST_F(NodeTest, AChildAddedDuringTheEnterPassEntersOnceThroughTheWalk) {
    Ref<LoggingNode> parent = LoggingNode::make(log, "P");
    LoggingNode* a = LoggingNode::make(log, "a");
    // The log is a member of the fixture and cannot be captured by name, so the hook gets a
    // pointer to it.
    NodeLog* logp = &log;
    // The parent is not running yet while its children enter, so this add does not enter the new
    // child by itself. The walk has to reach it, and must do so once only.
    a->onEnterHook = [logp](LoggingNode* self) { self->parent()->addChild(LoggingNode::make(*logp, "late")); };
    parent->addChild(a);
    parent->onEnter();
    // An add to a running parent would also have noted late:onEnterTransitionDidFinish. Its
    // absence shows that the enter came from the walk.
    EXPECT_EQ(log, (NodeLog{"P:onEnter", "a:onEnter", "late:onEnter"}));
    // The child added last is the one from the hook, and it must have ended up running like the
    // others.
    EXPECT_TRUE(static_cast<ZTNode*>(parent->children()->lastObject())->isRunning());
    parent->onExit();
    parent->cleanup();
}

TEST_F(NodeTest, AddingOrRemovingChildrenWhileAllChildrenAreRemovedIsReportedAndRefused) {
    Ref<LoggingNode> parent = LoggingNode::make(log, "P");
    LoggingNode* a = LoggingNode::make(log, "a");
    LoggingNode* b = LoggingNode::make(log, "b");
    parent->addChild(a);
    parent->addChild(b);
    parent->onEnter();
    // Held by the test itself, because the refused add leaves it without a parent and it is used
    // again further down.
    Ref<LoggingNode> late = LoggingNode::make(log, "late");
    // Runs when a exits, in the middle of the removal of all children. At that point b has not had
    // its turn, so removing it here would disturb the walk.
    a->onExitHook = [b, &late](LoggingNode* self) {
        self->parent()->removeChild(b, true);
        self->parent()->addChild(late.get());
    };

    {
        // Both expectations surround the one call below, since the single hook causes both
        // refusals.
        ExpectMisuse removal("LoggingNode", "removeChild");
        ExpectMisuse addition("LoggingNode", "addChild");
        parent->removeAllChildrenWithCleanup(true);
        // An assert and not an expect: the next check reads the first report, which has to exist.
        ASSERT_EQ(removal.reports().size(), 1u);
        // The reason must name the walk in progress, so that a reader of the report learns why an
        // otherwise legal removal was turned down.
        EXPECT_NE(removal.reports()[0].reason.find("removeAllChildrenWithCleanup"), std::string::npos)
            << removal.reports()[0].reason;
    }
    // The walk went on to its end: every child left once, nothing came in.
    EXPECT_EQ(parent->children()->count(), 0u);
    // Twice would mean that the hook's removal went through as well, zero that the walk stopped
    // short.
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:onExit"), 1);
    EXPECT_EQ(late->parent(), nullptr);
    // The node is usable afterwards.
    parent->addChild(late.get());
    // The refusal lasts only as long as the removal: the parent takes children again afterwards.
    EXPECT_EQ(parent->children()->count(), 1u);
    parent->onExit();
    parent->cleanup();
}

// ---- Adding children: refusals --------------------------------------------------------------

TEST_F(NodeTest, IllegalAddsAreReportedWithAReasonAndChangeNothing) {
    // The tree is root, child, grandchild in one line, with other standing apart as a second
    // possible parent.
    Ref<LoggingNode> root = LoggingNode::make(log, "root");
    Ref<LoggingNode> other = LoggingNode::make(log, "other");
    LoggingNode* child = LoggingNode::make(log, "child");
    LoggingNode* grandchild = LoggingNode::make(log, "grandchild");
    // Tag 1 is the mark to look for afterwards. The refused adds pass tag 5, so a refusal that
    // came after storing the tag would show.
    root->addChild(child, 0, 1);
    child->addChild(grandchild);

    struct Case {
        const char* what;
        std::function<void()> add;
        const char* reasonMentions;
    };
    // Each row pairs an add with a word its reason must contain. Adding root below grandchild
    // would close a loop, and every walk down such a tree would go on without end. The three null
    // rows go through the three forms of addChild.
    const std::vector<Case> cases = {
        {"a child that has a parent", [&] { other->addChild(child, 0, 5); }, "removeFromParent"},
        {"the node itself", [&] { root->addChild(root.get(), 0, 5); }, "own subtree"},
        {"an ancestor", [&] { grandchild->addChild(root.get(), 0, 5); }, "own subtree"},
        {"null", [&] { root->addChild(nullptr, 0, 5); }, "null"},
        {"null, short form", [&] { root->addChild(nullptr); }, "null"},
        {"null, with z", [&] { root->addChild(nullptr, 3); }, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new expectation for each row, so the count of one belongs to that row's add alone.
        ExpectMisuse refused("LoggingNode", "addChild");
        c.add();
        ASSERT_EQ(refused.reports().size(), 1u);
        EXPECT_NE(refused.reports()[0].reason.find(c.reasonMentions), std::string::npos)
            << refused.reports()[0].reason;
    }
    EXPECT_EQ(child->parent(), root.get());
    EXPECT_EQ(child->tag(), 1);
    EXPECT_EQ(root->parent(), nullptr);
    // The children array appears with the first accepted child, so null shows that the refused add
    // did not even create it.
    EXPECT_EQ(other->children(), nullptr);
    EXPECT_EQ(root->children()->count(), 1u);
    EXPECT_EQ(grandchild->children(), nullptr);
}

TEST_F(NodeTest, ANodeTakenOffTheStageReportsAndRefusesEveryStructureChangeNamingTheFix) {
    Ref<LoggingNode> stage = LoggingNode::make(log, "stage");
    Ref<LoggingNode> screen = LoggingNode::make(log, "screen");
    LoggingNode* child = LoggingNode::make(log, "child");
    screen->addChild(child);
    stage->addChild(screen.get());
    stage->onEnter();
    log.clear();

    // Ends the screen's life in one call: it leaves its parent, gets both exit calls and the
    // cleanup, and is marked for good. Its own children stay attached, as the checks below rely
    // on.
    screen->takeOffStage();
    EXPECT_EQ(screen->parent(), nullptr);
    EXPECT_FALSE(screen->isRunning());
    EXPECT_TRUE(screen->isTakenOffStage());
    // Each pass covers the whole subtree before the next begins, so child gets its
    // onExitTransitionDidStart before screen gets onExit.
    EXPECT_EQ(log, (NodeLog{"screen:onExitTransitionDidStart", "child:onExitTransitionDidStart", "screen:onExit",
                            "child:onExit", "screen:cleanup", "child:cleanup"}));

    struct Case {
        const char* what;
        std::function<void()> change;
        const char* operation;
    };
    // The Ref keeps it alive through the refused add, and it later shows that the stage still
    // accepts children.
    Ref<LoggingNode> late = LoggingNode::make(log, "late");
    // The operation is the name the report carries, not always the method called: a child removing
    // itself is reported as removeChild, because the request goes through its parent. In the last
    // row the stage is in order and the node being added causes the refusal.
    const Case cases[] = {
        {"a child added", [&] { screen->addChild(late.get()); }, "addChild"},
        {"a child removed", [&] { screen->removeChild(child, true); }, "removeChild"},
        {"a child removing itself", [&] { child->removeFromParentAndCleanup(true); }, "removeChild"},
        {"every child removed", [&] { screen->removeAllChildren(); }, "removeAllChildrenWithCleanup"},
        {"the screen added again", [&] { stage->addChild(screen.get()); }, "addChild"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectMisuse refused("LoggingNode", c.operation);
        c.change();
        ASSERT_EQ(refused.reports().size(), 1u);
        const std::string& reason = refused.reports()[0].reason;
        EXPECT_NE(reason.find("taken off the stage"), std::string::npos) << reason;
        EXPECT_NE(reason.find("onExit"), std::string::npos) << "the reason names the fix: " << reason;
    }
    // The three removals left child where it was, and the adds brought nothing in on either side.
    EXPECT_EQ(screen->children()->count(), 1u);
    EXPECT_EQ(child->parent(), screen.get());
    EXPECT_EQ(late->parent(), nullptr);
    EXPECT_EQ(stage->children()->count(), 0u);
    // The stage itself is untouched by the guard.
    stage->addChild(late.get());
    EXPECT_EQ(late->parent(), stage.get());
    // The stage was entered and has taken late in, so both are brought to a proper end.
    stage->onExit();
    stage->cleanup();
}

// A refused change writes one error line that names the call, the node's class and the fix.
TEST_F(NodeTest, ARefusedChangeWritesOneErrorLineNamingTheCallTheClassAndTheFix) {
    Ref<LoggingNode> screen = LoggingNode::make(log, "screen");
    LoggingNode* child = LoggingNode::make(log, "child");
    screen->addChild(child);
    // Done before the capture starts, so only output of the refused removal is counted. It also
    // shows that a node that was never entered can be taken off the stage.
    screen->takeOffStage();

    // The lowest level is asked for so that a stray debug line would be counted too and break the
    // expected total of one.
    platform::log::Capture capture(platform::log::Level::Trace);
    {
        ExpectMisuse refused("LoggingNode", "removeChild");
        child->removeFromParent();
    }
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].logger, "engine");
    EXPECT_EQ(lines[0].level, platform::log::Level::Error);
    // Searching backwards from position 0 can only match at the very start, so the result 0 means
    // that the line begins with this text.
    EXPECT_EQ(lines[0].text.rfind(std::string(kZTMisuseLinePrefix) + "removeChild on LoggingNode: it was taken off "
                                                                     "the stage for good",
                                  0),
              0u)
        << lines[0].text;
    EXPECT_NE(lines[0].text.find("in its onExit"), std::string::npos) << lines[0].text;
}

// ---- Tags ------------------------------------------------------------------------------------

TEST_F(NodeTest, TagsFindTheFirstChildInChildrenOrder) {
    Ref<LoggingNode> parent = LoggingNode::make(log, "P");
    EXPECT_EQ(parent->getChildByTag(7), nullptr);  // no children array yet

    LoggingNode* a = LoggingNode::make(log, "a");
    LoggingNode* b = LoggingNode::make(log, "b");
    // Same tag, opposite orders: a arrives first but has the higher z, so the answer to a search
    // for tag 7 changes once the children are sorted.
    parent->addChild(a, 1, 7);
    parent->addChild(b, 0, 7);
    // Children order is arrival order until a visit sorts the children.
    EXPECT_EQ(parent->getChildByTag(7), a);
    // Called only for the sorting that the visit does; the returned draw list is not needed.
    drawOrder(parent, log);
    EXPECT_EQ(parent->getChildByTag(7), b);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);

    // addChild without a tag keeps the child's own tag (and z).
    LoggingNode* c = LoggingNode::make(log, "c", 4);
    c->setTag(9);
    parent->addChild(c);
    EXPECT_EQ(c->tag(), 9);
    EXPECT_EQ(c->zOrder(), 4);

    parent->removeChildByTag(8);  // none: nothing
    // Takes out just one of the two children with tag 7, the first in the sorted order, which is
    // b.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), a);
    // The false leaves the child's cleanup out; the child still leaves the array.
    parent->removeChildByTag(7, false);
    parent->removeChildByTag(9);
    EXPECT_EQ(parent->children()->count(), 0u);
}

TEST_F(NodeTest, DescriptionNamesClassAddressAndTag) {
    Ref<ZTNode> node = ZTNode::node();
    node->setTag(42);
    // A full match, so nothing may stand before or after the pattern. The address differs from run
    // to run and is only checked to be lower-case hex.
    EXPECT_TRUE(std::regex_match(node->description(), std::regex("<ZTNode = 0x[0-9a-f]+ \\| Tag = 42>")))
        << node->description();
    Ref<ZTNode> untagged = ZTNode::node();
    // A node whose tag was never set reports -1. The dollar sign ties the search to the end of the
    // text.
    EXPECT_TRUE(std::regex_search(untagged->description(), std::regex("Tag = -1>$")));
}

// ---- Lifecycle -------------------------------------------------------------------------------

TEST_F(NodeTest, ChildrenEnterBeforeTheirParentRunsAndLeaveAfterItStopped) {
    Ref<LoggingNode> root = LoggingNode::make(log, "root");
    LoggingNode* a = LoggingNode::make(log, "a");
    LoggingNode* a1 = LoggingNode::make(log, "a1");
    a->addChild(a1);
    root->addChild(a);
    root->addChild(LoggingNode::make(log, "b"));
    std::vector<bool> parentRunning;
    // The hooks run before the base class call of a1 and look at its parent a. They read the flag
    // of a in the middle of the pass over its children, once on the way in and once on the way
    // out.
    a1->onEnterHook = [&](LoggingNode* self) { parentRunning.push_back(self->parent()->isRunning()); };
    a1->onExitHook = [&](LoggingNode* self) { parentRunning.push_back(self->parent()->isRunning()); };

    root->onEnter();
    root->onEnterTransitionDidFinish();
    EXPECT_TRUE(root->isRunning() && a->isRunning() && a1->isRunning());
    root->onExitTransitionDidStart();
    root->onExit();
    EXPECT_FALSE(root->isRunning() || a->isRunning() || a1->isRunning());
    root->cleanup();

    // The parent's note comes first in each pass only because LoggingNode notes the call before
    // handing it to ZTNode. The log gives the order of the calls, not the order in which nodes
    // start or stop running.
    EXPECT_EQ(log, (NodeLog{"root:onEnter", "a:onEnter", "a1:onEnter", "b:onEnter",
                            "root:onEnterTransitionDidFinish", "a:onEnterTransitionDidFinish",
                            "a1:onEnterTransitionDidFinish", "b:onEnterTransitionDidFinish",
                            "root:onExitTransitionDidStart", "a:onExitTransitionDidStart",
                            "a1:onExitTransitionDidStart", "b:onExitTransitionDidStart", "root:onExit", "a:onExit",
                            "a1:onExit", "b:onExit", "root:cleanup", "a:cleanup", "a1:cleanup", "b:cleanup"}));
    // The first false says that a was not running yet when a1 entered, the second that it had
    // already stopped when a1 left.
    EXPECT_EQ(parentRunning, (std::vector<bool>{false, false}));
}

TEST_F(NodeTest, AddingAndRemovingChildrenOfARunningOrIdleParent) {
    struct Case {
        const char* what;
        bool parentRunning;
        void (*change)(ZTNode* parent, ZTNode* child);
        NodeLog expected;
    };
    // A running parent passes the matching calls on to a child that comes or goes, an idle one
    // sends only the cleanup. Removing a node that is not a child has no effect on it.
    const std::vector<Case> cases = {
        {"add to a running parent", true, [](ZTNode* p, ZTNode* c) { p->addChild(c); },
         {"c:onEnter", "c:onEnterTransitionDidFinish"}},
        {"add to an idle parent", false, [](ZTNode* p, ZTNode* c) { p->addChild(c); }, {}},
        {"remove with cleanup from a running parent", true,
         [](ZTNode* p, ZTNode* c) {
             p->addChild(c);
             p->removeChild(c, true);
         },
         {"c:onEnter", "c:onEnterTransitionDidFinish", "c:onExitTransitionDidStart", "c:onExit", "c:cleanup"}},
        {"remove without cleanup from a running parent", true,
         [](ZTNode* p, ZTNode* c) {
             p->addChild(c);
             p->removeChild(c, false);
         },
         {"c:onEnter", "c:onEnterTransitionDidFinish", "c:onExitTransitionDidStart", "c:onExit"}},
        {"remove from an idle parent", false,
         [](ZTNode* p, ZTNode* c) {
             p->addChild(c);
             c->removeFromParent();
         },
         {"c:cleanup"}},
        {"remove a node that is not a child", true, [](ZTNode* p, ZTNode* c) { p->removeChild(c, true); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<LoggingNode> parent = LoggingNode::make(log, "P");
        if (c.parentRunning) parent->onEnter();
        Ref<LoggingNode> child = LoggingNode::make(log, "c");
        // Drops the notes of the parent's own enter, so the expected lists hold calls to the child
        // alone.
        log.clear();
        c.change(parent, child);
        EXPECT_EQ(log, c.expected);
        parent->onExit();
        parent->cleanup();
        // Needed for the rows where the child is no longer under the parent and its cleanup did
        // not reach it, such as the removal without cleanup.
        child->cleanup();
        child->removeFromParent();
        log.clear();
    }
}

TEST_F(NodeTest, RemoveAllChildrenExitsEveryChildThenReleasesThemLastFirst) {
    Ref<LoggingNode> parent = LoggingNode::make(log, "P");
    {
        ZTAutoreleaseScope inner;  // the parent alone holds its children
        parent->addChild(LoggingNode::make(log, "a"));
        parent->addChild(LoggingNode::make(log, "b"));
    }
    parent->onEnter();
    log.clear();

    // Each child goes through exit and cleanup completely before the next one starts, but the
    // releases wait until the walk is over. That is why both dealloc notes stand at the end, b
    // before a.
    parent->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(log, (NodeLog{"a:onExitTransitionDidStart", "a:onExit", "a:cleanup", "b:onExitTransitionDidStart",
                            "b:onExit", "b:cleanup", "b:dealloc", "a:dealloc"}));
    ASSERT_NE(parent->children(), nullptr);  // the array stays
    EXPECT_EQ(parent->children()->count(), 0u);
    parent->onExit();
}

TEST_F(NodeTest, TimersAndActionsWaitForEnterPauseOnExitAndGoWithCleanup) {
    Ref<LoggingNode> node = LoggingNode::make(log, "n");
    CountingAction* action = CountingAction::make();
    EXPECT_EQ(node->runAction(action), action);
    node->schedule(ZT_SELECTOR(LoggingNode, tick));
    node->scheduleUpdate();
    // The action counts as running from the moment it is handed over, although the node is idle
    // and nothing steps it.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);

    for (int i = 0; i < 3; ++i) stepFrame();
    EXPECT_EQ(action->steps, 0);
    EXPECT_EQ(node->timerCalls, 0);
    EXPECT_EQ(node->updates, 0);

    node->onEnter();
    // Three frames give three action steps and three updates, with nothing made up for the idle
    // frames before.
    for (int i = 0; i < 3; ++i) stepFrame();
    EXPECT_EQ(action->steps, 3);
    EXPECT_EQ(node->updates, 3);
    EXPECT_GE(node->timerCalls, 2);  // the first step only starts the timer's count

    node->onExit();
    // The exact number of timer calls is not fixed above, so later checks compare with this
    // reading.
    const int calls = node->timerCalls;
    for (int i = 0; i < 3; ++i) stepFrame();
    EXPECT_EQ(action->steps, 3);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(node->timerCalls, calls);

    node->cleanup();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // Entering again tells dropped work from paused work: anything that cleanup had merely paused
    // would start to count again now.
    node->onEnter();
    for (int i = 0; i < 3; ++i) stepFrame();
    EXPECT_EQ(node->timerCalls, calls);
    // The per-frame update is a target's work like its timers: cleanup ends it too.
    EXPECT_EQ(node->updates, 3);
    node->onExit();
    node->cleanup();
}

TEST_F(NodeTest, ChildrenRemovedWithoutCleanupKeepTheirWorkPausedAndResumeWhenAddedToARunningNode) {
    Ref<LoggingNode> parent = LoggingNode::make(log, "P");
    // The Ref keeps the child alive between the two parents.
    Ref<LoggingNode> child = LoggingNode::make(log, "c");
    parent->addChild(child);
    parent->onEnter();
    CountingAction* action = CountingAction::make();
    child->runAction(action);
    child->schedule(ZT_SELECTOR(LoggingNode, tick));
    stepFrame();
    stepFrame();
    EXPECT_EQ(action->steps, 2);

    // With false the child still gets its exit, which pauses its work, but not the cleanup that
    // would drop it.
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(child->numberOfRunningActions(), 1u);
    const int calls = child->timerCalls;
    stepFrame();
    stepFrame();
    EXPECT_EQ(action->steps, 2);
    EXPECT_EQ(child->timerCalls, calls);

    Ref<LoggingNode> other = LoggingNode::make(log, "other");
    other->onEnter();
    // The new parent is running, so the child enters at once and its work resumes. The action goes
    // on from 2 and reaches 4 after two more frames.
    other->addChild(child);
    stepFrame();
    stepFrame();
    EXPECT_EQ(action->steps, 4);
    EXPECT_GT(child->timerCalls, calls);

    other->onExit();
    // The child now belongs to other, so this cleanup reaches it and ends the action, which would
    // never finish alone.
    other->cleanup();
    parent->onExit();
    parent->cleanup();
}

TEST_F(NodeTest, ScheduleOnceAndUnscheduleGoThroughTheNodesScheduler) {
    Ref<LoggingNode> node = LoggingNode::make(log, "n");
    node->onEnter();
    // With no delay it fires within the first frames; the remaining ones show that it does not
    // come again.
    node->scheduleOnce(ZT_SELECTOR(LoggingNode, tick), 0.0f);
    for (int i = 0; i < 5; ++i) stepFrame();
    EXPECT_EQ(node->timerCalls, 1);

    node->schedule(ZT_SELECTOR(LoggingNode, tick));
    stepFrame();
    stepFrame();
    const int calls = node->timerCalls;
    // One call is left over from the single shot, so more than one proves that the repeating timer
    // fired. Two frames are needed because the first only starts its count.
    EXPECT_GT(calls, 1);
    node->unschedule(ZT_SELECTOR(LoggingNode, tick));
    node->unschedule(ZTTimerSelector());  // a null selector: nothing
    stepFrame();
    EXPECT_EQ(node->timerCalls, calls);
    node->onExit();
    node->cleanup();
}

TEST_F(NodeTest, ReplacingTheSchedulerOrActionManagerDropsTheWorkOnTheOldOne) {
    Ref<LoggingNode> node = LoggingNode::make(log, "n");
    node->onEnter();
    node->runAction(CountingAction::make());
    node->schedule(ZT_SELECTOR(LoggingNode, tick));
    // Remembered so that the node can be given back the shared ones at the end.
    ZTScheduler* shared = ZTDirector::sharedDirector()->scheduler();
    ZTActionManager* sharedActions = ZTDirector::sharedDirector()->actionManager();

    // Nothing steps this scheduler, since stepFrame only reaches the director's. A timer call
    // after the change could therefore only come from work left on the old one.
    Ref<ZTScheduler> own = ztMake<ZTScheduler>(ZT_INIT(init));
    node->setScheduler(own);
    Ref<ZTActionManager> ownActions =
        ztMake<ZTActionManager>(ZT_INIT(init));
    node->setActionManager(ownActions);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    const int calls = node->timerCalls;
    stepFrame();
    stepFrame();
    EXPECT_EQ(node->timerCalls, calls);

    // Put back before the exit and cleanup, so that those act on the shared objects and not on the
    // two local ones.
    node->setScheduler(shared);
    node->setActionManager(sharedActions);
    node->onExit();
    node->cleanup();
}

}  // namespace
