/*
 * Reads whole files as raw bytes and replaces an output only when its bytes differ. A write runs
 * in a fixed order: compare with the old content, make the folder, fill a ".part" file beside the
 * target, rename that over the target.
 */
#include "tools/assetgen/GeneratorFiles.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace assetgen {

std::optional<std::string> readTextFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

bool writeFileIfChanged(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes, std::string* error) {
    const auto say = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    const std::optional<std::string> old = readTextFile(file);
    if (old && *old == std::string(bytes.begin(), bytes.end())) return true;
    std::error_code ec;
    // A failure here shows up below, when the temporary file cannot be opened and written.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return say(temporary.string() + ": cannot write");
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // The message is built first, because remove() overwrites `ec` with its own result.
        const std::string why = file.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return say(why);
    }
    return true;
}

}  // namespace assetgen
