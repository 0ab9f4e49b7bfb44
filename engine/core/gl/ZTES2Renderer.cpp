/*
 * Sets up the framebuffers a GL view draws into and keeps their storage at the drawable's size.
 * Init makes the framebuffer names and looks up the driver's multisample functions; the storage
 * comes from resizeFromLayer(), so a resize must follow init before anything is drawn off screen.
 * With multisampling, drawing goes to a framebuffer of its own, which
 * resolveMultisampleFramebuffer() copies into the default one. The steps rely on GL's current
 * bindings: what one step leaves bound is what the next one allocates, attaches to or checks.
 */
#include "engine/core/gl/ZTES2Renderer.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "engine/core/gl/ZTGLCheck.h"
#include "engine/core/support/ZTConfiguration.h"
#include "platform/gl/GLSurface.h"

namespace {

// The APPLE and ANGLE extensions and OpenGL ES 3.0 share these values.
constexpr GLenum kReadFramebuffer = 0x8CA8;  // GL_READ_FRAMEBUFFER_APPLE
constexpr GLenum kDrawFramebuffer = 0x8CA9;  // GL_DRAW_FRAMEBUFFER_APPLE
constexpr GLenum kMaxSamples = 0x8D57;       // GL_MAX_SAMPLES_APPLE

constexpr const char* kResizeFunction = "-[ZTES2Renderer resizeFromLayer:]";

// Major version of an OpenGL ES version string ("OpenGL ES 3.2 Mesa 22.3.6"), 0 when unreadable.
int glesMajorVersion(const std::string& version) {
    static constexpr const char* kPrefix = "OpenGL ES ";
    // rfind from position 0 can match only at the start, so this is a prefix test. "OpenGL ES-CM
    // 1.1" fails it and gives 0.
    if (version.rfind(kPrefix, 0) != 0) return 0;
    int major = 0;
    // %d stops at the dot, so "3.2 Mesa" gives 3.
    if (std::sscanf(version.c_str() + std::char_traits<char>::length(kPrefix), "%d", &major) != 1) return 0;
    return major;
}

std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    // glGetString answers null on an error, and a std::string must not be built from null; the
    // caller gets an empty string instead.
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// The cast is unchecked: Fn must match the real signature of the named function.
template <class Fn>
Fn procAddress(const char* name) {
    return reinterpret_cast<Fn>(platform::glProcAddress(name));
}

}  // namespace

// The order sets the preference: a 3.x driver that also lists both ANGLE extensions counts as
// Angle, and Core is the answer for 3.0 and up without them. ANGLE needs both, since storage
// without the blit could not be resolved.
ZTMultisampleKind ZTES2Renderer::multisampleKindFor(const std::string& version, const std::string& extensions) {
    if (ZTConfiguration::checkExtension(extensions, "GL_APPLE_framebuffer_multisample"))
        return ZTMultisampleKind::Apple;
    if (ZTConfiguration::checkExtension(extensions, "GL_ANGLE_framebuffer_multisample") &&
        ZTConfiguration::checkExtension(extensions, "GL_ANGLE_framebuffer_blit"))
        return ZTMultisampleKind::Angle;
    if (glesMajorVersion(version) >= 3) return ZTMultisampleKind::Core;
    return ZTMultisampleKind::None;
}

