/*
 * Keeps one textured quad per particle and works in one of two modes, chosen by whether batchNode_
 * is set. Standalone, updateQuadWithParticle fills quads_, postStep copies them into the vertex
 * buffer and draw issues the indexed call. Batched, the quads are written into the batch node's
 * atlas, and postStep and draw return at once. setBatchNode moves between the modes. Whenever
 * storage is rebuilt, the arrays come first, then the indices, then the GL buffers, because
 * initVAO reads both arrays.
 */
#include "engine/extras/particles/ZTParticleSystemQuad.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include <fmt/format.h>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/support/ZTConfiguration.h"
#include "engine/core/support/ZTThreadCalls.h"
#include "engine/extras/particles/ZTParticleBatchNode.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "platform/gl/GLExtensions.h"

namespace {

// Mapping is an optional extension. Both functions must be there, because a mapped buffer has to
// be unmapped before it can be drawn from.
bool hasMapBuffer() { return platform::gles::mapBufferOES && platform::gles::unmapBufferOES; }

}  // namespace

ZTParticleSystemQuad::ZTParticleSystemQuad() = default;

// A batched system has nothing to delete here: setBatchNode released its GL objects on joining.
ZTParticleSystemQuad::~ZTParticleSystemQuad() {
    if (!batchNode_) releaseGLObjects();
}

bool ZTParticleSystemQuad::initWithTotalParticles(std::uint32_t n) {
    // The base initialiser comes first because allocMemory takes its sizes from totalParticles_.
    if (!ZTParticleSystem::initWithTotalParticles(n)) return false;
    if (!allocMemory()) return false;
    initIndices();
    initVAO();
    setShaderProgram(ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTextureColor));
    return true;
}

bool ZTParticleSystemQuad::allocMemory() {
    // The nothrow form gives null instead of throwing, and the trailing parentheses zero the
    // memory.
    quads_.reset(new (std::nothrow) ztV3F_C4B_T2F_Quad[totalParticles_]());
    // Two triangles take six indices per quad, so 100 particles need 600. A 16-bit index reaches
    // 65536 vertices, which is 16384 quads of four corners.
    indices_.reset(new (std::nothrow) std::uint16_t[std::size_t(totalParticles_) * 6]());
    // Either both arrays exist afterwards or neither does.
    if (!quads_ || !indices_) {
        quads_.reset();
        indices_.reset();
        return false;
    }
    return true;
}

void ZTParticleSystemQuad::initIndices() { ztFillQuadIndices(indices_.get(), totalParticles_); }

void ZTParticleSystemQuad::bindAndPointAttributes() const { ztBindQuadBuffers(buffersVBO_); }

void ZTParticleSystemQuad::initVAO() {
    ztCreateQuadBuffers(buffersVBO_, VAOname_, quads_.get(), indices_.get(), totalParticles_);
}

// Names go back to 0 once deleted, so a second call does nothing and initVAO can follow.
void ZTParticleSystemQuad::releaseGLObjects() {
    if (buffersVBO_[0] || buffersVBO_[1]) {
        glDeleteBuffers(2, buffersVBO_);
        buffersVBO_[0] = buffersVBO_[1] = 0;
    }
    if (VAOname_) {
        // Unbinds through the state helper first, so that the deleted name is not left as the
        // current vertex array.
        glStateBindVAO(0);
        platform::gles::deleteVertexArraysOES(1, &VAOname_);
        VAOname_ = 0;
    }
}

// ---- Capacity --------------------------------------------------------------------------------

void ZTParticleSystemQuad::setTotalParticles(std::uint32_t n) {
    // Compares with the allocated length, not the capacity in use: with 500 allocated, going to
    // 100 and then to 400 changes only totalParticles_ and allocates nothing.
    if (n > allocatedParticles_) {
        if (batchNode_) {
            throw ZTException(ZTInvalidArgumentException,
                              fmt::format("setTotalParticles: a batched system cannot grow from {} to {} particles; "
                                          "take it out of its batch node first",
                                          allocatedParticles_, n));
        }
        if (n > kZTParticleMaxParticles) return;
        std::unique_ptr<ztV3F_C4B_T2F_Quad[]> quads(new (std::nothrow) ztV3F_C4B_T2F_Quad[n]());
        std::unique_ptr<std::uint16_t[]> indices(new (std::nothrow) std::uint16_t[std::size_t(n) * 6]());
        // The new memory is obtained before any quads or counts change. reallocParticles is tried
        // last, so it does not run when one of the two arrays is missing.
        if (!quads || !indices || !reallocParticles(n)) return;
        std::memcpy(quads.get(), quads_.get(), sizeof(ztV3F_C4B_T2F_Quad) * allocatedParticles_);
        // Clears the old records as well as the added ones, in step with particleCount_ becoming 0
        // below: no living particle survives growth.
        std::memset(static_cast<void*>(particles_.get()), 0, sizeof(sZTParticle) * n);
        quads_ = std::move(quads);
        indices_ = std::move(indices);
        // Must be set before the calls below, which take their number of quads from
        // totalParticles_.
        allocatedParticles_ = totalParticles_ = n;
        particleCount_ = 0;
        // The new quads show the same part of the texture as the others.
        initTexCoordsWithRect(texRect_);
        initIndices();
        // The old buffers go first, or initVAO would overwrite their names and they could no
        // longer be deleted.
        releaseGLObjects();
        initVAO();
    } else {
        totalParticles_ = n;
    }
    resetSystem();
}

