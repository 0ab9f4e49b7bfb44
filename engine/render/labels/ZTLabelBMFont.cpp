/*
 * Turns a text into positioned glyph sprites cut from one font image. Two texts are kept:
 * initialString_ as the caller set it, and string_ as it is laid out, with the line breaks that
 * wrapping puts in. setString with update stores the first and ends in updateLabel, which copies
 * it to string_, has createFontChars place the glyphs, reads their positions to find the breaks,
 * lays out again and last shifts the lines for alignment. The passes find a glyph by its tag, the
 * character's index in string_ as UTF-16, so text and sprites must be kept in step.
 */
#include "engine/render/labels/ZTLabelBMFont.h"

#include <algorithm>
#include <map>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTText.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/labels/ZTBMFontConfiguration.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"

namespace {

// The process's parsed fonts by file name, dropped by purgeCachedData and when
// the director ends.
std::map<std::string, Ref<ZTBMFontConfiguration>>& configurations() {
    static std::map<std::string, Ref<ZTBMFontConfiguration>> cache;
    static bool hooked = false;
    // The flag is set before the hooks are added, so they are registered once per process. The
    // hooks call configurations() again when they run and by then pass this block.
    if (!hooked) {
        hooked = true;
        ZTDirector::addPurgeCachedDataHook([] { configurations().clear(); });
        ZTDirector::addEndPurgeHook([] { configurations().clear(); });
    }
    return cache;
}

// Glyph tags count UTF-16 units, so a code point above 0xFFFF takes two indices. U+1F600 less
// 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
std::u16string toUTF16(const std::string& text) {
    std::u16string out;
    for (std::string_view c : ztUTF8Characters(text)) {
        char32_t code = ztCodePoint(c);
        if (code > 0xFFFF) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// The way back from toUTF16, used for the wrapped text. A surrogate without its partner is not
// joined and goes out as three bytes of its own. U+00E9 becomes 0xC3 0xA9.
std::string toUTF8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // For 0xD83D 0xDE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i
            // passes the second half, which would otherwise be written again.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool isNewline(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }

// Takes spaces and tabs off both ends and leaves line breaks alone, so breaks already put into a
// wrapped text survive. A text of blanks only comes back empty.
std::u16string trimmed(const std::u16string& s) {
    std::size_t first = 0, last = s.size();
    while (first < last && isBlank(s[first])) ++first;
    while (last > first && isBlank(s[last - 1])) --last;
    return s.substr(first, last - first);
}

}  // namespace

// The pointer is not owned by the caller: a label keeps its own Ref, so that purging the cache
// cannot take the font from under it. A failed load is not cached, and the next call tries again.
ZTBMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile) {
    auto& cache = configurations();
    if (const auto found = cache.find(fntFile); found != cache.end()) return found->second.get();
    ZTBMFontConfiguration* configuration = ZTBMFontConfiguration::configurationWithFNTFile(fntFile);
    if (configuration) cache.emplace(fntFile, configuration);
    return configuration;
}

void ZTLabelBMFont::purgeCachedData() { configurations().clear(); }

ZTLabelBMFont* ZTLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile) {
    // A width of -1 turns wrapping off, as updateLabel wraps only for a width above 0.
    return labelWithString(string, fntFile, -1, kZTTextAlignmentLeft, CGPointZero);
}

ZTLabelBMFont* ZTLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile, float width,
                                              ztHAlignment alignment) {
    return labelWithString(string, fntFile, width, alignment, CGPointZero);
}

ZTLabelBMFont* ZTLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile, float width,
                                              ztHAlignment alignment, CGPoint imageOffset) {
    return ztCreate<ZTLabelBMFont>(ZT_INIT(initWithString, string, fntFile, width, alignment, imageOffset));
}

ZTLabelBMFont::~ZTLabelBMFont() = default;

bool ZTLabelBMFont::init() { return initWithString(std::string(), std::string(), -1, kZTTextAlignmentLeft, CGPointZero); }

bool ZTLabelBMFont::initWithString(const std::string& string, const std::string& fntFile) {
    return initWithString(string, fntFile, -1, kZTTextAlignmentLeft, CGPointZero);
}

bool ZTLabelBMFont::initWithString(const std::string& string, const std::string& fntFile, float width,
                                   ztHAlignment alignment) {
    return initWithString(string, fntFile, width, alignment, CGPointZero);
}

