/*
 * Checks how a tween writes interpolated floats into a target that is addressed by a string key. A
 * case makes an action from a duration, a key and two end values, binds it with startWithTarget,
 * calls update with a fraction of the run and reads the property back. Binding comes first because
 * that is where the key is tested against the target. A key is answered either by the node or by a
 * target with tween keys of its own, as ZoomNode has.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionTween.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/nodes/ZTNode.h"
#include "tests/support/Probe.h"

namespace {

// A node with a float property of its own, as a scroll view has its zoom.
class ZoomNode : public ZTNode, public ZTTweenKeyValueTarget {
    ZT_CLASS(ZoomNode)

public:
    static ZoomNode* make() { return ztCreate<ZoomNode>(ZT_INIT(init)); }
    // Claims its one own key; answering false leaves the key to the node, which is how "scale"
    // still works on a ZoomNode.
    bool hasTweenKey(const std::string& key) const override { return key == "zoomScale"; }
    void setTweenValue(const std::string& key, float value) override {
        if (key == "zoomScale") zoomScale = value;
    }
    float zoomScale = 1.0f;
};

class TweenTest : public ::testing::Test {
protected:
    // Open from before the test body until after its local Refs are gone, since gtest builds and
    // destroys one fixture per test.
    ZTAutoreleaseScope pool;
};

TEST_F(TweenTest, DrivesEveryNodeKeyFromOneValueToTheOther) {
    struct Case {
        const char* key;
        std::function<float(ZTNode*)> read;
    };
    // The readers for scale and rotation answer -1 when the two axes differ, so a tween that wrote
    // only one axis would miss 10, 15 and 20.
    const std::vector<Case> cases = {
        {"scale", [](ZTNode* n) { return n->scaleX() == n->scaleY() ? n->scale() : -1.0f; }},
        {"scaleX", [](ZTNode* n) { return n->scaleX(); }},
        {"scaleY", [](ZTNode* n) { return n->scaleY(); }},
        {"rotation", [](ZTNode* n) { return n->rotationX() == n->rotationY() ? n->rotation() : -1.0f; }},
        {"rotationX", [](ZTNode* n) { return n->rotationX(); }},
        {"rotationY", [](ZTNode* n) { return n->rotationY(); }},
        {"skewX", [](ZTNode* n) { return n->skewX(); }},
        {"skewY", [](ZTNode* n) { return n->skewY(); }},
        {"vertexZ", [](ZTNode* n) { return n->vertexZ(); }},
    };
    for (const Case& c : cases) {
        Ref<ZTNode> node = ZTNode::node();
        ZTActionTween* tween = ZTActionTween::actionWithDuration(2.0f, c.key, 10.0f, 20.0f);
        tween->startWithTarget(node);
        tween->update(0.0f);
        EXPECT_EQ(c.read(node), 10.0f) << c.key;
        // The argument is a fraction of the run, not seconds: even with a duration of 2, 0.5 gives
        // 10 + (20 - 10) * 0.5 = 15.
        tween->update(0.5f);
        EXPECT_EQ(c.read(node), 15.0f) << c.key;
        tween->update(1.0f);
        EXPECT_EQ(c.read(node), 20.0f) << c.key;
    }
}

TEST_F(TweenTest, EndsExactlyOnItsTargetValue) {
    Ref<ZTNode> node = ZTNode::node();
    ZTActionTween* tween = ZTActionTween::actionWithDuration(1.0f, "scale", 0.1f, 0.7f);
    tween->startWithTarget(node);
    tween->update(1.0f);
    // EXPECT_EQ compares floats exactly, so a rounding error of one bit left by the interpolation
    // would fail here.
    EXPECT_EQ(node->scale(), 0.7f);
}

TEST_F(TweenTest, OpacityIsClampedIntoAByte) {
    Ref<ZTNodeRGBA> node = ZTNodeRGBA::node();
    struct Case {
        float from, to, t;
        std::uint8_t expected;
    };
    // 255 * 0.5 = 127.5 is cut to 127, while 300 stops at 255 and -50 at 0 instead of wrapping
    // round the byte.
    for (const Case& c : std::vector<Case>{{0, 255, 0.5f, 127}, {0, 300, 1.0f, 255}, {100, -50, 1.0f, 0},
                                           {0, 255, 1.0f, 255}}) {
        ZTActionTween* tween = ZTActionTween::actionWithDuration(1.0f, "opacity", c.from, c.to);
        tween->startWithTarget(node);
        tween->update(c.t);
        EXPECT_EQ(node->opacity(), c.expected) << c.from << " -> " << c.to << " at " << c.t;
    }
}

TEST_F(TweenTest, TargetsAnswerTheirOwnKeysFirst) {
    Ref<ZoomNode> node = ZoomNode::make();
    ZTActionTween* tween = ZTActionTween::actionWithDuration(0.08f, "zoomScale", 1.0f, 2.0f);
    tween->startWithTarget(node);
    tween->update(0.25f);
    EXPECT_EQ(node->zoomScale, 1.25f);
    // ... and still the node keys.
    ZTActionTween* scale = ZTActionTween::actionWithDuration(1.0f, "scale", 1.0f, 3.0f);
    scale->startWithTarget(node);
    scale->update(0.5f);
    EXPECT_EQ(node->scale(), 2.0f);
}

TEST_F(TweenTest, RefusesAKeyTheTargetDoesNotHaveBeforeChangingAnything) {
    ProbeLog log;
    Ref<Probe> probe = Probe::make(log, "p");
    Ref<ZTNode> node = ZTNode::node();
    struct Case {
        const char* key;
        ZTObject* target;
    };
    const std::vector<Case> cases = {
        {"zoom", node.get()},
        {"position", node.get()},     // not a float
        {"opacity", node.get()},      // a node without colour
        {"Scale", node.get()},        // keys are case-sensitive
        {"scale", probe.get()},       // not a node at all
    };
    for (const Case& c : cases) {
        ZTActionTween* tween = ZTActionTween::actionWithDuration(1.0f, c.key, 0.0f, 1.0f);
        try {
            tween->startWithTarget(c.target);
            // This failure is not fatal, so the remaining keys are still tried after one was
            // accepted.
            ADD_FAILURE() << c.key << " accepted";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), ZTUnknownKeyException) << c.key;
            EXPECT_NE(e.reason().find(c.key), std::string::npos) << e.reason();
        }
        // A null target shows that the key is refused before the action binds itself.
        EXPECT_EQ(tween->target(), nullptr) << c.key;
    }
}

TEST_F(TweenTest, ReverseExchangesTheValuesAndCopyKeepsThem) {
    ZTActionTween* tween = ZTActionTween::actionWithDuration(2.0f, "rotation", 10.0f, 20.0f);
    tween->setTag(3);

    ZTActionTween* reversed = tween->reverse();
    EXPECT_EQ(reversed->duration(), 2.0f);
    EXPECT_EQ(reversed->key(), "rotation");
    EXPECT_EQ(reversed->from(), 20.0f);
    EXPECT_EQ(reversed->to(), 10.0f);

    // Taken after reverse() and still running from 10 to 20, so reversing leaves the original's
    // values alone.
    Ref<ZTActionTween> copy = Ref<ZTActionTween>(tween->copy());
    EXPECT_EQ(copy->duration(), 2.0f);
    EXPECT_EQ(copy->key(), "rotation");
    EXPECT_EQ(copy->from(), 10.0f);
    EXPECT_EQ(copy->to(), 20.0f);
    // The original carries tag 3; a copy starts without a tag.
    EXPECT_EQ(copy->tag(), ztActionTagInvalid);

    // The copy runs like the original.
    Ref<ZTNode> node = ZTNode::node();
    copy->startWithTarget(node);
    copy->update(0.5f);
    EXPECT_EQ(node->rotation(), 15.0f);
}

}  // namespace
