#pragma once
// ZTLabelBMFont: text drawn from a bitmap font (ZTBMFontConfiguration): one
// glyph sprite per character, all in this batch node and drawn with one call.
// Glyph sprites are children tagged with their character's index in the text
// (UTF-16 units); they are reused when the text changes, surplus ones are
// hidden, never removed.
//
// Layout in pixels of the font, shown in points (divided by the content
// scale): lines from the top, one line height apart; kerning between a
// character and the one before it (also across a line break); characters
// the font lacks are left out. With a width above 0 the text wraps before the
// word that would pass it; lines align left, centre or right within the
// label's width.
//
// Parsed fonts are cached by file name for the process; the director's
// purgeCachedData empties the cache (a label keeps its own font).
//
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/render/labels/ZTLabelProtocol.h"
#include "engine/render/sprites/ZTSpriteBatchNode.h"
#include "engine/render/textures/ZTTextTypes.h"

class ZTBMFontConfiguration;
class ZTSprite;

// The cached configuration of the font file, loaded (and cached) when needed;
// null when it cannot be loaded.
ZTBMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);

class ZTLabelBMFont : public ZTSpriteBatchNode, public ZTLabelProtocol, public ZTRGBAProtocol {
    ZT_CLASS(ZTLabelBMFont)

public:
    // Empties the font cache.
    static void purgeCachedData();

    // Autoreleased; null when the font cannot be loaded.
    static ZTLabelBMFont* labelWithString(const std::string& string, const std::string& fntFile);
    static ZTLabelBMFont* labelWithString(const std::string& string, const std::string& fntFile, float width,
                                          ztHAlignment alignment);
    static ZTLabelBMFont* labelWithString(const std::string& string, const std::string& fntFile, float width,
                                          ztHAlignment alignment, CGPoint imageOffset);

    // No text, no font.
    bool init() override;
    virtual bool initWithString(const std::string& string, const std::string& fntFile);
    virtual bool initWithString(const std::string& string, const std::string& fntFile, float width,
                                ztHAlignment alignment);
    // Designated. An empty file name makes a label without font.
    virtual bool initWithString(const std::string& string, const std::string& fntFile, float width,
                                ztHAlignment alignment, CGPoint imageOffset);

    // ---- Text ----------------------------------------------------------------------------
    const std::string& string() const override { return string_; }
    // setString(string, true).
    void setString(const std::string& string) override;
    void setCString(const char* string);
    // With update, the text as set (wrapped and aligned); without, the text as
    // laid out.
    void setString(const std::string& string, bool update);

    float width() const { return width_; }
    void setWidth(float width);
    ztHAlignment alignment() const { return alignment_; }
    void setAlignment(ztHAlignment alignment);
    const std::string& fntFile() const { return fntFile_; }
    // Another font: its texture, then the glyphs again (no wrapping pass).
    void setFntFile(const std::string& fntFile);
    ZTBMFontConfiguration* configuration() const { return configuration_.get(); }

    // A changed anchor lays the glyphs out again.
    void setAnchorPoint(CGPoint anchorPoint) override;

    // ---- Layout steps -------------------------------------------------------------------------
    void createFontChars();
    void updateLabel();
    std::int32_t kerningAmountForFirst(std::uint32_t first, std::uint32_t second) const;

    // ---- Colour (ZTRGBAProtocol), cascading by default ------------------------------------------
    ztColor3B color() const override { return rgba_.realColor; }
    void setColor(ztColor3B color) override;
    ztColor3B displayedColor() const override { return rgba_.displayedColor; }
    bool isCascadeColorEnabled() const override { return rgba_.cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { rgba_.cascadeColorEnabled = enabled; }
    void updateDisplayedColor(ztColor3B parentColor) override;
    std::uint8_t opacity() const override { return rgba_.realOpacity; }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t displayedOpacity() const override { return rgba_.displayedOpacity; }
    bool isCascadeOpacityEnabled() const override { return rgba_.cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { rgba_.cascadeOpacityEnabled = enabled; }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }

protected:
    ~ZTLabelBMFont() override;

private:
    ZTSprite* glyphWithTag(std::int32_t tag) const;

    std::string string_;
    std::string fntFile_;
    std::string initialString_;
    float width_ = -1;
    ztHAlignment alignment_ = kZTTextAlignmentLeft;
    Ref<ZTBMFontConfiguration> configuration_;
    ZTRGBAState rgba_;
    bool opacityModifyRGB_ = false;
    CGPoint imageOffset_ = CGPointZero;
    Ref<ZTSprite> reusedChar_;
};
