// The frame loop: the order of one turn, touches from the platform, the
// statistics counters, frames stepped without drawing, and a headless smoke run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/transitions/ZTTransition.h"
#include "platform/input/TouchScript.h"
#include "tests/engine/core/director/DirectorFixture.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/Probe.h"
#include "tests/support/TouchCounter.h"

namespace {

using ::testing::ElementsAre;

// A node that runs a block at every scheduler step and adds draw calls when drawn.
class HookNode : public ZTNode {
    ZT_CLASS(HookNode)

public:
    static HookNode* make() { return ztCreate<HookNode>(ZT_INIT(init)); }
    void update(float dt) override {
        if (onUpdate) onUpdate(dt);
    }
    void draw() override { glDrawCount += drawCalls; }

    std::function<void(float)> onUpdate;
    std::uint32_t drawCalls = 0;

protected:
    ~HookNode() override = default;
};

// A scene holding one HookNode that is stepped every frame.
HookNode* runHookScene(ZTDirector* director) {
    ZTScene* scene = ZTScene::scene();
    HookNode* hook = HookNode::make();
    scene->addChild(hook);
    hook->scheduleUpdate();
    director->runWithScene(scene);
    return hook;
}

using FrameLoopTest = DirectorTest;

TEST_F(FrameLoopTest, ATurnRunsTasksBeforeTheFrameAndDrainsThePoolAfterIt) {
    CallLog log;
    HookNode* hook = runHookScene(director_);
    hook->onUpdate = [&](float) {
        log.push_back("frame");
        Probe::make(log, "temp").detach()->autorelease();  // made during the frame
    };
    ZTTaskQueue::main().post([&] { log.push_back("task"); });

    EXPECT_TRUE(loop_->stepFrame());
    EXPECT_THAT(log, ElementsAre("task", "frame", "~temp"));
}

TEST_F(FrameLoopTest, WorkAskedForDuringAnEventRunsAtTheEndOfThatEventBeforeThePoolIsDrained) {
    CallLog log;
    HookNode* hook = runHookScene(director_);
    TouchCounter* touches = TouchCounter::layer();
    director_->runningScene()->addChild(touches);
    stepFrames(1);

    touches->onTouch = [&] {
        log.push_back("touch");
        if (director_->endOfEventCount() > 0) return;
        director_->runAtEndOfEvent([&] {
            log.push_back("end of the touches");
            director_->runAtEndOfEvent([&] { log.push_back("asked for by that work"); });
        });
    };
    ZTTaskQueue::main().post([&] {
        log.push_back("task");
        director_->runAtEndOfEvent([&] { log.push_back("end of the tasks"); });
    });
    hook->onUpdate = [&](float) {
        if (std::count(log.begin(), log.end(), "frame")) return;
        log.push_back("frame");
        Probe::make(log, "temp").detach()->autorelease();  // made during the frame
        director_->runAtEndOfEvent([&] { log.push_back("end of the frame"); });
    };
    platform::TouchScript script;
    loop_->setTouchScript(&script);
    const double t = clock_.now() + kFrame;
    script.began(t, 1, 100, 50);
    script.began(t, 2, 200, 50);  // two fingers in one batch of events

    stepFrames(1);
    EXPECT_THAT(log, ElementsAre("touch", "touch", "end of the touches", "asked for by that work", "task",
                                 "end of the tasks", "frame", "end of the frame", "~temp"));
    EXPECT_EQ(director_->endOfEventCount(), 0u);

    // The director's end drops what is still asked for.
    log.clear();
    director_->runAtEndOfEvent([&] { log.push_back("after the end"); });
    director_->end();
    director_->endOfEvent();
    EXPECT_TRUE(log.empty());
}

// A one-by-one layer that claims every touch and logs it in GL coordinates.
class TouchLog : public ZTLayer {
    ZT_CLASS(TouchLog)

public:
    static TouchLog* make() { return ztCreate<TouchLog>(ZT_INIT(init)); }
    bool init() override {
        if (!ZTLayer::init()) return false;
        setTouchMode(kZTTouchesOneByOne);
        setTouchEnabled(true);
        return true;
    }
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override { return note("began", touch, event); }
    void ztTouchMoved(ZTTouch* touch, ZTEvent* event) override { note("moved", touch, event); }
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override { note("ended", touch, event); }

