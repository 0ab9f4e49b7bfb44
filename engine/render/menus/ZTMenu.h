#pragma once
// ZTMenu: the container of buttons. A window-sized layer whose children are
// menu items (ZTMenuItem*.h). It takes touches one by one at priority -128,
// swallowing: a touch that lands on an enabled, visible item is claimed, the
// item stays selected while the finger is on it (sliding to another item
// selects that one) and is activated when the finger lifts on it.
//
// The menu's origin is the centre of the visible window (below the status
// bar), so item positions are relative to that centre.
//
// The tutorial's assigned touch: while the director holds an assigned point,
// the hit test uses that point instead of the finger's; the first item it hits
// clears the director's flag.
//
// The selected item is a weak handle: an item that went away during a touch
// is never called.
//
// Main thread only.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTArray;
class ZTMenuItem;

// The states of a menu.
inline constexpr std::int32_t kZTMenuStateWaiting = 0;
inline constexpr std::int32_t kZTMenuStateTrackingTouch = 1;
// The priority the menus register with.
inline constexpr std::int32_t kZTMenuHandlerPriority = -128;

class ZTMenu : public ZTLayerRGBA {
    ZT_CLASS(ZTMenu)

public:
    // Autoreleased; null entries are skipped.
    static ZTMenu* menuWithItems(std::initializer_list<ZTMenuItem*> items);
    static ZTMenu* menuWithArray(const ZTArray* items);

    // An empty menu.
    bool init() override;
    // Touch one by one at -128, swallowing; window-sized at the centre of the
    // visible window; the items as children with z 0, 1, 2...; cascading on.
    virtual bool initWithArray(const ZTArray* items);

    // Changes the registration's priority only (touchPriority stays).
    void setHandlerPriority(std::int32_t priority);

    // The first visible, enabled child in children order (z order, then
    // arrival: the children are sorted first, as a visit sorts them) whose
    // active area holds the touch (or the assigned point); null when none.
    ZTMenuItem* itemForTouch(ZTTouch* touch);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchMoved(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchCancelled(ZTTouch* touch, ZTEvent* event) override;

    // Unselects a tracked item and waits again; then the layer's exit.
    void onExit() override;

    // Stack (line up) the children around the origin, padding 5 by default.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // Rows of the given numbers of items across the window / columns of the
    // given numbers of items. Counts must add up to the number of children and
    // be above 0: otherwise nothing moves.
    void alignItemsInColumnsWithArray(const std::vector<std::uint32_t>& itemsPerRow);
    void alignItemsInColumns(std::initializer_list<std::uint32_t> itemsPerRow) {
        alignItemsInColumnsWithArray(itemsPerRow);
    }
    void alignItemsInRowsWithArray(const std::vector<std::uint32_t>& itemsPerColumn);
    void alignItemsInRows(std::initializer_list<std::uint32_t> itemsPerColumn) {
        alignItemsInRowsWithArray(itemsPerColumn);
    }

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    std::int32_t state() const { return _state; }
    ZTMenuItem* selectedItem() const;

protected:
    ~ZTMenu() override = default;

private:
    // Whether the counts fit the children.
    bool countsFit(const std::vector<std::uint32_t>& counts) const;

    std::int32_t _state = kZTMenuStateWaiting;
    ZTWeak<ZTMenuItem> _selectedItem;
    bool _enabled = true;
};
