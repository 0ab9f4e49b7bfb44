#pragma once
// Whole files in and out of memory, for the readers and writers of pictures
// and other files that are read or written in one piece.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The whole file into `out`. False, with `out` untouched, when the file cannot
// be opened or read, or when it is longer than `maxBytes` (a file larger than
// anything the caller accepts is refused before it is read). Only a regular
// file is read: a folder, a named pipe, a device or a socket is refused
// without waiting (a named pipe with no writer would keep the caller for ever).
bool readFileBytes(const std::filesystem::path& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out);

// The first bytes of a regular file, at most `maxBytes` of them, into `out`
// (a caller that takes at most N bytes asks for N + 1 to tell a longer file).
// False, with `out` untouched, as readFileBytes.
bool readFileHead(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);

// Replaces the file with `bytes`. False, with the system's reason in *why
// (when given), when it cannot be written; a file written in part is removed,
// so no damaged file is left behind.
bool writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                    std::string* why = nullptr);

}  // namespace platform
