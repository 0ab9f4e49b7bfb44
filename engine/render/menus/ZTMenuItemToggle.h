#pragma once
// ZTMenuItemToggle: a menu item that cycles through sub-items. It shows the
// sub-item at the selected index as its child; a tap moves to the next one
// (wrapping round) before the action runs, so the action sees the new index.
// The toggle needs at least one sub-item: an empty list makes no toggle.
//
// Main thread only.

#include <cstdint>
#include <initializer_list>

#include "engine/core/base/Ref.h"
#include "engine/core/support/ZTArray.h"
#include "engine/render/menus/ZTMenuItem.h"

class ZTMenuItemToggle : public ZTMenuItem {
    ZT_CLASS(ZTMenuItemToggle)

public:
    // Autoreleased; null for an empty list.
    static ZTMenuItemToggle* itemWithTarget(ZTObject* target, const ZTMenuSelector& selector,
                                            std::initializer_list<ZTMenuItem*> items);
    static ZTMenuItemToggle* itemWithItems(const ZTArray* items);
    static ZTMenuItemToggle* itemWithItems(const ZTArray* items, ZTMenuItemBlock block);

    // Sub-items: a copy of the array (menu items only); index 0 shown.
    virtual bool initWithItems(const ZTArray* items, ZTMenuItemBlock block);

    // Shows the sub-item at `index` (when it differs), taking its size.
    void setSelectedIndex(std::uint32_t index);
    std::uint32_t selectedIndex() const { return _selectedIndex; }
    ZTMenuItem* selectedItem() const;
    // The sub-item shown; a child of the toggle.
    ZTMenuItem* currentItem() const { return _currentItem; }
    ZTArray* subItems() const { return _subItems.get(); }
    void setSubItems(ZTArray* items) { _subItems = items; }

    void selected() override;
    void unselected() override;
    void activate() override;
    void setIsEnabled(bool enabled) override;

protected:
    ~ZTMenuItemToggle() override = default;

private:
    std::uint32_t _selectedIndex = 0xFFFFFFFFu;
    Ref<ZTArray> _subItems;
    ZTMenuItem* _currentItem = nullptr;  // held by _subItems
};
