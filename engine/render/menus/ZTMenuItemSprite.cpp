/*
 * Builds menu items that switch between up to three child images and can shrink and bounce when
 * pressed. The creators fill in a missing disabled image or callback and end in
 * initWithNormalSprite; the image variant loads its sprites from files first and then joins the
 * same path. Replacing an image or changing the enabled state runs updateImagesVisibility, which
 * picks the resting picture, while selected and unselected switch pictures directly during a
 * touch. The scale animations share one tag, so that a release can stop a press still in progress.
 */
#include "engine/render/menus/ZTMenuItemSprite.h"

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/render/sprites/ZTSprite.h"

// ---- ZTMenuItemSprite ---------------------------------------------------------------------

ZTMenuItemSprite* ZTMenuItemSprite::itemWithNormalSprite(ZTNode* normal, ZTNode* selected) {
    return itemWithNormalSprite(normal, selected, nullptr, ZTMenuItemBlock{});
}

ZTMenuItemSprite* ZTMenuItemSprite::itemWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTObject* target,
                                                         const ZTMenuSelector& selector) {
    return itemWithNormalSprite(normal, selected, nullptr, target, selector);
}

ZTMenuItemSprite* ZTMenuItemSprite::itemWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled,
                                                         ZTObject* target, const ZTMenuSelector& selector) {
    return ztCreate<ZTMenuItemSprite>(ZT_INIT(initWithNormalSprite, normal, selected, disabled, target, selector));
}

ZTMenuItemSprite* ZTMenuItemSprite::itemWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTMenuItemBlock block) {
    return itemWithNormalSprite(normal, selected, nullptr, std::move(block));
}

ZTMenuItemSprite* ZTMenuItemSprite::itemWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled,
                                                         ZTMenuItemBlock block) {
    return ztCreate<ZTMenuItemSprite>(ZT_INIT(initWithNormalSprite, normal, selected, disabled, std::move(block)));
}

bool ZTMenuItemSprite::initWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled, ZTObject* target,
                                            const ZTMenuSelector& selector) {
    return initWithNormalSprite(normal, selected, disabled, ztMenuTargetBlock(target, selector));
}

