/*
 * Checks the device identifier that UDIDTools makes once, stores in a file under the data root and
 * returns from then on. Each test points the data root at a temporary folder of its own, so it
 * starts with nothing stored. The tests follow the identifier through its first creation, the raw
 * store calls, replacement of a stored value of the wrong form, and a store that cannot be
 * written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "game/foundation/state/UDIDTools.h"
#include "platform/fs/Folders.h"
#include "platform/log/Log.h"
#include "tests/support/TempFolder.h"

namespace {

class UDIDToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data root is shared by the whole process, so it is saved first and restored in
        // TearDown, which runs before the temporary folder is destroyed.
        saved_ = platform::dataRoot();
        platform::setDataRoot(data_.path());
    }
    void TearDown() override { platform::setDataRoot(saved_); }

    TempFolder data_;
    std::filesystem::path saved_;
};

TEST_F(UDIDToolsTest, MadeOnceAndKeptInAnOwnerOnlyFile) {
    // Reading the store must not create an identifier; only UDID() does that.
    EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::nullopt);
    const std::string first = UDIDTools::UDID();
    // The form is an upper-case version 4 UUID: the third group starts with 4 and the fourth with
    // 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << first;
    EXPECT_EQ(UDIDTools::storePath(), data_.at("device-id"));
    struct stat st {};
    ASSERT_EQ(::stat(UDIDTools::storePath().c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Later calls (and later runs) read the stored value.
    EXPECT_EQ(UDIDTools::UDID(), first);
    // This call makes a new identifier each time and does not look at the stored one.
    EXPECT_NE(UDIDTools::_UDID_iOS7(), first);
}

TEST_F(UDIDToolsTest, StoredBytesReadBackExactly) {
    EXPECT_FALSE(UDIDTools::updateUDIDInKeyChain("X"));  // nothing to update yet
    ASSERT_TRUE(UDIDTools::settUDIDToKeyChain("ab:CD:01"));
    // The store calls take and return bytes of any form; the form is judged only when UDID() reads
    // them.
    EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::optional<std::string>("ab:CD:01"));
    EXPECT_EQ(std::filesystem::file_size(UDIDTools::storePath()), 8u);  // no terminator
    ASSERT_TRUE(UDIDTools::updateUDIDInKeyChain("0F1E2D3C-4B5A-4978-8A6B-5C4D3E2F1A0B"));
    EXPECT_EQ(UDIDTools::UDID(), "0F1E2D3C-4B5A-4978-8A6B-5C4D3E2F1A0B");
    EXPECT_TRUE(UDIDTools::removeUDIDFromKeyChain());
    // Removing what is already gone counts as success.
    EXPECT_TRUE(UDIDTools::removeUDIDFromKeyChain());
    EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::nullopt);
    // An empty file holds no identifier: a new one replaces it.
    std::ofstream(UDIDTools::storePath()).flush();
    // 32 hex digits and 4 hyphens make 36 characters.
    EXPECT_EQ(UDIDTools::UDID().size(), 36u);
}

// A stored identifier of any form but the one the client writes is made
// again and stored in its place; one of that form is kept as it is.
TEST_F(UDIDToolsTest, AStoredIdentifierOfAnotherFormIsMadeAgain) {
    const std::string good = "0F1E2D3C-4B5A-4978-8A6B-5C4D3E2F1A0B";
    // Overwrites bytes of a copy from the given place and keeps the length, so only the form
    // changes. For example, with(8, "D-") moves the first hyphen from place 8 to place 9, and
    // places 14 and 19 hold the version and variant digits.
    const auto with = [&](std::size_t at, std::string bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
    struct Case {
        const char* name;
        std::string stored;
        bool kept;
    };
    const Case cases[] = {
        {"the form the client writes", good, true},
        {"another draw of it", "ABCDEF01-2345-4678-9ABC-DEF012345678", true},
        {"in quotes", "\"" + good + "\"", false},
        {"a quote in its place", with(35, "\""), false},
        {"a NUL", with(3, std::string(1, '\0')), false},
        {"a NUL after it", good + std::string(1, '\0'), false},
        {"a 0xFF byte", with(0, "\xff"), false},
        {"lower case", "0f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a0b", false},
        {"a line end after it", good + "\n", false},
        {"a space before it", " " + good, false},
        {"no hyphens", "0F1E2D3C4B5A49788A6B5C4D3E2F1A0B", false},
        {"a hyphen moved", with(8, "D-"), false},
        {"version 1", with(14, "1"), false},
        {"variant C", with(19, "C"), false},
        {"a network address", "00:1A:2B:3C:4D:5E", false},
        {"5,000 bytes", std::string(5000, 'A'), false},
        {"9,000 bytes", std::string(9000, 'A'), false},
        {"itself 250 times", [&] {
             // 250 * 36 = 9000 bytes made of valid identifiers, so finding a match somewhere in
             // the file is not enough: the whole content must have the form.
             std::string many;
             for (int i = 0; i < 250; ++i) many += good;
             return many;
         }(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UDIDTools::isWellFormed(c.stored), c.kept);
        writeBytes(UDIDTools::storePath(), c.stored);
        // Makes sure that the odd bytes, the NULs included, really reached the file before the
        // result is judged.
        ASSERT_EQ(std::filesystem::file_size(UDIDTools::storePath()), c.stored.size());
        const std::string udid = UDIDTools::UDID();
        if (c.kept) {
            EXPECT_EQ(udid, c.stored);
            continue;
        }
        EXPECT_TRUE(UDIDTools::isWellFormed(udid)) << udid;
        EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::optional<std::string>(udid)) << "stored in its place";
        EXPECT_EQ(UDIDTools::UDID(), udid) << "and kept from then on";
    }
    // What the client makes is of its own form.
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(UDIDTools::isWellFormed(UDIDTools::_UDID_iOS7()));
    // The stored bytes read back as they are, up to a bound no identifier comes near.
    writeBytes(UDIDTools::storePath(), std::string(UDIDTools::kMaxStoredBytes, 'x'));
    EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::optional<std::string>(std::string(UDIDTools::kMaxStoredBytes, 'x')));
    writeBytes(UDIDTools::storePath(), std::string(UDIDTools::kMaxStoredBytes + 1, 'x'));
    // The bound is inclusive: exactly kMaxStoredBytes are read back, and one byte more counts as
    // nothing stored.
    EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::nullopt);
}

TEST_F(UDIDToolsTest, AStoreThatRefusesStillGivesAnIdentifierForThisRunAndTheLogSaysSoOnce) {
    // The data root is a file: nothing can be stored under it. The store's
    // place holds a folder: the identifier cannot be put there.
    const std::string blocker = data_.touch("blocker");
    const std::filesystem::path withFolder = data_.at("root");
    std::filesystem::create_directories(withFolder / "device-id");
    for (const std::filesystem::path& root : {std::filesystem::path(blocker), withFolder}) {
        SCOPED_TRACE(root.string());
        platform::setDataRoot(root);
        // The note that the refusal was logged outlasts a change of data root, so without this the
        // second root would log nothing.
        UDIDTools::forgetStoreRefusalSaid();
        // A direct store call does not use up the one log line, since the capture that starts
        // after it still expects one from UDID().
        EXPECT_FALSE(UDIDTools::settUDIDToKeyChain("x"));
        platform::log::Capture capture(platform::log::Level::Warn);
        const std::string first = UDIDTools::UDID();
        const std::string second = UDIDTools::UDID();
        EXPECT_TRUE(UDIDTools::isWellFormed(first));
        EXPECT_TRUE(UDIDTools::isWellFormed(second));
        // With no store to read from, each call makes a new identifier, so the value is not stable
        // even within one run.
        EXPECT_NE(first, second) << "nothing was stored";
        EXPECT_EQ(UDIDTools::getUDIDFromKeyChain(), std::nullopt);
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u) << "once a run";
        EXPECT_NE(lines[0].text.find(UDIDTools::storePath() + ": the device identifier cannot be stored ("),
                  std::string::npos)
            << lines[0].text;
        EXPECT_EQ(lines[0].text.find(first), std::string::npos) << "the identifier is not logged";
    }
    EXPECT_TRUE(std::filesystem::is_directory(withFolder / "device-id")) << "the folder is left alone";
}

}  // namespace
