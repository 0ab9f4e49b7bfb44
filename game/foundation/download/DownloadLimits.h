#pragma once
// The bounds of the game's downloads (card art, database files), and the
// sweep of the caches' temp folder at start.
//
// Size: a download may not grow past the largest file of its kind with a
// margin (or past the length the server announces, when that is smaller): an
// endless or oversized reply fails at the cap and its partial file is removed,
// so that it never fills the disk. Time: a download that moves fewer than
// minimumRate bytes a second over a window fails (the progress dialog's retry
// alert; a card keeps its placeholder), and keeps its partial file, which the
// next attempt continues with a Range request.
//
// The values are the shared instance's; tests shorten the window.

#include <chrono>
#include <cstdint>
#include <filesystem>

struct DownloadLimits {
    // Card art: the largest picture is a big card of well under 2 MB.
    std::uint64_t maxArtBytes = 8ull * 1024 * 1024;
    // A database file: the game database is a few megabytes.
    std::uint64_t maxDatabaseBytes = 64ull * 1024 * 1024;
    // Slower than this over the whole window counts as no progress.
    std::uint64_t minimumRate = 1024;
    std::chrono::milliseconds rateWindow{30000};
    // A partial file older than this is not continued: the sweep removes it.
    std::chrono::hours partialLifetime{24 * 7};

    static DownloadLimits& shared();
};

// At start, in the caches' temp folder: removes what no download will
// continue: files that are not partial downloads (a whole download before its
// checks, a half-written copy), partial files older than partialLifetime, and
// partial files past the largest cap. Answers how many files went. Partial
// downloads end in "__".
std::size_t sweepDownloadTemp(const std::filesystem::path& tempFolder,
                              const DownloadLimits& limits = DownloadLimits::shared());
