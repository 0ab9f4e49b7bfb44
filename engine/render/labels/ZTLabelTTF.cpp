/*
 * Shows a text by drawing it with a font into a texture that the sprite then displays whole. The
 * factories and short initialisers fill in defaults and lead to two full ones, taking either
 * single values or a font definition; both set the style first and the text last, as setting the
 * text draws. Setters store a changed value and call updateTexture, the one place where the
 * texture is made. The label keeps sizes in points, and they are multiplied by the content scale
 * just for drawing.
 */
#include "engine/render/labels/ZTLabelTTF.h"

#include <filesystem>

#include <fmt/format.h>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/support/ZTConfiguration.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/render/textures/ZTFontDefinition.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "platform/text/AsciiText.h"
#include "platform/text/TextSystem.h"

namespace {

// Looks at the last four characters without regard to case, so "Title.TTF" counts too. The length
// check keeps substr from starting before the text.
bool endsWithTTF(const std::string& name) {
    if (name.size() < 4) return false;
    return platform::asciiLower(name.substr(name.size() - 4)) == ".ttf";
}

// The resolution type of a text texture drawn at content scale `scale`.
ztResolutionType textResolutionType(float scale) {
    const ztDevice device = ZTConfiguration::sharedConfiguration()->runningDevice();
    const bool tablet = device == kZTDeviceTablet || device == kZTDeviceTabletRetina;
    // Only a scale of exactly 2 gives a Retina type; other scales get the plain type of the
    // device.
    if (tablet) return scale == 2.0f ? kZTResolutionTabletRetina : kZTResolutionTablet;
    return scale == 2.0f ? kZTResolutionPhoneRetina : kZTResolutionPhone;
}

}  // namespace

ZTLabelTTF* ZTLabelTTF::labelWithString(const std::string& string, const std::string& fontName, float fontSize) {
    return ztCreate<ZTLabelTTF>(ZT_INIT(initWithString, string, fontName, fontSize));
}

ZTLabelTTF* ZTLabelTTF::labelWithString(const std::string& string, const std::string& fontName, float fontSize,
                                        CGSize dimensions, ztHAlignment hAlignment) {
    return ztCreate<ZTLabelTTF>(ZT_INIT(initWithString, string, fontName, fontSize, dimensions, hAlignment));
}

ZTLabelTTF* ZTLabelTTF::labelWithString(const std::string& string, const std::string& fontName, float fontSize,
                                        CGSize dimensions, ztHAlignment hAlignment, ztVAlignment vAlignment) {
    return ztCreate<ZTLabelTTF>(
        ZT_INIT(initWithString, string, fontName, fontSize, dimensions, hAlignment, vAlignment));
}

// Like the full factory, with the text at the top of its box.
ZTLabelTTF* ZTLabelTTF::labelWithStringLineBreak(const std::string& string, const std::string& fontName,
                                                 float fontSize, CGSize dimensions, ztHAlignment hAlignment,
                                                 ztLineBreakMode lineBreakMode) {
    return ztCreate<ZTLabelTTF>(
        ZT_INIT(initWithStringLineBreak, string, fontName, fontSize, dimensions, hAlignment, lineBreakMode));
}

ZTLabelTTF* ZTLabelTTF::labelWithString(const std::string& string, const std::string& fontName, float fontSize,
                                        CGSize dimensions, ztHAlignment hAlignment, ztVAlignment vAlignment,
                                        ztLineBreakMode lineBreakMode) {
    return ztCreate<ZTLabelTTF>(
        ZT_INIT(initWithString, string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode));
}

ZTLabelTTF* ZTLabelTTF::labelWithString(const std::string& string, const ZTFontDefinition* definition) {
    return ztCreate<ZTLabelTTF>(ZT_INIT(initWithString, string, definition));
}

ZTLabelTTF::ZTLabelTTF() = default;
ZTLabelTTF::~ZTLabelTTF() = default;

// Starts with an empty text. The font and size take effect with the first text set.
bool ZTLabelTTF::init() { return initWithString("", "Helvetica", 12.0f); }

bool ZTLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize) {
    return initWithString(string, fontName, fontSize, CGSizeZero, kZTTextAlignmentLeft, kZTVerticalTextAlignmentTop,
                          kZTLineBreakModeWordWrap);
}

bool ZTLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, ztHAlignment hAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kZTVerticalTextAlignmentTop,
                          kZTLineBreakModeWordWrap);
}

bool ZTLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, ztHAlignment hAlignment, ztVAlignment vAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, kZTLineBreakModeWordWrap);
}

bool ZTLabelTTF::initWithStringLineBreak(const std::string& string, const std::string& fontName, float fontSize,
                                         CGSize dimensions, ztHAlignment hAlignment, ztLineBreakMode lineBreakMode) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kZTVerticalTextAlignmentTop,
                          lineBreakMode);
}

