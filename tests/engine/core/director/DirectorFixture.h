#pragma once
// The director under test: the one shared director, on the test program's
// headless surface, with a 320x480-point view, the 2D projection and a frame
// loop on a virtual clock. Every case starts from a stopped, emptied director
// and leaves it so (end, content scale 1, interval 1/60, not paused).

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/nodes/ZTScene.h"
#include "platform/clock/VirtualClock.h"
#include "tests/support/HeadlessGL.h"

using CallLog = std::vector<std::string>;

// A scene that logs its lifecycle calls ("A:onEnter") and its destruction ("~A").
class LogScene : public ZTScene {
    ZT_CLASS(LogScene)

public:
    static LogScene* make(CallLog& log, std::string name) {
        auto* scene = ztCreate<LogScene>(ZT_INIT(init));
        scene->setLog(log, std::move(name));
        return scene;
    }
    void setLog(CallLog& log, std::string name) {
        log_ = &log;
        name_ = std::move(name);
    }

    void onEnter() override {
        note("onEnter");
        ZTScene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("onEnterTransitionDidFinish");
        ZTScene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("onExitTransitionDidStart");
        ZTScene::onExitTransitionDidStart();
    }
    void onExit() override {
        note("onExit");
        ZTScene::onExit();
    }
    void cleanup() override {
        note("cleanup");
        ZTScene::cleanup();
    }

protected:
    ~LogScene() override { note("~"); }

    void note(const std::string& what) {
        if (log_) log_->push_back(what == "~" ? "~" + name_ : name_ + ":" + what);
    }

    CallLog* log_ = nullptr;
    std::string name_;
};

// A scene the director treats as a transition.
class LogTransition : public LogScene, public ZTTransitionProtocol {
    ZT_CLASS(LogTransition)

public:
    static LogTransition* make(CallLog& log, std::string name) {
        auto* scene = ztCreate<LogTransition>(ZT_INIT(init));
        scene->setLog(log, std::move(name));
        return scene;
    }

protected:
    ~LogTransition() override = default;
};

class DirectorTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        surface_ = &testGLSurface();
        surfaceWidth_ = surface_->drawableWidth();
        surfaceHeight_ = surface_->drawableHeight();
        director_ = ZTDirector::sharedDirector();
        resetDirector();

        loop_ = std::make_unique<ZTFrameLoop>(*director_, clock_);
        view_ = ZTGLView::viewWithFrame(CGRectMake(0, 0, 320, 480), surface_, kEAGLColorFormatRGBA8,
                                        GL_DEPTH24_STENCIL8_OES, false, nullptr, false, 0);
        ASSERT_TRUE(view_);
        director_->setView(view_);
        director_->setProjection(kZTDirectorProjection2D);
        view_->layoutSubviews();
        director_->startAnimation();
    }

    void TearDown() override {
        resetDirector();
        loop_.reset();
        view_ = nullptr;
        ZTPoolManager::current().drainAll();
        // A content scale change resized the shared surface.
        surface_->resize(surfaceWidth_, surfaceHeight_);
    }

    // Back to a stopped, empty director at scale 1.
    void resetDirector() {
        director_->resume();
        director_->setDisplayStats(false);
        director_->setDrawsFrames(true);
        director_->setStatsLabelFactory(nullptr);
        director_->setNotificationNode(nullptr);
        director_->setContentScaleFactor(1.0f);
        director_->end();
        director_->setAnimationInterval(1.0 / 60);
        director_->setNextDeltaTimeZero(false);
        ZTPoolManager::current().drainAll();
    }

    // n frames of the display link's period each.
    void stepFrames(int n) {
        for (int i = 0; i < n; ++i) {
            if (beforeEachFrame_) beforeEachFrame_();
            ASSERT_TRUE(loop_->stepFrame());
        }
    }

    // Runs before each stepped frame when set (e.g. a screen test that
    // delivers every reply in flight first, as the headless client does).
    std::function<void()> beforeEachFrame_;
    platform::GLSurface* surface_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    ZTDirector* director_ = nullptr;
    platform::VirtualClock clock_;
    std::unique_ptr<ZTFrameLoop> loop_;
    Ref<ZTGLView> view_;
};
