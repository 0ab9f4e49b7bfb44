// Scene transitions run by the headless director frame by frame: what the
// screen shows, the order of the lifecycle calls both scenes get, touch
// delivery while a transition runs, and where the scenes end up.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/gl/ZTES2Renderer.h"
#include "engine/core/nodes/ZTCamera.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/core/touch/ZTTouchDelegateProtocol.h"
#include "engine/core/transitions/ZTTransition.h"
#include "engine/core/transitions/ZTTransitionFade.h"
#include "engine/core/transitions/ZTTransitionSlide.h"
#include "engine/core/transitions/ZTTransitionZoom.h"
#include "tests/engine/core/director/DirectorFixture.h"
#include "tests/support/ExpectMisuse.h"
#include "tests/support/HeadlessGL.h"

namespace {

using ::testing::ElementsAre;

constexpr ztColor3B kWhite{255, 255, 255};
constexpr float kW = 320;  // the fixture's window, in points
constexpr float kH = 480;

// A transition class that logs its lifecycle calls ("T:onEnter") and its
// destruction ("~T") into the same log as the scenes.
template <class Base>
class Logged : public Base {
    ZT_CLASS(Logged)

public:
    // init: the base's initialiser, as ZT_INIT(initWith..., args) gives it.
    template <class Init>
    static Logged* make(CallLog& log, std::string name, Init init) {
        return ztCreate<Logged>([&](Logged& transition) {
            transition.log_ = &log;
            transition.name_ = std::move(name);
            return init(transition);
        });
    }

    void onEnter() override {
        note("onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("onEnterTransitionDidFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("onExitTransitionDidStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        note("onExit");
        Base::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Base::cleanup();
    }

protected:
    ~Logged() override { note("~"); }

private:
    void note(const std::string& what) {
        if (log_) log_->push_back(what == "~" ? "~" + name_ : name_ + ":" + what);
    }

    CallLog* log_ = nullptr;
    std::string name_;
};

using LoggedFade = Logged<ZTTransitionFade>;

// A one-by-one touch delegate that logs the phases it gets ("finger:began").
class Finger : public ZTObject, public ZTTouchOneByOneDelegate {
    ZT_CLASS(Finger)

public:
    bool initWithLog(CallLog& log) {
        log_ = &log;
        return true;
    }
    bool ztTouchBegan(ZTTouch*, ZTEvent*) override {
        log_->push_back("finger:began");
        return true;
    }
    void ztTouchEnded(ZTTouch*, ZTEvent*) override { log_->push_back("finger:ended"); }

private:
    CallLog* log_ = nullptr;
};

using RgbPixel = std::array<int, 3>;

std::string show(const RgbPixel& p) { return fmt::format("({}, {}, {})", p[0], p[1], p[2]); }

// Within 2 of each channel: blending rounds.
bool near(const RgbPixel& a, const RgbPixel& b) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > 2) return false;
    }
    return true;
}

class TransitionTest : public DirectorTest {
protected:
    // A logging scene filled with an opaque colour.
    LogScene* paintedScene(std::string name, ztColor3B color) {
        LogScene* scene = LogScene::make(log_, std::move(name));
        scene->addChild(ZTLayerColor::layerWithColor(ztColor4B{color.r, color.g, color.b, 255}));
        return scene;
    }

    // Runs a first scene and forgets its entering calls.
    void run(ZTScene* scene) {
        director_->runWithScene(scene);
        ZTPoolManager::current().drainAll();
        take();
    }

    // Log lines added since the last call.
    CallLog take() {
        CallLog out = std::move(log_);
        log_.clear();
        return out;
    }

    // One tap (began, ended) through the GL view, as the platform delivers it.
    void tap() {
        ZTTouch* touch = ZTTouch::touchWithLocation(CGPointMake(100, 100), 0);
        ZTTouchSet touches{touch};
        view_->touchesBegan(touches, ZTEvent::eventWithTouches(touches, 0));
        touch->update(CGPointMake(100, 100), ZTTouchPhase::Ended, 0);
        view_->touchesEnded(touches, ZTEvent::eventWithTouches(ZTTouchSet{}, 0));
    }

