/*
 * Gives drawing tests a current GL context and lets them read back or save what they drew. The two
 * output functions work on the framebuffer bound at the time and do not call testGLSurface()
 * themselves, so a test calls it first.
 */
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/image/Screenshot.h"

platform::GLSurface& testGLSurface() {
    static std::unique_ptr<platform::GLSurface> surface;
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!surface) {
        std::string error;
        surface = platform::createHeadlessSurface(platform::SurfaceConfig{}, &error);
        if (!surface) throw std::runtime_error("no headless GL surface: " + error);
    }
    if (!surface->makeCurrent()) throw std::runtime_error("cannot make the test GL context current");
    return *surface;
}

bool readPixelRGBA(int x, int y, std::uint8_t out[4]) {
    // Drops errors left by earlier calls, so the check below judges this read alone; the bound
    // stops the loop if errors keep coming.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::uint8_t pixel[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const bool ok = glGetError() == GL_NO_ERROR;
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // On an error the caller's array keeps its old contents.
    if (ok)
        for (int i = 0; i < 4; ++i) out[i] = pixel[i];
    return ok;
}

std::string saveTestShot(const std::string& name, int width, int height) {
    const char* folder = std::getenv("ZT_TEST_SHOTS");
    const std::filesystem::path dir = folder != nullptr && *folder != '\0' ? folder : "shots";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path path = dir / (name + ".png");
    std::string error;
    EXPECT_TRUE(platform::saveScreenshot(path, width, height, &error)) << path << ": " << error;
    return path.string();
}
