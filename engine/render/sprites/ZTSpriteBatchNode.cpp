/*
 * Draws a tree of sprites that share one texture with a single call, by keeping their quads side
 * by side in a texture atlas. Slot i of descendants_ and quad i of the atlas belong to the sprite
 * whose atlasIndex is i, and the tree operations change all three together. A new sprite is
 * appended at the end whatever its z, and the node is marked for sorting. The next visit sorts the
 * children, swaps sprites and quads into drawing order, lets dirty sprites recompute their quads
 * and submits the atlas. The last few methods place sprites at an index of the caller's choice,
 * outside that order.
 */
#include "engine/render/sprites/ZTSpriteBatchNode.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/ZTException.h"
#include "engine/core/base/ZTMisuse.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/nodes/ZTNodeGrid.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "engine/render/textures/ZTTextureCache.h"

namespace {

// A null texture counts as name 0, so refuseAppend can compare sprites and batch node without a
// separate null case.
GLuint textureNameOf(const ZTTexture2D* texture) { return texture ? texture->name() : 0; }

// Neither the index nor the type is checked: i must be below the array's count and the array must
// hold sprites only, which refuseAppend ensures for what addChild lets in.
ZTSprite* spriteAt(const ZTArray* array, std::uint32_t i) {
    return static_cast<ZTSprite*>(array->data()->items[i]);
}

// The child array itself can be null, which counts as no children.
std::uint32_t childCount(const ZTNode* node) { return node->children() ? node->children()->count() : 0; }

}  // namespace

// ---- Creation -------------------------------------------------------------------------------

ZTSpriteBatchNode* ZTSpriteBatchNode::batchNodeWithTexture(ZTTexture2D* texture) {
    return batchNodeWithTexture(texture, kZTDefaultSpriteBatchCapacity);
}

ZTSpriteBatchNode* ZTSpriteBatchNode::batchNodeWithTexture(ZTTexture2D* texture, std::uint32_t capacity) {
    return ztCreate<ZTSpriteBatchNode>(ZT_INIT(initWithTexture, texture, capacity));
}

ZTSpriteBatchNode* ZTSpriteBatchNode::batchNodeWithFile(const std::string& file) {
    return batchNodeWithFile(file, kZTDefaultSpriteBatchCapacity);
}

ZTSpriteBatchNode* ZTSpriteBatchNode::batchNodeWithFile(const std::string& file, std::uint32_t capacity) {
    return ztCreate<ZTSpriteBatchNode>(ZT_INIT(initWithFile, file, capacity));
}

ZTSpriteBatchNode::ZTSpriteBatchNode() = default;

// Starts with capacity 0; the first sprite added makes increaseAtlasCapacity grow the atlas to one
// quad.
bool ZTSpriteBatchNode::init() {
    Ref<ZTTexture2D> empty = ztMake<ZTTexture2D>();
    return initWithTexture(empty, 0);
}

bool ZTSpriteBatchNode::initWithFile(const std::string& file, std::uint32_t capacity) {
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addImage(file);
    return initWithTexture(texture, capacity);
}

bool ZTSpriteBatchNode::initWithTexture(ZTTexture2D* texture, std::uint32_t capacity) {
    if (!ZTNode::init()) return false;
    // Set before updateBlendFunc, which replaces it only when the texture is missing or not
    // premultiplied.
    blendFunc_ = ztBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    textureAtlas_ = ztMake<ZTTextureAtlas>(ZT_INIT(initWithTexture, texture, capacity));
    // Leaves with descendants_ still null, which is why the destructor tests it.
    if (!textureAtlas_) return false;
    updateBlendFunc();
    descendants_ = ztMake<ZTArray>(ZT_INIT(initWithCapacity, capacity));
    setShaderProgram(ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTextureColor));
    return true;
}

ZTSpriteBatchNode::~ZTSpriteBatchNode() {
    // Sprites that outlive the batch node draw alone from now on.
    if (descendants_) {
        // Covers sprites at every depth, since descendants_ is flat. A sprite that meanwhile
        // belongs to another batch node keeps that link.
        for (ZTSprite* sprite : descendants_->as<ZTSprite>())
            if (sprite->batchNode() == this) sprite->setBatchNode(nullptr);
    }
}

