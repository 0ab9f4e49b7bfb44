/*
 * Builds a window-sized container of buttons, turns one touch at a time into select, unselect and
 * activate calls on its children, and lays those children out. The creation paths meet in
 * initWithArray, which sets the state the touch handlers rely on. ztTouchBegan moves that state
 * from waiting to tracking, and the end, a cancel or onExit moves it back; in between,
 * itemForTouch decides what the weak _selectedItem refers to. The align methods place children
 * once, when called, so a child added or resized later needs another call.
 */
#include "engine/render/menus/ZTMenu.h"

#include <algorithm>
#include <numeric>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/support/ZTArray.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "platform/device/StatusBar.h"

namespace {

// The children of a menu that are menu items, in children order.
std::vector<ZTMenuItem*> menuItems(const ZTNode* menu) {
    std::vector<ZTMenuItem*> items;
    if (const ZTArray* children = menu->children()) {
        for (std::uint32_t i = 0; i < children->count(); ++i) {
            if (auto* item = dynamic_cast<ZTMenuItem*>(children->objectAtIndex(i))) items.push_back(item);
        }
    }
    return items;
}

// Unlike menuItems this takes every child, so in the align methods a child that is not a menu item
// also fills a slot and counts toward the totals.
std::vector<ZTNode*> childNodes(const ZTNode* menu) {
    std::vector<ZTNode*> nodes;
    if (const ZTArray* children = menu->children()) {
        for (std::uint32_t i = 0; i < children->count(); ++i)
            nodes.push_back(static_cast<ZTNode*>(children->objectAtIndex(i)));
    }
    return nodes;
}

// The platform's rectangle test: left and bottom edges inside, right and top outside.
bool rectContains(CGRect r, CGPoint p) {
    // With the far edges left out, two areas that meet at x = 100 never both hold a touch there:
    // it belongs to the one on the right.
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

}  // namespace

ZTMenu* ZTMenu::menuWithItems(std::initializer_list<ZTMenuItem*> items) {
    ZTArray* array = ZTArray::array();
    for (ZTMenuItem* item : items) {
        if (item) array->addObject(item);
    }
    return menuWithArray(array);
}

ZTMenu* ZTMenu::menuWithArray(const ZTArray* items) { return ztCreate<ZTMenu>(ZT_INIT(initWithArray, items)); }

bool ZTMenu::init() { return initWithArray(nullptr); }

bool ZTMenu::initWithArray(const ZTArray* items) {
    if (!ZTLayerRGBA::init()) return false;
    touchPriority_ = kZTMenuHandlerPriority;
    touchMode_ = kZTTouchesOneByOne;
    touchEnabled_ = true;
    _enabled = true;

    const CGSize win = ZTDirector::sharedDirector()->winSize();
    // Ignoring the anchor puts the layer's origin, not its middle, at the position, so a child at
    // (0, 0) sits in the visible centre. A 320 x 480 window with a status bar of 20 gives (160,
    // 230).
    setIgnoreAnchorPointForPosition(true);
    setAnchorPointKeepingSize(CGPointMake(0.5f, 0.5f));
    setContentSize(win);
    setPosition(CGPointMake(win.width / 2, (win.height - platform::statusBarHeight()) / 2));

    if (items) {
        for (std::uint32_t i = 0; i < items->count(); ++i) {
            auto* item = dynamic_cast<ZTMenuItem*>(items->objectAtIndex(i));
            if (item) addChild(item, static_cast<std::int32_t>(i));
        }
    }
    _selectedItem = nullptr;
    _state = kZTMenuStateWaiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

ZTMenuItem* ZTMenu::selectedItem() const { return _selectedItem.get(); }

void ZTMenu::setHandlerPriority(std::int32_t priority) {
    if (ZTTouchDispatcher* dispatcher = ZTDirector::sharedDirector()->touchDispatcher())
        dispatcher->setPriority(priority, this);
}

void ZTMenu::onExit() {
    // Leaving during a touch counts as a cancel: the item is unselected but not activated. Without
    // the return to waiting, ztTouchBegan would refuse touches once the menu is shown again.
    if (_state == kZTMenuStateTrackingTouch) {
        if (Ref<ZTMenuItem> item = _selectedItem.lock()) item->unselected();
        _state = kZTMenuStateWaiting;
        _selectedItem = nullptr;
    }
    ZTLayerRGBA::onExit();
}

ZTMenuItem* ZTMenu::itemForTouch(ZTTouch* touch) {
    ZTDirector* director = ZTDirector::sharedDirector();
    const CGPoint location = director->convertToGL(touch->locationInView());
    // In children order as the next visit sorts it: a touch right after items
    // were added or reordered, before a frame drew them, tests them in that order too.
    sortAllChildren();
    for (ZTMenuItem* item : menuItems(this)) {
        if (!item->isVisible() || !item->isEnabled()) continue;
        const bool assigned = director->assignedTouch();
        const CGPoint local = item->convertToNodeSpace(assigned ? director->assignedPoint() : location);
        if (rectContains(item->activeArea(), local)) {
            // Cleared only on a hit, so an assigned point that falls on no item is left in force
            // for the next test.
            if (assigned) director->setAssignedTouch(false);
            return item;
        }
    }
    return nullptr;
}

bool ZTMenu::ztTouchBegan(ZTTouch* touch, ZTEvent* /*event*/) {
    // The state check refuses a second finger while a first is tracked, so _selectedItem belongs
    // to one touch.
    if (_state != kZTMenuStateWaiting || !isVisible() || !_enabled) return false;
    // A node's own visible flag says nothing of its parents, so a menu inside a hidden panel has
    // to look up the tree to refuse the touch.
    for (ZTNode* ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (!ancestor->isVisible()) return false;
    }
    ZTMenuItem* item = itemForTouch(touch);
    // Stored even when null: this drops the item left from the previous touch, which ztTouchEnded
    // and ztTouchCancelled do not reset.
    _selectedItem = item;
    if (!item) return false;
    item->selected();
    _state = kZTMenuStateTrackingTouch;
    return true;
}

void ZTMenu::ztTouchMoved(ZTTouch* touch, ZTEvent* /*event*/) {
    // Strong references keep both items alive through the virtual calls below. The old item is
    // unselected before the new one is selected, and a finger that slides off all items leaves the
    // selection null, so lifting it there activates nothing.
    Ref<ZTMenuItem> current(itemForTouch(touch));
    Ref<ZTMenuItem> previous = _selectedItem.lock();
    if (current.get() == previous.get()) return;
    if (previous) previous->unselected();
    _selectedItem = current.get();
    if (current) current->selected();
}

void ZTMenu::ztTouchEnded(ZTTouch* /*touch*/, ZTEvent* /*event*/) {
    if (Ref<ZTMenuItem> item = _selectedItem.lock()) {
        // Unselected first, so the item is already out of its selected state when its action runs.
        // The menu returns to waiting only after activate, so a touch that begins during the
        // action is refused.
        item->unselected();
        item->activate();
    }
    _state = kZTMenuStateWaiting;
}

void ZTMenu::ztTouchCancelled(ZTTouch* /*touch*/, ZTEvent* /*event*/) {
    if (Ref<ZTMenuItem> item = _selectedItem.lock()) item->unselected();
    _state = kZTMenuStateWaiting;
}

void ZTMenu::alignItemsVertically() { alignItemsVerticallyWithPadding(5.0f); }

void ZTMenu::alignItemsVerticallyWithPadding(float padding) {
    const std::vector<ZTNode*> children = childNodes(this);
    // Starting at minus one padding cancels the extra one the loop adds, as n children have n - 1
    // gaps. Heights 40, 40 and 20 with padding 5 give 110: y starts at 55 and the children land at
    // 35, -10 and -45, the first on top.
    float height = -padding;
    for (ZTNode* child : children) height += child->contentSize().height * child->scaleY() + padding;
    float y = height * 0.5f;
    for (ZTNode* child : children) {
        const float h = child->contentSize().height * child->scaleY();
        child->setPosition(CGPointMake(0, y - h * 0.5f));
        y -= h + padding;
    }
}

void ZTMenu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5.0f); }

