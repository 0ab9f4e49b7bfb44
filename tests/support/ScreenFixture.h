#pragma once
// The one fixture of the screen tests.
//
// ScreenTest: a running scene on a device profile (OverlayTest: the
// profile's Helper, touches through the GL view, content scale 2), the server
// session, a temporary data root (empty, or holding the packaged databases),
// the login keys of zone "s1", an optional stand-in root layer (KWUC
// rootLayer), a probe of the screen names posted as "LOADLAYER", and the
// screens of the login's hand-overs (recorded unless a case installs its own),
// and the screen services, recorded (screenServices_).
// A fixture of a test file sets `options_` in its constructor. Replies are
// delivered as the headless client delivers them: before each stepped frame,
// every request in flight is answered and its result run, so a request sent
// in one frame is answered before the next, whatever the machine's speed.
// waitFor and settle deliver them too, without stepping frames, so the virtual
// clock moves only where a test steps it. A reply that must come later is
// held by the server for a time on the virtual clock (holdReplies).
//
// A screen test finds nodes by class (find<T>), by the frame a sprite shows
// (nodeShowing) or by a label's text (nodeWithText), taps them by that frame
// or text (tapOn), saves screenshots into the tests' shots folder (saveShot)
// and checks the pixels it drew (pixelAt, expectColourAt, expectFrameDrawn).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <GLES2/gl2.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/RVSimpleAudio.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/gl/ZTES2Renderer.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/transitions/ZTTransition.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/download/ArtCache.h"
#include "game/foundation/download/FileMan.h"
#include "game/foundation/hock/HockScreens.h"
#include "game/shell/ScreenServices.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/Settings.h"
#include "platform/fs/Folders.h"
#include "platform/http/HttpClient.h"
#include "platform/kit/Analytics.h"
#include "tests/game/foundation/FoundationFixture.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/DevServer.h"
#include "tests/support/GameDatabaseFiles.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/MainTasks.h"
#include "tests/support/ServerSession.h"
#include "tests/support/TempFolder.h"

// ---- What a screen posts -------------------------------------------------------------

// Records the screen names posted with "LOADLAYER", in order.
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

// ---- The screen-test fixture ---------------------------------------------------------

class ScreenTest : public OverlayTest {
protected:
    using Kind = RecordingFoundationUI::Kind;
    using Pixel = std::array<std::uint8_t, 4>;

    struct Options {
        // The stand-in server and the game's client (off: the settings of the
        // server's folder all the same, and no client).
        bool server = true;
        // Folders the content host serves besides its own.
        std::vector<std::string> contentFolders = {};
        // What the data root holds at the start.
        enum class Data { Empty, PackagedDatabases } data = Data::PackagedDatabases;
        // The login keys of zone "s1" (off: none, as before a login).
        bool loggedIn = true;
        // The alert, toast and wait overlay recorded (recorder_) instead of drawn.
        bool recordOverlays = false;
        // A plain layer on the scene stands for the root scene (root_, KWUC rootLayer).
        bool rootLayer = false;
        // The login's hand-overs; null: recorded (hock_).
        HockScreens* screens = nullptr;
    };

    ScreenTest() {
        beforeEachFrame_ = [this] {
            if (session_) session_->deliverReplies(clock_.now());
        };
    }

    void SetUp() override {
        OverlayTest::SetUp();
        if (options_.server) {
            session_.emplace(options_.contentFolders);
            session_->start();
            if (HasFatalFailure()) return;
        } else {
            savedSettings_ = Settings::shared();
            std::string error;
            auto settings = Settings::loadFile(DevServer::defaultRoot() + "/settings.json", &error);
            ASSERT_TRUE(settings) << error;
            Settings::setShared(*settings);
        }
        if (options_.recordOverlays) FoundationUI::setShared(&recorder_);
        HockScreens::setShared(options_.screens ? options_.screens : &hock_);

        savedRoot_ = platform::dataRoot();
        platform::setDataRoot(data_.path());
        if (options_.data == Options::Data::PackagedDatabases) {
            seedPackagedDatabases(UserMan::sharedUserMan()->files());
            std::filesystem::create_directories(platform::cachesFolder());
        }

        KWUC* state = KWUC::sharedKWUC();
        clearLoginKeys(state);
        if (options_.loggedIn) {
            state->setUserServerID("s1");
            state->setUserSessionID("1001");
            state->setLoginTime("1700000000");
            state->setMd5Key("feedface");
        }
        if (options_.rootLayer) {
            root_ = ZTLayer::node();
            scene_->addChild(root_.get());
            state->setRootLayer(root_.get());
        }
        probe_ = ztMake<LoadLayerProbe>();
        platform::Analytics::shared().clear();
    }