bool ZTLabelBMFont::initWithString(const std::string& string, const std::string& fntFile, float width,
                                   ztHAlignment alignment, CGPoint imageOffset) {
    Ref<ZTTexture2D> texture;
    if (!fntFile.empty()) {
        ZTBMFontConfiguration* configuration = FNTConfigLoadFile(fntFile);
        if (!configuration) return false;
        configuration_ = configuration;
        fntFile_ = fntFile;
        texture = ZTTextureCache::sharedTextureCache()->addImage(configuration->atlasName());
        // A font without its image draws nothing: no label.
        if (!texture) return false;
    } else {
        // Without a font the batch node still gets a texture object, an empty one. configuration_
        // stays null, and createFontChars then places nothing.
        texture = ztMake<ZTTexture2D>();
    }
    // The size in bytes is enough room: UTF-8 needs at least as many bytes as UTF-16 needs units,
    // and a unit gets at most one glyph.
    if (!ZTSpriteBatchNode::initWithTexture(texture, static_cast<std::uint32_t>(string.size()))) return false;

    width_ = width;
    alignment_ = alignment;
    rgba_.displayedOpacity = rgba_.realOpacity = 255;
    rgba_.displayedColor = rgba_.realColor = ztColor3B{255, 255, 255};
    rgba_.cascadeOpacityEnabled = true;
    rgba_.cascadeColorEnabled = true;
    setContentSize(CGSizeZero);
    // Set before the text below, because createFontChars hands this flag, the colours and the
    // image offset to the glyphs it makes.
    opacityModifyRGB_ = texture->hasPremultipliedAlpha();
    setAnchorPointKeepingSize(CGPointMake(0.5f, 0.5f));
    imageOffset_ = imageOffset;

    // A spare glyph; not drawn.
    reusedChar_ = ztMake<ZTSprite>(ZT_INIT(initWithTexture, texture.get(), CGRectZero, false));

    setString(string, true);
    return true;
}

void ZTLabelBMFont::setString(const std::string& string) { setString(string, true); }

void ZTLabelBMFont::setCString(const char* string) {
    if (string) setString(std::string(string));
}

// With update, the text goes to initialString_ and updateLabel carries it over to string_.
// Without, string_ is replaced directly; updateLabel uses this form for its own passes, which
// keeps it from calling itself without end.
void ZTLabelBMFont::setString(const std::string& string, bool update) {
    if (update) {
        initialString_ = string;
    } else {
        string_ = string;
    }
    // Hide first, then let createFontChars show the glyphs it reuses. When "abcd" becomes "ab",
    // the sprites tagged 2 and 3 stay hidden for a later, longer text.
    if (const ZTArray* children = this->children()) {
        for (std::uint32_t i = 0; i < children->count(); ++i)
            static_cast<ZTNode*>(children->objectAtIndex(i))->setVisible(false);
    }
    createFontChars();
    if (update) updateLabel();
}

// The layout starts over from initialString_, so breaks made for the former width disappear. A
// width of 0 or less shows the text unwrapped.
void ZTLabelBMFont::setWidth(float width) {
    width_ = width;
    updateLabel();
}

void ZTLabelBMFont::setAlignment(ztHAlignment alignment) {
    alignment_ = alignment;
    updateLabel();
}

void ZTLabelBMFont::setFntFile(const std::string& fntFile) {
    if (fntFile == fntFile_) return;
    ZTBMFontConfiguration* configuration = FNTConfigLoadFile(fntFile);
    // A font that cannot be loaded changes nothing.
    if (!configuration) return;
    // Both the configuration and its image are fetched before a member changes, so a failure of
    // either leaves font name, configuration and texture matching each other.
    ZTTexture2D* texture = ZTTextureCache::sharedTextureCache()->addImage(configuration->atlasName());
    if (!texture) return;
    fntFile_ = fntFile;
    configuration_ = configuration;
    // The texture has to change before the glyphs are laid out, since createFontChars makes new
    // sprites with texture().
    setTexture(texture);
    createFontChars();
}

void ZTLabelBMFont::setAnchorPoint(CGPoint anchorPoint) {
    if (anchorPoint == this->anchorPoint()) return;
    ZTSpriteBatchNode::setAnchorPoint(anchorPoint);
    createFontChars();
}

std::int32_t ZTLabelBMFont::kerningAmountForFirst(std::uint32_t first, std::uint32_t second) const {
    return configuration_ ? configuration_->kerningAmount(first, second) : 0;
}

// Null when no child has the tag or the child is not a sprite. Callers rely on this, as a line
// break takes an index but gets no sprite.
ZTSprite* ZTLabelBMFont::glyphWithTag(std::int32_t tag) const {
    return dynamic_cast<ZTSprite*>(getChildByTag(tag));
}

