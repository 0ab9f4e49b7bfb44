#pragma once
// The client's start-up around the engine, kept out of main: the data folder,
// the build settings of the package (with the --server of the command line),
// the script of a scripted run with its marks, and the game's services for
// the run (the channel kit with its drawn login panel, the reminders, the
// analytics recorder, the real databases behind the process state, the
// screens the login hands over to, the screen services).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/input/ScriptFile.h"

class EntryScreens;
class GameScreenServices;
class ZTFrameLoop;

namespace platform {
class ChannelKit;
class StandInChannelKit;
class LocalNotifications;
class TouchScript;
}  // namespace platform

namespace app {

// The data folder and the settings: false with *error (one line) when the
// data folder cannot be made or the package has no readable settings.
bool prepareClient(const Options& options, std::string* error);

// The script of --script (nothing without one); false with *error when it
// does not read or parse, or when --shots cannot be written.
bool loadScript(const Options& options, std::optional<platform::Script>& script, std::string* error);

// Headless runs: the game's HTTP client hands over its results only in
// settleRequests, never in the middle of a turn of the frame loop (where a
// fast reply would land in the frame that sent its request and a slow one in
// the next). Before the first request.
void holdNetworkDeliveries();

// Headless runs: waits (up to 30 s of real time) until every request in
// flight has been delivered on this thread. Called before each frame, it
// makes the network take no time on the virtual clock: a request sent in one
// turn is answered before the next, so a script's timing and its pictures do
// not depend on the machine.
void settleRequests();

// How many frames a headless run draws: --frames, else the script's length
// (every event delivered and every mark taken), else 600.
std::uint64_t headlessFrames(const Options& options, const std::optional<platform::Script>& script);

// The game's services while the client runs (see the top of this file);
// made after the settings, gone before the engine ends.
class GameServices {
public:
    GameServices();
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // The channel kit, while the services live.
    platform::ChannelKit* kit() const;

private:
    std::unique_ptr<platform::StandInChannelKit> kit_;
    std::unique_ptr<EntryScreens> screens_;
    std::unique_ptr<GameScreenServices> screenServices_;
    std::unique_ptr<platform::LocalNotifications> notifications_;
};

class AppController;

// The end of a run, in the order it needs, while the GL context is current:
// the application's end (the director ends and lets its GL objects go), the
// audio device closed after background loads reported (OpenAL asserts on a
// device left open at exit), the frame loop gone, the autorelease pools
// drained, then the services.
void endClient(AppController& controller, std::unique_ptr<ZTFrameLoop>& loop,
               std::unique_ptr<GameServices>& services);

}  // namespace app
