#pragma once
// The view the engine draws in. It stands on a platform GL surface (its
// "layer"): the surface gives the GL ES 2.0 context and the drawable, and the
// view's renderer owns the framebuffer on top of it. The view presents each
// finished frame (swapBuffers, once at the end of every frame), tells its
// layout delegate (the director) the pixel size after every layout, and hands
// every raw touch to its touch delegate (the director's touch dispatcher).
//
// The frame and bounds are in points; the drawable and `surfaceSize` are in
// pixels. The drawable size is known only after the first layoutSubviews().
// Whoever owns the surface lays the view out: once when it is shown and again
// after every change of the drawable size (a resized window, a new content
// scale).
//
// The surface is owned by the application's main object and must outlive the
// view. When the view goes, its renderer deletes its GL objects in the
// surface's context and leaves no context current. Main thread only.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/gl/ZTTouchDelegate.h"
#include "engine/core/math/ZTGeometry.h"

namespace platform {
class GLSurface;
struct InputEvent;
}  // namespace platform
class ZTES2Renderer;
class ZTTextField;

// Names of the colour formats a view is made with.
inline constexpr const char* kEAGLColorFormatRGB565 = "EAGLColorFormat565";
inline constexpr const char* kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";

// Told after every layout of the view; the director is the one receiver.
class ZTGLViewLayoutDelegate {
public:
    // `size` is the view's new drawable size in pixels.
    virtual void reshapeProjection(CGSize size) = 0;

protected:
    ~ZTGLViewLayoutDelegate() = default;
};

class ZTGLView : public ZTObject {
    ZT_CLASS(ZTGLView)

public:
    // Class factories: autoreleased views, or null when the surface's context
    // cannot be made current. Unless given, the pixel format is RGB565, no depth
    // buffer, no retained backing, no sharegroup, no multisampling.
    static ZTGLView* viewWithFrame(CGRect frame, platform::GLSurface* surface);
    static ZTGLView* viewWithFrame(CGRect frame, platform::GLSurface* surface, const std::string& format);
    static ZTGLView* viewWithFrame(CGRect frame, platform::GLSurface* surface, const std::string& format,
                                   GLenum depth);
    static ZTGLView* viewWithFrame(CGRect frame, platform::GLSurface* surface, const std::string& format,
                                   GLenum depth, bool retained, void* sharegroup, bool multisampling,
                                   std::uint32_t samples);

    virtual bool initWithFrame(CGRect frame, platform::GLSurface* surface);
    virtual bool initWithFrame(CGRect frame, platform::GLSurface* surface, const std::string& format);
    // The designated initialiser. `depth` is a renderbuffer format (0: none;
    // GL_DEPTH24_STENCIL8_OES gives stencil as well). `sharegroup` must be null.
    // Multisampling stays off where the driver cannot do it.
    virtual bool initWithFrame(CGRect frame, platform::GLSurface* surface, const std::string& format, GLenum depth,
                               bool retained, void* sharegroup, bool multisampling, std::uint32_t samples);

    // Makes the renderer in the surface's context; answers false when that fails.
    bool setupSurfaceWithSharegroup(void* sharegroup);

    // kEAGLColorFormatRGB565 -> GL_RGB565; any other name -> GL_RGBA8_OES.
    static GLenum convertPixelFormat(const std::string& pixelFormat);

    // Reallocates the framebuffer at the surface's drawable size (in the view's
    // context, made current when it is not), takes the new size into
    // surfaceSize() and tells the layout delegate, even when the framebuffer
    // came out incomplete.
    virtual void layoutSubviews();

    // Presents the frame drawn since the last call (the view's context is current).
    void swapBuffers();

    // With a touch delegate, each passes the same touches and event on to it;
    // without one the touches are dropped.
    virtual void touchesBegan(const ZTTouchSet& touches, ZTEvent* event);
    virtual void touchesMoved(const ZTTouchSet& touches, ZTEvent* event);
    virtual void touchesEnded(const ZTTouchSet& touches, ZTEvent* event);
    virtual void touchesCancelled(const ZTTouchSet& touches, ZTEvent* event);

    // ---- Text fields and the keyboard ----------------------------------------------------
    // The view holds its text fields (retained) until removeSubview or its end.
    void addSubview(ZTTextField* field);
    void removeSubview(ZTTextField* field);
    const std::vector<Ref<ZTTextField>>& subviews() const { return subviews_; }
    // The field that has the keyboard, or null. Set by the fields themselves
    // (becomeFirstResponder / resignFirstResponder); the keyboard (the
    // surface's text input) is shown exactly while there is one.
    ZTTextField* firstResponder() const { return firstResponder_; }
    void setFirstResponder(ZTTextField* field);
    // A text event of the keyboard, for the first responder; dropped without one.
    virtual void textInput(const platform::InputEvent& event);

    // View points (relative to the bounds) to surface pixels.
    CGPoint convertPointFromViewToSurface(CGPoint point) const;
    CGRect convertRectFromViewToSurface(CGRect rect) const;

    // Nothing to lock: the context is used on the main thread only.
    void lockOpenGLContext() {}
    void unlockOpenGLContext() {}

    // The frame in the parent's points. Neither setter resizes the drawable: the
    // surface's owner does that and lays the view out.
    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds) { bounds_ = bounds; }

    // Pixels per point of the drawable; 1 until set. Setting a new factor asks
    // the surface for a drawable of bounds size x factor, which the next layout
    // takes up.
    float contentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(float scale);

    // The view's layer: the surface it draws on.
    platform::GLSurface* layer() const { return surface_; }
    platform::GLSurface* context() const { return context_; }
    ZTES2Renderer* renderer() const { return renderer_.get(); }
    const std::string& pixelFormat() const { return pixelformat_; }
    GLenum depthFormat() const { return depthFormat_; }
    CGSize surfaceSize() const { return size_; }

    // Not retained: the delegate clears itself (setTouchDelegate(nullptr)) before it goes away.
    ZTTouchDelegate* touchDelegate() const { return touchDelegate_; }
    void setTouchDelegate(ZTTouchDelegate* delegate) { touchDelegate_ = delegate; }
    // Not retained: the director sets itself when it takes the view and clears
    // itself when it lets the view go.
    ZTGLViewLayoutDelegate* layoutDelegate() const { return layoutDelegate_; }
    void setLayoutDelegate(ZTGLViewLayoutDelegate* delegate) { layoutDelegate_ = delegate; }

    bool isMultiSampling() const { return multiSampling_; }
    void setMultiSampling(bool multiSampling) { multiSampling_ = multiSampling; }

protected:
    ~ZTGLView() override;

private:
    Ref<ZTES2Renderer> renderer_;
    // The renderer's context: the surface; not owned.
    platform::GLSurface* context_ = nullptr;
    std::string pixelformat_;
    GLenum depthFormat_ = 0;
    bool preserveBackbuffer_ = false;
    CGSize size_{0, 0};
    bool discardFramebufferSupported_ = false;
    ZTTouchDelegate* touchDelegate_ = nullptr;
    std::vector<Ref<ZTTextField>> subviews_;
    ZTTextField* firstResponder_ = nullptr;  // one of subviews_
    std::uint32_t requestedSamples_ = 0;
    bool multiSampling_ = false;

    // What the platform's view class holds.
    platform::GLSurface* surface_ = nullptr;  // not owned; outlives the view
    CGRect frame_{{0, 0}, {0, 0}};
    CGRect bounds_{{0, 0}, {0, 0}};
    float contentScaleFactor_ = 1.0f;
    ZTGLViewLayoutDelegate* layoutDelegate_ = nullptr;
};
