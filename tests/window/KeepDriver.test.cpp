// The window tests' process keeps Mesa's driver loaded from its start to its
// end, as every other test program does through its headless surfaces: the
// shared headless display (never terminated) holds it. Without it a window's
// display is the driver's only user, and terminating it unloads the driver;
// what the driver keeps for the process's life then has no module name, the
// leak checker's suppressions cannot match it, and a run of the window cases
// alone, or with a window case last, reports the driver's allocations as ours.

#include <gtest/gtest.h>

#include <string>

#include "platform/gl/GLSurface.h"

namespace {

class KeepDriverLoaded : public ::testing::Environment {
public:
    void SetUp() override {
        platform::SurfaceConfig config;
        config.pixelWidth = 1;
        config.pixelHeight = 1;
        std::string error;
        // The surface itself may go: its display stays initialised.
        ASSERT_TRUE(platform::createHeadlessSurface(config, &error)) << error;
    }
};

[[maybe_unused]] ::testing::Environment* const kKeepDriver =
    ::testing::AddGlobalTestEnvironment(new KeepDriverLoaded);

}  // namespace
