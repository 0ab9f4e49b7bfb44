/*
 * Owns a texture with a framebuffer around it, lets callers draw into it between begin and end,
 * and shows the result through a sprite child. begin saves the matrices and the bound framebuffer
 * and end restores them, so the two must be paired; clearing, automatic drawing of the children
 * and read-back are built on that pair. Opacity and colour are those of the sprite, and the size
 * is that of the texture. Saving reads the pixels back, turns them top row first, encodes them and
 * replaces the target file in one step.
 */
#include "engine/render/nodes/ZTRenderTexture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>
#include <vector>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTNodeGrid.h"
#include "platform/fs/Folders.h"
#include "platform/image/Image.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"
#include "platform/image/RGBAImage.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTexture2D.h"

namespace {

constexpr int kJPEGQuality = 90;

// Straight colours from premultiplied ones (a PNG file holds straight alpha).
platform::RGBAImage unpremultiplied(const platform::Image& image) {
    platform::RGBAImage out(image.width(), image.height());
    const std::vector<std::uint8_t>& in = image.pixels();
    for (std::size_t i = 0; i + 3 < in.size(); i += 4) {
        const unsigned a = in[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding a / 2 rounds to nearest: a colour of 64 with alpha 128 gives (16320 + 64) /
            // 128 = 128. Alpha 0 would divide by zero and holds no colour, so it gives 0; a colour
            // greater than its alpha would pass 255 and is capped below.
            const unsigned v = a == 0 ? 0u : (in[i + c] * 255u + a / 2) / a;
            out.pixels[i + c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
        }
        out.pixels[i + 3] = static_cast<std::uint8_t>(a);
    }
    return out;
}

// Writes the bytes to a temporary file beside `path` and renames it over
// `path`: a reader never sees a partial file, and a failure leaves none.
bool writeAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path temporary = path;
    temporary += ".partial";
    std::error_code ignored;
    {
        // The inner scope ends the stream's life before the rename.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so an error such as a full disk may show only here;
        // the stream is therefore tested again after it.
        if (file) file.close();
        if (!file) {
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // The error_code overload keeps a failed removal from throwing; the answer is false either
        // way.
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace

// ---- Creation ---------------------------------------------------------------------------

ZTRenderTexture* ZTRenderTexture::renderTextureWithWidth(int w, int h, ztPixelFormat format,
                                                         GLenum depthStencilFormat) {
    return ztCreate<ZTRenderTexture>(ZT_INIT(initWithWidth, w, h, format, depthStencilFormat));
}

ZTRenderTexture* ZTRenderTexture::renderTextureWithWidth(int w, int h, ztPixelFormat format) {
    return ztCreate<ZTRenderTexture>(ZT_INIT(initWithWidth, w, h, format));
}

ZTRenderTexture* ZTRenderTexture::renderTextureWithWidth(int w, int h) {
    return ztCreate<ZTRenderTexture>(ZT_INIT(initWithWidth, w, h));
}

bool ZTRenderTexture::initWithWidth(int w, int h) { return initWithWidth(w, h, kZTPixelFormatRGBA8888, 0); }

bool ZTRenderTexture::initWithWidth(int w, int h, ztPixelFormat format) { return initWithWidth(w, h, format, 0); }

bool ZTRenderTexture::initWithWidth(int w, int h, ztPixelFormat format, GLenum depthStencilFormat) {
    if (!ZTNode::init()) return false;

    // Refuse what no texture can hold before any GL name is made.
    const float scale = ztContentScaleFactor();
    // Sizes arrive in points and the texture is measured in pixels: 100 points at a scale of 2 are
    // 200 pixels, padded to 256 where only powers of two are supported. The content size stays
    // 200, and drawing and read-back use that.
    const int contentW = static_cast<int>(scale * static_cast<float>(w));
    const int contentH = static_cast<int>(scale * static_cast<float>(h));
    if (w <= 0 || h <= 0 || contentW <= 0 || contentH <= 0) return false;
    const ZTTextureDeviceFacts facts = ZTTexture2D::deviceFacts();
    std::uint32_t pixelsW = static_cast<std::uint32_t>(contentW);
    std::uint32_t pixelsH = static_cast<std::uint32_t>(contentH);
    if (!facts.supportsNPOT) {
        pixelsW = nextPowerOfTwo(pixelsW);
        pixelsH = nextPowerOfTwo(pixelsH);
    }
    // A limit of 0 or less counts as unknown and is not tested. The check is made on the padded
    // size and before the zero buffer is allocated.
    if (facts.maxTextureSize > 0 && (static_cast<std::int64_t>(pixelsW) > facts.maxTextureSize ||
                                     static_cast<std::int64_t>(pixelsH) > facts.maxTextureSize))
        return false;

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO_);
    pixelFormat_ = format;

    Ref<ZTTexture2D> texture;
    {
        // Uploading zeros makes the new texture start out transparent black instead of undefined.
        // Four bytes a pixel is the size for RGBA8888, and the block frees the buffer as soon as
        // the texture is made.
        const std::vector<std::uint8_t> zeros(std::size_t(pixelsW) * pixelsH * 4, 0);
        texture = ztMake<ZTTexture2D>(ZT_INIT(initWithData, zeros.data(), format, pixelsW, pixelsH,
                                              CGSizeMake(contentW, contentH)));
    }
    if (!texture) return false;
    texture_ = texture.get();

    // Both bindings are put back at the end of the initialiser, so creating a render texture in
    // the middle of other drawing does not redirect it.
    GLint oldRBO = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);

    glGenFramebuffers(1, &FBO_);
    glBindFramebuffer(GL_FRAMEBUFFER, FBO_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->name(), 0);

    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &depthRenderBufffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRenderBufffer_);
        // The storage uses the padded size, matching the colour texture: in OpenGL ES 2 all
        // attachments of a framebuffer must have the same dimensions.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<GLsizei>(pixelsW),
                              static_cast<GLsizei>(pixelsH));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderBufffer_);
        // The packed format holds depth and stencil in one buffer, which is therefore attached at
        // both points.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRenderBufffer_);
    }

    texture_->setAliasTexParameters();

    setSprite(ZTSprite::spriteWithTexture(texture_));
    // Rows of the texture run bottom-up.
    sprite_->setScaleY(-1.0f);
    // This is the blending for premultiplied colours, which are what the read-back also takes the
    // texture to hold.
    sprite_->setBlendFunc(ztBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    sprite_->setOpacityModifyRGB(true);

    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO_));

    autoDraw_ = false;
    addChild(sprite_.get());
    return true;
}

