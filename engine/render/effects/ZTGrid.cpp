/*
 * Draws a node into a texture and then draws that texture back as a mesh that effects can bend.
 * beforeDraw sets a flat projection and redirects drawing to the grabber's framebuffer; afterDraw
 * undoes both, applies a dirty camera and calls the subclass's blit. One mesh class shares
 * vertices between neighbouring cells, the other gives each tile four of its own. Both hold a
 * current and an original copy of the vertices, so an effect can compute from the original and
 * write the current one.
 */
#include "engine/render/effects/ZTGrid.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>
#include <fmt/format.h>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTCamera.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/textures/ZTTexture2D.h"

namespace {

[[noreturn]] void abstractGrid() { throw ZTException("GridBase", "Abstract class needs implementation"); }

// 16-bit indices address at most 65,536 vertices.
constexpr double kMaxVertices = 65536;

// At least one column and one row (NaN fails too).
bool hasCells(CGSize gridSize) { return gridSize.width >= 1 && gridSize.height >= 1; }

}  // namespace

// ---- Grabber --------------------------------------------------------------------------------

bool ZTGrabber::init() {
    glGenFramebuffers(1, &FBO_);
    return true;
}

ZTGrabber::~ZTGrabber() {
    if (FBO_) glDeleteFramebuffers(1, &FBO_);
}

void ZTGrabber::grab(ZTTexture2D* texture) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO_);
    glBindFramebuffer(GL_FRAMEBUFFER, FBO_);
    // A null texture gives name 0, which detaches the attachment, so the framebuffer is incomplete
    // and the call throws.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->name() : 0, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Bound again before the status is tested, so that a throw still leaves the caller's
    // framebuffer in place.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO_));
    if (status != GL_FRAMEBUFFER_COMPLETE) throw ZTException("Frame Grabber", "Could not attach texture to framebuffer");
}

// The saved state is one level deep: afterRender must follow before the next beforeRender, or
// before grab, which overwrites oldFBO_ too.
void ZTGrabber::beforeRender(ZTTexture2D*) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO_);
    glBindFramebuffer(GL_FRAMEBUFFER, FBO_);
    // The clear colour is global GL state; unless it were put back, the screen's next clear would
    // use transparent black.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClearColor_);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ZTGrabber::afterRender(ZTTexture2D*) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO_));
    glClearColor(oldClearColor_[0], oldClearColor_[1], oldClearColor_[2], oldClearColor_[3]);
}

// ---- Grid base ------------------------------------------------------------------------------

ZTGridBase::~ZTGridBase() = default;

bool ZTGridBase::initWithSize(CGSize gridSize, ZTTexture2D* texture, bool flipped) {
    // Each cell's size divides by the counts, and 16-bit indices limit the mesh.
    if (!acceptsGridSize(gridSize) || !texture) return false;
    active_ = false;
    reuseGrid_ = 0;
    gridSize_ = gridSize;
    setTexture(texture);
    isTextureFlipped_ = flipped;
    const CGSize size = texture->contentSize();
    // A 480 x 320 texture on a 15 x 10 grid gives a step of 32 x 32.
    step_ = CGPointMake(size.width / gridSize.width, size.height / gridSize.height);
    grabber_ = ztMake<ZTGrabber>();
    grabber_->grab(texture_.get());
    shaderProgram_ = ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTexture);
    // Virtual: the subclass builds its buffers from the grid size, step, texture and flip flag, so
    // all four must be set by now.
    calculateVertexPoints();
    return true;
}

bool ZTGridBase::initWithSize(CGSize gridSize) {
    ZTDirector* director = ZTDirector::sharedDirector();
    const CGSize s = director->winSizeInPixels();
    // A 480 x 320 window gets a 512 x 512 texture.
    const unsigned w = nextPowerOfTwo(static_cast<std::uint32_t>(s.width));
    const unsigned h = nextPowerOfTwo(static_cast<std::uint32_t>(s.height));

    const bool rgb565 = director->view() && director->view()->pixelFormat() == kEAGLColorFormatRGB565;
    const ztPixelFormat format = rgb565 ? kZTPixelFormatRGB565 : kZTPixelFormatRGBA8888;
    const std::size_t bytesPerPixel = rgb565 ? 2 : 4;

    Ref<ZTTexture2D> texture;
    {
        // The inner scope frees the zeros (512 x 512 x 4 = 1,048,576 bytes for that window) before
        // the mesh is built.
        std::vector<std::uint8_t> zeros(std::size_t(w) * h * bytesPerPixel, 0);
        texture = ztMake<ZTTexture2D>(ZT_INIT(initWithData, zeros.data(), format, w, h, s));
    }
    if (!texture) return false;
    return initWithSize(gridSize, texture.get(), false);
}