bool ZTES2Renderer::initWithDepthFormat(platform::GLSurface* context, GLenum depthFormat, GLenum pixelFormat,
                                        void* sharegroup, bool multiSampling, std::uint32_t requestedSamples) {
    // Returns before context_ is set, so after a failed first init the destructor finds null and
    // makes no GL calls.
    if (!context || sharegroup || !context->makeCurrent()) return false;
    context_ = context;

    depthFormat_ = depthFormat;
    pixelFormat_ = pixelFormat;
    multiSampling_ = multiSampling;

    // Off screen, these are names without storage; the framebuffer cannot be complete until the
    // first resize.
    if (!context_->hasOnScreenFramebuffer()) {
        glGenFramebuffers(1, &defaultFramebuffer_);
        glGenRenderbuffers(1, &colorRenderbuffer_);
    }
    // On a window surface both stay 0: the screen's framebuffer, no colour renderbuffer of ours.
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
    if (colorRenderbuffer_)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer_);

    if (multiSampling_) {
        multisampleKind_ = multisampleKindFor(glString(GL_VERSION), glString(GL_EXTENSIONS));
        switch (multisampleKind_) {
            case ZTMultisampleKind::Apple:
                renderbufferStorageMultisample_ =
                    procAddress<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC>("glRenderbufferStorageMultisampleAPPLE");
                resolveMultisampleApple_ =
                    procAddress<PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC>("glResolveMultisampleFramebufferAPPLE");
                break;
            case ZTMultisampleKind::Angle:
                renderbufferStorageMultisample_ =
                    procAddress<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEANGLEPROC>("glRenderbufferStorageMultisampleANGLE");
                blitFramebuffer_ = procAddress<PFNGLBLITFRAMEBUFFERANGLEPROC>("glBlitFramebufferANGLE");
                break;
            case ZTMultisampleKind::Core:
                // Same signatures as the ANGLE pair, which became these two.
                renderbufferStorageMultisample_ =
                    procAddress<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEANGLEPROC>("glRenderbufferStorageMultisample");
                blitFramebuffer_ = procAddress<PFNGLBLITFRAMEBUFFERANGLEPROC>("glBlitFramebuffer");
                break;
            case ZTMultisampleKind::None:
                break;
        }
        // A driver may list an extension while the lookup of its function still gives null, so the
        // pointers decide and not the kind. Storage plus one way to resolve is the minimum.
        const bool resolvable = resolveMultisampleApple_ || blitFramebuffer_;
        if (!renderbufferStorageMultisample_ || !resolvable) {
            // The driver cannot multisample: carry on without it.
            multiSampling_ = false;
            // Everything found so far is cleared along with the flag, so later code can test
            // multiSampling_ alone before it calls through the pointers.
            multisampleKind_ = ZTMultisampleKind::None;
            renderbufferStorageMultisample_ = nullptr;
            resolveMultisampleApple_ = nullptr;
            blitFramebuffer_ = nullptr;
        } else {
            GLint maxSamples = 0;
            glGetIntegerv(kMaxSamples, &maxSamples);
            // A negative answer is raised to 0 before the cast, which would otherwise turn it into
            // a huge unsigned count. With a driver maximum of 4, a request for 8 gives 4 and a
            // request for 2 stays 2.
            samplesToUse_ = std::min(static_cast<std::uint32_t>(std::max(maxSamples, 0)), requestedSamples);
            glGenFramebuffers(1, &msaaFramebuffer_);
            glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);  // the draw target from now on
        }
    }
    return true;
}

// Works on the renderbuffer bound at the moment and on the backing size, so the caller binds and
// sets the size first. Colour and depth both come through here, which gives them the same sample
// count; a complete framebuffer needs that.
void ZTES2Renderer::storageMultisample(GLenum format) {
    renderbufferStorageMultisample_(GL_RENDERBUFFER, static_cast<GLsizei>(samplesToUse_), format, backingWidth_,
                                    backingHeight_);
}

