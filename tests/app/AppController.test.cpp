// The application delegate on the virtual clock: the window's focus and
// visibility pause, resume, stop and start the director; a clock jump and the
// focus coming back make the next delta time zero; a low-memory report purges
// the caches; the end of the run ends the director, after which the window's
// events start nothing; an opened URL goes to the channel kit. And the URLs
// that --open-url and --server take, and the files of the file options.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppController.h"
#include "app/Options.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/nodes/ZTScene.h"
#include "platform/clock/VirtualClock.h"
#include "platform/device/DeviceProfile.h"
#include "platform/kit/ChannelKit.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::AppEvent;
using platform::InputEvent;

// Records the delta time of every scheduler step it gets.
class StepRecorder : public ZTNode {
    ZT_CLASS(StepRecorder)

public:
    static StepRecorder* make() { return ztCreate<StepRecorder>(ZT_INIT(init)); }
    void update(float dt) override { seen.push_back(dt); }

    std::vector<float> seen;

protected:
    ~StepRecorder() override = default;
};

class AppControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = &testGLSurface();
        surfaceWidth_ = surface_->drawableWidth();
        surfaceHeight_ = surface_->drawableHeight();
        director_ = ZTDirector::sharedDirector();
        loop_ = std::make_unique<ZTFrameLoop>(*director_, clock_);
        controller_ = std::make_unique<app::AppController>(*director_, [this]() -> ZTScene* {
            ++firstScenes_;
            ZTScene* scene = ZTScene::scene();
            recorder_ = StepRecorder::make();
            scene->addChild(recorder_);
            recorder_->scheduleUpdate();
            return scene;
        });
        loop_->setApplicationEvents(controller_.get());

        // Launched as the client launches, on the test's headless surface.
        ASSERT_TRUE(controller_->launch(surface_, platform::currentDeviceProfile(), false));
        controller_->windowDidShow();
        ASSERT_NE(recorder_, nullptr) << "the first layout runs the first scene";
        ASSERT_EQ(director_->runningScene(), recorder_->parent());
    }

    void TearDown() override {
        director_->resume();
        director_->end();
        director_->setAnimationInterval(1.0 / 60);
        director_->setNextDeltaTimeZero(false);
        director_->setContentScaleFactor(1.0f);
        controller_.reset();
        loop_.reset();
        ZTPoolManager::current().drainAll();
        surface_->resize(surfaceWidth_, surfaceHeight_);
    }

    void deliver(AppEvent event) { loop_->deliverEvent(InputEvent::appEvent(event)); }

    // Four turns of the loop, each moving the clock on by the display link's
    // period (a refresh without a link): "<frames drawn> frames in <seconds>,
    // steps <each step's delta time in refreshes>".
    std::string fourTurns() {
        const std::uint32_t frames = director_->totalFrames();
        const double start = clock_.now();
        const std::size_t steps = recorder_->seen.size();
        for (int i = 0; i < 4; ++i) loop_->stepFrame();
        std::string line =
            fmt::format("{} frames in {:.3f} s, steps", director_->totalFrames() - frames, clock_.now() - start);
        if (recorder_->seen.size() == steps) line += " none";
        for (std::size_t i = steps; i < recorder_->seen.size(); ++i)
            line += fmt::format(" {}", std::lround(recorder_->seen[i] * 60.0));
        return line;
    }

    platform::GLSurface* surface_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    ZTDirector* director_ = nullptr;
    platform::VirtualClock clock_;
    std::unique_ptr<ZTFrameLoop> loop_;
    std::unique_ptr<app::AppController> controller_;
    StepRecorder* recorder_ = nullptr;  // held by the running scene
    int firstScenes_ = 0;
};

// Only the first layout runs the first scene; later ones (a status bar's
// change) find it running.
TEST_F(AppControllerTest, OnlyTheFirstLayoutRunsTheFirstScene) {
    ZTScene* first = director_->runningScene();
    director_->view()->layoutSubviews();
    director_->view()->layoutSubviews();
    loop_->stepFrame();
    EXPECT_EQ(firstScenes_, 1);
    EXPECT_EQ(director_->runningScene(), first);
}

