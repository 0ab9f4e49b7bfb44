#pragma once
// ZTTextureAtlas: many textured quads of one texture, drawn with one call.
//
// The quads live in a client-side array (slots 0 to capacity - 1, the first
// totalQuads of them in use) mirrored in a GL vertex buffer, with a fixed
// index buffer of 6 indices per slot (4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1: the
// triangles tl-bl-tr and br-tr-bl). A vertex takes 24 bytes (position at 0,
// colour at 12, texture coordinates at 16), a quad 96. Any change through the
// operations below marks the atlas dirty, and the next draw refills the
// vertex buffer (orphaned, then mapped and copied) before one glDrawElements.
// A vertex array object records the buffers and the attribute layout where
// the driver has them (GL_OES_vertex_array_object); elsewhere a draw binds
// them itself.
//
// It is the storage of the sprite batch node (its sprites keep their quads
// here) and of every atlas node (character-map labels).
//
// Indices are checked: an index or amount outside the slots in use (or, for
// updateQuad and the raw slot operations, outside the capacity) raises
// ZTException(ZTRangeException) before anything changes; the reason names the
// fix. Growing is the caller's business (resizeCapacity). At most
// kZTTextureAtlasMaxQuads quads are addressable by the 16-bit indices.
//
// Main thread only, with the GL context current (creation, draws and the
// destructor touch GL); creation elsewhere sends the GL part to the
// director's running thread and waits (see initWithTexture).

#include <cstdint>
#include <memory>
#include <string>

#include <GLES2/gl2.h>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTTypes.h"

class ZTTexture2D;

// The most quads an atlas holds: the last vertex of the last quad has index 65535.
inline constexpr std::uint32_t kZTTextureAtlasMaxQuads = 16384;

// The index pattern of `count` quads, six per quad (see above): shared by
// every quad buffer of the engine.
void ztFillQuadIndices(std::uint16_t* indices, std::uint32_t count);
// Enables the position, colour and texture-coordinate attributes and points
// them at the bound vertex buffer of ztV3F_C4B_T2F vertices.
void ztPointQuadVertexAttributes();
// Makes the vertex and index buffers of `count` quads, filled from `quads` and
// `indices`, and a vertex array object recording the layout and the index
// buffer where the GL has them (`vao` stays 0 otherwise). Runs on the main
// thread, or on this one when the GL shares vertex array objects.
void ztCreateQuadBuffers(GLuint (&buffers)[2], GLuint& vao, const ztV3F_C4B_T2F_Quad* quads,
                         const std::uint16_t* indices, std::uint32_t count);
// Binds the two buffers and points the vertex attributes at the first.
void ztBindQuadBuffers(const GLuint (&buffers)[2]);

class ZTTextureAtlas : public ZTObject {
    ZT_CLASS(ZTTextureAtlas)

public:
    // Autoreleased; null when the image cannot be loaded.
    static ZTTextureAtlas* textureAtlasWithFile(const std::string& file, std::uint32_t capacity);
    static ZTTextureAtlas* textureAtlasWithTexture(ZTTexture2D* texture, std::uint32_t capacity);

    ZTTextureAtlas();
    // The texture from the shared texture cache; false when it cannot be loaded.
    virtual bool initWithFile(const std::string& file, std::uint32_t capacity);
    // Zeroed quads and the index pattern for `capacity` slots, the GL buffers,
    // dirty. A capacity above kZTTextureAtlasMaxQuads raises
    // ZTInvalidArgumentException; an allocation that fails answers false.
    virtual bool initWithTexture(ZTTexture2D* texture, std::uint32_t capacity);

    // "<ZTTextureAtlas = 0x... | totalQuads =  5>"
    std::string description() const override;

    // ---- Quads ----------------------------------------------------------------

