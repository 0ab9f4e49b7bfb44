#pragma once
// Whole files in and out of memory, for the readers and writers of pictures
// and other files that are read or written in one piece.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The whole file into `out`. False, with `out` untouched, when the file cannot
// be opened or read, or when it is longer than `maxBytes` (a file larger than
// anything the caller accepts is refused before it is read).
bool readFileBytes(const std::filesystem::path& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out);

// Replaces the file with `bytes`. False, with the system's reason in *why
// (when given), when it cannot be written; a file written in part is removed,
// so no damaged file is left behind.
bool writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                    std::string* why = nullptr);

}  // namespace platform
