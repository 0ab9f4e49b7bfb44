// The client's entry point. It reads the command line (Options.h), prepares
// the data folder, the settings and the game's services (Startup.h), and
// starts the engine as the game does: the first layout runs the first scene
// (IntroLayer), which fades into the login scene.
//
// Headless it runs on a virtual clock for a fixed number of frames, draws only
// the screenshots (the frames step the scene without drawing it), and the
// network takes no time on that clock (see settleRequests); in a window it
// runs on the wall clock, drawing every frame, until the window is closed (or
// --frames).

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/RVSimpleAudio.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/render/labels/ZTStatsLabels.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "app/FightRun.h"
#include "app/Options.h"
#include "app/SceneTree.h"
#include "app/ScriptRun.h"
#include "game/battle/FightReplayLayer.h"
#include "game/entry/IntroLayer.h"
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
#include "platform/text/TextSystem.h"

namespace {

// What the game's navigation controller does for the director: the first
// layout starts the first scene (the replay of --fight in its place).
class AppDelegate : public ZTDirectorDelegate, public ZTDirectorReshapeObserver {
public:
    AppDelegate(const std::optional<FightScript>& fight, float speed) : fight_(fight), speed_(speed) {}

    void directorDidReshapeProjection(ZTDirector* director) override {
        if (director->runningScene()) return;
        if (!fight_) {
            director->runWithScene(IntroLayer::scene());
            return;
        }
        FightReplayLayer* layer = nullptr;
        director->runWithScene(app::fightReplayScene(*fight_, speed_, &layer));
        replay_ = layer;
    }

    // The replay of --fight, while it is on the stage.
    FightReplayLayer* replay() const { return replay_.get(); }

private:
    const std::optional<FightScript>& fight_;
    float speed_;
    ZTWeak<FightReplayLayer> replay_;
};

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
    platform::SurfaceConfig config;
    config.pixelWidth = device.pixelWidth;
    config.pixelHeight = device.pixelHeight;
    config.pointWidth = device.pointWidth;
    config.pointHeight = device.pointHeight;
    config.depthStencil = true;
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
        Ref<ZTGLView> view = ZTGLView::viewWithFrame(CGRectMake(0, 0, device.pointWidth, device.pointHeight),
                                                     surface.get(), kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES,
                                                     false, nullptr, false, 0);
        if (!view) {
            std::fprintf(stderr, "kwomb: the GL view could not be made\n");
            return 1;
        }

        ZTDirector* director = ZTDirector::sharedDirector();
        AppDelegate delegate(fight, options.speed);
        director->setStatsLabelFactory(&ZTStatsLabels::shared());
        director->setDisplayStats(false);
        director->setAnimationInterval(1.0 / 60);
        director->setView(view);
        director->setProjection(kZTDirectorProjection2D);
        director->enableRetinaDisplay(true);
        director->setDelegate(&delegate);
        // Headless, nobody looks at a frame but the screenshots, which draw
        // their own: the frames step the scene without drawing it.
        director->setDrawsFrames(!headless || options.drawEveryFrame);

        // Pictures with alpha keep 32 bits; PVR art is premultiplied; no
        // fallback suffixes in the file lookup; the
        // texture cache drops unused textures on a memory warning; the
        // package's fonts answer to their names.
        ZTTexture2D::setDefaultAlphaPixelFormat(kZTPixelFormatRGBA8888);
        ZTTexture2D::PVRImagesHavePremultipliedAlpha(true);
        ZTFileUtils::sharedFileUtils()->setEnableFallbackSuffixes(false);
        ZTTextureCache::installDirectorHooks();
        platform::registerResourceFonts();

        platform::VirtualClock virtualClock;
        platform::WallClock wallClock;
        std::unique_ptr<ZTFrameLoop> loop = headless ? std::make_unique<ZTFrameLoop>(*director, virtualClock)
                                                     : std::make_unique<ZTFrameLoop>(*director, wallClock, true);
        const platform::FrameClock& clock = headless ? static_cast<const platform::FrameClock&>(virtualClock)
                                                     : static_cast<const platform::FrameClock&>(wallClock);
        if (headless) app::holdNetworkDeliveries();
        auto services = std::make_unique<app::GameServices>();

        // Shown: the loop starts, then the first layout starts the first scene.
        director->viewWillAppear(false);
        view->layoutSubviews();
        ZTPoolManager::current().drainAll();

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
            if (fight && !fightEnded && delegate.replay() && delegate.replay()->isEnded()) {
                fightEnded = clock.now();
                std::printf("kwomb: the fight ended after %.2f s: %s\n", *fightEnded - scriptStart,
                            delegate.replay()->won() ? "win" : "lose");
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
            if (!scriptRun.queueTargetTaps(next, director->runningScene(), touches, &problem)) {
                std::fprintf(stderr, "kwomb: %s\n", problem.c_str());
                status = 1;
                break;
            }
            if (loop->run(1) == 0) break;
            for (const auto& mark : scriptRun.takeDueMarks(clock.now())) {
                if (!writeScreenshot(director, view, mark.string() + ".png")) status = 1;
                if (!writeSceneTree(director, mark.string() + ".json")) status = 1;
            }
        }
        if (const std::size_t left = scriptRun.marksLeft()) {
            std::printf("kwomb: the run ended after %llu frames with %zu marks of the script not taken\n",
                        static_cast<unsigned long long>(stepped), left);
        }

        std::string screenshot = options.screenshot;
        if (screenshot.empty() && headless) screenshot = (platform::dataRoot() / "last-frame.png").string();
        if (!screenshot.empty() && !writeScreenshot(director, view, screenshot)) status = 1;

        // Everything that holds GL objects goes while the context is current.
        director->end();
        // The audio device closes before the process ends (OpenAL asserts on
        // a device left open at exit); background loads report first.
        RVSimpleAudio::end();
        ZTTaskQueue::main().runPending();
        loop.reset();
        view = nullptr;
        ZTPoolManager::current().drainAll();
        services.reset();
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
