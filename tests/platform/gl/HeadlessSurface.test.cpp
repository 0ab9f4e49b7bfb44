/*
 * Brings up surfaces that have a GL ES 2 context but no window, and checks their configuration,
 * size, present count and lifetime. Since there is no on-screen framebuffer, the drawing tests
 * make a Framebuffer on the current context, clear it to known bytes and read single pixels back
 * as text. GL object names belong to a context, so a Framebuffer has to be created and destroyed
 * while the same surface is current. The tests get this by declaring it after the surface or in an
 * inner scope.
 */
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/gl/GLSurface.h"
#include "tests/support/HeadlessGL.h"

namespace {

using platform::GLSurface;
using platform::SurfaceConfig;

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. A failed creation gives a null pointer, which the callers check
// before use.
std::unique_ptr<GLSurface> makeSurface(int w = 64, int h = 32) {
    SurfaceConfig config;
    config.pixelWidth = w;
    config.pixelHeight = h;
    std::string error;
    auto surface = platform::createHeadlessSurface(config, &error);
    EXPECT_TRUE(surface) << error;
    return surface;
}

// A framebuffer object with an RGBA8 colour buffer and a depth-stencil buffer,
// as the renderer makes on a headless surface.
struct Framebuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    // Leaves the new framebuffer bound and the viewport set to its size, so a test can clear and
    // read at once. It needs a current context.
    Framebuffer(int w, int h) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, w, h);
        // One packed renderbuffer holds both depth and stencil, so it is attached twice: core ES 2
        // has no combined attachment point.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        glViewport(0, 0, w, h);
    }
    // Acts on whichever context is current, so the one from the constructor must be current again
    // by now. Another context could have its own objects under the same numbers.
    ~Framebuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &depth);
        glDeleteRenderbuffers(1, &color);
        glDeleteFramebuffers(1, &fbo);
    }
    // Asks about the framebuffer bound at the time of the call, which is this one only while
    // nothing else has been bound.
    bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
};

