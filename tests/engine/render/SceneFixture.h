#pragma once
// A running scene under the director of DirectorTest (320x480 points on a
// 640x960-pixel headless surface, content scale 2, frames on a virtual clock), with a script of
// touches and keys that the frame loop delivers through the GL view, as the
// window's mouse and keyboard would be. Touch points are given in GL
// coordinates (origin at the bottom left, y up). Every case leaves the texture
// cache empty.

#include "engine/core/nodes/ZTScene.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "platform/device/StatusBar.h"
#include "platform/input/TouchScript.h"
#include "tests/engine/core/director/DirectorFixture.h"

class SceneTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        // The start-up of the application: retina on (content scale 2), laid out again.
        ASSERT_TRUE(director_->enableRetinaDisplay(true));
        view_->layoutSubviews();
        loop_->setTouchScript(&script_);
        scene_ = ZTScene::node();
        director_->runWithScene(scene_);
        stepFrames(1);
    }

    void TearDown() override {
        platform::setStatusBarHeight(0);
        director_->setAssignedTouch(false);
        DirectorTest::TearDown();
        ZTTextureCache::sharedTextureCache()->removeAllTextures();
    }

    // The view point (y down) of a GL point.
    static float viewY(CGPoint gl) { return 480 - gl.y; }

    // Queues a touch phase now; the next frame delivers it.
    void began(int id, CGPoint gl) { script_.began(clock_.now(), id, gl.x, viewY(gl)); }
    void moved(int id, CGPoint gl) { script_.moved(clock_.now(), id, gl.x, viewY(gl)); }
    void ended(int id, CGPoint gl) { script_.ended(clock_.now(), id, gl.x, viewY(gl)); }
    void cancelled(int id, CGPoint gl) { script_.cancelled(clock_.now(), id, gl.x, viewY(gl)); }
    // Began and ended, each delivered by a frame of its own.
    void tap(CGPoint gl) {
        began(1, gl);
        stepFrames(1);
        ended(1, gl);
        stepFrames(1);
    }

    ZTScene* scene_ = nullptr;
    platform::TouchScript script_;
};
