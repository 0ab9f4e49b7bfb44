#pragma once
// The shell's screen tests: a running scene on a screen profile (see
// OverlayTest) with a root layer that stands for the root scene (KWUC
// rootLayer), the stand-in server on 127.0.0.1 answering the game's calls,
// and a data folder whose game database holds the fixture player below. The
// shared bars and the pop-up are closed and KWUC's state flushed after each case.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/Settings.h"
#include "game/shell/BottomBar.h"
#include "game/shell/Detail.h"
#include "game/shell/TopBar.h"
#include "platform/fs/Folders.h"
#include "platform/http/HttpClient.h"
#include "platform/image/Screenshot.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/DevServer.h"
#include "tests/support/GameDatabaseFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/MainTasks.h"

// The fixture player: level 4 (the level table starts it at 740 experience),
// 1100 experience of the 1300 that reach level 5, energy 38 of 40 with the
// next point in 10 s, power 8 of 10 with the next point in 120 s.
inline constexpr const char* kFixturePlayerSql =
    "INSERT INTO t_player (f_uid, f_nick, f_camp, f_vip, f_level, f_exp, f_next_exp, f_money, f_gold, f_energy,"
    " f_energy_date, f_max_energy, f_power, f_power_date, f_max_power, f_maxcard, f_maxfriend, f_max_lp,"
    " f_pve_score, f_pvp_score, f_pvp_ranking, f_pvp_title)"
    " VALUES (10001, '测试玩家', 1, 2, 4, 1100, 1300, 300, 12000, 38, 10, 40, 8, 120, 10, 60, 20, 45,"
    " 30, 40, 12, '仙童');";

// Records the screen names posted with "LOADLAYER".
class LoadLayerProbe : public ZTObject {
    ZT_CLASS(LoadLayerProbe)

public:
    bool init() {
        ZTNotificationCenter::defaultCenter().addObserver(this, ZT_SELECTOR(LoadLayerProbe, loadLayer), "LOADLAYER");
        return true;
    }
    void loadLayer(ZTNotification* notification) { names.push_back(notification->objectText()); }
    std::vector<std::string> names;

protected:
    ~LoadLayerProbe() override { ZTNotificationCenter::defaultCenter().removeObserver(this); }
};

class ShellTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        ASSERT_TRUE(server_.isRunning());
        savedSettings_ = Settings::shared();
        std::string error;
        auto settings = Settings::loadFile(server_.root() + "/settings.json", &error);
        ASSERT_TRUE(settings) << error;
        Settings::setShared(*settings);

        savedRoot_ = platform::dataRoot();
        platform::setDataRoot(data_.path());
        const std::filesystem::path caches = platform::cachesFolder();
        std::filesystem::create_directories(caches);
        const std::string sql = gamedb::folderSql(std::filesystem::path(ZT_SOURCE_DIR) / "resources/gamedata/kwomb",
                                                  false);
        ASSERT_EQ(gamedb::writeCipherDb(caches / settings->dbName, settings->desKey, sql + kFixturePlayerSql), "");

        ZTTaskQueue::main().bindToCurrentThread();
        client_ = std::make_unique<platform::HttpClient>(
            [](platform::HttpClient::Task task) { ZTTaskQueue::main().post(std::move(task)); });
        client_->setHostMap({{"*", server_.address()}});
        GameHttp::setSharedClient(client_.get());

        KWUC* state = KWUC::sharedKWUC();
        state->flushCache();
        state->setUserServerID("s1");
        state->setUserSessionID("1001");
        state->setLoginTime("1700000000");
        state->setMd5Key("feedface");
        root_ = ZTLayer::node();
        scene_->addChild(root_.get());
        state->setRootLayer(root_.get());
        probe_ = ztMake<LoadLayerProbe>();
    }

    void TearDown() override {
        Detail::sharedDetail()->close();
        // The next case may run on another screen profile: the pop-up is built anew.
        Detail::sharedDetail()->setInitChildren(false);
        TopBar::sharedTopBar()->close();
        BottomBar::sharedBottomBar()->close();
        BottomBar::sharedBottomBar()->setVisible(true);
        settle();
        GameCall::dropAll();
        KWUC* state = KWUC::sharedKWUC();
        state->flushCache();
        state->setUserServerID("");
        state->setUserSessionID("");
        state->setLoginTime("");
        state->setMd5Key("");
        root_->removeFromParentAndCleanup(true);
        root_ = nullptr;
        probe_ = nullptr;
        pumpUntil([&] { return client_->runningCount() == 0; });
        GameHttp::setSharedClient(nullptr);
        client_.reset();
        ZTTaskQueue::main().runPending();
        SqlMan::sharedSqlMan()->closeMyDB(true);
        platform::setDataRoot(savedRoot_);
        Settings::setShared(savedSettings_);
        OverlayTest::TearDown();
    }

    // Runs the main thread's tasks (no frame) until done() or 10 s of real time.
    template <class Done>
    bool pumpUntil(Done done) {
        return runMainTasksUntil(done);
    }
    // Every call in flight answered, between two frames.
    bool settle() {
        return pumpUntil([] { return GameCall::inFlightCount() == 0; });
    }
    // The fixture variants of the stand-in server on (none: the plain fixtures).
    void useVariants(const std::vector<std::string>& names) {
        ASSERT_TRUE(server_.useVariants(names));
    }
    // The requests of one path, in order.
    std::vector<nlohmann::json> requestsOf(const std::string& path) const { return server_.requestsOf(path); }
    // Single frames until pred() holds; the virtual seconds it took, or -1
    // when it did not hold within the limit.
    template <class Pred>
    double secondsUntil(Pred pred, double limit) {
        const double start = clock_.now();
        while (!pred()) {
            if (clock_.now() - start > limit) return -1;
            stepFrames(1);
        }
        return clock_.now() - start;
    }
    // Frames of the director's interval until the seconds have passed.
    void advance(double seconds) {
        const double end = clock_.now() + seconds - 1e-6;
        while (clock_.now() < end) stepFrames(1);
    }
    // Saves what the last frame drew as <output folder>/<name>.png.
    void saveShot(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::current_path() / "test-output" / "game_shell";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(platform::saveScreenshot(folder / (name + ".png"), 640, int(winHeight_ * 2), &error)) << error;
    }
    // The GL point of a node's centre.
    static CGPoint worldCentre(ZTNode* node) {
        const CGSize size = node->contentSize();
        return node->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2));
    }

    DevServer server_;
    Settings savedSettings_;
    TempFolder data_;
    std::filesystem::path savedRoot_;
    std::unique_ptr<platform::HttpClient> client_;
    Ref<ZTLayer> root_;
    Ref<LoadLayerProbe> probe_;
};