std::string ZTSpriteBatchNode::description() const {
    return fmt::format("<{} = {} | Tag = {}>", className(), static_cast<const void*>(this), tag());
}

// ---- Checks ---------------------------------------------------------------------------------------

bool ZTSpriteBatchNode::refuseAppend(const ZTNode* parent, const ZTNode* child) const {
    // The parent is passed separately because it need not be this node. Once this method returns
    // true the caller must leave the tree as it is; nothing has been changed here.
    if (parent->refuseAddChild(child)) return true;
    const auto refuse = [this](std::string reason) {
        ztReportMisuse({className(), "addChild", std::move(reason)});
        return true;
    };
    // Textures are compared by GL name rather than by object, so two texture objects with the same
    // name match.
    const GLuint textureName = textureNameOf(texture());
    std::uint32_t count = 0;
    // The whole subtree is checked with an explicit stack, because appendChild later takes in
    // every descendant and casts each one to a sprite without looking.
    std::vector<const ZTNode*> pending{child};
    while (!pending.empty()) {
        const ZTNode* node = pending.back();
        pending.pop_back();
        const auto* sprite = dynamic_cast<const ZTSprite*>(node);
        if (!sprite) {
            return refuse(fmt::format("a sprite batch node draws only sprites, not a {}; add it to a node outside "
                                      "the batch node",
                                      node->className()));
        }
        if (textureNameOf(sprite->texture()) != textureName) {
            return refuse(fmt::format("a sprite of texture {} cannot be drawn by a batch node of texture {}; make it "
                                      "from the batch node's texture or add it outside the batch node",
                                      textureNameOf(sprite->texture()), textureName));
        }
        ++count;
        if (node->children())
            for (const ZTNode* grandchild : node->children()->as<ZTNode>()) pending.push_back(grandchild);
    }
    // Compares with the room left, so no sum can overflow. With 10 slots free, a sprite with 10
    // children counts 11 and is refused as a whole.
    if (count > kZTTextureAtlasMaxQuads - textureAtlas_->totalQuads()) {
        return refuse(fmt::format("a sprite batch node draws at most {} sprites ({} now, {} more asked); use "
                                  "another batch node",
                                  kZTTextureAtlasMaxQuads, textureAtlas_->totalQuads(), count));
    }
    return false;
}

// ---- Tree -------------------------------------------------------------------------------------------

void ZTSpriteBatchNode::addChild(ZTNode* child, std::int32_t z, std::int32_t tag) {
    if (refuseAppend(this, child)) return;
    ZTNode::addChild(child, z, tag);
    try {
        // The cast holds because refuseAppend has already turned away anything that is not a
        // sprite.
        appendChild(static_cast<ZTSprite*>(child));
    } catch (...) {
        // The atlas could not grow: the child is not taken.
        ZTNode::removeChild(child, false);
        throw;
    }
}

void ZTSpriteBatchNode::reorderChild(ZTNode* child, std::int32_t z) {
    // An unchanged z returns early and so causes no new sort. For a changed one the atlas is not
    // touched here; quads move in sortAllChildren.
    if (!child || z == child->zOrder()) return;
    ZTNode::reorderChild(child, z);
}

void ZTSpriteBatchNode::removeChild(ZTNode* child, bool cleanup) {
    if (!child || !children() || !children()->containsObject(child)) return;
    if (refuseStructureChange("removeChild")) return;
    // Done while the node still holds the child: its slot has to be given up and its link to this
    // node cleared before ZTNode::removeChild may drop the last reference.
    removeSpriteFromAtlas(static_cast<ZTSprite*>(child));
    ZTNode::removeChild(child, cleanup);
}

void ZTSpriteBatchNode::removeChildAtIndex(std::uint32_t index, bool cleanup) {
    if (index >= childCount(this)) {
        ztReportMisuse({className(), "removeChildAtIndex",
                        fmt::format("index {} is beyond the {} children; remove a child that is there", index,
                                    childCount(this))});
        return;
    }
    removeChild(static_cast<ZTNode*>(children()->objectAtIndex(index)), cleanup);
}

void ZTSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (refuseStructureChange("removeAllChildrenWithCleanup")) return;
    // Unlinks grandchildren too: they stay attached to their parent sprites, which may outlive
    // this call, and must then draw alone. It has to run before descendants_ is emptied.
    for (ZTSprite* sprite : descendants_->as<ZTSprite>()) sprite->setBatchNode(nullptr);
    ZTNode::removeAllChildrenWithCleanup(cleanup);
    descendants_->removeAllObjects();
    textureAtlas_->removeAllQuads();
}

// False cancels a pending sort; addSpriteWithoutQuad relies on that to keep its index.
void ZTSpriteBatchNode::reorderBatch(bool reorder) { setReorderChildDirty(reorder); }

void ZTSpriteBatchNode::sortAllChildren() {
    if (!isReorderChildDirty()) return;
    ZTNode::sortAllChildren();
    if (childCount(this) == 0) return;
    // Every level must be in z order before slots are handed out, because updateAtlasIndex expects
    // children with negative z to come first.
    for (ZTNode* child : children()->as<ZTNode>()) child->sortAllChildren();
    // One counter runs through the whole tree, so each subtree fills a contiguous run of slots.
    std::uint32_t index = 0;
    for (ZTSprite* child : children()->as<ZTSprite>()) updateAtlasIndex(child, &index);
}

// Hands out slots in drawing order: children with negative z, the sprite itself, then the other
// children. With *index at 4 and children A (z -1) and B (z 2), A gets 4, the sprite 5 and B 6,
// and *index ends at 7.
void ZTSpriteBatchNode::updateAtlasIndex(ZTSprite* sprite, std::uint32_t* index) {
    auto place = [this, index](ZTSprite* s) {
        // Read before it is overwritten, since swap needs the slot the sprite is leaving. Slots
        // below *index are already settled, so the swap only disturbs sprites still to be placed.
        const std::uint32_t old = s->atlasIndex();
        s->setAtlasIndex(*index);
        s->setOrderOfArrival(0);
        if (old != *index) swap(old, *index);
        ++*index;
    };
    const ZTArray* kids = sprite->children();
    if (!kids || kids->count() == 0) {
        place(sprite);
        return;
    }
    bool placed = false;
    // The children are sorted, so a first child with z of 0 or more means that none goes below the
    // sprite.
    if (static_cast<ZTNode*>(kids->data()->items[0])->zOrder() >= 0) {
        place(sprite);
        placed = true;
    }
    for (ZTSprite* child : kids->as<ZTSprite>()) {
        if (!placed && child->zOrder() >= 0) {
            place(sprite);
            placed = true;
        }
        updateAtlasIndex(child, index);
    }
    // Reached when every child has a negative z: the sprite is drawn last, on top of them.
    if (!placed) place(sprite);
}

void ZTSpriteBatchNode::swap(std::uint32_t oldIndex, std::uint32_t newIndex) {
    const std::uint32_t count = descendants_->count();
    // Both arrays are checked because a sprite added without a quad makes descendants_ longer than
    // the atlas. The uninitialized index fails here too.
    if (oldIndex >= count || newIndex >= count || oldIndex >= textureAtlas_->totalQuads() ||
        newIndex >= textureAtlas_->totalQuads()) {
        throw ZTException(ZTInternalInconsistencyException,
                          fmt::format("sortAllChildren: atlas indices {} and {} do not both name one of the {} "
                                      "sprites; a sprite was placed in the atlas by hand without a quad",
                                      oldIndex, newIndex, count));
    }
    ztV3F_C4B_T2F_Quad* quads = textureAtlas_->quads();
    ZTObject** items = descendants_->data()->items;
    ZTObject* moving = items[oldIndex];
    const ztV3F_C4B_T2F_Quad movingQuad = quads[oldIndex];
    // Only the displaced sprite is renumbered here; updateAtlasIndex has already given the moving
    // one its new index.
    static_cast<ZTSprite*>(items[newIndex])->setAtlasIndex(oldIndex);
    // The pointers are exchanged directly in the array's storage. Both objects stay in the array,
    // so no reference count has to change.
    items[oldIndex] = items[newIndex];
    quads[oldIndex] = quads[newIndex];
    items[newIndex] = moving;
    quads[newIndex] = movingQuad;
}

