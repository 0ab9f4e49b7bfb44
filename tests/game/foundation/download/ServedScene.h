#pragma once
// A running scene on a screen profile (OverlayTest: 320 x 480 or 320 x 568
// points at content scale 2, touches through the GL view, the drawn alert)
// together with the stand-in server (GameServerTest: the game's HTTP client
// goes to it and delivers on the main task queue). List ServedContent first
// when the content host must serve a folder of the test.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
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
    }
    void TearDown() override {
        if (sceneUp_) screen_.TearDown();
        GameServerTest::TearDown();
    }

    // Frames, with the main task queue's deliveries between them, until done()
    // or 10 s of waiting for the server.
    template <class Done>
    bool framesUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (ZTTaskQueue::main().runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            screen_.stepFrames(1);
        }
        return true;
    }

    ProfileScene screen_;
    bool sceneUp_ = false;
};
