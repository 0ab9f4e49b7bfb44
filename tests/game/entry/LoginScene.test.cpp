// The first scene and the login scene in a running director against the
// stand-in server: the white fade into the login scene, the progress dialog
// of the database downloads, the zone list with the remembered zone chosen,
// picking another zone, an expired login (SYS0001) that ends on a fresh
// login scene, the next screen's art that cannot be read, and a stored fight
// that resumes at the login. Screenshots of each screen go to the tests'
// shots folder, on both screen profiles.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/audio/RVSimpleAudio.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/core/transitions/ZTTransition.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "game/foundation/ui/NotBuiltLayer.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/scenes/FightLayer.h"
#include "game/entry/EntryScreens.h"
#include "game/entry/FirstStart.h"
#include "game/entry/IntroLayer.h"
#include "game/entry/LoadProgress.h"
#include "game/entry/LoginOrRegLayer.h"
#include "game/entry/RootLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/Settings.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/VKScrollView.h"
#include "platform/fs/Folders.h"
#include "platform/http/HttpClient.h"
#include "platform/image/Screenshot.h"
#include "platform/kit/StandInChannelKit.h"
#include "tests/game/foundation/FoundationFixture.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/DevServer.h"
#include "tests/support/GameDatabaseFiles.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TempFolder.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The channel kit of the shared HockMan, which is made once per process with
// the kit installed then: one kit on a client of its own for the whole
// program, pointed at each case's server. Its results wait with the network's
// other deliveries for the test's steps.
platform::HttpClient& processKitClient() {
    static platform::HttpClient client(
        [](platform::HttpClient::Task task) { NetworkDeliveries::shared().post(std::move(task)); });
    return client;
}
platform::StandInChannelKit& processKit(const std::string& address) {
    static platform::StandInChannelKit kit(processKitClient(), "http://" + Settings::shared().accountHost);
    processKitClient().setHostMap({{"*", address}});
    return kit;
}

// Keeps the member record the kit reports.
struct MemberProbe final : platform::ChannelKitListener {
    virtual ~MemberProbe() = default;
    void channelKitNotice(const platform::ChannelKitNotice& notice) override {
        if (notice.event == platform::ChannelKitEvent::MemberRecord) member = notice.member;
    }
    platform::ChannelMember member;
};

class LoginSceneTest : public ScreenTest, public ::testing::WithParamInterface<std::string> {
protected:
    // A first start: no databases, no login; the content host also serves content_.
    LoginSceneTest() {
        options_.contentFolders = {content_.path()};
        options_.data = Options::Data::Empty;
        options_.loggedIn = false;
        options_.screens = &screens_;
    }
    std::string profileKey() const override { return GetParam(); }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        FoundationUI::setShared(&drawn_);
        kit_ = &processKit(server().address());
        // Before each frame the kit's requests are answered too, as the game's.
        beforeEachFrame_ = [this] {
            runMainTasksUntil([] { return processKitClient().runningCount() == 0; });
            session_->deliverReplies(clock_.now());
        };
        HockMan::setDefaultKit(kit_);
        // The shared adapter may have been made before, by a case without a kit.
        savedKit_ = HockMan::sharedHockMan()->kit();
        HockMan::sharedHockMan()->setKit(kit_);
        kit_->logout();

