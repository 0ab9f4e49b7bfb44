/*
 * Draws one textured rectangle, either by itself or as a quad in a batch node's atlas. Frame,
 * rectangle and flip changes meet in setTextureRect, which derives size, texture coordinates and
 * offset for the quad_ that both modes use. Alone, the quad holds local positions and draw() sends
 * it. In a batch, geometry setters mark the sprite dirty and notify the batch node, and
 * updateTransform later writes batch-space positions to the atlas. Colour changes pass through
 * updateColor, which bakes the tint into the four vertices. Child changes keep the batch's atlas
 * in step with the node tree.
 */
#include "engine/render/sprites/ZTSprite.h"

#include <GLES2/gl2.h>

#include <utility>

#include <fmt/format.h>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSpriteBatchNode.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "engine/render/textures/ZTTextureCache.h"

namespace {

// The single-precision float nearest 1/255.
constexpr float kOneOver255 = 0.003921569f;

// The colour channels already contain alpha here, so the source factor is one; the straight
// variant below leaves that multiplication to the blending stage.
constexpr ztBlendFunc kBlendPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
constexpr ztBlendFunc kBlendStraight{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

CGRect scaledRect(CGRect r, float s) { return CGRectMake(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s); }

// Null maps to 0, the GL name for no texture, so a sprite without a texture can be compared and
// bound like the others.
GLuint nameOf(const ZTTexture2D* texture) { return texture ? texture->name() : 0; }

}  // namespace

// The rectangle is in pixels and w and h are the texture's size in the same unit. For an unrotated
// (32, 16, 64, 32) in a 256 by 128 texture, left is 0.125, right 0.375, top 0.125 and bottom
// 0.375.
void ztSetQuadTexCoords(ztV3F_C4B_T2F_Quad& quad, CGRect r, bool rotated, bool flipX, bool flipY, float w, float h) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes; the quad then keeps its old coordinates.
    if (!(w > 0) || !(h > 0)) return;
    if (rotated) {
        float left = r.origin.x / w;
        // The rectangle keeps the upright picture's width and height, so in the texture its height
        // spans x and its width spans y. The same (32, 16, 64, 32) gives right 0.25 and bottom
        // 0.625.
        float right = (r.origin.x + r.size.height) / w;
        float top = r.origin.y / h;
        float bottom = (r.origin.y + r.size.width) / h;
        // Stored a quarter turn clockwise: the picture's x runs down the texture.
        if (flipX) std::swap(top, bottom);
        if (flipY) std::swap(left, right);
        quad.bl.texCoords = {left, top};
        quad.br.texCoords = {left, bottom};
        quad.tl.texCoords = {right, top};
        quad.tr.texCoords = {right, bottom};
    } else {
        float left = r.origin.x / w;
        float right = (r.origin.x + r.size.width) / w;
        float top = r.origin.y / h;
        float bottom = (r.origin.y + r.size.height) / h;
        if (flipX) std::swap(left, right);
        if (flipY) std::swap(top, bottom);
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
    }
}

// ---- Creation -------------------------------------------------------------------------------

ZTSprite::ZTSprite() = default;

ZTSprite::~ZTSprite() = default;

bool ZTSprite::deviceIsNotRetina() { return ZTDirector::sharedDirector()->isNotRetina(); }

ZTSpriteFrame* ZTSprite::frameNamed(const std::string& name) {
    return ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameToDraw(name);
}

// Halves the scale and centres the anchor: 1 becomes 0.5 and 0.8 becomes 0.4. A sprite already at
// 0.5 keeps its scale and anchor. The resulting scale is recorded as orzScale last, after the
// scale has been set.
void ZTSprite::halveScale(ZTSprite* sprite) {
    // orzScale is still 1 here, so each scale set is stored as given.
    const float s = sprite->scale();
    if (s == 1.0f) {
        sprite->setScale(0.5f);
        sprite->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    } else if (s != 0.5f) {
        sprite->setScale(s * 0.5f);
        sprite->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    }
    sprite->setOrzScale(sprite->scale());
}

bool ZTSprite::init() { return initWithTexture(nullptr, CGRectZero); }

