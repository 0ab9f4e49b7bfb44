/*
 * Keeps the quads of several particle systems in one texture atlas and draws them with a single
 * call. Adding a system sorts it among the children, opens a range for it in the atlas and only
 * then links it to the node; reordering and removing move the quads to match. The child order, the
 * atlasIndex values and the atlas contents describe one layout, so code that changes one of them
 * has to bring the other two along.
 */
#include "engine/extras/particles/ZTParticleBatchNode.h"

#include <fmt/format.h>

#include "engine/core/base/ZTException.h"
#include "engine/core/base/ZTMisuse.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/nodes/ZTNodeGrid.h"
#include "engine/extras/particles/ZTParticleSystemQuad.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "engine/render/textures/ZTTextureCache.h"

namespace {

// A source factor of one suits colours already multiplied by their alpha, source alpha suits
// colours that are not; setTexture moves from the first to the second.
constexpr std::uint32_t kGLOne = 1;
constexpr std::uint32_t kGLSrcAlpha = 0x0302;
constexpr std::uint32_t kGLOneMinusSrcAlpha = 0x0303;

// The unchecked cast relies on addChild, which lets in nothing but ZTParticleSystemQuad.
ZTParticleSystem* systemAt(const ZTArray* children, std::uint32_t i) {
    return static_cast<ZTParticleSystem*>(children->objectAtIndex(i));
}

}  // namespace

ZTParticleBatchNode* ZTParticleBatchNode::batchNodeWithTexture(ZTTexture2D* texture, std::uint32_t capacity) {
    return ztCreate<ZTParticleBatchNode>(ZT_INIT(initWithTexture, texture, capacity));
}

ZTParticleBatchNode* ZTParticleBatchNode::batchNodeWithFile(const std::string& file, std::uint32_t capacity) {
    return ztCreate<ZTParticleBatchNode>(ZT_INIT(initWithFile, file, capacity));
}

ZTParticleBatchNode::ZTParticleBatchNode() = default;

ZTParticleBatchNode::~ZTParticleBatchNode() {
    // Systems that outlive the node draw on their own again.
    if (const ZTArray* kids = children()) {
        // The base class still holds the children at this point. Without the reset a surviving
        // system would keep a pointer to a destroyed node.
        for (std::uint32_t i = 0; i < kids->count(); ++i) systemAt(kids, i)->setBatchNode(nullptr);
    }
}

bool ZTParticleBatchNode::initWithTexture(ZTTexture2D* texture, std::uint32_t capacity) {
    if (!ZTNode::init()) return false;
    textureAtlas_ = ZTTextureAtlas::textureAtlasWithTexture(texture, capacity);
    if (!textureAtlas_) return false;
    // A starting value for premultiplied textures; the first child added replaces it with its own
    // function.
    blendFunc_ = ztBlendFunc{kGLOne, kGLOneMinusSrcAlpha};
    setShaderProgram(ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTextureColor));
    return true;
}

bool ZTParticleBatchNode::initWithFile(const std::string& file, std::uint32_t capacity) {
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addImage(file);
    return initWithTexture(texture, capacity);
}

std::string ZTParticleBatchNode::description() const {
    return fmt::format("<{} = {} | Tag = {}>", className(), static_cast<const void*>(this), tag());
}

// ---- Children ---------------------------------------------------------------------------------

void ZTParticleBatchNode::addChild(ZTNode* child, std::int32_t z, std::int32_t tag) {
    if (refuseAddChild(child)) return;
    auto* system = dynamic_cast<ZTParticleSystemQuad*>(child);
    if (!system) {
        ztReportMisuse({className(), "addChild",
                        fmt::format("a particle batch node draws only ZTParticleSystemQuad children, not a {}; add "
                                    "other nodes elsewhere",
                                    child->className())});
        return;
    }
    // The sum is taken in 64 bits so that it cannot wrap round and slip under the limit. The test
    // comes before any change, so a refused system leaves the children and the atlas as they were.
    if (std::uint64_t(textureAtlas_->totalQuads()) + system->totalParticles() > kZTTextureAtlasMaxQuads) {
        ztReportMisuse({className(), "addChild",
                        fmt::format("{} more quads do not fit the batch node's {} of at most {}; use a second "
                                    "batch node",
                                    system->totalParticles(), textureAtlas_->totalQuads(), kZTTextureAtlasMaxQuads)});
        return;
    }
    // One draw call has one blend function: the first child decides it, and adding further
    // children does not change it.
    if (!children() || children()->count() == 0) setBlendFunc(system->blendFunc());

    const std::uint32_t k = addChildHelper(system, z, tag);
    std::uint32_t start = 0;
    if (k > 0) {
        // The new range begins where the previous child's ends. With children of 100 and 50 quads,
        // a system sorted between them starts at 100, one sorted last at 150.
        const ZTParticleSystem* previous = systemAt(children(), k - 1);
        start = previous->atlasIndex() + previous->totalParticles();
    }
    insertChild(system, start);
    system->setBatchNode(this);
}

