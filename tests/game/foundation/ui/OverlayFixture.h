#pragma once
// A running scene for the foundation's overlays on a screen profile: the
// director's view is the profile's window in points (320 x 480 for "iphone4",
// 320 x 568 for "iphone5") at content scale 2, touches go in through the
// input script and the GL view, and the shared Helper is the profile's. The
// drawn overlays are installed as the foundation's interface; every case ends
// with the shared alert and wait overlay down.
// Frames step the scene without drawing it, as the headless client does: a
// case that reads pixels calls drawNow() (the fixtures' pixel helpers do),
// which draws the scene as it stands. Drawing every frame in software would
// cost more than the cases themselves.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/gl/ZTES2Renderer.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "platform/device/DeviceProfile.h"
#include "platform/input/TouchScript.h"
#include "tests/engine/core/director/DirectorFixture.h"

class OverlayTest : public DirectorTest {
protected:
    // The screen profile of the case ("iphone4" unless a subclass says otherwise).
    virtual std::string profileKey() const { return "iphone4"; }

    void SetUp() override {
        DirectorTest::SetUp();
        const platform::DeviceProfile* profile = platform::findDeviceProfile(profileKey());
        ASSERT_NE(profile, nullptr);
        winHeight_ = profile->pointHeight;
        if (winHeight_ != 480) {
            view_ = ZTGLView::viewWithFrame(CGRectMake(0, 0, 320, winHeight_), surface_, kEAGLColorFormatRGBA8,
                                            GL_DEPTH24_STENCIL8_OES, false, nullptr, false, 0);
            ASSERT_TRUE(view_);
            director_->setView(view_);
        }
        ASSERT_TRUE(director_->enableRetinaDisplay(true));
        view_->layoutSubviews();
        loop_->setTouchScript(&script_);
        helper_ = ztMake<Helper>(ZT_INIT(initWithWinSize, director_->winSize(), *profile));
        Helper::setSharedHelper(helper_.get());
        KWUC::sharedKWUC()->setNeedTeach(0);
        KWUC::sharedKWUC()->setUserCamp(0);
        FoundationUI::setShared(&ui_);
        director_->setDrawsFrames(false);
        scene_ = ZTScene::node();
        director_->runWithScene(scene_);
        stepFrames(1);
    }

    // Draws the scene as it stands into the view's framebuffer, for a read of its pixels.
    void drawNow() {
        director_->renderScene();
        glBindFramebuffer(GL_FRAMEBUFFER, view_->renderer()->defaultFrameBuffer());
    }

    void TearDown() override {
        ZTAlert::sharedZTAlert()->removeFromParentAndCleanup(true);
        Loading::sharedLoading()->removeFromParentAndCleanup(true);
        FoundationUI::setShared(nullptr);
        Helper::setSharedHelper(nullptr);
        KWUC::sharedKWUC()->setNeedTeach(0);
        KWUC::sharedKWUC()->setUserCamp(0);
        director_->setAssignedTouch(false);
        DirectorTest::TearDown();
        ZTTextureCache::sharedTextureCache()->removeAllTextures();
    }

    float viewY(CGPoint gl) const { return winHeight_ - gl.y; }
    void began(int id, CGPoint gl) { script_.began(clock_.now(), id, gl.x, viewY(gl)); }
    void moved(int id, CGPoint gl) { script_.moved(clock_.now(), id, gl.x, viewY(gl)); }
    void ended(int id, CGPoint gl) { script_.ended(clock_.now(), id, gl.x, viewY(gl)); }
    void tap(CGPoint gl) {
        began(1, gl);
        stepFrames(1);
        ended(1, gl);
        stepFrames(1);
    }
    // Frames until at least the given seconds have passed.
    void stepSeconds(double seconds) { stepFrames(int(seconds * 60 + 0.5)); }
    CGPoint centre() const { return CGPointMake(160, winHeight_ / 2); }

    float winHeight_ = 480;
    Ref<Helper> helper_;
    int loginScenes_ = 0;  // the login-scene hook's calls
    DrawnFoundationUI ui_{[this] { ++loginScenes_; }};
    ZTScene* scene_ = nullptr;
    platform::TouchScript script_;
};