    // The colour of the last frame at the GL point (x, y), in pixels.
    RgbPixel pixel(int x = 100, int y = 100) {
        glBindFramebuffer(GL_FRAMEBUFFER, view_->renderer()->defaultFrameBuffer());
        std::uint8_t rgba[4] = {0, 0, 0, 0};
        EXPECT_TRUE(readPixelRGBA(x, y, rgba));
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Steps frames until `scene` is the running scene; answers the number of
    // frames it took (a large number when it never came).
    int framesUntilRunning(ZTScene* scene, int limit = 300) {
        int frames = 0;
        while (director_->runningScene() != scene && frames < limit) {
            stepFrames(1);
            ++frames;
        }
        return frames;
    }

    CallLog log_;
};

TEST_F(TransitionTest, WhiteFadeCoversTheOutgoingSceneAndIsPureWhiteAtHalfTime) {
    Ref<LogScene> a = paintedScene("A", {255, 0, 0});
    Ref<LogScene> b = paintedScene("B", {0, 0, 255});
    run(a);

    director_->replaceScene(ZTTransitionFade::transitionWithDuration(1.0f, b, kWhite));
    stepFrames(1);
    ASSERT_TRUE(ZTDirector::isTransitionScene(director_->runningScene()));
    EXPECT_PRED2(near, pixel(), (RgbPixel{255, 0, 0})) << "the first frame shows the outgoing scene unchanged";

    // The fade takes its first step one frame after the transition entered;
    // that step counts as zero time. Over the first half the white covers A.
    int frames = 0;
    int whiteness = 0;
    while (!b->isVisible() && frames < 60) {
        stepFrames(1);
        ++frames;
        if (b->isVisible()) break;
        const RgbPixel p = pixel();
        EXPECT_EQ(p[0], 255) << show(p);
        EXPECT_GE(p[1], whiteness) << "the white only grows: " << show(p);
        EXPECT_TRUE(a->isVisible());
        whiteness = p[1];
    }

    // Half time, 30 frames after the fade's first step (one more when the float
    // sum of the deltas falls short of 0.5): the scenes swap under the opaque colour.
    EXPECT_LT(whiteness, 250) << "not white before half time";
    EXPECT_TRUE(frames == 31 || frames == 32) << "the incoming scene showed after " << frames << " frames";
    EXPECT_PRED2(near, pixel(), (RgbPixel{255, 255, 255})) << show(pixel());
    EXPECT_FALSE(a->isVisible());

    // Over the second half the white clears from B.
    int blueness = 255;
    while (director_->runningScene() != b && frames < 120) {
        stepFrames(1);
        ++frames;
        const RgbPixel p = pixel();
        EXPECT_EQ(p[2], 255) << show(p);
        EXPECT_LE(p[0], blueness) << "the white only clears: " << show(p);
        blueness = p[0];
    }
    ASSERT_EQ(director_->runningScene(), b.get());
    EXPECT_TRUE(frames >= 61 && frames <= 64) << "handed over after " << frames << " frames";
    EXPECT_EQ(pixel(), (RgbPixel{0, 0, 255}));
}

TEST_F(TransitionTest, FadeColourIsTheGivenRgbWithZeroAlphaAndBlackByDefault) {
    Ref<ZTScene> a = ZTScene::scene();
    run(a);
    EXPECT_EQ(ZTTransitionFade::transitionWithDuration(1.0f, ZTScene::scene(), kWhite)->color(),
              (ztColor4B{255, 255, 255, 0}));
    EXPECT_EQ(ZTTransitionFade::transitionWithDuration(0.8f, ZTScene::scene())->color(), (ztColor4B{0, 0, 0, 0}));
}

TEST_F(TransitionTest, ReplaceWithAFadeExitsTheOldSceneAroundTheNewOneAndDropsTouchesMeanwhile) {
    run(LogScene::make(log_, "A"));
    Ref<Finger> finger = ztMake<Finger>(ZT_INIT(initWithLog, log_));
    director_->touchDispatcher()->addTargetedDelegate(finger, 0, true);

    LogScene* b = LogScene::make(log_, "B");
    director_->replaceScene(LoggedFade::make(log_, "T", ZT_INIT(initWithDuration, 1.0f, b, kWhite)));
    ZTPoolManager::current().drainAll();

    // A tap in every frame: those between the transition's enter and its exit are dropped.
    tap();
    for (int frame = 0; frame < 70 && director_->runningScene() != b; ++frame) {
        stepFrames(1);
        tap();
    }
    ASSERT_EQ(director_->runningScene(), b);

    EXPECT_THAT(take(), ElementsAre("finger:began", "finger:ended",
                                    // the switch to T: A gets no exit calls from the director
                                    "T:onEnter", "A:onExitTransitionDidStart", "B:onEnter",
                                    "T:onEnterTransitionDidFinish",
                                    // the switch to B: T exits A and finishes B's entry
                                    "T:onExitTransitionDidStart", "T:onExit", "A:onExit",
                                    "B:onEnterTransitionDidFinish", "T:cleanup", "A:cleanup", "~T", "~A",
                                    // touches reach the game again
                                    "finger:began", "finger:ended"));
    EXPECT_TRUE(director_->touchDispatcher()->isDispatchEvents());
}

TEST_F(TransitionTest, PushedTransitionKeepsTheOutgoingSceneIntactOnTheStack) {
    Ref<LogScene> a = LogScene::make(log_, "A");
    run(a);
    LogScene* b = LogScene::make(log_, "B");
    director_->pushScene(LoggedFade::make(log_, "T", ZT_INIT(initWithDuration, 0.8f, b, kWhite)));
    stepFrames(1);
    take();

    ASSERT_LT(framesUntilRunning(b), 300);
    EXPECT_THAT(take(), ElementsAre("T:onExitTransitionDidStart", "T:onExit", "A:onExit",
                                    "B:onEnterTransitionDidFinish", "T:cleanup", "~T"))
        << "no cleanup for a scene that was pushed over";
    ASSERT_EQ(director_->scenesStack().size(), 2u);
    EXPECT_EQ(director_->scenesStack()[0].get(), a.get());
    EXPECT_EQ(director_->scenesStack()[1].get(), b);
    EXPECT_TRUE(a->isVisible()) << "the outgoing scene is shown again once handed over";

    director_->popScene();
    stepFrames(1);
    EXPECT_THAT(take(), ElementsAre("B:onExitTransitionDidStart", "B:onExit", "B:cleanup", "~B", "A:onEnter",
                                    "A:onEnterTransitionDidFinish"));
}

using MakeTransition = std::function<ZTTransitionScene*(float, ZTScene*)>;

template <class T>
MakeTransition maker() {
    return [](float d, ZTScene* s) -> ZTTransitionScene* { return T::transitionWithDuration(d, s); };
}

struct FamilyCase {
    const char* name;
    MakeTransition make;
    // Anchors the scenes keep after the transition.
    CGPoint inAnchor;
    CGPoint outAnchor;
};

std::string caseName(const ::testing::TestParamInfo<FamilyCase>& info) { return info.param.name; }
void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }

