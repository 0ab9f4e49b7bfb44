#pragma once
// Grids: the off-screen stage of the grid effects. While a node carries an
// active grid, its visit draws the node and its children into a texture of
// window size (through the framebuffer of a ZTGrabber), and the grid draws
// that texture back onto the screen as a mesh whose vertices the grid effects
// move every frame.
//
// ZTGrid3D is one continuous mesh of (columns + 1) x (rows + 1) shared
// vertices; vertex (i, j) is element i * (rows + 1) + j. ZTTiledGrid3D is
// columns x rows independent quads; tile (i, j) is element i * rows + j.
//
// The node visit resets the model-view matrix for the pass, so a node is drawn
// into the texture with its own transform only and the mesh is drawn from the
// screen origin: grids serve nodes that cover the screen (scenes, layers).
//
// Grids are made by the grid effects (see ZTGridActions.h). A grid size with a
// zero column or row count is refused (null), since each cell's size divides
// by it, and so is one whose vertices 16-bit indices cannot reach (a mesh of
// more than 65,536 vertices, more than 16,384 tiles). Main thread only: every
// operation issues GL calls.

#include <cstdint>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/core/base/Ref.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTNodeGrid.h"

class ZTGLProgram;
class ZTNode;
class ZTTexture2D;

// The framebuffer a grid draws its node into.
class ZTGrabber : public ZTObject {
    ZT_CLASS(ZTGrabber)

public:
    ZTGrabber() = default;
    // Generates the framebuffer name.
    bool init();
    // Attaches the texture as colour attachment 0. Raises "Frame Grabber"
    // when the framebuffer is then incomplete.
    void grab(ZTTexture2D* texture);
    // Binds the framebuffer (remembering the one bound before) and clears it
    // to transparent black; afterRender binds the earlier one again and puts
    // back the clear colour.
    void beforeRender(ZTTexture2D* texture);
    void afterRender(ZTTexture2D* texture);

    GLuint fbo() const { return FBO_; }

protected:
    ~ZTGrabber() override;

private:
    GLuint FBO_ = 0;
    GLint oldFBO_ = 0;
    GLfloat oldClearColor_[4] = {0, 0, 0, 0};
};

class ZTGridBase : public ZTNodeGrid {
    ZT_CLASS(ZTGridBase)

public:
    // Over a given texture: inactive, step = texture size / grid size, a new
    // grabber attached to the texture, the mesh computed. False (null) for a
    // grid size below 1 x 1 or beyond what the class can index.
    virtual bool initWithSize(CGSize gridSize, ZTTexture2D* texture, bool flipped);
    // Over a new empty texture of the window's size in pixels, rounded up to
    // powers of two, in the view's colour depth; false when it cannot be made.
    virtual bool initWithSize(CGSize gridSize);

    // "<Class = 0x... | Dimensions = CxR>".
    std::string description() const override;

    bool active() const override { return active_; }
    // Setting it off re-applies the director's projection at once.
    void setActive(bool active);
    bool isTextureFlipped() const { return isTextureFlipped_; }
    // A changed value recomputes the mesh (flat again).
    void setIsTextureFlipped(bool flipped);

    // The off-screen pass, driven by the node's visit.
    void set2DProjection();
    void beforeDraw() override;
    void afterDraw(ZTNode* target) override;

    // Draws the mesh with the texture bound. Abstract here: raises "GridBase".
    virtual void blit();
    // With reuseGrid above 0: the present mesh becomes the starting shape of
    // the next effect and reuseGrid drops by one. Abstract here.
    virtual void reuse();
    // Fresh buffers and a flat mesh. Abstract here.
    virtual void calculateVertexPoints();

    std::int32_t reuseGrid() const { return reuseGrid_; }
    void setReuseGrid(std::int32_t reuseGrid) { reuseGrid_ = reuseGrid; }
    ZTTexture2D* texture() const { return texture_.get(); }
    void setTexture(ZTTexture2D* texture);
    ZTGrabber* grabber() const { return grabber_.get(); }
    void setGrabber(ZTGrabber* grabber);
    CGSize gridSize() const { return gridSize_; }
    CGPoint step() const { return step_; }
    // Does not recompute the mesh.
    void setStep(CGPoint step) { step_ = step; }
    // Not retained: the shader cache keeps its programs for the process.
    ZTGLProgram* shaderProgram() const { return shaderProgram_; }
    void setShaderProgram(ZTGLProgram* program) { shaderProgram_ = program; }

protected:
    ZTGridBase() = default;
    ~ZTGridBase() override;

