/*
 * Builds menu items around a label node and gives them press and disabled feedback. The static
 * creators funnel into initWithLabel, which checks the node, sets up the base item and hands the
 * label to setLabel; the atlas and font variants first make their own label and then take the same
 * path. The base class keeps the enabled state and the block, while this code adds the zoom, the
 * colour swap and the resizing to the label. Font items start from one shared default font, which
 * must be set before an item is created to affect it.
 */
#include "engine/render/menus/ZTMenuItemLabel.h"

#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/base/ZTException.h"
#include "engine/render/labels/ZTLabelAtlas.h"
#include "engine/render/labels/ZTLabelProtocol.h"
#include "engine/render/labels/ZTLabelTTF.h"

namespace {

// A cross-cast from the node class to a protocol it may adopt; the result is null both for a null
// node and for a node that does not adopt it.
ZTLabelProtocol* asLabel(ZTNode* node) { return dynamic_cast<ZTLabelProtocol*>(node); }
ZTRGBAProtocol* asRGBA(ZTNode* node) { return dynamic_cast<ZTRGBAProtocol*>(node); }

struct DefaultFont {
    std::uint32_t size = 32;
    std::string name = "Marker Felt";
};
// The function-local static is built on first use, so the defaults are ready even for a caller
// that runs during static initialisation.
DefaultFont& defaultFont() {
    static DefaultFont font;
    return font;
}

}  // namespace

// ---- ZTMenuItemLabel ----------------------------------------------------------------------

ZTMenuItemLabel* ZTMenuItemLabel::itemWithLabel(ZTNode* label) {
    return ztCreate<ZTMenuItemLabel>(ZT_INIT(initWithLabel, label, ZTMenuItemBlock{}));
}

ZTMenuItemLabel* ZTMenuItemLabel::itemWithLabel(ZTNode* label, ZTObject* target, const ZTMenuSelector& selector) {
    return ztCreate<ZTMenuItemLabel>(ZT_INIT(initWithLabel, label, target, selector));
}

ZTMenuItemLabel* ZTMenuItemLabel::itemWithLabel(ZTNode* label, ZTMenuItemBlock block) {
    return ztCreate<ZTMenuItemLabel>(ZT_INIT(initWithLabel, label, std::move(block)));
}

// Wraps target and selector in a block, so that one initialiser does the work for both styles of
// callback.
bool ZTMenuItemLabel::initWithLabel(ZTNode* label, ZTObject* target, const ZTMenuSelector& selector) {
    return initWithLabel(label, ztMenuTargetBlock(target, selector));
}

bool ZTMenuItemLabel::initWithLabel(ZTNode* label, ZTMenuItemBlock block) {
    // Checked before the base initialiser, so a wrong node raises before anything on the item is
    // set. A null label passes and gives an item without a label; setLabel can supply one later.
    if (label && (!asLabel(label) || !asRGBA(label)))
        throw ZTException(ZTInvalidArgumentException,
                          "ZTMenuItemLabel: " + label->className() + " is not a label; pass a ZTLabelTTF or ZTLabelAtlas");
    if (!ZTMenuItem::initWithBlock(std::move(block))) return false;
    _originalScale = 1.0f;
    _colorBackup = ztColor3B{255, 255, 255};
    _disabledColor = ztColor3B{126, 126, 126};
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void ZTMenuItemLabel::setLabel(ZTNode* label) {
    // Setting the same label again must stop here: the code below would remove it from the item,
    // and being a child is what keeps it alive.
    if (label == _label) return;
    // Repeats the test of initWithLabel because callers can also come here directly; setString and
    // setIsEnabled use the casts without a null check and rely on it.
    if (label && (!asLabel(label) || !asRGBA(label)))
        throw ZTException(ZTInvalidArgumentException,
                          "ZTMenuItemLabel::setLabel: " + label->className() + " is not a label");
    if (_label) removeChild(_label, true);
    _label = label;
    // With a null label the item keeps the content size it had before.
    if (!label) return;
    addChild(label);
    // The label's position now refers to its corner instead of its middle, so a label at (0, 0)
    // lines up with the item's content rectangle.
    label->setAnchorPoint(CGPointMake(0, 0));
    setContentSize(label->contentSize());
}

void ZTMenuItemLabel::setString(const std::string& string) {
    if (!_label) return;
    asLabel(_label)->setString(string);
    setContentSize(_label->contentSize());
}

void ZTMenuItemLabel::selected() {
    if (!isEnabled()) return;
    ZTMenuItem::selected();
    startZoom(_originalScale, 1.2f, 0.1f);
}

void ZTMenuItemLabel::unselected() {
    if (!isEnabled()) return;
    ZTMenuItem::unselected();
    // The press zoom may still be running; left alone, it and the new action would both write the
    // scale.
    stopActionByTag(kZTZoomActionTag);
    ZTAction* zoom = ZTScaleTo::actionWithDuration(0.1f, _originalScale);
    // The tag lets a later stopActionByTag find this zoom.
    zoom->setTag(kZTZoomActionTag);
    runAction(zoom);
}

void ZTMenuItemLabel::activate() {
    if (!isEnabled()) return;
    // Stopping comes before setScale, since a zoom still running would overwrite the restored
    // scale on its next step. Actions the caller started on the item end here too.
    stopAllActions();
    setScale(_originalScale);
    ZTMenuItem::activate();
}

void ZTMenuItemLabel::setIsEnabled(bool enabled) {
    // Colours change only on a real change of state. A white label goes to 126, 126, 126 when
    // disabled, with 255, 255, 255 kept in the backup; without this test a second disabling would
    // store the grey as the backup and enabling could not bring white back.
    if (enabled != isEnabled() && _label) {
        ZTRGBAProtocol* rgba = asRGBA(_label);
        if (enabled) {
            rgba->setColor(_colorBackup);
        } else {
            _colorBackup = rgba->color();
            rgba->setColor(_disabledColor);
        }
    }
    ZTMenuItem::setIsEnabled(enabled);
}

// ---- ZTMenuItemAtlasFont ------------------------------------------------------------------

ZTMenuItemAtlasFont* ZTMenuItemAtlasFont::itemWithString(const std::string& string, const std::string& charMapFile,
                                                         std::uint32_t itemWidth, std::uint32_t itemHeight,
                                                         std::uint32_t startCharMap) {
    return itemWithString(string, charMapFile, itemWidth, itemHeight, startCharMap, ZTMenuItemBlock{});
}

ZTMenuItemAtlasFont* ZTMenuItemAtlasFont::itemWithString(const std::string& string, const std::string& charMapFile,
                                                         std::uint32_t itemWidth, std::uint32_t itemHeight,
                                                         std::uint32_t startCharMap, ZTObject* target,
                                                         const ZTMenuSelector& selector) {
    return itemWithString(string, charMapFile, itemWidth, itemHeight, startCharMap,
                          ztMenuTargetBlock(target, selector));
}

ZTMenuItemAtlasFont* ZTMenuItemAtlasFont::itemWithString(const std::string& string, const std::string& charMapFile,
                                                         std::uint32_t itemWidth, std::uint32_t itemHeight,
                                                         std::uint32_t startCharMap, ZTMenuItemBlock block) {
    return ztCreate<ZTMenuItemAtlasFont>(
        ZT_INIT(initWithString, string, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block)));
}