std::string ZTGridBase::description() const {
    return fmt::format("<{} = {} | Dimensions = {}x{}>", className(), static_cast<const void*>(this),
                       static_cast<long>(gridSize_.width), static_cast<long>(gridSize_.height));
}

void ZTGridBase::setActive(bool active) {
    active_ = active;
    if (!active) {
        ZTDirector* director = ZTDirector::sharedDirector();
        // set2DProjection changes the GL matrices without telling the director, so setting the
        // same value again makes it load its own projection.
        director->setProjection(director->projection());
    }
}

void ZTGridBase::setIsTextureFlipped(bool flipped) {
    // The rebuild would throw away the present deformation and the frozen starting shape, so an
    // unchanged value must not reach it.
    if (isTextureFlipped_ == flipped) return;
    isTextureFlipped_ = flipped;
    calculateVertexPoints();
}

// Neither the framebuffer attachment nor the texture coordinates follow the new texture;
// initWithSize calls grab and calculateVertexPoints after this for that reason.
void ZTGridBase::setTexture(ZTTexture2D* texture) { texture_ = texture; }
void ZTGridBase::setGrabber(ZTGrabber* grabber) { grabber_ = grabber; }

// One unit becomes one window pixel. Identity is loaded first because the multiply combines with
// what the stack already holds, and model-view is left as the current mode for the transforms that
// follow.
void ZTGridBase::set2DProjection() {
    const CGSize s = ZTDirector::sharedDirector()->winSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
    matrixStackMode(ZT_MATRIX_PROJECTION);
    matrixStackLoadIdentity();
    ztMat4 ortho;
    mat4Orthographic(ortho, 0, s.width, 0, s.height, -1, 1);
    matrixStackMultiply(ortho);
    matrixStackMode(ZT_MATRIX_MODELVIEW);
    matrixStackLoadIdentity();
}

void ZTGridBase::beforeDraw() {
    // Kept for afterDraw, which hands it back to the director, so the two calls must come in
    // pairs.
    directorProjection_ = ZTDirector::sharedDirector()->projection();
    set2DProjection();
    grabber_->beforeRender(texture_.get());
}

void ZTGridBase::afterDraw(ZTNode* target) {
    // The earlier framebuffer must be bound again first, or the mesh would be drawn into the very
    // texture it samples.
    grabber_->afterRender(texture_.get());
    ZTDirector::sharedDirector()->setProjection(directorProjection_);

    // A turned camera turns the mesh about the node's anchor point.
    ZTCamera* camera = target ? target->existingCamera() : nullptr;
    if (camera && camera->dirty()) {
        // The last translation acts on the vertices first: with an anchor at (240, 160) that point
        // moves to the origin, passes through the camera there and is then moved back.
        const CGPoint offset = target->anchorPointInPoints();
        matrixStackTranslate(offset.x, offset.y, 0);
        camera->locate();
        matrixStackTranslate(-offset.x, -offset.y, 0);
    }
    glStateBindTexture(texture_->name());
    blit();
}

bool ZTGridBase::acceptsGridSize(CGSize gridSize) const { return hasCells(gridSize); }

// A subclass must override these three. initWithSize calls calculateVertexPoints, so a class
// without it fails while being made, not at the first draw.
void ZTGridBase::blit() { abstractGrid(); }
void ZTGridBase::reuse() { abstractGrid(); }
void ZTGridBase::calculateVertexPoints() { abstractGrid(); }

// Divides by the full pixel size, padding included: a picture 480 wide in a 512 texture ends at
// 480 / 512 = 0.9375. Flipping measures from the picture's height, not the texture's: for a height
// of 320, py = 0 gives 320 / 512 = 0.625 and py = 320 gives 0.
ztTex2F ZTGridBase::texCoordAt(float px, float py) const {
    const float width = static_cast<float>(texture_->pixelsWide());
    const float height = static_cast<float>(texture_->pixelsHigh());
    const float imageH = texture_->contentSizeInPixels().height;
    const float ty = isTextureFlipped_ ? imageH - py : py;
    return {px / width, ty / height};
}

void ZTGridBase::drawMesh(const float* vertices, const ztTex2F* texCoords, const GLushort* indices,
                          std::size_t count) {
    glStateEnableVertexAttribs(kZTVertexAttribFlag_Position | kZTVertexAttribFlag_TexCoords);
    shaderProgram_->use();
    shaderProgram_->setUniformsForBuiltins();
    // These are addresses in client memory, which GL reads as such only while no buffer object is
    // bound. Stride 0 means tightly packed, so the vertex types must hold nothing but consecutive
    // floats.
    glVertexAttribPointer(kZTVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kZTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, indices);
    ++glDrawCount;
}

