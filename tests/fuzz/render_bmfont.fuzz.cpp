// Fuzz target: bitmap-font descriptions (".fnt") come with downloaded
// resources. Whatever the bytes, the reader must not crash, and every glyph it
// keeps must have a rectangle inside the font limit, every kerning amount too,
// and the image must stay in the font's folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/render/labels/ZTBMFontConfiguration.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

void expectPixels(float v) {
    if (!(v >= 0) || v > kZTBMFontMaxPixels) std::abort();
}

FuzzSeed seed(std::string_view text) { return FuzzSeed(text.begin(), text.end()); }

}  // namespace

std::vector<FuzzSeed> fuzzSeeds() {
    return {
        seed("info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
             "padding=0,0,0,0 spacing=1,1\n"
             "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0\n"
             "page id=0 file=\"test.png\"\n"
             "chars count=2\n"
             "char id=65 x=0 y=0 width=20 height=24 xoffset=1 yoffset=4 xadvance=21 page=0 chnl=15\n"
             "char id=86 x=20 y=0 width=20 height=24 xoffset=0 yoffset=4 xadvance=20 page=0 chnl=15\n"
             "kernings count=1\n"
             "kerning first=65 second=86 amount=-3\n"),
        seed("common lineHeight=-5\npage id=0 file=\"../up.png\"\nchar id=70000 x=-1 y=0 width=99999 height=2 "
             "xoffset=40000 yoffset=0 xadvance=1\n"),
        seed("page id=0 file=\"a.png\nchar id=32\nkerning first=1"),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static volatile std::size_t sink;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<ZTBMFontData> font = ztParseBMFont(text, "fonts/test.fnt");
    if (!font) return 0;
    // The image stays in the font's folder: no way up, no absolute path.
    if (font->atlasName.rfind("fonts/", 0) != 0) std::abort();
    for (std::size_t start = 0; start <= font->atlasName.size();) {
        const std::size_t slash = font->atlasName.find('/', start);
        const std::string part = font->atlasName.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") std::abort();
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (font->commonHeight < 0 || font->commonHeight > kZTBMFontMaxPixels) std::abort();
    for (const auto& [code, def] : font->fontDefs) {
        if (code > 0xFFFF || def.charID != code) std::abort();
        expectPixels(def.rect.origin.x);
        expectPixels(def.rect.origin.y);
        expectPixels(def.rect.size.width);
        expectPixels(def.rect.size.height);
    }
    for (const auto& [pair, amount] : font->kerning) {
        if (amount < -kZTBMFontMaxPixels || amount > kZTBMFontMaxPixels) std::abort();
        sink = sink + static_cast<std::size_t>(pair);
    }
    if (font->characters.size() != font->fontDefs.size()) std::abort();
    return 0;
}