// Walks string_ with a pen in font pixels and divides by the content scale only when handing
// values to sprites. y grows upwards, so the first line has the highest penY: with two lines of
// height 40 it starts at 40 and the second at 0.
void ZTLabelBMFont::createFontChars() {
    if (string_.empty() || !configuration_) return;
    const std::u16string text = toUTF16(string_);
    const float scale = ztContentScaleFactor();
    const int lineHeight = configuration_->commonHeight();

    std::int32_t lines = 1;
    // The loop leaves out the last character, so a line break at the very end adds no height:
    // "ab\n" counts as one line, "ab\ncd" as two.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\n') ++lines;
    }
    int penX = 0;
    int penY = lineHeight * (lines - 1);
    // Stands for "no character yet" in the first kerning lookup. It is not put back at a line
    // break.
    std::uint32_t previous = 0xFFFF;
    int longestLine = 0;
    const BMFontDef* last = nullptr;

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            penX = 0;
            penY -= lineHeight;
            continue;
        }
        const BMFontDef* def = configuration_->hasCharacter(c) ? configuration_->fontDef(c) : nullptr;
        // The pen and previous stay as they are, so the neighbours of a left-out character close
        // up and are kerned with each other. Its index gets no sprite shown.
        if (!def) continue;
        const std::int32_t kerning = kerningAmountForFirst(previous, c);

        CGRect rect = def->rect;
        // The font's rectangle is in pixels and the sprite's in points. The image offset is added
        // after the division, so it counts in points.
        rect.origin.x = rect.origin.x / scale + imageOffset_.x;
        rect.origin.y = rect.origin.y / scale + imageOffset_.y;
        rect.size.width /= scale;
        rect.size.height /= scale;

        const auto tag = static_cast<std::int32_t>(i);
        ZTSprite* glyph = glyphWithTag(tag);
        if (glyph) {
            glyph->setVisible(true);
        } else {
            glyph = ZTSprite::spriteWithTexture(texture(), rect);
            addChild(glyph, tag, tag);
            // A new sprite has not had the label's earlier colour and opacity changes, so it is
            // given the current displayed values here.
            glyph->setOpacityModifyRGB(opacityModifyRGB_);
            glyph->updateDisplayedColor(rgba_.displayedColor);
            glyph->updateDisplayedOpacity(rgba_.displayedOpacity);
        }
        // Needed for reused sprites too: they still show the rectangle of the character that had
        // this index before.
        glyph->setTextureRect(rect, false, rect.size);

        // The position is the glyph's centre. With penY 40, line height 40, yOffset 5 and a glyph
        // 20 high, y is 40 + 35 - 10 = 65 pixels, or 32.5 points at scale 2.
        const float x = static_cast<float>(penX + def->xOffset + kerning) + def->rect.size.width * 0.5f;
        const float y = static_cast<float>(penY + (lineHeight - def->yOffset)) - def->rect.size.height * 0.5f;
        glyph->setPosition(CGPointMake(x / scale, y / scale));

        penX += def->xAdvance + kerning;
        previous = c;
        longestLine = std::max(longestLine, penX);
        last = def;
    }

    float width = static_cast<float>(longestLine);
    // longestLine counts advances, and a last glyph wider than its advance would stick out of the
    // label. A width of 13 with an advance of 10 adds 3.
    if (last && last->rect.size.width > static_cast<float>(last->xAdvance))
        width += last->rect.size.width - static_cast<float>(last->xAdvance);
    setContentSize(CGSizeMake(width / scale, static_cast<float>(lineHeight * lines) / scale));
}

