/*
 * Shows a text with the cells of an evenly divided image, one quad per character. The init forms
 * lead into one another: a character-map file gives an image name and cell size, the name gives a
 * texture, and the texture form sets up the atlas node. setString then stores the text, enlarges
 * the atlas when needed and has updateAtlasValues rewrite the quads from string_, the cell size
 * and mapStartChar_. Cell sizes are kept in points and turned back into pixels when a cell is
 * looked up in the image.
 */
#include "engine/render/labels/ZTLabelAtlas.h"

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTText.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/core/support/ZTPropertyList.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "engine/render/textures/ZTTextureCache.h"

namespace {

// A number of a character-map list: present, and a number or its text.
std::optional<int> requiredNumber(const nlohmann::json& dict, const char* key) {
    const nlohmann::json& value = ztPlistEntry(dict, key);
    // Other kinds of value, such as a list or a truth value, refuse the whole map instead of being
    // converted.
    if (!value.is_number() && !value.is_string()) return std::nullopt;
    return ztPlistInt(value);
}

// Pixels to whole points; nothing for a size that is not positive.
std::optional<std::uint32_t> cellPoints(int pixels, float scale) {
    // Written as a negation so that a scale that is not a number is refused along with zero and
    // negative ones.
    if (pixels <= 0 || !(scale > 0)) return std::nullopt;
    const float points = static_cast<float>(pixels) / scale;
    // The fraction is cut off: 32 pixels at scale 2 give 16 points, and 33 also give 16. Below one
    // point the cut would leave a cell of size 0, so the map is refused.
    if (points < 1.0f) return std::nullopt;
    return static_cast<std::uint32_t>(points);
}

}  // namespace

std::optional<ZTCharMapInfo> ztReadCharMap(const nlohmann::json& dict, const std::string& plist,
                                           float contentScale) {
    if (!dict.is_object()) return std::nullopt;
    const std::optional<std::string> texture = ztPlistString(ztPlistEntry(dict, "textureFilename"));
    const std::optional<int> width = requiredNumber(dict, "itemWidth");
    const std::optional<int> height = requiredNumber(dict, "itemHeight");
    const std::optional<int> first = requiredNumber(dict, "firstChar");
    if (!texture || !width || !height || !first) return std::nullopt;
    // The image name is taken relative to the character-map file; a name for which no such path
    // results refuses the map.
    const std::optional<std::string> path = ztPathBesidePlist(plist, *texture);
    const std::optional<std::uint32_t> itemWidth = cellPoints(*width, contentScale);
    const std::optional<std::uint32_t> itemHeight = cellPoints(*height, contentScale);
    if (!path || !itemWidth || !itemHeight) return std::nullopt;
    ZTCharMapInfo info;
    info.textureFilename = *path;
    info.itemWidth = *itemWidth;
    info.itemHeight = *itemHeight;
    info.firstChar = static_cast<std::uint32_t>(*first);
    return info;
}

ZTLabelAtlas* ZTLabelAtlas::labelWithString(const std::string& string, const std::string& charMapFile,
                                            std::uint32_t itemWidth, std::uint32_t itemHeight,
                                            std::uint32_t startCharMap) {
    return ztCreate<ZTLabelAtlas>(ZT_INIT(initWithString, string, charMapFile, itemWidth, itemHeight, startCharMap));
}

ZTLabelAtlas* ZTLabelAtlas::labelWithString(const std::string& string, const std::string& fntFile) {
    return ztCreate<ZTLabelAtlas>(ZT_INIT(initWithString, string, fntFile));
}

ZTLabelAtlas::ZTLabelAtlas() = default;

ZTLabelAtlas::~ZTLabelAtlas() = default;