std::uint32_t ZTParticleBatchNode::addChildHelper(ZTParticleSystem* child, std::int32_t z, std::int32_t tag) {
    // The node's own insertion orders children by z, then by arrival: a new
    // child goes after every child of the same or a lower z.
    ZTNode::addChild(child, z, tag);
    // Sorting cannot wait for a later pass: the index answered here decides the system's place in
    // the atlas, and settle() does nothing in this class.
    ZTNode::sortAllChildren();
    return children()->indexOfObject(child);
}

void ZTParticleBatchNode::insertChild(ZTParticleSystem* system, std::uint32_t index) {
    const std::uint32_t amount = system->totalParticles();
    system->setAtlasIndex(index);
    ZTTextureAtlas* atlas = textureAtlas_.get();
    if (atlas->capacity() < atlas->totalQuads() + amount) {
        increaseAtlasCapacityTo(atlas->totalQuads() + amount);
        // The capacity has just grown to the new total, so capacity - amount is the old total.
        // With 400 of 500 quads used and 200 coming in, it becomes 600 and quads 400 to 599 are
        // blanked.
        atlas->fillWithEmptyQuadsFromIndex(atlas->capacity() - amount, amount);
    }
    // Quads behind the insertion point make room before the total goes up. A system that goes last
    // has none behind it, so nothing moves.
    if (index < atlas->totalQuads()) atlas->moveQuadsFromIndex(index, index + amount);
    atlas->increaseTotalQuadsWith(amount);
    updateAllAtlasIndexes();
}

void ZTParticleBatchNode::reorderChild(ZTNode* child, std::int32_t z) {
    auto* system = dynamic_cast<ZTParticleSystem*>(child);
    // A node that is not a child here, or that already has this z, is passed over silently.
    if (!system || system->parent() != this || z == system->zOrder()) return;
    const std::uint32_t before = children()->indexOfObject(system);
    ZTNode::reorderChild(system, z);
    ZTNode::sortAllChildren();
    const std::uint32_t after = children()->indexOfObject(system);
    if (after == before) return;
    // The old start has to be read before the indexes are recomputed. With capacities 10, 20 and
    // 30 and the first child moved last, oldStart is 0, its new start is 50, and the other two now
    // start at 0 and 20.
    const std::uint32_t oldStart = system->atlasIndex();
    updateAllAtlasIndexes();
    textureAtlas_->moveQuadsFromIndex(oldStart, system->totalParticles(), system->atlasIndex());
    system->updateWithNoTime();
}

void ZTParticleBatchNode::removeChild(ZTNode* child, bool cleanup) {
    auto* system = dynamic_cast<ZTParticleSystem*>(child);
    if (!system || !children() || !children()->containsObject(system)) return;
    if (refuseStructureChange("removeChild")) return;
    // The base removal may drop the last reference; this one keeps the system alive for the atlas
    // work below.
    const Ref<ZTParticleSystem> keep(system);
    ZTNode::removeChild(system, cleanup);
    // atlasIndex still holds the old start, since nothing has been renumbered yet. With capacities
    // 10, 20 and 30 and the middle child removed, quads 10 to 29 go, the total falls from 60 to
    // 40, and the next line blanks the freed quads 40 to 59.
    textureAtlas_->removeQuadsAtIndex(system->atlasIndex(), system->totalParticles());
    textureAtlas_->fillWithEmptyQuadsFromIndex(textureAtlas_->totalQuads(), system->totalParticles());
    system->setBatchNode(nullptr);
    updateAllAtlasIndexes();
}

