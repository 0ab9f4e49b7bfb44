/*
 * Runs a menu item that holds several sub-items and shows one at a time, moving to the next on
 * each activation. The sub-items stay in an array while only the current one is a child;
 * setSelectedIndex swaps the child and takes over its size. Presses are passed to the current
 * sub-item, and changes of the enabled state to the whole array.
 */
#include "engine/render/menus/ZTMenuItemToggle.h"

#include "engine/core/base/ZTException.h"

ZTMenuItemToggle* ZTMenuItemToggle::itemWithTarget(ZTObject* target, const ZTMenuSelector& selector,
                                                   std::initializer_list<ZTMenuItem*> items) {
    ZTArray* array = ZTArray::array();
    // Null entries are dropped; if nothing is left, initWithItems returns false.
    for (ZTMenuItem* item : items) {
        if (item) array->addObject(item);
    }
    return itemWithItems(array, ztMenuTargetBlock(target, selector));
}

ZTMenuItemToggle* ZTMenuItemToggle::itemWithItems(const ZTArray* items) { return itemWithItems(items, {}); }

ZTMenuItemToggle* ZTMenuItemToggle::itemWithItems(const ZTArray* items, ZTMenuItemBlock block) {
    return ztCreate<ZTMenuItemToggle>(ZT_INIT(initWithItems, items, std::move(block)));
}

bool ZTMenuItemToggle::initWithItems(const ZTArray* items, ZTMenuItemBlock block) {
    // Nothing to show without a sub-item.
    if (!items || items->count() == 0) return false;
    // The static_casts in the other methods rely on this check of each element.
    for (std::uint32_t i = 0; i < items->count(); ++i) {
        if (!dynamic_cast<ZTMenuItem*>(items->objectAtIndex(i)))
            throw ZTException(ZTInvalidArgumentException,
                              "ZTMenuItemToggle: sub-item " + std::to_string(i) + " is not a menu item");
    }
    if (!ZTMenuItem::initWithBlock(std::move(block))) return false;
    _subItems = ZTArray::arrayWithArray(items);
    _currentItem = nullptr;
    // An index no array position matches, so that setSelectedIndex(0) is not skipped as unchanged.
    _selectedIndex = 0xFFFFFFFFu;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void ZTMenuItemToggle::setSelectedIndex(std::uint32_t index) {
    if (index == _selectedIndex || !_subItems || index >= _subItems->count()) return;
    _selectedIndex = index;
    // No cleanup, because the sub-item stays in the array and may be shown again.
    if (_currentItem) _currentItem->removeFromParentAndCleanup(false);
    auto* item = static_cast<ZTMenuItem*>(_subItems->objectAtIndex(index));
    addChild(item, 0);
    _currentItem = item;
    const CGSize size = item->contentSize();
    setContentSize(size);
    // Half the size is the middle: a 100 by 40 sub-item is placed at (50, 20).
    item->setPosition(CGPointMake(size.width / 2, size.height / 2));
}

ZTMenuItem* ZTMenuItemToggle::selectedItem() const {
    if (!_subItems || _selectedIndex >= _subItems->count()) return nullptr;
    return static_cast<ZTMenuItem*>(_subItems->objectAtIndex(_selectedIndex));
}

void ZTMenuItemToggle::selected() {
    ZTMenuItem::selected();
    if (ZTMenuItem* item = selectedItem()) item->selected();
}

// Goes to the sub-item current at this moment, so it must run before activate to reach the one
// that was pressed.
void ZTMenuItemToggle::unselected() {
    ZTMenuItem::unselected();
    if (ZTMenuItem* item = selectedItem()) item->unselected();
}

void ZTMenuItemToggle::activate() {
    // Advances before the base runs, so a callback reads the new index. With three sub-items the
    // index goes 0, 1, 2, 0; with one it stays 0.
    if (isEnabled() && _subItems && _subItems->count() > 0)
        setSelectedIndex((_selectedIndex + 1) % _subItems->count());
    ZTMenuItem::activate();
}

void ZTMenuItemToggle::setIsEnabled(bool enabled) {
    if (enabled == isEnabled()) return;
    ZTMenuItem::setIsEnabled(enabled);
    if (!_subItems) return;
    // Hidden sub-items are updated too, so the next one shown already has the right state.
    for (std::uint32_t i = 0; i < _subItems->count(); ++i)
        static_cast<ZTMenuItem*>(_subItems->objectAtIndex(i))->setIsEnabled(enabled);
}
