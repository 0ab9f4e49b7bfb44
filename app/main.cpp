// The client's entry point. It reads the command line (Options.h), prepares
// the data folder, the settings and the game's services (Startup.h), and
// starts the engine as the game does (AppController.h): the first layout runs
// the first scene (IntroLayer), which fades into the login scene.
//
// Headless it runs on a virtual clock for a fixed number of frames, draws only
// the screenshots (the frames step the scene without drawing it), and the
// network takes no time on that clock (see settleRequests); in a window it
// runs on the wall clock, drawing every frame, until the window is closed (or
// --frames); a window that loses the focus draws 4 frames a second with the
// game standing still, a hidden or minimised one draws nothing.

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/nodes/ZTScene.h"
#include "app/AppController.h"
#include "app/FightRun.h"
#include "app/Options.h"
#include "app/SceneTree.h"
#include "app/ScriptRun.h"
#include "game/battle/FightReplayLayer.h"
#include "app/Startup.h"
#include "platform/clock/VirtualClock.h"
#include "platform/clock/WallClock.h"
#include "platform/device/DeviceProfile.h"
#include "platform/gl/GLSurface.h"
#include "platform/fs/FileBytes.h"
#include "platform/fs/Folders.h"
#include "platform/image/Screenshot.h"
#include "platform/input/TouchScript.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace {

