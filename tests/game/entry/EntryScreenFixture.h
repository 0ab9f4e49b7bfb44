#pragma once
// The character-creation screens on a screen profile, against the stand-in
// server: the director, the profile's Helper and touches through the GL view
// come from OverlayTest; the server runs with the repository's test settings
// (made the shared Settings), the game's HTTP client goes to it, the data
// root is a temporary folder holding the packaged databases, the login keys
// are those of zone "s1", and the foundation's alert, toast and wait overlay,
// the hand-over hooks and the screen services are recorders. Replies are delivered by running the
// main task queue (waitFor), not by stepping frames, so the virtual clock
// moves only where a test steps it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/RVSimpleAudio.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/transitions/ZTTransition.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/entry/FirstStart.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/hock/HockScreens.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/Settings.h"
#include "game/shell/ScreenServices.h"
#include "platform/fs/Folders.h"
#include "platform/http/HttpClient.h"
#include "platform/image/Screenshot.h"
#include "platform/kit/Analytics.h"
#include "tests/game/foundation/FoundationFixture.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/MainTasks.h"

class EntryScreenTest : public OverlayTest {
protected:
    using Kind = RecordingFoundationUI::Kind;

    void SetUp() override {
        OverlayTest::SetUp();
        savedSettings_ = Settings::shared();
        ASSERT_TRUE(server_.isRunning());
        std::string error;
        auto settings = Settings::loadFile(server_.root() + "/settings.json", &error);
        ASSERT_TRUE(settings) << error;
        Settings::setShared(*settings);
        FoundationUI::setShared(&recorder_);
        HockScreens::setShared(&hock_);

        ZTTaskQueue::main().bindToCurrentThread();
        client_ = std::make_unique<platform::HttpClient>(
            [](platform::HttpClient::Task task) { ZTTaskQueue::main().post(std::move(task)); });
        client_->setHostMap({{"*", server_.address()}});
        GameHttp::setSharedClient(client_.get());

        savedRoot_ = platform::dataRoot();
        platform::setDataRoot(data_.path());
        prepareFirstStart();

        KWUC* state = KWUC::sharedKWUC();
        clearLoginKeys(state);
        state->setUserServerID("s1");
        state->setUserSessionID("1001");
        state->setLoginTime("1700000000");
        state->setMd5Key("feedface");
        platform::Analytics::shared().clear();
    }

    void TearDown() override {
        waitFor([] { return GameCall::inFlightCount() == 0; });
        // The screens go before the services they use.
        director_->end();
        ZTPoolManager::current().drainAll();
        GameHttp::setSharedClient(nullptr);
        client_.reset();
        ZTTaskQueue::main().runPending();
        UserMan::sharedUserMan()->closeMyDB(true);
        SqlMan::sharedSqlMan()->closeMyDB(true);
        // The screens' music streams: its channel ends before the process does.
        RVSimpleAudio::end();
        platform::setDataRoot(savedRoot_);
        HockScreens::setShared(nullptr);
        clearLoginKeys(KWUC::sharedKWUC());
        Settings::setShared(savedSettings_);
        OverlayTest::TearDown();
    }

    // Runs the main thread's tasks (the replies) until done() or 10 s.
    template <class Done>
    bool waitFor(Done done) {
        return runMainTasksUntil(done);
    }
    bool settle() {
        return waitFor([] { return GameCall::inFlightCount() == 0; });
    }

    // Puts the scene on the director in place of the running one, and enters it.
    void show(ZTScene* scene) {
        director_->replaceScene(scene);
        stepFrames(1);
    }
    // The first layer of class T on the running scene (through a running transition too).
    template <class T>
    T* running() const {
        ZTScene* scene = director_->runningScene();
        if (auto* transition = dynamic_cast<ZTTransitionScene*>(scene)) scene = transition->inScene();
        if (!scene || !scene->children()) return nullptr;
        for (ZTObject* child : scene->children()->as<ZTObject>()) {
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        }
        return nullptr;
    }
    bool inTransition() const { return dynamic_cast<ZTTransitionScene*>(director_->runningScene()) != nullptr; }

    // The window point of a node's centre.
    static CGPoint centreOf(ZTNode* node) {
        const CGSize size = node->contentSize();
        return node->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2));
    }

    // The texts of the labels among the node's children, in order.
    static std::vector<std::string> labelTexts(ZTNode* node) {
        std::vector<std::string> texts;
        if (!node->children()) return texts;
        for (ZTObject* child : node->children()->as<ZTObject>()) {
            if (auto* label = dynamic_cast<ZTLabelTTF*>(child)) texts.push_back(label->string());
        }
        return texts;
    }
    // Whether the sprite shows the frame of that name.
    static bool shows(ZTSprite* sprite, const std::string& frame) {
        ZTSpriteFrameCache* cache = ZTSpriteFrameCache::sharedSpriteFrameCache();
        return sprite && cache->checkSpriteFrameByName(frame) && sprite->isFrameDisplayed(cache->spriteFrameByName(frame));
    }

    std::vector<nlohmann::json> requestsOf(const std::string& path) const { return server_.requestsOf(path); }
    void useVariants(const std::vector<std::string>& names) {
        ASSERT_TRUE(server_.useVariants(names));
    }

    // Draws a frame and saves it as <name>-<profile>.png in the tests' shot folder.
    void saveShot(const std::string& name) {
        stepFrames(1);
        const std::filesystem::path folder = std::filesystem::current_path() / "test-shots" / "entry";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(platform::saveScreenshot(folder / (name + "-" + profileKey() + ".png"), surface_->drawableWidth(),
                                             surface_->drawableHeight(), &error))
            << error;
    }

    DevServer server_;
    Settings savedSettings_;
    RecordingFoundationUI recorder_;
    RecordingHockScreens hock_;
    RecordingScreenServices services_;
    ScopedScreenServices installedServices_{&services_};
    std::unique_ptr<platform::HttpClient> client_;
    TempFolder data_;
    std::filesystem::path savedRoot_;
};

// The same on the 4-inch profile.
class EntryScreen4InchTest : public EntryScreenTest {
protected:
    std::string profileKey() const override { return "iphone5"; }
};
