#pragma once
// ZTLabelTTF: the text node of the engine. A sprite whose texture is its text
// drawn by the platform's font system; nearly every text of the game is one.
// The label keeps the text and its font settings and draws a new texture
// whenever a setting that changes the picture changes: every setter compares
// with the value it replaces first, so setting the same value again costs
// nothing. Values are stored even when no drawing follows (no text yet, or
// updateImage false), so the next drawing uses them.
//
// Texts are compared as texts; the empty text counts as no text: a label made
// with "" has no texture and a zero content size until a non-empty text comes.
//
// Sizes are in points; the drawing is made at the engine's content scale
// (a 12-point label is drawn with a 24-pixel font at scale 2) and the node's
// content size stays in points.
//
// A font name ending in ".ttf" (any case) names a font file of the resources:
// the file is registered with the platform's fonts and its base name is the
// font's name ("Fonts/Face.TTF" draws with "Face").
//
// Main thread only.

#include <string>

#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/render/labels/ZTLabelProtocol.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTextTypes.h"

class ZTFontDefinition;

class ZTLabelTTF : public ZTSprite, public ZTLabelProtocol {
    ZT_CLASS(ZTLabelTTF)

public:
    // ---- Factories (autoreleased; null when the init fails) ---------------------------
    static ZTLabelTTF* labelWithString(const std::string& string, const std::string& fontName, float fontSize);
    static ZTLabelTTF* labelWithString(const std::string& string, const std::string& fontName, float fontSize,
                                       CGSize dimensions, ztHAlignment hAlignment);
    static ZTLabelTTF* labelWithString(const std::string& string, const std::string& fontName, float fontSize,
                                       CGSize dimensions, ztHAlignment hAlignment, ztVAlignment vAlignment);
    static ZTLabelTTF* labelWithStringLineBreak(const std::string& string, const std::string& fontName,
                                                float fontSize, CGSize dimensions, ztHAlignment hAlignment,
                                                ztLineBreakMode lineBreakMode);
    static ZTLabelTTF* labelWithString(const std::string& string, const std::string& fontName, float fontSize,
                                       CGSize dimensions, ztHAlignment hAlignment, ztVAlignment vAlignment,
                                       ztLineBreakMode lineBreakMode);
    static ZTLabelTTF* labelWithString(const std::string& string, const ZTFontDefinition* definition);

