#pragma once
// The client's command line (kwomb --help):
//
//   --server URL         the server of every game, content and account host,
//                        as http://HOST[:PORT] (run.sh passes the stand-in
//                        server); without it the hosts of the build settings,
//                        and a --fight replay downloads nothing
//   --data-dir DIR       the data root (caches, documents, reminders); default
//                        $XDG_DATA_HOME/kwomb or ~/.local/share/kwomb
//   --device NAME        the device profile; default iphone4
//   --headless           no window: EGL with no display and a virtual clock;
//                        frames are stepped, and only screenshots are drawn
//   --draw-every-frame   headless: draw every frame as a window does (the
//                        pictures are the same; a check that they are)
//   --frames N           stop after N frames, taking at most N of the
//                        script's marks (headless default: 600, or the
//                        script's length)
//   --screenshot FILE    the last frame as a PNG or JPEG file (by extension);
//                        headless default: <data root>/last-frame.png
//   --script FILE        taps, drags, typed text, waits and marks run on the
//                        frame clock (platform/input/ScriptFile.h)
//   --shots DIR          at each mark of the script a screenshot and the
//                        scene tree, DIR/NNN-name.png and DIR/NNN-name.json
//   --fight FILE         no login, no server: replays the fight script of
//                        the JSON file (a battle call's reply) on the
//                        placeholder cards, from its opening to its end;
//                        headless, the run ends with the fight unless
//                        --frames says otherwise; the cards' art is asked
//                        of --server only, without it they show placeholders
//   --speed S            the replay's speed: 1.0 (default), 0.8, 0.6 or 0.4
//   --open-url URL       the URL another program opens the client with (the
//                        payment application returning): handed to the
//                        channel kit once the client has started
//   --seed N             the game's random draws (nicks, button lights)
//                        follow N: one script shows the same pictures each run
//   --verbose            requests by path and status, download steps (never a secret)
//
// A wrong command line gets one line on standard error and the exit status 2;
// so do input files that are no regular file (a named pipe would keep the
// client waiting) and output paths that cannot be written, found before
// anything opens them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    std::string server;    // "" none
    std::string scheme;    // of the server: "http" or "https"
    std::string serverAddress;  // "host:port" of the server
    std::string dataDir;   // "" the default
    std::string device = "iphone4";
    bool headless = false;
    bool drawEveryFrame = false;
    std::optional<std::uint64_t> frames;
    std::string screenshot;
    std::string script;
    std::string shots;
    std::string fight;     // "" no replay
    float speed = 1.0f;
    std::string openURL;   // "" none
    std::optional<std::uint64_t> seed;
    bool verbose = false;
};

// Parses the command line into `options`. Answers nothing when the client is
// to run, else the exit status: 0 after --help (usage on standard output), 2
// after a wrong command line (one line on standard error).
std::optional<int> parseOptions(int argc, char** argv, Options& options);

// Splits "http://host:port/" into the scheme and "host:port" (the port by
// default 80 or 443). False with *error for anything else: a user name or
// password before the host is refused as such, and never repeated in *error.
bool parseServerURL(const std::string& url, std::string& scheme, std::string& address, std::string* error);

// The longest URL --open-url takes, in bytes.
inline constexpr std::size_t kMaxOpenURL = 2048;

// Whether `url` is a URL as --open-url takes it: a scheme (a letter, then
// letters, digits, "+", "-" or "."), a colon, and at most kMaxOpenURL bytes in
// all of printable ASCII without spaces (other characters come
// percent-encoded). False with *error (one line) otherwise.
bool checkOpenURL(const std::string& url, std::string* error);

// Why `path` cannot be read as an input file ("" when it can): it does not
// exist, is a folder or is no regular file (a named pipe, which would keep the
// client waiting for a writer, a device or a socket), or cannot be read.
// Nothing is opened.
std::string inputFileProblem(const std::string& path);

// Why a file cannot be written at `path` ("" when it can): its folder is
// missing or not writable, or the file is there and not writable or no
// regular file (a named pipe would wait for a reader). Nothing is created.
std::string outputFileProblem(const std::string& path);

}  // namespace app