bool ZTSprite::initWithTexture(ZTTexture2D* texture) {
    CGRect rect = CGRectZero;
    // A null texture is accepted and gives an empty rectangle, which is how init() makes a blank
    // sprite.
    if (texture) {
        const CGSize size = texture->contentSize();
        rect.size = size;
    }
    return initWithTexture(texture, rect);
}

bool ZTSprite::initWithTexture(ZTTexture2D* texture, CGRect rect) { return initWithTexture(texture, rect, false); }

bool ZTSprite::initWithTexture(ZTTexture2D* texture, CGRect rect, bool rotated) {
    if (!ZTNodeRGBA::init()) return false;
    setShaderProgram(ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTextureColor));
    recursiveDirty_ = dirty_ = false;
    opacityModifyRGB_ = true;
    blendFunc_ = kBlendPremultiplied;
    flipX_ = flipY_ = false;
    // Written straight in: no non-retina size rule at creation.
    setAnchorPointKeepingSize(CGPointMake(0.5f, 0.5f));
    offsetPosition_ = CGPointZero;
    hasChildren_ = false;
    // Cleared before setTexture and setTextureRect, because the first ignores batched sprites and
    // the second would only mark the sprite dirty instead of writing its vertices.
    batchNode_ = nullptr;
    quad_ = ztV3F_C4B_T2F_Quad{};
    const ztColor4B white{255, 255, 255, 255};
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = white;

    // With no texture on a new sprite this returns early, so the premultiplied defaults above
    // stay. Otherwise it settles the blend function and the colour mode from the texture.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    setBatchNode(nullptr);
    return true;
}

bool ZTSprite::initWithFile(const std::string& file) {
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addImage(file);
    // An image that cannot be loaded makes the initialiser fail, unlike initWithCGImage, which
    // goes on with an untextured, empty sprite.
    if (!texture) return false;
    CGRect rect = CGRectZero;
    rect.size = texture->contentSize();
    return initWithTexture(texture, rect);
}