// The full initialiser for single values. They go straight into the fields, and setString comes
// last because it draws at once with what it finds there.
bool ZTLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, ztHAlignment hAlignment, ztVAlignment vAlignment,
                                ztLineBreakMode lineBreakMode) {
    if (!ZTSprite::init()) return false;
    _dimensions = dimensions;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    // Stored in resolved form, since updateTexture passes _fontName on as it is and setFontName
    // compares against the resolved name.
    _fontName = getFontName(fontName);
    _fontSize = fontSize;
    _lineBreakMode = lineBreakMode;
    setString(string);
    return true;
}

// A null definition is accepted and leaves the label's default style. Otherwise the style is taken
// over before the text, so one drawing is enough.
bool ZTLabelTTF::initWithString(const std::string& string, const ZTFontDefinition* definition) {
    if (!ZTSprite::init()) return false;
    if (definition) takeFontDefinition(definition);
    setString(string);
    return true;
}

std::string ZTLabelTTF::description() const {
    return fmt::format("<{} = {} | FontSize = {:.1f}>", className(), static_cast<const void*>(this), _fontSize);
}

// A null pointer leaves the shown text alone; an empty string clears it.
void ZTLabelTTF::setString(const char* string) {
    if (string) setString(std::string(string));
}

void ZTLabelTTF::setString(const std::string& string) {
    // Texts are compared as texts, so two different texts always both show.
    if (string == _string) return;
    // Stored before drawing, as updateTexture reads the text from this field. An empty text also
    // goes through it, to take the old picture away.
    _string = string;
    updateTexture();
}

// Compares resolved names, so "Title.ttf" after "Title" changes nothing and saves a redraw.
void ZTLabelTTF::setFontName(const std::string& fontName) {
    const std::string resolved = getFontName(fontName);
    if (resolved == _fontName) return;
    _fontName = resolved;
    // With no text there is nothing to redraw. The new font is kept and used when a text is set;
    // the setters below work the same way.
    if (!_string.empty()) updateTexture();
}

void ZTLabelTTF::setFontSize(float fontSize) {
    if (fontSize == _fontSize) return;
    _fontSize = fontSize;
    if (!_string.empty()) updateTexture();
}

// The box is in points. Without shadow or stroke it counts only when both sides are non-zero;
// otherwise the texture is made without a box.
void ZTLabelTTF::setDimensions(CGSize dimensions) {
    if (dimensions == _dimensions) return;
    _dimensions = dimensions;
    if (!_string.empty()) updateTexture();
}

void ZTLabelTTF::setHorizontalAlignment(ztHAlignment alignment) {
    if (alignment == _hAlignment) return;
    _hAlignment = alignment;
    if (!_string.empty()) updateTexture();
}

void ZTLabelTTF::setVerticalAlignment(ztVAlignment alignment) {
    if (alignment == _vAlignment) return;
    _vAlignment = alignment;
    if (!_string.empty()) updateTexture();
}

// Gives the name to draw with. A name ending in .ttf is looked up as a file, registered with the
// text system and cut to its stem: "fonts/Title.ttf" gives "Title". A file that is not found still
// gives the stem of the name passed in, and other names come back unchanged.
std::string ZTLabelTTF::getFontName(const std::string& fontName) {
    if (!endsWithTTF(fontName)) return fontName;
    const std::string path = ZTFileUtils::sharedFileUtils()->fullPathForFilename(fontName);
    if (!path.empty()) platform::registerFontFile(path);  // a failure shows when the font is drawn with
    return std::filesystem::path(path.empty() ? fontName : path).stem().string();
}

// Makes the texture anew from the current fields and fits the sprite to it. True only when a new
// texture is in place; false for an empty text and for a failed drawing.
bool ZTLabelTTF::updateTexture() {
    const float scale = ztContentScaleFactor();
    if (_string.empty()) {
        // The empty text shows nothing (there is nothing to draw a texture of).
        setTexture(nullptr);
        // With a zero rectangle the sprite has no area left from the former text.
        setTextureRect(CGRectZero);
        return false;
    }
    const char* text = _string.c_str();
    Ref<ZTTexture2D> texture;
    // Shadow and stroke can be handed over only in a font definition, so either of them chooses
    // this path. The argument true asks for sizes in pixels.
    if (_shadowEnabled || _strokeEnabled) {
        const ZTFontDefinition* definition = prepareFontDefinitionAndAdjustForResolution(true);
        texture = ztMake<ZTTexture2D>(ZT_INIT(initWithString, text, definition));
    } else if (_dimensions.width != 0 && _dimensions.height != 0) {
        // Font and box are scaled alike, so the lines break as they would in points. At scale 2 a
        // box of 100 by 20 with font size 12 is drawn as 200 by 40 with size 24.
        const CGSize box = CGSizeMake(_dimensions.width * scale, _dimensions.height * scale);
        texture = ztMake<ZTTexture2D>(ZT_INIT(initWithString, text, _fontName, _fontSize * scale, box, _hAlignment,
                                              _vAlignment, _lineBreakMode));
    } else {
        texture = ztMake<ZTTexture2D>(ZT_INIT(initWithString, text, _fontName, _fontSize * scale));
    }
    // The sprite keeps its former texture and rectangle when drawing fails, while the fields
    // already hold the new values.
    if (!texture) return false;

    texture->setResolutionType(textResolutionType(scale));
    setTexture(texture.get());
    // The rectangle covers the whole texture, so the sprite's size follows the text.
    CGRect rect = CGRectZero;
    rect.size = texture->contentSize();
    setTextureRect(rect);
    return true;
}