// Deleting GL names needs the context to be current. A name of 0 was never generated and is
// skipped.
ZTRenderTexture::~ZTRenderTexture() {
    if (FBO_) glDeleteFramebuffers(1, &FBO_);
    if (depthRenderBufffer_) glDeleteRenderbuffers(1, &depthRenderBufffer_);
}

// Only the reference changes. The child list is left as it is, so a replacement is not a child
// until it is added.
void ZTRenderTexture::setSprite(ZTSprite* sprite) { sprite_ = sprite; }

// ---- Drawing into the texture ---------------------------------------------------------------

void ZTRenderTexture::begin() {
    // Both stacks are pushed before the director's projection is applied, so that the two pops in
    // end undo whatever is loaded or multiplied here.
    matrixStackMode(ZT_MATRIX_PROJECTION);
    matrixStackPush();
    matrixStackMode(ZT_MATRIX_MODELVIEW);
    matrixStackPush();

    ZTDirector* director = ZTDirector::sharedDirector();
    director->setProjection(director->projection());

    const CGSize texSize = texture_->contentSizeInPixels();
    // Covers the content only, not the padding of a texture rounded up to powers of two.
    glViewport(0, 0, static_cast<GLsizei>(texSize.width), static_cast<GLsizei>(texSize.height));

    // Scale the window's projection so that a point lands on the texture where
    // it lands on the screen. Without a window size (no view) the texture's
    // own size in points stands for the window.
    const CGSize winSize = director->winSizeInPixels();
    if (winSize.width > 0 && winSize.height > 0) {
        // Bounds of ±1 / ratio scale by the ratio. A window 960 pixels wide over a texture of 480
        // gives a ratio of 2 and bounds of ±0.5, so x is doubled and the texture holds the part of
        // the scene that fits at full size.
        const float widthRatio = static_cast<float>(winSize.width / texSize.width);
        const float heightRatio = static_cast<float>(winSize.height / texSize.height);
        ztMat4 orthoMatrix;
        mat4Orthographic(orthoMatrix, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                         1.0f / heightRatio, -1, 1);
        matrixStackMultiply(orthoMatrix);
    } else {
        const float scale = ztContentScaleFactor();
        matrixStackMode(ZT_MATRIX_PROJECTION);
        matrixStackLoadIdentity();
        ztMat4 orthoMatrix;
        // One unit is one point: 512 pixels at a scale of 2 give a range of 0 to 256.
        mat4Orthographic(orthoMatrix, 0, static_cast<float>(texSize.width) / scale, 0,
                         static_cast<float>(texSize.height) / scale, -1024, 1024);
        matrixStackMultiply(orthoMatrix);
        matrixStackMode(ZT_MATRIX_MODELVIEW);
        matrixStackLoadIdentity();
    }

    // Read again on each begin, as the target bound now need not be the one bound at creation. A
    // second begin on the same node before its end would overwrite the saved value, so calls must
    // not nest on one node.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO_);
    glBindFramebuffer(GL_FRAMEBUFFER, FBO_);
}

