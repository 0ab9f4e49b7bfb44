#pragma once
// Checks of what reaches the stand-in server from outside, made before the
// input is used: JSON texts (envelopes, control rules, fixture files) and the
// paths of requests that name files.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace devserver {

// Deeper JSON is refused: copying, comparing and printing a value recurse once
// per level, and a request of 100,000 nested arrays would overflow the stack.
constexpr int kMaxJsonDepth = 64;

// The value of a JSON text; nothing when it is not JSON or nests deeper than
// kMaxJsonDepth arrays and objects.
std::optional<nlohmann::json> parseJson(const std::string& text);

// A request path ("/"-separated) as a relative path with "." and empty parts
// dropped; nothing when it is empty, absolute, or holds a NUL byte, a
// backslash or a ".." part.
std::optional<std::string> normalPath(const std::string& relative);

// The file that `relative` (see normalPath) names inside `folder`, or nothing.
// It must be a regular file that, once symbolic links are followed, still lies
// inside the folder. Nothing is opened.
std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& folder, const std::string& relative);

}  // namespace devserver
