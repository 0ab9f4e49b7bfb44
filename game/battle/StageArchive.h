#pragma once
// StageArchive: the zip reader of the stage background archives, on minizip.
//
// An archive comes from the network, so nothing in it is trusted. It is read
// from memory, and every entry is checked before anything is written:
//  - names must stay inside the target folder: relative, "/"-separated parts
//    that are neither empty, "." nor "..", with no backslash and no control
//    byte, at most kMaxNameLength bytes; folders ("x/") are skipped;
//  - links, encrypted entries and methods other than stored and deflate are
//    refused;
//  - the archive, the number of entries, each entry and all of them together
//    are bounded (StageArchiveLimits); an entry's data must have exactly its
//    declared length and CRC.
// One bad entry refuses the whole archive: nothing of it is written. The
// writer then puts each file in place through a temporary file beside it, so
// a file is either whole or absent.
//
// No state; any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StageArchiveLimits {
    // A background is a sheet and one texture of at most 2048 x 2048 pixels
    // in a compressed container; these leave a wide margin.
    std::uint64_t maxArchiveBytes = 24ull * 1024 * 1024;
    std::uint64_t maxEntryBytes = 24ull * 1024 * 1024;
    std::uint64_t maxTotalBytes = 32ull * 1024 * 1024;
    std::size_t maxEntries = 16;
};

struct StageArchiveEntry {
    std::string name;  // relative path inside the target folder
    std::string data;
};

// Whether a stored name may be written under the target folder (see above).
bool isSafeArchiveName(std::string_view name);
inline constexpr std::size_t kMaxNameLength = 255;

// The files of the archive held in `bytes`; nothing (and *error) when the
// archive or any entry is refused.
std::optional<std::vector<StageArchiveEntry>> readStageArchive(std::string_view bytes, std::string* error = nullptr,
                                                              const StageArchiveLimits& limits = {});

// Reads the archive file at `archive` (refused past maxArchiveBytes) and
// writes its files under `folder` (made when missing). False (and *error)
// when it is refused or a file cannot be written; files written before a
// write failure stay.
bool unpackStageArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                        std::string* error = nullptr, const StageArchiveLimits& limits = {});
