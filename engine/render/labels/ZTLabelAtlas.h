#pragma once
// ZTLabelAtlas: a short text drawn by cutting each character's picture out of
// one image laid out as a grid of equal cells, in character-code order from a
// first character (left to right, then the next row down). One quad per
// character, one draw call, tinted by the node's colour and opacity (an atlas
// node). For digits and a few symbols: the cells are picked by the text's
// bytes, so the label is for single-byte characters; a character before the
// first one wraps around modulo 256.
//
// The director's statistics are three of these over a built-in digit strip
// (ZTStatsLabels.h); the battle shows damage and healing numbers with them.
//
// A character map can also come as a property list (labelWithString(text,
// fntFile)): "textureFilename" (the image beside the list), "itemWidth" and
// "itemHeight" (cell size in pixels) and "firstChar". A list that cannot be
// read, lacks one of the keys, gives a zero cell size (in points) or cells
// larger than the image, or names an image outside its folder, gives no label.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/sprites/ZTAtlasNode.h"
#include "engine/render/labels/ZTLabelProtocol.h"

class ZTTexture2D;

// What a character-map property list gives, cell sizes in points.
struct ZTCharMapInfo {
    std::string textureFilename;  // beside the list
    std::uint32_t itemWidth = 0;
    std::uint32_t itemHeight = 0;
    std::uint32_t firstChar = 0;
};

// The character map of a read list named `plist`, with pixels turned into
// points at `contentScale`; nothing when the list is refused (see above).
std::optional<ZTCharMapInfo> ztReadCharMap(const nlohmann::json& dict, const std::string& plist,
                                           float contentScale);

class ZTLabelAtlas : public ZTAtlasNode, public ZTLabelProtocol {
    ZT_CLASS(ZTLabelAtlas)

public:
    // Autoreleased; null when the image or the list is refused.
    static ZTLabelAtlas* labelWithString(const std::string& string, const std::string& charMapFile,
                                         std::uint32_t itemWidth, std::uint32_t itemHeight,
                                         std::uint32_t startCharMap);
    static ZTLabelAtlas* labelWithString(const std::string& string, const std::string& fntFile);

    ZTLabelAtlas();
    // The image from the texture cache; cell size in points.
    virtual bool initWithString(const std::string& string, const std::string& charMapFile, std::uint32_t itemWidth,
                                std::uint32_t itemHeight, std::uint32_t startCharMap);
    // The character map of a property list.
    virtual bool initWithString(const std::string& string, const std::string& fntFile);
    // An atlas of as many quads as the text is long, then the text.
    virtual bool initWithString(const std::string& string, ZTTexture2D* texture, std::uint32_t itemWidth,
                                std::uint32_t itemHeight, std::uint32_t startCharMap);

    // A text equal to the shown one changes nothing; another grows the atlas
    // when needed, rebuilds the quads, sizes the node (length × cell width,
    // cell height) and draws as many quads as the text is long.
    void setString(const std::string& string) override;
    // The text shown (empty before the first).
    const std::string& string() const override { return string_; }

    // One quad per character of the text.
    void updateAtlasValues() override;

    std::uint32_t mapStartChar() const { return mapStartChar_; }

protected:
    ~ZTLabelAtlas() override;

private:
    std::string string_;
    bool hasString_ = false;
    std::uint32_t mapStartChar_ = 0;
};
