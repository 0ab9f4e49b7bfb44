#pragma once
// Reading the generator's inputs and writing its outputs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readTextFile(const std::filesystem::path& file);

// Writes `bytes` to `file` (making its folders). A file that already holds
// the same bytes is left alone, so unchanged outputs keep their times; others
// are replaced through a temporary file, so a failed write leaves no damaged
// file. False (and *error) on failure.
bool writeFileIfChanged(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes, std::string* error);

// Puts the text of a failure in *error, when the caller asked for it.
inline void say(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace assetgen