// Takes 8-bit channel values, so that the bytes read back can be compared exactly: 51 becomes 0.2,
// which an 8-bit channel stores as 51 again.
void clearTo(int r, int g, int b, int a) {
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Returning text lets one comparison cover four channels and print them on a mismatch. A failed
// read gives a text that equals no expected colour.
std::string pixelAt(int x, int y) {
    std::uint8_t p[4] = {};
    if (!readPixelRGBA(x, y, p)) return "read failed";
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

EGLint configAttribute(EGLDisplay display, EGLConfig config, EGLint name) {
    // Stays -1 if the query fails, which equals none of the sizes expected below.
    EGLint value = -1;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

// Restores an environment variable when the test ends.
struct EnvGuard {
    std::string name;
    std::optional<std::string> saved;
    explicit EnvGuard(const char* n) : name(n) {
        // Copies the value, since a later setenv may invalidate the pointer from getenv. An unset
        // variable leaves the optional empty, so the destructor can tell it from one set to an
        // empty text.
        if (const char* v = std::getenv(n)) saved = v;
    }
    ~EnvGuard() {
        if (saved)
            setenv(name.c_str(), saved->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

}  // namespace

TEST(HeadlessSurface, ComesUpWithExactRGBA8888Depth24Stencil8AndNoWindowSystem) {
    // Pointing DISPLAY at a server that does not exist proves the headless
    // path never asks X for anything.
    EnvGuard guard("DISPLAY");
    setenv("DISPLAY", ":98765", 1);
    auto surface = makeSurface(64, 32);
    ASSERT_TRUE(surface);
    EXPECT_TRUE(surface->isCurrent());
    EXPECT_FALSE(surface->hasOnScreenFramebuffer());
    EXPECT_EQ(surface->drawableWidth(), 64);
    EXPECT_EQ(surface->drawableHeight(), 32);

    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext context = eglGetCurrentContext();
    ASSERT_NE(context, EGL_NO_CONTEXT);
    // The context is current without a draw surface, which is why rendering needs a framebuffer
    // object.
    EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), EGL_NO_SURFACE);
    EGLint configId = 0, clientVersion = 0;
    ASSERT_TRUE(eglQueryContext(display, context, EGL_CONFIG_ID, &configId));
    ASSERT_TRUE(eglQueryContext(display, context, EGL_CONTEXT_CLIENT_VERSION, &clientVersion));
    EXPECT_EQ(clientVersion, 2);
    // Looks up the config the context was really made with. When EGL_CONFIG_ID is given,
    // eglChooseConfig ignores other attributes, so exactly one config can match.
    const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    ASSERT_TRUE(eglChooseConfig(display, byId, &config, 1, &count));
    ASSERT_EQ(count, 1);
    // The sizes are compared exactly because eglChooseConfig treats requested sizes as minimums
    // and may hand back a deeper config.
    EXPECT_EQ(configAttribute(display, config, EGL_RED_SIZE), 8);
    EXPECT_EQ(configAttribute(display, config, EGL_GREEN_SIZE), 8);
    EXPECT_EQ(configAttribute(display, config, EGL_BLUE_SIZE), 8);
    EXPECT_EQ(configAttribute(display, config, EGL_ALPHA_SIZE), 8);
    EXPECT_EQ(configAttribute(display, config, EGL_DEPTH_SIZE), 24);
    EXPECT_EQ(configAttribute(display, config, EGL_STENCIL_SIZE), 8);
    EXPECT_TRUE(configAttribute(display, config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_ES2_BIT);

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version, "OpenGL ES ", 10), 0) << version;
}

TEST(HeadlessSurface, FramebufferObjectClearReadsBackExactly) {
    auto surface = makeSurface(16, 8);
    ASSERT_TRUE(surface);
    Framebuffer fb(16, 8);
    ASSERT_TRUE(fb.complete());

    clearTo(51, 102, 153, 204);
    // A second colour in one corner shows that positions come back where they were drawn.
    glEnable(GL_SCISSOR_TEST);
    // Covers x 12 to 15 and y 6 to 7, the corner farthest from the origin; glClear respects the
    // scissor. Below, (11, 7) is the pixel just outside it and (12, 6) the first one inside.
    glScissor(12, 6, 4, 2);
    clearTo(255, 0, 1, 255);
    glDisable(GL_SCISSOR_TEST);

    EXPECT_EQ(pixelAt(0, 0), "51,102,153,204");
    EXPECT_EQ(pixelAt(11, 7), "51,102,153,204");
    EXPECT_EQ(pixelAt(12, 6), "255,0,1,255");
    EXPECT_EQ(pixelAt(15, 7), "255,0,1,255");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(HeadlessSurface, ResizeStoresTheSizeAndPresentFinishesAndCounts) {
    auto surface = makeSurface(64, 32);
    ASSERT_TRUE(surface);
    EXPECT_TRUE(surface->resize(100, 200));
    EXPECT_EQ(surface->drawableWidth(), 100);
    EXPECT_EQ(surface->drawableHeight(), 200);
    EXPECT_FALSE(surface->resize(0, 10));
    EXPECT_FALSE(surface->resize(10, -1));
    // A refused resize leaves the earlier size in place.
    EXPECT_EQ(surface->drawableWidth(), 100);

    EXPECT_EQ(surface->presentCount(), 0u);
    EXPECT_TRUE(surface->present());
    EXPECT_TRUE(surface->present());
    EXPECT_EQ(surface->presentCount(), 2u);
    // Presenting needs the surface's own context.
    surface->clearCurrent();
    EXPECT_FALSE(surface->isCurrent());
    EXPECT_FALSE(surface->present());
    EXPECT_EQ(surface->presentCount(), 2u);
}

TEST(HeadlessSurface, RefusesABadSize) {
    SurfaceConfig config;
    config.pixelWidth = 0;
    std::string error;
    EXPECT_FALSE(platform::createHeadlessSurface(config, &error));
    EXPECT_FALSE(error.empty());
}

TEST(HeadlessSurface, TwoSurfacesKeepSeparateContextsAndOutliveEachOther) {
    auto a = makeSurface(8, 8);
    auto b = makeSurface(8, 8);
    ASSERT_TRUE(a && b);
    // Creating a surface makes it current, so the newer one has taken over from the first.
    EXPECT_TRUE(b->isCurrent());
    EXPECT_FALSE(a->isCurrent());

    ASSERT_TRUE(a->makeCurrent());
    EXPECT_TRUE(a->isCurrent());
    EXPECT_FALSE(b->isCurrent());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A name from glGenTextures counts as a texture only once it has been bound, so without this
    // glIsTexture would be false in both contexts and prove nothing.
    glBindTexture(GL_TEXTURE_2D, texture);
    EXPECT_TRUE(glIsTexture(texture));
    {
        Framebuffer fb(8, 8);
        clearTo(10, 20, 30, 40);
        EXPECT_EQ(pixelAt(3, 3), "10,20,30,40");
    }

    // The other context does not see a's objects.
    ASSERT_TRUE(b->makeCurrent());
    EXPECT_FALSE(glIsTexture(texture));
    {
        Framebuffer fb(8, 8);
        clearTo(200, 100, 50, 25);
        EXPECT_EQ(pixelAt(3, 3), "200,100,50,25");
    }

    // Destroying one leaves the other (and the shared display) working.
    a.reset();
    ASSERT_TRUE(b->makeCurrent());
    {
        Framebuffer fb(8, 8);
        ASSERT_TRUE(fb.complete());
        clearTo(1, 2, 3, 4);
        EXPECT_EQ(pixelAt(7, 7), "1,2,3,4");
    }
    b.reset();
    // The surface was current when it was destroyed, so its context must have been released.
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);

    // After the last one went, a new one still comes up.
    auto c = makeSurface(8, 8);
    ASSERT_TRUE(c);
    Framebuffer fb(8, 8);
    ASSERT_TRUE(fb.complete());
    clearTo(9, 8, 7, 6);
    EXPECT_EQ(pixelAt(0, 0), "9,8,7,6");
}

TEST(HeadlessSurface, TestHelperSurfaceIsCurrentAgainAfterAnotherContext) {
    GLSurface& shared = testGLSurface();
    {
        auto other = makeSurface(8, 8);
        ASSERT_TRUE(other);
        EXPECT_FALSE(shared.isCurrent());
    }
    // This call is what makes the shared surface current again, so it has to come before the check
    // below. Destroying the other surface does not bring the old context back.
    EXPECT_EQ(&testGLSurface(), &shared);
    EXPECT_TRUE(shared.isCurrent());
    Framebuffer fb(4, 4);
    clearTo(0, 255, 0, 255);
    EXPECT_EQ(pixelAt(1, 1), "0,255,0,255");
}
