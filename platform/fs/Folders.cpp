#include "platform/fs/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace platform {

namespace {

std::optional<std::filesystem::path> gDataRoot;

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // No HOME (a service, a bare environment): ask the user database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

std::filesystem::path subfolder(const char* name, std::error_code* error) {
    std::filesystem::path folder = dataRoot() / name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (error) *error = ec;
    return folder;
}

}  // namespace

std::filesystem::path defaultDataRoot() {
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "kwomb";
    }
    return homeFolder() / ".local" / "share" / "kwomb";
}

std::filesystem::path dataRoot() { return gDataRoot ? *gDataRoot : defaultDataRoot(); }

void setDataRoot(const std::filesystem::path& root) {
    if (root.empty()) {
        gDataRoot.reset();
        return;
    }
    // Fixed now, so that a later change of the working folder does not move it.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    gDataRoot = ec ? root : absolute;
}

std::filesystem::path cachesFolder(std::error_code* error) { return subfolder("caches", error); }

std::filesystem::path documentsFolder(std::error_code* error) { return subfolder("documents", error); }

}  // namespace platform
