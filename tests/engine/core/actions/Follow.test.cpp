/*
 * Checks the follow action, which moves a world layer so that a hero node inside it stays in the
 * middle of the screen. The fixture puts both nodes into a running scene, and each test sets the
 * hero's position, steps whole director frames and reads where the world ended up. The hero has to
 * stay in the running scene, since the action ends once it leaves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/nodes/ZTNode.h"
#include "tests/engine/core/director/DirectorFixture.h"
#include "tests/support/Probe.h"

namespace {

// A 320x480-point screen running a scene that holds a world layer with a hero in it.
class FollowTest : public DirectorTest {
protected:
    void SetUp() override {
        // Has to come first, because the rest of the setup uses the director.
        DirectorTest::SetUp();
        ZTScene* scene = ZTScene::node();
        world = ZTNode::node();
        hero = ZTNode::node();
        // An odd starting place that no follow result in these tests equals, so a world that was
        // never moved can be recognised.
        world->setPosition(CGPoint{7, 7});
        scene->addChild(world);
        world->addChild(hero);
        director_->runWithScene(scene);
        stepFrames(1);
    }

    // Runs follow on the world and answers the world's position after one frame.
    CGPoint followOnce(ZTFollow* follow, CGPoint heroAt) {
        hero->setPosition(heroAt);
        world->runAction(follow);
        stepFrames(1);
        return world->position();
    }

    ZTNode* world = nullptr;  // held by the running scene
    ZTNode* hero = nullptr;
};

TEST_F(FollowTest, KeepsTheFollowedNodeAtTheCentreOfTheScreen) {
    ZTFollow* follow = ZTFollow::actionWithTarget(hero);
    // The screen centre (160, 240) minus the hero's position (100, 50) gives (60, 190).
    EXPECT_EQ(followOnce(follow, CGPoint{100, 50}), (CGPoint{60, 190}));
    hero->setPosition(CGPoint{-20, 500});
    stepFrames(1);
    EXPECT_EQ(world->position(), (CGPoint{180, -260}));
}

TEST_F(FollowTest, WorldBoundaryLimitsTheMovedNode) {
    struct Case {
        const char* name;
        CGRect world;
        CGPoint hero;
        CGPoint expected;
    };
    // For a 1000 x 1000 world, x stays between 320 - 1000 = -680 and 0, and y between 480 - 1000 =
    // -520 and 0. A hero at (990, 990) asks for (-830, -750) and is held at (-680, -520). At a
    // width of 200 the limits are 120 and 0, so x rests at 60.
    const std::vector<Case> cases = {
        {"inside", CGRect{{0, 0}, {1000, 1000}}, {500, 600}, {-340, -360}},
        {"near the origin", CGRect{{0, 0}, {1000, 1000}}, {100, 50}, {0, 0}},
        {"near the far corner", CGRect{{0, 0}, {1000, 1000}}, {990, 990}, {-680, -520}},
        // Narrower than the screen: x stays at the midpoint of the two limits.
        {"narrow", CGRect{{0, 0}, {200, 1000}}, {500, 600}, {60, -360}},
        {"narrow, elsewhere", CGRect{{0, 0}, {200, 1000}}, {-300, 10}, {60, 0}},
        // Smaller than the screen both ways: never moved.
        {"covered", CGRect{{0, 0}, {100, 100}}, {500, 600}, {7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A follow does not end by itself while the hero is in the scene, so the last case's
        // action would go on moving the world.
        world->stopAllActions();
        world->setPosition(CGPoint{7, 7});
        EXPECT_EQ(followOnce(ZTFollow::actionWithTarget(hero, c.world), c.hero), c.expected);
    }
}

TEST_F(FollowTest, IsDoneOnceTheFollowedNodeLeavesTheScene) {
    world->runAction(ZTFollow::actionWithTarget(hero));
    stepFrames(1);
    EXPECT_EQ(world->numberOfRunningActions(), 1u);
    // Leaving the parent gives up the parent's hold on the hero, so the test keeps its own until
    // the last check.
    hero->retain();
    hero->removeFromParent();
    stepFrames(1);
    EXPECT_EQ(world->numberOfRunningActions(), 0u);
    hero->release();
}

TEST_F(FollowTest, CopyFollowsTheSameNodeWithinTheSameLimits) {
    ZTFollow* follow = ZTFollow::actionWithTarget(hero, CGRect{{0, 0}, {200, 1000}});
    follow->setTag(9);
    auto copy = Ref<ZTFollow>(follow->copy());
    EXPECT_EQ(copy->followedNode(), hero);
    // Unlike a copied ease, a copied follow keeps its tag.
    EXPECT_EQ(copy->tag(), 9);
    // An x of 60 shows that the limits were copied too; without them it would be 160 - 500 = -340.
    EXPECT_EQ(followOnce(copy, CGPoint{500, 600}), (CGPoint{60, -360}));
}

TEST_F(FollowTest, RefusesATargetThatIsNotANode) {
    ProbeLog log;
    Ref<Probe> notANode = Probe::make(log, "p");
    ZTActionManager* manager = director_->actionManager();
    try {
        manager->addAction(ZTFollow::actionWithTarget(hero), notANode, false);
        FAIL() << "expected ZTException";
    } catch (const ZTException& e) {
        EXPECT_STREQ(e.name().c_str(), ZTInvalidArgumentException);
    }
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(notANode), 0u);
    // Only the test's own reference is left, so the failed start did not leave the manager holding
    // the target.
    EXPECT_EQ(notANode->retainCount(), 1u);
}

}  // namespace