    // ---- Creation --------------------------------------------------------------------
    ZTLabelTTF();
    // The empty text in "Helvetica" 12.
    bool init() override;
    virtual bool initWithString(const std::string& string, const std::string& fontName, float fontSize);
    virtual bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, ztHAlignment hAlignment);
    virtual bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, ztHAlignment hAlignment, ztVAlignment vAlignment);
    virtual bool initWithStringLineBreak(const std::string& string, const std::string& fontName, float fontSize,
                                         CGSize dimensions, ztHAlignment hAlignment, ztLineBreakMode lineBreakMode);
    // Designated: a sprite without texture, the settings, then setString.
    virtual bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, ztHAlignment hAlignment, ztVAlignment vAlignment,
                                ztLineBreakMode lineBreakMode);
    // Every setting from the definition (its font name as it stands, shadow
    // opacity 0.5), then setString.
    virtual bool initWithString(const std::string& string, const ZTFontDefinition* definition);

    // "<ZTLabelTTF = 0x... | FontSize = 12.0>"
    std::string description() const override;

    // ---- Text (ZTLabelProtocol) -----------------------------------------------------------
    // A text equal to the current one (the empty text equals no text) does
    // nothing; another is kept and drawn.
    void setString(const std::string& string) override;
    // The text; empty before the first accepted one.
    const std::string& string() const override { return _string; }
    // Null is ignored.
    void setString(const char* string);

    // ---- Settings (each draws again on a change when the label has a text) ------------------
    const std::string& fontName() const { return _fontName; }
    void setFontName(const std::string& fontName);
    float fontSize() const { return _fontSize; }
    void setFontSize(float fontSize);
    CGSize dimensions() const { return _dimensions; }
    void setDimensions(CGSize dimensions);
    ztHAlignment horizontalAlignment() const { return _hAlignment; }
    void setHorizontalAlignment(ztHAlignment alignment);
    ztVAlignment verticalAlignment() const { return _vAlignment; }
    void setVerticalAlignment(ztVAlignment alignment);
    ztLineBreakMode lineBreakMode() const { return _lineBreakMode; }

    // The font name to use for `fontName`: unchanged unless it ends in ".ttf"
    // (any case); then the file is registered (a failure is ignored) and its
    // base name answers.
    static std::string getFontName(const std::string& fontName);

    // Draws the text now; true when a new texture was made. On failure (an
    // unknown font, a drawing failure) nothing changes. The empty text drops
    // the texture: the label shows nothing and has a zero size.
    bool updateTexture();

    // ---- Shadow, stroke, fill (the last argument: draw again when something changed) ----
    void enableShadowWithOffset(CGSize offset, float opacity, float blur, bool updateImage);
    void disableShadowAndUpdateImage(bool updateImage);
    void enableStrokeWithColor(ztColor3B color, float size, bool updateImage);
    void disableStrokeAndUpdateImage(bool updateImage);
    void setFontFillColor(ztColor3B color, bool updateImage);
    bool shadowEnabled() const { return _shadowEnabled; }
    bool strokeEnabled() const { return _strokeEnabled; }
    float shadowOpacity() const { return _shadowOpacity; }

    // The settings as a font definition (autoreleased), in pixels when
    // `adjustForResolution`; no dimensions, no shadow opacity.
    ZTFontDefinition* prepareFontDefinitionAndAdjustForResolution(bool adjustForResolution) const;
    ZTFontDefinition* getFontDefinition() const { return prepareFontDefinitionAndAdjustForResolution(false); }
    // Every setting from the definition, then draws.
    void setFontDefinition(const ZTFontDefinition* definition);

    // ---- Older names (forward to the operations above) ----
    // The box and the alignments before the font. An alignment is the
    // horizontal one: the forms named with "alignment" and "hAlignment" are one.
    static ZTLabelTTF* labelWithString(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                                       const std::string& fontName, float fontSize);
    static ZTLabelTTF* labelWithStringLineBreak(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                                                ztLineBreakMode lineBreakMode, const std::string& fontName,
                                                float fontSize);
    static ZTLabelTTF* labelWithString(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                                       ztVAlignment vAlignment, const std::string& fontName, float fontSize);
    static ZTLabelTTF* labelWithString(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                                       ztVAlignment vAlignment, ztLineBreakMode lineBreakMode,
                                       const std::string& fontName, float fontSize);
    bool initWithString(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                        const std::string& fontName, float fontSize);
    bool initWithStringLineBreak(const std::string& string, CGSize dimensions, ztHAlignment hAlignment,
                                 ztLineBreakMode lineBreakMode, const std::string& fontName, float fontSize);

protected:
    ~ZTLabelTTF() override;

private:
    // Takes the definition's settings without drawing.
    void takeFontDefinition(const ZTFontDefinition* definition);

    CGSize _dimensions = CGSizeZero;
    ztHAlignment _hAlignment = kZTTextAlignmentLeft;
    ztVAlignment _vAlignment = kZTVerticalTextAlignmentTop;
    std::string _fontName;
    float _fontSize = 0;
    ztLineBreakMode _lineBreakMode = kZTLineBreakModeWordWrap;
    std::string _string;
    bool _shadowEnabled = false;
    float _shadowOpacity = 0;
    float _shadowBlur = 0;
    CGSize _shadowOffset = CGSizeZero;
    bool _strokeEnabled = false;
    ztColor3B _strokeColor{0, 0, 0};
    float _strokeSize = 0;
    ztColor3B _textFillColor{0, 0, 0};
};