void ZTMenu::alignItemsHorizontallyWithPadding(float padding) {
    const std::vector<ZTNode*> children = childNodes(this);
    float width = -padding;
    for (ZTNode* child : children) width += child->contentSize().width * child->scaleX() + padding;
    float x = width * -0.5f;
    for (ZTNode* child : children) {
        const float w = child->contentSize().width * child->scaleX();
        child->setPosition(CGPointMake(x + w * 0.5f, 0));
        x += w + padding;
    }
}

bool ZTMenu::countsFit(const std::vector<std::uint32_t>& counts) const {
    // A count of 0 would still take a child, because the loops compare after placing one: {0, 2}
    // would put one child in each row.
    if (std::find(counts.begin(), counts.end(), 0u) != counts.end()) return false;
    const std::uint64_t total = std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
    return total == childNodes(this).size();
}

void ZTMenu::alignItemsInColumnsWithArray(const std::vector<std::uint32_t>& itemsPerRow) {
    // Counts that do not fit the children would read past the rows: nothing moves.
    if (!countsFit(itemsPerRow)) return;
    const std::vector<ZTNode*> children = childNodes(this);
    const CGSize win = ZTDirector::sharedDirector()->winSize();

    int height = -5;
    std::size_t row = 0;
    std::uint32_t rowHeight = 0, columnsOccupied = 0;
    for (ZTNode* child : children) {
        rowHeight = std::max(rowHeight, static_cast<std::uint32_t>(child->contentSize().height));
        ++columnsOccupied;
        if (columnsOccupied >= itemsPerRow[row]) {
            height += static_cast<int>(rowHeight) + 5;
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    }

    // Whole-number halving: rows {2, 1} of children 30 high give 65, so y starts at 32. In a
    // window 320 wide the first row lands at x of about -53 and 53 with y 17, the second at (0,
    // -18).
    float y = static_cast<float>(height / 2);
    row = 0;
    rowHeight = 0;
    columnsOccupied = 0;
    std::uint32_t rowColumns = 0;
    float w = 0, x = 0;
    for (ZTNode* child : children) {
        // Zero marks the start of a row, which works because countsFit refuses counts of 0. A row
        // of n children cuts the window into n + 1 equal steps.
        if (rowColumns == 0) {
            rowColumns = itemsPerRow[row];
            w = win.width / static_cast<float>(1 + rowColumns);
            x = w;
        }
        const float h = child->contentSize().height;
        rowHeight = std::max(rowHeight, static_cast<std::uint32_t>(h));
        child->setPosition(CGPointMake(x - win.width / 2, y - h / 2));
        x += w;
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns) {
            y -= static_cast<float>(rowHeight + 5);
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

void ZTMenu::alignItemsInRowsWithArray(const std::vector<std::uint32_t>& itemsPerColumn) {
    if (!countsFit(itemsPerColumn)) return;
    const std::vector<ZTNode*> children = childNodes(this);
    const CGSize win = ZTDirector::sharedDirector()->winSize();

    // Gathered in a pass of their own, since placing even the first child of a column needs that
    // column's widest child and full height.
    std::vector<std::uint32_t> columnWidths;
    std::vector<int> columnHeights;
    int width = -10, columnHeight = -5;
    std::size_t column = 0;
    std::uint32_t columnWidth = 0, rowsOccupied = 0;
    for (ZTNode* child : children) {
        const CGSize size = child->contentSize();
        columnWidth = std::max(columnWidth, static_cast<std::uint32_t>(size.width));
        columnHeight = static_cast<int>(static_cast<float>(columnHeight) + size.height + 5);
        ++rowsOccupied;
        if (rowsOccupied >= itemsPerColumn[column]) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += static_cast<int>(columnWidth) + 10;
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }

    float x = static_cast<float>(-width / 2);
    float y = 0;
    column = 0;
    columnWidth = 0;
    rowsOccupied = 0;
    std::uint32_t columnRows = 0;
    for (ZTNode* child : children) {
        if (columnRows == 0) {
            columnRows = itemsPerColumn[column];
            // Half the window's height is added here and taken off again in setPosition, so the
            // window does not affect the vertical place.
            y = (static_cast<float>(columnHeights[column]) + win.height) * 0.5f;
        }
        const CGSize size = child->contentSize();
        columnWidth = std::max(columnWidth, static_cast<std::uint32_t>(size.width));
        child->setPosition(
            CGPointMake(x + static_cast<float>(columnWidths[column] / 2), y - win.height * 0.5f));
        y -= size.height + 10;
        ++rowsOccupied;
        if (rowsOccupied >= columnRows) {
            x += static_cast<float>(columnWidth + 5);
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}