// Clears the framebuffer that is currently bound. Clear values are global GL state, so each one
// the flags select is saved, replaced for the clear and then restored; the others are not touched.
void ZTRenderTexture::clearWith(GLbitfield flags, ztColor4F color, float depthValue, int stencilValue) {
    GLfloat oldColor[4] = {0, 0, 0, 0};
    GLfloat oldDepth = 0;
    GLint oldStencil = 0;
    if (flags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glClearColor(color.r, color.g, color.b, color.a);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glClearDepthf(depthValue);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(stencilValue);
    }
    glClear(flags);
    if (flags & GL_COLOR_BUFFER_BIT) glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    if (flags & GL_DEPTH_BUFFER_BIT) glClearDepthf(oldDepth);
    if (flags & GL_STENCIL_BUFFER_BIT) glClearStencil(oldStencil);
}

void ZTRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                     GLbitfield flags) {
    // The target has to be bound first, or the clear would hit the caller's framebuffer. It stays
    // bound until the caller calls end.
    begin();
    clearWith(flags, ztColor4F{r, g, b, a}, depthValue, stencilValue);
}

void ZTRenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void ZTRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ZTRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void ZTRenderTexture::end() {
    ZTDirector* director = ZTDirector::sharedDirector();
    // The old target comes back before the viewport is set for it. The pops mirror the pushes in
    // begin and leave the modelview stack current, the one that nodes push their transforms on.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO_));
    director->setViewport();
    matrixStackMode(ZT_MATRIX_PROJECTION);
    matrixStackPop();
    matrixStackMode(ZT_MATRIX_MODELVIEW);
    matrixStackPop();
}

void ZTRenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void ZTRenderTexture::clearDepth(float depthValue) {
    begin();
    clearWith(GL_DEPTH_BUFFER_BIT, ztColor4F{0, 0, 0, 0}, depthValue, 0);
    end();
}

void ZTRenderTexture::clearStencil(int stencilValue) {
    clearWith(GL_STENCIL_BUFFER_BIT, ztColor4F{0, 0, 0, 0}, 0, stencilValue);
}

// ---- Node ---------------------------------------------------------------------------------

void ZTRenderTexture::visit() {
    if (!isVisible()) return;
    matrixStackPush();
    ZTNodeGridPass gridPass(this, ZTGridPlacement::OnScreen);
    transform();
    // The sprite is visited before draw refills the texture, so with automatic drawing it shows
    // what the previous visit drew.
    if (sprite_) sprite_->visit();
    draw();
    gridPass.end();
    matrixStackPop();
    setOrderOfArrival(0);
}

// Calls f on the children in drawing order, leaving out the sprite: it shows this texture, and
// drawing it into the texture would make GL read and write the same image.
template <class F>
void ZTRenderTexture::forEachDrawnChild(F&& f) {
    sortAllChildren();
    const ZTArray* kids = children();
    if (!kids) return;
    // By index over the live array: a child may remove itself while drawn.
    for (std::uint32_t i = 0; i < kids->count(); ++i) {
        ZTNode* child = static_cast<ZTNode*>(kids->objectAtIndex(i));
        if (child == sprite_.get()) continue;
        // Holds the child for the length of the call, so one that removes itself is not destroyed
        // while its own method is running.
        Ref<ZTNode> keep(child);
        f(child);
    }
}

void ZTRenderTexture::settle() {
    if (!isVisible()) return;
    if (sprite_) sprite_->settle();
    // Children other than the sprite are drawn only when automatic drawing is on, so only then are
    // they settled. The order and the skipping of the sprite are the same as in draw.
    if (autoDraw_) forEachDrawnChild([](ZTNode* child) { child->settle(); });
    setOrderOfArrival(0);
}

void ZTRenderTexture::draw() {
    if (!autoDraw_) return;
    begin();
    // With no flags set nothing is cleared, and each pass draws over what the texture already
    // holds.
    if (clearFlags_) clearWith(clearFlags_, clearColor_, clearDepth_, clearStencil_);
    forEachDrawnChild([](ZTNode* child) { child->visit(); });
    end();
}

CGSize ZTRenderTexture::contentSize() const { return texture_ ? texture_->contentSize() : CGSizeZero; }

// Ignored, since the size is that of the texture.
void ZTRenderTexture::setContentSize(CGSize /*contentSize*/) {}

// ---- Colour ----------------------------------------------------------------------------------

