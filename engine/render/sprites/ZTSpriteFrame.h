#pragma once
// ZTSpriteFrame: one picture inside a texture. It names the rectangle the
// picture occupies (in pixels and in points), whether it is stored rotated a
// quarter turn clockwise, the offset of the trimmed picture from the centre of
// its untrimmed box and that box's size, and the texture: a texture object, or
// only the texture's file name, in which case the texture cache loads it the
// first time it is asked for.
//
// Pixel rectangles are measured from the top-left corner of the texture image
// with y downwards; a rotated frame's width and height are those of the
// unrotated picture. Points are pixels divided by the content scale factor,
// taken when each value is set. Sprites show frames (ZTSprite::setDisplayFrame)
// and animations are lists of them.
//
// Main thread only.

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"

class ZTTexture2D;

class ZTSpriteFrame : public ZTObject {
    ZT_CLASS(ZTSpriteFrame)

public:
    // Autoreleased.
    static ZTSpriteFrame* frameWithTexture(ZTTexture2D* texture, CGRect rect);
    static ZTSpriteFrame* frameWithTextureFilename(const std::string& filename, CGRect rect);
    static ZTSpriteFrame* frameWithTexture(ZTTexture2D* texture, CGRect rectInPixels, bool rotated,
                                           CGPoint offsetInPixels, CGSize originalSizeInPixels);
    static ZTSpriteFrame* frameWithTextureFilename(const std::string& filename, CGRect rectInPixels, bool rotated,
                                                   CGPoint offsetInPixels, CGSize originalSizeInPixels);

    ZTSpriteFrame();
    // The rectangle in points: not rotated, no offset, untrimmed size = its size.
    virtual bool initWithTexture(ZTTexture2D* texture, CGRect rect);
    virtual bool initWithTextureFilename(const std::string& filename, CGRect rect);
    // Designated: the pixel values, and their point values at the current scale.
    virtual bool initWithTexture(ZTTexture2D* texture, CGRect rectInPixels, bool rotated, CGPoint offsetInPixels,
                                 CGSize originalSizeInPixels);
    // The same without a texture object: the texture is loaded by file name.
    virtual bool initWithTextureFilename(const std::string& filename, CGRect rectInPixels, bool rotated,
                                         CGPoint offsetInPixels, CGSize originalSizeInPixels);

    // A frame of the same class with the same file name, pixel values and
    // texture object (none stays none, so the copy loads lazily too); autoreleased.
    virtual ZTSpriteFrame* copy() const;

    // "<ZTSpriteFrame = 0x... | Texture=name.png, Rect = (0.00,0.00,10.00,10.00)> rotated:0 offset=(0.00,0.00)"
    std::string description() const override;

    // Setting one unit sets the other.
    CGRect rect() const { return rect_; }
    void setRect(CGRect rect);
    CGRect rectInPixels() const { return rectInPixels_; }
    void setRectInPixels(CGRect rectInPixels);
    CGPoint offset() const { return offset_; }
    void setOffset(CGPoint offset);
    CGPoint offsetInPixels() const { return offsetInPixels_; }
    void setOffsetInPixels(CGPoint offsetInPixels);
    // Setting one of these does not change the other unit.
    CGSize originalSize() const { return originalSize_; }
    void setOriginalSize(CGSize size) { originalSize_ = size; }
    CGSize originalSizeInPixels() const { return originalSizeInPixels_; }
    void setOriginalSizeInPixels(CGSize size) { originalSizeInPixels_ = size; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }

    // The texture object, or else the texture cache's texture of the file name
    // (asked again on every call, not kept), or null.
    ZTTexture2D* texture() const;
    void setTexture(ZTTexture2D* texture);
    // The file name, or empty when the frame was made from a texture object.
    const std::string& textureFilename() const { return textureFilename_; }

protected:
    ~ZTSpriteFrame() override;

private:
    CGRect rect_ = CGRectZero;
    CGRect rectInPixels_ = CGRectZero;
    bool rotated_ = false;
    CGPoint offset_ = CGPointZero;
    CGPoint offsetInPixels_ = CGPointZero;
    CGSize originalSize_ = CGSizeZero;
    CGSize originalSizeInPixels_ = CGSizeZero;
    Ref<ZTTexture2D> texture_;
    std::string textureFilename_;
};
