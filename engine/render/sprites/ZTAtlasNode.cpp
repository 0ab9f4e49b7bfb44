/*
 * Draws a run of equal-sized cells of one texture as quads in a single call, tinted by one colour
 * uniform. Initialisation checks the cell size and texture, builds the quad atlas, then derives
 * blending, colour handling and cell counts from that atlas's texture. The quads are left to
 * subclasses through updateAtlasValues, since the base version throws. Colour and opacity setters
 * keep the requested colour apart from the multiplied one, and draw() reads the displayed result.
 */
#include "engine/render/sprites/ZTAtlasNode.h"

#include "engine/core/base/ZTException.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "engine/render/textures/ZTTextureCache.h"

ZTAtlasNode* ZTAtlasNode::atlasWithTileFile(const std::string& tile, std::uint32_t tileWidth,
                                            std::uint32_t tileHeight, std::uint32_t itemsToRender) {
    return ztCreate<ZTAtlasNode>(ZT_INIT(initWithTileFile, tile, tileWidth, tileHeight, itemsToRender));
}

ZTAtlasNode::ZTAtlasNode() = default;

ZTAtlasNode::~ZTAtlasNode() = default;

bool ZTAtlasNode::init() { return false; }

bool ZTAtlasNode::initWithTileFile(const std::string& tile, std::uint32_t tileWidth, std::uint32_t tileHeight,
                                   std::uint32_t itemsToRender) {
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addImage(tile);
    // A null texture needs no check here, because initWithTexture refuses it.
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool ZTAtlasNode::initWithTexture(ZTTexture2D* texture, std::uint32_t tileWidth, std::uint32_t tileHeight,
                                  std::uint32_t itemsToRender) {
    if (!ZTNodeRGBA::init()) return false;
    // No cells to cut, or no picture to cut them from.
    if (tileWidth == 0 || tileHeight == 0 || !texture) return false;
    itemWidth_ = tileWidth;
    itemHeight_ = tileHeight;
    colorUnmodified_ = ztColor3B{255, 255, 255};
    opacityModifyRGB_ = true;
    // These defaults suit premultiplied textures; the two update calls below adjust them when the
    // texture is not premultiplied.
    blendFunc_ = ztBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    // The atlas must exist before the calls that follow, since texture() reads the picture from
    // it.
    textureAtlas_ = ztMake<ZTTextureAtlas>(ZT_INIT(initWithTexture, texture, itemsToRender));
    if (!textureAtlas_) return false;
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    // Cells larger than the picture: none fits.
    if (itemsPerRow_ == 0 || itemsPerColumn_ == 0) return false;
    quadsToDraw_ = itemsToRender;

    setShaderProgram(ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTexture_uColor));
    ZTGLProgram* program = shaderProgram();
    // Looked up once here and reused by each draw. Without a program the location stays -1, and
    // draw() returns before using it.
    uniformColor_ = program ? program->uniformLocationForName("u_color") : -1;
    return true;
}

void ZTAtlasNode::calculateMaxItems() {
    const ZTTexture2D* texture = this->texture();
    if (!texture || itemWidth_ == 0 || itemHeight_ == 0) {
        itemsPerRow_ = itemsPerColumn_ = 0;
        return;
    }
    const CGSize size = texture->contentSize();
    // The cast drops partial cells: a picture 100 points high with cells of 32 gives 3 per column,
    // and the remaining 4 points are unused.
    itemsPerColumn_ = static_cast<std::uint32_t>(size.height / static_cast<float>(itemHeight_));
    itemsPerRow_ = static_cast<std::uint32_t>(size.width / static_cast<float>(itemWidth_));
}

void ZTAtlasNode::updateAtlasValues() {
    throw ZTException("ZTAtlasNode:Abstract", "updateAtlasValue not overriden");
}

void ZTAtlasNode::draw() {
    ZTGLProgram* program = shaderProgram();
    if (!program || !textureAtlas_) return;
    program->use();
    program->setUniformsForBuiltins();
    glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
    const ztColor3B c = displayedColor();
    // Bytes become the 0 to 1 range of the shader, so an opacity of 51 is sent as 0.2.
    const GLfloat colour[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, displayedOpacity() / 255.0f};
    program->setUniformLocationWith4fv(uniformColor_, colour, 1);
    textureAtlas_->drawNumberOfQuads(quadsToDraw_, 0);
}

// ---- Colour ---------------------------------------------------------------------------------

ztColor3B ZTAtlasNode::color() const { return opacityModifyRGB_ ? colorUnmodified_ : ZTNodeRGBA::color(); }

void ZTAtlasNode::setColor(ztColor3B color) {
    // The colour as asked for is kept before scaling, so later opacity changes can start from it
    // again.
    colorUnmodified_ = color;
    if (opacityModifyRGB_) {
        const unsigned a = displayedOpacity();
        // Integer arithmetic that rounds down: a channel of 200 at opacity 128 becomes 25600 / 255
        // = 100.
        color.r = static_cast<std::uint8_t>(color.r * a / 255);
        color.g = static_cast<std::uint8_t>(color.g * a / 255);
        color.b = static_cast<std::uint8_t>(color.b * a / 255);
    }
    ZTNodeRGBA::setColor(color);
}

void ZTAtlasNode::setOpacity(std::uint8_t opacity) {
    ZTNodeRGBA::setOpacity(opacity);
    // Scales again from the unmodified colour; starting from the already scaled one would darken
    // it further with each change and never brighten it back.
    if (opacityModifyRGB_) setColor(colorUnmodified_);
}

void ZTAtlasNode::setOpacityModifyRGB(bool modify) {
    // Read before the flag changes, because color() picks its source by that flag. Setting it
    // again then stores the colour in the form the new mode needs.
    const ztColor3B oldColor = color();
    opacityModifyRGB_ = modify;
    setColor(oldColor);
}

// ---- Texture -----------------------------------------------------------------------------------

ZTTexture2D* ZTAtlasNode::texture() const { return textureAtlas_ ? textureAtlas_->texture() : nullptr; }

void ZTAtlasNode::setTexture(ZTTexture2D* texture) {
    if (!textureAtlas_) return;
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void ZTAtlasNode::setTextureAtlas(ZTTextureAtlas* atlas) { textureAtlas_ = atlas; }

void ZTAtlasNode::updateBlendFunc() {
    const ZTTexture2D* t = texture();
    if (!t || !t->hasPremultipliedAlpha()) blendFunc_ = ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void ZTAtlasNode::updateOpacityModifyRGB() {
    const ZTTexture2D* t = texture();
    // No texture counts as not premultiplied.
    opacityModifyRGB_ = t && t->hasPremultipliedAlpha();
}
