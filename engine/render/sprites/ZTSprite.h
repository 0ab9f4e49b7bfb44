#pragma once
// ZTSprite: the textured rectangle of the engine. A coloured node that shows a
// rectangle of a texture, optionally taken from a sprite frame (a picture of a
// sheet, possibly stored rotated or trimmed), tinted by its colour and faded
// by its opacity. Screens change its picture with setDisplayFrame; frame
// animations (ZTAnimate) do the same many times a second.
//
// A sprite keeps its four vertices ready in its quad (tl, bl, tr, br) and is
// drawn one of two ways:
//   - alone: its draw submits the quad (local positions) with one draw call;
//   - batched: while it is a descendant of a ZTSpriteBatchNode it never draws
//     itself; its quad, in the batch node's space, sits in the batch node's
//     texture atlas, kept up to date by updateTransform when the sprite is
//     dirty, and the batch node draws every quad with one call.
// The batch node sets the batch fields (setBatchNode, atlasIndex); a sprite
// removed from a batch node is standalone again.
//
// Children of a batched sprite are drawn by the batch node too, so they must
// be sprites of the batch node's texture: another child raises
// ZTInvalidArgumentException before anything changes.
//
// Non-retina devices (the director's isNotRetina): the file and frame
// factories start every sprite at half scale and record the factor in
// orzScale (ZTNode), so the "-hd" art every device loads shows at half its
// pixel size. The factories are templates so that a subclass gets its own
// class: MySprite::spriteWithSpriteFrame<MySprite>(frame).
//
// Colours: with a premultiplied texture the vertex colours are the colour
// times the opacity (opacityModifyRGB) and the sprite blends with
// (GL_ONE, GL_ONE_MINUS_SRC_ALPHA); otherwise with
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) and the colour as it is.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/actions/ZTFlipProtocol.h"
#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/textures/ZTTextureProtocol.h"

namespace platform {
class Image;
}

class ZTSpriteBatchNode;
class ZTSpriteFrame;
class ZTTexture2D;
class ZTTextureAtlas;

// The atlas index of a sprite that is in no atlas.
inline constexpr std::uint32_t kZTSpriteIndexNotInitialized = 0xFFFFFFFF;

// The texture coordinates of a rectangle of a texture (pixels; origin at the
// top-left of the picture) into the quad, for a picture stored rotated or
// not, mirrored by the flips; the exact edges of the rectangle, no inset.
// Nothing changes for a texture without pixels.
void ztSetQuadTexCoords(ztV3F_C4B_T2F_Quad& quad, CGRect rectInPixels, bool rotated, bool flipX, bool flipY,
                        float pixelsWide, float pixelsHigh);

// The corners (x1, y1)-(x2, y2) of a rectangle mapped by t into the quad's
// vertex positions at depth z; colours and texture coordinates stay.
inline void ztSetQuadVertices(ztV3F_C4B_T2F_Quad& quad, const CGAffineTransform& t, float x1, float y1, float x2,
                              float y2, float z) {
    if (t.b == 0.0f && t.c == 0.0f) {
        // Upright: each corner shares its x with one neighbour and its y with the other.
        const float left = x1 * t.a + t.tx, right = x2 * t.a + t.tx;
        const float bottom = y1 * t.d + t.ty, top = y2 * t.d + t.ty;
        quad.bl.vertices = {left, bottom, z};
        quad.br.vertices = {right, bottom, z};
        quad.tl.vertices = {left, top, z};
        quad.tr.vertices = {right, top, z};
        return;
    }
    quad.bl.vertices = {x1 * t.a + y1 * t.c + t.tx, x1 * t.b + y1 * t.d + t.ty, z};
    quad.br.vertices = {x2 * t.a + y1 * t.c + t.tx, x2 * t.b + y1 * t.d + t.ty, z};
    quad.tl.vertices = {x1 * t.a + y2 * t.c + t.tx, x1 * t.b + y2 * t.d + t.ty, z};
    quad.tr.vertices = {x2 * t.a + y2 * t.c + t.tx, x2 * t.b + y2 * t.d + t.ty, z};
}