void ZTParticleBatchNode::removeChildAtIndex(std::uint32_t index, bool cleanup) {
    if (!children() || index >= children()->count()) {
        ztReportMisuse({className(), "removeChildAtIndex",
                        fmt::format("index {} is beyond the {} children; remove a child that is there", index,
                                    children() ? children()->count() : 0)});
        return;
    }
    removeChild(systemAt(children(), index), cleanup);
}

void ZTParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (refuseStructureChange("removeAllChildrenWithCleanup")) return;
    if (const ZTArray* kids = children()) {
        // The links are cleared while the children are still listed; after the base call the node
        // can no longer reach them.
        for (std::uint32_t i = 0; i < kids->count(); ++i) systemAt(kids, i)->setBatchNode(nullptr);
    }
    ZTNode::removeAllChildrenWithCleanup(cleanup);
    textureAtlas_->removeAllQuads();
}

// A running sum over the children in their present order: capacities 10, 20 and 30 give 0, 10 and
// 30. Only the numbers change here; moving the quads is up to the caller.
void ZTParticleBatchNode::updateAllAtlasIndexes() {
    std::uint32_t index = 0;
    if (const ZTArray* kids = children()) {
        for (std::uint32_t i = 0; i < kids->count(); ++i) {
            ZTParticleSystem* system = systemAt(kids, i);
            system->setAtlasIndex(index);
            index += system->totalParticles();
        }
    }
}

void ZTParticleBatchNode::increaseAtlasCapacityTo(std::uint32_t quantity) {
    // A failed resize throws, so insertChild does not go on to shift quads into room that is not
    // there.
    if (!textureAtlas_->resizeCapacity(quantity)) {
        throw ZTException(ZTInvalidArgumentException,
                          fmt::format("increaseAtlasCapacityTo: no memory for {} quads", quantity));
    }
}

void ZTParticleBatchNode::disableParticle(std::uint32_t index) {
    // The bound is the capacity, not the quads in use, so a blank quad beyond the current total is
    // allowed.
    if (index >= textureAtlas_->capacity()) return;
    ztV3F_C4B_T2F_Quad& q = textureAtlas_->quads()[index];
    // With all four corners on one point the quad covers no area and shows nothing, though it
    // keeps its slot and is still submitted. Colours and texture coordinates stay.
    q.br.vertices.x = q.br.vertices.y = 0;
    q.tr.vertices.x = q.tr.vertices.y = 0;
    q.tl.vertices.x = q.tl.vertices.y = 0;
    q.bl.vertices.x = q.bl.vertices.y = 0;
}

// ---- Drawing ----------------------------------------------------------------------------------

void ZTParticleBatchNode::visit() {
    if (!isVisible()) return;
    matrixStackPush();
    ZTNodeGridPass gridPass(this, ZTGridPlacement::OnScreen);
    transform();
    draw();
    // The grid pass ends while the node's matrix is still on the stack; the pop comes last to
    // match the push.
    gridPass.end();
    matrixStackPop();
}

void ZTParticleBatchNode::draw() {
    if (textureAtlas_->totalQuads() == 0) return;
    ZTGLProgram* program = shaderProgram();
    if (!program) return;
    // Uniforms go to the program in use, so use() has to come before they are set.
    program->use();
    program->setUniformsForBuiltins();
    glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
    textureAtlas_->drawQuads();
}

// ---- Texture ----------------------------------------------------------------------------------

ZTTexture2D* ZTParticleBatchNode::texture() const { return textureAtlas_ ? textureAtlas_->texture() : nullptr; }

void ZTParticleBatchNode::setTexture(ZTTexture2D* texture) {
    textureAtlas_->setTexture(texture);
    // Only the premultiplied pair is swapped when the new texture has straight alpha. Any other
    // function, such as an additive one taken from the first child, is kept.
    if (texture && !texture->hasPremultipliedAlpha() && blendFunc_ == ztBlendFunc{kGLOne, kGLOneMinusSrcAlpha}) {
        blendFunc_ = ztBlendFunc{kGLSrcAlpha, kGLOneMinusSrcAlpha};
    }
}

void ZTParticleBatchNode::updateBlendFunc() {
    if (texture() && !texture()->hasPremultipliedAlpha()) blendFunc_ = ztBlendFunc{kGLSrcAlpha, kGLOneMinusSrcAlpha};
}

void ZTParticleBatchNode::setTextureAtlas(ZTTextureAtlas* atlas) { textureAtlas_ = atlas; }
