/*
 * Checks the fixed table of device profiles, the lookup by key and the process-wide current
 * profile. The fixture restores that profile after each test, so a test may switch devices without
 * changing what the next one starts from.
 */
#include "platform/device/DeviceProfile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using platform::DeviceIdiom;
using platform::DeviceProfile;

namespace {

// Puts back the process-wide profile each test found.
class DeviceProfileTest : public ::testing::Test {
protected:
    void TearDown() override { platform::setCurrentDeviceProfile(saved_); }
    // Bound when the fixture is constructed, before the test body runs. The reference keeps naming
    // the old profile after a switch because the current profile is an entry of the table, not a
    // copy that gets overwritten.
    const DeviceProfile& saved_ = platform::currentDeviceProfile();
};

}  // namespace

TEST_F(DeviceProfileTest, TableHoldsTheScreensTheEngineTellsApart) {
    struct Expected {
        const char* key;
        DeviceIdiom idiom;
        int w, h;
        float scale;
        float pw, ph;
    } expected[] = {
        {"iphone4", DeviceIdiom::Phone, 640, 960, 2, 320, 480},
        {"iphone5", DeviceIdiom::Phone, 640, 1136, 2, 320, 568},
        {"iphone3gs", DeviceIdiom::Phone, 320, 480, 1, 320, 480},
        {"ipad", DeviceIdiom::Tablet, 768, 1024, 1, 768, 1024},
        {"ipad-retina", DeviceIdiom::Tablet, 1536, 2048, 2, 768, 1024},
    };
    // Points are pixels divided by the scale: 1136 / 2 = 568 for iphone5.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.key);
        const DeviceProfile* p = platform::findDeviceProfile(e.key);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p->key), e.key);
        EXPECT_EQ(p->idiom, e.idiom);
        EXPECT_EQ(p->pixelWidth, e.w);
        EXPECT_EQ(p->pixelHeight, e.h);
        EXPECT_EQ(p->scale, e.scale);
        EXPECT_EQ(p->pointWidth, e.pw);
        EXPECT_EQ(p->pointHeight, e.ph);
        // The preferred mode is the whole screen in pixels.
        EXPECT_EQ(p->preferredModeWidth, e.w);
        EXPECT_EQ(p->preferredModeHeight, e.h);
        EXPECT_EQ(std::string(p->model), e.idiom == DeviceIdiom::Tablet ? "iPad" : "iPhone");
        ASSERT_NE(p->systemVersion, nullptr);
        EXPECT_NE(std::string(p->systemVersion).find('.'), std::string::npos);
    }
    // Compares the number of different keys with the rows above, so a profile with a new key also
    // needs a row here.
    std::set<std::string> keys;
    for (const DeviceProfile& p : platform::deviceProfiles()) keys.insert(p.key);
    EXPECT_EQ(keys.size(), std::size(expected));
}

TEST_F(DeviceProfileTest, UnknownKeysFindNothing) {
    // Keys match exactly: a prefix, other letter case or a trailing space finds nothing.
    for (const char* key : {"", "iphone", "IPHONE4", "iphone4 ", "ipadhd", "android"})
        EXPECT_EQ(platform::findDeviceProfile(key), nullptr) << '"' << key << '"';
}

TEST_F(DeviceProfileTest, CurrentProfileDefaultsToTheRetinaPhoneAndIsSetByKey) {
    EXPECT_EQ(std::string(platform::currentDeviceProfile().key), "iphone4");

    EXPECT_TRUE(platform::setCurrentDeviceProfile("ipad"));
    EXPECT_EQ(std::string(platform::currentDeviceProfile().key), "ipad");
    EXPECT_FALSE(platform::setCurrentDeviceProfile("nokia"));
    EXPECT_EQ(std::string(platform::currentDeviceProfile().key), "ipad");  // unchanged

    platform::setCurrentDeviceProfile(*platform::findDeviceProfile("iphone5"));
    // Compares addresses: setting by value of an entry still ends at the table's own one.
    EXPECT_EQ(&platform::currentDeviceProfile(), platform::findDeviceProfile("iphone5"));
}