// The window's events as a player meets them, each followed by four turns of
// the loop: focus lost draws 4 frames a second and the game stands still;
// hidden draws nothing and takes no time from the game; the game goes on
// where it stopped, its first frame after each return counting no time.
TEST_F(AppControllerTest, TheWindowsFocusAndVisibilityPauseStopAndRestartTheGame) {
    struct Row {
        std::vector<AppEvent> events;
        const char* turns;
        const char* what;
    };
    const std::vector<Row> rows = {
        {{}, "4 frames in 0.067 s, steps 1 1 1 1", "running"},
        {{AppEvent::FocusLost}, "4 frames in 1.000 s, steps none", "paused: 4 frames a second, no steps"},
        {{AppEvent::FocusLost}, "4 frames in 1.000 s, steps none", "a second focus loss changes nothing"},
        {{AppEvent::FocusGained}, "4 frames in 0.067 s, steps 0 1 1 1", "resumed, counting nothing of the pause"},
        {{AppEvent::Hidden}, "0 frames in 0.067 s, steps none", "hidden: no frames at all"},
        {{AppEvent::Shown}, "4 frames in 0.067 s, steps 0 1 1 1", "shown: on where it stopped"},
        {{AppEvent::FocusLost, AppEvent::Hidden}, "0 frames in 0.067 s, steps none", "away and hidden"},
        {{AppEvent::Shown}, "4 frames in 1.000 s, steps none", "shown again, still paused"},
        {{AppEvent::FocusGained}, "4 frames in 0.067 s, steps 0 1 1 1", "back"},
        {{AppEvent::FocusGained}, "4 frames in 0.067 s, steps 0 1 1 1", "the focus back always zeroes the next delta"},
        {{AppEvent::ClockJumped}, "4 frames in 0.067 s, steps 0 1 1 1", "so does a jump of the wall clock"},
        {{AppEvent::Shown}, "4 frames in 0.067 s, steps 0 1 1 1", "shown while shown: the next delta is zero"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (AppEvent event : row.events) deliver(event);
        EXPECT_EQ(fourTurns(), row.turns);
    }
    EXPECT_EQ(director_->runningScene(), recorder_->parent()) << "the first scene ran throughout";
}

TEST_F(AppControllerTest, ALowMemoryReportPurgesTheCaches) {
    static int purges = 0;
    static bool hooked = false;
    if (!hooked) {
        ZTDirector::addPurgeCachedDataHook([] { ++purges; });
        hooked = true;
    }
    const int before = purges;
    deliver(AppEvent::LowMemory);
    EXPECT_EQ(purges, before + 1);
    EXPECT_EQ(fourTurns(), "4 frames in 0.067 s, steps 1 1 1 1") << "and the game goes on";
}

// The end of the run ends the director; the window's later events find no
// visible director and start nothing.
TEST_F(AppControllerTest, AfterTheEndTheWindowsEventsStartNothing) {
    controller_->applicationWillTerminate();
    EXPECT_EQ(director_->runningScene(), nullptr);
    EXPECT_EQ(director_->view(), nullptr);
    EXPECT_FALSE(director_->isAnimating());

    for (AppEvent event :
         {AppEvent::FocusLost, AppEvent::Shown, AppEvent::FocusGained, AppEvent::Hidden, AppEvent::Shown}) {
        deliver(event);
        EXPECT_FALSE(director_->isAnimating());
        EXPECT_FALSE(director_->isPaused());
    }
    EXPECT_FALSE(loop_->stepFrame());
}

// A kit that records the URLs it is handed.
class UrlKit final : public platform::ChannelKit {
public:
    void configure(const platform::ChannelKitSettings&) override {}
    bool isConfigured() const override { return true; }
    bool isLogined() const override { return false; }
    void showLogin() override {}
    void logout() override {}
    void showAccountCentre() override {}
    void requestMemberRecord() override {}
    void pay(double, const std::string&, const std::string&) override {}
    void handleOpenURL(const std::string& url) override { urls.push_back(url); }

    std::vector<std::string> urls;
};

TEST_F(AppControllerTest, AnOpenedURLGoesToTheChannelKitAndIsAlwaysTaken) {
    EXPECT_TRUE(controller_->applicationOpenURL("qr-pay://return?order=1")) << "without a kit";
    UrlKit kit;
    controller_->setChannelKit(&kit);
    EXPECT_TRUE(controller_->applicationOpenURL("qr-pay://return?order=1"));
    EXPECT_TRUE(controller_->applicationOpenURL("https://elsewhere.example/x"));
    EXPECT_EQ(kit.urls, (std::vector<std::string>{"qr-pay://return?order=1", "https://elsewhere.example/x"}));
    controller_->setChannelKit(nullptr);
}

TEST(OpenURLOption, TakesABoundedPrintableURLWithAScheme) {
    struct Case {
        std::string url;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"qr-com.vorlane.kwomb-qr://pay?result=ok", true},
        {"https://example.test/a%20b", true},
        {"x:" + std::string(app::kMaxOpenURL - 2, 'a'), true},
        {"x:" + std::string(app::kMaxOpenURL - 1, 'a'), false},
        {"", false},
        {"no scheme", false},
        {"://pay", false},
        {"1qr://pay", false},
        {"q_r://pay", false},
        {"qr://pay me", false},
        {"qr://pay\n", false},
        {"qr://pay\x7f", false},
        {"qr://\xe6\x94\xaf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 40));
        std::string error;
        EXPECT_EQ(app::checkOpenURL(c.url, &error), c.taken);
        EXPECT_EQ(error.empty(), c.taken) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }

    // On the command line: taken into the options, or one line and status 2.
    app::Options options;
    std::vector<std::string> good = {"kwomb", "--open-url", "qr://pay?x=1"};
    std::vector<char*> argv;
    for (std::string& a : good) argv.push_back(a.data());
    EXPECT_EQ(app::parseOptions(int(argv.size()), argv.data(), options), std::nullopt);
    EXPECT_EQ(options.openURL, "qr://pay?x=1");

    for (std::string bad : {"", "no scheme"}) {
        app::Options other;
        std::vector<std::string> args = {"kwomb", "--open-url", bad};
        argv.clear();
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::parseOptions(int(argv.size()), argv.data(), other), 2);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("kwomb: --open-url", 0), 0u) << said;
    }
}

}  // namespace

