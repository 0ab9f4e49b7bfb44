/*
 * Checks screenshots against a framebuffer with known contents. Each test gets a GL surface, binds
 * a ColorTarget and fills it with paint, then reads it back or saves it and compares pixels. The
 * layout is deliberately lopsided, because GL counts rows from the bottom and an image from the
 * top, so a missing flip shows. The GL calls need a current context, hence testGLSurface() ahead
 * of everything else in each test.
 */
#include "platform/image/Screenshot.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"
#include "tests/support/HeadlessGL.h"

using platform::RGBAImage;

namespace {

// A colour framebuffer object of the given size, bound while it lives.
struct ColorTarget {
    // Owned by this object and deleted with it, so a copy would delete the same names twice.
    GLuint fbo = 0, color = 0;
    ColorTarget(int w, int h) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        // Eight bits per channel keep the cleared colours exact enough to compare. The formats
        // core GLES2 guarantees for renderbuffers have fewer bits.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glViewport(0, 0, w, h);
    }
    ~ColorTarget() {
        // Goes back to the default framebuffer before the one in use is deleted.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &color);
        glDeleteFramebuffers(1, &fbo);
    }
};

// Bottom rows red, the top `topRows` rows blue, one green pixel at GL (0, 0).
void paint(int w, int h, int topRows) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL's y runs upwards, so the top rows start at h - topRows: with h = 5 and 2 rows, the box
    // begins at y = 3.
    glScissor(0, h - topRows, w, topRows);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, 1, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

std::string shotPixel(const RGBAImage& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

}  // namespace

TEST(Screenshot, ReadsTheBoundFramebufferTopRowFirst) {
    testGLSurface();
    // An odd width with the caller's pack alignment at 8 would pad GL's rows.
    const int w = 7, h = 5;
    ColorTarget target(w, h);
    paint(w, h, 2);
    // A row is 7 * 4 = 28 bytes, which this alignment pads to 32. Reading with the setting
    // unheeded would shift each following row by one pixel.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    RGBAImage image;
    ASSERT_TRUE(platform::readFramebuffer(0, 0, w, h, image));
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(shotPixel(image, x, 0), "0,0,255,255") << x;
        EXPECT_EQ(shotPixel(image, x, 1), "0,0,255,255") << x;
        EXPECT_EQ(shotPixel(image, x, 2), "255,0,0,255") << x;
    }
    EXPECT_EQ(shotPixel(image, 0, h - 1), "0,255,0,255");  // GL's bottom-left is the picture's last row
    EXPECT_EQ(shotPixel(image, w - 1, h - 1), "255,0,0,255");

    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);  // left as the caller had it
    // Restores GL's default, so the 8 does not linger in the context for later code.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    // A sub-rectangle.
    RGBAImage corner;
    // The rectangle is given in GL coordinates: (0, 0) picks the bottom row, green pixel first.
    ASSERT_TRUE(platform::readFramebuffer(0, 0, 2, 1, corner));
    EXPECT_EQ(shotPixel(corner, 0, 0), "0,255,0,255");
    EXPECT_EQ(shotPixel(corner, 1, 0), "255,0,0,255");

    // Bad rectangles answer false and leave the output alone.
    for (auto [x, y, rw, rh] : {std::array{0, 0, 0, 1}, std::array{0, 0, 1, -1}, std::array{-1, 0, 1, 1}}) {
        // A fresh copy of a filled image for each case, so a partial write or a resize would be
        // noticed.
        RGBAImage untouched = image;
        EXPECT_FALSE(platform::readFramebuffer(x, y, rw, rh, untouched));
        EXPECT_EQ(untouched.pixels, image.pixels);
    }
}

TEST(Screenshot, SavedFileHoldsWhatWasOnScreen) {
    testGLSurface();
    const int w = 16, h = 12;
    ColorTarget target(w, h);
    paint(w, h, 3);
    // What a scene fading in over the clear colour leaves: colour with less than full alpha.
    glEnable(GL_SCISSOR_TEST);
    // The right half of the bottom four GL rows, which are picture rows 8 to 11.
    glScissor(8, 0, 8, 4);
    glClearColor(0.5f, 0.25f, 0, 0.75f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    RGBAImage expected;
    ASSERT_TRUE(platform::readFramebuffer(0, 0, w, h, expected));
    // 0.5 * 255 = 127.5 is stored as 128, 63.75 as 64 and 191.25 as 191. The alpha is still 191
    // here, so readFramebuffer passes it through and only saving makes it opaque.
    EXPECT_EQ(shotPixel(expected, 12, h - 1), "128,64,0,191");
    // The file shows it as the screen does: opaque.
    for (std::size_t i = 3; i < expected.pixels.size(); i += 4) expected.pixels[i] = 255;

    auto folder = std::filesystem::temp_directory_path() / ("kwomb-shot-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(platform::saveScreenshot(folder / "frame.png", w, h, &error)) << error;
    RGBAImage saved;
    ASSERT_TRUE(platform::readPNG(folder / "frame.png", saved, &error)) << error;
    EXPECT_EQ(saved.width, w);
    EXPECT_EQ(saved.height, h);
    EXPECT_EQ(saved.pixels, expected.pixels);
    EXPECT_EQ(shotPixel(saved, 5, 0), "0,0,255,255");

    EXPECT_FALSE(platform::saveScreenshot(folder / "empty.png", 0, h, &error));
    // A refused size must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.png"));
    std::filesystem::remove_all(folder);
}

TEST(Screenshot, TheNameChoosesTheFormatAndAFailureSaysWhy) {
    testGLSurface();
    const int w = 8, h = 6;
    ColorTarget target(w, h);
    paint(w, h, 2);
    auto folder = std::filesystem::temp_directory_path() / ("kwomb-shot-format-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string error;

    // The upper-case extension shows that the format is chosen without regard to case.
    ASSERT_TRUE(platform::saveScreenshot(folder / "frame.JPG", w, h, &error)) << error;
    std::ifstream jpeg(folder / "frame.JPG", std::ios::binary);
    // Zeroed first, so a file shorter than three bytes fails the comparison instead of comparing
    // leftovers.
    std::array<unsigned char, 3> magic{};
    jpeg.read(reinterpret_cast<char*>(magic.data()), 3);
    EXPECT_EQ(magic, (std::array<unsigned char, 3>{0xFF, 0xD8, 0xFF})) << "JPEG data under a .jpg name";
    RGBAImage decoded;
    ASSERT_TRUE(platform::readJPEG(folder / "frame.JPG", decoded, &error)) << error;
    // JPEG is lossy, so the size is checked and not the pixels.
    EXPECT_EQ(decoded.width, w);

    EXPECT_FALSE(platform::saveScreenshot(folder / "frame.gif", w, h, &error));
    EXPECT_NE(error.find(".png, .jpg or .jpeg"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "frame.gif"));

    EXPECT_FALSE(platform::saveScreenshot(folder / "missing" / "frame.png", w, h, &error));
    // The system's own reason has to reach the caller, not just the fact that writing failed.
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}
