#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <memory>
#include <string>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/gl/ZTES2Renderer.h"
#include "engine/core/gl/ZTGLView.h"
#include "platform/gl/GLSurface.h"
#include "platform/image/RGBAImage.h"
#include "platform/image/Screenshot.h"

namespace {

constexpr CGRect kFrame{{0, 0}, {320, 480}};

// Closing the last GL surface unloads Mesa's driver; LeakSanitizer, which
// checks after that, can then no longer name (and so no longer suppress) what
// the driver's shader compiler leaked. One small headless surface that is never
// destroyed keeps the driver loaded to the end.
void keepGLDriverLoaded() {
    static platform::GLSurface* keeper = [] {
        platform::SurfaceConfig config;
        config.pixelWidth = config.pixelHeight = 1;
        return platform::createHeadlessSurface(config).release();
    }();
    (void)keeper;
}

std::unique_ptr<platform::GLSurface> openWindow() {
    keepGLDriverLoaded();
    platform::SurfaceConfig config;
    config.pixelWidth = 320;
    config.pixelHeight = 480;
    config.pointWidth = 320;
    config.pointHeight = 480;
    config.title = "GL view test";
    std::string error;
    auto surface = platform::createWindowSurface(config, &error);
    EXPECT_TRUE(surface) << error;
    return surface;
}

// Pixels of `image` that are not (r, g, b, 255).
int pixelsOtherThan(const platform::RGBAImage& image, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    int others = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.at(x, y);
            if (p[0] != r || p[1] != g || p[2] != b || p[3] != 255) ++others;
        }
    return others;
}

// The window's framebuffer is the screen: the view draws straight into it, with
// the depth and stencil of the window's configuration. Each frame is read back
// before its swap, since a swap leaves the back buffer undefined.
TEST(GLViewWindow, DrawsIntoTheWindowAndPresentsEachFrame) {
    auto surface = openWindow();
    ASSERT_TRUE(surface);
    ZTAutoreleaseScope pool;
    ZTGLView* view = ZTGLView::viewWithFrame(kFrame, surface.get(), kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES,
                                             false, nullptr, false, 0);
    ASSERT_NE(view, nullptr);
    ZTES2Renderer* renderer = view->renderer();
    EXPECT_EQ(renderer->defaultFrameBuffer(), 0u);
    EXPECT_EQ(renderer->colorRenderBuffer(), 0u);

    view->layoutSubviews();
    EXPECT_EQ(view->surfaceSize(), (CGSize{320, 480}));
    EXPECT_EQ(renderer->depthBuffer(), 0u) << "the window brings its own depth buffer";
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    struct Colour {
        std::uint8_t r, g, b;
    };
    for (const Colour& c : {Colour{255, 0, 0}, Colour{0, 51, 255}}) {
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        platform::RGBAImage shot;
        ASSERT_TRUE(platform::readFramebuffer(0, 0, 320, 480, shot));
        EXPECT_EQ(pixelsOtherThan(shot, c.r, c.g, c.b), 0);

        const unsigned long presents = surface->presentCount();
        view->swapBuffers();
        EXPECT_EQ(surface->presentCount(), presents + 1);
        // Among others, the discard of the window's depth buffer, which is named
        // differently from a framebuffer object's.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST(GLViewWindow, MultisamplesIntoAFramebufferOfItsOwnAndResolvesIntoTheWindow) {
    auto surface = openWindow();
    ASSERT_TRUE(surface);
    ZTAutoreleaseScope pool;
    ZTGLView* view = ZTGLView::viewWithFrame(kFrame, surface.get(), kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES,
                                             false, nullptr, true, 4);
    ASSERT_NE(view, nullptr);
    ZTES2Renderer* renderer = view->renderer();
    if (!renderer->isMultiSampling()) GTEST_SKIP() << "this driver cannot multisample";

    view->layoutSubviews();
    ASSERT_NE(renderer->msaaFrameBuffer(), 0u);
    EXPECT_NE(renderer->depthBuffer(), 0u) << "the multisample framebuffer needs a depth buffer of ours";
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view->swapBuffers();
    // The resolve into the window's framebuffer is refused (GL_INVALID_OPERATION)
    // when the two colour formats differ.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(renderer->msaaFrameBuffer()));
}

}  // namespace
