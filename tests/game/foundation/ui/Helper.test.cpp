/*
 * Checks the values Helper derives from a device profile and a window size: device flags, layout
 * positions and content sizes, as well as its titles, time strings and file digests. The two
 * helperFor overloads build a fresh Helper for each check, one from a named profile and one from a
 * made-up screen mode, so no shared helper or running scene is needed. Two tests change
 * process-wide state, the time zone and the bundle root, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/nodes/ZTNode.h"
#include "game/foundation/crypto/Digest.h"
#include "game/foundation/ui/Helper.h"
#include "platform/bundle/Bundle.h"
#include "platform/device/DeviceProfile.h"
#include "tests/support/TempFolder.h"

namespace {

Ref<Helper> helperFor(const char* profileKey, CGSize winSize) {
    const platform::DeviceProfile* profile = platform::findDeviceProfile(profileKey);
    EXPECT_NE(profile, nullptr) << profileKey;
    return ztMake<Helper>(ZT_INIT(initWithWinSize, winSize, *profile));
}

// Edits a copy of the "iphone4" profile, so the looked-up profile stays as it is for other tests.
// Fields not set here keep their "iphone4" values.
Ref<Helper> helperFor(int modeWidth, int modeHeight, const char* systemVersion, CGSize winSize) {
    platform::DeviceProfile profile = *platform::findDeviceProfile("iphone4");
    profile.preferredModeWidth = modeWidth;
    profile.preferredModeHeight = modeHeight;
    profile.systemVersion = systemVersion;
    return ztMake<Helper>(ZT_INIT(initWithWinSize, winSize, profile));
}

TEST(Helper, DeviceFactsFromTheScreenMode) {
    struct Case {
        int w, h;
        const char* version;
        CGSize win;
        bool iPhone, retina, iPhone5, iPad, iPadRetina, is4Inch, iOS7;
        float hFix;
    };
    // The exact-device flags follow the preferred mode, while is4Inch and the height fix follow
    // the window: a 0x0 mode with a 568-point window is 4-inch but not isiPhone5. Version 6.9 and
    // an empty version both count as before iOS 7.
    const Case cases[] = {
        {320, 480, "6.1", {320, 480}, true, false, false, false, false, false, false, 1},
        {640, 960, "7.0", {320, 480}, false, true, false, false, false, false, true, 1},
        {640, 1136, "7.1.2", {320, 568}, false, false, true, false, false, true, true, 45},
        {768, 1024, "6.9", {768, 1024}, false, false, false, true, false, false, false, 1},
        {1536, 2048, "8.0", {768, 1024}, false, false, false, false, true, false, true, 1},
        {0, 0, "7.0", {320, 568}, false, false, false, false, false, true, true, 45},  // no preferred mode
        {1080, 1920, "", {360, 640}, false, false, false, false, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Ref<Helper> h = helperFor(c.w, c.h, c.version, c.win);
        EXPECT_EQ(h->isiPhone(), c.iPhone);
        EXPECT_EQ(h->isiPhoneRetina(), c.retina);
        EXPECT_EQ(h->isiPhone5(), c.iPhone5);
        EXPECT_EQ(h->isiPad(), c.iPad);
        EXPECT_EQ(h->isiPadRetina(), c.iPadRetina);
        EXPECT_EQ(h->is4Inch(), c.is4Inch);
        EXPECT_EQ(h->isIOS7(), c.iOS7);
        EXPECT_EQ(h->winSizeHFix(), c.hFix);
        EXPECT_EQ(h->winSizeWFix(), 0);
        EXPECT_EQ(h->winSizeW(), c.win.width / 2);
        EXPECT_EQ(h->winSizeH(), c.win.height / 2);
        EXPECT_EQ(h->myWinSize(), c.win);
    }
}

// On the tall screen cp pushes a non-zero y 45 points further from the centre, in the direction of
// its sign, and leaves a zero y alone. The extra offsets are added after that: 20 + 45 + 30 = 95,
// but -20 - 45 + 30 = -35.
TEST(Helper, CentreRelativePositions) {
    Ref<Helper> tall = helperFor("iphone5", {320, 568});
    Ref<Helper> regular = helperFor("iphone4", {320, 480});
    const float w = 160;
    struct Case {
        Helper* h;
        CGPoint got;
        CGPoint want;
    };
    const float tallH = 284;
    // The regular screen reports a height fix of 1, yet its positions are not shifted by it: y 100
    // lands on 240 + 100.
    const float regH = 240;
    const Case cases[] = {
        {tall.get(), tall->cp(0, 100), {w, tallH + 145}},
        {tall.get(), tall->cp(0, -100), {w, tallH - 145}},
        {tall.get(), tall->cp(0, 0), {w, tallH}},
        {tall.get(), tall->cp(10, 20, 5, 30), {w + 15, tallH + 95}},
        {tall.get(), tall->cp(10, -20, 5, 30), {w + 15, tallH - 35}},
        {tall.get(), tall->cp(10, 0, 5, 30), {w + 15, tallH + 30}},
        {tall.get(), tall->cpYF(10, 100, 7), {w + 10, tallH + 100}},  // never moved
        {tall.get(), tall->cpYZ(10, 100, true), {10, 145}},  // absolute, corrected
        {tall.get(), tall->cpYZ(10, -100, true), {10, -145}},
        {regular.get(), regular->cp(0, 100), {w, regH + 100}},
        {regular.get(), regular->cp(10, 20, 5, 30), {w + 10, regH + 20}},  // offsets ignored
        {regular.get(), regular->cpYF(-10, -100, 0), {w - 10, regH - 100}},
        {regular.get(), regular->cpYZ(10, 100, false), {10, 100}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].got.x, cases[i].want.x) << "case " << i;
        EXPECT_EQ(cases[i].got.y, cases[i].want.y) << "case " << i;
    }
}

TEST(Helper, ContentSizeHalvedOnlyOnLowResolutionScreens) {
    struct Case {
        int w, h;
        const char* version;
        CGSize want;
    };
    // The window is the same for each row, so only mode and version decide. 768x1024 halves {100,
    // 40} to {50, 20} on 6.1 but keeps it on 7.0.
    const Case cases[] = {
        {320, 480, "6.1", {50, 20}},
        {640, 960, "6.1", {100, 40}},
        {768, 1024, "6.1", {50, 20}},
        {768, 1024, "7.0", {100, 40}},
        {1536, 2048, "6.1", {100, 40}},
    };
    for (const Case& c : cases) {
        Ref<Helper> h = helperFor(c.w, c.h, c.version, {320, 480});
        ZTNode* node = ZTNode::node();
        h->setCS({100, 40}, node);
        EXPECT_EQ(node->contentSize(), c.want) << c.w << "x" << c.h << " " << c.version;
    }
    Ref<Helper> helper = helperFor("iphone4", {320, 480});
    helper->setCS({1, 1}, nullptr);  // no node: nothing happens
    // No frames run in this test, so it drains the autorelease pool itself.
    ZTPoolManager::current().drainAll();
}

TEST(Helper, VipTitlesAndTimes) {
    Ref<Helper> h = helperFor("iphone4", {320, 480});
    EXPECT_EQ(h->getVipTitle(1), "VipTitle1");
    EXPECT_EQ(h->getVipTitle(12), "VipTitle12");
    // Levels outside 1 to 12 fall back to title 0, negative ones included.
    for (int level : {0, 13, -1, 1000}) EXPECT_EQ(h->getVipTitle(level), "VipTitle0") << level;

    const char* oldTZ = std::getenv("TZ");
    // The value is copied because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string saved = oldTZ ? oldTZ : "";
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // 1700000000 is 22:13:20 UTC on 14 November 2023, so the eight hours of Shanghai time also
    // move the date to the 15th. Format 1 gives the time alone; 2 and 0 give date and time.
    EXPECT_EQ(h->timestampToStr(1700000000, 1), "06:13:20");
    EXPECT_EQ(h->timestampToStr(1700000000, 2), "2023-11-15 06:13:20");
    EXPECT_EQ(h->timestampToStr(1700000000, 0), "2023-11-15 06:13:20");
    EXPECT_EQ(h->timestampToStr(0, 1), "08:00:00");
    // An unset TZ differs from an empty one, so it is removed again rather than set to "".
    if (oldTZ) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();

    const long long before = static_cast<long long>(std::time(nullptr));
    const long long now = h->getTimestamp();
    // The clock moves on between the two reads, so the value is held to a range: not before the
    // first read and at most 5 seconds after it.
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
}

TEST(Helper, ResourceDigestOfAPackagedImage) {
    TempFolder package;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before they are hashed. The digest covers the raw bytes, so the content need not be a real
    // image.
    std::ofstream(package.at("icon.png"), std::ios::binary) << "not really a png";
    platform::Bundle& bundle = platform::Bundle::main();
    const std::string savedRoot = bundle.rootPath();
    bundle.setRootPath(package.path());
    Ref<Helper> h = helperFor("iphone4", {320, 480});
    // The name is given without its extension and still finds icon.png. A missing file or an empty
    // name gives an empty digest.
    EXPECT_EQ(h->getMd5HashWithFile("icon"), stringWithMD5("not really a png"));
    EXPECT_EQ(h->getMd5HashWithFile("missing"), "");
    EXPECT_EQ(h->getMd5HashWithFile(""), "");
    // The main bundle is shared by the whole process, and the temporary folder goes away with this
    // test.
    bundle.setRootPath(savedRoot);
}

}  // namespace
