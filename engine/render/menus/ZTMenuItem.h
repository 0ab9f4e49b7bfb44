#pragma once
// ZTMenuItem: a button of a ZTMenu. It holds the action (a block called with
// the item), the enabled and selected state and the touch area (activeArea,
// in the item's own coordinates, reset to the whole content size whenever
// that changes). The menu drives it: selected while a finger is on it,
// unselected when the finger leaves or lifts, activate after a completed tap.
// Subclasses add what the button shows (ZTMenuItemLabel.h,
// ZTMenuItemSprite.h, ZTMenuItemToggle.h).
//
// Targets are weak: the target/selector form keeps a weak handle on the
// target, so an item whose target is gone activates silently instead of
// calling freed memory. A block that must keep an object alive captures a Ref.
//
// cleanup (removal with cleanup) drops the action unless
// releaseBlockAtCleanup was turned off: such an item, added again, does
// nothing when activated.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "engine/core/base/ZTSelector.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTNode.h"

class ZTMenuItem;

// The action of an item, called with the item.
using ZTMenuItemBlock = std::function<void(ZTMenuItem* sender)>;
// A member of the target's class that takes the item.
using ZTMenuSelector = ZTSelector<void(ZTObject*)>;

// The tag of the zoom and press actions the items run on themselves.
inline constexpr std::int32_t kZTZoomActionTag = static_cast<std::int32_t>(0xc0c05002);

// A block that sends `selector` to `target` with the item while the target
// lives. Raises ZTInvalidArgumentException when the target is not of the
// selector's class.
ZTMenuItemBlock ztMenuTargetBlock(ZTObject* target, const ZTMenuSelector& selector);

class ZTMenuItem : public ZTNodeRGBA {
    ZT_CLASS(ZTMenuItem)

public:
    // Autoreleased.
    static ZTMenuItem* itemWithTarget(ZTObject* target, const ZTMenuSelector& selector);
    static ZTMenuItem* itemWithBlock(ZTMenuItemBlock block);

    ZTMenuItem();
    // No action.
    bool init() override;
    virtual bool initWithTarget(ZTObject* target, const ZTMenuSelector& selector);
    // Anchor (0.5, 0.5), enabled, not selected, the block kept.
    virtual bool initWithBlock(ZTMenuItemBlock block);

    void setBlock(ZTMenuItemBlock block) { _block = std::move(block); }
    void setTarget(ZTObject* target, const ZTMenuSelector& selector);

    virtual void selected();
    virtual void unselected();
    // Calls the action with the item when enabled and it has one.
    virtual void activate();

    bool isSelected() const { return _isSelected; }
    bool isEnabled() const { return _isEnabled; }
    virtual void setIsEnabled(bool enabled) { _isEnabled = enabled; }

    CGRect activeArea() const { return _activeArea; }
    void setActiveArea(CGRect area) { _activeArea = area; }
    bool releaseBlockAtCleanup() const { return _releaseBlockAtCleanup; }
    void setReleaseBlockAtCleanup(bool release) { _releaseBlockAtCleanup = release; }

    // The node's, then the active area becomes (0, 0, size).
    void setContentSize(CGSize size) override;
    // Drops the action when releaseBlockAtCleanup, then the node's cleanup.
    void cleanup() override;

protected:
    ~ZTMenuItem() override;

    // Stores the current scale as `originalScale` unless a zoom action runs
    // (then stops it and keeps the stored one), and runs a zoom to
    // originalScale × factor over `duration`.
    void startZoom(float& originalScale, float factor, float duration);

private:
    ZTMenuItemBlock _block;
    bool _isEnabled = true;
    bool _isSelected = false;
    bool _releaseBlockAtCleanup = true;
    CGRect _activeArea = CGRectZero;
};
