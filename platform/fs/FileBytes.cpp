#include "platform/fs/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

// A descriptor of the regular file at `path`, or -1. Anything else (a folder,
// a named pipe, a device, a socket) is refused before it is opened, and the
// open itself never waits: a named pipe put in the file's place meanwhile
// opens at once without a writer and is refused by its status.
int openRegularFile(const std::filesystem::path& path, struct stat& status) {
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Up to `count` bytes from `fd` into `into`; how many, or -1 on a read error.
ssize_t readUpTo(int fd, std::uint8_t* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, into + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// At most `maxBytes` of a regular file into `out`; with `whole`, nothing of
// a longer file, and nothing of one that ended before its length.
bool readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, bool whole,
                     std::vector<std::uint8_t>& out) {
    struct stat status {};
    const int fd = openRegularFile(path, status);
    if (fd < 0) return false;
    const std::uint64_t size = status.st_size > 0 ? std::uint64_t(status.st_size) : 0;
    if (whole && size > maxBytes) {
        ::close(fd);
        return false;
    }
    // No more room than the file holds: a large bound costs nothing.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(size, maxBytes)));
    const ssize_t n = readUpTo(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (n < 0 || (whole && std::size_t(n) != bytes.size())) return false;
    bytes.resize(static_cast<std::size_t>(n));
    out = std::move(bytes);
    return true;
}

}  // namespace

bool readFileBytes(const std::filesystem::path& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out) {
    return readRegularFile(path, maxBytes, true, out);
}

bool readFileHead(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
    return readRegularFile(path, maxBytes, false, out);
}

bool writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* why) {
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (file) file.close();
    if (file) return true;
    // The stream keeps no reason of its own; the system's is still in errno.
    if (why) *why = errno ? std::strerror(errno) : "write error";
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

}  // namespace platform
