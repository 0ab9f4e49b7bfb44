#pragma once
// The OpenGL ES 2.0 renderer behind the GL view: it works in the context of the
// view's surface and owns the framebuffer the engine draws into.
//
// What "the framebuffer" is depends on the surface:
//  - headless surface (no on-screen framebuffer): a default framebuffer object
//    of ours with a colour renderbuffer whose storage follows the drawable
//    size, plus an optional depth (or packed depth-stencil) renderbuffer;
//  - window surface: framebuffer 0 is the screen, with the depth and stencil of
//    the surface's own configuration; there is no colour renderbuffer of ours
//    (defaultFrameBuffer() and colorRenderBuffer() answer 0).
// With multisampling, a multisample framebuffer of ours is the draw target and
// is resolved into the default framebuffer at each present.
//
// Main thread only, like all GL work.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"

namespace platform {
class GLSurface;
}

// What a GL view asks of its renderer.
class ZTESRenderer : public ZTObject {
    ZT_CLASS(ZTESRenderer)

public:
    // `context` is the surface whose context the renderer works in; it must
    // outlive the renderer. `sharegroup` must be null: a surface's context
    // shares objects with no other here. Answers false when there is no context
    // or it cannot be made current.
    virtual bool initWithDepthFormat(platform::GLSurface* context, GLenum depthFormat, GLenum pixelFormat,
                                     void* sharegroup, bool multiSampling, std::uint32_t requestedSamples) = 0;
    // Reallocates the framebuffer storage at the layer's drawable size; answers
    // whether the framebuffer is then complete.
    virtual bool resizeFromLayer(platform::GLSurface* layer) = 0;
    virtual platform::GLSurface* context() const = 0;
    // Size of the colour buffer in pixels.
    virtual CGSize backingSize() const = 0;
    virtual GLuint colorRenderBuffer() const = 0;
    virtual GLuint defaultFrameBuffer() const = 0;
    virtual GLuint msaaFrameBuffer() const = 0;
    virtual GLuint msaaColorBuffer() const = 0;
};

// How the driver multisamples: the extension of the phone's GPUs, the ANGLE
// pair (multisample storage plus blit for the resolve), or the same two
// functions in core OpenGL ES 3.0 (which Mesa answers with even when 2.0 is
// asked for). None: multisampling is not available.
enum class ZTMultisampleKind { None, Apple, Angle, Core };

class ZTES2Renderer : public ZTESRenderer {
    ZT_CLASS(ZTES2Renderer)

public:
    // The multisample support a driver offers, from its GL_VERSION and
    // GL_EXTENSIONS strings.
    static ZTMultisampleKind multisampleKindFor(const std::string& version, const std::string& extensions);

    // Where the driver cannot multisample, multisampling stays off
    // (isMultiSampling() false, samplesToUse() 0) and the renderer works
    // without it.
    bool initWithDepthFormat(platform::GLSurface* context, GLenum depthFormat, GLenum pixelFormat, void* sharegroup,
                             bool multiSampling, std::uint32_t requestedSamples) override;
    bool resizeFromLayer(platform::GLSurface* layer) override;
    platform::GLSurface* context() const override { return context_; }
    CGSize backingSize() const override {
        return {static_cast<CGFloat>(backingWidth_), static_cast<CGFloat>(backingHeight_)};
    }
    GLuint colorRenderBuffer() const override { return colorRenderbuffer_; }
    GLuint defaultFrameBuffer() const override { return defaultFramebuffer_; }
    GLuint msaaFrameBuffer() const override { return msaaFramebuffer_; }
    GLuint msaaColorBuffer() const override { return msaaColorbuffer_; }

    GLuint colorRenderbuffer() const { return colorRenderbuffer_; }
    GLuint defaultFramebuffer() const { return defaultFramebuffer_; }
    GLuint msaaFramebuffer() const { return msaaFramebuffer_; }
    GLuint msaaColorbuffer() const { return msaaColorbuffer_; }
    // 0 until the first resize with a depth format.
    GLuint depthBuffer() const { return depthBuffer_; }
    bool isMultiSampling() const { return multiSampling_; }
    std::uint32_t samplesToUse() const { return samplesToUse_; }
    GLenum depthFormat() const { return depthFormat_; }
    GLenum pixelFormat() const { return pixelFormat_; }

    // Binds the multisample framebuffer for reading and the default one for
    // drawing, and resolves the first into the second. Does nothing without
    // multisampling.
    void resolveMultisampleFramebuffer();

    // "<ZTES2Renderer = 0x... | size = WxH>"
    std::string description() const override;

protected:
    // Deletes the GL objects in the renderer's own context and leaves no
    // context current.
    ~ZTES2Renderer() override;

private:
    void storageMultisample(GLenum format);

    std::int32_t backingWidth_ = 0;
    std::int32_t backingHeight_ = 0;
    std::uint32_t samplesToUse_ = 0;
    bool multiSampling_ = false;
    GLenum depthFormat_ = 0;
    GLenum pixelFormat_ = 0;
    GLuint defaultFramebuffer_ = 0;
    GLuint colorRenderbuffer_ = 0;
    GLuint depthBuffer_ = 0;
    GLuint msaaFramebuffer_ = 0;
    GLuint msaaColorbuffer_ = 0;
    // Not owned: the application's surface, which outlives its view and renderer.
    platform::GLSurface* context_ = nullptr;

    // The driver's multisample entry points, found at init.
    ZTMultisampleKind multisampleKind_ = ZTMultisampleKind::None;
    void (*renderbufferStorageMultisample_)(GLenum, GLsizei, GLenum, GLsizei, GLsizei) = nullptr;
    void (*resolveMultisampleApple_)() = nullptr;
    void (*blitFramebuffer_)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) = nullptr;
};