        KWUC* state = KWUC::sharedKWUC();
        state->setInitGame(0);
        state->setLastServerID("");
        state->setUserServerID("");
        state->setHockNick("");
        state->setHockUID("");
        state->setHockSID("");
    }

    void TearDown() override {
        settle();
        if (kit_) kit_->logout();
        HockMan::sharedHockMan()->setKit(savedKit_);
        KWUC* state = KWUC::sharedKWUC();
        state->setInitGame(0);
        state->setLastServerID("");
        state->setHockNick("");
        state->setHockUID("");
        state->setHockSID("");
        ScreenTest::TearDown();
    }

    // Every request in flight answered and its result run (held ones let go), no frame.
    void settle() {
        if (session_) {
            session_->settle([&] { return client().runningCount() == 0 && processKitClient().runningCount() == 0; });
        }
    }
    // Frames of the given seconds (the network settles before each, as in every screen test).
    void stepSettled(double seconds) { stepFrames(int(seconds * 60 + 0.5)); }
    // Frames until done(), within 120 s of the virtual clock.
    template <class Done>
    bool stepUntil(Done done) {
        return secondsUntil(done, 120) >= 0;
    }

    // The login layer of the running scene (also the one coming in through a transition).
    LoginOrRegLayer* loginLayer() const { return running<LoginOrRegLayer>(); }

    // A screenshot of the frame drawn last, in the tests' shots folder.
    void shoot(const std::string& name) { saveShot("login-" + name); }

    // Both databases at version 2 on the content host (the device has 1).
    void serveNewerDatabases() {
        ASSERT_EQ(server().request("POST", "", "/__variants", R"({"names": ["newer_databases"]})",
                                  {"Content-Type: application/json"})
                      .status,
                  200);
        const std::string key = Settings::shared().desKey;
        std::filesystem::create_directories(content_.at("zip"));
        ASSERT_EQ(gamedb::writeCipherDb(content_.at("zip/2.user.db"), key,
                                        readText(ZT_SOURCE_DIR "/resources/gamedata/user/000_user.sql") +
                                            "UPDATE t_sys SET f_db_ver = 2;"),
                  "");
        ASSERT_EQ(gamedb::writeCipherDb(content_.at("zip/2.kwomb.db"), key,
                                        "CREATE TABLE t_system (f_db_version INTEGER); INSERT INTO t_system VALUES (2);"
                                        "CREATE TABLE pad (x BLOB); INSERT INTO pad VALUES (randomblob(200000));"),
                  "");
    }

    platform::ChannelMember laterEntry();

    TempFolder content_;  // served by the content host
    DrawnFoundationUI drawn_{showFreshLoginScene};
    EntryScreens screens_;
    platform::StandInChannelKit* kit_ = nullptr;
    platform::ChannelKit* savedKit_ = nullptr;
};