    void TearDown() override {
        settle();
        // Card art in flight ends while its server is up, and no path stays
        // marked as fetching (or a node as waiting) for the next case, whose
        // data root starts empty.
        if (session_) waitFor([] { return FileMan::artCache().downloadsRunning() == 0; });
        KWUC::sharedKWUC()->downloadCardList().clear();
        KWUC::sharedKWUC()->downloadCenterList().clear();
        // The screens go before the services they use.
        director_->replaceScene(ZTScene::node());
        stepFrames(2);
        KWUC* state = KWUC::sharedKWUC();
        if (root_) {
            if (state->rootLayer() == root_.get()) state->setRootLayer(nullptr);
            root_->removeFromParentAndCleanup(true);
            root_ = nullptr;
        }
        probe_ = nullptr;
        if (session_) {
            session_->stop();
            session_.reset();
        } else {
            Settings::setShared(savedSettings_);
        }
        UserMan::sharedUserMan()->closeMyDB(true);
        SqlMan::sharedSqlMan()->closeMyDB(true);
        // The screens' music streams: its channel ends before the process does.
        RVSimpleAudio::end();
        ZTTaskQueue::main().runPending();
        platform::setDataRoot(savedRoot_);
        HockScreens::setShared(nullptr);
        clearLoginKeys(state);
        OverlayTest::TearDown();
    }