// Lays the text out unwrapped, wraps it when a width is set, then shifts the lines for centre or
// right alignment. The order matters: wrapping measures the unshifted glyphs, and aligning needs
// the final lines.
void ZTLabelBMFont::updateLabel() {
    setString(initialString_, false);

    if (width_ > 0) {
        const std::u16string text = toUTF16(initialString_);
        const std::u16string laidOut = toUTF16(string_);
        std::u16string wrapped, word;
        std::size_t i = 0;
        // A value of -1 means not yet known; the next glyph looked at sets it from its left edge.
        float lineStart = -1, wordStart = -1;
        std::int32_t skip = 0;
        const std::uint32_t count = children() ? children()->count() : 0;
        // Tags are character indices: none lies beyond the laid-out text.
        const auto lastTag = static_cast<std::int32_t>(std::max(text.size(), laidOut.size()));
        // Visits glyphs in tag order, stepping over indices without a sprite. In a new label with
        // "a\nb" the tags are 0 and 2: for j = 1 tag 1 is missing, skipped becomes 1 and tag 2 is
        // found. skip carries the gap on to later glyphs.
        for (std::uint32_t j = 0; j < count; ++j) {
            ZTSprite* glyph = nullptr;
            std::int32_t skipped = 0;
            while (!(glyph = glyphWithTag(static_cast<std::int32_t>(j) + skip + skipped))) {
                if (static_cast<std::int32_t>(j) + skip + skipped > lastTag) break;
                ++skipped;
            }
            if (!glyph) break;
            skip += skipped;
            if (!glyph->isVisible()) continue;
            if (i >= text.size()) break;

            char16_t c = text[i];
            const float halfWidth = glyph->contentSize().width * 0.5f;
            if (wordStart == -1) wordStart = glyph->position().x - halfWidth;
            if (lineStart == -1) lineStart = wordStart;

            // The skipped indices are the line breaks before this glyph. For "ab\ncd" in a new
            // label, glyph c arrives with skipped 1 and i at the break: "ab" and one break go to
            // wrapped, i moves on to c, and line and word start at its left edge.
            if (isNewline(c)) {
                word = trimmed(word);
                word.append(static_cast<std::size_t>(skipped), c);
                wrapped += word;
                word.clear();
                wordStart = lineStart = -1;
                i += static_cast<std::size_t>(skipped);
                if (i >= text.size()) break;
                c = text[i];
                wordStart = lineStart = glyph->position().x - halfWidth;
            }
            // A blank ends the word, which now surely stays on the current line. lineStart is
            // kept, and the next glyph starts a new word.
            if (isBlank(c)) {
                wrapped += word;
                wrapped.push_back(c);
                word.clear();
                wordStart = -1;
                ++i;
                continue;
            }
            word.push_back(c);
            // The break goes before the current word, in place of the blanks there. With glyphs
            // and blanks 10 wide and a width of 45, "ab cdef" passes the limit at d, whose right
            // edge is 50, and becomes "ab\ncdef". Clearing lineStart makes the next glyph measure
            // from the word's start, 30.
            if (glyph->position().x + halfWidth - lineStart > width_) {
                wrapped = trimmed(wrapped);
                wrapped.push_back(u'\n');
                lineStart = -1;
            }
            ++i;
        }
        wrapped += word;
        // Only now do the glyphs move; the loop above needs the positions of the unwrapped layout
        // throughout.
        setString(toUTF8(wrapped), false);
    }

    if (alignment_ != kZTTextAlignmentLeft) {
        const std::u16string text = toUTF16(string_);
        const auto contentWidth = static_cast<std::int32_t>(contentSize().width);
        std::int32_t c0 = 0, lineNumber = 0;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = start;
            while (end < text.size() && !isNewline(text[end])) ++end;
            const auto length = static_cast<std::int32_t>(end - start);
            // The tag of the line's last character: characters of earlier lines, plus this line's
            // length less one, plus one for each earlier break. In "ab\ncde" the second line gives
            // 2 + 3 - 1 + 1 = 5, the index of e.
            const std::int32_t index = c0 + length - 1 + lineNumber;
            if (index >= 0) {
                if (ZTSprite* lastGlyph = glyphWithTag(index)) {
                    // Lines start at the left edge, so the right edge of the last glyph serves as
                    // the line's width.
                    const auto lineWidth =
                        static_cast<std::int32_t>(lastGlyph->position().x + lastGlyph->contentSize().width / 2);
                    std::int32_t shift = 0;
                    // Whole points: in a label 100 wide, a line of 61 moves by 50 - 30 = 20 when
                    // centred and by 39 when aligned right.
                    if (alignment_ == kZTTextAlignmentCenter) shift = contentWidth / 2 - lineWidth / 2;
                    else if (alignment_ == kZTTextAlignmentRight) shift = contentWidth - lineWidth;
                    if (shift != 0) {
                        for (std::int32_t k = 0; k < length; ++k) {
                            const std::int32_t tag = c0 + k + lineNumber;
                            if (tag < 0) continue;
                            if (ZTSprite* glyph = glyphWithTag(tag)) {
                                const CGPoint p = glyph->position();
                                glyph->setPosition(CGPointMake(p.x + static_cast<float>(shift), p.y));
                            }
                        }
                    }
                }
                c0 += length;
                ++lineNumber;
            }
            if (end >= text.size()) break;
            start = end + 1;
        }
    }
}

// rgba_ holds the colour and opacity state for these four methods, and createFontChars reads its
// displayed values for new glyphs.
void ZTLabelBMFont::setColor(ztColor3B color) { ztrgba::setColor(this, this, rgba_, color); }

void ZTLabelBMFont::updateDisplayedColor(ztColor3B parentColor) {
    ztrgba::updateDisplayedColor(this, rgba_, parentColor);
}

void ZTLabelBMFont::setOpacity(std::uint8_t opacity) { ztrgba::setOpacity(this, this, rgba_, opacity); }

void ZTLabelBMFont::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    ztrgba::updateDisplayedOpacity(this, rgba_, parentOpacity);
}

// The flag is stored as well as passed on, because glyphs made later take it from the member.
// Children without the colour protocol are passed over.
void ZTLabelBMFont::setOpacityModifyRGB(bool modify) {
    opacityModifyRGB_ = modify;
    if (const ZTArray* children = this->children()) {
        for (std::uint32_t i = 0; i < children->count(); ++i) {
            if (auto* rgba = dynamic_cast<ZTRGBAProtocol*>(children->objectAtIndex(i)))
                rgba->setOpacityModifyRGB(modify);
        }
    }
}
