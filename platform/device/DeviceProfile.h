#pragma once
// The facts of the phone's screen and system that the engine and the game ask
// for (idiom, scale, screen size, preferred screen mode, system version, model),
// taken from a profile chosen on the command line instead of from hardware.

#include <span>
#include <string_view>

namespace platform {

enum class DeviceIdiom { Phone, Tablet };

struct DeviceProfile {
    const char* key;  // the command-line name: "iphone4", "ipad-retina"
    DeviceIdiom idiom;
    int pixelWidth;  // the screen in pixels, portrait
    int pixelHeight;
    float scale;  // pixels per point of a retina-enabled view
    float pointWidth;  // the screen in points: pixels / scale
    float pointHeight;
    int preferredModeWidth;  // the screen's preferred mode in pixels
    int preferredModeHeight;
    const char* systemVersion;  // "6.1.3"
    const char* model;  // the device's model name: "iPhone", "iPad"
    const char* machine;  // the hardware identifier: "iPhone3,1"
};

// Every known profile, in a fixed order.
std::span<const DeviceProfile> deviceProfiles();

// The profile with this key, or null.
const DeviceProfile* findDeviceProfile(std::string_view key);

// The process-wide profile; "iphone4" until set. Set it once at start-up,
// before anything reads it (the engine caches some of its answers).
const DeviceProfile& currentDeviceProfile();
// The profile must be one of deviceProfiles() or outlive every reader.
void setCurrentDeviceProfile(const DeviceProfile& profile);
// Answers false, changing nothing, for an unknown key.
bool setCurrentDeviceProfile(std::string_view key);

}  // namespace platform