    // ---- The alerts
    // The recorded alerts: exactly one, showing `text`; none when `text` is null.
    void expectAlert(const char* text) const {
        const auto alerts = recorder_.recordsOf(Kind::Alert);
        if (!text) {
            EXPECT_TRUE(alerts.empty()) << alerts.size() << " alerts, the first: " << alerts[0].text;
            return;
        }
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].text, text);
    }

    // ---- The server and the network
    DevServer& server() { return session_->server(); }
    platform::HttpClient& client() { return session_->client(); }
    std::vector<nlohmann::json> requestsOf(const std::string& path) const { return session_->requestsOf(path); }
    // The fixture variants of the stand-in server on (none: the plain fixtures).
    void useVariants(const std::vector<std::string>& names) { ASSERT_TRUE(server().useVariants(names)); }
    // Runs the main thread's tasks and the replies that came (no frame) until
    // done(); false when it did not hold within 30 s (a hang).
    template <class Done>
    bool waitFor(Done done) {
        return runMainTasksUntil(done);
    }
    // Every call in flight answered, the held ones let go first (no frame).
    bool settle() {
        const auto answered = [] { return GameCall::inFlightCount() == 0; };
        return session_ ? session_->settle(answered) : waitFor(answered);
    }
    // As settle(), until done() holds: the held calls let go, the requests
    // that are not game calls (the channel kit's) waited for too.
    template <class Done>
    bool settleUntil(Done done) {
        return session_ ? session_->settle(done) : waitFor(done);
    }
    // The next rule["count"] (1) replies matching the server rule ("path",
    // "mode", ...) come `seconds` of stepped frames after their request
    // (infinity: at the next settle); settle() lets them go at once.
    void holdReplies(const nlohmann::json& rule, double seconds = std::numeric_limits<double>::infinity()) {
        session_->holdReplies(rule, seconds);
    }

    // ---- The data root
    // Writes the game database anew from the packaged SQL and the extra statements.
    void writeGameDatabase(const std::string& extraSql) {
        const std::filesystem::path caches = platform::cachesFolder();
        std::filesystem::create_directories(caches);
        const std::filesystem::path file = caches / Settings::shared().dbName;
        SqlMan::sharedSqlMan()->closeMyDB(true);
        std::filesystem::remove(file);
        const std::string sql =
            gamedb::folderSql(std::filesystem::path(DevServer::defaultRoot()).parent_path() / "gamedata/kwomb", false);
        ASSERT_EQ(gamedb::writeCipherDb(file, Settings::shared().desKey, sql + extraSql), "");
    }

    // ---- The scene and its time
    // Puts the scene on the director in place of the running one, and enters it.
    void show(ZTScene* scene) {
        director_->replaceScene(scene);
        stepFrames(1);
    }
    bool inTransition() const { return dynamic_cast<ZTTransitionScene*>(director_->runningScene()) != nullptr; }
    // The scene that is shown (the incoming one of a running transition).
    ZTScene* shownScene() const {
        ZTScene* scene = director_->runningScene();
        if (auto* transition = dynamic_cast<ZTTransitionScene*>(scene)) scene = transition->inScene();
        return scene;
    }
    // The first layer of class T among the shown scene's children.
    template <class T>
    T* running() const {
        ZTScene* scene = shownScene();
        if (!scene || !scene->children()) return nullptr;
        for (ZTObject* child : *scene->children()) {
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        }
        return nullptr;
    }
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

    // ---- Finding nodes
    // Every node of class T under `from` (default: the running scene), depth first, in drawing order of the tree.
    template <class T>
    std::vector<T*> findAll(ZTNode* from = nullptr) const {
        std::vector<T*> found;
        visit(from ? from : director_->runningScene(), [&](ZTNode* node) {
            if (auto* t = dynamic_cast<T*>(node)) found.push_back(t);
            return false;
        });
        return found;
    }
    // The first node of class T under `from`, or null.
    template <class T>
    T* find(ZTNode* from = nullptr) const {
        T* found = nullptr;
        visit(from ? from : director_->runningScene(), [&](ZTNode* node) {
            found = dynamic_cast<T*>(node);
            return found != nullptr;
        });
        return found;
    }
    // The first visible sprite that shows the frame, or null.
    ZTSprite* nodeShowing(const std::string& frame, ZTNode* from = nullptr) const {
        ZTSprite* found = nullptr;
        visit(from ? from : director_->runningScene(), [&](ZTNode* node) {
            auto* sprite = dynamic_cast<ZTSprite*>(node);
            if (sprite && visibleOnStage(sprite) && shows(sprite, frame)) found = sprite;
            return found != nullptr;
        });
        return found;
    }
    // The first visible label whose text is `text`, or null.
    ZTLabelTTF* nodeWithText(const std::string& text, ZTNode* from = nullptr) const {
        ZTLabelTTF* found = nullptr;
        visit(from ? from : director_->runningScene(), [&](ZTNode* node) {
            auto* label = dynamic_cast<ZTLabelTTF*>(node);
            if (label && visibleOnStage(label) && label->string() == text) found = label;
            return found != nullptr;
        });
        return found;
    }
    // Taps the centre of the visible node that shows the frame, or else of
    // the label with that text; false (and a failure) when there is none.
    bool tapOn(const std::string& frameOrText) {
        ZTNode* node = nodeShowing(frameOrText);
        if (!node) node = nodeWithText(frameOrText);
        EXPECT_NE(node, nullptr) << "no visible node shows \"" << frameOrText << "\"";
        if (!node) return false;
        tap(centreOf(node));
        return true;
    }

    // The GL point of a node's centre.
    static CGPoint centreOf(ZTNode* node) {
        const CGSize size = node->contentSize();
        return node->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2));
    }
    // The texts of the labels among the node's children, in order.
    static std::vector<std::string> labelTexts(ZTNode* node) {
        std::vector<std::string> texts;
        if (!node->children()) return texts;
        for (ZTObject* child : *node->children()) {
            if (auto* label = dynamic_cast<ZTLabelTTF*>(child)) texts.push_back(label->string());
        }
        return texts;
    }
    // Whether the sprite shows the frame of that name.
    static bool shows(ZTSprite* sprite, const std::string& frame) {
        ZTSpriteFrameCache* cache = ZTSpriteFrameCache::sharedSpriteFrameCache();
        return sprite && cache->checkSpriteFrameByName(frame) && sprite->isFrameDisplayed(cache->spriteFrameByName(frame));
    }

    // ---- Pixels and screenshots
    // The pixel at a GL point (content scale 2) of the scene as it stands.
    Pixel pixelAt(CGPoint point) {
        drawNow();
        Pixel pixel{};
        EXPECT_TRUE(readPixelRGBA(int(std::floor(point.x * 2)), int(std::floor(point.y * 2)), pixel.data()));
        return pixel;
    }
    // The pixel at the point has the colour, each channel within the tolerance.
    void expectColourAt(CGPoint point, ztColor3B colour, int tolerance = 6) {
        const Pixel p = pixelAt(point);
        const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
        EXPECT_TRUE(near(p[0], colour.r) && near(p[1], colour.g) && near(p[2], colour.b))
            << "at (" << point.x << ", " << point.y << "): " << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
            << " where " << int(colour.r) << "," << int(colour.g) << "," << int(colour.b) << " was drawn";
    }
    // The placeholder art of a frame is its colour inside a darker border,
    // with a mark at the top left and its name in the middle: the sprite is
    // drawn at its place when a point inside its bottom-right part (a
    // fraction of its size in from the corner) has the frame's colour.
    void expectFrameDrawn(ZTNode* node, ztColor3B colour, float inX = 0.12f, float inY = 0.15f) {
        ASSERT_NE(node, nullptr);
        const CGSize size = node->contentSize();
        expectColourAt(node->convertToWorldSpace(CGPointMake(size.width * (1 - inX), size.height * inY)), colour);
    }
    // Saves the scene as it stands as <name>-<profile>.png in the tests' shots folder.
    void saveShot(const std::string& name) {
        drawNow();
        saveTestShot(name + "-" + profileKey(), surface_->drawableWidth(), surface_->drawableHeight());
    }

    Options options_;
    std::optional<ServerSession> session_;
    Settings savedSettings_;
    RecordingFoundationUI recorder_;
    RecordingHockScreens hock_;
    // The screen services, recorded (a case installs its own over them with a
    // ScopedScreenServices of its own).
    RecordingScreenServices screenServices_;
    ScopedScreenServices installedScreenServices_{&screenServices_};
    TempFolder data_;
    std::filesystem::path savedRoot_;
    Ref<ZTLayer> root_;
    Ref<LoadLayerProbe> probe_;

