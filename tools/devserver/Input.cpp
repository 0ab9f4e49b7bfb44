/*
 * Turns outside text into values the server can use, or into nothing when a check fails. JSON goes
 * through a depth-counting pass before a value is built. File names go through normalPath first
 * and are then resolved on disk by resolveInside, which compares the real locations.
 */
#include "tools/devserver/Input.h"

#include <algorithm>
#include <system_error>

namespace devserver {

namespace {

// Reads a JSON text without building it and stops at the first level too deep.
class DepthCheck final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // Objects and arrays share one counter, so 64 mixed levels pass. The 65th returns false, which
    // ends the parse.
    bool start_object(std::size_t) override { return ++depth_ <= kMaxJsonDepth; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override { return ++depth_ <= kMaxJsonDepth; }
    bool end_array() override { return --depth_, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    int depth_ = 0;
};

}  // namespace

std::optional<nlohmann::json> parseJson(const std::string& text) {
    DepthCheck check;
    if (!nlohmann::json::sax_parse(text, &check)) return std::nullopt;
    // With exceptions turned off, a failed parse gives a discarded value instead of throwing.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<std::string> normalPath(const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos ||
        relative.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    std::string normal;
    std::size_t at = 0;
    // The bound is <= so that the empty part after a trailing slash is handled too: "a//./b/"
    // yields "a", "", ".", "b", "" and becomes "a/b".
    while (at <= relative.size()) {
        std::size_t end = relative.find('/', at);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(at, end - at);
        // Refused rather than collapsed, so even "a/../b" gives nothing.
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") normal += (normal.empty() ? "" : "/") + part;
        at = end + 1;
    }
    if (normal.empty()) return std::nullopt;
    return normal;
}

std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& folder, const std::string& relative) {
    const std::optional<std::string> normal = normalPath(relative);
    if (!normal) return std::nullopt;

    // Symbolic links are followed on both sides, so a link inside the folder
    // that points out of it is refused.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::canonical(folder, ec);
    if (ec) return std::nullopt;
    // canonical fails for a path that does not exist, so a missing file ends in the same empty
    // answer.
    const std::filesystem::path file = std::filesystem::canonical(base / *normal, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    // Compares whole path components, not characters: with the base "/srv/data", the file
    // "/srv/data2/x" differs at the second name and is refused.
    const auto [inBase, inFile] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (inBase != base.end() || inFile == file.end()) return std::nullopt;
    return file;
}

}  // namespace devserver