// ---- Continuous mesh ------------------------------------------------------------------------

namespace {

template <class Grid>
Grid* makeGrid(CGSize gridSize, ZTTexture2D* texture, bool flipped) {
    return ztCreate<Grid>([&](Grid& g) { return g.initWithSize(gridSize, texture, flipped); });
}

template <class Grid>
Grid* makeGrid(CGSize gridSize) {
    return ztCreate<Grid>([&](Grid& g) { return g.initWithSize(gridSize); });
}

}  // namespace

ZTGrid3D* ZTGrid3D::gridWithSize(CGSize gridSize, ZTTexture2D* texture, bool flipped) {
    return makeGrid<ZTGrid3D>(gridSize, texture, flipped);
}
ZTGrid3D* ZTGrid3D::gridWithSize(CGSize gridSize) { return makeGrid<ZTGrid3D>(gridSize); }

bool ZTGrid3D::fitsGridSize(CGSize gridSize) {
    if (!hasCells(gridSize)) return false;
    // Doubles keep a huge size from overflowing, and floor matches the truncation in columns() and
    // rows(). 255 x 255 cells need 256 x 256 = 65,536 vertices and fit; 256 x 255 need 65,792 and
    // do not.
    return (std::floor(double(gridSize.width)) + 1) * (std::floor(double(gridSize.height)) + 1) <= kMaxVertices;
}

void ZTGrid3D::calculateVertexPoints() {
    const std::uint32_t cols = columns();
    const std::uint32_t rs = rows();
    const std::size_t count = std::size_t(cols + 1) * (rs + 1);
    vertices_.assign(count, ztVertex3F{0, 0, 0});
    texCoordinates_.assign(count, ztTex2F{0, 0});
    indices_.assign(std::size_t(cols) * rs * 6, 0);

    for (std::uint32_t x = 0; x < cols; ++x) {
        for (std::uint32_t y = 0; y < rs; ++y) {
            const float x1 = float(x) * step_.x;
            const float x2 = x1 + step_.x;
            const float y1 = float(y) * step_.y;
            const float y2 = y1 + step_.y;
            // Corners go round the cell from (x, y) by way of (x + 1, y). With 3 rows, cell (1, 2)
            // has a = 6, b = 10, c = 11, d = 7, and its triangles meet along the b-d diagonal.
            const auto a = GLushort(x * (rs + 1) + y);
            const auto b = GLushort((x + 1) * (rs + 1) + y);
            const auto c = GLushort((x + 1) * (rs + 1) + y + 1);
            const auto d = GLushort(x * (rs + 1) + y + 1);
            const GLushort cell[6] = {a, b, d, b, c, d};
            // Cells are stored row by row although vertices run column by column; the place of a
            // cell here settles only the drawing order.
            std::memcpy(&indices_[(std::size_t(y) * cols + x) * 6], cell, sizeof cell);

            const GLushort corners[4] = {a, b, c, d};
            const ztVertex3F points[4] = {{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}};
            for (int k = 0; k < 4; ++k) {
                // Neighbouring cells write a shared corner again, and the last write holds for all
                // of them, so no gap can open between cells.
                vertices_[corners[k]] = points[k];
                texCoordinates_[corners[k]] = texCoordAt(points[k].x, points[k].y);
            }
        }
    }
    originalVertices_ = vertices_;
}

void ZTGrid3D::blit() {
    drawMesh(&vertices_.data()->x, texCoordinates_.data(), indices_.data(), indices_.size());
}

void ZTGrid3D::reuse() {
    if (reuseGrid_ > 0) {
        originalVertices_ = vertices_;
        --reuseGrid_;
    }
}

std::size_t ZTGrid3D::indexOf(CGPoint pos) const {
    // Positions outside the mesh answer the end (nothing read or written).
    if (!(pos.x >= 0 && pos.y >= 0 && pos.x <= gridSize_.width && pos.y <= gridSize_.height)) return vertices_.size();
    // Needs whole-number positions and grid sizes. With 3 rows, (2, 1) gives 2 * 4 + 1 = 9, while
    // a fraction such as (1.5, 0) would give 6, which is vertex (1, 2).
    return static_cast<std::size_t>(pos.x * (gridSize_.height + 1) + pos.y);
}