constexpr CGPoint kCentre{0.5f, 0.5f};

const FamilyCase kFamily[] = {
    {"Fade", [](float d, ZTScene* s) -> ZTTransitionScene* { return ZTTransitionFade::transitionWithDuration(d, s, kWhite); },
     kCentre, kCentre},
    {"RotoZoom", maker<ZTTransitionRotoZoom>(), kCentre, kCentre},
    {"JumpZoom", maker<ZTTransitionJumpZoom>(), kCentre, kCentre},
    {"ShrinkGrow", maker<ZTTransitionShrinkGrow>(), CGPoint{2 / 3.0f, 0.5f}, CGPoint{1 / 3.0f, 0.5f}},
    {"MoveInL", maker<ZTTransitionMoveInL>(), kCentre, kCentre},
    {"MoveInR", maker<ZTTransitionMoveInR>(), kCentre, kCentre},
    {"MoveInT", maker<ZTTransitionMoveInT>(), kCentre, kCentre},
    {"MoveInB", maker<ZTTransitionMoveInB>(), kCentre, kCentre},
    {"SlideInL", maker<ZTTransitionSlideInL>(), kCentre, kCentre},
    {"SlideInR", maker<ZTTransitionSlideInR>(), kCentre, kCentre},
    {"SlideInT", maker<ZTTransitionSlideInT>(), kCentre, kCentre},
    {"SlideInB", maker<ZTTransitionSlideInB>(), kCentre, kCentre},
};

