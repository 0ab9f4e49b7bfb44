#pragma once
// A surface with a current OpenGL ES 2.0 context: the stand-in for the phone's
// GL-backed view layer. Two back-ends stand behind this one interface:
//  - headless: EGL on Mesa with no display; the surface itself has no pixels,
//    so the engine's renderer draws into a framebuffer object it makes itself;
//  - window: an SDL2 window whose framebuffer 0 is the screen.
// Both run on the main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

namespace platform {

struct SurfaceConfig {
    int pixelWidth = 640;    // drawable size in pixels
    int pixelHeight = 960;
    bool depthStencil = true;  // 24-bit depth with 8-bit stencil
    std::string title = "kwomb";
    // Size of the view in points, the unit of touch positions. 0 means the same
    // as the pixel size. The window back-end scales mouse positions from its
    // window size to this size, whatever the drawable's size is.
    float pointWidth = 0;
    float pointHeight = 0;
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
    // Answers false, presenting nothing, when the surface's context is not current.
    virtual bool present() = 0;

    // Number of presents so far.
    virtual unsigned long presentCount() const = 0;

    // Platform events (touches in view points, quit) that arrived since the
    // last poll, oldest first. Headless surfaces have none: their touches come
    // from a TouchScript.
    virtual std::vector<InputEvent> pollEvents() { return {}; }

    // Shows (true) or hides the keyboard: while shown, the window's key
    // presses and its input method arrive as text events. Headless surfaces
    // have no keyboard; their text comes from a TouchScript.
    virtual void setTextInputActive(bool /*active*/) {}
    virtual bool isTextInputActive() const { return false; }
};

// Each answers null and fills *error (when given) on failure. On success the
// new surface's context is current on the calling thread.
//
// Headless: any number of surfaces may live in one process; they share one EGL
// display, initialised with the first and kept until the process ends. Never
// touches the X server. Window: one SDL window with an OpenGL ES 2.0
// context reached through EGL, so plain GLES calls and glProcAddress work there too.
std::unique_ptr<GLSurface> createHeadlessSurface(const SurfaceConfig& config, std::string* error = nullptr);
std::unique_ptr<GLSurface> createWindowSurface(const SurfaceConfig& config, std::string* error = nullptr);

// Address of a GL or EGL extension function of the current back-end, or null.
// The loader may answer a non-null stub for a function that the driver lacks:
// check the extension first (platform/gl/GLExtensions.h does).
void* glProcAddress(const char* name);

}  // namespace platform
