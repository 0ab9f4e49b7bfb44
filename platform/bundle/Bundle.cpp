/*
 * Finds resource files under a root folder. The root passes through absoluteFolder once, when it
 * is set, so later changes of the working folder don't move it. Each lookup then builds a path
 * from root, directory and file name, and asks the disk whether a regular file is there; nothing
 * is cached.
 */
#include "platform/bundle/Bundle.h"

#include <filesystem>
#include <system_error>

#ifndef ZT_RESOURCES_DIR
#define ZT_RESOURCES_DIR "resources"
#endif

namespace platform {

namespace {

// Joins two path pieces with exactly one slash between them.
std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    std::string head = a;
    while (head.size() > 1 && head.back() == '/') head.pop_back();
    std::size_t skip = 0;
    while (skip < b.size() && b[skip] == '/') ++skip;
    // A head of "/" already ends in the slash: "/" and "a" give "/a", where the general case would
    // give "//a".
    if (head == "/") return head + b.substr(skip);
    return head + "/" + b.substr(skip);
}

std::string absoluteFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    // If the working folder can't be determined, the path stays as given, possibly relative.
    return ec ? path : abs.lexically_normal().string();
}

}  // namespace

Bundle& Bundle::main() {
    static Bundle bundle(ZT_RESOURCES_DIR);
    return bundle;
}

Bundle::Bundle(std::string rootPath) { setRootPath(rootPath); }

void Bundle::setRootPath(const std::string& rootPath) {
    rootPath_ = absoluteFolder(rootPath);
    // lexically_normal keeps a trailing slash for "dir/"; the root is kept without one.
    while (rootPath_.size() > 1 && rootPath_.back() == '/') rootPath_.pop_back();
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& directory) const {
    if (name.empty()) return {};
    std::string file = type.empty() ? name : name + "." + type;
    std::string folder = (!directory.empty() && directory.front() == '/') ? directory : join(rootPath_, directory);
    std::string path = join(folder, file);
    std::error_code ec;
    // With the error code, a failed status query counts as no file instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    return path;
}

}  // namespace platform