class TransitionFamilyTest : public TransitionTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(TransitionFamilyTest, RunsItsDurationAndLeavesBothScenesAtRest) {
    Ref<ZTScene> a = ZTScene::scene();
    Ref<ZTScene> b = ZTScene::scene();
    run(a);
    // Turned cameras are put back too.
    a->camera()->setEyeX(0, 1, 1);
    b->camera()->setEyeX(1, 0, 1);
    director_->replaceScene(GetParam().make(1.0f, b));

    // One frame to enter, one for the actions' zero-time first step, 60 for
    // the effect, then the hand-over a scheduler step after finish.
    const int frames = framesUntilRunning(b);
    EXPECT_TRUE(frames >= 62 && frames <= 64) << "handed over after " << frames << " frames";
    EXPECT_TRUE(director_->touchDispatcher()->isDispatchEvents());

    for (ZTScene* scene : {b.get(), a.get()}) {
        SCOPED_TRACE(scene == b.get() ? "incoming" : "outgoing");
        EXPECT_TRUE(scene->isVisible());
        EXPECT_EQ(scene->position(), CGPointMake(0, 0));
        EXPECT_EQ(scene->scale(), 1.0f);
        EXPECT_EQ(scene->rotation(), 0.0f);
        float x = -1, y = -1, z = -1;
        scene->camera()->eyeX(&x, &y, &z);
        EXPECT_TRUE(x == 0 && y == 0 && z == ZTCamera::getZEye()) << "camera eye (" << x << ", " << y << ", " << z << ")";
    }
    EXPECT_EQ(b->anchorPoint(), GetParam().inAnchor);
    EXPECT_EQ(a->anchorPoint(), GetParam().outAnchor);
}

TEST_P(TransitionFamilyTest, EndsEvenWithNoOutgoingScene) {
    // The director's first scene may be a transition: it then has only an
    // incoming scene, and must still hand it over.
    Ref<ZTScene> b = ZTScene::scene();
    ZTTransitionScene* transition = GetParam().make(0.5f, b);
    EXPECT_EQ(transition->outScene(), nullptr);
    director_->runWithScene(transition);

    EXPECT_LT(framesUntilRunning(b, 120), 120);
    EXPECT_TRUE(director_->touchDispatcher()->isDispatchEvents());
    EXPECT_TRUE(b->isRunning());
}

INSTANTIATE_TEST_SUITE_P(Family, TransitionFamilyTest, ::testing::ValuesIn(kFamily), caseName);

struct EdgeCase {
    const char* name;
    MakeTransition make;
    CGPoint inStart;
    // A point (GL pixels) that the outgoing scene still covers half way.
    std::array<int, 2> outPoint;
    // Slide-ins push the outgoing scene along; move-ins leave it still.
    bool pushesOut;
    bool inOnTop;
};

std::string edgeCaseName(const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; }
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// The slides stop half a point short of the window size.
constexpr float kSlideX = kW - 0.5f;
constexpr float kSlideY = kH - 0.5f;

const EdgeCase kEdges[] = {
    {"MoveInL", maker<ZTTransitionMoveInL>(), {-kW, 0}, {300, 240}, false, true},
    {"MoveInR", maker<ZTTransitionMoveInR>(), {kW, 0}, {20, 240}, false, true},
    {"MoveInT", maker<ZTTransitionMoveInT>(), {0, kH}, {160, 40}, false, true},
    {"MoveInB", maker<ZTTransitionMoveInB>(), {0, -kH}, {160, 440}, false, true},
    {"SlideInL", maker<ZTTransitionSlideInL>(), {-kSlideX, 0}, {300, 240}, true, false},
    {"SlideInR", maker<ZTTransitionSlideInR>(), {kSlideX, 0}, {20, 240}, true, true},
    {"SlideInT", maker<ZTTransitionSlideInT>(), {0, kSlideY}, {160, 40}, true, false},
    {"SlideInB", maker<ZTTransitionSlideInB>(), {0, -kSlideY}, {160, 440}, true, true},
};

