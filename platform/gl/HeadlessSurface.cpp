// Headless back-end: EGL on Mesa's surfaceless platform. There is no window
// system at all, so the context is made current without a surface
// (EGL_KHR_surfaceless_context) and the renderer draws into framebuffer
// objects of its own.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gl/GLExtensions.h"
#include "platform/gl/GLSurface.h"

namespace platform {

namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string eglErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

// The one surfaceless display of the process, shared by every headless
// surface. It is initialised by the first surface and never terminated:
// eglTerminate makes Mesa unload its driver, and the allocations the driver
// (with its LLVM code generator) keeps for the process's life then lose their
// origin, so the leak checker could no longer tell them from leaks of ours.
EGLDisplay gDisplay = EGL_NO_DISPLAY;

EGLDisplay sharedDisplay(std::string* error) {
    if (gDisplay != EGL_NO_DISPLAY) return gDisplay;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!gles::extensionListHas(clientExtensions, "EGL_EXT_platform_base") ||
        !gles::extensionListHas(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        setError(error, "EGL lacks EGL_EXT_platform_base or EGL_MESA_platform_surfaceless");
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        setError(error, "eglGetPlatformDisplayEXT is missing");
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        setError(error, eglErrorText("eglGetPlatformDisplayEXT(surfaceless)"));
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        setError(error, eglErrorText("eglInitialize"));
        return EGL_NO_DISPLAY;
    }
    if (!gles::extensionListHas(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        setError(error, "the EGL display lacks EGL_KHR_surfaceless_context");
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    gDisplay = display;
    return display;
}

// First config whose sizes are exactly what is asked: eglChooseConfig treats
// sizes as minimums and sorts deeper colour first, so its first answer may be
// a wider format than RGBA8888.
EGLConfig chooseExactConfig(EGLDisplay display, bool depthStencil, std::string* error) {
    const EGLint depth = depthStencil ? 24 : 0;
    const EGLint stencil = depthStencil ? 8 : 0;
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, 0,  // no surface will be made
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, depth, EGL_STENCIL_SIZE, stencil,
        EGL_NONE,
    };
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count <= 0) {
        setError(error, "no EGL config with RGBA8888 and the asked depth/stencil");
        return nullptr;
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    if (!eglChooseConfig(display, attributes, configs.data(), count, &count)) {
        setError(error, eglErrorText("eglChooseConfig"));
        return nullptr;
    }
    configs.resize(static_cast<std::size_t>(count));
    for (EGLConfig config : configs) {
        auto attribute = [&](EGLint name) {
            EGLint value = -1;
            if (!eglGetConfigAttrib(display, config, name, &value)) return EGLint(-1);
            return value;
        };
        if (attribute(EGL_RED_SIZE) == 8 && attribute(EGL_GREEN_SIZE) == 8 && attribute(EGL_BLUE_SIZE) == 8 &&
            attribute(EGL_ALPHA_SIZE) == 8 && attribute(EGL_DEPTH_SIZE) == depth &&
            attribute(EGL_STENCIL_SIZE) == stencil && (attribute(EGL_RENDERABLE_TYPE) & EGL_OPENGL_ES2_BIT))
            return config;
    }
    setError(error, "no EGL config is exactly RGBA8888 with the asked depth/stencil");
    return nullptr;
}

class HeadlessSurface final : public GLSurface {
public:
    HeadlessSurface(EGLDisplay display, EGLContext context, int width, int height)
        : display_(display), context_(context), width_(width), height_(height) {}

    ~HeadlessSurface() override {
        clearCurrent();
        eglDestroyContext(display_, context_);
    }

    bool makeCurrent() override {
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    bool isCurrent() const override { return eglGetCurrentContext() == context_; }
    void clearCurrent() override {
        if (isCurrent()) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

    bool hasOnScreenFramebuffer() const override { return false; }
    int drawableWidth() const override { return width_; }
    int drawableHeight() const override { return height_; }

    // Nothing to reallocate: the drawable is whatever framebuffer object the
    // renderer makes at this size.
    bool resize(int pixelWidth, int pixelHeight) override {
        if (pixelWidth <= 0 || pixelHeight <= 0) return false;
        width_ = pixelWidth;
        height_ = pixelHeight;
        return true;
    }

    bool present() override {
        if (!isCurrent()) return false;
        glFinish();
        ++presents_;
        return true;
    }
    unsigned long presentCount() const override { return presents_; }

private:
    EGLDisplay display_;
    EGLContext context_;
    int width_;
    int height_;
    unsigned long presents_ = 0;
};

}  // namespace

std::unique_ptr<GLSurface> createHeadlessSurface(const SurfaceConfig& config, std::string* error) {
    if (config.pixelWidth <= 0 || config.pixelHeight <= 0) {
        setError(error, "the surface size must be positive");
        return nullptr;
    }
    EGLDisplay display = sharedDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;

    EGLConfig eglConfig = chooseExactConfig(display, config.depthStencil, error);
    if (!eglConfig) return nullptr;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        setError(error, eglErrorText("eglBindAPI(EGL_OPENGL_ES_API)"));
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, eglConfig, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        setError(error, eglErrorText("eglCreateContext(OpenGL ES 2)"));
        return nullptr;
    }
    auto surface = std::make_unique<HeadlessSurface>(display, context, config.pixelWidth, config.pixelHeight);
    if (!surface->makeCurrent()) {
        setError(error, eglErrorText("eglMakeCurrent(surfaceless)"));
        return nullptr;  // the surface's destructor destroys the context
    }
    return surface;
}

}  // namespace platform
