#pragma once
// What the device and its OpenGL ES implementation can do: the system version,
// the kind of device, the texture limits and the GL extensions that texture
// loading, the GL view, the file lookup and the director's statistics ask for.
//
// The GL values are read once, lazily, on the first question that needs them,
// from the GL context current at that moment. Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/base/ZTObject.h"

// Kind of device, as runningDevice() answers it. "Retina" follows the engine's
// content scale factor (2 once the director has enabled the retina scale), not
// the hardware: before that every device reads as non-retina.
using ztDevice = int;
inline constexpr ztDevice kZTDevicePhone = 0;
inline constexpr ztDevice kZTDevicePhoneRetina = 1;
inline constexpr ztDevice kZTDevicePhoneTall = 2;  // preferred screen mode 640x1136 pixels
inline constexpr ztDevice kZTDevicePhoneTallRetina = 3;
inline constexpr ztDevice kZTDeviceTablet = 4;
inline constexpr ztDevice kZTDeviceTabletRetina = 5;
inline constexpr ztDevice kZTDeviceOther = -1;  // any other interface idiom

class ZTConfiguration : public ZTObject {
    ZT_CLASS(ZTConfiguration)

public:
    // The one instance, made on first use and kept for the life of the process.
    static ZTConfiguration* sharedConfiguration();

    // Reads the system version of the current device profile into OSVersion.
    bool init();

    // Reads the GL values from the current context; does nothing once they are
    // read. When no context is current (GL answers no extensions string) nothing
    // is kept: the questions answer 0 / NO (non-power-of-two: YES) and the next
    // question tries again.
    void getOpenGLvariables();
    // Whether the GL extensions string holds `name` as a whole word.
    bool checkForGLExtension(const std::string& name) const;
    // The rule of checkForGLExtension: `extensions` split at single spaces holds
    // a piece equal to `name`.
    static bool checkExtension(const std::string& extensions, const std::string& name);

    std::int32_t maxTextureSize();
    std::int32_t maxTextureUnits();
    // Always YES.
    bool supportsNPOT();
    bool supportsPVRTC();
    // Any of the BGRA8888 texture-format extensions: the two of the phone's GPUs
    // and the one Mesa and most desktop drivers answer with.
    bool supportsBGRA8888();
    bool supportsDiscardFramebuffer();
    bool supportsShareableVAO();

    // The system version, one component per byte, major in the top byte.
    // Components are added, so one above 255 carries into the next byte.
    std::uint32_t OSVersion() const { return OSVersion_; }
    // The packing of OSVersion: "6.1.3" gives 0x06010300; a component that is
    // not a number counts 0.
    static std::uint32_t packSystemVersion(const std::string& version);

    // From the current device profile and the content scale factor, at each call.
    ztDevice runningDevice() const;

    // Prints nothing.
    void dumpInfo() const {}

private:
    bool openGLInitialized_ = false;
    std::int32_t maxTextureSize_ = 0;
    bool supportsPVRTC_ = false;
    bool supportsNPOT_ = false;
    bool supportsBGRA8888_ = false;
    bool supportsDiscardFramebuffer_ = false;
    bool supportsShareableVAO_ = false;
    std::int32_t maxTextureUnits_ = 0;
    std::uint32_t OSVersion_ = 0;
    // GL_EXTENSIONS as read with the other values.
    std::string glExtensions_;
};
