/*
 * Checks how platform::Bundle fixes its root folder and turns a name, a type and a folder into a
 * path. A root is made absolute and tidy when it is set, and a lookup answers only for an existing
 * file, otherwise with an empty string. Real files in temporary folders stand behind the lookups.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/bundle/Bundle.h"

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(Bundle, MainPackageStartsAtTheResourcesFolder) {
    EXPECT_EQ(platform::Bundle::main().rootPath(),
              fs::absolute(ZT_RESOURCES_DIR).lexically_normal().string());
}

TEST(Bundle, RootIsKeptAbsoluteWithoutTrailingSlash) {
    TempFolder root;
    platform::Bundle bundle(root.path() + "/sub/../");
    EXPECT_EQ(bundle.rootPath(), root.path());

    // The relative root is set inside the temporary folder and read after leaving it, so a root
    // resolved only on reading would come out wrong.
    fs::path cwd = fs::current_path();
    fs::current_path(root.path());
    bundle.setRootPath("res");
    fs::current_path(cwd);
    EXPECT_EQ(bundle.rootPath(), root.path() + "/res");
}

TEST(Bundle, PathForResourceAnswersExistingFilesOnly) {
    TempFolder root;
    TempFolder elsewhere;
    root.touch("a.png");
    root.touch("sub/b.png");
    root.touch("sub/deeper/c.pvr.ztz");
    fs::create_directories(fs::path(root.path()) / "folder.png");
    elsewhere.touch("d.png");
    platform::Bundle bundle(root.path());

    struct Case {
        const char* name;
        const char* type;
        std::string directory;
        std::string expected;  // empty: not found
    };
    // A type is added after a dot, so "c.pvr" with "ztz" finds c.pvr.ztz, and the name may itself
    // contain a folder.
    const Case cases[] = {
        {"a.png", "", "", root.path() + "/a.png"},
        {"a", "png", "", root.path() + "/a.png"},
        {"b.png", "", "sub", root.path() + "/sub/b.png"},
        {"b", "png", "sub/", root.path() + "/sub/b.png"},
        {"deeper/c.pvr.ztz", "", "sub", root.path() + "/sub/deeper/c.pvr.ztz"},
        {"c.pvr", "ztz", "sub/deeper", root.path() + "/sub/deeper/c.pvr.ztz"},
        {"d.png", "", elsewhere.path(), elsewhere.path() + "/d.png"},  // an absolute folder as it stands
        {"d.png", "", "", ""},
        {"a.png", "", "sub", ""},
        {"a", "", "", ""},
        {"folder.png", "", "", ""},  // folders are not resources
        {"", "", "", ""},
        {"", "", "sub", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bundle.pathForResource(c.name, c.type, c.directory), c.expected)
            << c.name << " / " << c.type << " / " << c.directory;
    }
}

}  // namespace