bool ZTSprite::initWithFile(const std::string& file, CGRect rect) {
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool ZTSprite::initWithSpriteFrame(ZTSpriteFrame* frame) {
    ZTTexture2D* texture = frame ? frame->texture() : nullptr;
    if (!initWithTexture(texture, frame ? frame->rect() : CGRectZero)) return false;
    // The first step sets the defaults with the frame's plain rectangle; this one adds its
    // rotation, trim offset and untrimmed size. A null frame gives a blank sprite, not a failure.
    setDisplayFrame(frame);
    return true;
}

bool ZTSprite::initWithSpriteFrameName(const std::string& name) { return initWithSpriteFrame(frameNamed(name)); }

bool ZTSprite::initWithCGImage(const platform::Image* image, const std::string& key) {
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addCGImage(image, key);
    CGRect rect = CGRectZero;
    if (texture) rect.size = texture->contentSize();
    return initWithTexture(texture, rect);
}

std::string ZTSprite::description() const {
    return fmt::format("<{} = {} | Rect = ({:.2f},{:.2f},{:.2f},{:.2f}) | tag = {} | atlasIndex = {}>", className(),
                       static_cast<const void*>(this), rect_.origin.x, rect_.origin.y, rect_.size.width,
                       rect_.size.height, tag(), atlasIndex_);
}

// ---- Texture rectangle ------------------------------------------------------------------------

void ZTSprite::setTextureRect(CGRect rect) { setTextureRect(rect, false, rect.size); }

// The common path for rectangle, rotation and flip changes. The rectangle is the trimmed picture,
// while untrimmedSize becomes the content size, so that anchor and layout do not shift from frame
// to frame.
void ZTSprite::setTextureRect(CGRect rect, bool rotated, CGSize untrimmedSize) {
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    const CGSize size = contentSize();
    const CGPoint u = unflippedOffsetPositionFromCenter_;
    // Centres the trimmed picture in the content size, then moves it by the trim offset, which a
    // flip mirrors. With content 100 wide, a picture 60 wide and an offset of 5, x is 5 + 20 = 25,
    // or -5 + 20 = 15 when flipped.
    offsetPosition_.x = (flipX_ ? -u.x : u.x) + (size.width - rect_.size.width) * 0.5f;
    offsetPosition_.y = (flipY_ ? -u.y : u.y) + (size.height - rect_.size.height) * 0.5f;

    if (batchNode_) {
        // Batched vertices depend on the parents' transforms too, so they wait for
        // updateTransform.
        setDirty(true);
    } else {
        setLocalVertexPositions();
    }
}

void ZTSprite::setLocalVertexPositions() {
    const float x1 = offsetPosition_.x;
    const float y1 = offsetPosition_.y;
    const float x2 = x1 + rect_.size.width;
    const float y2 = y1 + rect_.size.height;
    quad_.bl.vertices = {x1, y1, 0};
    quad_.br.vertices = {x2, y1, 0};
    quad_.tl.vertices = {x1, y2, 0};
    quad_.tr.vertices = {x2, y2, 0};
}

void ZTSprite::setTextureCoords(CGRect rect) {
    // In a batch the atlas's texture is the one drawn, so the coordinates must be measured against
    // it and not against the sprite's own.
    const ZTTexture2D* texture = batchNode_ ? (textureAtlas_ ? textureAtlas_->texture() : nullptr) : texture_.get();
    if (!texture) return;
    // Rectangles are kept in points and the texture size is in pixels: at a scale factor of 2,
    // (10, 10, 50, 50) becomes (20, 20, 100, 100).
    ztSetQuadTexCoords(quad_, scaledRect(rect, ztContentScaleFactor()), rectRotated_, flipX_, flipY_,
                       static_cast<float>(texture->pixelsWide()), static_cast<float>(texture->pixelsHigh()));
}

void ZTSprite::setFlipX(bool flipX) {
    if (flipX_ == flipX) return;
    flipX_ = flipX;
    // A flip alters both the texture coordinates and the mirrored trim offset, so the whole
    // rectangle is applied again with the size unchanged.
    setTextureRect(rect_, rectRotated_, contentSize());
}

void ZTSprite::setFlipY(bool flipY) {
    if (flipY_ == flipY) return;
    flipY_ = flipY;
    setTextureRect(rect_, rectRotated_, contentSize());
}

// ---- Frames ---------------------------------------------------------------------------------------

void ZTSprite::setDisplayFrame(ZTSpriteFrame* frame) {
    // Stored before setTextureRect, which reads it to place the picture.
    unflippedOffsetPositionFromCenter_ = frame ? frame->offset() : CGPointZero;
    // Asked once: a frame that knows only its file name loads the texture on each request.
    ZTTexture2D* newTexture = frame ? frame->texture() : nullptr;
    // Compared by GL name, so another texture object with the same name does not replace the
    // current one.
    if (nameOf(newTexture) != nameOf(texture_.get())) setTexture(newTexture);
    rectRotated_ = frame && frame->isRotated();
    setTextureRect(frame ? frame->rect() : CGRectZero, rectRotated_, frame ? frame->originalSize() : CGSizeZero);
}

ZTSpriteFrame* ZTSprite::displayFrame() const {
    const float s = ztContentScaleFactor();
    const CGSize size = contentSize();
    // Values held in points are multiplied back to pixels for the new frame, and the unflipped
    // offset is used, so the current flips do not leak into it.
    return ZTSpriteFrame::frameWithTexture(
        texture_.get(), scaledRect(rect_, s), rectRotated_,
        CGPointMake(unflippedOffsetPositionFromCenter_.x * s, unflippedOffsetPositionFromCenter_.y * s),
        CGSizeMake(size.width * s, size.height * s));
}

bool ZTSprite::isFrameDisplayed(ZTSpriteFrame* frame) const {
    if (!frame) return false;
    // Rectangle, texture name and offset must match exactly; rotation and original size take no
    // part.
    return CGRectEqualToRect(frame->rect(), rect_) && nameOf(frame->texture()) == nameOf(texture_.get()) &&
           CGPointEqualToPoint(frame->offset(), unflippedOffsetPositionFromCenter_);
}

void ZTSprite::setDisplayFrameWithAnimationName(const std::string& animationName, std::uint32_t index) {
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(animationName);
    if (!animation) {
        // An unknown animation blanks the sprite, whereas a known one with too small a frame count
        // throws. An animation stored without frames therefore throws even for index 0.
        setDisplayFrame(nullptr);
        return;
    }
    const auto& frames = animation->frames();
    if (index >= frames.size()) {
        throw ZTException(ZTRangeException,
                          fmt::format("setDisplayFrameWithAnimationName: the animation \"{}\" has {} frames, not "
                                      "a frame {}; ask for an index below its frame count",
                                      animationName, frames.size(), index));
    }
    setDisplayFrame(frames[index]->spriteFrame());
}

// ---- Texture and blending -------------------------------------------------------------------------

void ZTSprite::setTexture(ZTTexture2D* texture) {
    // A batched sprite draws with its batch's texture, so the request is ignored.
    if (batchNode_) return;
    if (texture_.get() == texture) return;
    texture_ = texture;
    // A change of texture replaces the current blend function, so a custom one has to be set after
    // the texture.
    updateBlendFunc();
}

void ZTSprite::updateBlendFunc() {
    // A sprite without a texture is treated as not premultiplied.
    if (!texture_ || !texture_->hasPremultipliedAlpha()) {
        blendFunc_ = kBlendStraight;
        setOpacityModifyRGB(false);
    } else {
        blendFunc_ = kBlendPremultiplied;
        setOpacityModifyRGB(true);
    }
}

// ---- Colour -------------------------------------------------------------------------------------------

void ZTSprite::updateColor() {
    const std::uint8_t a = displayedOpacity();
    ztColor3B c = displayedColor();
    if (opacityModifyRGB_) {
        // The products are truncated: a channel of 200 at opacity 128 gives about 100.4 and is
        // stored as 100. At opacity 255 the factor comes to 1 and the channels are unchanged.
        const float f = static_cast<float>(a) * kOneOver255;
        c.r = static_cast<std::uint8_t>(static_cast<float>(c.r) * f);
        c.g = static_cast<std::uint8_t>(static_cast<float>(c.g) * f);
        c.b = static_cast<std::uint8_t>(static_cast<float>(c.b) * f);
    }
    const ztColor4B colour{c.r, c.g, c.b, a};
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = colour;

    if (batchNode_) {
        // With an atlas slot the new colours are written at once. Without one the sprite is marked
        // dirty, so that updateTransform sends the quad later.
        if (atlasIndex_ != kZTSpriteIndexNotInitialized && textureAtlas_) {
            textureAtlas_->updateQuad(&quad_, atlasIndex_);
        } else {
            setDirty(true);
        }
    }
}

void ZTSprite::setColor(ztColor3B color) {
    ZTNodeRGBA::setColor(color);
    updateColor();
}

void ZTSprite::updateDisplayedColor(ztColor3B parentColor) {
    ZTNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void ZTSprite::setOpacity(std::uint8_t opacity) {
    ZTNodeRGBA::setOpacity(opacity);
    updateColor();
}

void ZTSprite::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    ZTNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void ZTSprite::setOpacityModifyRGB(bool modify) {
    if (opacityModifyRGB_ == modify) return;
    opacityModifyRGB_ = modify;
    updateColor();
}

// ---- Geometry ----------------------------------------------------------------------------------------

void ZTSprite::markTransformChanged() {
    // Alone, a sprite's quad is in local space and needs no rewrite. In a batch the first change
    // marks the whole subtree, and further ones are skipped until updateTransform clears the flag,
    // so moving and then rotating walks the children once.
    if (batchNode_ && !recursiveDirty_) {
        dirty_ = recursiveDirty_ = true;
        batchNode_->noteDirtySprite();
        if (hasChildren_) setDirtyRecursively(true);
    }
}

// Like the setters below, it lets the base class store the value first and then has the batched
// quad recomputed.
void ZTSprite::setPosition(CGPoint position) {
    ZTNode::setPosition(position);
    markTransformChanged();
}

void ZTSprite::setRotation(float rotation) {
    ZTNode::setRotation(rotation);
    markTransformChanged();
}

void ZTSprite::setRotationX(float rotationX) {
    ZTNode::setRotationX(rotationX);
    markTransformChanged();
}

void ZTSprite::setRotationY(float rotationY) {
    ZTNode::setRotationY(rotationY);
    markTransformChanged();
}

void ZTSprite::setSkewX(float skewX) {
    ZTNode::setSkewX(skewX);
    markTransformChanged();
}

void ZTSprite::setSkewY(float skewY) {
    ZTNode::setSkewY(skewY);
    markTransformChanged();
}

void ZTSprite::setScaleX(float scaleX) {
    ZTNode::setScaleX(scaleX);
    markTransformChanged();
}

void ZTSprite::setScaleY(float scaleY) {
    ZTNode::setScaleY(scaleY);
    markTransformChanged();
}

void ZTSprite::setScale(float scale) {
    ZTNode::setScale(scale);
    markTransformChanged();
}

void ZTSprite::setVertexZ(float vertexZ) {
    ZTNode::setVertexZ(vertexZ);
    markTransformChanged();
}

void ZTSprite::setAnchorPoint(CGPoint anchorPoint) {
    ZTNode::setAnchorPoint(anchorPoint);
    markTransformChanged();
}

// Visibility counts as a geometry change because updateTransform hides a batched sprite, and its
// descendants, by collapsing their quads.
void ZTSprite::setVisible(bool visible) {
    ZTNode::setVisible(visible);
    markTransformChanged();
}

// ---- Children ----------------------------------------------------------------------------------------

void ZTSprite::addChild(ZTNode* child, std::int32_t z, std::int32_t tag) {
    if (batchNode_) {
        // Everything is checked before the batch node takes the child.
        if (batchNode_->refuseAppend(this, child)) return;
        batchNode_->appendChild(static_cast<ZTSprite*>(child));
        if (!isReorderChildDirty()) setReorderChildDirtyRecursively();
    }
    ZTNode::addChild(child, z, tag);
    // Taken from the child list itself, so it is right whether or not the base class accepted the
    // child.
    hasChildren_ = children() && children()->count() > 0;
}

void ZTSprite::reorderChild(ZTNode* child, std::int32_t z) {
    // An unchanged order returns early, so no sorting is requested.
    if (!child || z == child->zOrder()) return;
    // The batch is told once; while the flag is set, a reorder is already pending.
    if (batchNode_ && !isReorderChildDirty()) {
        setReorderChildDirtyRecursively();
        batchNode_->reorderBatch(true);
    }
    ZTNode::reorderChild(child, z);
}

void ZTSprite::removeChild(ZTNode* child, bool cleanup) {
    if (!child || !children() || !children()->containsObject(child)) return;
    if (refuseStructureChange("removeChild")) return;
    // Done while this node still holds the child, before the base class can drop the reference.
    // The cast relies on children of a batched sprite being sprites.
    if (batchNode_) batchNode_->removeSpriteFromAtlas(static_cast<ZTSprite*>(child));
    ZTNode::removeChild(child, cleanup);
    hasChildren_ = children() && children()->count() > 0;
}

void ZTSprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (refuseStructureChange("removeAllChildrenWithCleanup")) return;
    if (batchNode_ && children()) {
        for (ZTSprite* child : children()->as<ZTSprite>()) batchNode_->removeSpriteFromAtlas(child);
    }
    ZTNode::removeAllChildrenWithCleanup(cleanup);
    hasChildren_ = false;
}

void ZTSprite::sortAllChildren() {
    if (!isReorderChildDirty()) return;
    ZTNode::sortAllChildren();
    if (batchNode_ && children()) {
        // One batch draws the whole subtree, so deeper levels are sorted too; sprites whose own
        // flag is clear return at once.
        for (ZTNode* child : children()->as<ZTNode>()) child->sortAllChildren();
    }
}

void ZTSprite::setReorderChildDirtyRecursively() {
    // A flagged sprite has already passed the mark upwards, so the climb can stop. The marks on
    // the ancestors let sortAllChildren find its way down from the top to a change deep in the
    // tree.
    if (isReorderChildDirty()) return;
    setReorderChildDirty(true);
    ZTNode* p = parent();
    if (p && p != static_cast<ZTNode*>(batchNode_)) {
        if (auto* sprite = dynamic_cast<ZTSprite*>(p)) sprite->setReorderChildDirtyRecursively();
    }
}

void ZTSprite::setDirty(bool dirty) {
    dirty_ = dirty;
    if (dirty && batchNode_) batchNode_->noteDirtySprite();
}

// Passing true marks this sprite and its descendants, since a child's batch position depends on
// each sprite above it.
void ZTSprite::setDirtyRecursively(bool dirty) {
    recursiveDirty_ = dirty_ = dirty;
    if (dirty && batchNode_) batchNode_->noteDirtySprite();
    if (hasChildren_ && children()) {
        for (ZTSprite* child : children()->as<ZTSprite>()) child->setDirtyRecursively(true);
    }
}

// ---- Batch support ----------------------------------------------------------------------------------

void ZTSprite::setBatchNode(ZTSpriteBatchNode* batchNode) {
    batchNode_ = batchNode;
    if (!batchNode) {
        atlasIndex_ = kZTSpriteIndexNotInitialized;
        textureAtlas_ = nullptr;
        recursiveDirty_ = dirty_ = false;
        // The quad may still hold batch-space positions, which draw() would show in the wrong
        // place, so local ones are restored on leaving.
        setLocalVertexPositions();
    } else {
        transformToBatch_ = CGAffineTransformIdentity;
        textureAtlas_ = batchNode->textureAtlas();
        // Passes on a dirty mark made before the sprite joined, which the new batch node has not
        // heard of.
        if (dirty_) batchNode->noteDirtySprite();
    }
}

// Works from parent to child, because each child reads its parent's transformToBatch_ and hidden
// state, which must be current by then.
void ZTSprite::updateTransform() {
    if (isDirty()) {
        ZTNode* p = parent();
        const bool parentIsSprite = p && p != static_cast<ZTNode*>(batchNode_);
        // Children of a batched sprite are sprites (checked when they are added).
        const ZTSprite* parentSprite = parentIsSprite ? static_cast<const ZTSprite*>(p) : nullptr;
        if (!isVisible() || (parentSprite && parentSprite->shouldBeHidden_)) {
            // Four equal corners cover no area, so nothing is drawn while the sprite keeps its
            // place in the atlas and other indices stay valid.
            quad_.br.vertices = quad_.tl.vertices = quad_.tr.vertices = quad_.bl.vertices = ztVertex3F{0, 0, 0};
            shouldBeHidden_ = true;
        } else {
            shouldBeHidden_ = false;
            // The own transform applies first, then the parent's path to the batch: a child moved
            // by (10, 5) under a parent moved by (100, 50) lands at (110, 55).
            transformToBatch_ = parentSprite
                                    ? CGAffineTransformConcat(nodeToParentTransform(), parentSprite->transformToBatch_)
                                    : nodeToParentTransform();
            const float x1 = offsetPosition_.x;
            const float y1 = offsetPosition_.y;
            ztSetQuadVertices(quad_, transformToBatch_, x1, y1, x1 + rect_.size.width, y1 + rect_.size.height,
                              vertexZ());
        }
        if (textureAtlas_) textureAtlas_->updateQuad(&quad_, atlasIndex_);
        dirty_ = recursiveDirty_ = false;
        // A sprite that answers dirty on its own keeps its batch node walking.
        if (batchNode_ && isDirty()) batchNode_->noteDirtySprite();
    }
    if (hasChildren_ && children()) {
        // Children are visited even when this sprite is clean, because one of them may have
        // changed alone.
        for (ZTSprite* child : children()->as<ZTSprite>()) child->updateTransform();
    }
}

// ---- Drawing ---------------------------------------------------------------------------------------------

void ZTSprite::draw() {
    ZTGLProgram* program = shaderProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins();
    glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
    glStateBindTexture(nameOf(texture_.get()));
    glStateEnableVertexAttribs(kZTVertexAttribFlag_PosColorTex);

    constexpr GLsizei stride = sizeof(ztV3F_C4B_T2F);
    // The three attributes are interleaved in the quad and read from its own memory. GL takes
    // these as addresses only while no array buffer is bound; otherwise they would be read as
    // offsets.
    glVertexAttribPointer(kZTVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride, &quad_.tl.vertices);
    glVertexAttribPointer(kZTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride, &quad_.tl.texCoords);
    // GL_TRUE maps the colour bytes from 0 to 255 onto 0 to 1 for the shader.
    glVertexAttribPointer(kZTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &quad_.tl.colors);
    // The strip tl, bl, tr, br: the quad's own order.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++glDrawCount;
}
