/*
 * Brings the client up and takes it down, and lets a headless run wait for its network.
 * prepareClient comes first, because GameServices reads the shared settings it sets, and endClient
 * destroys the services last. In a headless run, holdNetworkDeliveries diverts finished network
 * work into a locked queue, which settleRequests empties on the calling thread. Failures in
 * preparing the client or loading the script come back as false with a message, which is written
 * only when the caller passes a string for it.
 */
#include "app/Startup.h"

#include <fmt/format.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <cmath>
#include <thread>
#include <system_error>

#include "app/AppController.h"
#include "app/KitPanel.h"
#include "engine/audio/RVSimpleAudio.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "game/entry/AppStart.h"
#include "game/entry/EntryScreens.h"
#include "game/entry/GameScreens.h"
#include "game/foundation/hock/HockScreens.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "game/foundation/ui/FoundationUI.h"
#include "platform/bundle/Bundle.h"
#include "platform/fs/Folders.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/StandInChannelKit.h"
#include "platform/notifications/LocalNotifications.h"

namespace app {

namespace {

// Ten seconds at the 60 frames a second that headlessFrames counts with.
constexpr std::uint64_t kDefaultHeadlessFrames = 600;

}  // namespace

bool prepareClient(const Options& options, std::string* error) {
    // The root has to be set before cachesFolder is asked for, so that the check below tests the
    // folder this run will use.
    if (!options.dataDir.empty()) platform::setDataRoot(options.dataDir);
    std::error_code folderError;
    platform::cachesFolder(&folderError);
    if (folderError) {
        if (error) *error = fmt::format("cannot use the data folder {}: {}", platform::dataRoot().string(), folderError.message());
        return false;
    }

    const std::string file = platform::Bundle::main().pathForResource("settings", "json", "");
    std::string why;
    std::optional<Settings> settings = file.empty() ? std::nullopt : Settings::loadFile(file, &why);
    if (!settings) {
        if (error) *error = file.empty() ? "the package has no settings.json (build the resources)" : why;
        return false;
    }
    if (!options.server.empty()) {
        // Every host of the game, content and account servers goes to the one server.
        settings->scheme = options.scheme;
        settings->hosts = {{"*", options.serverAddress}};
    }
    // Shared only after the server override, so later readers see the replaced scheme and hosts.
    Settings::setShared(*settings);
    // The foundation draws its alert, toasts and wait overlay, and goes back
    // to a new login scene, with the bars closed, when a login ends.
    static DrawnFoundationUI drawnUI(backToLoginScene);
    // Only the address is handed over, so drawnUI is static and outlives this call.
    FoundationUI::setShared(&drawnUI);
    return true;
}

bool loadScript(const Options& options, std::optional<platform::Script>& script, std::string* error) {
    if (!options.script.empty()) {
        std::string why;
        script = platform::readScript(options.script, &why);
        if (!script) {
            if (error) *error = "--script " + why;
            return false;
        }
    }
    if (!options.shots.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.shots, ec);
        // A folder that already exists is no error to create_directories, so the path of a file
        // inside it is checked as well, before the run starts.
        const std::string problem = outputFileProblem((std::filesystem::path(options.shots) / "000-probe.png").string());
        if (ec || !problem.empty()) {
            if (error) *error = "--shots cannot be written: " + (ec ? ec.message() : problem);
            return false;
        }
    }
    return true;
}

namespace {

// The network's deliveries of a headless run, held for settleRequests.
struct HeldDeliveries {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
};

HeldDeliveries& heldDeliveries() {
    static HeldDeliveries held;
    return held;
}

// Runs the deliveries held so far (and those they hold meanwhile); whether there were any.
bool runHeldDeliveries() {
    HeldDeliveries& held = heldDeliveries();
    bool ran = false;
    for (;;) {
        std::function<void()> task;
        {
            // The lock covers only taking the task. Run under it, a task that posts another
            // delivery would lock the same non-recursive mutex again and hang.
            std::lock_guard<std::mutex> lock(held.mutex);
            if (held.tasks.empty()) return ran;
            task = std::move(held.tasks.front());
            held.tasks.pop_front();
        }
        task();
        ran = true;
    }
}

}  // namespace

// Has to be called before the requests whose results settleRequests is to deliver, since that
// function runs only what this poster has queued.
void holdNetworkDeliveries() {
    GameHttp::setPoster([](std::function<void()> task) {
        HeldDeliveries& held = heldDeliveries();
        std::lock_guard<std::mutex> lock(held.mutex);
        held.tasks.push_back(std::move(task));
    });
}

// Alternates between running held deliveries and sleeping a millisecond until no request is
// running. A delivery may start a further request, which the loop then waits for too. After 30
// seconds it stops waiting, with no error reported.
void settleRequests() {
    platform::HttpClient& client = GameHttp::sharedClient();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (client.runningCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        if (!runHeldDeliveries()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Picks up what was queued between the loop's last look at the queue and the end of the last
    // request.
    runHeldDeliveries();
}

std::uint64_t headlessFrames(const Options& options, const std::optional<platform::Script>& script) {
    if (options.frames) return *options.frames;
    // The small subtraction keeps a product a hair above a whole number from costing an extra
    // frame. An end time of 1.5 s gives 90 + 2 = 92 frames, and 1.51 s gives 91 + 2 = 93.
    if (script) return static_cast<std::uint64_t>(std::ceil(script->endTime * 60 - 1e-6)) + 2;
    return kDefaultHeadlessFrames;
}

GameServices::GameServices() {
    const Settings& settings = Settings::shared();
    kit_ = std::make_unique<platform::StandInChannelKit>(GameHttp::sharedClient(),
                                                         settings.scheme + "://" + settings.accountHost);
    notifications_ = std::make_unique<platform::LocalNotifications>(platform::LocalNotifications::defaultPath());
    // The kit's login screen is the engine's panel over the running scene.
    platform::StandInChannelKit* kit = kit_.get();
    // The hook holds a plain pointer to the kit that stores it, so it adds no ownership. Screens
    // other than Login open nothing here.
    kit_->setScreenHook([kit](platform::StandInChannelKit::Screen screen) {
        if (screen == platform::StandInChannelKit::Screen::Login) KitLoginPanel::showOver(kit);
    });
    screens_ = std::make_unique<EntryScreens>();
    HockScreens::setShared(screens_.get());
    screenServices_ = std::make_unique<GameScreenServices>();
    ScreenServices::install(screenServices_.get());
    launchGame({kit_.get(), &platform::Analytics::shared(), notifications_.get()});
    // The process state reads the account row (the packaged databases are
    // copied first when the caches folder has none).
    KWUC::sharedKWUC();
}

platform::ChannelKit* GameServices::kit() const { return kit_.get(); }

// The order matters: the controller hears of the end while everything still exists, pending
// main-queue tasks run before the loop goes, and the autorelease pools are drained while the
// services that released objects may use are alive. Both pointers are empty afterwards.
void endClient(AppController& controller, std::unique_ptr<ZTFrameLoop>& loop,
               std::unique_ptr<GameServices>& services) {
    controller.applicationWillTerminate();
    RVSimpleAudio::end();
    ZTTaskQueue::main().runPending();
    loop.reset();
    ZTPoolManager::current().drainAll();
    services.reset();
}

// The globals hold plain pointers to members, so they are cleared before the members go. The kit
// was built on GameHttp's shared client and is destroyed before that is shut down.
GameServices::~GameServices() {
    ScreenServices::install(nullptr);
    HockScreens::setShared(nullptr);
    HockMan::setDefaultKit(nullptr);
    kit_.reset();
    GameHttp::shutdown();
}

}  // namespace app
