/*
 * Turns the text of a font file into glyph, kerning and image data and answers lookups on it.
 * initWithFNTfile finds and reads the file; ztParseBMFont walks it line by line and hands the
 * lines it needs, split at '=', to small parse functions that fill one ZTBMFontData. A bad glyph
 * or kerning line is dropped on its own, while a missing image name refuses the whole font. The
 * result moves into data_ only on success, so a refused file leaves the object's data as it was.
 */
#include "engine/render/labels/ZTBMFontConfiguration.h"

#include <limits>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/ZTText.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/core/support/ZTPropertyList.h"
#include "platform/fs/FileBytes.h"

namespace {

// The line split at '='; piece k holds the k-th value.
std::vector<std::string_view> pieces(std::string_view line) {
    // The line char id=65 x=10 y=20 gives "char id", "65 x", "10 y" and "20". Each middle piece
    // starts with a value and ends with the next key, which is why value() reads just the leading
    // integer.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t eq = line.find('=', start);
        out.push_back(line.substr(start, eq == std::string_view::npos ? std::string_view::npos : eq - start));
        if (eq == std::string_view::npos) break;
        start = eq + 1;
    }
    return out;
}

// The k-th value as a leading integer; nothing when the line has no such value.
std::optional<long long> value(const std::vector<std::string_view>& p, std::size_t k) {
    // A line cut short yields nothing here, and inRange counts nothing as out of range, so callers
    // need no separate check for missing values.
    if (k >= p.size()) return std::nullopt;
    return ztLongLongValue(p[k]);
}

bool inRange(std::optional<long long> v, long long low, long long high) { return v && *v >= low && *v <= high; }

void parseCommon(const std::vector<std::string_view>& p, ZTBMFontData& data) {
    const std::optional<long long> height = value(p, 1);
    // The range check precedes the cast, so a huge number in the file cannot be truncated into a
    // plausible height.
    data.commonHeight = inRange(height, 0, kZTBMFontMaxPixels) ? static_cast<int>(*height) : 0;
}

void parsePage(const std::vector<std::string_view>& p, const std::string& fntFile, ZTBMFontData& data) {
    // Piece 1 is the page id and piece 2 the quoted file name, so fewer than three pieces means
    // there is no name to read.
    if (p.size() < 3) return;
    const std::string_view file = p[2];
    const std::size_t open = file.find('"');
    if (open == std::string_view::npos) return;
    const std::size_t close = file.find('"', open + 1);
    // For "a.png" open is 0 and close is 6, giving the 5 characters between them. Without a
    // closing quote the name runs to the end of the piece.
    const std::string name(file.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                  : close - open - 1));
    // An image outside the font's folder is not the font's.
    if (const std::optional<std::string> path = ztPathBesidePlist(fntFile, name)) data.atlasName = *path;
}

void parseChar(const std::vector<std::string_view>& p, ZTBMFontData& data) {
    constexpr long long kMin16 = std::numeric_limits<std::int16_t>::min();
    constexpr long long kMax16 = std::numeric_limits<std::int16_t>::max();
    const std::optional<long long> id = value(p, 1);
    const std::optional<long long> x = value(p, 2), y = value(p, 3), w = value(p, 4), h = value(p, 5);
    const std::optional<long long> xo = value(p, 6), yo = value(p, 7), xa = value(p, 8);
    // All eight values are checked before anything is stored, so no half-filled glyph gets in and
    // none of the narrowing casts below can lose bits.
    if (!inRange(id, 0, 0xFFFF) || !inRange(x, 0, kZTBMFontMaxPixels) || !inRange(y, 0, kZTBMFontMaxPixels) ||
        !inRange(w, 0, kZTBMFontMaxPixels) || !inRange(h, 0, kZTBMFontMaxPixels) || !inRange(xo, kMin16, kMax16) ||
        !inRange(yo, kMin16, kMax16) || !inRange(xa, kMin16, kMax16))
        return;
    const auto code = static_cast<std::uint32_t>(*id);
    // Leaving before the push_back as well keeps each code in characters once, in step with
    // fontDefs.
    if (data.fontDefs.count(code)) return;
    BMFontDef def;
    def.charID = static_cast<std::uint16_t>(code);
    def.rect = CGRectMake(static_cast<float>(*x), static_cast<float>(*y), static_cast<float>(*w),
                          static_cast<float>(*h));
    def.xOffset = static_cast<std::int16_t>(*xo);
    def.yOffset = static_cast<std::int16_t>(*yo);
    def.xAdvance = static_cast<std::int16_t>(*xa);
    data.fontDefs.emplace(code, def);
    data.characters.push_back(static_cast<char16_t>(code));
}