// Draws the running scene once more, without presenting, and writes the
// framebuffer to a PNG or JPEG file: after a window's swap the back buffer's
// content is undefined, and a headless run does not draw its frames at all,
// so the last frame is drawn again rather than read back.
bool writeScreenshot(ZTDirector* director, ZTGLView* view, const std::string& path) {
    director->renderScene();

    std::string error;
    const CGSize size = view->surfaceSize();
    if (!platform::saveScreenshot(path, static_cast<int>(size.width), static_cast<int>(size.height), &error)) {
        std::fprintf(stderr, "kwomb: cannot write the screenshot %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::printf("kwomb: wrote %s (%dx%d)\n", path.c_str(), static_cast<int>(size.width), static_cast<int>(size.height));
    return true;
}

// Writes the running scene's tree (app::sceneTree) as a JSON file.
bool writeSceneTree(ZTDirector* director, const std::string& path) {
    const std::string text = app::sceneTree(director->runningScene()).dump(1);
    std::string why;
    if (!platform::writeFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()), &why)) {
        std::fprintf(stderr, "kwomb: cannot write the scene tree %s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

int run(const app::Options& options) {
    ZTTaskQueue::main();  // the main thread owns the main task queue
    if (options.verbose) platform::log::setLevel(platform::log::Level::Debug);
    if (options.seed) platform::seedRandom(*options.seed);
    std::string problem;
    if (!app::prepareClient(options, &problem)) {
        std::fprintf(stderr, "kwomb: %s\n", problem.c_str());
        return 2;
    }
    std::optional<platform::Script> script;
    if (!app::loadScript(options, script, &problem)) {
        std::fprintf(stderr, "kwomb: %s\n", problem.c_str());
        return 2;
    }
    std::optional<FightScript> fight;
    if (!options.fight.empty() && !(fight = app::readFightFile(options.fight, &problem))) {
        std::fprintf(stderr, "kwomb: %s\n", problem.c_str());
        return 2;
    }
    if (fight && options.server.empty()) app::replayWithoutServer();
    // Without a screen a window would stay invisible for ever.
    bool headless = options.headless;
    if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "kwomb: no display (DISPLAY is not set): running headless\n");
        headless = true;
    }

    platform::setCurrentDeviceProfile(options.device);
    const platform::DeviceProfile& device = platform::currentDeviceProfile();

    // The drawable starts at the screen's pixel size; the view is in points.
    const platform::SurfaceConfig config = app::surfaceConfig(device);
    std::string error;
    std::unique_ptr<platform::GLSurface> surface =
        headless ? platform::createHeadlessSurface(config, &error) : platform::createWindowSurface(config, &error);
    if (!surface) {
        std::fprintf(stderr, headless ? "kwomb: no GL surface: %s\n" : "kwomb: cannot open a window: %s (--headless runs without one)\n",
                     error.c_str());
        return 1;
    }
    if (!headless) SDL_GL_SetSwapInterval(1);  // swaps wait for the vertical blank where there is one

    int status = 0;
    {
        ZTDirector* director = ZTDirector::sharedDirector();
        // The first layout starts the first scene: the replay of --fight in
        // place of IntroLayer's.
        ZTWeak<FightReplayLayer> replay;
        app::AppController::FirstScene firstScene;
        if (fight) {
            firstScene = [&]() -> ZTScene* {
                FightReplayLayer* layer = nullptr;
                ZTScene* scene = app::fightReplayScene(*fight, options.speed, &layer);
                replay = layer;
                return scene;
            };
        }
        app::AppController controller(*director, firstScene);
        // Headless, nobody looks at a frame but the screenshots, which draw
        // their own: the frames step the scene without drawing it.
        if (!controller.launch(surface.get(), device, !headless || options.drawEveryFrame)) {
            std::fprintf(stderr, "kwomb: the GL view could not be made\n");
            return 1;
        }
        ZTGLView* view = controller.view();

        platform::VirtualClock virtualClock;
        platform::WallClock wallClock;
        std::unique_ptr<ZTFrameLoop> loop = headless ? std::make_unique<ZTFrameLoop>(*director, virtualClock)
                                                     : std::make_unique<ZTFrameLoop>(*director, wallClock, true);
        const platform::FrameClock& clock = headless ? static_cast<const platform::FrameClock&>(virtualClock)
                                                     : static_cast<const platform::FrameClock&>(wallClock);
        // The window's focus and visibility pause and stop the director.
        loop->setApplicationEvents(&controller);
        if (headless) app::holdNetworkDeliveries();
        auto services = std::make_unique<app::GameServices>();
        controller.setChannelKit(services->kit());

        controller.windowDidShow();
        // Opened with a URL: it comes after the launch, as from another program.
        if (!options.openURL.empty()) controller.applicationOpenURL(options.openURL);

        // The script's steps and marks count from here.
        platform::TouchScript touches;
        if (script) {
            script->addTo(touches, clock.now());
            loop->setTouchScript(&touches);
        }
        // A frame limit bounds the marks' pictures too, whatever the script says.
        const double scriptStart = clock.now();
        app::ScriptRun scriptRun(script, scriptStart, options.shots, options.frames);
        std::uint64_t frames = options.frames.value_or(headless ? app::headlessFrames(options, script) : 0);
        // A headless replay runs to the fight's end (and the script's), unless --frames says otherwise.
        const bool untilFightEnds = fight && headless && !options.frames;
        if (untilFightEnds) frames = std::max(frames, app::fightFrameLimit(*fight));
        std::optional<double> fightEnded;
        std::uint64_t stepped = 0;
        for (; frames == 0 || stepped < frames; ++stepped) {
            if (fight && !fightEnded && replay && replay.get()->isEnded()) {
                fightEnded = clock.now();
                std::printf("kwomb: the fight ended after %.2f s: %s\n", *fightEnded - scriptStart,
                            replay.get()->won() ? "win" : "lose");
            }
            if (untilFightEnds && fightEnded && clock.now() >= *fightEnded + app::fightEndSeconds(options.speed) &&
                scriptRun.marksLeft() == 0 && (!script || clock.now() - scriptStart >= script->endTime)) {
                break;
            }
            if (headless) app::settleRequests();
            // A tap by frame or text lands where the scene shows it before the
            // frame its touch starts: headless, the next frame's time.
            const ZTDisplayLink* link = director->displayLink();
            const double next = clock.now() + (headless ? (link ? link->period() : ZTDisplayLink::kRefreshPeriod) : 0);
            // A tap that finds nothing ends the run when its time comes: the
            // frame up to it still runs, so the marks before it are taken.
            const bool tapFailed = !scriptRun.queueTargetTaps(next, director->runningScene(), touches, &problem);
            // A quit ends the loop, still after the marks due with it.
            const bool ran = loop->run(1) != 0;
            for (const auto& mark : scriptRun.takeDueMarks(clock.now())) {
                if (!writeScreenshot(director, view, mark.string() + ".png")) status = 1;
                if (!writeSceneTree(director, mark.string() + ".json")) status = 1;
            }
            if (tapFailed) {
                std::fprintf(stderr, "kwomb: %s\n", problem.c_str());
                status = 1;
                break;
            }
            if (!ran) break;
        }
        if (const std::size_t left = scriptRun.marksLeft()) {
            std::printf("kwomb: the run ended after %llu frames with %zu marks of the script not taken\n",
                        static_cast<unsigned long long>(stepped), left);
        }

        std::string screenshot = options.screenshot;
        if (screenshot.empty() && headless) screenshot = (platform::dataRoot() / "last-frame.png").string();
        if (!screenshot.empty() && !writeScreenshot(director, view, screenshot)) status = 1;

        // Everything that holds GL objects goes while the context is current.
        app::endClient(controller, loop, services);
    }
    surface.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options options;
    if (const std::optional<int> status = app::parseOptions(argc, argv, options)) return *status;
    return run(options);
}
