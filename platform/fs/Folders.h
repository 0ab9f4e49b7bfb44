#pragma once
// The writable folders the phone's platform hands an application: the data
// root of this installation (chosen with --data-dir) and the caches and
// documents folders under it. (The read-only application package is
// platform/bundle/Bundle.h.) Process-wide; set at start-up before anything reads them.

#include <filesystem>
#include <system_error>

namespace platform {

// $XDG_DATA_HOME/kwomb when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/kwomb. Read from the environment at each call.
std::filesystem::path defaultDataRoot();

// The data root; defaultDataRoot() until set. A relative root is made absolute
// when set; an empty one goes back to the default.
std::filesystem::path dataRoot();
void setDataRoot(const std::filesystem::path& root);

// <data root>/caches and <data root>/documents, created (with the root) when
// missing. When creating fails the path is still answered and *error (when
// given) says why; later writes into it fail and report themselves.
std::filesystem::path cachesFolder(std::error_code* error = nullptr);
std::filesystem::path documentsFolder(std::error_code* error = nullptr);

}  // namespace platform