    // Whether the class can build and draw a mesh of this size.
    virtual bool acceptsGridSize(CGSize gridSize) const;

    // The grid's columns and rows as whole numbers.
    std::uint32_t columns() const { return static_cast<std::uint32_t>(gridSize_.width); }
    std::uint32_t rows() const { return static_cast<std::uint32_t>(gridSize_.height); }
    // Texture coordinate of the point (px, py) of the texture's picture.
    ztTex2F texCoordAt(float px, float py) const;
    // Draws `count` indexed triangles' worth of the given arrays.
    void drawMesh(const float* vertices, const ztTex2F* texCoords, const GLushort* indices, std::size_t count);

    bool active_ = false;
    std::int32_t reuseGrid_ = 0;
    CGSize gridSize_{0, 0};
    Ref<ZTTexture2D> texture_;
    CGPoint step_{0, 0};
    Ref<ZTGrabber> grabber_;
    bool isTextureFlipped_ = false;
    ZTGLProgram* shaderProgram_ = nullptr;
    ztProjection directorProjection_ = kZTDirectorProjection2D;
};

class ZTGrid3D : public ZTGridBase {
    ZT_CLASS(ZTGrid3D)

public:
    // Autoreleased; null when refused (see the initialisers).
    static ZTGrid3D* gridWithSize(CGSize gridSize, ZTTexture2D* texture, bool flipped);
    static ZTGrid3D* gridWithSize(CGSize gridSize);
    // At least 1 x 1, and (columns + 1) x (rows + 1) vertices within reach of
    // 16-bit indices.
    static bool fitsGridSize(CGSize gridSize);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    // Vertex at column pos.x (0..columns), row pos.y (0..rows): current,
    // original (as last computed or frozen), and the setter of the current one.
    ztVertex3F vertex(CGPoint pos) const;
    ztVertex3F originalVertex(CGPoint pos) const;
    void setVertex(CGPoint pos, ztVertex3F vertex);

    const std::vector<GLushort>& indices() const { return indices_; }
    const std::vector<ztTex2F>& texCoordinates() const { return texCoordinates_; }

protected:
    ZTGrid3D() = default;
    ~ZTGrid3D() override = default;
    bool acceptsGridSize(CGSize gridSize) const override { return fitsGridSize(gridSize); }

private:
    std::size_t indexOf(CGPoint pos) const;

    std::vector<ztTex2F> texCoordinates_;
    std::vector<ztVertex3F> vertices_;
    std::vector<ztVertex3F> originalVertices_;
    std::vector<GLushort> indices_;
};

class ZTTiledGrid3D : public ZTGridBase {
    ZT_CLASS(ZTTiledGrid3D)

public:
    static ZTTiledGrid3D* gridWithSize(CGSize gridSize, ZTTexture2D* texture, bool flipped);
    static ZTTiledGrid3D* gridWithSize(CGSize gridSize);
    // At least 1 x 1, and four vertices a tile within reach of 16-bit indices
    // (at most 16,384 tiles).
    static bool fitsGridSize(CGSize gridSize);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    // Tile at column pos.x (0..columns - 1), row pos.y (0..rows - 1).
    void setTile(CGPoint pos, const ztQuad3& coords);
    ztQuad3 originalTile(CGPoint pos) const;
    ztQuad3 tile(CGPoint pos) const;

    const std::vector<GLushort>& indices() const { return indices_; }
    const std::vector<ztTex2F>& texCoordinates() const { return texCoordinates_; }

protected:
    ZTTiledGrid3D() = default;
    ~ZTTiledGrid3D() override = default;
    bool acceptsGridSize(CGSize gridSize) const override { return fitsGridSize(gridSize); }

private:
    std::size_t indexOf(CGPoint pos) const;

    std::vector<ztTex2F> texCoordinates_;
    std::vector<ztQuad3> vertices_;
    std::vector<ztQuad3> originalVertices_;
    std::vector<GLushort> indices_;
};
