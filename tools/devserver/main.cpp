// kwomb-devserver: the stand-in server of the tests and the demo run.
//
//   kwomb-devserver [--port N] [--root DIR] [--settings FILE] [--content DIR]... [--quiet]
//                   [--variant NAME]... [--exit-with-parent] [--tls-cert PEM --tls-key PEM]
//                   [--read-timeout-ms N] [--request-timeout-ms N] [--threads N]
//
// --port 0 (the default) picks a free port. The first line on stdout is
// "listening on 127.0.0.1:PORT". --root is the folder with settings.json and
// fixtures/ (default: resources/devserver of the source tree, found upwards
// from the program, or $ZT_DEVSERVER_ROOT); --content adds a folder of
// content files (default <root>/content); --variant turns a fixture variant on
// (see Server.h). SIGINT or SIGTERM stops it, and so
// does the end of the process that started it with --exit-with-parent (tests
// that crash leave no server behind). With a certificate and key it speaks
// https only. The limits on slow clients (see Connection.h): a read waits at
// most --read-timeout-ms (2000) for bytes, a request must arrive whole within
// --request-timeout-ms (5000); --threads sets the number of worker threads (32).

#include "tools/devserver/Server.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <chrono>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string findRoot() {
    if (const char* env = std::getenv("ZT_DEVSERVER_ROOT"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    for (; !dir.empty(); dir = dir.parent_path()) {
        const auto candidate = dir / "resources" / "devserver";
        if (std::filesystem::exists(candidate / "settings.json", ec)) return candidate.string();
        if (dir == dir.parent_path()) break;
    }
    return (std::filesystem::current_path(ec) / "resources" / "devserver").string();
}

int usage() {
    std::cerr << "usage: kwomb-devserver [--port N] [--root DIR] [--settings FILE] [--content DIR]... [--quiet]"
                 " [--variant NAME]... [--exit-with-parent] [--tls-cert PEM --tls-key PEM]"
                 " [--read-timeout-ms N] [--request-timeout-ms N] [--threads N]\n";
    return 2;
}

// A whole decimal number from least to most, or nothing.
std::optional<int> number(const char* text, int least, int most) {
    if (!text) return std::nullopt;
    const char* end = text + std::char_traits<char>::length(text);
    int value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || value < least || value > most) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string root;
    std::string settingsPath;
    std::vector<std::string> content;
    std::vector<std::string> variants;
    bool quiet = false;
    bool watchParent = false;
    std::string tlsCert;
    std::string tlsKey;
    devserver::ConnectionLimits limits;
    const pid_t parent = getppid();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--port") {
            const std::optional<int> v = number(value(), 0, 65535);
            if (!v) return usage();
            port = *v;
        } else if (arg == "--read-timeout-ms" || arg == "--request-timeout-ms") {
            const std::optional<int> v = number(value(), 1, 3600000);
            if (!v) return usage();
            (arg == "--read-timeout-ms" ? limits.readTimeout : limits.requestTimeout) = std::chrono::milliseconds(*v);
        } else if (arg == "--threads") {
            const std::optional<int> v = number(value(), 1, 1024);
            if (!v) return usage();
            limits.threads = *v;
        } else if (arg == "--root") {
            const char* v = value();
            if (!v) return usage();
            root = v;
        } else if (arg == "--settings") {
            const char* v = value();
            if (!v) return usage();
            settingsPath = v;
        } else if (arg == "--content") {
            const char* v = value();
            if (!v) return usage();
            content.emplace_back(v);
        } else if (arg == "--variant") {
            const char* v = value();
            if (!v || !devserver::Server::validVariant(v)) return usage();
            variants.insert(variants.begin(), v);
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--tls-cert") {
            const char* v = value();
            if (!v) return usage();
            tlsCert = v;
        } else if (arg == "--tls-key") {
            const char* v = value();
            if (!v) return usage();
            tlsKey = v;
        } else if (arg == "--exit-with-parent") {
            watchParent = true;
        } else {
            return usage();
        }
    }
    if (tlsCert.empty() != tlsKey.empty()) return usage();
    if (root.empty()) root = findRoot();
    if (settingsPath.empty()) settingsPath = (std::filesystem::path(root) / "settings.json").string();
    if (content.empty()) content.push_back((std::filesystem::path(root) / "content").string());

    std::string error;
    auto settings = devserver::Settings::load(settingsPath, &error);
    if (!settings) {
        std::cerr << "kwomb-devserver: " << error << "\n";
        return 1;
    }

    // Signals are taken by one thread with sigwait, which stops the server
    // from an ordinary thread (stopping is not safe inside a signal handler).
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    devserver::Server server(std::move(*settings), root, content, quiet, tlsCert, tlsKey, limits, variants);
    const int bound = server.bind(port);
    if (bound < 0) {
        std::cerr << "kwomb-devserver: cannot listen on 127.0.0.1:" << port
                  << (tlsCert.empty() ? "" : " (or cannot read the certificate and key)") << "\n";
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << bound << std::endl;

    std::thread stopper([&] {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    std::thread watcher;
    if (watchParent) {
        watcher = std::thread([&] {
            std::unique_lock<std::mutex> lock(doneMutex);
            while (!doneChanged.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; })) {
                if (getppid() != parent) {
                    kill(getpid(), SIGTERM);
                    return;
                }
            }
        });
    }
    const bool ok = server.listen();
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
    }
    doneChanged.notify_all();
    if (watcher.joinable()) watcher.join();
    // listen() also ends when binding breaks: wake the stopper so it can be joined.
    kill(getpid(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}
