#include "platform/fs/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace platform {

bool readFileBytes(const std::filesystem::path& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff size = file.tellg();
    if (size < 0 || std::uint64_t(size) > maxBytes) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    out = std::move(bytes);
    return true;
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
