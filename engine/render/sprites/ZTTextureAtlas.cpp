/*
 * Keeps an array of quads in memory with matching 16-bit triangle indices, mirrors both in GL
 * buffers and draws runs of quads with one texture. Edits to quads touch only the memory copy;
 * when that copy is marked dirty, drawNumberOfQuads uploads the quads in use before it draws.
 * Indices depend only on the slot number, so they are rebuilt just when the capacity changes.
 * Slots below totalQuads_ are in use, and totalQuads_ must stay at or below capacity_, which the
 * range checks rely on.
 */
#include "engine/render/sprites/ZTTextureAtlas.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/support/ZTConfiguration.h"
#include "engine/core/support/ZTThreadCalls.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "platform/gl/GLExtensions.h"

namespace {

constexpr GLsizei kVertexSize = sizeof(ztV3F_C4B_T2F);
constexpr std::size_t kQuadSize = sizeof(ztV3F_C4B_T2F_Quad);

// The extension entry points are loaded once, for the context current at the
// first atlas (the engine has one context).
void loadExtensionsOnce() {
    static bool loaded = false;
    // A false result is not remembered, so the next creation of buffers tries again.
    if (!loaded) loaded = platform::gles::loadExtensions();
}

// Both pointers are needed: one makes the object's name, the other binds it. Without them
// ztCreateQuadBuffers leaves the name alone and drawing sets the layout each time.
bool vaoAvailable() { return platform::gles::genVertexArraysOES && platform::gles::bindVertexArrayOES; }
bool hasMapBuffer() { return platform::gles::mapBufferOES && platform::gles::unmapBufferOES; }

}  // namespace

ZTTextureAtlas* ZTTextureAtlas::textureAtlasWithFile(const std::string& file, std::uint32_t capacity) {
    return ztCreate<ZTTextureAtlas>(ZT_INIT(initWithFile, file, capacity));
}

ZTTextureAtlas* ZTTextureAtlas::textureAtlasWithTexture(ZTTexture2D* texture, std::uint32_t capacity) {
    return ztCreate<ZTTextureAtlas>(ZT_INIT(initWithTexture, texture, capacity));
}

ZTTextureAtlas::ZTTextureAtlas() = default;

bool ZTTextureAtlas::initWithFile(const std::string& file, std::uint32_t capacity) {
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addImage(file);
    // Stops before anything is allocated when the image gives no texture.
    if (!texture) return false;
    return initWithTexture(texture, capacity);
}

bool ZTTextureAtlas::initWithTexture(ZTTexture2D* texture, std::uint32_t capacity) {
    // Quad 16383 is the last whose four corners fit a 16-bit index (16383 * 4 + 3 = 65535), so a
    // larger request throws instead of letting indices wrap.
    if (capacity > kZTTextureAtlasMaxQuads) {
        throw ZTException(ZTInvalidArgumentException,
                          fmt::format("initWithTexture: a texture atlas holds at most {} quads (16-bit indices), "
                                      "not {}; split the quads over several atlases",
                                      kZTTextureAtlasMaxQuads, capacity));
    }
    capacity_ = capacity;
    totalQuads_ = 0;
    texture_ = texture;
    // Zeroed slots (at least one element, so the arrays exist at capacity 0).
    quads_.reset(new (std::nothrow) ztV3F_C4B_T2F_Quad[std::max<std::uint32_t>(capacity, 1)]());
    indices_.reset(new (std::nothrow) std::uint16_t[std::max<std::uint32_t>(capacity, 1) * 6]());
    // The allocations do not throw, so a failure shows as null. Both arrays are dropped, to leave
    // no half-made pair, and no GL object is created.
    if (!quads_ || !indices_) {
        quads_.reset();
        indices_.reset();
        return false;
    }
    // The indices must be filled before the buffers are created, because setupVBOandVAO uploads
    // them.
    setupIndices();
    setupVBOandVAO();
    // The buffer holds only zeroed quads so far; the mark makes the first draw upload what has
    // been written since.
    dirty_ = true;
    return true;
}

ZTTextureAtlas::~ZTTextureAtlas() { releaseGLObjects(); }

std::string ZTTextureAtlas::description() const {
    return fmt::format("<{} = {} | totalQuads =  {}>", className(), static_cast<const void*>(this), totalQuads_);
}

