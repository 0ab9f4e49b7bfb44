/*
 * Resets a font definition to its defaults; the initialiser taking a name runs that reset first,
 * so calling it on a used object also drops the earlier shadow, stroke and text box.
 */
#include "engine/render/textures/ZTFontDefinition.h"

bool ZTFontDefinition::init() {
    _fontName.clear();
    _fontSize = 0;
    _alignment = kZTTextAlignmentLeft;
    _vertAlignment = kZTVerticalTextAlignmentTop;
    _lineBreakMode = kZTLineBreakModeWordWrap;
    _dimensions = CGSizeZero;
    _fontFillColor = {0, 0, 0};
    _shadow = {false, CGSizeZero, 0.0f, 0.0f};
    _stroke = {false, {0, 0, 0}, 0.0f};
    return true;
}

bool ZTFontDefinition::initWithFontName(const std::string& fontName, int fontSize) {
    if (!init()) return false;
    _fontName = fontName;
    _fontSize = fontSize;
    return true;
}
