#pragma once
// ZTSpriteBatchNode: draws many sprites of one texture with one draw call.
//
// Its sprites (its children and, recursively, their children) do not draw
// themselves: each keeps its quad, in the batch node's space, in one slot of
// the batch node's texture atlas, and the batch node draws the whole atlas.
// Two things are kept in step: `descendants`, every sprite in atlas order,
// and the atlas slots, so that slot i holds the quad of descendants[i] and
// that sprite's atlasIndex is i. Sprites are appended in arrival order; the
// list is put into drawing order lazily, at the next visit after the tree
// changed (sortAllChildren): a depth-first walk where a sprite's children of
// negative z come before it and the others after, siblings by z and then by
// arrival.
//
// The atlas grows by about a third ((4 × capacity + 4) / 3: 29, 40, 54, 73)
// when full, up to kZTTextureAtlasMaxQuads sprites; one more is refused.
// Children must be sprites of the batch node's texture (their own children
// too): anything else is refused before anything changes, as a picture of
// another texture would be drawn from the wrong one. A refused change is
// reported (ZTMisuse.h) and changes nothing, as the node's own refusals.
//
// Ownership: the batch node retains its atlas and `descendants`; a sprite is
// retained by its parent's children and by `descendants`, and keeps a plain
// link back (ZTSprite::batchNode), which the batch node clears whenever the
// sprite leaves it, and for every sprite when the batch node goes.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/support/ZTArray.h"
#include "engine/render/textures/ZTTextureProtocol.h"

class ZTSprite;
class ZTTexture2D;
class ZTTextureAtlas;

// The capacity of the factories that take none.
inline constexpr std::uint32_t kZTDefaultSpriteBatchCapacity = 29;

class ZTSpriteBatchNode : public ZTNode, public ZTTextureProtocol {
    ZT_CLASS(ZTSpriteBatchNode)

public:
    // Autoreleased.
    static ZTSpriteBatchNode* batchNodeWithTexture(ZTTexture2D* texture);
    static ZTSpriteBatchNode* batchNodeWithTexture(ZTTexture2D* texture, std::uint32_t capacity);
    // The texture cache's texture of the image (a missing file: no texture).
    static ZTSpriteBatchNode* batchNodeWithFile(const std::string& file);
    static ZTSpriteBatchNode* batchNodeWithFile(const std::string& file, std::uint32_t capacity);

    ZTSpriteBatchNode();
    // An empty texture, capacity 0.
    bool init() override;
    virtual bool initWithFile(const std::string& file, std::uint32_t capacity);
    // Blend (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) unless the texture is not
    // premultiplied, an atlas of the capacity, program "ShaderPositionTextureColor".
    virtual bool initWithTexture(ZTTexture2D* texture, std::uint32_t capacity);

    // "<ZTSpriteBatchNode = 0x... | Tag = -1>"
    std::string description() const override;