void parseKerning(const std::vector<std::string_view>& p, ZTBMFontData& data) {
    const std::optional<long long> first = value(p, 1), second = value(p, 2), amount = value(p, 3);
    if (!inRange(first, 0, 0xFFFF) || !inRange(second, 0, 0xFFFF) ||
        !inRange(amount, -kZTBMFontMaxPixels, kZTBMFontMaxPixels))
        return;
    // The pair 65, 86 gives 65 * 65536 + 86 = 4259926. A first code from 0x8000 up makes the key
    // negative; kerningAmount builds its key with the same cast, so both sides still agree.
    // emplace leaves an existing pair alone.
    const auto key = static_cast<std::int32_t>((*first << 16) | *second);
    data.kerning.emplace(key, static_cast<std::int32_t>(*amount));
}

// A font description is a few hundred lines; anything far larger is not one.
constexpr std::uint64_t kMaxFontFileBytes = 8u << 20;

bool startsWith(std::string_view line, std::string_view head) { return line.substr(0, head.size()) == head; }

}  // namespace

std::optional<ZTBMFontData> ztParseBMFont(std::string_view text, const std::string& fntFile) {
    ZTBMFontData data;
    std::size_t start = 0;
    // With a newline at the very end, start equals the size and one empty line is read, which
    // matches no head. A text without one leaves through the break below.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                                         : end - start);
        if (startsWith(line, "info face")) {
            // The padding is not read.
        } else if (startsWith(line, "common lineHeight")) {
            parseCommon(pieces(line), data);
        } else if (startsWith(line, "page id")) {
            // The order of these tests matters: "chars c" also starts with "char", so it has to be
            // caught before the glyph branch.
            parsePage(pieces(line), fntFile, data);
        } else if (startsWith(line, "chars c")) {
            // The count is not needed.
        } else if (startsWith(line, "char")) {
            parseChar(pieces(line), data);
        } else if (startsWith(line, "kerning first")) {
            parseKerning(pieces(line), data);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (data.atlasName.empty()) return std::nullopt;
    return data;
}

ZTBMFontConfiguration* ZTBMFontConfiguration::configurationWithFNTFile(const std::string& fntFile) {
    return ztCreate<ZTBMFontConfiguration>(ZT_INIT(initWithFNTfile, fntFile));
}

bool ZTBMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    const std::string path = ZTFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    std::vector<std::uint8_t> bytes;
    // An unresolved name, a failed read and a file over the size limit all end here, before any
    // parsing.
    if (path.empty() || !platform::readFileBytes(path, kMaxFontFileBytes, bytes)) return false;
    // The parser gets a view of the bytes without a copy; the strings it returns are its own, so
    // the buffer may go away afterwards. The name is passed as given, not as the full path,
    // because the image name is built from it.
    std::optional<ZTBMFontData> data =
        ztParseBMFont(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fntFile);
    if (!data) return false;
    data_ = std::move(*data);
    for (char16_t c : data_.characters) characterSet_.insert(c);
    return true;
}

std::string ZTBMFontConfiguration::description() const {
    return fmt::format("<{} = {} | Glphys:{} Kernings:{} | Image = {}>", className(),
                       static_cast<const void*>(this), data_.fontDefs.size(), data_.kerning.size(),
                       data_.atlasName);
}

const BMFontDef* ZTBMFontConfiguration::fontDef(std::uint32_t c) const {
    const auto found = data_.fontDefs.find(c);
    // The pointer leads into data_ and is valid only until the glyphs are purged or the
    // configuration goes away.
    return found == data_.fontDefs.end() ? nullptr : &found->second;
}

std::int32_t ZTBMFontConfiguration::kerningAmount(std::uint32_t first, std::uint32_t second) const {
    const auto key = static_cast<std::int32_t>((first << 16) | (second & 0xFFFF));
    const auto found = data_.kerning.find(key);
    // An unknown pair counts as 0, so a caller can add the amount without testing for it.
    return found == data_.kerning.end() ? 0 : found->second;
}
