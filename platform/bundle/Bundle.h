#pragma once
// The application package: a root folder that holds the game's resources. It
// stands in for the phone's main package; the engine's file lookup asks it for
// the full path of a resource by name, type and sub-folder.
//
// The main package's root is ZT_RESOURCES_DIR (the built resources folder)
// until start-up (or a test) sets another one. Main thread only.

#include <string>

namespace platform {

class Bundle {
public:
    // The process's package.
    static Bundle& main();

    explicit Bundle(std::string rootPath);

    // Absolute path of the package's root folder.
    const std::string& rootPath() const { return rootPath_; }
    // A relative root is taken from the current working folder.
    void setRootPath(const std::string& rootPath);

    // Full path of the resource, or an empty string when there is no such file.
    // The file is `name`, or `name.type` when a type is given, inside `directory`:
    // an absolute directory is used as it stands, a relative one (empty for the
    // root) is a sub-folder of the package. Only existing regular files (or links
    // to them) are answered; an empty name answers nothing.
    std::string pathForResource(const std::string& name, const std::string& type,
                                const std::string& directory) const;

private:
    std::string rootPath_;
};

}  // namespace platform