// Only the texture changes; the quads keep their texture coordinates, which must suit the new one.
void ZTTextureAtlas::setTexture(ZTTexture2D* texture) { texture_ = texture; }

// The caller may write through the pointer, so each call marks the quads dirty. Ask again after a
// draw, since that clears the mark, and after resizeCapacity, which replaces the array.
ztV3F_C4B_T2F_Quad* ZTTextureAtlas::quads() {
    dirty_ = true;
    return quads_.get();
}

// ---- GL objects -------------------------------------------------------------------------

void ztFillQuadIndices(std::uint16_t* indices, std::uint32_t count) {
    // Each quad has four vertices and two triangles that share the edge between corners 1 and 2.
    // Quad 0 gives 0, 1, 2 and 3, 2, 1; quad 1 gives 4, 5, 6 and 7, 6, 5.
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint16_t>(i * 4);
        std::uint16_t* idx = indices + std::size_t(i) * 6;
        idx[0] = v;
        idx[1] = std::uint16_t(v + 1);
        idx[2] = std::uint16_t(v + 2);
        idx[3] = std::uint16_t(v + 3);
        idx[4] = std::uint16_t(v + 2);
        idx[5] = std::uint16_t(v + 1);
    }
}

// The vertex buffer must be bound to GL_ARRAY_BUFFER before this call: GL ties each attribute to
// the buffer bound at that moment and takes the pointers as byte offsets into it.
void ztPointQuadVertexAttributes() {
    glEnableVertexAttribArray(kZTVertexAttrib_Position);
    glEnableVertexAttribArray(kZTVertexAttrib_Color);
    glEnableVertexAttribArray(kZTVertexAttrib_TexCoords);
    glVertexAttribPointer(kZTVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, kVertexSize,
                          reinterpret_cast<const void*>(offsetof(ztV3F_C4B_T2F, vertices)));
    // Colour bytes are normalized, so the shader sees 255 as 1.0.
    glVertexAttribPointer(kZTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexSize,
                          reinterpret_cast<const void*>(offsetof(ztV3F_C4B_T2F, colors)));
    glVertexAttribPointer(kZTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexSize,
                          reinterpret_cast<const void*>(offsetof(ztV3F_C4B_T2F, texCoords)));
}

void ZTTextureAtlas::setupIndices() { ztFillQuadIndices(indices_.get(), capacity_); }

void ZTTextureAtlas::bindAndPointAttributes() const { ztBindQuadBuffers(buffersVBO_); }

// The vertex buffer is bound before the attributes are pointed at it. The index buffer binding is
// left in place for the draw, or for the vertex array object to record.
void ztBindQuadBuffers(const GLuint (&buffers)[2]) {
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    ztPointQuadVertexAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
}

