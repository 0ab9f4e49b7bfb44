/*
 * Builds sprite frames and keeps their measurements in two units, pixels and points. The factories
 * and the other initialisers end in one designated initialiser, which takes pixels and derives the
 * points; the variants given points first multiply them by the content scale factor. The setters
 * of the rectangle and the offset repeat that conversion, so both units agree at the scale of that
 * moment. A frame may hold a texture object, a file name or both, and texture() chooses between
 * them at each call.
 */
#include "engine/render/sprites/ZTSpriteFrame.h"

#include <fmt/format.h>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"

namespace {

CGRect scaled(CGRect r, float f) {
    return CGRectMake(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

}  // namespace

ZTSpriteFrame* ZTSpriteFrame::frameWithTexture(ZTTexture2D* texture, CGRect rect) {
    return ztCreate<ZTSpriteFrame>(ZT_INIT(initWithTexture, texture, rect));
}

ZTSpriteFrame* ZTSpriteFrame::frameWithTextureFilename(const std::string& filename, CGRect rect) {
    return ztCreate<ZTSpriteFrame>(ZT_INIT(initWithTextureFilename, filename, rect));
}

ZTSpriteFrame* ZTSpriteFrame::frameWithTexture(ZTTexture2D* texture, CGRect rectInPixels, bool rotated,
                                               CGPoint offsetInPixels, CGSize originalSizeInPixels) {
    return ztCreate<ZTSpriteFrame>(
        ZT_INIT(initWithTexture, texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels));
}

ZTSpriteFrame* ZTSpriteFrame::frameWithTextureFilename(const std::string& filename, CGRect rectInPixels,
                                                       bool rotated, CGPoint offsetInPixels,
                                                       CGSize originalSizeInPixels) {
    return ztCreate<ZTSpriteFrame>(
        ZT_INIT(initWithTextureFilename, filename, rectInPixels, rotated, offsetInPixels, originalSizeInPixels));
}

bool ZTSpriteFrame::initWithTexture(ZTTexture2D* texture, CGRect rect) {
    const float s = ztContentScaleFactor();
    // Points become pixels here and the designated initialiser divides them back: at scale 2, (10,
    // 20, 30, 40) is stored as pixels (20, 40, 60, 80). Passing the rectangle's own size as the
    // original size says that nothing was trimmed.
    const CGRect pixels = scaled(rect, s);
    return initWithTexture(texture, pixels, false, CGPointZero, pixels.size);
}

bool ZTSpriteFrame::initWithTextureFilename(const std::string& filename, CGRect rect) {
    const float s = ztContentScaleFactor();
    const CGRect pixels = scaled(rect, s);
    return initWithTextureFilename(filename, pixels, false, CGPointZero, pixels.size);
}

bool ZTSpriteFrame::initWithTexture(ZTTexture2D* texture, CGRect rectInPixels, bool rotated, CGPoint offsetInPixels,
                                    CGSize originalSizeInPixels) {
    setTexture(texture);
    const float s = ztContentScaleFactor();
    rectInPixels_ = rectInPixels;
    // The point values are a snapshot: a later change of the scale factor leaves them as they are.
    // At scale 2 a pixel offset of (3, -4) gives (1.5, -2).
    rect_ = scaled(rectInPixels, 1.0f / s);
    offsetInPixels_ = offsetInPixels;
    offset_ = CGPointMake(offsetInPixels.x / s, offsetInPixels.y / s);
    originalSizeInPixels_ = originalSizeInPixels;
    originalSize_ = CGSizeMake(originalSizeInPixels.width / s, originalSizeInPixels.height / s);
    rotated_ = rotated;
    return true;
}

bool ZTSpriteFrame::initWithTextureFilename(const std::string& filename, CGRect rectInPixels, bool rotated,
                                            CGPoint offsetInPixels, CGSize originalSizeInPixels) {
    // The null texture leaves texture_ empty, which is what makes texture() fall through to the
    // file name.
    if (!initWithTexture(nullptr, rectInPixels, rotated, offsetInPixels, originalSizeInPixels)) return false;
    textureFilename_ = filename;
    return true;
}

ZTSpriteFrame::ZTSpriteFrame() = default;

ZTSpriteFrame::~ZTSpriteFrame() = default;

ZTSpriteFrame* ZTSpriteFrame::copy() const {
    // The copy is made as this frame's own class (ztCreate needs the static
    // type, so a subclass that adds fields overrides copy).
    ZTSpriteFrame* frame = frameWithTextureFilename(textureFilename_, rectInPixels_, rotated_, offsetInPixels_,
                                                    originalSizeInPixels_);
    // Reads the field and not texture(), which would load the image of a frame known only by its
    // file name.
    frame->setTexture(texture_.get());
    return frame;
}

std::string ZTSpriteFrame::description() const {
    // The units are mixed: the rectangle is printed in points, the offset in pixels. A frame
    // without a file name prints (null), even when it has a texture object.
    return fmt::format("<{} = {} | Texture={}, Rect = ({:.2f},{:.2f},{:.2f},{:.2f})> rotated:{} offset=({:.2f},{:.2f})",
                       className(), static_cast<const void*>(this),
                       textureFilename_.empty() ? std::string("(null)") : textureFilename_, rect_.origin.x,
                       rect_.origin.y, rect_.size.width, rect_.size.height, rotated_ ? 1 : 0, offsetInPixels_.x,
                       offsetInPixels_.y);
}

void ZTSpriteFrame::setRect(CGRect rect) {
    rect_ = rect;
    // Only the rectangle follows; the offset and the original size keep their values.
    rectInPixels_ = scaled(rect, ztContentScaleFactor());
}

void ZTSpriteFrame::setRectInPixels(CGRect rectInPixels) {
    rectInPixels_ = rectInPixels;
    rect_ = scaled(rectInPixels, 1.0f / ztContentScaleFactor());
}

void ZTSpriteFrame::setOffset(CGPoint offset) {
    offset_ = offset;
    const float s = ztContentScaleFactor();
    offsetInPixels_ = CGPointMake(offset.x * s, offset.y * s);
}

void ZTSpriteFrame::setOffsetInPixels(CGPoint offsetInPixels) {
    offsetInPixels_ = offsetInPixels;
    const float s = ztContentScaleFactor();
    offset_ = CGPointMake(offsetInPixels.x / s, offsetInPixels.y / s);
}

ZTTexture2D* ZTSpriteFrame::texture() const {
    if (texture_) return texture_.get();
    if (!textureFilename_.empty()) return ZTTextureCache::sharedTextureCache()->addImage(textureFilename_);
    return nullptr;
}

// The object takes precedence over a file name, which is kept; setting null hands the choice back
// to the name.
void ZTSpriteFrame::setTexture(ZTTexture2D* texture) { texture_ = texture; }
