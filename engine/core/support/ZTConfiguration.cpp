/*
 * Answers questions about the device and its OpenGL ES context. Each GL question runs
 * getOpenGLvariables first, which fills the members in one go and then sets openGLInitialized_, so
 * later questions cost little more than a flag test. The system version is packed once in init,
 * while runningDevice reads the device profile and the scale factor anew at each call.
 */
#include "engine/core/support/ZTConfiguration.h"

#include <GLES2/gl2.h>

#include <cctype>
#include <climits>
#include <cstring>

#include "engine/core/base/ZTText.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "platform/device/DeviceProfile.h"

namespace {

// Extension names of the values read from GL.
constexpr const char* kPVRTC = "GL_IMG_texture_compression_pvrtc";
constexpr const char* kBGRA8888Names[] = {
    "GL_IMG_texture_format_BGRA8888",
    "GL_APPLE_texture_format_BGRA8888",
    "GL_EXT_texture_format_BGRA8888",
};
constexpr const char* kDiscardFramebuffer = "GL_EXT_discard_framebuffer";
constexpr const char* kShareableVAO = "GL_APPLE_vertex_array_object";

}  // namespace

ZTConfiguration* ZTConfiguration::sharedConfiguration() {
    static ZTConfiguration* instance = ztMake<ZTConfiguration>().detach();  // lives as long as the process
    return instance;
}

bool ZTConfiguration::init() {
    const char* version = platform::currentDeviceProfile().systemVersion;
    // A profile without a version string is packed as an empty one, which gives 0.
    OSVersion_ = packSystemVersion(version ? version : "");
    return true;
}

std::uint32_t ZTConfiguration::packSystemVersion(const std::string& version) {
    static constexpr int kShifts[] = {24, 16, 8, 0};
    std::uint32_t packed = 0;
    std::size_t start = 0;
    for (int shift : kShifts) {
        std::size_t dot = version.find('.', start);
        std::string component = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Unsigned arithmetic: a large or negative component wraps instead of overflowing.
        packed += static_cast<std::uint32_t>(ztIntValue(component)) << shift;
        // Bytes without a component stay 0, and a fifth component is not reached because the
        // shifts run out. As an example of the carry, "10.300" gives 0x0A000000 + 0x012C0000 =
        // 0x0B2C0000.
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return packed;
}

void ZTConfiguration::getOpenGLvariables() {
    // Set ahead of both early returns: the member starts false, and the answer has to be YES
    // without a context too.
    supportsNPOT_ = true;
    if (openGLInitialized_) return;
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    if (!extensions) return;  // no current context: read again at the next question
    // Copied, because GL owns the memory, and done before the checks below, which search this
    // copy.
    glExtensions_ = reinterpret_cast<const char*>(extensions);

    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    maxTextureSize_ = value;
    // Cleared again so that a failed query leaves 0 here and not the texture size.
    value = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &value);
    maxTextureUnits_ = value;

    supportsPVRTC_ = checkForGLExtension(kPVRTC);
    supportsBGRA8888_ = false;
    for (const char* name : kBGRA8888Names) supportsBGRA8888_ = supportsBGRA8888_ || checkForGLExtension(name);
    supportsDiscardFramebuffer_ = checkForGLExtension(kDiscardFramebuffer);
    supportsShareableVAO_ = checkForGLExtension(kShareableVAO);
    openGLInitialized_ = true;
}

bool ZTConfiguration::checkForGLExtension(const std::string& name) const {
    return checkExtension(glExtensions_, name);
}

bool ZTConfiguration::checkExtension(const std::string& extensions, const std::string& name) {
    std::size_t start = 0;
    while (true) {
        std::size_t space = extensions.find(' ', start);
        std::size_t end = space == std::string::npos ? extensions.size() : space;
        // Whole pieces are compared, so "GL_EXT_a" is not found in "GL_EXT_ab". After a trailing
        // space start equals the string's size, which compare still accepts as an empty piece.
        if (extensions.compare(start, end - start, name) == 0) return true;
        if (space == std::string::npos) return false;
        start = space + 1;
    }
}

std::int32_t ZTConfiguration::maxTextureSize() {
    getOpenGLvariables();
    return maxTextureSize_;
}

std::int32_t ZTConfiguration::maxTextureUnits() {
    getOpenGLvariables();
    return maxTextureUnits_;
}

bool ZTConfiguration::supportsNPOT() {
    getOpenGLvariables();
    return supportsNPOT_;
}

bool ZTConfiguration::supportsPVRTC() {
    getOpenGLvariables();
    return supportsPVRTC_;
}

bool ZTConfiguration::supportsBGRA8888() {
    getOpenGLvariables();
    return supportsBGRA8888_;
}

bool ZTConfiguration::supportsDiscardFramebuffer() {
    getOpenGLvariables();
    return supportsDiscardFramebuffer_;
}

bool ZTConfiguration::supportsShareableVAO() {
    getOpenGLvariables();
    return supportsShareableVAO_;
}

ztDevice ZTConfiguration::runningDevice() const {
    const platform::DeviceProfile& device = platform::currentDeviceProfile();
    // An exact comparison: a scale other than 2 counts as non-retina.
    const bool retina = ztContentScaleFactor() == 2.0f;
    if (device.idiom == platform::DeviceIdiom::Tablet) return retina ? kZTDeviceTabletRetina : kZTDeviceTablet;
    if (device.idiom != platform::DeviceIdiom::Phone) return kZTDeviceOther;
    const bool tall = device.preferredModeWidth == 640 && device.preferredModeHeight == 1136;
    // Relies on each retina constant being its plain one plus 1: a tall phone at scale 2 gives 2 +
    // 1 = 3, kZTDevicePhoneTallRetina.
    return (tall ? kZTDevicePhoneTall : kZTDevicePhone) + (retina ? 1 : 0);
}
