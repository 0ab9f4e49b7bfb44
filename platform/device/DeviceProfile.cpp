/*
 * Keeps a constant table of profiles and one process-wide pointer to the profile in use. Lookups
 * by key scan the table and answer pointers into it, which stay valid until static data is
 * destroyed. Choosing a profile moves the pointer and copies nothing.
 */
#include "platform/device/DeviceProfile.h"

#include <array>

namespace platform {

namespace {

const std::array<DeviceProfile, 5> kProfiles = {{
    // 3.5-inch retina phone.
    {"iphone4", DeviceIdiom::Phone, 640, 960, 2.0f, 320, 480, 640, 960, "6.1.3", "iPhone", "iPhone3,1"},
    // 4-inch retina phone: the tall screen.
    {"iphone5", DeviceIdiom::Phone, 640, 1136, 2.0f, 320, 568, 640, 1136, "6.1.4", "iPhone", "iPhone5,2"},
    // 3.5-inch phone without retina.
    {"iphone3gs", DeviceIdiom::Phone, 320, 480, 1.0f, 320, 480, 320, 480, "6.1.6", "iPhone", "iPhone2,1"},
    // Tablets.
    {"ipad", DeviceIdiom::Tablet, 768, 1024, 1.0f, 768, 1024, 768, 1024, "5.1.1", "iPad", "iPad1,1"},
    {"ipad-retina", DeviceIdiom::Tablet, 1536, 2048, 2.0f, 768, 1024, 1536, 2048, "6.1.3", "iPad", "iPad3,1"},
}};

// Never null: it starts at the first entry, so reordering the table changes the default.
const DeviceProfile* gCurrent = &kProfiles[0];

}  // namespace

std::span<const DeviceProfile> deviceProfiles() { return kProfiles; }

const DeviceProfile* findDeviceProfile(std::string_view key) {
    for (const DeviceProfile& p : kProfiles)
        if (key == p.key) return &p;
    return nullptr;
}

const DeviceProfile& currentDeviceProfile() { return *gCurrent; }

// Stores the address, so a temporary passed here would leave the pointer dangling.
void setCurrentDeviceProfile(const DeviceProfile& profile) { gCurrent = &profile; }

bool setCurrentDeviceProfile(std::string_view key) {
    // Looked up before assigning, so an unknown key leaves the current profile in place.
    const DeviceProfile* p = findDeviceProfile(key);
    if (!p) return false;
    gCurrent = p;
    return true;
}

}  // namespace platform