// ---- Drawing -------------------------------------------------------------------------------------------

void ZTSpriteBatchNode::settle() {
    // Does the ordering part of visit without drawing; a hidden node keeps its pending sort.
    if (!isVisible()) return;
    sortAllChildren();
    setOrderOfArrival(0);
}

void ZTSpriteBatchNode::visit() {
    if (!isVisible()) return;
    matrixStackPush();
    ZTNodeGridPass gridPass(this, ZTGridPlacement::OnScreen);
    // Must come before draw, which submits quads in slot order. The children are not visited one
    // by one, as draw covers the whole subtree.
    sortAllChildren();
    transform();
    draw();
    gridPass.end();
    matrixStackPop();
    setOrderOfArrival(0);
}

void ZTSpriteBatchNode::draw() {
    if (textureAtlas_->totalQuads() == 0) return;
    if (ZTGLProgram* program = shaderProgram()) {
        program->use();
        program->setUniformsForBuiltins();
    }
    // The walk is skipped while no sprite has been marked dirty, so a still batch costs only the
    // draw call.
    if (spritesDirty_ && children()) {
        // Cleared first: a sprite that stays dirty after its update sets it again.
        spritesDirty_ = false;
        // Only direct children are called; each sprite's updateTransform carries on to its own
        // children.
        for (ZTSprite* child : children()->as<ZTSprite>()) child->updateTransform();
    }
    glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
    textureAtlas_->drawQuads();
}

// ---- Texture ------------------------------------------------------------------------------------------

ZTTexture2D* ZTSpriteBatchNode::texture() const { return textureAtlas_ ? textureAtlas_->texture() : nullptr; }

void ZTSpriteBatchNode::setTexture(ZTTexture2D* texture) {
    // The atlas takes the texture first, because updateBlendFunc reads it back through texture().
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
}

