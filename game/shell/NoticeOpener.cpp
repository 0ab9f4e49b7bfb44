/*
 * Checks a link's kind, then passes the opener's argument list to the installed launcher or, when
 * none is set, to spawnDetached, which starts the process and leaves a detached thread to collect
 * its exit.
 */
#include "game/shell/NoticeOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "game/shell/NoticePage.h"
#include "platform/log/Log.h"

extern char** environ;

using platform::log::gameLog;

namespace {

NoticeOpener::Launcher& launcher() {
    static NoticeOpener::Launcher installed;
    return installed;
}

}  // namespace

bool NoticeOpener::open(const std::string& url) {
    if (!noticeLinkMayOpen(url)) {
        gameLog.info("notice: a link of another kind is not opened");
        return false;
    }
    const std::vector<std::string> argv{"xdg-open", url};
    return launcher() ? launcher()(argv) : spawnDetached(argv);
}

void NoticeOpener::setLauncher(Launcher replacement) { launcher() = std::move(replacement); }

bool NoticeOpener::spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings of argv, which outlive the spawn call; the null pushed after
    // them ends the list for the C interface.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, so the result itself is
    // tested.
    const int error = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (error != 0) {
        gameLog.warn("notice: cannot start {}: error {}", argv.front(), error);
        return false;
    }
    // The opener hands the link to the browser and ends; its exit is collected
    // here so that no finished child lingers.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt waitpid before the child ends, so EINTR alone tries again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