bool ZTLabelAtlas::initWithString(const std::string& string, const std::string& charMapFile,
                                  std::uint32_t itemWidth, std::uint32_t itemHeight, std::uint32_t startCharMap) {
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addImage(charMapFile);
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool ZTLabelAtlas::initWithString(const std::string& string, const std::string& fntFile) {
    const std::string path = ZTFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    const std::optional<ZTCharMapInfo> info =
        ztReadCharMap(ztDictionaryWithContentsOfFile(path), fntFile, ztContentScaleFactor());
    if (!info) return false;
    return initWithString(string, info->textureFilename, info->itemWidth, info->itemHeight, info->firstChar);
}

bool ZTLabelAtlas::initWithString(const std::string& string, ZTTexture2D* texture, std::uint32_t itemWidth,
                                  std::uint32_t itemHeight, std::uint32_t startCharMap) {
    const std::size_t length = ztUTF16Length(string);
    // setString ignores a text this long without any report, so the limit is tested here, where
    // init can still fail.
    if (length > kZTTextureAtlasMaxQuads) return false;
    if (!ZTAtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<std::uint32_t>(length)))
        return false;
    // Has to be set before setString, which computes the quads at once and reads it; the base init
    // has to come earlier still, since setString uses textureAtlas_.
    mapStartChar_ = startCharMap;
    setString(string);
    return true;
}

void ZTLabelAtlas::setString(const std::string& string) {
    // Compared as texts: two different texts always both show.
    if (hasString_ && string == string_) return;
    const std::size_t length = ztUTF16Length(string);
    if (length > kZTTextureAtlasMaxQuads) return;  // more characters than one draw can hold
    const auto n = static_cast<std::uint32_t>(length);
    // The atlas only grows here. Growing comes before updateAtlasValues, which writes no more
    // quads than the capacity holds.
    if (textureAtlas_->capacity() < n) textureAtlas_->resizeCapacity(n);
    string_ = string;
    hasString_ = true;
    updateAtlasValues();
    // Five characters in cells 10 points wide make a label 50 points wide.
    setContentSize(CGSizeMake(static_cast<float>(n * itemWidth_), static_cast<float>(itemHeight_)));
    // After a shorter text the atlas may still hold old quads past n; this count keeps them from
    // being drawn.
    quadsToDraw_ = n;
}

void ZTLabelAtlas::updateAtlasValues() {
    const ZTTexture2D* texture = textureAtlas_->texture();
    // Leaves the quads alone when there is nothing to compute from; this also guards the divisions
    // by itemsPerRow_ below.
    if (!texture || itemsPerRow_ == 0 || textureAtlas_->capacity() == 0) return;
    const std::size_t n = std::min<std::size_t>(ztUTF16Length(string_), textureAtlas_->capacity());
    const float s = ztContentScaleFactor();
    const float w = static_cast<float>(texture->pixelsWide());
    const float h = static_cast<float>(texture->pixelsHigh());
    // The texture is measured in pixels, so 16 points at scale 2 become 32 pixels before the
    // division by its width.
    const float cellW = static_cast<float>(itemWidth_) * s;
    const float cellH = static_cast<float>(itemHeight_) * s;
    const ztColor3B c = displayedColor();
    const ztColor4B colour{c.r, c.g, c.b, displayedOpacity()};

    ztV3F_C4B_T2F_Quad quad{};
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes, not characters: the cells are single-byte codes (n never
        // exceeds the byte count).
        const std::uint32_t k = (static_cast<unsigned char>(string_[i]) - mapStartChar_) & 0xFF;
        // With a start of 48, the byte 51 gives k = 3; with 16 cells in a row, k = 17 lies in row
        // 1, column 1. A byte below the start wraps round within 0 to 255: 47 gives 255.
        const std::uint32_t row = k / itemsPerRow_;
        const std::uint32_t col = k % itemsPerRow_;

        // Column 3 of 32-pixel cells in a 512-pixel wide texture runs from 96 / 512 = 0.1875 to
        // 0.25.
        const float left = static_cast<float>(col) * cellW / w;
        const float right = left + cellW / w;
        const float top = static_cast<float>(row) * cellH / h;
        const float bottom = top + cellH / h;
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};

        // Positions are in points and cells touch each other: at a width of 16, character 2 spans
        // x from 32 to 48. The vertical axis points up here, while texture rows count down from
        // the top.
        const auto x1 = static_cast<float>(i * itemWidth_);
        const auto x2 = static_cast<float>((i + 1) * itemWidth_);
        const auto y2 = static_cast<float>(itemHeight_);
        quad.bl.vertices = {x1, 0, 0};
        quad.br.vertices = {x2, 0, 0};
        quad.tl.vertices = {x1, y2, 0};
        quad.tr.vertices = {x2, y2, 0};
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = colour;
        textureAtlas_->updateQuad(&quad, static_cast<std::uint32_t>(i));
    }
}
