/*
 * Turns the command line into an Options value and refuses bad input before the client starts.
 * parseOptions lets CLI11 read the arguments, then checks what depends on several options or on
 * the file system, and the first problem found ends it through wrong. The helpers open and create
 * nothing: two of them check the form of URLs, the other two ask the file system about a path.
 * Each reports its reason as text, to which the caller adds the option's name where it is missing.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/device/DeviceProfile.h"
#include "platform/image/Screenshot.h"
#include "platform/text/AsciiText.h"

namespace app {

namespace {

// One line for a wrong command line.
int wrong(const std::string& text) {
    // The status is returned from here so that a caller can print and leave in one statement.
    std::fprintf(stderr, "kwomb: %s (see kwomb --help)\n", text.c_str());
    return 2;
}

}  // namespace

// With "HTTP" as the scheme and "host:8080/" after it, scheme becomes "http" and address
// "host:8080"; "https" with a bare "host" gives "host:443". On failure scheme may already have
// been written, while address is set at the very end.
bool parseServerURL(const std::string& url, std::string& scheme, std::string& address, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = std::string("--server must be http://HOST[:PORT] or https://HOST[:PORT]: ") + why;
        return false;
    };
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos) return fail("no scheme");
    // A scheme is the same in any case ("HTTP://" is "http://").
    scheme = platform::asciiLower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return fail("the scheme is neither http nor https");
    std::string rest = url.substr(colon + 3);
    // One closing slash is forgiven. A second one stays in rest and is refused below as a path.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    // The authority ends at the path, the query or the fragment; a name or a
    // password in it is never repeated in the message.
    if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string::npos) {
        return fail("a user name or password (before \"@\") is not taken: the server is a host and a port only");
    }
    if (rest.find_first_of("/?#@") != std::string::npos) return fail("a server is a host and a port, no path");
    std::string host = rest;
    std::string port = scheme == "https" ? "443" : "80";
    // The last colon separates the port. An IPv6 address therefore leaves colons or brackets in
    // the host, or a bad port, and is refused either way.
    if (const std::size_t at = rest.rfind(':'); at != std::string::npos) {
        host = rest.substr(0, at);
        port = rest.substr(at + 1);
        int number = 0;
        // from_chars stops at the first character that is no digit, so the end has to be compared
        // as well: "80x" stops early, an empty port is an error, and "70000" parses but is out of
        // range.
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
        if (ec != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535) {
            return fail("the port is not a number from 1 to 65535");
        }
    }
    // A rest such as ":80" has a valid port but leaves the host empty.
    if (host.empty() || host.size() > 253) return fail("no host");
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.';
        if (!ok) return fail("the host is not a host name or an IPv4 address");
    }
    address = host + ":" + port;
    return true;
}

bool checkOpenURL(const std::string& url, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "--open-url must be a URL: " + why;
        return false;
    };
    // Tested first, so the loops below run over a bounded length.
    if (url.size() > kMaxOpenURL) return fail("longer than " + std::to_string(kMaxOpenURL) + " bytes");
    const std::size_t colon = url.find(':');
    // A colon at the very start would mean an empty scheme.
    if (colon == std::string::npos || colon == 0) return fail("no scheme");
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // Digits and signs count from the second character on: "a1:" passes, "1a:" does not.
        if (!letter && (i == 0 || !other)) return fail("the scheme is not a scheme name");
    }
    for (const char c : url) {
        // Covers bytes above 127 whether char is signed or not: as negative values they fall below
        // the space, as positive ones they lie above "~".
        if (c <= ' ' || c > '~') return fail("a space, a control or a non-ASCII character (percent-encode it)");
    }
    return true;
}

// An empty string means no problem. CLI11 validators use the same convention, so parseOptions can
// use this directly as an option's check.
std::string inputFileProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The overload with an error code does not throw; a path whose status cannot be had fails one
    // of the tests below. Links are followed, so a link to a regular file is accepted.
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return path + " does not exist";
    if (fs::is_directory(status)) return path + " is a folder";
    // A named pipe would keep the client waiting for a writer, a device or a
    // socket has no whole file to read.
    if (!fs::is_regular_file(status)) return path + " is no regular file";
    if (access(path.c_str(), R_OK) != 0) return path + ": " + std::strerror(errno);
    return {};
}

std::string outputFileProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path);
    if (fs::is_directory(file, ec)) return path + " is a folder";
    if (fs::exists(file, ec)) {
        // Writing into a named pipe waits for a reader for ever.
        if (!fs::is_regular_file(file, ec)) return path + " is no regular file";
        // Overwriting an existing file needs write permission on the file itself, so its folder is
        // not looked at.
        if (access(file.c_str(), W_OK) != 0) return path + ": " + std::strerror(errno);
        return {};
    }
    fs::path folder = file.parent_path();
    // A bare name such as "a.png" has no parent path; it would be created in the current folder.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
    // Creating a file in a folder takes both write and search permission there.
    if (access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + folder.string() + ": " + std::strerror(errno);
    return {};
}

std::optional<int> parseOptions(int argc, char** argv, Options& options) {
    CLI::App cli{"kwomb: the game's client"};
    cli.name("kwomb");
    std::vector<std::string> devices;
    // The accepted names come from the profile table, so a new profile needs no change here.
    for (const platform::DeviceProfile& profile : platform::deviceProfiles()) devices.emplace_back(profile.key);
    // Frames and seed are read into plain variables and copied to their optionals after parsing,
    // when it is known whether they were given.
    std::uint64_t frames = 0;

    cli.add_option("--server", options.server,
                   "the one server of every game, content and account host, http://HOST[:PORT]; without it "
                   "the hosts of the build settings, and a --fight replay downloads nothing")
        ->type_name("URL");
    cli.add_option("--data-dir", options.dataDir, "data root: caches, documents, reminders")
        ->type_name("DIR");
    cli.add_option("--device", options.device, "device profile (screen size and scale)")
        ->check(CLI::IsMember(devices))
        ->capture_default_str();
    cli.add_flag("--headless", options.headless, "no window: EGL with no display and a virtual clock");
    cli.add_flag("--draw-every-frame", options.drawEveryFrame,
                 "headless: draw every frame, not only the screenshots (the same pictures)");
    auto* framesOption =
        cli.add_option("--frames", frames, "stop after N frames and N marks (headless: 600, or the script's length)")
            ->check(CLI::Range(std::uint64_t(1), std::uint64_t(1) << 40));
    cli.add_option("--screenshot", options.screenshot, "the last frame as a .png or .jpg file")->type_name("FILE");
    // An input file is a regular file, checked before anything opens it.
    const CLI::Validator readable(
        [](const std::string& path) { return inputFileProblem(path); }, "FILE", "a regular file");
    cli.add_option("--script", options.script, "taps, drags, text, waits and marks on the frame clock")
        ->check(readable);
    cli.add_option("--shots", options.shots, "a screenshot and the scene tree at each mark of the script, in DIR")
        ->type_name("DIR");
    cli.add_option("--fight", options.fight, "replay the fight script of the JSON file, without a server")
        ->check(readable);
    // Kept as text because the check compares spellings: "0.8" is accepted, "0.80" and "1" are
    // not.
    std::string speed = "1.0";
    auto* speedOption = cli.add_option("--speed", speed, "the replay's speed: 1.0, 0.8, 0.6 or 0.4")
                            ->check(CLI::IsMember({"1.0", "0.8", "0.6", "0.4"}));
    auto* openURLOption =
        cli.add_option("--open-url", options.openURL,
                       "a URL another program opens the client with (the payment application returning)")
            ->type_name("URL");
    std::uint64_t seed = 0;
    auto* seedOption =
        cli.add_option("--seed", seed, "the game's random draws follow N (the same pictures on every run)");
    cli.add_flag("--verbose,-v", options.verbose, "requests by path and status, and download steps");

    try {
        // Help and errors both arrive as exceptions. CallForHelp derives from ParseError, so it
        // has to be caught first, or --help would end with status 2.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        // CLI11's messages may span lines; one line is enough here.
        std::string text = e.what();
        for (char& c : text) {
            if (c == '\n') c = ' ';
        }
        return wrong(text);
    }
    if (framesOption->count()) options.frames = frames;
    // The count tells a seed of 0 from no seed at all.
    if (seedOption->count()) options.seed = seed;
    // The test is whether the option was given, not its value, so even "--speed 1.0" needs a
    // replay.
    if (speedOption->count() && options.fight.empty()) return wrong("--speed needs --fight");
    // The check above has left four possible spellings; the last branch stands for "1.0", which is
    // also the default.
    options.speed = speed == "0.8" ? 0.8f : speed == "0.6" ? 0.6f : speed == "0.4" ? 0.4f : 1.0f;

    std::string error;
    // An empty --server counts as none. When a check from here on fails, options is already partly
    // filled, so the caller must not use it after an exit status.
    if (!options.server.empty() && !parseServerURL(options.server, options.scheme, options.serverAddress, &error)) {
        return wrong(error);
    }
    if (!options.screenshot.empty()) {
        // The name is judged before the disk is asked, so a wrong extension is reported even if
        // the folder is missing too.
        if (platform::screenshotFormat(options.screenshot) == platform::ScreenshotFormat::None) {
            return wrong("--screenshot " + options.screenshot + ": the name must end in .png, .jpg or .jpeg");
        }
        if (const std::string problem = outputFileProblem(options.screenshot); !problem.empty()) {
            return wrong("--screenshot cannot be written: " + problem);
        }
    }
    // Goes by the count and not by the text, so an empty URL given on purpose is refused for
    // having no scheme.
    if (openURLOption->count() && !checkOpenURL(options.openURL, &error)) return wrong(error);
    if (!options.shots.empty() && options.script.empty()) return wrong("--shots needs a --script with marks");
    return std::nullopt;
}

}  // namespace app