ztVertex3F ZTGrid3D::vertex(CGPoint pos) const {
    const std::size_t i = indexOf(pos);
    return i < vertices_.size() ? vertices_[i] : ztVertex3F{0, 0, 0};
}

ztVertex3F ZTGrid3D::originalVertex(CGPoint pos) const {
    const std::size_t i = indexOf(pos);
    return i < originalVertices_.size() ? originalVertices_[i] : ztVertex3F{0, 0, 0};
}

void ZTGrid3D::setVertex(CGPoint pos, ztVertex3F vertex) {
    const std::size_t i = indexOf(pos);
    if (i < vertices_.size()) vertices_[i] = vertex;
}

// ---- Tiles ----------------------------------------------------------------------------------

ZTTiledGrid3D* ZTTiledGrid3D::gridWithSize(CGSize gridSize, ZTTexture2D* texture, bool flipped) {
    return makeGrid<ZTTiledGrid3D>(gridSize, texture, flipped);
}
ZTTiledGrid3D* ZTTiledGrid3D::gridWithSize(CGSize gridSize) { return makeGrid<ZTTiledGrid3D>(gridSize); }

bool ZTTiledGrid3D::fitsGridSize(CGSize gridSize) {
    if (!hasCells(gridSize)) return false;
    // 128 x 128 tiles need 16,384 * 4 = 65,536 vertices, the most that fit.
    return std::floor(double(gridSize.width)) * std::floor(double(gridSize.height)) * 4 <= kMaxVertices;
}

void ZTTiledGrid3D::calculateVertexPoints() {
    const std::uint32_t cols = columns();
    const std::uint32_t rs = rows();
    const std::size_t tiles = std::size_t(cols) * rs;
    vertices_.clear();
    texCoordinates_.clear();
    vertices_.reserve(tiles);
    texCoordinates_.reserve(tiles * 4);
    indices_.assign(tiles * 6, 0);

    for (std::uint32_t x = 0; x < cols; ++x) {
        for (std::uint32_t y = 0; y < rs; ++y) {
            const float x1 = float(x) * step_.x;
            const float x2 = x1 + step_.x;
            const float y1 = float(y) * step_.y;
            const float y2 = y1 + step_.y;
            const ztQuad3 quad{{x1, y1, 0}, {x2, y1, 0}, {x1, y2, 0}, {x2, y2, 0}};
            vertices_.push_back(quad);
            // This order must match the storage order of the quad's corners, because drawMesh
            // pairs the two arrays element by element.
            for (const ztVertex3F& p : {quad.bl, quad.br, quad.tl, quad.tr}) texCoordinates_.push_back(texCoordAt(p.x, p.y));
        }
    }
    for (std::size_t t = 0; t < tiles; ++t) {
        const auto base = GLushort(t * 4);
        // Tile 2 has base 8 and gets triangles 8, 9, 10 and 9, 10, 11. The two wind in opposite
        // directions, so drawing both needs face culling off.
        const GLushort six[6] = {base, GLushort(base + 1), GLushort(base + 2),
                                 GLushort(base + 1), GLushort(base + 2), GLushort(base + 3)};
        std::memcpy(&indices_[t * 6], six, sizeof six);
    }
    originalVertices_ = vertices_;
}

void ZTTiledGrid3D::blit() {
    drawMesh(&vertices_.data()->bl.x, texCoordinates_.data(), indices_.data(), indices_.size());
}

void ZTTiledGrid3D::reuse() {
    if (reuseGrid_ > 0) {
        originalVertices_ = vertices_;
        --reuseGrid_;
    }
}

std::size_t ZTTiledGrid3D::indexOf(CGPoint pos) const {
    // The limits are exclusive, unlike those for shared vertices: 3 rows of tiles end at row 2.
    // The negated test also turns away NaN, which fails each comparison.
    if (!(pos.x >= 0 && pos.y >= 0 && pos.x < gridSize_.width && pos.y < gridSize_.height)) return vertices_.size();
    return static_cast<std::size_t>(pos.x * gridSize_.height + pos.y);
}

void ZTTiledGrid3D::setTile(CGPoint pos, const ztQuad3& coords) {
    const std::size_t i = indexOf(pos);
    if (i < vertices_.size()) vertices_[i] = coords;
}

ztQuad3 ZTTiledGrid3D::originalTile(CGPoint pos) const {
    const std::size_t i = indexOf(pos);
    return i < originalVertices_.size() ? originalVertices_[i] : ztQuad3{};
}

ztQuad3 ZTTiledGrid3D::tile(CGPoint pos) const {
    const std::size_t i = indexOf(pos);
    return i < vertices_.size() ? vertices_[i] : ztQuad3{};
}