// ---- Texture ---------------------------------------------------------------------------------

void ZTParticleSystemQuad::setTexture(ZTTexture2D* texture) {
    setTexture(texture, texture ? CGRect{CGPointZero, texture->contentSize()} : CGRectZero);
}

void ZTParticleSystemQuad::setTexture(ZTTexture2D* texture, CGRect rect) {
    const GLuint current = this->texture() ? this->texture()->name() : 0;
    const GLuint next = texture ? texture->name() : 0;
    // The base setter is skipped when nothing changes, but the coordinates are worked out again
    // either way, since the same texture may come with another rectangle.
    if (current != next || this->texture() != texture) ZTParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ZTParticleSystemQuad::initTexCoordsWithRect(CGRect rect) {
    // Stored before the early returns below, so the rectangle is remembered even when no quad can
    // be written yet.
    texRect_ = rect;
    ZTTexture2D* tex = texture();
    const float s = ztContentScaleFactor();
    const float wide = tex ? float(tex->pixelsWide()) : rect.size.width;
    const float high = tex ? float(tex->pixelsHigh()) : rect.size.height;
    if (wide == 0 || high == 0) return;
    // Points times the content scale give pixels, and dividing by the texture's size gives 0 to 1.
    // At scale 2 on a texture 256 pixels wide, x 32 and width 64 give left 64 / 256 = 0.25 and
    // right 0.25 + 128 / 256 = 0.75.
    const float left = rect.origin.x * s / wide;
    const float right = left + rect.size.width * s / wide;
    const float top = rect.origin.y * s / high;
    const float bottom = top + rect.size.height * s / high;

    ztV3F_C4B_T2F_Quad* quads = nullptr;
    std::uint32_t start = 0;
    if (batchNode_) {
        ZTTextureAtlas* atlas = batchNode_->textureAtlas();
        // The sum is made in 64 bits so that it cannot wrap. A range that does not fit the atlas
        // is left untouched.
        if (atlasIndex_ + std::uint64_t(totalParticles_) > atlas->capacity()) return;
        quads = atlas->quads();
        start = atlasIndex_;
    } else {
        quads = quads_.get();
    }
    if (!quads) return;
    for (std::uint32_t i = 0; i < totalParticles_; ++i) {
        ztV3F_C4B_T2F_Quad& q = quads[start + i];
        q.tl.texCoords = ztTex2F{left, top};
        q.bl.texCoords = ztTex2F{left, bottom};
        q.tr.texCoords = ztTex2F{right, top};
        q.br.texCoords = ztTex2F{right, bottom};
    }
}

void ZTParticleSystemQuad::setDisplayFrame(ZTSpriteFrame* frame) {
    if (!frame) return;
    ZTTexture2D* tex = frame->texture();
    // Textures are compared by GL name. A frame without a texture passes the test too and takes
    // the current texture away.
    if (!texture() || !tex || tex->name() != texture()->name()) setTexture(tex);
}

// ---- Quads -----------------------------------------------------------------------------------

void ZTParticleSystemQuad::updateQuadWithParticle(sZTParticle* p, CGPoint n) {
    ztV3F_C4B_T2F_Quad* quad;
    if (batchNode_) {
        // The particle's slot counts from the start of this system's range: a range starting at
        // 200 and slot 5 give quad 205.
        quad = batchNode_->textureAtlas()->quads() + atlasIndex_ + p->atlasIndex;
    } else {
        // Standalone, the quad is the one at particleIdx_, which this method reads but does not
        // advance.
        quad = quads_.get() + particleIdx_;
    }
    ztColor4F c = p->color;
    // Premultiplies the colour by its alpha. White at alpha 0.5 becomes 0.5 in each channel and is
    // stored as 127, because 127.5 is cut.
    if (doesOpacityModifyRGB()) c = ztColor4F{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    // Toward zero, as the byte conversion of the colour has always been; out
    // of range channels are held to a byte first.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::min(std::max(v * 255, 0.0f), 255.0f)); };
    const ztColor4B colour{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    quad->bl.colors = quad->br.colors = quad->tl.colors = quad->tr.colors = colour;

    const float h = p->size * 0.5f;
    if (p->rotation != 0) {
        // The minus makes positive degrees turn clockwise with y pointing up: at 90 the corner (h,
        // h) lands on (h, -h).
        const float r = -p->rotation * kZTRadiansPerDegree;
        const float cr = std::cos(r), sr = std::sin(r);
        auto place = [&](ztVertex3F& v, float cx, float cy) {
            v.x = cx * cr - cy * sr + n.x;
            v.y = cx * sr + cy * cr + n.y;
        };
        place(quad->bl.vertices, -h, -h);
        place(quad->br.vertices, h, -h);
        place(quad->tr.vertices, h, h);
        place(quad->tl.vertices, -h, h);
    } else {
        // Without rotation the corners are plain sums, which saves the sine and cosine. Neither
        // branch writes the vertices' z.
        quad->bl.vertices.x = n.x - h;
        quad->bl.vertices.y = n.y - h;
        quad->br.vertices.x = n.x + h;
        quad->br.vertices.y = n.y - h;
        quad->tl.vertices.x = n.x - h;
        quad->tl.vertices.y = n.y + h;
        quad->tr.vertices.x = n.x + h;
        quad->tr.vertices.y = n.y + h;
    }
}

void ZTParticleSystemQuad::postStep() {
    if (batchNode_ || !quads_) return;
    const GLsizeiptr whole = GLsizeiptr(sizeof(ztV3F_C4B_T2F_Quad) * totalParticles_);
    const std::size_t living = sizeof(ztV3F_C4B_T2F_Quad) * particleCount_;
    // The vertex array object must not record this binding.
    glStateBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    // Passing no data asks for fresh storage of the full capacity, so the driver need not wait for
    // a draw that still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, whole, nullptr, GL_STREAM_DRAW);
    void* mapped = hasMapBuffer() ? platform::gles::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
    // Mapping can also fail and give null, in which case the plain copy below does the upload.
    // Both ways copy just the living quads.
    if (mapped) {
        std::memcpy(mapped, quads_.get(), living);
        platform::gles::unmapBufferOES(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(living), quads_.get());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ZTParticleSystemQuad::draw() {
    // particleIdx_ serves as the number of quads to draw, at six indices each: 10 particles make
    // 60 indices.
    if (batchNode_ || particleIdx_ == 0) return;
    ZTGLProgram* program = shaderProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins();
    glStateBindTexture(texture() ? texture()->name() : 0);
    glStateBlendFunc(blendFunc().src, blendFunc().dst);
    // The vertex array object already holds the attribute layout and buffers. Without one they are
    // bound by hand for this draw and unbound after it, so that later code passing plain pointers
    // does not have them read as buffer offsets.
    if (VAOname_) {
        glStateBindVAO(VAOname_);
        glDrawElements(GL_TRIANGLES, GLsizei(particleIdx_ * 6), GL_UNSIGNED_SHORT, nullptr);
    } else {
        glStateEnableVertexAttribs(kZTVertexAttribFlag_PosColorTex);
        bindAndPointAttributes();
        glDrawElements(GL_TRIANGLES, GLsizei(particleIdx_ * 6), GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    ++glDrawCount;
}

// ---- Batching --------------------------------------------------------------------------------

void ZTParticleSystemQuad::setBatchNode(ZTParticleBatchNode* batchNode) {
    if (batchNode_ == batchNode) return;
    // Read before the base call, which replaces batchNode_; the leaving branch still needs the old
    // node's texture.
    ZTParticleBatchNode* old = batchNode_;
    ZTParticleSystem::setBatchNode(batchNode);
    // Going straight from one batch node to another takes neither branch, as there is no own
    // storage to move or free.
    if (batchNode && !old) {
        // Joining: the quads move into the batch node's range.
        ZTTextureAtlas* atlas = batchNode->textureAtlas();
        // The copy lands at atlasIndex_, so that index has to be right before the system joins.
        if (quads_ && atlasIndex_ + std::uint64_t(totalParticles_) <= atlas->capacity()) {
            std::memcpy(atlas->quads() + atlasIndex_, quads_.get(), sizeof(ztV3F_C4B_T2F_Quad) * totalParticles_);
        }
        quads_.reset();
        indices_.reset();
        releaseGLObjects();
    } else if (!batchNode) {
        // Leaving: own storage again, over the old batch node's texture.
        if (!allocMemory()) return;
        initIndices();
        ZTTexture2D* tex = old ? old->texture() : nullptr;
        ZTParticleSystem::setTexture(tex);
        // batchNode_ is already null here, so the coordinates go into the new quads_. They are
        // written before initVAO hands that array to GL.
        initTexCoordsWithRect(tex ? CGRect{CGPointZero, tex->contentSize()} : CGRectZero);
        initVAO();
    }
}