bool ZTMenuItemAtlasFont::initWithString(const std::string& string, const std::string& charMapFile,
                                         std::uint32_t itemWidth, std::uint32_t itemHeight,
                                         std::uint32_t startCharMap, ZTMenuItemBlock block) {
    ZTLabelAtlas* label = ZTLabelAtlas::labelWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
    // Without a label the initialiser fails, rather than passing null on to initWithLabel, which
    // would accept it.
    if (!label) return false;
    return initWithLabel(label, std::move(block));
}

// ---- ZTMenuItemFont -----------------------------------------------------------------------

ZTMenuItemFont* ZTMenuItemFont::itemWithString(const std::string& string) {
    return itemWithString(string, ZTMenuItemBlock{});
}

ZTMenuItemFont* ZTMenuItemFont::itemWithString(const std::string& string, ZTObject* target,
                                               const ZTMenuSelector& selector) {
    return itemWithString(string, ztMenuTargetBlock(target, selector));
}

ZTMenuItemFont* ZTMenuItemFont::itemWithString(const std::string& string, ZTMenuItemBlock block) {
    return ztCreate<ZTMenuItemFont>(ZT_INIT(initWithString, string, std::move(block)));
}

void ZTMenuItemFont::setDefaultFontSize(std::uint32_t size) { defaultFont().size = size; }
std::uint32_t ZTMenuItemFont::defaultFontSize() { return defaultFont().size; }
void ZTMenuItemFont::setDefaultFontName(const std::string& name) { defaultFont().name = name; }
// Returns a reference to the shared name, so a caller who holds on to it sees later changes; copy
// it to keep the old value.
const std::string& ZTMenuItemFont::defaultFontName() { return defaultFont().name; }

// Copies the shared font into the item first, so later changes of the defaults leave existing
// items alone and recreateLabel has both values when only one is changed.
bool ZTMenuItemFont::initWithString(const std::string& string, ZTMenuItemBlock block) {
    _fontName = defaultFont().name;
    _fontSize = defaultFont().size;
    ZTLabelTTF* label = ZTLabelTTF::labelWithString(string, _fontName, static_cast<float>(_fontSize));
    if (!label) return false;
    return initWithLabel(label, std::move(block));
}

// There is no test for an equal size, so each call builds a label; a pointer taken from label()
// earlier should be fetched again afterwards.
void ZTMenuItemFont::setFontSize(std::uint32_t size) {
    _fontSize = size;
    recreateLabel();
}

void ZTMenuItemFont::setFontName(const std::string& name) {
    _fontName = name;
    recreateLabel();
}

void ZTMenuItemFont::recreateLabel() {
    // The text is copied out while the old label is still a child, because setLabel removes that
    // label. An item with no label starts from an empty text.
    const std::string text = label() ? asLabel(label())->string() : std::string();
    setLabel(ZTLabelTTF::labelWithString(text, _fontName, static_cast<float>(_fontSize)));
}
