#pragma once
// ZTFontDefinition: the font settings of a text drawn with shadow and outline
// (ZTTexture2D::initWithString with a definition). The font label is its only
// maker: it fills one from its own settings, in pixels, and hands it over.
//
// A plain record: every field has a getter and a setter and nothing is checked.
// A new definition has no font name, size 0, left and top alignment, word wrap,
// dimensions (0, 0) (the text sets its own box), black fill, no shadow and no
// stroke.

#include <string>

#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/render/textures/ZTTextTypes.h"

class ZTFontDefinition : public ZTObject {
    ZT_CLASS(ZTFontDefinition)

public:
    // Every field zero, no font name.
    virtual bool init();
    // The name and size kept; every other field zero.
    virtual bool initWithFontName(const std::string& fontName, int fontSize);

    // The platform font name; empty for none.
    const std::string& fontName() const { return _fontName; }
    void setFontName(const std::string& fontName) { _fontName = fontName; }
    // Font size in pixels; the font lookup takes it as a float.
    int fontSize() const { return _fontSize; }
    void setFontSize(int fontSize) { _fontSize = fontSize; }
    ztHAlignment alignment() const { return _alignment; }
    void setAlignment(ztHAlignment alignment) { _alignment = alignment; }
    ztVAlignment vertAlignment() const { return _vertAlignment; }
    void setVertAlignment(ztVAlignment vertAlignment) { _vertAlignment = vertAlignment; }
    ztLineBreakMode lineBreakMode() const { return _lineBreakMode; }
    void setLineBreakMode(ztLineBreakMode lineBreakMode) { _lineBreakMode = lineBreakMode; }
    // The text box in pixels; a zero side means the text is measured instead.
    CGSize dimensions() const { return _dimensions; }
    void setDimensions(CGSize dimensions) { _dimensions = dimensions; }
    ztColor3B fontFillColor() const { return _fontFillColor; }
    void setFontFillColor(ztColor3B fontFillColor) { _fontFillColor = fontFillColor; }

    // Shadow. The opacity is kept but drawing does not use it: shadows take the
    // platform's default colour.
    void enableShadow(bool enable) { _shadow.m_shadowEnabled = enable; }
    bool shadowEnabled() const { return _shadow.m_shadowEnabled; }
    CGSize shadowOffset() const { return _shadow.m_shadowOffset; }
    void setShadowOffset(CGSize offset) { _shadow.m_shadowOffset = offset; }
    float shadowBlur() const { return _shadow.m_shadowBlur; }
    void setShadowBlur(float blur) { _shadow.m_shadowBlur = blur; }
    const ztFontShadow& shadow() const { return _shadow; }
    void setShadow(const ztFontShadow& shadow) { _shadow = shadow; }

    // Stroke (outline) drawn over the glyphs.
    void enableStroke(bool enable) { _stroke.m_strokeEnabled = enable; }
    bool strokeEnabled() const { return _stroke.m_strokeEnabled; }
    ztColor3B strokeColor() const { return _stroke.m_strokeColor; }
    void setStrokeColor(ztColor3B color) { _stroke.m_strokeColor = color; }
    float strokeSize() const { return _stroke.m_strokeSize; }
    void setStrokeSize(float size) { _stroke.m_strokeSize = size; }
    const ztFontStroke& stroke() const { return _stroke; }
    void setStroke(const ztFontStroke& stroke) { _stroke = stroke; }

private:
    std::string _fontName;
    int _fontSize = 0;
    ztHAlignment _alignment = kZTTextAlignmentLeft;
    ztVAlignment _vertAlignment = kZTVerticalTextAlignmentTop;
    ztLineBreakMode _lineBreakMode = kZTLineBreakModeWordWrap;
    CGSize _dimensions = CGSizeZero;
    ztColor3B _fontFillColor{0, 0, 0};
    ztFontShadow _shadow{false, CGSizeZero, 0.0f, 0.0f};
    ztFontStroke _stroke{false, {0, 0, 0}, 0.0f};
};
