#pragma once
// ZTAtlasNode: the base node for grids of equal cells cut from one image. It
// owns a texture atlas of quads, knows the cell size (points) and how many
// cells fit in a row and a column of the image, and tints everything with one
// colour uniform ("u_color" of the program "ShaderPositionTexture_uColor":
// each fragment is the texture sample times the node's displayed colour and
// opacity; the quads' vertex colours are not read). Subclasses fill the quads
// (updateAtlasValues): the character-map label (ZTLabelAtlas) is the one
// here, which draws the director's statistics and the battle's numbers.
//
// With a premultiplied texture the colour given to the node is multiplied by
// its opacity (opacityModifyRGB) while color() answers the colour as set.
//
// A cell size of zero, a missing texture or cells larger than the image (no
// cell in a row or a column) are refused: the initialisers answer false.
//
// Main thread only.

#include <cstdint>
#include <string>

#include <GLES2/gl2.h>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/textures/ZTTextureProtocol.h"

class ZTTexture2D;
class ZTTextureAtlas;

class ZTAtlasNode : public ZTNodeRGBA, public ZTTextureProtocol {
    ZT_CLASS(ZTAtlasNode)

public:
    // Autoreleased.
    static ZTAtlasNode* atlasWithTileFile(const std::string& tile, std::uint32_t tileWidth,
                                          std::uint32_t tileHeight, std::uint32_t itemsToRender);

    ZTAtlasNode();
    // Not a way to make an atlas node: it needs its cells. Answers false.
    bool init() override;
    // The texture cache's texture of the image, then initWithTexture.
    virtual bool initWithTileFile(const std::string& tile, std::uint32_t tileWidth, std::uint32_t tileHeight,
                                  std::uint32_t itemsToRender);
    // An atlas of `itemsToRender` quads, white, the texture's blending, the
    // cells per row and column, quadsToDraw = itemsToRender.
    virtual bool initWithTexture(ZTTexture2D* texture, std::uint32_t tileWidth, std::uint32_t tileHeight,
                                 std::uint32_t itemsToRender);

    // Fills the quads; the base raises ZTException "ZTAtlasNode:Abstract".
    virtual void updateAtlasValues();
    // The cells per column and per row from the texture's size in points.
    void calculateMaxItems();

    // The program with its uniforms, the blend function, the colour uniform,
    // then quadsToDraw quads from 0 (one draw call).
    void draw() override;

    // ---- Colour ---------------------------------------------------------------------------
    ztColor3B color() const override;
    void setColor(ztColor3B color) override;
    void setOpacity(std::uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }

    // ---- Texture (ZTTextureProtocol) -------------------------------------------------------
    ZTTexture2D* texture() const override;
    void setTexture(ZTTexture2D* texture) override;
    ztBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ztBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

    ZTTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    void setTextureAtlas(ZTTextureAtlas* atlas);
    std::uint32_t quadsToDraw() const { return quadsToDraw_; }
    void setQuadsToDraw(std::uint32_t quadsToDraw) { quadsToDraw_ = quadsToDraw; }
    std::uint32_t itemsPerRow() const { return itemsPerRow_; }
    std::uint32_t itemsPerColumn() const { return itemsPerColumn_; }
    std::uint32_t itemWidth() const { return itemWidth_; }
    std::uint32_t itemHeight() const { return itemHeight_; }

protected:
    ~ZTAtlasNode() override;

    // A texture without premultiplied alpha blends with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    void updateBlendFunc();
    // opacityModifyRGB := the texture's premultiplication.
    void updateOpacityModifyRGB();

    Ref<ZTTextureAtlas> textureAtlas_;
    std::uint32_t itemsPerRow_ = 0;
    std::uint32_t itemsPerColumn_ = 0;
    std::uint32_t itemWidth_ = 0;
    std::uint32_t itemHeight_ = 0;
    std::uint32_t quadsToDraw_ = 0;
    ztBlendFunc blendFunc_{1, 0x0303};  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    ztColor3B colorUnmodified_{255, 255, 255};
    bool opacityModifyRGB_ = true;
    GLint uniformColor_ = -1;
};
