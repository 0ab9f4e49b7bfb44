/*
 * Connects a platform GL surface to the engine: builds a renderer on it, keeps the framebuffer at
 * the drawable's size, presents finished frames and passes touches and text events on. The shorter
 * factories and initialisers feed the full initWithFrame, which stores the settings before
 * setupSurfaceWithSharegroup reads them to make the renderer. A frame is usable only after
 * layoutSubviews has sized the framebuffer; drawing follows, then swapBuffers resolves, discards
 * and presents in that order. Keyboard focus is a single pointer, firstResponder_, which decides
 * both where textInput goes and whether the surface's text input is on.
 */
#include "engine/core/gl/ZTGLView.h"

#include <GLES2/gl2ext.h>

#include <cmath>

#include "engine/core/gl/ZTES2Renderer.h"
#include "engine/core/gl/ZTTextField.h"
#include "engine/core/support/ZTConfiguration.h"
#include "platform/gl/GLExtensions.h"
#include "platform/gl/GLSurface.h"
#include "platform/input/InputEvent.h"

ZTGLView* ZTGLView::viewWithFrame(CGRect frame, platform::GLSurface* surface) {
    return ztCreate<ZTGLView>(ZT_INIT(initWithFrame, frame, surface));
}

ZTGLView* ZTGLView::viewWithFrame(CGRect frame, platform::GLSurface* surface, const std::string& format) {
    return ztCreate<ZTGLView>(ZT_INIT(initWithFrame, frame, surface, format));
}

ZTGLView* ZTGLView::viewWithFrame(CGRect frame, platform::GLSurface* surface, const std::string& format,
                                  GLenum depth) {
    return viewWithFrame(frame, surface, format, depth, false, nullptr, false, 0);
}

ZTGLView* ZTGLView::viewWithFrame(CGRect frame, platform::GLSurface* surface, const std::string& format,
                                  GLenum depth, bool retained, void* sharegroup, bool multisampling,
                                  std::uint32_t samples) {
    return ztCreate<ZTGLView>(ZT_INIT(initWithFrame, frame, surface, format, depth, retained, sharegroup, multisampling, samples));
}

// Text input is switched off directly, so no field delegate is asked or told about the end of
// editing. Fields can outlive the view through other references, hence their link back to it is
// cleared.
ZTGLView::~ZTGLView() {
    if (firstResponder_ && surface_) surface_->setTextInputActive(false);
    for (const Ref<ZTTextField>& field : subviews_) field->setSuperview(nullptr);
}

void ZTGLView::addSubview(ZTTextField* field) {
    // Adding a field that is already here changes nothing, so subviews_ holds no duplicates.
    if (!field || field->superview() == this) return;
    // A field belongs to one view at a time; leaving the old one also gives up the keyboard there.
    field->removeFromSuperview();
    subviews_.emplace_back(field);
    field->setSuperview(this);
}

void ZTGLView::removeSubview(ZTTextField* field) {
    if (!field || field->superview() != this) return;
    // The entry in subviews_ may hold the last reference, yet the field is still used after it is
    // erased.
    Ref<ZTTextField> keep(field);
    // Resigning comes first, while the field still has its superview, so its delegate gets the
    // usual end-of-editing calls.
    if (firstResponder_ == field) field->resignFirstResponder();
    // A field whose delegate refused to end editing loses the keyboard all the same.
    if (firstResponder_ == field) setFirstResponder(nullptr);
    std::erase_if(subviews_, [&](const Ref<ZTTextField>& f) { return f.get() == field; });
    field->setSuperview(nullptr);
}

void ZTGLView::setFirstResponder(ZTTextField* field) {
    // Skips the surface call when nothing changes. When focus moves from one field to another, the
    // old one resigns first, so this runs twice: once with null (input off), once with the new
    // field (input on).
    if (field == firstResponder_) return;
    firstResponder_ = field;
    if (surface_) surface_->setTextInputActive(field != nullptr);
}

void ZTGLView::textInput(const platform::InputEvent& event) {
    if (!firstResponder_) return;
    // Delegates and change handlers run inside these calls and may remove the field from the view,
    // so a reference is held until the event is done.
    Ref<ZTTextField> field(firstResponder_);
    switch (event.textAction) {
    case platform::TextAction::Commit:
        field->insertText(event.text);
        break;
    case platform::TextAction::Compose:
        field->setMarkedText(event.text);
        break;
    case platform::TextAction::DeleteBackward:
        field->deleteBackward();
        break;
    case platform::TextAction::Return:
        field->pressReturn();
        break;
    }
}

