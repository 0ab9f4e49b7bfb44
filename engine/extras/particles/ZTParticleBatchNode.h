#pragma once
// ZTParticleBatchNode: draws several particle systems of one texture with one
// draw call. Each system added gives up its own buffers and writes its quads
// into a range of the batch node's texture atlas: the ranges follow the
// children's order (z order, then order of adding) without gaps, so a
// child's atlasIndex is the sum of the capacities of the children before it.
// The children are never visited; their per-frame steps keep running.
//
// Only ZTParticleSystemQuad children are taken (anything else, and a system
// that would pass the atlas's limit, is reported and refused: ZTMisuse.h);
// they must use the batch node's texture. The atlas grows when a system does
// not fit and never shrinks. An index beyond the children of
// removeChildAtIndex is reported and refused too.
//
// Ownership: the node retains its atlas and, as children, its systems; a
// system's link back (ZTParticleSystem::batchNode) is cleared whenever it
// leaves. Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/textures/ZTTextureProtocol.h"

class ZTParticleSystem;
class ZTTexture2D;
class ZTTextureAtlas;

inline constexpr std::uint32_t kZTParticleDefaultCapacity = 500;

class ZTParticleBatchNode : public ZTNode, public ZTTextureProtocol {
    ZT_CLASS(ZTParticleBatchNode)

public:
    // Autoreleased; null when the texture cannot be had.
    static ZTParticleBatchNode* batchNodeWithTexture(ZTTexture2D* texture,
                                                     std::uint32_t capacity = kZTParticleDefaultCapacity);
    static ZTParticleBatchNode* batchNodeWithFile(const std::string& file,
                                                  std::uint32_t capacity = kZTParticleDefaultCapacity);

    ZTParticleBatchNode();
    virtual bool initWithTexture(ZTTexture2D* texture, std::uint32_t capacity);
    virtual bool initWithFile(const std::string& file, std::uint32_t capacity);

    // "<ZTParticleBatchNode = 0x... | Tag = n>"
    std::string description() const override;

    using ZTNode::addChild;
    using ZTNode::removeChild;
    void addChild(ZTNode* child, std::int32_t z, std::int32_t tag) override;
    void reorderChild(ZTNode* child, std::int32_t z) override;
    void removeChild(ZTNode* child, bool cleanup) override;
    void removeChildAtIndex(std::uint32_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Blanks quad `index` of the atlas (every corner at (0, 0)).
    void disableParticle(std::uint32_t index);
    void increaseAtlasCapacityTo(std::uint32_t quantity);
    // Each child's atlasIndex from the capacities of the children before it.
    void updateAllAtlasIndexes();

    // Transforms and draws the atlas. Through an active grid it draws where it
    // stands on screen (ZTGridPlacement::OnScreen).
    void visit() override;
    // Nothing: the visit reaches no child and keeps the order of arrival.
    void settle() override {}
    void draw() override;

    ZTTexture2D* texture() const override;
    void setTexture(ZTTexture2D* texture) override;
    ztBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ztBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    ZTTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    void setTextureAtlas(ZTTextureAtlas* atlas);

protected:
    ~ZTParticleBatchNode() override;

private:
    // The base's insertion, kept sorted at once; answers the child's index.
    std::uint32_t addChildHelper(ZTParticleSystem* child, std::int32_t z, std::int32_t tag);
    void insertChild(ZTParticleSystem* system, std::uint32_t index);
    void updateBlendFunc();

    Ref<ZTTextureAtlas> textureAtlas_;
    ztBlendFunc blendFunc_{1, 0x0303};  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
};