bool ZTMenuItemSprite::initWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled,
                                            ZTMenuItemBlock block) {
    // The base must be set up first: the image setters below call updateImagesVisibility, which
    // reads isEnabled().
    if (!ZTMenuItem::initWithBlock(std::move(block))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    useScale_ = false;
    _originalScale = 1.0f;
    // setNormalImage returns early for an image already in place, without touching the size; this
    // line sets the size in that case too.
    if (_normalImage) setContentSize(_normalImage->contentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Takes the slot by reference, so the member itself is updated. The equality test matters because
// removing the current image and adding it again could free it in between: the item holds it only
// as a child.
void ZTMenuItemSprite::replaceImage(ZTNode*& slot, ZTNode* image) {
    if (image == slot) return;
    if (image) image->setAnchorPoint(CGPointMake(0, 0));
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) addChild(image);
}

// The normal image alone decides the item's size; a null one leaves the old size. The visibility
// update also puts a pressed, enabled item back to its normal picture.
void ZTMenuItemSprite::setNormalImage(ZTNode* image) {
    if (image == _normalImage) return;
    replaceImage(_normalImage, image);
    if (image) setContentSize(image->contentSize());
    updateImagesVisibility();
}

void ZTMenuItemSprite::setSelectedImage(ZTNode* image) {
    if (image == _selectedImage) return;
    replaceImage(_selectedImage, image);
    // A newly added image may be visible, so the update hides it until the item is pressed.
    updateImagesVisibility();
}

void ZTMenuItemSprite::setDisabledImage(ZTNode* image) {
    if (image == _disabledImage) return;
    replaceImage(_disabledImage, image);
    updateImagesVisibility();
}

// Sets the picture for an item at rest. The selected image is hidden in all three branches; only
// selected() shows it.
void ZTMenuItemSprite::updateImagesVisibility() {
    auto show = [](ZTNode* node, bool visible) {
        if (node) node->setVisible(visible);
    };
    if (isEnabled()) {
        show(_normalImage, true);
        show(_selectedImage, false);
        show(_disabledImage, false);
    } else if (_disabledImage) {
        show(_normalImage, false);
        show(_selectedImage, false);
        show(_disabledImage, true);
    } else {
        show(_normalImage, true);
        show(_selectedImage, false);
    }
}

void ZTMenuItemSprite::selected() {
    ZTMenuItem::selected();
    if (_normalImage) {
        // Without a selected image the normal one stays visible, and the zoom, if switched on, is
        // the only sign of the press.
        if (_selectedImage) {
            _normalImage->setVisible(false);
            _selectedImage->setVisible(true);
        } else {
            _normalImage->setVisible(true);
        }
        if (_disabledImage) _disabledImage->setVisible(false);
    }
    if (isEnabled() && useScale_) startZoom(_originalScale, 0.8f, 0.1f);
}

void ZTMenuItemSprite::unselected() {
    ZTMenuItem::unselected();
    if (_normalImage) {
        _normalImage->setVisible(true);
        if (_selectedImage) _selectedImage->setVisible(false);
        if (_disabledImage) _disabledImage->setVisible(false);
    }
    if (isEnabled() && useScale_) {
        // Ends a shrink still running, which would otherwise write the scale at the same time as
        // the bounce.
        stopActionByTag(kZTZoomActionTag);
        // The two steps run one after the other and aim at absolute scales: with an original scale
        // of 0.5 the item goes to 0.6 and then back to 0.5, 0.13 s in all.
        ZTAction* bounce = ZTSequence::actionOne(ZTScaleTo::actionWithDuration(0.08f, _originalScale * 1.2f),
                                                 ZTScaleTo::actionWithDuration(0.05f, _originalScale));
        // The tag sits on the whole sequence, so stopping by tag ends both steps together.
        bounce->setTag(kZTZoomActionTag);
        runAction(bounce);
    }
}

void ZTMenuItemSprite::activate() {
    if (!isEnabled()) return;
    // With useScale off, neither the scale nor the item's running actions are touched. With it on,
    // the actions stop before the scale is set, because a running one would overwrite it.
    if (useScale_) {
        stopAllActions();
        setScale(_originalScale);
    }
    ZTMenuItem::activate();
}

void ZTMenuItemSprite::setIsEnabled(bool enabled) {
    // Returning early on an unchanged state also keeps a pressed item's selected picture in place.
    if (enabled == isEnabled()) return;
    // The base stores the new state first, since updateImagesVisibility reads it back through
    // isEnabled().
    ZTMenuItem::setIsEnabled(enabled);
    updateImagesVisibility();
}

// ---- ZTMenuItemImage ----------------------------------------------------------------------

ZTMenuItemImage* ZTMenuItemImage::itemWithNormalImage(const std::string& normal, const std::string& selected) {
    return itemWithNormalImage(normal, selected, std::string(), ZTMenuItemBlock{});
}

ZTMenuItemImage* ZTMenuItemImage::itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                      ZTObject* target, const ZTMenuSelector& selector) {
    return itemWithNormalImage(normal, selected, std::string(), ztMenuTargetBlock(target, selector));
}

ZTMenuItemImage* ZTMenuItemImage::itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled) {
    return itemWithNormalImage(normal, selected, disabled, ZTMenuItemBlock{});
}

ZTMenuItemImage* ZTMenuItemImage::itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled, ZTObject* target,
                                                      const ZTMenuSelector& selector) {
    return itemWithNormalImage(normal, selected, disabled, ztMenuTargetBlock(target, selector));
}

ZTMenuItemImage* ZTMenuItemImage::itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                      ZTMenuItemBlock block) {
    return itemWithNormalImage(normal, selected, std::string(), std::move(block));
}

ZTMenuItemImage* ZTMenuItemImage::itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled, ZTMenuItemBlock block) {
    return ztCreate<ZTMenuItemImage>(ZT_INIT(initWithNormalImage, normal, selected, disabled, std::move(block)));
}

// Only the normal image is required, and it is loaded first so that a failure stops before the
// others are read. An empty name, or a null result for one of the other two, simply leaves that
// image out.
bool ZTMenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, ZTMenuItemBlock block) {
    ZTSprite* normalSprite = ZTSprite::spriteWithFile(normal);
    if (!normalSprite) return false;
    ZTSprite* selectedSprite = selected.empty() ? nullptr : ZTSprite::spriteWithFile(selected);
    ZTSprite* disabledSprite = disabled.empty() ? nullptr : ZTSprite::spriteWithFile(disabled);
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, std::move(block));
}

// Makes a new sprite on each call, so the equality test in setNormalImage does not catch a
// repeated frame: the child is replaced and the item takes the new sprite's size.
void ZTMenuItemImage::setNormalSpriteFrame(ZTSpriteFrame* frame) {
    setNormalImage(ZTSprite::spriteWithSpriteFrame(frame));
}

void ZTMenuItemImage::setSelectedSpriteFrame(ZTSpriteFrame* frame) {
    setSelectedImage(ZTSprite::spriteWithSpriteFrame(frame));
}

void ZTMenuItemImage::setDisabledSpriteFrame(ZTSpriteFrame* frame) {
    setDisabledImage(ZTSprite::spriteWithSpriteFrame(frame));
}