    CallLog log;
    std::vector<ZTTouch*> touches;  // identity only

protected:
    ~TouchLog() override = default;

private:
    bool note(const char* phase, ZTTouch* touch, ZTEvent* event) {
        const CGPoint gl = ZTDirector::sharedDirector()->convertToGL(touch->locationInView());
        log.push_back(fmt::format("{} {:.0f},{:.0f} down={}", phase, gl.x, gl.y, event->allTouches().count()));
        touches.push_back(touch);
        return true;
    }
};

TEST_F(FrameLoopTest, ScriptedTouchesReachTheDispatcherAsTouchesInGLCoordinates) {
    ZTScene* scene = ZTScene::scene();
    TouchLog* layer = TouchLog::make();
    scene->addChild(layer);
    director_->runWithScene(scene);

    platform::TouchScript script;
    loop_->setTouchScript(&script);
    const double t = clock_.now() + kFrame;
    script.began(t, 1, 100, 50);
    script.began(t, 2, 10, 470);  // a second finger
    script.moved(t + kFrame, 1, 110, 60);
    script.ended(t + 2 * kFrame, 1, 110, 60);
    script.ended(t + 2 * kFrame, 2, 10, 470);
    script.moved(t + 2 * kFrame, 1, 0, 0);  // a finger that is up: dropped
    script.began(t + 3 * kFrame, 1, 5, 5);  // the platform reuses its id; the engine does not
    stepFrames(4);

    EXPECT_THAT(layer->log, ElementsAre("began 100,430 down=1", "began 10,10 down=2", "moved 110,420 down=2",
                                        "ended 110,420 down=2", "ended 10,10 down=1", "began 5,475 down=1"));
    ASSERT_EQ(layer->touches.size(), 6u);
    EXPECT_EQ(layer->touches[0], layer->touches[2]) << "one touch object per finger";
    EXPECT_EQ(layer->touches[0], layer->touches[3]);
    EXPECT_NE(layer->touches[0], layer->touches[1]);
    EXPECT_EQ(loop_->activeTouchCount(), 1u);
}

struct Ids : ZTLayer {
    ZT_CLASS(Ids)

    bool ztTouchBegan(ZTTouch* touch, ZTEvent*) override {
        ids.push_back(touch->touchId());
        return true;
    }
    std::vector<std::uint64_t> ids;
};

TEST_F(FrameLoopTest, TouchIdsAreFreshForEveryFingerDown) {
    ZTScene* scene = ZTScene::scene();
    auto* layer = ztCreate<Ids>(ZT_INIT(init));
    layer->setTouchMode(kZTTouchesOneByOne);
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    director_->runWithScene(scene);

    for (int i = 0; i < 3; ++i) {
        loop_->deliverEvent(platform::InputEvent::touch(platform::TouchPhase::Began, 7, 1, 1));
        loop_->deliverEvent(platform::InputEvent::touch(platform::TouchPhase::Ended, 7, 1, 1));
    }
    ASSERT_EQ(layer->ids.size(), 3u);
    EXPECT_LT(layer->ids[0], layer->ids[1]);
    EXPECT_LT(layer->ids[1], layer->ids[2]);
}

TEST_F(FrameLoopTest, RunStopsAtTheFrameLimitOrAtAQuit) {
    director_->runWithScene(ZTScene::scene());
    EXPECT_EQ(loop_->run(10), 10u);

    platform::TouchScript script;
    loop_->setTouchScript(&script);
    script.quit(clock_.now() + 3.5 * kFrame);
    EXPECT_EQ(loop_->run(), 3u) << "the quit comes before the fourth frame";
    EXPECT_TRUE(loop_->quitRequested());
}

// A frame clock that a test sets by hand, standing in for the wall clock.
class ManualClock : public platform::FrameClock {
public:
    double now() const override { return t; }
    double t = 100;
};

TEST_F(FrameLoopTest, APacedLoopDrawsOnlyWhenTheDisplayLinkIsDue) {
    ManualClock wall;
    {
        ZTFrameLoop paced(*director_, wall, true);
        director_->runWithScene(ZTScene::scene());
        const std::uint32_t start = director_->totalFrames();
        auto framesAt = [&](double t) {
            wall.t = t;
            paced.runOnce();
            return director_->totalFrames() - start;
        };

        EXPECT_EQ(framesAt(100.0), 1u) << "a new link fires at once";
        EXPECT_EQ(framesAt(100.01), 1u);
        EXPECT_EQ(framesAt(100.0 + kFrame), 2u);
        EXPECT_FLOAT_EQ(director_->dt(), float(kFrame));
        EXPECT_EQ(framesAt(100.5), 3u) << "a late frame is drawn once, not made up for";
        EXPECT_EQ(framesAt(100.5 + kFrame / 2), 3u);

        director_->pause();  // a new link at 0.25 s
        EXPECT_EQ(framesAt(100.52), 4u);
        EXPECT_EQ(framesAt(100.7), 4u);
        EXPECT_EQ(framesAt(100.77), 5u);
    }
    EXPECT_NE(director_->frameClock(), &wall) << "the loop takes its clock back";
}

// Labels that record what the director makes them show and when it draws them.
class FakeStatsLabels final : public ZTStatsLabelFactory {
public:
    class Label : public ZTNode {
        ZT_CLASS(Label)

