/*
 * These tests pin down how ZTConfiguration derives its answers from three sources: plain strings,
 * the current device profile with the content scale factor, and the GL driver. The string tests
 * call static functions and need no setup. The device tests change process-wide state, so each
 * opens with a scope object that restores it on exit. The driver test takes the GL context away
 * and gives it back, to separate values that are read once and kept from a query made too early.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/support/ZTConfiguration.h"
#include "platform/device/DeviceProfile.h"
#include "tests/support/HeadlessGL.h"

namespace {

// Puts the device profile and the content scale factor back when the test ends.
class DeviceScope {
public:
    // Declare it before changing anything, since the constructor records what is current at that
    // moment. The profile is held by address, not copied, so the object it refers to must outlive
    // the scope.
    DeviceScope() : profile_(&platform::currentDeviceProfile()), scale_(ztContentScaleFactor()) {}
    ~DeviceScope() {
        platform::setCurrentDeviceProfile(*profile_);
        ztSetContentScaleFactor(scale_);
    }

private:
    const platform::DeviceProfile* profile_;
    float scale_;
};

// Returns a copy, so a test can alter fields without touching the table of known profiles. An
// unknown key fails the test but doesn't stop it: the first profile in the table stands in,
// because a function returning a value can't use a fatal assertion.
platform::DeviceProfile profileLike(const char* key) {
    const platform::DeviceProfile* known = platform::findDeviceProfile(key);
    EXPECT_NE(known, nullptr) << key;
    return known ? *known : platform::deviceProfiles().front();
}

// Each call makes a new instance, so driver values already read by another test's configuration
// can't affect the result.
Ref<ZTConfiguration> freshConfiguration() {
    return ztMake<ZTConfiguration>(ZT_INIT(init));
}

TEST(Configuration, ExtensionsMatchWholeWordsOnly) {
    // The third-from-last word carries a _v2 suffix on purpose: a plain substring search would
    // find GL_EXT_discard_framebuffer inside it and wrongly report it as present.
    const std::string extensions =
        "GL_OES_rgb8_rgba8 GL_EXT_discard_framebuffer_v2 GL_APPLE_vertex_array_object GL_EXT_blend_minmax";
    struct Case {
        const char* name;
        bool present;
    };
    const Case cases[] = {
        {"GL_OES_rgb8_rgba8", true},          // first word
        {"GL_EXT_blend_minmax", true},        // last word
        {"GL_APPLE_vertex_array_object", true},
        {"GL_EXT_discard_framebuffer", false},  // only the start of a longer name
        {"GL_APPLE_vertex_array", false},
        {"EXT_blend_minmax", false},          // only the end of a name
        {"GL_OES_rgb8_rgba8 GL_EXT", false},  // spans two words
    };
    for (const Case& c : cases) EXPECT_EQ(ZTConfiguration::checkExtension(extensions, c.name), c.present) << c.name;
    EXPECT_FALSE(ZTConfiguration::checkExtension("", "GL_EXT_blend_minmax"));
}

TEST(Configuration, SystemVersionIsPackedOneComponentPerByte) {
    struct Case {
        const char* version;
        std::uint32_t packed;
    };
    // The first component lands in the top byte, so "6.1.3" gives 0x06010300. For "1.300", 300 <<
    // 16 is 0x012C0000, and adding 0x01000000 gives 0x022C0000, which reads as major version 2.
    const Case cases[] = {
        {"6.1.3", (6u << 24) + (1u << 16) + (3u << 8)},
        {"7.0", 7u << 24},
        {"abc", 0},
        {"", 0},
        {"1.300", (1u << 24) + (300u << 16)},  // added, not masked: 300 carries into the major byte
        {"1.2.3.4.5", 0x01020304u},             // a fifth component adds nothing
        {"5.x.2", (5u << 24) + (2u << 8)},      // a component that is no number counts 0
        {"8b.1", (8u << 24) + (1u << 16)},      // leading digits are read
    };
    for (const Case& c : cases) EXPECT_EQ(ZTConfiguration::packSystemVersion(c.version), c.packed) << c.version;
}

TEST(Configuration, OSVersionComesFromTheDeviceProfile) {
    DeviceScope scope;
    platform::DeviceProfile device = profileLike("iphone4");
    device.systemVersion = "7.0.4";
    platform::setCurrentDeviceProfile(device);
    Ref<ZTConfiguration> configuration = freshConfiguration();
    // The zero in the middle still takes its byte: 7.0.4 packs to 0x07000400, not 0x07040000.
    EXPECT_EQ(configuration->OSVersion(), (7u << 24) + (4u << 8));
}

TEST(Configuration, RunningDeviceFollowsIdiomScreenModeAndContentScale) {
    DeviceScope scope;
    platform::DeviceProfile other = profileLike("ipad");
    other.idiom = static_cast<platform::DeviceIdiom>(7);  // an idiom that is neither phone nor tablet

    struct Case {
        platform::DeviceProfile device;
        float contentScale;
        ztDevice expected;
    };
    const Case cases[] = {
        // A retina phone reads as non-retina until the content scale is 2.
        {profileLike("iphone4"), 1.0f, kZTDevicePhone},
        {profileLike("iphone4"), 2.0f, kZTDevicePhoneRetina},
        {profileLike("iphone5"), 1.0f, kZTDevicePhoneTall},
        {profileLike("iphone5"), 2.0f, kZTDevicePhoneTallRetina},
        {profileLike("iphone3gs"), 1.0f, kZTDevicePhone},
        {profileLike("ipad"), 1.0f, kZTDeviceTablet},
        {profileLike("ipad-retina"), 1.0f, kZTDeviceTablet},
        {profileLike("ipad-retina"), 2.0f, kZTDeviceTabletRetina},
        {other, 1.0f, kZTDeviceOther},
        {other, 2.0f, kZTDeviceOther},
    };
    // One instance serves all the cases, so runningDevice() has to look at the profile and scale
    // on every call. Caching its first answer would fail the later rows.
    Ref<ZTConfiguration> configuration = freshConfiguration();
    for (const Case& c : cases) {
        platform::setCurrentDeviceProfile(c.device);
        ztSetContentScaleFactor(c.contentScale);
        EXPECT_EQ(configuration->runningDevice(), c.expected) << c.device.key << " x" << c.contentScale;
    }
}

TEST(Configuration, ReadsTheDriversValuesOnceFromTheCurrentContext) {
    platform::GLSurface& surface = testGLSurface();
    // Must run while a context is current: without one glGetString returns null, which can't
    // initialise a std::string.
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    GLint maxTextureSize = 0;
    GLint maxTextureUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxTextureUnits);
    // A zero here would make the later checks meaningless, since 0 is also what the configuration
    // reports before it has read anything.
    ASSERT_GT(maxTextureSize, 0);
    ASSERT_GT(maxTextureUnits, 0);

    // Asked without a context, it keeps nothing and asks again later.
    surface.clearCurrent();
    Ref<ZTConfiguration> configuration = freshConfiguration();
    EXPECT_EQ(configuration->maxTextureSize(), 0);
    // NPOT support is reported even with no context, unlike BGRA8888, so this answer doesn't wait
    // for the driver.
    EXPECT_TRUE(configuration->supportsNPOT());
    EXPECT_FALSE(configuration->supportsBGRA8888());

    // The same instance is asked again, which shows that the failed attempt was not remembered as
    // a final answer.
    ASSERT_TRUE(surface.makeCurrent());
    EXPECT_EQ(configuration->maxTextureSize(), maxTextureSize);
    EXPECT_EQ(configuration->maxTextureUnits(), maxTextureUnits);
    EXPECT_TRUE(configuration->supportsNPOT());
    EXPECT_FALSE(configuration->supportsPVRTC());  // not on Mesa
    EXPECT_TRUE(configuration->supportsBGRA8888());  // Mesa names it GL_EXT_texture_format_BGRA8888
    // Whether this extension exists depends on the driver, so the expected value comes from the
    // string read above instead of being fixed.
    EXPECT_EQ(configuration->supportsDiscardFramebuffer(),
              ZTConfiguration::checkExtension(extensions, "GL_EXT_discard_framebuffer"));
    EXPECT_EQ(configuration->supportsShareableVAO(),
              ZTConfiguration::checkExtension(extensions, "GL_APPLE_vertex_array_object"));
    EXPECT_TRUE(configuration->checkForGLExtension("GL_EXT_texture_format_BGRA8888"));

    // Once read, the values stay: no further GL questions.
    surface.clearCurrent();
    // With no context a new read would give 0, as it did at the start, so getting the real size
    // shows it was stored.
    EXPECT_EQ(configuration->maxTextureSize(), maxTextureSize);
    EXPECT_TRUE(configuration->supportsBGRA8888());
    // Leaves the shared surface current again for whichever test uses it next.
    EXPECT_TRUE(surface.makeCurrent());
}

}  // namespace
