#pragma once
// Runs a piece of a test in a child process whose files may not grow past a
// size (RLIMIT_FSIZE): a disk that fills up part-way, without a small file
// system of its own. The child ignores SIGXFSZ, so a write past the limit
// fails with EFBIG as one onto a full disk fails with ENOSPC. The piece runs
// in the child only (a fresh process image of the test at the fork: make any
// thread it needs, such as an HTTP client's, inside it) and answers a text,
// which the parent gets back; "child failed" when the child did not report.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <functional>
#include <string>

inline std::string runWithFileSizeLimit(std::size_t bytes, const std::function<std::string()>& piece) {
    int channel[2];
    if (::pipe(channel) != 0) return "child failed";
    const pid_t child = ::fork();
    if (child < 0) return "child failed";
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string outcome = piece();
        const ssize_t written = ::write(channel[1], outcome.data(), outcome.size());
        ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string outcome;
    char buffer[1024];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        outcome.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return outcome;
}