    public:
        void visit() override { owner->visits.push_back(name); }
        FakeStatsLabels* owner = nullptr;
        std::string name;

    protected:
        ~Label() override = default;
    };

    void createLabels(Ref<ZTNode>& fps, Ref<ZTNode>& spf, Ref<ZTNode>& draws) override {
        ++creations;
        fps = make("fps", "00.0");
        spf = make("spf", "0.000");
        draws = make("draws", "000");
    }
    void setLabelString(ZTNode* label, const std::string& text) override {
        texts[static_cast<Label*>(label)->name] = text;
    }

    Label* make(const char* name, const char* text) {
        auto* label = ztCreate<Label>(ZT_INIT(init));
        label->owner = this;
        label->name = name;
        texts[name] = text;
        labels[name] = label;
        return label;
    }

    int creations = 0;
    std::map<std::string, std::string> texts;
    std::map<std::string, Label*> labels;
    CallLog visits;
};

TEST_F(FrameLoopTest, StatisticsCountFramesAndDrawCalls) {
    FakeStatsLabels labels;
    director_->setStatsLabelFactory(&labels);
    director_->createStatsLabel();
    ASSERT_EQ(labels.creations, 1);
    EXPECT_EQ(labels.labels["fps"]->position().y, 0);
    EXPECT_EQ(labels.labels["spf"]->position().y, 17);
    EXPECT_EQ(labels.labels["draws"]->position().y, 34);

    HookNode* hook = runHookScene(director_);
    hook->drawCalls = 3;

    // Off: nothing zeroes the draw count.
    glDrawCount = 0;
    stepFrames(2);
    EXPECT_EQ(glDrawCount, 6u);
    EXPECT_TRUE(labels.visits.empty());

    // On, at 0.03 s a frame: the fourth frame passes 0.1 s and refreshes the texts.
    director_->setDisplayStats(true);
    for (int i = 0; i < 3; ++i) {
        clock_.advance(0.03);
        loop_->runOnce();
    }
    EXPECT_EQ(labels.texts["fps"], "00.0");
    EXPECT_EQ(glDrawCount, 0u) << "each statistics frame zeroes the count";
    clock_.advance(0.03);
    loop_->runOnce();
    EXPECT_EQ(labels.texts["fps"], "33.3");
    EXPECT_EQ(labels.texts["draws"], "   3");
    EXPECT_TRUE(std::regex_match(labels.texts["spf"], std::regex(R"(\d+\.\d{3})"))) << labels.texts["spf"];
    EXPECT_EQ(director_->fpsText(), "33.3");
    EXPECT_NEAR(director_->frameRate(), 33.33f, 0.01f);

    ASSERT_EQ(labels.visits.size(), 12u);
    EXPECT_THAT(std::vector<std::string>(labels.visits.begin(), labels.visits.begin() + 3),
                ElementsAre("draws", "fps", "spf"));

    // A content scale switch makes the labels again.
    director_->enableRetinaDisplay(true);
    EXPECT_EQ(labels.creations, 2);
    director_->setStatsLabelFactory(nullptr);
}

// What a visit leaves beside the picture, a frame left undrawn leaves too: the
// children sorted, and the order of arrival of what it reached reset, so a node
// that was hidden while its siblings were drawn sorts after them once shown,
// drawn frames or not (also in a transition's incoming scene, which the
// transition draws). A hit test or a script that reads the order after the
// frame finds the same order either way. Parameters: frames drawn, in a transition.
class UndrawnFrameTest : public DirectorTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(UndrawnFrameTest, LeavesTheChildrenInTheOrderADrawnFrameLeaves) {
    const auto [draws, inTransition] = GetParam();
    auto child = [](ZTNode* parent, int tag) {
        ZTNode* node = ZTNode::node();
        parent->addChild(node, 0, tag);
        return node;
    };
    director_->setDrawsFrames(draws);
    Ref<ZTScene> scene(ZTScene::scene());
    ZTNode* parent = ZTNode::node();
    scene->addChild(parent);
    ZTNode* hidden = child(parent, 1);
    hidden->setVisible(false);
    child(parent, 2);
    if (inTransition) {
        director_->runWithScene(ZTScene::scene());
        stepFrames(1);
        director_->replaceScene(ZTTransitionScene::transitionWithDuration(60, scene.get()));
    } else {
        director_->runWithScene(scene.get());
    }
    stepFrames(1);
    ASSERT_TRUE(scene->isRunning());

