/*
 * Holds the one shared set of download bounds and clears the temp folder of files no download will
 * continue. The sweep collects paths first and deletes them afterwards, so the folder does not
 * change under its own iterator.
 */
#include "game/foundation/download/DownloadLimits.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "platform/log/Log.h"

DownloadLimits& DownloadLimits::shared() {
    static DownloadLimits limits;
    return limits;
}

std::size_t sweepDownloadTemp(const std::filesystem::path& tempFolder, const DownloadLimits& limits) {
    std::error_code ec;
    if (!std::filesystem::is_directory(tempFolder, ec)) return 0;
    const auto now = std::filesystem::file_time_type::clock::now();
    // The sweep does not tell art from database partials, so the larger cap serves both: with the
    // defaults that is 64 MB, and a 10 MB partial is not removed for its size.
    const std::uint64_t largest = std::max(limits.maxArtBytes, limits.maxDatabaseBytes);
    std::vector<std::filesystem::path> stale;
    for (std::filesystem::directory_iterator it(tempFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::directory_entry& entry = *it;
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        const bool partial = name.size() > 2 && name.compare(name.size() - 2, 2, "__") == 0;
        const auto age = now - entry.last_write_time(ec);
        if (!partial || age > limits.partialLifetime || entry.file_size(ec) > largest) stale.push_back(entry.path());
    }
    std::size_t removed = 0;
    for (const std::filesystem::path& path : stale) {
        if (std::filesystem::remove(path, ec)) ++removed;
    }
    if (removed) platform::log::gameLog.debug("downloads: {} stale files removed from the temp folder", removed);
    return removed;
}