TEST_P(LoginSceneTest, TheFirstStartFadesIntoTheLoginSceneDownloadsAndPreselectsTheRememberedZone) {
    serveNewerDatabases();
    // The game database comes slowly, so that its dialog can be seen.
    holdReplies({{"path", "zip/2.kwomb.db"}}, 0.6);
    KWUC::sharedKWUC()->setLastServerID("s2");

    director_->replaceScene(IntroLayer::scene());
    stepFrames(30);
    shoot("first-scene");
    // The first scene holds for 1.0 s, then the login scene comes in through a
    // white fade of 1.0 s; the caches folder is ready.
    EXPECT_EQ(loginLayer(), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(platform::cachesFolder() / "stage_bg"));
    stepFrames(36);
    ASSERT_TRUE(dynamic_cast<ZTTransitionScene*>(director_->runningScene()));
    ASSERT_NE(loginLayer(), nullptr);

    // 1.0 s after the login scene is on stage the versions are asked; the
    // user database comes first, then the game database under the same dialog.
    ASSERT_TRUE(stepUntil([&] {
        LoginOrRegLayer* layer = loginLayer();
        LoadProgress* dialog = layer ? layer->downloadAlertSprite() : nullptr;
        return dialog && dialog->isVisible() && dialog->downloadFilename()->string() == "GameData";
    }));
    LoadProgress* dialog = loginLayer()->downloadAlertSprite();
    EXPECT_EQ(dialog->zOrder(), 80);
    stepFrames(12);
    shoot("download-progress");

    ASSERT_TRUE(stepUntil([&] { return loginLayer()->serverUILayer() != nullptr; }));
    stepSettled(0.5);
    LoginOrRegLayer* layer = loginLayer();
    EXPECT_EQ(dialog->parent(), nullptr) << "the dialog closed";
    EXPECT_EQ(UserMan::sharedUserMan()->getDBVersion(), 2);
    EXPECT_EQ(SqlMan::sharedSqlMan()->getDBVersion(), 2);
    EXPECT_EQ(layer->serverText()->string(), "2区 测试二区");
    EXPECT_EQ(KWUC::sharedKWUC()->userServerID(), "s2");
    EXPECT_TRUE(layer->loginUILayer()->isVisible());
    EXPECT_FALSE(layer->serverUILayer()->isVisible());
    EXPECT_FALSE(layer->enterGameMenuItem()->isEnabled()) << "no channel account yet";
    EXPECT_EQ(KWUC::sharedKWUC()->initGame(), 1);
    stepSettled(2.5);  // the title art in place
    shoot("login");

    // The zone line opens the list; a row picks its zone.
    tap(centreOf(layer->selectServerMenuItem()));
    ASSERT_TRUE(layer->serverUILayer()->isVisible());
    EXPECT_FALSE(layer->loginUILayer()->isVisible());
    stepFrames(2);
    shoot("zone-list");
    VKScrollView* list = layer->selectServerView();
    ASSERT_NE(list->container()->children(), nullptr);
    ASSERT_EQ(list->container()->children()->count(), 4u);
    auto* first = dynamic_cast<SelectServerItem*>(list->container()->children()->objectAtIndex(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->serverName(), "1区 测试一区");
    // A drag that starts on a row never picks it.
    auto* third = dynamic_cast<SelectServerItem*>(list->container()->children()->objectAtIndex(2));
    ASSERT_NE(third, nullptr);
    const CGPoint onThird = third->line()->convertToWorldSpace(CGPointMake(100, 15));
    began(1, onThird);
    stepFrames(1);
    moved(1, CGPointMake(onThird.x, onThird.y + 12));
    stepFrames(1);
    ended(1, CGPointMake(onThird.x, onThird.y + 12));
    stepFrames(30);  // the list springs back
    EXPECT_TRUE(layer->serverUILayer()->isVisible());
    EXPECT_EQ(layer->serverText()->string(), "2区 测试二区");

    tap(first->line()->convertToWorldSpace(CGPointMake(100, 15)));
    EXPECT_FALSE(layer->serverUILayer()->isVisible());
    EXPECT_TRUE(layer->loginUILayer()->isVisible());
    EXPECT_EQ(layer->serverText()->string(), "1区 测试一区");
    EXPECT_EQ(KWUC::sharedKWUC()->userServerID(), "s1");
    // With the list hidden its rows pick nothing.
    tap(third->line()->convertToWorldSpace(CGPointMake(100, 15)));
    EXPECT_EQ(layer->serverText()->string(), "1区 测试一区");
}

INSTANTIATE_TEST_SUITE_P(Profiles, LoginSceneTest, ::testing::Values("iphone4", "iphone5"));

class LoginSceneOnce : public LoginSceneTest {};

// A later entry of the run, with the channel account known and the first
// scene's work done; the account's member record.
platform::ChannelMember LoginSceneTest::laterEntry() {
    kit_->submitLogin("tester", "pw");
    EXPECT_TRUE(stepUntil([&] { return !kit_->isBusy(); }));
    EXPECT_TRUE(kit_->isLogined());
    MemberProbe probe;
    kit_->addListener(&probe);
    kit_->requestMemberRecord();
    kit_->removeListener(&probe);
    KWUC* state = KWUC::sharedKWUC();
    state->setInitGame(1);
    state->setHockNick(probe.member.userName);
    state->setHockUID(probe.member.memberId);
    state->setHockSID(probe.member.token);
    prepareFirstStart();  // what the first scene did
    return probe.member;
}

TEST_P(LoginSceneOnce, AnExpiredLoginEndsOnAFreshLoginScene) {
    // A later entry of the run: the zone list at once, enter enabled.
    laterEntry();
    KWUC* state = KWUC::sharedKWUC();
    director_->replaceScene(LoginOrRegLayer::scene());
    stepSettled(0.2);
    LoginOrRegLayer* layer = loginLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->serverUILayer(), nullptr);
    EXPECT_EQ(layer->loginText()->string(), "tester");
    ASSERT_TRUE(layer->enterGameMenuItem()->isEnabled());
    EXPECT_EQ(state->userServerID(), "s1") << "no remembered zone: the first new one";

    tap(centreOf(layer->enterGameMenuItem()));
    stepSettled(0.2);
    ZTObject* shown = director_->runningScene()->children()->objectAtIndex(0);
    auto* routed = dynamic_cast<RootLayer*>(shown);
    ASSERT_NE(routed, nullptr) << "the root scene, not " << typeid(*shown).name();

    // The next signed call finds the login expired.
    ASSERT_TRUE(server().control({{"path", "user/info"}, {"mode", "sys0001"}}));
    bool replied = false;
    ASSERT_TRUE(GameCall::send(routed, "user/info", nlohmann::json::object(),
                               [&](const nlohmann::json&) { replied = true; }));
    stepSettled(0.2);
    EXPECT_FALSE(replied);
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    ASSERT_NE(alert->parent(), nullptr) << "the expired-login alert is up";
    alert->close(nullptr);
    stepSettled(0.2);
    LoginOrRegLayer* fresh = loginLayer();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, layer);
    ASSERT_NE(fresh->serverUILayer(), nullptr) << "a later entry asks for the zones at once";
    bool offline = false;
    for (const nlohmann::json& entry : server().log()) offline = offline || entry.value("path", "") == "user/offline";
    EXPECT_TRUE(offline);
}

