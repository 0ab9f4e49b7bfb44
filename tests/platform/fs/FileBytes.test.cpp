// Whole-file reads: a regular file is read exactly (or its first bytes), and
// anything else is refused without waiting, a named pipe with no writer among
// them.

#include "platform/fs/FileBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

std::vector<std::uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(FileBytes, ARegularFileIsReadExactlyAndWithinItsBound) {
    TempFolder folder;
    const std::string file = folder.at("file");
    writeBytes(file, std::string("ab\0cd", 5));
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(platform::readFileBytes(file, 5, out));
    EXPECT_EQ(out, textBytes(std::string("ab\0cd", 5)));

    out = textBytes("kept");
    EXPECT_FALSE(platform::readFileBytes(file, 4, out)) << "longer than the bound";
    EXPECT_EQ(out, textBytes("kept"));

    ASSERT_TRUE(platform::readFileHead(file, 3, out));
    EXPECT_EQ(out, textBytes(std::string("ab\0", 3)));
    ASSERT_TRUE(platform::readFileHead(file, 100, out));
    EXPECT_EQ(out.size(), 5u);

    writeBytes(file, "");
    ASSERT_TRUE(platform::readFileBytes(file, 0, out));
    EXPECT_TRUE(out.empty());
}

// A folder, a named pipe that no one writes to, a device and a missing file
// are refused at once; `out` keeps what it held.
TEST(FileBytes, AnythingButARegularFileIsRefusedWithoutWaiting) {
    TempFolder folder;
    const std::string pipe = folder.at("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(folder.at("folder"));
    for (const std::string& path : {pipe, folder.at("folder"), std::string("/dev/zero"), folder.at("missing")}) {
        SCOPED_TRACE(path);
        std::vector<std::uint8_t> out = textBytes("kept");
        EXPECT_FALSE(platform::readFileBytes(path, 1 << 20, out));
        EXPECT_FALSE(platform::readFileHead(path, 1 << 20, out));
        EXPECT_EQ(out, textBytes("kept"));
    }
}

}  // namespace