void ZTRenderTexture::setOpacity(std::uint8_t opacity) {
    // Reaches every child that takes a colour and opacity, and the sprite among them only because
    // it was added as a child. setColor differs: it goes to the sprite alone.
    if (const ZTArray* kids = children()) {
        for (ZTNode* child : kids->as<ZTNode>())
            if (auto* rgba = dynamic_cast<ZTRGBAProtocol*>(child)) rgba->setOpacity(opacity);
    }
}

std::uint8_t ZTRenderTexture::opacity() const { return sprite_ ? sprite_->opacity() : 0; }

std::uint8_t ZTRenderTexture::displayedOpacity() const { return sprite_ ? sprite_->displayedOpacity() : 0; }

// A cascade from the parent is handed to the sprite only; the other children are not touched.
void ZTRenderTexture::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    if (sprite_) sprite_->updateDisplayedOpacity(parentOpacity);
}

ztColor3B ZTRenderTexture::color() const { return sprite_ ? sprite_->color() : ztColor3B{0, 0, 0}; }

void ZTRenderTexture::setColor(ztColor3B color) {
    if (sprite_) sprite_->setColor(color);
}

ztColor3B ZTRenderTexture::displayedColor() const {
    return sprite_ ? sprite_->displayedColor() : ztColor3B{0, 0, 0};
}

void ZTRenderTexture::updateDisplayedColor(ztColor3B parentColor) {
    if (sprite_) sprite_->updateDisplayedColor(parentColor);
}

// ---- Read-back and files -------------------------------------------------------------------

std::unique_ptr<platform::Image> ZTRenderTexture::newCGImage() {
    // Answers null without a texture, for an empty size, or when the buffers cannot be allocated.
    if (!texture_) return nullptr;
    const CGSize size = texture_->contentSizeInPixels();
    const int w = static_cast<int>(size.width);
    const int h = static_cast<int>(size.height);
    if (w <= 0 || h <= 0) return nullptr;
    const std::size_t rowBytes = std::size_t(w) * 4;

    std::vector<std::uint8_t> bottomUp;
    std::vector<std::uint8_t> topDown;
    // Both buffers are allocated before begin, so running out of memory cannot leave the
    // framebuffer and matrices switched.
    try {
        bottomUp.resize(rowBytes * std::size_t(h));
        topDown.resize(rowBytes * std::size_t(h));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    begin();
    GLint oldAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlignment);
    // Rows must be packed without gaps, as the buffer has exactly w × 4 bytes for each. With an
    // alignment of 8 a row of 3 pixels would take 16 bytes instead of 12 and the read would run
    // past the end. The caller's setting is restored afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);
    end();

    // GL's first row is the bottom one; the picture's is the top.
    for (int y = 0; y < h; ++y) {
        // With 4 rows, picture row 0 comes from GL row 3 and picture row 3 from GL row 0.
        std::copy_n(bottomUp.data() + std::size_t(h - 1 - y) * rowBytes, rowBytes,
                    topDown.data() + std::size_t(y) * rowBytes);
    }
    return std::make_unique<platform::Image>(
        platform::Image::colour(w, h, platform::ImageAlphaInfo::PremultipliedLast, std::move(topDown)));
}

platform::Image ZTRenderTexture::getUIImage() {
    std::unique_ptr<platform::Image> image = newCGImage();
    // A failed read-back gives a default-constructed image, not an error.
    return image ? std::move(*image) : platform::Image();
}

platform::Image ZTRenderTexture::getUIImageFromBuffer() { return getUIImage(); }

bool ZTRenderTexture::saveToFile(const std::string& fileName) { return saveToFile(fileName, kZTImageFormatJPEG); }

bool ZTRenderTexture::saveToFile(const std::string& fileName, std::int32_t format) {
    return saveToPath((platform::documentsFolder() / fileName).string(), format);
}

bool ZTRenderTexture::saveToPath(const std::string& path, std::int32_t format) {
    // An unknown format is refused before the costly read-back.
    if (format != kZTImageFormatJPEG && format != kZTImageFormatPNG) return false;
    std::unique_ptr<platform::Image> image = newCGImage();
    if (!image) return false;

    std::vector<std::uint8_t> bytes;
    if (format == kZTImageFormatPNG) {
        // Encoding is finished in memory first, so a failure here leaves an existing file at the
        // path as it was.
        if (!platform::encodePNG(unpremultiplied(*image), bytes)) return false;
    } else {
        // JPEG has no alpha: the premultiplied colours are the picture over black.
        platform::RGBAImage rgba;
        rgba.width = image->width();
        rgba.height = image->height();
        // The pixels can be moved out because the image is this function's own copy and is not
        // used again.
        rgba.pixels = std::move(image->pixels());
        if (!platform::encodeJPEG(rgba, kJPEGQuality, bytes)) return false;
    }
    return writeAtomically(path, bytes);
}
