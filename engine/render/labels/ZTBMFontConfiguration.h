#pragma once
// ZTBMFontConfiguration: a bitmap font read from its ".fnt" file (the text
// form): where each character's glyph sits in the font's image, how it is
// offset and how far the pen advances, the line height, the kerning pairs and
// the image's name.
//
// Lines are told apart by their start ("common lineHeight", "page id",
// "char", "kerning first"; others are skipped) and their values are taken by
// position, not by key, as a leading-integer reading: the keys must come in
// the usual order (common: lineHeight first; page: id, then file="name";
// char: id x y width height xoffset yoffset xadvance; kerning: first second
// amount).
//
// Font files come with downloaded resources, so every value is checked: a
// glyph with a negative or oversized rectangle (beyond kZTBMFontMaxPixels), an
// offset or advance outside 16 bits, or a code beyond 16 bits is left out; a
// line height outside [0, kZTBMFontMaxPixels] counts as 0; an image name that
// leaves the font's folder, or a file without any image, is refused. When a
// character or kerning pair is defined twice, the first definition stays.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"

// The largest glyph coordinate or line height a font may use, in pixels.
inline constexpr int kZTBMFontMaxPixels = 16384;

struct BMFontDef {
    std::uint16_t charID = 0;
    CGRect rect = CGRectZero;  // pixels of the glyph image
    std::int16_t xOffset = 0;
    std::int16_t yOffset = 0;
    std::int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What a ".fnt" text gives.
struct ZTBMFontData {
    std::string atlasName;  // beside the font file
    int commonHeight = 0;
    std::unordered_map<std::uint32_t, BMFontDef> fontDefs;
    std::unordered_map<std::int32_t, std::int32_t> kerning;  // first << 16 | second
    std::u16string characters;  // every defined character, in file order
};

// Reads the text of the font file `fntFile` (the name as the caller gave it,
// for the image's folder); nothing when it is refused (see above).
std::optional<ZTBMFontData> ztParseBMFont(std::string_view text, const std::string& fntFile);

class ZTBMFontConfiguration : public ZTObject {
    ZT_CLASS(ZTBMFontConfiguration)

public:
    // Autoreleased; null when the file cannot be read or is refused.
    static ZTBMFontConfiguration* configurationWithFNTFile(const std::string& fntFile);
    virtual bool initWithFNTfile(const std::string& fntFile);

    // "<ZTBMFontConfiguration = 0x... | Glphys:95 Kernings:12 | Image = fonts/a.png>"
    std::string description() const override;

    const std::string& atlasName() const { return data_.atlasName; }
    void setAtlasName(const std::string& name) { data_.atlasName = name; }
    int commonHeight() const { return data_.commonHeight; }
    BMFontPadding padding() const { return padding_; }
    // Whether the font has a glyph for the character.
    bool hasCharacter(std::uint32_t c) const { return characterSet_.count(c) != 0; }
    const std::set<std::uint32_t>& characterSet() const { return characterSet_; }
    // The glyph of the character, or null.
    const BMFontDef* fontDef(std::uint32_t c) const;
    // The kerning of the pair, or 0.
    std::int32_t kerningAmount(std::uint32_t first, std::uint32_t second) const;
    std::size_t glyphCount() const { return data_.fontDefs.size(); }
    std::size_t kerningCount() const { return data_.kerning.size(); }

    // Drop every glyph / every kerning pair.
    void purgeFontDefDictionary() { data_.fontDefs.clear(); }
    void purgeKerningDictionary() { data_.kerning.clear(); }

protected:
    ~ZTBMFontConfiguration() override = default;

private:
    ZTBMFontData data_;
    std::set<std::uint32_t> characterSet_;
    BMFontPadding padding_;
};