class ZTSprite : public ZTNodeRGBA, public ZTTextureProtocol, public ZTFlipProtocol {
    ZT_CLASS(ZTSprite)

public:
    // ---- Factories (autoreleased) -------------------------------------------------
    // The whole texture; a null texture gives the empty rectangle.
    template <class T = ZTSprite>
    static T* spriteWithTexture(ZTTexture2D* texture) {
        return ztCreate<T>(ZT_INIT(initWithTexture, texture));
    }
    template <class T = ZTSprite>
    static T* spriteWithTexture(ZTTexture2D* texture, CGRect rect) {
        return ztCreate<T>(ZT_INIT(initWithTexture, texture, rect));
    }
    // The texture cache's texture of the file; null when it cannot be loaded.
    template <class T = ZTSprite>
    static T* spriteWithFile(const std::string& file) {
        const bool notRetina = deviceIsNotRetina();
        return applyNonRetinaRule(ztCreate<T>(ZT_INIT(initWithFile, file)), notRetina);
    }
    template <class T = ZTSprite>
    static T* spriteWithFile(const std::string& file, CGRect rect) {
        const bool notRetina = deviceIsNotRetina();
        return applyNonRetinaRule(ztCreate<T>(ZT_INIT(initWithFile, file, rect)), notRetina);
    }
    // The frame's texture and rectangle, then setDisplayFrame (offset,
    // rotation and untrimmed size). A null frame gives a sprite that draws nothing.
    template <class T = ZTSprite>
    static T* spriteWithSpriteFrame(ZTSpriteFrame* frame) {
        const bool notRetina = deviceIsNotRetina();
        return applyNonRetinaRule(ztCreate<T>(ZT_INIT(initWithSpriteFrame, frame)), notRetina);
    }
    // The frame of the shared sprite-frame cache (an empty name: its
    // fallback frame; a name no loaded sheet holds: an empty sprite, and one
    // warning per name); the non-retina rule applies twice.
    template <class T = ZTSprite>
    static T* spriteWithSpriteFrameName(const std::string& name) {
        ZTSpriteFrame* frame = frameNamed(name);
        const bool notRetina = deviceIsNotRetina();
        return applyNonRetinaRule(spriteWithSpriteFrame<T>(frame), notRetina);
    }
    // A texture from the image under the key in the texture cache.
    template <class T = ZTSprite>
    static T* spriteWithCGImage(const platform::Image* image, const std::string& key) {
        return ztCreate<T>(ZT_INIT(initWithCGImage, image, key));
    }