// Redraws only when something differs, and switching the shadow on counts as a difference even
// with the old values. With updateImage false the values are just stored, so a caller can make
// several changes and pay for one drawing.
void ZTLabelTTF::enableShadowWithOffset(CGSize offset, float opacity, float blur, bool updateImage) {
    bool changed = false;
    if (!_shadowEnabled) {
        _shadowEnabled = true;
        changed = true;
    }
    if (!(offset == _shadowOffset)) {
        _shadowOffset = offset;
        changed = true;
    }
    if (opacity != _shadowOpacity) {
        _shadowOpacity = opacity;
        changed = true;
    }
    if (blur != _shadowBlur) {
        _shadowBlur = blur;
        changed = true;
    }
    if (changed && updateImage) updateTexture();
}

// Offset, opacity and blur stay stored. Enabling the shadow again with the same values still
// redraws, because the switch itself changes.
void ZTLabelTTF::disableShadowAndUpdateImage(bool updateImage) {
    if (!_shadowEnabled) return;
    _shadowEnabled = false;
    if (updateImage) updateTexture();
}

// Works as for the shadow. The size is in points and is scaled when the font definition is made.
void ZTLabelTTF::enableStrokeWithColor(ztColor3B color, float size, bool updateImage) {
    bool changed = false;
    if (!_strokeEnabled) {
        _strokeEnabled = true;
        changed = true;
    }
    if (!(color == _strokeColor)) {
        _strokeColor = color;
        changed = true;
    }
    if (size != _strokeSize) {
        _strokeSize = size;
        changed = true;
    }
    if (changed && updateImage) updateTexture();
}

void ZTLabelTTF::disableStrokeAndUpdateImage(bool updateImage) {
    if (!_strokeEnabled) return;
    _strokeEnabled = false;
    if (updateImage) updateTexture();
}

// An equal colour returns before updateImage is looked at, so this call cannot be used to force a
// redraw.
void ZTLabelTTF::setFontFillColor(ztColor3B color, bool updateImage) {
    if (color == _textFillColor) return;
    _textFillColor = color;
    if (updateImage) updateTexture();
}

// Builds a definition from the label's fields: in pixels for drawing when adjustForResolution is
// true, in points otherwise.
ZTFontDefinition* ZTLabelTTF::prepareFontDefinitionAndAdjustForResolution(bool adjustForResolution) const {
    const float scale = adjustForResolution ? ztContentScaleFactor() : 1.0f;
    // The definition takes a whole font size, so the fraction is cut off after scaling: 12.5 gives
    // 12 at scale 1 and 25 at scale 2.
    auto* definition =
        ztCreate<ZTFontDefinition>(ZT_INIT(initWithFontName, _fontName, static_cast<int>(_fontSize * scale)));
    definition->setLineBreakMode(_lineBreakMode);
    definition->setAlignment(_hAlignment);
    definition->setVertAlignment(_vAlignment);
    definition->setFontFillColor(_textFillColor);
    definition->enableStroke(_strokeEnabled);
    // Colour and size are passed only for an enabled stroke; otherwise the definition keeps its
    // own values. The shadow below is treated the same way.
    if (_strokeEnabled) {
        definition->setStrokeColor(_strokeColor);
        definition->setStrokeSize(_strokeSize * scale);
    }
    definition->enableShadow(_shadowEnabled);
    if (_shadowEnabled) {
        definition->setShadowBlur(_shadowBlur);
        definition->setShadowOffset(CGSizeMake(_shadowOffset.width * scale, _shadowOffset.height * scale));
    }
    return definition;
}

// Copies a definition's style into the fields without drawing. The calls below pass false for that
// reason: the callers draw once afterwards, by setString or updateTexture.
void ZTLabelTTF::takeFontDefinition(const ZTFontDefinition* definition) {
    _dimensions = definition->dimensions();
    _hAlignment = definition->alignment();
    _vAlignment = definition->vertAlignment();
    _fontName = definition->fontName();
    _fontSize = static_cast<float>(definition->fontSize());
    _lineBreakMode = definition->lineBreakMode();
    if (definition->shadowEnabled())
        enableShadowWithOffset(definition->shadowOffset(), 0.5f, definition->shadowBlur(), false);
    else
        disableShadowAndUpdateImage(false);
    if (definition->strokeEnabled())
        enableStrokeWithColor(definition->strokeColor(), definition->strokeSize(), false);
    else
        disableStrokeAndUpdateImage(false);
    setFontFillColor(definition->fontFillColor(), false);
}

// Null changes nothing. Otherwise updateTexture is called directly, since setString would return
// early for the unchanged text and the new style would not show.
void ZTLabelTTF::setFontDefinition(const ZTFontDefinition* definition) {
    if (!definition) return;
    takeFontDefinition(definition);
    updateTexture();
}
