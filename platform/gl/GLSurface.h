#pragma once
// A surface with a current OpenGL ES 2.0 context: the stand-in for the phone's
// GL-backed view layer. Two back-ends stand behind this one interface:
//  - headless: EGL on Mesa with no display; the surface itself has no pixels,
//    so the engine's renderer draws into a framebuffer object it makes itself;
//  - window: an SDL2 window whose framebuffer 0 is the screen.
// Both run on the main thread only.

#include <memory>
#include <string>

namespace platform {

struct SurfaceConfig {
    int pixelWidth = 640;    // drawable size in pixels
    int pixelHeight = 960;
    bool depthStencil = true;  // 24-bit depth with 8-bit stencil
    std::string title = "kwomb";
};

class GLSurface {
public:
    virtual ~GLSurface() = default;

    // Makes the surface's context current on the calling thread.
    virtual bool makeCurrent() = 0;
    virtual bool isCurrent() const = 0;
    virtual void clearCurrent() = 0;

    // True when framebuffer 0 is the surface's own colour buffer (window); false
    // when the caller must render into a framebuffer object of its own (headless).
    virtual bool hasOnScreenFramebuffer() const = 0;

    // Size of the drawable in pixels.
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;

    // Asks for a new drawable size; answers false when the back-end refuses it.
    // The caller re-reads drawableWidth/Height afterwards.
    virtual bool resize(int pixelWidth, int pixelHeight) = 0;

    // Shows the finished frame. Headless: finishes the GL work; window: swaps.
    virtual bool present() = 0;

    // Number of presents so far.
    virtual unsigned long presentCount() const = 0;
};

// Each answers null and fills *error (when given) on failure.
std::unique_ptr<GLSurface> createHeadlessSurface(const SurfaceConfig& config, std::string* error = nullptr);
std::unique_ptr<GLSurface> createWindowSurface(const SurfaceConfig& config, std::string* error = nullptr);

// Address of a GL or EGL extension function of the current back-end, or null.
void* glProcAddress(const char* name);

}  // namespace platform
