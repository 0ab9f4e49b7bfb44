/*
 * Checks layers without a running scene: a test builds a layer, calls its lifecycle methods and
 * setters directly, and reads back the touch registration, displayed colours, vertices or child
 * list that results. The fixture puts a view on the director, since new layers take their size
 * from it and register with that director's touch dispatcher. Two helpers carry most of the
 * checking: one turns a layer's registrations into a string, the other compares its four vertex
 * colours. Tests that call onEnter pair it with onExit, so that a registration does not stay
 * behind on the shared dispatcher for the next test.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/core/touch/ZTTouchHandler.h"
#include "tests/engine/core/nodes/NodeProbe.h"
#include "tests/support/ExpectMisuse.h"
#include "tests/support/HeadlessGL.h"

namespace {

// The size of the view in points. Expected layer sizes, centres and far corners are derived from
// it, so a change here carries through to them.
constexpr float kWinWidth = 320;
constexpr float kWinHeight = 480;

ZTTouchDispatcher* dispatcher() { return ZTDirector::sharedDirector()->touchDispatcher(); }

// How the object is registered with the director's touch dispatcher:
// "none", or each registration as "standard <priority>" or
// "targeted <priority> swallow|pass".
std::string registration(ZTObject* delegate) {
    // Collects every match instead of stopping at the first. A layer registered twice gives a
    // string such as "standard 5 + standard 5", which fails a comparison with the single entry, so
    // equality also proves that there is one registration only.
    std::vector<std::string> found;
    for (const auto& h : dispatcher()->targetedHandlers()) {
        if (h->delegate() == delegate)
            found.push_back(fmt::format("targeted {} {}", h->priority(), h->swallowsTouches() ? "swallow" : "pass"));
    }
    for (const auto& h : dispatcher()->standardHandlers()) {
        if (h->delegate() == delegate) found.push_back(fmt::format("standard {}", h->priority()));
    }
    return found.empty() ? "none" : fmt::format("{}", fmt::join(found, " + "));
}

// An action that never ends.
class EndlessAction : public ZTAction {
    ZT_CLASS(EndlessAction)

public:
    static EndlessAction* make() { return ztCreate<EndlessAction>(ZT_INIT(init)); }
    // With this answer the action cannot finish by itself, so a later count of 0 running actions
    // must come from something stopping it.
    bool isDone() const override { return false; }
};

// Every test runs with a 320x480-point view on the director, so layers are
// window-sized, and with a current GL context for the colour layers' program.
class LayerTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so TearDown
    // has to cope with a view that was not created.
    void SetUp() override {
        view_ = ZTGLView::viewWithFrame(CGRectMake(0, 0, kWinWidth, kWinHeight), &testGLSurface());
        ASSERT_TRUE(view_);
        ZTDirector::sharedDirector()->setView(view_);
        // The return value is dropped: the call is made for its effect on the GL context, after
        // the view has been set.
        testGLSurface();
    }
    void TearDown() override {
        // The director lets go of the view before the fixture drops its own reference, so the
        // shared director does not carry this test's view into the next one.
        ZTDirector::sharedDirector()->setView(nullptr);
        view_.reset();
        testGLSurface();
    }

    // Declared first so that it outlives the nodes the pool releases.
    NodeLog log;
    // Many tests hold plain pointers from the factory methods. Those rely on this scope, which
    // lasts through the test body and TearDown.
    ZTAutoreleaseScope pool_;
    Ref<ZTGLView> view_;
};

// Compares the four vertex colours in the order (0, 0), (w, 0), (0, h), (w, h). A single expected
// entry stands for all four vertices; otherwise the list must hold four, because it is indexed by
// vertex.
void expectColors(const ZTLayerColor* layer, const std::vector<ztColor4F>& expected) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(fmt::format("vertex {}", i));
        const ztColor4F c = layer->squareColors()[i];
        const ztColor4F e = expected[expected.size() == 1 ? 0 : i];
        // The tolerance absorbs float rounding but is far below one 8-bit step, 1/255 or about
        // 0.0039, so a colour that is off by one still fails.
        EXPECT_NEAR(c.r, e.r, 1e-4f);
        EXPECT_NEAR(c.g, e.g, 1e-4f);
        EXPECT_NEAR(c.b, e.b, 1e-4f);
        EXPECT_NEAR(c.a, e.a, 1e-4f);
    }
}

// ---- ZTLayer --------------------------------------------------------------------------------

TEST_F(LayerTest, ANewLayerCoversTheWindowFromItsBottomLeftCorner) {
    // The anchor is the centre, (160, 240), yet the bounding box starts at (0, 0): the position
    // places the bottom-left corner because the anchor is ignored for it. If it were honoured, the
    // box would start at (-160, -240).
    ZTLayer* layer = ZTLayer::layer();
    EXPECT_EQ(layer->contentSize(), CGSizeMake(kWinWidth, kWinHeight));
    EXPECT_EQ(layer->anchorPoint(), CGPointMake(0.5f, 0.5f));
    EXPECT_EQ(layer->anchorPointInPoints(), CGPointMake(kWinWidth / 2, kWinHeight / 2));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->boundingBox(), CGRectMake(0, 0, kWinWidth, kWinHeight));
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(layer->touchPriority(), 0);
    EXPECT_EQ(layer->touchMode(), kZTTouchesAllAtOnce);
    EXPECT_TRUE(layer->touchSwallow());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
}

// Registration needs two conditions at once, touch enabled and running. The test changes one at a
// time and checks the dispatcher after each change, calling onEnter and onExit directly in place
// of a scene.
TEST_F(LayerTest, ATouchEnabledLayerIsRegisteredExactlyWhileItRuns) {
    Ref<ZTLayer> layer = ZTLayer::layer();
    layer->setTouchPriority(5);
    layer->setTouchEnabled(true);
    EXPECT_EQ(registration(layer), "none");

    layer->onEnter();
    EXPECT_EQ(registration(layer), "standard 5");
    layer->onExit();
    EXPECT_EQ(registration(layer), "none");
    // Leaving removed the handler but not the enabled flag or the priority, so entering again
    // restores "standard 5" without another setter call.
    layer->onEnter();
    EXPECT_EQ(registration(layer), "standard 5");

    // The layer is still running here, so switching touch off has to unregister at once and not
    // wait for onExit.
    layer->setTouchEnabled(false);
    EXPECT_EQ(registration(layer), "none");
    layer->setTouchPriority(-7);  // disabled: stored only
    EXPECT_EQ(registration(layer), "none");
    // Enabling while running registers immediately and uses the priority that was stored while
    // touch was off.
    layer->setTouchEnabled(true);
    EXPECT_EQ(registration(layer), "standard -7");
    layer->onExit();
    layer->cleanup();
    EXPECT_EQ(registration(layer), "none");
}

// Covers setters called on a layer that is already registered. Each must replace the handler,
// leaving neither the old one nor a second one beside it.
TEST_F(LayerTest, ChangingModePrioritySwallowingWhileRunningReRegistersOnce) {
    Ref<ZTLayer> layer = ZTLayer::layer();
    layer->setTouchEnabled(true);
    layer->onEnter();

    struct Step {
        const char* what;
        void (*change)(ZTLayer*);
        const char* expected;
    };
    const std::vector<Step> steps = {
        {"one by one", [](ZTLayer* l) { l->setTouchMode(kZTTouchesOneByOne); }, "targeted 0 swallow"},
        {"without swallowing", [](ZTLayer* l) { l->setTouchSwallow(false); }, "targeted 0 pass"},
        {"new priority", [](ZTLayer* l) { l->setTouchPriority(-128); }, "targeted -128 pass"},
        {"unchanged priority", [](ZTLayer* l) { l->setTouchPriority(-128); }, "targeted -128 pass"},
        {"enabling again", [](ZTLayer* l) { l->setTouchEnabled(true); }, "targeted -128 pass"},
        {"all at once", [](ZTLayer* l) { l->setTouchMode(kZTTouchesAllAtOnce); }, "standard -128"},
    };
    // The steps build on each other, so their order matters: the priority step still expects
    // "pass" from the step before it. The two steps that change nothing guard against a duplicate,
    // which would show as two entries joined by " + ".
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(layer);
        EXPECT_EQ(registration(layer), s.expected);
    }
    layer->onExit();
    layer->cleanup();
}

// The child's hooks sample the parent's registration in the middle of the parent's own onEnter and
// onExit, which shows an order that checks made after those calls would miss.
TEST_F(LayerTest, ALayerRegistersBeforeItsChildrenEnterAndUnregistersBeforeTheyLeave) {
    Ref<ZTLayer> layer = ZTLayer::layer();
    layer->setTouchEnabled(true);
    LoggingNode* child = LoggingNode::make(log, "child");
    ZTLayer* raw = layer.get();
    std::vector<std::string> seen;
    child->onEnterHook = [&](LoggingNode*) { seen.push_back(registration(raw)); };
    child->onExitHook = [&](LoggingNode*) { seen.push_back(registration(raw)); };
    layer->addChild(child);

    layer->onEnter();
    layer->onExit();
    // The child sees "standard 0" as it enters, so the parent registered first, and "none" as it
    // leaves, so the parent had already unregistered.
    EXPECT_EQ(seen, (std::vector<std::string>{"standard 0", "none"}));
    layer->cleanup();
}

TEST_F(LayerTest, ALayerClaimsEveryTouchAndTheAccelerometerSwitchOnlyStoresItsFlag) {
    Ref<ZTLayer> layer = ZTLayer::layer();
    Ref<ZTTouch> touch = ZTTouch::touchWithLocation(CGPointMake(1, 1), 0);
    // Returning true claims the touch in one-by-one mode. A subclass that does not override this
    // method therefore claims each touch it is offered.
    EXPECT_TRUE(layer->ztTouchBegan(touch, nullptr));

    layer->setAccelerometerEnabled(true);
    layer->setAccelerometerInterval(0.1);
    // The layer goes through the whole entering sequence with the flag on, so the flag is checked
    // on a running layer and not just after the setter.
    layer->onEnter();
    layer->onEnterTransitionDidFinish();
    EXPECT_TRUE(layer->isAccelerometerEnabled());
    layer->onExit();
    layer->cleanup();
}

TEST_F(LayerTest, APlainLayerPassesOpacityToItsColouredChildren) {
    Ref<ZTLayer> layer = ZTLayer::layer();
    ZTNodeRGBA* coloured = ZTNodeRGBA::node();
    ZTNode* plain = ZTNode::node();
    layer->addChild(coloured);
    layer->addChild(plain);
    // This sets the child's own opacity as well as its displayed one. In the cascades tested
    // below, a child's own value stays as it was and only the displayed value changes.
    layer->setOpacity(77);
    EXPECT_EQ(coloured->opacity(), 77);
    EXPECT_EQ(coloured->displayedOpacity(), 77);
}

// ---- Colour and opacity cascades --------------------------------------------------------------

TEST_F(LayerTest, DisplayedOpacityAndColourMultiplyThroughCascadingParents) {
    Ref<ZTNodeRGBA> node = ZTNodeRGBA::node();
    // The argument is the parent's displayed opacity. With the node's own opacity at its initial
    // 255, the product is the argument itself: 255 x 128 / 255 = 128.
    node->updateDisplayedOpacity(128);
    EXPECT_EQ(node->displayedOpacity(), 128);
    node->setOpacity(100);
    // 100 x 128 / 255 = 50.2, rounded down to 50. The node's own opacity stays 100, so repeated
    // updates start from the same value and do not darken it step by step.
    node->updateDisplayedOpacity(128);
    EXPECT_EQ(node->displayedOpacity(), 50);
    EXPECT_EQ(node->opacity(), 100);

    // A cascading chain: root -> mid -> leaf, plus a plain node that breaks it.
    Ref<ZTNodeRGBA> root = ZTNodeRGBA::node();
    ZTNodeRGBA* mid = ZTNodeRGBA::node();
    ZTNodeRGBA* leaf = ZTNodeRGBA::node();
    ZTNode* plain = ZTNode::node();
    ZTNodeRGBA* behindPlain = ZTNodeRGBA::node();
    root->addChild(mid);
    mid->addChild(leaf);
    root->addChild(plain);
    plain->addChild(behindPlain);
    // Both root and mid need their switches on: each one decides whether that node hands its
    // displayed values to its children. With mid's off, root's change would stop at mid and not
    // reach leaf.
    root->setCascadeColorEnabled(true);
    root->setCascadeOpacityEnabled(true);
    mid->setCascadeColorEnabled(true);
    mid->setCascadeOpacityEnabled(true);
    mid->setColor(ztColor3B{200, 200, 200});
    mid->setOpacity(200);
    leaf->setColor(ztColor3B{255, 100, 10});

    root->setColor(ztColor3B{255, 128, 0});
    root->setOpacity(128);
    EXPECT_EQ(mid->displayedColor(), (ztColor3B{200, 100, 0}));  // 200 x 128 / 255 = 100.4, rounded down
    EXPECT_EQ(leaf->displayedColor(), (ztColor3B{200, 39, 0}));  // 100 x 100 / 255 = 39.2
    EXPECT_EQ(leaf->color(), (ztColor3B{255, 100, 10}));
    EXPECT_EQ(mid->displayedOpacity(), 100);                     // 200 x 128 / 255 = 100.4
    EXPECT_EQ(leaf->displayedOpacity(), 100);
    // The plain node between them holds no colour and passes none on, so this node keeps full
    // white and full opacity although root cascades.
    EXPECT_EQ(behindPlain->displayedColor(), (ztColor3B{255, 255, 255}));
    EXPECT_EQ(behindPlain->displayedOpacity(), 255);

    // A cascading child's own setter picks up the parent's displayed values.
    leaf->setCascadeOpacityEnabled(true);
    leaf->setOpacity(255);
    EXPECT_EQ(leaf->displayedOpacity(), 100);
    // Switching a cascade off recomputes nothing until the next setter.
    mid->setCascadeOpacityEnabled(false);
    EXPECT_EQ(mid->displayedOpacity(), 100);
    // The same setter call that gave 100 above now gives 255, because the leaf's parent no longer
    // cascades and the leaf's own value is used alone.
    leaf->setOpacity(255);
    EXPECT_EQ(leaf->displayedOpacity(), 255);
}

// The child's switch decides whether its own setter multiplies by the parent's displayed opacity.
// It does not decide whether changes pushed down from the parent arrive, so both settings are run
// through the same steps.
TEST_F(LayerTest, AColourLayerUnderACascadingRGBALayerShowsTheProductOfBothOpacities) {
    for (bool childCascades : {true, false}) {
        SCOPED_TRACE(childCascades ? "child cascades" : "child does not cascade");
        Ref<ZTLayerRGBA> parent = ZTLayerRGBA::layer();
        parent->setCascadeOpacityEnabled(true);
        parent->setOpacity(128);
        ZTLayerColor* child = ZTLayerColor::layerWithColor(ztColor4B{0, 255, 0, 255});
        parent->addChild(child);
        child->setCascadeOpacityEnabled(childCascades);
        child->setOpacity(128);
        // With the switch on, 128 x 128 / 255 = 64.25, rounded down to 64. With it off, the
        // child's setter shows its own 128 unchanged.
        const std::uint8_t expected = childCascades ? 64 : 128;
        EXPECT_EQ(child->displayedOpacity(), expected);
        expectColors(child, {{0, 1, 0, expected / 255.0f}});

        // A later change of the cascading parent reaches the child whatever its
        // own switch, and reaches the vertices it draws with.
        parent->setOpacity(64);
        // 128 x 64 / 255 = 32.1, rounded down to 32, in both runs. The first factor is the child's
        // own opacity, not the 64 or 128 it displayed before.
        const std::uint8_t later = 32;
        EXPECT_EQ(child->displayedOpacity(), later);
        expectColors(child, {{0, 1, 0, later / 255.0f}});
    }
}

// ---- ZTLayerColor ------------------------------------------------------------------------------

TEST_F(LayerTest, AColourLayerKeepsItsVertexColoursAndCornersInStep) {
    ZTLayerColor* layer = ZTLayerColor::layerWithColor(ztColor4B{255, 0, 0, 128});
    EXPECT_EQ(layer->contentSize(), CGSizeMake(kWinWidth, kWinHeight));
    expectColors(layer, {{1, 0, 0, 0.50196f}});
    EXPECT_EQ(layer->blendFunc(), (ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_NE(layer->shaderProgram(), nullptr);
    // Index 3 is the corner opposite the origin, so it holds the full width and height.
    EXPECT_EQ(layer->squareVertices()[3], (ztVertex2F{kWinWidth, kWinHeight}));

    // Colour and opacity arrive through separate setters and must both end up in the vertices: 51
    // / 255 = 0.2 for green, and alpha 1 from the opacity.
    layer->setColor(ztColor3B{0, 51, 255});
    layer->setOpacity(255);
    expectColors(layer, {{0, 0.2f, 1, 1}});

    struct Resize {
        const char* what;
        void (*change)(ZTLayerColor*);
        float width, height;
    };
    const std::vector<Resize> resizes = {
        {"both", [](ZTLayerColor* l) { l->changeWidth(100, 50); }, 100, 50},
        {"width", [](ZTLayerColor* l) { l->changeWidth(60); }, 60, 50},
        {"height", [](ZTLayerColor* l) { l->changeHeight(10); }, 60, 10},
        {"content size", [](ZTLayerColor* l) { l->setContentSize(CGSizeMake(7, 8)); }, 7, 8},
    };
    // Each step starts from the size the last one left: setting the width to 60 keeps the height
    // of 50, and setting the height to 10 keeps the width of 60.
    for (const Resize& r : resizes) {
        SCOPED_TRACE(r.what);
        r.change(layer);
        EXPECT_EQ(layer->contentSize(), CGSizeMake(r.width, r.height));
        const ztVertex2F expected[4] = {{0, 0}, {r.width, 0}, {0, r.height}, {r.width, r.height}};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(layer->squareVertices()[i], expected[i]) << i;
    }

    ZTLayerColor* sized = ZTLayerColor::layerWithColor(ztColor4B{1, 2, 3, 4}, 30, 40);
    EXPECT_EQ(sized->contentSize(), CGSizeMake(30, 40));
    EXPECT_EQ(sized->squareVertices()[1], (ztVertex2F{30, 0}));
    // Without a colour the layer starts as fully transparent black.
    ZTLayerColor* plain = ZTLayerColor::layer();
    expectColors(plain, {{0, 0, 0, 0}});
}

// ---- ZTLayerGradient ---------------------------------------------------------------------------

TEST_F(LayerTest, GradientCornersFollowTheVector) {
    const ztColor4B red{255, 0, 0, 255};
    const ztColor4B blue{0, 0, 255, 255};
    const ztColor4F R{1, 0, 0, 1};
    const ztColor4F B{0, 0, 1, 1};
    // Vertex order: (0, 0), (w, 0), (0, h), (w, h).
    struct Case {
        const char* what;
        CGPoint vector;
        bool compressed;
        std::vector<ztColor4F> corners;
    };
    const float c = 1.4142135f;
    // Without compression the colour ramp is c times as long as the layer and centred on it, so
    // the edges fall inside the ramp. The near edge gets 1/2 + 1/(2c), about 0.854 of the start
    // colour, and the far edge the remaining 0.146.
    const float t = (c + 1) / (2 * c);  // the near corner's share of the start colour without compression
    const std::vector<Case> cases = {
        {"no direction: the plain start colour", {0, 0}, true, {R}},
        {"to the right: left red, right blue", {1, 0}, true, {R, B, R, B}},
        {"default downwards: top start, bottom end", {0, -1}, true, {B, B, R, R}},
        {"diagonal", {1, 1}, true, {R, {0.5f, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}, B}},
        {"uncompressed to the right",
         {1, 0},
         false,
         {{t, 0, 1 - t, 1}, {1 - t, 0, t, 1}, {t, 0, 1 - t, 1}, {1 - t, 0, t, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZTLayerGradient* layer = ZTLayerGradient::layerWithColor(red, blue, k.vector);
        // Set after creation, so this setter must recompute the corners itself; otherwise the
        // uncompressed case would still show pure red and blue.
        layer->setCompressedInterpolation(k.compressed);
        expectColors(layer, k.corners);
    }

    ZTLayerGradient* byDefault = ZTLayerGradient::layerWithColor(red, blue);
    EXPECT_EQ(byDefault->vector(), CGPointMake(0, -1));
    EXPECT_TRUE(byDefault->compressedInterpolation());
    EXPECT_EQ(byDefault->startColor(), (ztColor3B{255, 0, 0}));
    EXPECT_EQ(byDefault->endColor(), (ztColor3B{0, 0, 255}));
    EXPECT_EQ(byDefault->opacity(), 255);
    EXPECT_EQ(byDefault->contentSize(), CGSizeMake(kWinWidth, kWinHeight));
}

TEST_F(LayerTest, GradientOpacitiesScaleWithTheLayersOpacityAndOnlyTheStartColourCascades) {
    ZTLayerGradient* layer =
        ZTLayerGradient::layerWithColor(ztColor4B{255, 255, 255, 255}, ztColor4B{0, 0, 0, 0}, CGPointMake(1, 0));
    // Each end's alpha is its own opacity times the layer's: 255 gives 128/255 at the start, while
    // 0 stays 0 at the end.
    layer->setOpacity(128);
    const float half = 128 / 255.0f;
    expectColors(layer, {{1, 1, 1, half}, {0, 0, 0, 0}, {1, 1, 1, half}, {0, 0, 0, 0}});

    Ref<ZTLayerRGBA> parent = ZTLayerRGBA::layer();
    parent->setCascadeColorEnabled(true);
    parent->setColor(ztColor3B{0, 255, 0});
    parent->addChild(layer);
    layer->setEndColor(ztColor3B{255, 0, 0});
    layer->setEndOpacity(255);
    layer->setOpacity(255);
    layer->setCascadeColorEnabled(true);
    // This setter runs after the cascade is switched on, so white is multiplied by the parent's
    // green and shows as green. The end colour is not multiplied and stays red.
    layer->setStartColor(ztColor3B{255, 255, 255});
    expectColors(layer, {{0, 1, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}});

    layer->setStartOpacity(0);
    // Reversing the vector swaps the sides: the left vertices now take the red end at alpha 1, the
    // right ones the green start at alpha 0.
    layer->setVector(CGPointMake(-1, 0));
    expectColors(layer, {{1, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}});
}

// ---- ZTLayerMultiplex -------------------------------------------------------------------------

TEST_F(LayerTest, AMultiplexShowsOneLayerAndCleansUpTheOneItHides) {
    ZTLayer* a = ZTLayer::layer();
    ZTLayer* b = ZTLayer::layer();
    ZTLayer* ignored = ZTLayer::layer();
    // The list ends at the first null, as in a null-terminated argument list, so the layer after
    // it is not taken in.
    Ref<ZTLayerMultiplex> multiplex = ZTLayerMultiplex::layerWithLayers({a, b, nullptr, ignored});
    ASSERT_TRUE(multiplex);
    EXPECT_EQ(multiplex->layers().size(), 2u);
    EXPECT_EQ(multiplex->enabledLayer(), 0u);
    ASSERT_EQ(multiplex->children()->count(), 1u);
    EXPECT_EQ(multiplex->children()->objectAtIndex(0), a);

    multiplex->onEnter();
    a->runAction(EndlessAction::make());
    EXPECT_EQ(a->numberOfRunningActions(), 1u);

    // Switching removes the shown layer with cleanup, which stops its actions, but the multiplex
    // keeps the layer itself so that it can be shown again.
    multiplex->switchTo(1);
    EXPECT_EQ(multiplex->children()->objectAtIndex(0), b);
    EXPECT_FALSE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    multiplex->switchTo(0);
    EXPECT_EQ(multiplex->children()->objectAtIndex(0), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(a->numberOfRunningActions(), 0u);  // stopped by the cleanup of the earlier switch

    multiplex->onExit();
    multiplex->cleanup();
}

TEST_F(LayerTest, AMultiplexReportsAndRefusesLayersItCannotShowBeforeChangingAnything) {
    ZTLayer* a = ZTLayer::layer();
    ZTLayer* b = ZTLayer::layer();
    ZTLayer* c = ZTLayer::layer();
    Ref<ZTLayerMultiplex> multiplex = ZTLayerMultiplex::layerWithArray({a, b, c});
    ASSERT_TRUE(multiplex);

    // Releasing empties slot 0 but does not shorten the list, so the other layers keep their
    // indices and the count in the message below is still 3.
    multiplex->switchToAndReleaseMe(2);
    EXPECT_EQ(multiplex->layers()[0].get(), nullptr);
    EXPECT_EQ(multiplex->enabledLayer(), 2u);

    struct Case {
        const char* what;
        void (*change)(ZTLayerMultiplex*);
        const char* operation;
        const char* reasonMentions;
    };
    const std::vector<Case> cases = {
        {"beyond the layers", [](ZTLayerMultiplex* m) { m->switchTo(3); }, "switchTo", "beyond the 3 layers"},
        {"a released layer", [](ZTLayerMultiplex* m) { m->switchTo(0); }, "switchTo", "released"},
        {"release the shown layer onto itself", [](ZTLayerMultiplex* m) { m->switchToAndReleaseMe(2); },
         "switchToAndReleaseMe", "use switchTo"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        {
            // The inner block limits the expected report to this one call. The state checks after
            // it confirm that a refused switch leaves the shown layer and its index alone.
            ExpectMisuse refused("ZTLayerMultiplex", k.operation);
            k.change(multiplex);
            ASSERT_EQ(refused.reports().size(), 1u);
            EXPECT_NE(refused.reports()[0].reason.find(k.reasonMentions), std::string::npos)
                << refused.reports()[0].reason;
        }
        EXPECT_EQ(multiplex->enabledLayer(), 2u);
        EXPECT_EQ(multiplex->children()->objectAtIndex(0), c);
    }
    // A valid switch still works after the refusals.
    multiplex->switchTo(1);
    EXPECT_EQ(multiplex->children()->objectAtIndex(0), b);

    // With no first layer there is nothing to show, so creation returns null. A leading null
    // counts as an empty list even though a layer follows it.
    EXPECT_EQ(ZTLayerMultiplex::layerWithArray({}), nullptr);
    EXPECT_EQ(ZTLayerMultiplex::layerWithLayers({nullptr, a}), nullptr);
}

}  // namespace