    child(parent, 3);
    hidden->setVisible(true);
    stepFrames(1);
    EXPECT_FALSE(parent->isReorderChildDirty());
    std::vector<int> tags;
    for (const ZTNode* node : parent->children()->as<ZTNode>()) tags.push_back(node->tag());
    EXPECT_THAT(tags, ElementsAre(2, 1, 3));
}

INSTANTIATE_TEST_SUITE_P(FrameLoop, UndrawnFrameTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

TEST_F(FrameLoopTest, FramesLeftUndrawnStepAndSwitchScenesAndRenderSceneDrawsTheLastOne) {
    HookNode* hook = runHookScene(director_);
    int updates = 0;
    hook->onUpdate = [&](float) { ++updates; };
    hook->drawCalls = 1;
    director_->setDrawsFrames(false);
    const std::uint8_t black[4] = {0, 0, 0, 255};
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawCount = 0;
    stepFrames(3);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(glDrawCount, 0u);

    // A switch made while no frame is drawn still happens at the next frame.
    ZTScene* next = ZTScene::scene();
    next->addChild(ZTLayerColor::layerWithColor(ztColor4B{200, 0, 0, 255}));
    director_->replaceScene(next);
    stepFrames(1);
    EXPECT_EQ(director_->runningScene(), next);
    EXPECT_TRUE(next->isRunning());
    std::uint8_t pixel[4] = {};
    ASSERT_TRUE(readPixelRGBA(160, 240, pixel));
    EXPECT_EQ(std::vector<std::uint8_t>(pixel, pixel + 4), std::vector<std::uint8_t>(black, black + 4));

    // What a screenshot reads: the running scene drawn now.
    director_->renderScene();
    ASSERT_TRUE(readPixelRGBA(160, 240, pixel));
    EXPECT_EQ(std::vector<std::uint8_t>(pixel, pixel + 4), (std::vector<std::uint8_t>{200, 0, 0, 255}));
}

TEST_F(FrameLoopTest, SmokeSixHundredFramesOfLayersWithoutAGLError) {
    // The start-up of the application: retina on, laid out again, 2D.
    ASSERT_TRUE(director_->enableRetinaDisplay(true));
    view_->layoutSubviews();

    ZTScene* scene = ZTScene::scene();
    scene->addChild(ZTLayerColor::layerWithColor(ztColor4B{20, 40, 200, 255}), -1);
    scene->addChild(ZTLayerGradient::layerWithColor(ztColor4B{255, 0, 0, 255}, ztColor4B{0, 255, 0, 128}));
    ZTLayerColor* box = ZTLayerColor::layerWithColor(ztColor4B{255, 255, 255, 255}, 40, 40);
    scene->addChild(box, 2);
    ZTLayer* holder = ZTLayer::node();
    holder->addChild(ZTLayerColor::layerWithColor(ztColor4B{0, 0, 0, 128}, 100, 20));
    scene->addChild(holder, 1);

    HookNode* mover = HookNode::make();
    float time = 0;
    mover->onUpdate = [&](float dt) {
        time += dt;
        box->setPosition(CGPointMake(140 + 100 * std::sin(time), 220 + 100 * std::cos(time)));
        holder->setRotation(time * 30);
    };
    scene->addChild(mover);
    mover->scheduleUpdate();

    while (glGetError() != GL_NO_ERROR) {
    }
    director_->runWithScene(scene);
    stepFrames(600);

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_NEAR(time, 10.0f, 1e-3f) << "600 frames of 1/60 s";
    EXPECT_EQ(loop_->framesDrawn(), 600u);

    // The last frame is in the view's framebuffer, the box where the update put it.
    std::uint8_t pixel[4];
    const CGPoint p = box->position();
    ASSERT_TRUE(readPixelRGBA(int((p.x + 20) * 2), int((p.y + 20) * 2), pixel));
    EXPECT_THAT(pixel, ElementsAre(255, 255, 255, 255));
}

}  // namespace
