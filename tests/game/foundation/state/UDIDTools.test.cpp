#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "game/foundation/state/UDIDTools.h"
#include "platform/fs/Folders.h"
#include "tests/support/TempFolder.h"

namespace {

class UDIDToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = platform::dataRoot();
        platform::setDataRoot(data_.path());
    }
    void TearDown() override { platform::setDataRoot(saved_); }

    TempFolder data_;
    std::filesystem::path saved_;
};

TEST_F(UDIDToolsTest, MadeOnceAndKeptInAnOwnerOnlyFile) {
    EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::nullopt);
    const std::string first = UDIDTools::UDID();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << first;
    EXPECT_EQ(UDIDTools::storePath(), data_.at("device-id"));
    struct stat st {};
    ASSERT_EQ(::stat(UDIDTools::storePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Later calls (and later runs) read the stored value.
    EXPECT_EQ(UDIDTools::UDID(), first);
    EXPECT_NE(UDIDTools::_UDID_iOS7(), first);
}

TEST_F(UDIDToolsTest, StoredBytesReadBackExactly) {
    EXPECT_FALSE(UDIDTools::updateUDIDInKeyChain("X"));  // nothing to update yet
    ASSERT_TRUE(UDIDTools::settUDIDToKeyChain("ab:CD:01"));
    EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::optional<std::string>("ab:CD:01"));
    EXPECT_EQ(std::filesystem::file_size(UDIDTools::storePath()), 8u);  // no terminator
    ASSERT_TRUE(UDIDTools::updateUDIDInKeyChain("new"));
    EXPECT_EQ(UDIDTools::UDID(), "new");
    EXPECT_TRUE(UDIDTools::removeUDIDFromKeyChain());
    EXPECT_TRUE(UDIDTools::removeUDIDFromKeyChain());
    EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::nullopt);
    // An empty file holds no identifier: a new one replaces it.
    std::ofstream(UDIDTools::storePath()).flush();
    EXPECT_EQ(UDIDTools::UDID().size(), 36u);
}

TEST_F(UDIDToolsTest, AStoreThatRefusesStillGivesAnIdentifierForThisRun) {
    // The data root is a file: nothing can be stored under it.
    const std::string blocker = data_.touch("blocker");
    platform::setDataRoot(blocker);
    EXPECT_FALSE(UDIDTools::settUDIDToKeyChain("x"));
    EXPECT_EQ(UDIDTools::UDID().size(), 36u);
    EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::nullopt);
}

}  // namespace