void ztCreateQuadBuffers(GLuint (&buffers)[2], GLuint& vao, const ztV3F_C4B_T2F_Quad* quads,
                         const std::uint16_t* indices, std::uint32_t count) {
    // The task works on the caller's arguments by reference, so it must have run before this
    // function returns.
    auto task = [&] {
        // Done inside the task, so the entry points are looked up on the thread that does the GL
        // work.
        loadExtensionsOnce();
        if (vaoAvailable()) {
            platform::gles::genVertexArraysOES(1, &vao);
            glStateBindVAO(vao);
        }
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        // The buffers are sized for the whole capacity. Quads change often and indices only with
        // the capacity, hence the different usage hints.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadSize * count), quads, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(std::uint16_t) * 6 * count), indices, GL_STATIC_DRAW);
        if (vao) {
            // The vertex array object records the layout and the index buffer.
            ztBindQuadBuffers(buffers);
            // The object must be unbound before the index buffer is: unbinding
            // GL_ELEMENT_ARRAY_BUFFER while it is bound would be recorded and leave it without
            // indices.
            glStateBindVAO(0);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    };
    ZTThread* thread = ZTThread::mainThread();
    // Vertex array objects normally belong to one context, so unless the configuration says they
    // can be shared, they are made on the main thread.
    if (thread->isCurrentThread() || ZTConfiguration::sharedConfiguration()->supportsShareableVAO()) {
        task();
    } else {
        thread->performBlock(task, true);
    }
}

void ZTTextureAtlas::setupVBOandVAO() {
    ztCreateQuadBuffers(buffersVBO_, VAOname_, quads_.get(), indices_.get(), capacity_);
}

// Refills the existing buffers at the current capacity. Their names stay the same, so what a
// vertex array object recorded about them remains valid.
void ZTTextureAtlas::mapBuffers() {
    // The vertex array object must not record these bindings.
    glStateBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadSize * capacity_), quads_.get(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(std::uint16_t) * 6 * capacity_), indices_.get(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Names are set back to 0 once deleted, so a second call does nothing.
void ZTTextureAtlas::releaseGLObjects() {
    if (buffersVBO_[0] || buffersVBO_[1]) {
        glDeleteBuffers(2, buffersVBO_);
        buffersVBO_[0] = buffersVBO_[1] = 0;
    }
    if (VAOname_) {
        // The state cache must not keep a deleted name: a new object could get it.
        glStateBindVAO(0);
        if (platform::gles::deleteVertexArraysOES) platform::gles::deleteVertexArraysOES(1, &VAOname_);
        VAOname_ = 0;
    }
}

// ---- Quads -------------------------------------------------------------------------------

void ZTTextureAtlas::fail(const char* operation, const std::string& what) {
    throw ZTException(ZTRangeException, fmt::format("{}: {}", operation, what));
}

// Writes one quad at any slot below the capacity and extends the quads in use to reach it. With 2
// in use, index 5 clears slots 2 to 4 and makes the total 6.
void ZTTextureAtlas::updateQuadBeyondTotal(const ztV3F_C4B_T2F_Quad* quad, std::uint32_t index) {
    check(index < capacity_, "updateQuad", [&] {
        return fmt::format("index {} is beyond the capacity {}; grow the atlas with resizeCapacity first", index,
                           capacity_);
    });
    // Slots past the total may hold quads from before a removal; without clearing, those in the
    // gap would be drawn again.
    if (index > totalQuads_) {
        std::fill(quads_.get() + totalQuads_, quads_.get() + index, ztV3F_C4B_T2F_Quad{});
    }
    // The maximum keeps the total when the index is already in use.
    totalQuads_ = std::max(index + 1, totalQuads_);
    quads_[index] = *quad;
    dirty_ = true;
}

void ZTTextureAtlas::insertQuad(const ztV3F_C4B_T2F_Quad* quad, std::uint32_t index) {
    insertQuads(quad, index, 1);
}

// Opens a gap by shifting the tail up, then copies the new quads in. With 5 in use, inserting 3 at
// index 2 moves slots 2 to 4 to 5 to 7 and makes the total 8. An index equal to the total appends.
void ZTTextureAtlas::insertQuads(const ztV3F_C4B_T2F_Quad* quads, std::uint32_t index, std::uint32_t amount) {
    check(index <= totalQuads_, "insertQuads", [&] {
        return fmt::format("index {} is beyond the {} quads in use; insert at most at the end", index, totalQuads_);
    });
    // Compared by subtraction, which cannot wrap while the total is within the capacity; adding a
    // huge amount to the total could.
    check(amount <= capacity_ - totalQuads_, "insertQuads", [&] {
        return fmt::format("{} more quads do not fit {} of capacity {}; grow the atlas with resizeCapacity first",
                           amount, totalQuads_, capacity_);
    });
    ztV3F_C4B_T2F_Quad* q = quads_.get();
    std::memmove(q + index + amount, q + index, kQuadSize * (totalQuads_ - index));
    std::memmove(q + index, quads, kQuadSize * amount);
    totalQuads_ += amount;
    dirty_ = true;
}

// Moves one quad and shifts those between by one slot, keeping their order. For A B C D E, moving
// index 1 to 3 gives A C D B E.
void ZTTextureAtlas::insertQuadFromIndex(std::uint32_t oldIndex, std::uint32_t newIndex) {
    check(oldIndex < totalQuads_ && newIndex < totalQuads_, "insertQuadFromIndex", [&] {
        return fmt::format("indices {} and {} must both be below the {} quads in use", oldIndex, newIndex, totalQuads_);
    });
    if (oldIndex == newIndex) return;
    ztV3F_C4B_T2F_Quad* q = quads_.get();
    // Copied out first, because the shift overwrites its slot.
    const ztV3F_C4B_T2F_Quad moving = q[oldIndex];
    if (newIndex < oldIndex) {
        std::memmove(q + newIndex + 1, q + newIndex, kQuadSize * (oldIndex - newIndex));
    } else {
        std::memmove(q + oldIndex, q + oldIndex + 1, kQuadSize * (newIndex - oldIndex));
    }
    q[newIndex] = moving;
    dirty_ = true;
}

// Moves a block so that it starts at newIndex in the finished order, and closes the gap it leaves.
// For A B C D E, moving 2 quads from 0 to 3 gives C D E A B.
void ZTTextureAtlas::moveQuadsFromIndex(std::uint32_t oldIndex, std::uint32_t amount, std::uint32_t newIndex) {
    // Testing the amount first keeps the subtractions from wrapping below zero.
    check(amount <= totalQuads_ && oldIndex <= totalQuads_ - amount && newIndex <= totalQuads_ - amount,
          "moveQuadsFromIndex", [&] {
              return fmt::format("{} quads from {} to {} reach beyond the {} quads in use", amount, oldIndex, newIndex,
                                 totalQuads_);
          });
    if (oldIndex == newIndex || amount == 0) return;
    ztV3F_C4B_T2F_Quad* q = quads_.get();
    // The block is held aside, since the quads it jumps over are shifted into its place.
    const std::vector<ztV3F_C4B_T2F_Quad> block(q + oldIndex, q + oldIndex + amount);
    if (newIndex < oldIndex) {
        std::memmove(q + newIndex + amount, q + newIndex, kQuadSize * (oldIndex - newIndex));
    } else {
        std::memmove(q + oldIndex, q + oldIndex + amount, kQuadSize * (newIndex - oldIndex));
    }
    std::copy(block.begin(), block.end(), q + newIndex);
    dirty_ = true;
}

void ZTTextureAtlas::removeQuadAtIndex(std::uint32_t index) { removeQuadsAtIndex(index, 1); }

// Closes the gap by moving the tail down. With 6 in use, removing 2 at index 1 moves slots 3 to 5
// to 1 to 3 and leaves 4; the slots past the new total keep their old contents.
void ZTTextureAtlas::removeQuadsAtIndex(std::uint32_t index, std::uint32_t amount) {
    check(amount <= totalQuads_ && index <= totalQuads_ - amount, "removeQuadsAtIndex",
          [&] { return fmt::format("{} quads from {} reach beyond the {} quads in use", amount, index, totalQuads_); });
    ztV3F_C4B_T2F_Quad* q = quads_.get();
    std::memmove(q + index, q + index + amount, kQuadSize * (totalQuads_ - index - amount));
    totalQuads_ -= amount;
    dirty_ = true;
}

// The contents stay in memory and need no upload, as drawNumberOfQuads returns at once while the
// total is 0.
void ZTTextureAtlas::removeAllQuads() { totalQuads_ = 0; }

// The range is checked against the capacity, not the total, so slots not yet in use can be cleared
// too. The total does not change.
void ZTTextureAtlas::fillWithEmptyQuadsFromIndex(std::uint32_t index, std::uint32_t amount) {
    check(amount <= capacity_ && index <= capacity_ - amount, "fillWithEmptyQuadsFromIndex",
          [&] { return fmt::format("{} quads from {} reach beyond the capacity {}", amount, index, capacity_); });
    std::fill(quads_.get() + index, quads_.get() + index + amount, ztV3F_C4B_T2F_Quad{});
}

// Takes further slots into use as they are. They may hold quads left by a removal, so the caller
// has to fill them.
void ZTTextureAtlas::increaseTotalQuadsWith(std::uint32_t amount) {
    check(amount <= capacity_ - totalQuads_, "increaseTotalQuadsWith", [&] {
        return fmt::format("{} more quads do not fit {} of capacity {}; grow the atlas with resizeCapacity first",
                           amount, totalQuads_, capacity_);
    });
    totalQuads_ += amount;
}

// Moves the tail, from the given index to the last quad in use, and may go past the total up to
// the capacity. With 5 in use, moving from 2 to 4 copies slots 2 to 4 to 4 to 6; the total stays
// 5, for the caller to adjust.
void ZTTextureAtlas::moveQuadsFromIndex(std::uint32_t from, std::uint32_t to) {
    check(from <= totalQuads_, "moveQuadsFromIndex",
          [&] { return fmt::format("index {} is beyond the {} quads in use", from, totalQuads_); });
    const std::uint32_t amount = totalQuads_ - from;
    check(to <= capacity_ && amount <= capacity_ - to, "moveQuadsFromIndex", [&] {
        return fmt::format("the {} quads from {} do not fit the capacity {} at {}", amount, from, capacity_, to);
    });
    std::memmove(quads_.get() + to, quads_.get() + from, kQuadSize * amount);
}

// Grows or shrinks the atlas, keeping the quads that fit; shrinking from 10 in use to 4 keeps the
// first 4. Added slots are zeroed.
bool ZTTextureAtlas::resizeCapacity(std::uint32_t newCapacity) {
    if (newCapacity == capacity_) return true;
    if (newCapacity > kZTTextureAtlasMaxQuads) {
        throw ZTException(ZTInvalidArgumentException,
                          fmt::format("resizeCapacity: a texture atlas holds at most {} quads (16-bit indices), "
                                      "not {}; split the quads over several atlases",
                                      kZTTextureAtlasMaxQuads, newCapacity));
    }
    const std::uint32_t slots = std::max<std::uint32_t>(newCapacity, 1);
    std::unique_ptr<ztV3F_C4B_T2F_Quad[]> quads(new (std::nothrow) ztV3F_C4B_T2F_Quad[slots]());
    std::unique_ptr<std::uint16_t[]> indices(new (std::nothrow) std::uint16_t[std::size_t(slots) * 6]());
    // On failure the old arrays go as well and the atlas is left with nothing in use and capacity
    // 0.
    if (!quads || !indices) {
        quads_.reset();
        indices_.reset();
        totalQuads_ = capacity_ = 0;
        return false;
    }
    totalQuads_ = std::min(totalQuads_, newCapacity);
    // Copies by capacity, not by total, so quads parked beyond the total by moveQuadsFromIndex
    // survive too.
    std::copy(quads_.get(), quads_.get() + std::min(capacity_, newCapacity), quads.get());
    quads_ = std::move(quads);
    indices_ = std::move(indices);
    capacity_ = newCapacity;
    // The new index array must be filled before mapBuffers uploads it.
    setupIndices();
    mapBuffers();
    dirty_ = true;
    return true;
}

// ---- Drawing ---------------------------------------------------------------------------------

void ZTTextureAtlas::drawQuads() { drawNumberOfQuads(totalQuads_, 0); }

void ZTTextureAtlas::drawNumberOfQuads(std::uint32_t n) { drawNumberOfQuads(n, 0); }

// Draws up to n quads from start, cut to those in use: with 10 in use, 5 from 8 draws 2, and a
// start at or past the total draws nothing.
void ZTTextureAtlas::drawNumberOfQuads(std::uint32_t n, std::uint32_t start) {
    if (start >= totalQuads_) return;
    n = std::min(n, totalQuads_ - start);
    if (n == 0 || !quads_) return;

    glStateBindTexture(texture_ ? texture_->name() : 0);

    if (dirty_) {
        // Orphan the old contents so the driver need not wait for draws using
        // them, then write every quad in use (later draws of other runs read
        // them without a refill).
        const GLsizeiptr bytes = GLsizeiptr(kQuadSize * totalQuads_);
        glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
        if (hasMapBuffer()) {
            glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
            void* mapped = platform::gles::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
            // Mapping can fail; the quads are then uploaded by a plain glBufferData instead.
            if (mapped) {
                std::memcpy(mapped, quads_.get(), std::size_t(bytes));
                platform::gles::unmapBufferOES(GL_ARRAY_BUFFER);
            } else {
                glBufferData(GL_ARRAY_BUFFER, bytes, quads_.get(), GL_DYNAMIC_DRAW);
            }
        } else {
            glBufferData(GL_ARRAY_BUFFER, bytes, quads_.get(), GL_DYNAMIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        dirty_ = false;
    }

    // With an index buffer bound, GL reads this pointer as a byte offset: start 3 gives 3 * 6 * 2
    // = 36.
    const void* firstIndex = reinterpret_cast<const void*>(std::uintptr_t(start) * 6 * sizeof(std::uint16_t));
    if (VAOname_) {
        glStateBindVAO(VAOname_);
        glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, firstIndex);
    } else {
        // Without vertex array objects the default one gets the layout; the
        // buffers are unbound again for the client-side arrays of other nodes.
        glStateEnableVertexAttribs(kZTVertexAttribFlag_PosColorTex);
        bindAndPointAttributes();  // the arrays are enabled already; enabling again changes nothing
        glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, firstIndex);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Counts draw calls, not quads; the early returns above add nothing.
    ++glDrawCount;
}