    // Copies the quad into slot index (below the capacity); totalQuads becomes
    // at least index + 1, and slots between the old totalQuads and index are
    // zeroed, so that no stale quad is drawn.
    // A slot in use (every moved sprite of every frame) is written here; the
    // rest is checked out of line.
    void updateQuad(const ztV3F_C4B_T2F_Quad* quad, std::uint32_t index) {
        if (index < totalQuads_) [[likely]] {
            quads_[index] = *quad;
            dirty_ = true;
            return;
        }
        updateQuadBeyondTotal(quad, index);
    }
    // Opens slot index (at most totalQuads; the atlas must not be full) by
    // moving the quads from there up by one, and copies the quad in.
    void insertQuad(const ztV3F_C4B_T2F_Quad* quad, std::uint32_t index);
    // The same for `amount` quads read from `quads`.
    void insertQuads(const ztV3F_C4B_T2F_Quad* quads, std::uint32_t index, std::uint32_t amount);
    // Takes the quad at oldIndex out and puts it back at newIndex, the quads
    // between shifting by one; both below totalQuads.
    void insertQuadFromIndex(std::uint32_t oldIndex, std::uint32_t newIndex);
    // Moves the block of `amount` quads at oldIndex to newIndex, the quads
    // between shifting by amount; both blocks within totalQuads.
    void moveQuadsFromIndex(std::uint32_t oldIndex, std::uint32_t amount, std::uint32_t newIndex);
    // The quads above move down; totalQuads shrinks.
    void removeQuadAtIndex(std::uint32_t index);
    void removeQuadsAtIndex(std::uint32_t index, std::uint32_t amount);
    // totalQuads := 0 (the dirty flag is left as it is).
    void removeAllQuads();

    // Raw slot operations, for callers that keep their own count (not dirty):
    // zero-fills slots [index, index + amount) of the capacity;
    void fillWithEmptyQuadsFromIndex(std::uint32_t index, std::uint32_t amount);
    // totalQuads += amount (at most the capacity);
    void increaseTotalQuadsWith(std::uint32_t amount);
    // moves the quads from `from` to the end so that they start at `to`
    // (overlapping moves are safe; totalQuads unchanged; the moved block must
    // fit the capacity).
    void moveQuadsFromIndex(std::uint32_t from, std::uint32_t to);

    // Reallocates the slots for newCapacity (indices refilled, buffers remade,
    // dirty); totalQuads is cut to it. Equal: true at once. A capacity above
    // kZTTextureAtlasMaxQuads raises ZTInvalidArgumentException, changing
    // nothing. An allocation that fails leaves an empty atlas of capacity 0
    // and answers false.
    bool resizeCapacity(std::uint32_t newCapacity);

    // ---- Drawing ---------------------------------------------------------------
    // The caller has set the program, its uniforms and the blend function.
    // Only quads in use are drawn: a count reaching past totalQuads is cut to
    // it. One draw call (none when nothing is left), counted in glDrawCount.
    void drawQuads();
    void drawNumberOfQuads(std::uint32_t n);
    void drawNumberOfQuads(std::uint32_t n, std::uint32_t start);

    // ---- Properties -------------------------------------------------------------
    std::uint32_t totalQuads() const { return totalQuads_; }
    std::uint32_t capacity() const { return capacity_; }
    // The quads for writing in place: marks the atlas dirty.
    ztV3F_C4B_T2F_Quad* quads();
    // The quads for reading.
    const ztV3F_C4B_T2F_Quad* quadsForReading() const { return quads_.get(); }
    const std::uint16_t* indices() const { return indices_.get(); }
    bool isDirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }
    ZTTexture2D* texture() const { return texture_.get(); }
    void setTexture(ZTTexture2D* texture);

protected:
    ~ZTTextureAtlas() override;

private:
    void setupIndices();
    // Makes the buffers (and the vertex array object) with the whole capacity.
    void setupVBOandVAO();
    // Refills both buffers at the current capacity.
    void mapBuffers();
    void releaseGLObjects();
    // Binds the buffers and points the attributes (with the vertex array
    // object bound, it records them).
    void bindAndPointAttributes() const;
    // Raises ZTRangeException naming the operation when the check fails. The
    // message is made only then: updateQuad runs for every moved sprite of
    // every frame.
    template <class Message>
    static void check(bool ok, const char* operation, Message&& what) {
        if (!ok) [[unlikely]]
            fail(operation, what());
    }
    [[noreturn]] static void fail(const char* operation, const std::string& what);
    // updateQuad at or beyond totalQuads.
    void updateQuadBeyondTotal(const ztV3F_C4B_T2F_Quad* quad, std::uint32_t index);

    std::uint32_t totalQuads_ = 0;
    std::uint32_t capacity_ = 0;
    std::unique_ptr<ztV3F_C4B_T2F_Quad[]> quads_;
    std::unique_ptr<std::uint16_t[]> indices_;
    Ref<ZTTexture2D> texture_;
    GLuint buffersVBO_[2] = {0, 0};
    bool dirty_ = false;
    GLuint VAOname_ = 0;
};