    // ---- Creation ---------------------------------------------------------------------
    ZTSprite();
    // No texture, the empty rectangle.
    bool init() override;
    virtual bool initWithTexture(ZTTexture2D* texture);
    virtual bool initWithTexture(ZTTexture2D* texture, CGRect rect);
    // Designated: program "ShaderPositionTextureColor", anchor (0.5, 0.5),
    // white, the texture's blending, the rectangle (points) and its size as
    // the content size.
    virtual bool initWithTexture(ZTTexture2D* texture, CGRect rect, bool rotated);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, CGRect rect);
    virtual bool initWithSpriteFrame(ZTSpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithCGImage(const platform::Image* image, const std::string& key);

    // "<ZTSprite = 0x... | Rect = (0.00,0.00,10.00,10.00) | tag = -1 | atlasIndex = 4294967295>"
    std::string description() const override;

    // ---- Texture rectangle and flips ---------------------------------------------------
    // setTextureRect(rect, false, rect.size).
    void setTextureRect(CGRect rect);
    // The rectangle (points) of the texture shown, stored rotated or not, in a
    // box of the untrimmed size (the content size); the picture sits at the
    // box's centre moved by the frame's offset (mirrored by the flips).
    virtual void setTextureRect(CGRect rect, bool rotated, CGSize untrimmedSize);
    virtual void setVertexRect(CGRect rect) { rect_ = rect; }
    // The texture coordinates of the rectangle (points) in the batch node's
    // texture while batched, else in the sprite's own.
    virtual void setTextureCoords(CGRect rect);
    CGRect textureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // The lower-left corner of the picture inside the content box.
    CGPoint offsetPosition() const { return offsetPosition_; }

    // Mirrors the picture (the flip actions act through ZTFlipProtocol); a
    // change recomputes the texture rectangle once.
    bool isFlipX() const override { return flipX_; }
    void setFlipX(bool flipX) override;
    bool isFlipY() const override { return flipY_; }
    void setFlipY(bool flipY) override;

    // ---- Frames -------------------------------------------------------------------------
    // Shows the frame: its texture (unless batched), rectangle, rotation,
    // offset and untrimmed size. Null drops the texture and shows nothing.
    virtual void setDisplayFrame(ZTSpriteFrame* frame);
    // A new frame (autoreleased) of what the sprite shows now.
    virtual ZTSpriteFrame* displayFrame() const;
    // Same rectangle, texture and offset.
    virtual bool isFrameDisplayed(ZTSpriteFrame* frame) const;
    // Frame `index` of the shared animation cache's animation; an unknown
    // animation shows nothing; an index beyond its frames raises
    // ZTRangeException.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, std::uint32_t index);

    // ---- Texture and blending (ZTTextureProtocol) ------------------------------------------
    ZTTexture2D* texture() const override { return texture_.get(); }
    // Ignored while batched; else takes the texture and its blending (the
    // rectangle stays).
    void setTexture(ZTTexture2D* texture) override;
    ztBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ztBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    // The blending and opacityModifyRGB of the texture's premultiplication.
    virtual void updateBlendFunc();

    // ---- Colour --------------------------------------------------------------------------
    void setColor(ztColor3B color) override;
    void updateDisplayedColor(ztColor3B parentColor) override;
    void setOpacity(std::uint8_t opacity) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }
    // The four vertex colours from the displayed colour and opacity; while
    // batched, the atlas slot too.
    virtual void updateColor();

    // ---- Geometry (marks a batched sprite dirty) --------------------------------------------
    void setPosition(CGPoint position) override;
    void setRotation(float rotation) override;
    void setRotationX(float rotationX) override;
    void setRotationY(float rotationY) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setVertexZ(float vertexZ) override;
    void setAnchorPoint(CGPoint anchorPoint) override;
    void setVisible(bool visible) override;

    // ---- Children ----------------------------------------------------------------------------
    using ZTNode::addChild;
    using ZTNode::removeChild;
    // While batched the child joins the batch node's atlas too.
    void addChild(ZTNode* child, std::int32_t z, std::int32_t tag) override;
    void reorderChild(ZTNode* child, std::int32_t z) override;
    void removeChild(ZTNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;

    // ---- Drawing -------------------------------------------------------------------------------
    // Standalone: one draw call of the quad.
    void draw() override;

    // ---- Batch support (the batch node's side) --------------------------------------------------
    // The batch node drawing this sprite, or null. Not retained: the batch
    // node holds the sprite (as a descendant) and clears this link before it
    // lets the sprite go or goes itself.
    ZTSpriteBatchNode* batchNode() const { return batchNode_; }
    // A node: batched (identity transform to batch, the node's atlas). Null:
    // standalone again (no atlas index, local vertex positions).
    virtual void setBatchNode(ZTSpriteBatchNode* batchNode);
    // The batch node's atlas; not retained, cleared with the batch node.
    ZTTextureAtlas* textureAtlas() const { return textureAtlas_; }
    void setTextureAtlas(ZTTextureAtlas* atlas) { textureAtlas_ = atlas; }
    std::uint32_t atlasIndex() const { return atlasIndex_; }
    void setAtlasIndex(std::uint32_t index) { atlasIndex_ = index; }
    // Whether the atlas quad must be recomputed. The batch node walks its
    // sprites only after one was marked dirty (setDirty, a change of
    // geometry, frame or colour); a subclass that answers true on its own is
    // seen at its first update and keeps the batch node walking, one that
    // turns dirty later by itself calls setDirty(true).
    virtual bool isDirty() const { return dirty_; }
    void setDirty(bool dirty);
    const ztV3F_C4B_T2F_Quad& quad() const { return quad_; }
    // Batched: recomputes the atlas quad when dirty (positions in the batch
    // node's space, or zero when hidden), then the children's.
    virtual void updateTransform();
    // Marks the sprite and, with children, its sprite subtree dirty.
    virtual void setDirtyRecursively(bool dirty);
    // Marks the children for sorting here and in every sprite up to the batch node.
    virtual void setReorderChildDirtyRecursively();

    // ---- Older names (forward to the operations above) ----
    // The batch node's texture and rectangle, then batched by it.
    static ZTSprite* spriteWithBatchNode(ZTSpriteBatchNode* batchNode, CGRect rect);
    virtual bool initWithBatchNode(ZTSpriteBatchNode* batchNode, CGRect rect);
    ZTSpriteFrame* displayedFrame() const { return displayFrame(); }

protected:
    ~ZTSprite() override;

    static bool deviceIsNotRetina();
    static ZTSpriteFrame* frameNamed(const std::string& name);
    // Halves the scale of a sprite made on a non-retina device and records it in orzScale.
    template <class T>
    static T* applyNonRetinaRule(T* sprite, bool notRetina) {
        if (sprite && notRetina) halveScale(sprite);
        return sprite;
    }
    static void halveScale(ZTSprite* sprite);

    // After a geometry setter: a batched sprite (and its subtree) becomes dirty once.
    void markTransformChanged();
    // The local vertex positions of the rectangle at offsetPosition.
    void setLocalVertexPositions();

private:
    // What updateTransform reads and writes for a moved sprite comes first,
    // together, so that a frame touches few of the sprite's cache lines.
    ZTSpriteBatchNode* batchNode_ = nullptr;
    ZTTextureAtlas* textureAtlas_ = nullptr;
    std::uint32_t atlasIndex_ = kZTSpriteIndexNotInitialized;
    bool dirty_ = false;
    bool recursiveDirty_ = false;
    bool hasChildren_ = false;
    bool shouldBeHidden_ = false;
    CGPoint offsetPosition_ = CGPointZero;
    CGRect rect_ = CGRectZero;
    CGAffineTransform transformToBatch_ = CGAffineTransformIdentity;
    ztV3F_C4B_T2F_Quad quad_{};

    Ref<ZTTexture2D> texture_;
    ztBlendFunc blendFunc_{1, 0x0303};  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    CGPoint unflippedOffsetPositionFromCenter_ = CGPointZero;
    bool rectRotated_ = false;
    bool opacityModifyRGB_ = true;
    bool flipX_ = false;
    bool flipY_ = false;
};

// A sprite for a physics body: always dirty, so a batched one recomputes its
// quad every frame. No body is attached anywhere in the engine.
class ZTPhysicsSprite : public ZTSprite {
    ZT_CLASS(ZTPhysicsSprite)

public:
    bool isDirty() const override { return true; }
    bool ignoreBodyRotation() const { return ignoreBodyRotation_; }
    void setIgnoreBodyRotation(bool ignore) { ignoreBodyRotation_ = ignore; }

protected:
    ~ZTPhysicsSprite() override = default;

private:
    bool ignoreBodyRotation_ = false;
};