TEST_P(LoginSceneOnce, ArtThatCannotBeReadForTheNextScreenLeavesTheAlertOnTheLoginScene) {
    laterEntry();
    director_->replaceScene(LoginOrRegLayer::scene());
    stepSettled(0.2);
    LoginOrRegLayer* layer = loginLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->enterGameMenuItem()->isEnabled());

    // The bars' sheet, which every in-game screen draws with, leads to no file.
    ZTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(RootLayer::kBarSheet);
    ZTFileUtils* files = ZTFileUtils::sharedFileUtils();
    const ZTFileUtils::Dictionary lookup = files->filenameLookup();
    files->setFilenameLookup({{RootLayer::kBarSheet, "Missing_Sheet.plist"}});
    files->purgeCachedEntries();
    tap(centreOf(layer->enterGameMenuItem()));
    // Past the wait overlay's closing.
    stepSettled(1.0);
    files->setFilenameLookup(lookup);
    files->purgeCachedEntries();

    EXPECT_EQ(loginLayer(), layer) << "the login scene stays";
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    EXPECT_TRUE(alert->running());
    EXPECT_EQ(alert->parent(), layer);
    EXPECT_EQ(alert->message(), ZTAlert::kDefaultText);

    // With the sheet readable again the player enters the game.
    alert->close(nullptr);
    ASSERT_TRUE(layer->enterGameMenuItem()->isEnabled());
    tap(centreOf(layer->enterGameMenuItem()));
    stepSettled(0.2);
    ZTObject* shown = director_->runningScene()->children()->objectAtIndex(0);
    EXPECT_NE(dynamic_cast<RootLayer*>(shown), nullptr) << "the root scene, not " << typeid(*shown).name();
}

// A fight stored unfinished by an earlier run resumes at the login: the
// battle scene replays it without asking the server, its stage background is
// fetched, and the attempt is counted.
TEST_P(LoginSceneOnce, AStoredFightResumesAtTheLogin) {
    const platform::ChannelMember member = laterEntry();
    KWUC* state = KWUC::sharedKWUC();
    const nlohmann::json script =
        nlohmann::json::parse(readText(ZT_SOURCE_DIR "/resources/devserver/fixtures/fight/do.json"));
    state->setUserEmail(member.memberId);
    state->setGameMode(0);
    state->setGameSubStage(12);
    state->setFightBG("stage_bg/n000");
    state->setTeamArr(nlohmann::json::array({nlohmann::json{{"f_system_card_id", "201"}, {"f_player_card_id", "2"},
                                                            {"f_is_master", "1"}}}));
    state->setTeamString("2,");
    ASSERT_TRUE(UserMan::sharedUserMan()->fightLog(script));
    state->setGameSubStage(0);
    state->setFightBG("");
    state->setTeamArr(nlohmann::json::array());

    director_->replaceScene(LoginOrRegLayer::scene());
    stepSettled(0.2);
    LoginOrRegLayer* layer = loginLayer();
    ASSERT_NE(layer, nullptr);
    tap(centreOf(layer->enterGameMenuItem()));
    stepSettled(0.2);
    auto* fight = dynamic_cast<FightLayer*>(director_->runningScene()->children()->objectAtIndex(0));
    ASSERT_NE(fight, nullptr);
    EXPECT_TRUE(fight->isDoFight()) << "the stored script replays";
    EXPECT_EQ(fight->ourTeam().size(), 1u);
    EXPECT_EQ(state->gameSubStage(), 12);
    EXPECT_EQ(UserMan::sharedUserMan()->getFightFinishedRetryCount(), 1);
    bool asked = false, fetched = false;
    for (const nlohmann::json& entry : server().log()) {
        asked = asked || entry.value("path", "") == "fight/do";
        fetched = fetched || entry.value("path", "") == "stage_bg/n000.zip";
    }
    EXPECT_FALSE(asked);
    EXPECT_TRUE(fetched);
}

INSTANTIATE_TEST_SUITE_P(OneProfile, LoginSceneOnce, ::testing::Values("iphone4"));

}  // namespace
