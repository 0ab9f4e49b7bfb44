// The whole client in a window, launched as the client launches (its
// settings, its services, its first scene) and driven on the virtual clock:
// the window's real hiding and showing (SDL_HideWindow, SDL_ShowWindow) and
// its focus events (pushed as the window system sends them; the system's own
// are kept out, whose arrival no test step decides) reach the game
// through the frame loop. A window that lost the focus draws 4 frames a
// second with the game standing still; a hidden one steps and draws nothing,
// however long it stays hidden; shown again, the game goes on where it
// stopped: the first scene still fades into the login scene after one second
// of game time.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "app/Options.h"
#include "app/Startup.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "platform/clock/VirtualClock.h"
#include "platform/device/DeviceProfile.h"
#include "platform/gl/GLSurface.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempFolder.h"

namespace {

// Adds up the delta times of the scheduler's steps: the game's own time.
class GameTime : public ZTNode {
    ZT_CLASS(GameTime)

public:
    static GameTime* make() { return ztCreate<GameTime>(ZT_INIT(init)); }
    void update(float dt) override {
        total += dt;
        steps.push_back(dt);
    }

    float total = 0;
    std::vector<float> steps;

protected:
    ~GameTime() override = default;
};

// The focus events of this test carry this mark; the window system's own
// (which come when the X server gets round to them, on a machine of any speed)
// are kept out, so that only the test's steps decide when the focus changes.
constexpr Sint32 kPushedByTheTest = 0x7e57;

int onlyTheTestsFocusEvents(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 1;
    const Uint8 kind = event->window.event;
    const bool focus = kind == SDL_WINDOWEVENT_FOCUS_GAINED || kind == SDL_WINDOWEVENT_FOCUS_LOST ||
                       kind == SDL_WINDOWEVENT_TAKE_FOCUS;
    return !focus || event->window.data1 == kPushedByTheTest;
}

void pushWindowEvent(SDL_Window* window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = event;
    e.window.data1 = kPushedByTheTest;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(ClientLifecycleWindow, AHiddenWindowStepsAndDrawsNothingAndGoesOnWhereItStoppedWhenShown) {
    constexpr double kRefresh = ZTDisplayLink::kRefreshPeriod;
    // The program's headless surface lives to the end and keeps the GL driver
    // loaded, so that LeakSanitizer can still name what the driver leaked.
    testGLSurface();
    TempFolder data;
    app::Options options;
    options.dataDir = data.path();
    // No server answers here: the run ends before the login scene asks one.
    options.server = "http://127.0.0.1:9";
    std::string error;
    ASSERT_TRUE(app::parseServerURL(options.server, options.scheme, options.serverAddress, &error)) << error;
    ASSERT_TRUE(app::prepareClient(options, &error)) << error;

    ASSERT_TRUE(platform::setCurrentDeviceProfile(options.device));
    const platform::DeviceProfile& device = platform::currentDeviceProfile();
    platform::SurfaceConfig config = app::surfaceConfig(device);
    config.title = "client lifecycle test";
    std::unique_ptr<platform::GLSurface> surface = platform::createWindowSurface(config, &error);
    ASSERT_TRUE(surface) << error;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetEventFilter(onlyTheTestsFocusEvents, nullptr);
    SDL_FilterEvents(onlyTheTestsFocusEvents, nullptr);

    ZTDirector* director = ZTDirector::sharedDirector();
    {
        app::AppController controller(*director);
        ASSERT_TRUE(controller.launch(surface.get(), device, true));
        platform::VirtualClock clock;
        auto loop = std::make_unique<ZTFrameLoop>(*director, clock);
        loop->setApplicationEvents(&controller);
        auto services = std::make_unique<app::GameServices>();
        controller.setChannelKit(services->kit());
        controller.windowDidShow();

        ZTScene* intro = director->runningScene();
        ASSERT_NE(intro, nullptr) << "the first layout runs the first scene";
        Ref<GameTime> game = GameTime::make();
        director->scheduler()->scheduleUpdateForTarget(game, 0, false);

        // One turn of the loop; the clock moves on by the display link's period
        // (a refresh without a link). Answers whether a frame was drawn.
        auto turn = [&] { return loop->stepFrame(); };
        auto presents = [&] { return surface->presentCount(); };

        // Half a second of the first scene.
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(turn());
        const float half = game->total;
        EXPECT_GT(half, 0.4f);
        EXPECT_LE(half, 0.5f + 1e-4f);

        // Another window in front: 4 frames a second, the game stands still.
        // (The turn that takes an event has moved the clock on by the period
        // in force before it.)
        pushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
        unsigned long before = presents();
        for (int i = 0; i < 8; ++i) ASSERT_TRUE(turn());
        EXPECT_TRUE(director->isPaused());
        ASSERT_NE(director->displayLink(), nullptr);
        EXPECT_DOUBLE_EQ(director->displayLink()->period(), 0.25);
        EXPECT_EQ(presents(), before + 8) << "paused, the window is still drawn";
        EXPECT_EQ(game->total, half);

        // Hidden for ten seconds of the clock and more: no frame, no present, no step.
        SDL_HideWindow(window);
        const std::uint32_t frames = director->totalFrames();
        before = presents();
        const double start = clock.now();
        int drawnHidden = 0;
        for (int i = 0; i < 600; ++i) drawnHidden += turn() ? 1 : 0;
        EXPECT_EQ(drawnHidden, 0);
        EXPECT_GE(clock.now() - start, 10.0);
        EXPECT_FALSE(director->isAnimating());
        EXPECT_EQ(director->totalFrames(), frames);
        EXPECT_EQ(presents(), before);
        EXPECT_EQ(game->total, half);
        EXPECT_EQ(director->runningScene(), intro);

        // Shown, with the focus back: frames again, the first counting no time.
        SDL_ShowWindow(window);
        pushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
        const std::size_t stepsBefore = game->steps.size();
        before = presents();
        int drawn = 0;
        while (director->runningScene() == intro && drawn < 120) {
            ASSERT_TRUE(turn());
            ++drawn;
        }
        EXPECT_TRUE(director->isAnimating());
        EXPECT_FALSE(director->isPaused());
        EXPECT_EQ(presents(), before + drawn);
        ASSERT_GT(game->steps.size(), stepsBefore);
        EXPECT_EQ(game->steps[stepsBefore], 0.0f) << "the first frame after the return counts no time";
        for (std::size_t i = stepsBefore; i < game->steps.size(); ++i)
            EXPECT_LE(game->steps[i], float(kRefresh) * 1.001f) << "step " << i;

        // The first scene's second ran on from where it stopped: the fade into
        // the login scene starts when a second of game time is full, not at
        // once, as the clock's ten seconds and more would have it.
        ASSERT_NE(director->runningScene(), intro) << "no fade after " << drawn << " frames";
        EXPECT_TRUE(ZTDirector::isTransitionScene(director->runningScene()));
        // (Within two frames: a timer's first step only starts it, and sixty
        // steps of a sixtieth add up to a hair under a second.)
        EXPECT_GE(game->total, 1.0f - 1e-4f);
        EXPECT_LT(game->total, 1.0f + 2.5f * float(kRefresh));
        EXPECT_GE(drawn, int((1.0f - half) * 60) - 1);

        director->scheduler()->unscheduleUpdateForTarget(game);
        app::endClient(controller, loop, services);
    }
    SDL_SetEventFilter(nullptr, nullptr);
    ZTPoolManager::current().drainAll();
    surface.reset();
}

}  // namespace
