#pragma once
// ZTRenderTexture: an off-screen drawing target. A texture attached to a GL
// framebuffer of its own (optionally with a depth or depth-and-stencil
// buffer), into which any nodes are drawn between begin() and end(), and a
// sprite, its only visited child, that shows the texture on screen centred on
// the render texture's position.
//
// The game draws outlined text with it: a label drawn several times at small
// offsets in the outline colour, the render texture placed behind the label
// and faded with it (opacity reaches the sprite). Its content size is always
// the texture's.
//
// Render textures are drawn one at a time: end() restores the framebuffer that
// begin() found but the director's viewport, not an enclosing render
// texture's. Main thread only (the current GL context).

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/textures/ZTPixelFormat.h"

namespace platform {
class Image;
}

class ZTSprite;
class ZTTexture2D;

// File formats of saveToFile.
enum ztImageFormat : std::int32_t {
    kZTImageFormatJPEG = 0,  // quality 0.9
    kZTImageFormatPNG = 1,
};

class ZTRenderTexture : public ZTNode, public ZTRGBAProtocol {
    ZT_CLASS(ZTRenderTexture)

public:
    // ---- Creation (autoreleased; null when the size is refused) --------------------------
    // Width and height in points; the texture has (int)(scale × side) pixels
    // a side (rounded up to a power of two without NPOT support). A side of 0
    // or less, or a pixel side beyond the GL's maximum texture size, is refused.
    // depthStencilFormat: a GL renderbuffer format (GL_DEPTH_COMPONENT16,
    // GL_DEPTH24_STENCIL8_OES) or 0 for none.
    static ZTRenderTexture* renderTextureWithWidth(int w, int h, ztPixelFormat format, GLenum depthStencilFormat);
    static ZTRenderTexture* renderTextureWithWidth(int w, int h, ztPixelFormat format);
    static ZTRenderTexture* renderTextureWithWidth(int w, int h);
    virtual bool initWithWidth(int w, int h);
    virtual bool initWithWidth(int w, int h, ztPixelFormat format);
    virtual bool initWithWidth(int w, int h, ztPixelFormat format, GLenum depthStencilFormat);

    // ---- Drawing into the texture ---------------------------------------------------------
    // Pushes both matrices, applies the director's projection scaled so that a
    // point lands on the texture where it would land on the screen, sets the
    // texture's viewport and binds the framebuffer.
    void begin();
    // begin, then clears the buffers of `flags` with the values given (the
    // previous clear values are put back).
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue, GLbitfield flags);
    void beginWithClear(float r, float g, float b, float a);                                       // colour
    void beginWithClear(float r, float g, float b, float a, float depthValue);                     // + depth
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);   // + stencil
    // Back to the framebuffer begin found, the director's viewport and the matrices.
    void end();
    // beginWithClear(r, g, b, a), end.
    void clear(float r, float g, float b, float a);
    // begin, depth buffer cleared to the value, end.
    void clearDepth(float depthValue);
    // Clears the stencil of whatever framebuffer is bound (so the render
    // texture's only between begin and end).
    void clearStencil(int stencilValue);

    // ---- Read-back and files -----------------------------------------------------------------
    // The texture's content (content size in pixels), rows top-down,
    // premultiplied RGBA; null when the buffers cannot be had.
    std::unique_ptr<platform::Image> newCGImage();
    // The same as a value; an empty image on failure.
    platform::Image getUIImage();
    // saveToFile(name, JPEG).
    bool saveToFile(const std::string& fileName);
    // Writes the content into the documents folder under `fileName`: JPEG
    // (quality 0.9) or PNG; another format writes nothing. The file is
    // written to a temporary name beside it and renamed, so a failure (false)
    // leaves no partial file and an existing file untouched.
    bool saveToFile(const std::string& fileName, std::int32_t format);
    // The same into a given path (saveToFile's folder is the documents folder).
    bool saveToPath(const std::string& path, std::int32_t format);

    // ---- Node ----------------------------------------------------------------------------------
    // Visits the sprite only (children other than it are drawn into the
    // texture by draw while autoDraw is on, never on screen). Through an active
    // grid it draws where it stands on screen (ZTGridPlacement::OnScreen).
    void visit() override;
    // The sprite settled, and with autoDraw the children draw would visit.
    void settle() override;
    void draw() override;
    // The texture's size in points; (0, 0) without a texture. The setter does nothing.
    CGSize contentSize() const override;
    void setContentSize(CGSize contentSize) override;

    // ---- Colour: no state of its own, the sprite's -----------------------------------------------
    // setOpacity passes the opacity to every child that has one, the sprite included.
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t opacity() const override;
    std::uint8_t displayedOpacity() const override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    // Colour goes to the sprite.
    ztColor3B color() const override;
    void setColor(ztColor3B color) override;
    ztColor3B displayedColor() const override;
    void updateDisplayedColor(ztColor3B parentColor) override;
    bool isCascadeColorEnabled() const override { return false; }
    void setCascadeColorEnabled(bool /*enabled*/) override {}
    bool isCascadeOpacityEnabled() const override { return false; }
    void setCascadeOpacityEnabled(bool /*enabled*/) override {}

    // ---- Properties -------------------------------------------------------------------------------
    ZTSprite* sprite() const { return sprite_.get(); }
    void setSprite(ZTSprite* sprite);
    // The colour target. Not retained here: the sprite keeps it alive.
    ZTTexture2D* texture() const { return texture_; }
    GLuint fbo() const { return FBO_; }
    GLuint depthRenderBuffer() const { return depthRenderBufffer_; }
    ztPixelFormat pixelFormat() const { return pixelFormat_; }
    GLbitfield clearFlags() const { return clearFlags_; }
    void setClearFlags(GLbitfield flags) { clearFlags_ = flags; }
    ztColor4F clearColor() const { return clearColor_; }
    void setClearColor(ztColor4F color) { clearColor_ = color; }
    float clearDepthValue() const { return clearDepth_; }
    void setClearDepth(float depth) { clearDepth_ = depth; }
    int clearStencilValue() const { return clearStencil_; }
    void setClearStencil(int stencil) { clearStencil_ = stencil; }
    bool autoDraw() const { return autoDraw_; }
    void setAutoDraw(bool autoDraw) { autoDraw_ = autoDraw; }

    // ---- Older names ----------------------------------------------------------------------------
    bool saveBuffer(const std::string& fileName) { return saveToFile(fileName); }
    bool saveBuffer(const std::string& fileName, std::int32_t format) { return saveToFile(fileName, format); }
    platform::Image getUIImageFromBuffer();

protected:
    ~ZTRenderTexture() override;

private:
    // Clears the buffers of `flags` with the values, putting the previous
    // clear values back afterwards.
    static void clearWith(GLbitfield flags, ztColor4F color, float depthValue, int stencilValue);
    // Sorts the children, then calls f on each but the sprite: what draw
    // visits into the texture while autoDraw is on.
    template <class F>
    void forEachDrawnChild(F&& f);

    GLuint FBO_ = 0;
    GLuint depthRenderBufffer_ = 0;
    GLint oldFBO_ = 0;
    ZTTexture2D* texture_ = nullptr;
    Ref<ZTSprite> sprite_;
    ztPixelFormat pixelFormat_ = kZTPixelFormatRGBA8888;
    GLbitfield clearFlags_ = 0;
    ztColor4F clearColor_{0, 0, 0, 0};
    float clearDepth_ = 0.0f;
    int clearStencil_ = 0;
    bool autoDraw_ = false;
};