private:
    // Calls f on the node and its descendants, depth first, until f answers true.
    static bool visit(ZTNode* node, const std::function<bool(ZTNode*)>& f) {
        if (!node) return false;
        if (f(node)) return true;
        if (const ZTArray* children = node->children()) {
            for (ZTObject* child : *children) {
                if (visit(dynamic_cast<ZTNode*>(child), f)) return true;
            }
        }
        return false;
    }
    static bool visibleOnStage(ZTNode* node) {
        for (ZTNode* n = node; n; n = n->parent()) {
            if (!n->isVisible()) return false;
        }
        return node->isRunning();
    }
};


// ---- A screen of the root scene --------------------------------------------------------

// The fixture of a screen the root scene shows, on the profile that the test's
// parameter names: overlays recorded, a stand-in root layer. A test file's
// SetUp calls ScreenTest::SetUp, then showSheets with what the root scene
// loads for its screen (after the game database is written anew).
class RootScreenTest : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    RootScreenTest() {
        options_.recordOverlays = true;
        options_.rootLayer = true;
    }
    std::string profileKey() const override { return GetParam(); }

    void showSheets(std::initializer_list<const char*> sheets) {
        writeGameDatabase("");
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet : sheets) frames->addSpriteFramesWithFile(sheet);
    }
};