bool ZTES2Renderer::resizeFromLayer(platform::GLSurface* layer) {
    // Colour storage at the drawable size, in the view's colour format.
    if (colorRenderbuffer_) {
        glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
        // New storage under the same name keeps the attachment made at init, so the buffer is not
        // attached again.
        glRenderbufferStorage(GL_RENDERBUFFER, pixelFormat_, layer->drawableWidth(), layer->drawableHeight());
        // The size is read back from GL and not copied from the layer, so the multisample and
        // depth buffers below match what was really allocated.
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth_);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight_);
    } else {
        // The screen's framebuffer has its own storage; just the size is recorded, for the
        // multisample and depth buffers and for the resolve.
        backingWidth_ = layer->drawableWidth();
        backingHeight_ = layer->drawableHeight();
    }

    if (multiSampling_) {
        // The multisample colour buffer is made anew at each resize, unlike the depth buffer, so
        // its name can change and it has to be attached again.
        if (msaaColorbuffer_) {
            glDeleteRenderbuffers(1, &msaaColorbuffer_);
            msaaColorbuffer_ = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
        glGenRenderbuffers(1, &msaaColorbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColorbuffer_);
        storageMultisample(pixelFormat_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColorbuffer_);
        // OpenGL ES 2.0 drivers call a framebuffer whose attachments differ in size
        // incomplete; after a size change the depth buffer still has the old size
        // until the step below, so that answer must not stop the resize here.
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        // Any other incomplete status ends the resize before the depth buffer is touched. A
        // difference in size goes on to the strict check at the end.
        if (status != GL_FRAMEBUFFER_COMPLETE && status != GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS) return false;
    } else {
        // Either branch leaves its draw target bound; the depth attachment and the final check
        // below act on that one.
        glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    }

    ztCheckGLError(kResizeFunction, 140);

    // A depth buffer of ours only where the draw target is a framebuffer object of
    // ours; the screen's framebuffer has the depth of the surface's configuration.
    const bool ownDrawTarget = defaultFramebuffer_ != 0 || multiSampling_;
    if (depthFormat_ && ownDrawTarget) {
        if (!depthBuffer_) glGenRenderbuffers(1, &depthBuffer_);  // kept for every later resize
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        if (multiSampling_)
            storageMultisample(depthFormat_);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, depthFormat_, backingWidth_, backingHeight_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        // A packed format holds both parts in one renderbuffer, so the same name goes to both
        // attachment points; OpenGL ES 2.0 has no combined one.
        if (depthFormat_ == GL_DEPTH24_STENCIL8_OES)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        // Takes the depth buffer off the binding point, so that a later renderbuffer call does not
        // change it. On a window surface the name is 0, which simply unbinds.
        glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
    }

    ztCheckGLError(kResizeFunction, 166);

    // Answers for the draw target bound above: the multisample framebuffer if there is one,
    // otherwise the default one.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The bindings stay split afterwards, with the default framebuffer as the draw target, so the
// multisample one must be bound again before the next frame is drawn into it.
void ZTES2Renderer::resolveMultisampleFramebuffer() {
    if (!multiSampling_) return;
    glBindFramebuffer(kReadFramebuffer, msaaFramebuffer_);
    glBindFramebuffer(kDrawFramebuffer, defaultFramebuffer_);
    if (resolveMultisampleApple_) {
        // Takes no arguments: the source and the target are the two framebuffers just bound.
        resolveMultisampleApple_();
    } else {
        // Both rectangles are the full backing size, as a multisample blit may not scale. Only
        // colour is copied; depth and stencil stay behind.
        blitFramebuffer_(0, 0, backingWidth_, backingHeight_, 0, 0, backingWidth_, backingHeight_,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
}

std::string ZTES2Renderer::description() const {
    return fmt::format("<{} = {} | size = {}x{}>", className(), static_cast<const void*>(this), backingWidth_,
                       backingHeight_);
}

ZTES2Renderer::~ZTES2Renderer() {
    if (!context_) return;
    // The names belong to our context: delete them there, never in whichever
    // context happens to be current.
    if (context_->isCurrent() || context_->makeCurrent()) {
        // Zero names are skipped, so on a window surface the screen's framebuffer is left alone.
        // Each name is zeroed once its object is gone.
        auto deleteFramebuffer = [](GLuint& name) {
            if (name) glDeleteFramebuffers(1, &name);
            name = 0;
        };
        auto deleteRenderbuffer = [](GLuint& name) {
            if (name) glDeleteRenderbuffers(1, &name);
            name = 0;
        };
        deleteFramebuffer(defaultFramebuffer_);
        deleteRenderbuffer(colorRenderbuffer_);
        deleteRenderbuffer(depthBuffer_);
        deleteRenderbuffer(msaaColorbuffer_);
        deleteFramebuffer(msaaFramebuffer_);
    }
    // Comes last because the deletes need the context current; it also runs when makeCurrent()
    // failed.
    context_->clearCurrent();
}
