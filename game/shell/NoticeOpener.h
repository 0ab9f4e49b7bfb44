#pragma once
// Opens a link of the notice outside the game, with the desktop's opener
// ("xdg-open <url>"): the browser for http and https, the mail program for
// mailto. Other links are refused (noticeLinkMayOpen).
//
// The opener is started without a shell, its argument list given as it is:
// whatever a link holds (";", "$(...)", quotes, spaces) reaches it as one
// argument and is never read as a command. It runs on its own; the game does
// not wait for it.

#include <functional>
#include <string>
#include <vector>

class NoticeOpener {
public:
    // Starts a program with the argument list (argv[0] is the program, looked
    // up on PATH); answers whether it started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // Refused links answer false and start nothing; else the launcher's answer.
    static bool open(const std::string& url);
    // The launcher open uses (tests); null goes back to spawnDetached.
    static void setLauncher(Launcher launcher);

    // Starts the program with posix_spawnp (no shell) and reaps it in the
    // background. False when the list is empty or the program cannot be started.
    static bool spawnDetached(const std::vector<std::string>& argv);
};
