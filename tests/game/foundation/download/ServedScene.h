#pragma once
// A running scene on a screen profile (OverlayTest: 320 x 480 or 320 x 568
// points at content scale 2, touches through the GL view, the drawn alert)
// together with the stand-in server (GameServerTest: the game's HTTP client
// goes to it; its replies are delivered before each stepped frame). List ServedContent first
// when the content host must serve a folder of the test.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/foundation/GameServerFixture.h"
#include "tests/game/foundation/ui/OverlayFixture.h"

// The scene half, run by ServedSceneTest's SetUp and TearDown.
class ProfileScene : public OverlayTest {
public:
    explicit ProfileScene(std::string profile) : profile_(std::move(profile)) {}
    std::string profileKey() const override { return profile_; }
    void TestBody() override {}

    using OverlayTest::SetUp;
    using OverlayTest::TearDown;
    using OverlayTest::began;
    using OverlayTest::centre;
    using OverlayTest::ended;
    using OverlayTest::moved;
    using OverlayTest::stepFrames;
    using OverlayTest::stepSeconds;
    using OverlayTest::tap;
    // Runs before each stepped frame (the network's deliveries).
    void setBeforeEachFrame(std::function<void()> before) { beforeEachFrame_ = std::move(before); }
    double now() const { return clock_.now(); }
    ZTScene* scene() const { return scene_; }
    float winHeight() const { return winHeight_; }
    ZTDirector* director() const { return director_; }

private:
    std::string profile_;
};

class ServedSceneTest : public GameServerTest {
protected:
    explicit ServedSceneTest(std::vector<std::string> contentFolders = {}, std::string profile = "iphone4")
        : GameServerTest(std::move(contentFolders)), screen_(std::move(profile)) {}

    void SetUp() override {
        GameServerTest::SetUp();
        if (HasFatalFailure()) return;
        screen_.SetUp();
        sceneUp_ = !HasFatalFailure();
        // As the headless client: every reply in flight is delivered before the next frame.
        screen_.setBeforeEachFrame([this] { session_.deliverReplies(screen_.now()); });
    }
    void TearDown() override {
        if (sceneUp_) screen_.TearDown();
        GameServerTest::TearDown();
    }

    // Frames (the replies in flight delivered before each) until done(), within 60 s of the virtual clock.
    template <class Done>
    bool framesUntil(Done done) {
        for (int frame = 0; !done(); ++frame) {
            if (frame == 60 * 60) return false;
            screen_.stepFrames(1);
        }
        return true;
    }

    ProfileScene screen_;
    bool sceneUp_ = false;
};