namespace {

// Runs parseOptions on the arguments (after "kwomb"): its status (nothing when
// the client would run) and what it said on standard error.
std::pair<std::optional<int>, std::string> parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "kwomb");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    app::Options options;
    testing::internal::CaptureStderr();
    const std::optional<int> status = app::parseOptions(int(argv.size()), argv.data(), options);
    return {status, testing::internal::GetCapturedStderr()};
}

// A server is a scheme, a host and a port. A user name or password in it is
// refused as such, and the message never repeats them.
TEST(ServerOption, SaysWhatIsWrongWithAServerURLAndNeverRepeatsItsPassword) {
    struct Case {
        std::string url;
        const char* says;  // nullptr: taken
        const char* scheme = "http";
        const char* address = "";
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8080", nullptr, "http", "127.0.0.1:8080"},
        {"https://game.example.test/", nullptr, "https", "game.example.test:443"},
        // The scheme in any case.
        {"HTTP://127.0.0.1:8080", nullptr, "http", "127.0.0.1:8080"},
        {"HttpS://Game.example.test", nullptr, "https", "Game.example.test:443"},
        {"http://user:pw-secret@game.example.test", "user name or password"},
        {"http://user:pw-secret@game.example.test:8080/", "user name or password"},
        {"http://user@game.example.test", "user name or password"},
        {"http://:pw-secret@game.example.test", "user name or password"},
        {"http://@game.example.test", "user name or password"},
        {"http://game.example.test/x@y", "no path"},
        {"http://game.example.test/path", "no path"},
        {"ftp://game.example.test", "neither http nor https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string scheme, address, error;
        EXPECT_EQ(app::parseServerURL(c.url, scheme, address, &error), c.says == nullptr) << error;
        if (c.says) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        } else {
            EXPECT_EQ(scheme, c.scheme);
            EXPECT_EQ(address, c.address);
        }

        const auto [status, said] = parse({"--server", c.url});
        EXPECT_EQ(status, c.says ? std::optional<int>(2) : std::nullopt) << said;
        if (!c.says) continue;
        EXPECT_EQ(said.rfind("kwomb: --server", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.find("pw-secret"), std::string::npos) << said;
    }
}

// What the file options take: an input (--script, --fight) is a regular file
// that can be read, an output (--screenshot) a regular file or a new one. A
// named pipe is refused by its status, never opened: opening it would wait
// for the other end for ever.
TEST(FileOptions, TakeRegularFilesOnlyAndNeverOpenANamedPipe) {
    TempFolder folder;
    const std::string pipe = folder.at("pipe");
    const std::string pipeShot = folder.at("pipe.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(pipeShot.c_str(), 0600), 0);
    const std::string file = folder.touch("script.txt");
    std::filesystem::create_directories(folder.at("folder"));

    struct Case {
        std::string path;
        const char* input;   // what inputFileProblem says ("" taken)
        const char* output;  // what outputFileProblem says ("" taken)
    };
    const std::vector<Case> cases = {
        {file, "", ""},
        {folder.at("missing"), "does not exist", ""},
        {folder.at("folder"), "is a folder", "is a folder"},
        {pipe, "is no regular file", "is no regular file"},
        {pipeShot, "is no regular file", "is no regular file"},
        {"/dev/null", "is no regular file", "is no regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string input = app::inputFileProblem(c.path);
        const std::string output = app::outputFileProblem(c.path);
        EXPECT_EQ(input.empty(), *c.input == '\0') << input;
        EXPECT_NE(input.find(c.input), std::string::npos) << input;
        EXPECT_EQ(output.empty(), *c.output == '\0') << output;
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
    }

    // On the command line: one line and status 2, before anything runs.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--script", pipe}, {"--fight", pipe}, {"--screenshot", pipeShot}}) {
        SCOPED_TRACE(arguments[0]);
        const auto [status, said] = parse(arguments);
        EXPECT_EQ(status, std::optional<int>(2)) << said;
        EXPECT_EQ(said.rfind("kwomb: " + arguments[0], 0), 0u) << said;
        EXPECT_NE(said.find("is no regular file"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

}  // namespace
