/*
 * Checks where the application's data goes: the default root taken from the environment, a root
 * chosen by setDataRoot(), and the caches and documents folders below it. Setting a root creates
 * nothing; asking for one of the folders does. The environment and the data root belong to the
 * whole process, so the fixture saves or resets them around each test.
 */
#include "platform/fs/Folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test gets a scratch folder and leaves the environment and the data root
// as it found them.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs that happen at the same time out of each
        // other's folder.
        scratch_ = fs::temp_directory_path() /
                   ("kwomb-folders-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept as nullopt, apart from an empty one, so that TearDown can
            // unset it again instead of leaving it empty.
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        platform::setDataRoot({});
        fs::remove_all(scratch_);
    }

    fs::path scratch_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST_F(FoldersTest, DefaultRootFollowsTheUsersDataHome) {
    // HOME is set as well, so the checks show that XDG_DATA_HOME wins over it.
    setenv("HOME", (scratch_ / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch_ / "xdg").c_str(), 1);
    EXPECT_EQ(platform::defaultDataRoot(), scratch_ / "xdg" / "kwomb");
    EXPECT_EQ(platform::dataRoot(), scratch_ / "xdg" / "kwomb");

    // A relative XDG_DATA_HOME is not valid and is passed over, as is an empty one.
    for (const char* bad : {"relative/data", ""}) {
        setenv("XDG_DATA_HOME", bad, 1);
        EXPECT_EQ(platform::defaultDataRoot(), scratch_ / "home" / ".local" / "share" / "kwomb") << bad;
    }
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::defaultDataRoot(), scratch_ / "home" / ".local" / "share" / "kwomb");
}

TEST_F(FoldersTest, CachesAndDocumentsAreMadeUnderTheChosenRootOnDemand) {
    const fs::path root = scratch_ / "data";
    platform::setDataRoot(root);
    EXPECT_EQ(platform::dataRoot(), root);
    EXPECT_FALSE(fs::exists(root));

    std::error_code error;
    EXPECT_EQ(platform::cachesFolder(&error), root / "caches");
    EXPECT_FALSE(error);
    EXPECT_TRUE(fs::is_directory(root / "caches"));
    EXPECT_EQ(platform::documentsFolder(&error), root / "documents");
    EXPECT_FALSE(error);
    EXPECT_TRUE(fs::is_directory(root / "documents"));
    // Asking again with the folders in place is fine and keeps their content.
    std::ofstream(root / "caches" / "user.db") << "x";
    EXPECT_EQ(platform::cachesFolder(&error), root / "caches");
    EXPECT_FALSE(error);
    EXPECT_TRUE(fs::exists(root / "caches" / "user.db"));

    // An empty root goes back to the default.
    setenv("XDG_DATA_HOME", (scratch_ / "xdg").c_str(), 1);
    platform::setDataRoot({});
    EXPECT_EQ(platform::dataRoot(), scratch_ / "xdg" / "kwomb");
}

TEST_F(FoldersTest, RelativeRootIsFixedWhenSet) {
    const fs::path before = fs::current_path();
    // The working folder is changed only around setDataRoot(), so the root must have been made
    // absolute at that moment to be right below.
    fs::current_path(scratch_);
    platform::setDataRoot("relative-root");
    fs::current_path(before);
    EXPECT_EQ(platform::dataRoot(), scratch_ / "relative-root");
}

TEST_F(FoldersTest, AFolderThatCannotBeMadeIsReported) {
    // A plain file stands where the root folder should be, so creating "caches" beneath it fails
    // whatever the user's rights are. The path is still returned, and only the error code tells of
    // the failure.
    std::ofstream(scratch_ / "plain-file") << "not a folder";
    platform::setDataRoot(scratch_ / "plain-file");
    std::error_code error;
    EXPECT_EQ(platform::cachesFolder(&error), scratch_ / "plain-file" / "caches");
    EXPECT_TRUE(error);
}