class TransitionEdgeTest : public TransitionTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(TransitionEdgeTest, TheIncomingSceneComesFromItsEdgeToItsPlace) {
    const EdgeCase& c = GetParam();
    Ref<ZTScene> out = paintedScene("out", {255, 0, 0});
    Ref<ZTScene> in = paintedScene("in", {0, 0, 255});
    run(out);
    ZTTransitionScene* transition = c.make(1.0f, in);
    EXPECT_EQ(transition->isInSceneOnTop(), c.inOnTop);
    director_->replaceScene(transition);

    stepFrames(2);  // entered, then the actions' zero-time first step
    EXPECT_EQ(in->position(), c.inStart);
    EXPECT_EQ(out->position(), CGPointMake(0, 0));

    // Half way; eased out, so more than half the distance is behind it.
    stepFrames(30);
    const CGPoint p = in->position();
    const float distance = std::abs(c.inStart.x) + std::abs(c.inStart.y);
    EXPECT_LT(std::abs(p.x) + std::abs(p.y), distance / 2);
    EXPECT_GT(std::abs(p.x) + std::abs(p.y), 0.0f);
    const CGPoint o = out->position();
    if (c.pushesOut) {
        // Side by side: the gap between the scenes stays the slide's distance.
        EXPECT_NEAR(o.x - p.x, -c.inStart.x, 1e-3);
        EXPECT_NEAR(o.y - p.y, -c.inStart.y, 1e-3);
    } else {
        EXPECT_EQ(o, CGPointMake(0, 0));
    }
    // Both scenes are drawn; where they overlap (move-ins) the incoming one is on top.
    EXPECT_EQ(pixel(160, 240), (RgbPixel{0, 0, 255}));
    EXPECT_EQ(pixel(c.outPoint[0], c.outPoint[1]), (RgbPixel{255, 0, 0}));

    EXPECT_LT(framesUntilRunning(in, 40), 40);
    EXPECT_EQ(in->position(), CGPointMake(0, 0));
    EXPECT_EQ(out->position(), CGPointMake(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Edges, TransitionEdgeTest, ::testing::ValuesIn(kEdges), edgeCaseName);

TEST_F(TransitionTest, ReportsAndRefusesAMissingOrAlreadyRunningIncomingScene) {
    Ref<ZTScene> a = ZTScene::scene();
    run(a);

    const std::vector<std::pair<const char*, std::function<ZTScene*(ZTScene*)>>> makers = {
        {"base", [](ZTScene* s) -> ZTScene* { return ZTTransitionScene::transitionWithDuration(1.0f, s); }},
        {"fade", [](ZTScene* s) -> ZTScene* { return ZTTransitionFade::transitionWithDuration(1.0f, s, kWhite); }},
        {"move-in", [](ZTScene* s) -> ZTScene* { return ZTTransitionMoveInL::transitionWithDuration(1.0f, s); }},
    };
    for (const auto& [name, make] : makers) {
        for (ZTScene* scene : {static_cast<ZTScene*>(nullptr), a.get()}) {
            SCOPED_TRACE(fmt::format("{} with {}", name, scene ? "the running scene" : "no scene"));
            ExpectMisuse refused("ZTTransitionScene", "transitionWithDuration");
            EXPECT_EQ(make(scene), nullptr);
            ASSERT_EQ(refused.reports().size(), 1u);
            EXPECT_THAT(refused.reports()[0].reason, ::testing::HasSubstr(scene ? "new scene" : "pass the scene"));
        }
    }
    EXPECT_EQ(director_->runningScene(), a.get());
    EXPECT_TRUE(a->isRunning());
}

}  // namespace