bool ZTGLView::initWithFrame(CGRect frame, platform::GLSurface* surface) {
    return initWithFrame(frame, surface, kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
}

bool ZTGLView::initWithFrame(CGRect frame, platform::GLSurface* surface, const std::string& format) {
    return initWithFrame(frame, surface, format, 0, false, nullptr, false, 0);
}

bool ZTGLView::initWithFrame(CGRect frame, platform::GLSurface* surface, const std::string& format, GLenum depth,
                             bool retained, void* sharegroup, bool multisampling, std::uint32_t samples) {
    if (!surface) return false;
    surface_ = surface;
    frame_ = frame;
    bounds_ = {{0, 0}, frame.size};

    pixelformat_ = format;
    depthFormat_ = depth;
    multiSampling_ = multisampling;
    requestedSamples_ = samples;
    preserveBackbuffer_ = retained;
    return setupSurfaceWithSharegroup(sharegroup);
}

bool ZTGLView::setupSurfaceWithSharegroup(void* sharegroup) {
    // A GL surface has no drawable properties to set: it is always opaque, the
    // colour format goes to the renderer, and no surface can be told to retain
    // its backing (preserveBackbuffer_ only records the request).
    renderer_ = ztMake<ZTES2Renderer>(ZT_INIT(initWithDepthFormat, surface_, depthFormat_, convertPixelFormat(pixelformat_), sharegroup, multiSampling_, requestedSamples_));
    if (!renderer_) return false;

    context_ = renderer_->context();
    // Off when the driver could not multisample.
    multiSampling_ = renderer_->isMultiSampling();
    platform::gles::loadExtensions();
    // Read once here and kept, so swapBuffers does not have to ask the configuration at every
    // frame.
    discardFramebufferSupported_ = ZTConfiguration::sharedConfiguration()->supportsDiscardFramebuffer();
    return true;
}

GLenum ZTGLView::convertPixelFormat(const std::string& pixelFormat) {
    // The comparison is exact, so a misspelt name gives RGBA8 instead of an error.
    return pixelFormat == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

void ZTGLView::layoutSubviews() {
    // GL calls act on whichever context is current, so the view's own must be in place before the
    // buffers are reallocated.
    if (!context_->isCurrent()) context_->makeCurrent();
    renderer_->resizeFromLayer(surface_);  // an incomplete framebuffer still reports its size
    size_ = renderer_->backingSize();
    // Told last, so a delegate that asks the view for surfaceSize() already gets the new value.
    if (layoutDelegate_) layoutDelegate_->reshapeProjection(size_);
}

void ZTGLView::swapBuffers() {
    // The renderer has no multisample framebuffer when the driver refused it,
    // whatever setMultiSampling was told since.
    const bool multisampled = multiSampling_ && renderer_->msaaFrameBuffer() != 0;
    // The resolve must come before the discard below, which gives up the multisampled colour it
    // copies from.
    if (multisampled) renderer_->resolveMultisampleFramebuffer();

    if (discardFramebufferSupported_ && platform::gles::discardFramebufferEXT) {
        if (multisampled) {
            const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
            // The colour attachment stands first in the array, so a count of 1 discards colour
            // alone and 2 adds depth. Neither is needed once the frame is resolved.
            platform::gles::discardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, depthFormat_ ? 2 : 1, attachments);
            glBindRenderbuffer(GL_RENDERBUFFER, renderer_->colorRenderBuffer());
        } else if (depthFormat_) {
            // The screen's own framebuffer names its buffers differently from a framebuffer object.
            const GLenum depth = renderer_->defaultFrameBuffer() ? GL_DEPTH_ATTACHMENT : GL_DEPTH_EXT;
            // Without multisampling only depth is given up: the colour buffer is the picture about
            // to be presented.
            platform::gles::discardFramebufferEXT(GL_FRAMEBUFFER, 1, &depth);
        }
    }

    context_->present();

    // Puts the multisample framebuffer back as the target, so the next frame is drawn into it.
    if (multisampled) glBindFramebuffer(GL_FRAMEBUFFER, renderer_->msaaFrameBuffer());
}

void ZTGLView::touchesBegan(const ZTTouchSet& touches, ZTEvent* event) {
    if (touchDelegate_) touchDelegate_->touchesBegan(touches, event);
}

void ZTGLView::touchesMoved(const ZTTouchSet& touches, ZTEvent* event) {
    if (touchDelegate_) touchDelegate_->touchesMoved(touches, event);
}

void ZTGLView::touchesEnded(const ZTTouchSet& touches, ZTEvent* event) {
    if (touchDelegate_) touchDelegate_->touchesEnded(touches, event);
}

void ZTGLView::touchesCancelled(const ZTTouchSet& touches, ZTEvent* event) {
    if (touchDelegate_) touchDelegate_->touchesCancelled(touches, event);
}

CGPoint ZTGLView::convertPointFromViewToSurface(CGPoint point) const {
    // Takes the point as a fraction of the bounds and scales it to the drawable. With bounds of
    // 320 x 480 at origin (0, 0) and a 640 x 960 drawable, (160, 120) becomes (320, 240). Until
    // the first layout size_ is zero, so points in non-empty bounds map to (0, 0).
    return {(point.x - bounds_.origin.x) / bounds_.size.width * size_.width,
            (point.y - bounds_.origin.y) / bounds_.size.height * size_.height};
}

CGRect ZTGLView::convertRectFromViewToSurface(CGRect rect) const {
    // Only the corner is shifted by the bounds origin; width and height are lengths and are just
    // scaled.
    return {convertPointFromViewToSurface(rect.origin),
            {rect.size.width * (size_.width / bounds_.size.width),
             rect.size.height * (size_.height / bounds_.size.height)}};
}

void ZTGLView::setFrame(CGRect frame) {
    frame_ = frame;
    // The bounds origin is left alone, so an offset given through setBounds survives a change of
    // frame.
    bounds_.size = frame.size;
}

void ZTGLView::setContentScaleFactor(float scale) {
    if (scale == contentScaleFactor_) return;
    contentScaleFactor_ = scale;
    // Rounds to the nearest whole pixel, halves away from zero: 333 points at factor 1.5 are 499.5
    // and ask for 500 pixels. size_ keeps its old value until layoutSubviews runs.
    surface_->resize(static_cast<int>(std::lround(bounds_.size.width * scale)),
                     static_cast<int>(std::lround(bounds_.size.height * scale)));
}