void ZTSpriteBatchNode::updateBlendFunc() {
    const ZTTexture2D* t = texture();
    if (!t || !t->hasPremultipliedAlpha()) blendFunc_ = ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void ZTSpriteBatchNode::setTextureAtlas(ZTTextureAtlas* atlas) {
    if (atlas == textureAtlas_.get()) return;
    textureAtlas_ = atlas;
    // Sprites hold an unretained pointer to the atlas, so each must be pointed at the new one.
    // Their indices stay and no quad is copied, so the new atlas has to hold the quads in the same
    // slots.
    for (ZTSprite* sprite : descendants_->as<ZTSprite>()) sprite->setTextureAtlas(atlas);
}

// ---- Atlas bookkeeping -------------------------------------------------------------------------------------

void ZTSpriteBatchNode::increaseAtlasCapacity() {
    const std::uint32_t capacity = textureAtlas_->capacity();
    // Grows by about a third: 29 becomes (116 + 4) / 3 = 40. The added 4 ensures progress from
    // small sizes, 0 to 1 and 1 to 2. Only the cap can keep the result from growing, which the
    // next test catches.
    const std::uint32_t quantity = std::min((capacity * 4 + 4) / 3, kZTTextureAtlasMaxQuads);
    if (quantity <= capacity) {
        throw ZTException(ZTInvalidArgumentException,
                          fmt::format("a sprite batch node draws at most {} sprites; use another batch node",
                                      kZTTextureAtlasMaxQuads));
    }
    if (!textureAtlas_->resizeCapacity(quantity)) {
        throw ZTException(ZTInternalInconsistencyException,
                          fmt::format("the sprite batch node's atlas could not grow to {} quads (out of memory)",
                                      quantity));
    }
}

void ZTSpriteBatchNode::growFor(std::uint32_t index) {
    // Repeats until the index fits and one slot is free. From capacity 3, index 10 takes the steps
    // 5, 8 and 12. An index beyond the limit ends the loop through the exception.
    while (index >= textureAtlas_->capacity() || textureAtlas_->totalQuads() == textureAtlas_->capacity())
        increaseAtlasCapacity();
}

void ZTSpriteBatchNode::appendChild(ZTSprite* sprite) {
    // Grows before anything else changes, so a failure leaves this sprite unlinked.
    if (textureAtlas_->totalQuads() == textureAtlas_->capacity()) increaseAtlasCapacity();
    setReorderChildDirty(true);
    sprite->setBatchNode(this);
    // The quad inserted below may still hold the sprite's local positions; the dirty mark gets
    // them recomputed in the batch node's space before drawing.
    sprite->setDirty(true);
    descendants_->addObject(sprite);
    const std::uint32_t index = descendants_->count() - 1;
    sprite->setAtlasIndex(index);
    textureAtlas_->insertQuad(&sprite->quad(), index);
    // Children are appended after their parent even when their z is negative; the sort requested
    // above puts them right.
    if (sprite->children()) {
        for (ZTSprite* child : sprite->children()->as<ZTSprite>()) appendChild(child);
    }
}

void ZTSpriteBatchNode::removeSpriteFromAtlas(ZTSprite* sprite) {
    // Keeps the sprite alive to the end of the method, since leaving descendants_ may drop the
    // last reference while its children are still to be walked.
    Ref<ZTSprite> keep(sprite);
    // Must come before setBatchNode(nullptr), which takes the atlas index away.
    if (sprite->atlasIndex() != kZTSpriteIndexNotInitialized) textureAtlas_->removeQuadAtIndex(sprite->atlasIndex());
    sprite->setBatchNode(nullptr);

    const std::uint32_t index = descendants_->indexOfObject(sprite);
    if (index != ZTNotFound) {
        descendants_->removeObjectAtIndex(index);
        // Closes the gap: with five sprites, removing slot 2 turns indices 3 and 4 into 2 and 3.
        for (std::uint32_t i = index; i < descendants_->count(); ++i) {
            ZTSprite* after = spriteAt(descendants_, i);
            after->setAtlasIndex(after->atlasIndex() - 1);
        }
    }
    if (sprite->children()) {
        // The loop above has already lowered the children's indices where needed, so each call
        // removes the slot the child has now.
        for (ZTSprite* child : sprite->children()->as<ZTSprite>()) removeSpriteFromAtlas(child);
    }
}

void ZTSpriteBatchNode::insertChild(ZTSprite* sprite, std::uint32_t index) {
    // An index equal to the count is allowed and appends.
    if (index > descendants_->count()) {
        throw ZTException(ZTRangeException,
                          fmt::format("insertChild: index {} is beyond the {} sprites; insert at most at the end",
                                      index, descendants_->count()));
    }
    if (textureAtlas_->totalQuads() == textureAtlas_->capacity()) increaseAtlasCapacity();
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    textureAtlas_->insertQuad(&sprite->quad(), index);
    descendants_->insertObject(sprite, index);
    // Starts behind the new sprite: inserting at 1 among three sprites turns the old indices 1 and
    // 2 into 2 and 3.
    for (std::uint32_t i = index + 1; i < descendants_->count(); ++i) {
        ZTSprite* after = spriteAt(descendants_, i);
        after->setAtlasIndex(after->atlasIndex() + 1);
    }
    if (sprite->children()) {
        for (ZTSprite* child : sprite->children()->as<ZTSprite>())
            insertChild(child, atlasIndexForChild(child, child->zOrder()));
    }
}

// Derives the slot from the previous sibling or the parent, so the sibling array must be in z
// order and those two must already have valid indices.
std::uint32_t ZTSpriteBatchNode::atlasIndexForChild(ZTSprite* sprite, std::int32_t z) {
    ZTNode* parent = sprite->parent();
    if (!parent || !parent->children()) {
        throw ZTException(ZTInvalidArgumentException,
                          "atlasIndexForChild: the sprite has no parent; add it to the batch node or a sprite first");
    }
    const ZTArray* siblings = parent->children();
    const std::uint32_t position = siblings->indexOfObject(sprite);
    ZTSprite* previous = position > 0 && position != ZTNotFound ? spriteAt(siblings, position - 1) : nullptr;

    if (parent == this) return previous ? highestAtlasIndexInChild(previous) + 1 : 0;

    const auto* parentSprite = static_cast<ZTSprite*>(parent);
    // With the parent at 4, a first child with z -1 gets 4, and insertChild then pushes the parent
    // up to 5; with z 0 it gets 5, just above the parent.
    if (!previous) return z < 0 ? parentSprite->atlasIndex() : parentSprite->atlasIndex() + 1;
    if ((previous->zOrder() < 0) == (z < 0)) return highestAtlasIndexInChild(previous) + 1;
    // The previous sibling lies below the parent and this one above it, so it comes directly after
    // the parent.
    return parentSprite->atlasIndex() + 1;
}

std::uint32_t ZTSpriteBatchNode::highestAtlasIndexInChild(ZTSprite* sprite) {
    const std::uint32_t count = childCount(sprite);
    return count == 0 ? sprite->atlasIndex() : highestAtlasIndexInChild(spriteAt(sprite->children(), count - 1));
}

std::uint32_t ZTSpriteBatchNode::lowestAtlasIndexInChild(ZTSprite* sprite) {
    return childCount(sprite) == 0 ? sprite->atlasIndex() : lowestAtlasIndexInChild(spriteAt(sprite->children(), 0));
}

// Numbers the subtree in drawing order and returns the next free index. It makes two passes over
// the children, so they need not be sorted. Only the indices change; quads and descendants_ stay
// where they are.
std::uint32_t ZTSpriteBatchNode::rebuildIndexInOrder(ZTNode* node, std::uint32_t index) {
    if (node->children()) {
        for (ZTNode* child : node->children()->as<ZTNode>())
            if (child->zOrder() < 0) index = rebuildIndexInOrder(child, index);
    }
    // The batch node itself has no quad and uses up no index.
    if (node != this) static_cast<ZTSprite*>(node)->setAtlasIndex(index++);
    if (node->children()) {
        for (ZTNode* child : node->children()->as<ZTNode>())
            if (child->zOrder() >= 0) index = rebuildIndexInOrder(child, index);
    }
    return index;
}

void ZTSpriteBatchNode::insertQuadFromSprite(ZTSprite* sprite, std::uint32_t index) {
    // Makes room for a quad placed by hand. The sprite joins neither the children nor
    // descendants_, so draw's walk does not reach it.
    growFor(index);
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    textureAtlas_->insertQuad(&sprite->quad(), index);
    sprite->setDirty(true);
    // Computed at once for that reason, and only after the insertion, so that the slot it writes
    // to exists.
    sprite->updateTransform();
}

void ZTSpriteBatchNode::updateQuadFromSprite(ZTSprite* sprite, std::uint32_t index) {
    // Nothing is inserted here, so the other quads keep their slots; the sprite's quad is written
    // by updateTransform at the end.
    growFor(index);
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

ZTSpriteBatchNode* ZTSpriteBatchNode::addSpriteWithoutQuad(ZTSprite* sprite, std::uint32_t z, std::int32_t tag) {
    sprite->setAtlasIndex(z);
    // Finds the first sprite whose index is not below z, keeping descendants_ ordered by index:
    // among 0, 3 and 7, a z of 5 gives position 2.
    std::uint32_t i = 0;
    while (i < descendants_->count() && spriteAt(descendants_, i)->atlasIndex() < z) ++i;
    descendants_->insertObject(sprite, i);
    // Calls the base class directly, because this class's own addChild would append a quad.
    ZTNode::addChild(sprite, static_cast<std::int32_t>(z), tag);
    // Clears the sort mark: a sort would renumber the sprite and could ask swap for a slot that
    // has no quad.
    reorderBatch(false);
    return this;
}