    // ---- Tree ----------------------------------------------------------------------
    using ZTNode::addChild;
    using ZTNode::removeChild;
    // The node's addChild, then the sprite (and its subtree) joins the atlas;
    // refused as refuseAppend says.
    void addChild(ZTNode* child, std::int32_t z, std::int32_t tag) override;
    // Nothing when z is the child's z already.
    void reorderChild(ZTNode* child, std::int32_t z) override;
    // The sprite (and its subtree) leaves the atlas, then the tree. Not a
    // child: nothing.
    void removeChild(ZTNode* child, bool cleanup) override;
    // An index beyond the children is reported and refused.
    void removeChildAtIndex(std::uint32_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // When the tree changed: sorts the children (and theirs) and moves every
    // sprite and quad to its slot in drawing order.
    void sortAllChildren() override;
    // Marks (or unmarks) the children for the next sort.
    void reorderBatch(bool reorder);

    // ---- Drawing -----------------------------------------------------------------------
    // Sorts, transforms and draws; the children are never visited. Through an
    // active grid it draws where it stands on screen (ZTGridPlacement::OnScreen).
    void visit() override;
    // The sort and the order of arrival of the visit (the sprites' own are
    // reset by the sort), without drawing.
    void settle() override;
    // Nothing without quads; else brings the dirty sprites' quads up to date
    // and draws the atlas (one draw call). The sprites are walked only when
    // one of them was marked dirty since the last walk (or answers dirty on
    // its own, see ZTSprite::isDirty): a still screen does not touch them.
    void draw() override;
    // Called by a sprite of this batch node when it becomes dirty.
    void noteDirtySprite() { spritesDirty_ = true; }

    // ---- Texture (ZTTextureProtocol) ------------------------------------------------------
    ZTTexture2D* texture() const override;
    void setTexture(ZTTexture2D* texture) override;
    ztBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ztBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    // A texture without premultiplied alpha switches to (GL_SRC_ALPHA,
    // GL_ONE_MINUS_SRC_ALPHA); a premultiplied one keeps the current pair.
    void updateBlendFunc();

    ZTTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    // Retained; the sprites follow to the new atlas.
    void setTextureAtlas(ZTTextureAtlas* atlas);
    // Every sprite drawn, in atlas order.
    const ZTArray* descendants() const { return descendants_.get(); }

    // ---- Atlas bookkeeping (the sprites' side and subclasses) -------------------------------
    // Whether adding `child` to `parent` (this node or one of its sprites) is
    // refused, after reporting it (ZTMisuse.h): `parent`'s own refusals
    // (ZTNode::refuseAddChild), then what the batch node draws: a sprite of
    // this texture, with sprite children of this texture, and room in the atlas.
    bool refuseAppend(const ZTNode* parent, const ZTNode* child) const;
    // Appends the sprite, then its children depth first; marks the children
    // for sorting.
    void appendChild(ZTSprite* sprite);
    // Takes the sprite's quad out of the atlas and the sprite out of
    // `descendants` (the sprites after it move down), then its children's;
    // the sprite is standalone again.
    void removeSpriteFromAtlas(ZTSprite* sprite);
    // Puts the sprite at `index` (at most the number of descendants) and its
    // children where their z places them.
    void insertChild(ZTSprite* sprite, std::uint32_t index);
    // The slot a sprite of z takes among its siblings.
    std::uint32_t atlasIndexForChild(ZTSprite* sprite, std::int32_t z);
    std::uint32_t highestAtlasIndexInChild(ZTSprite* sprite);
    std::uint32_t lowestAtlasIndexInChild(ZTSprite* sprite);
    // Gives the node's sprites their atlas indices in drawing order from
    // `index`, moving nothing; answers the next index.
    std::uint32_t rebuildIndexInOrder(ZTNode* node, std::uint32_t index);
    // Grows the atlas by about a third; raises when it is at its limit or
    // cannot grow.
    void increaseAtlasCapacity();

    // For subclasses that place quads at chosen slots (not children, not descendants):
    // the sprite's quad inserted at `index`;
    void insertQuadFromSprite(ZTSprite* sprite, std::uint32_t index);
    // the sprite's quad written into slot `index`;
    void updateQuadFromSprite(ZTSprite* sprite, std::uint32_t index);
    // a child whose atlas index is `z`, kept in descendants order, without a quad.
    ZTSpriteBatchNode* addSpriteWithoutQuad(ZTSprite* sprite, std::uint32_t z, std::int32_t tag);

protected:
    ~ZTSpriteBatchNode() override;

private:
    // Moves the sprite tree to slots in drawing order from *index.
    void updateAtlasIndex(ZTSprite* sprite, std::uint32_t* index);
    void swap(std::uint32_t oldIndex, std::uint32_t newIndex);
    // Grows until `index` is a slot and one more quad fits.
    void growFor(std::uint32_t index);

    Ref<ZTTextureAtlas> textureAtlas_;
    ztBlendFunc blendFunc_{1, 0x0303};  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    Ref<ZTArray> descendants_;
    bool spritesDirty_ = true;
};
