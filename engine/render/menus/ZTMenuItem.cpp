/*
 * Holds a button's action, its enabled and selected flags and its touch area, and runs the zoom
 * that subclasses use. A target with a selector is first wrapped into a block, so activate knows a
 * single kind of action, and an empty block stands for none.
 */
#include "engine/render/menus/ZTMenuItem.h"

#include "engine/core/actions/ZTActionShape.h"

ZTMenuItemBlock ztMenuTargetBlock(ZTObject* target, const ZTMenuSelector& selector) {
    if (!target || !selector) return {};
    // Checked when the target is set, so a mismatch raises here and not at the first tap.
    selector.checkTarget(target, "ZTMenuItem::setTarget");
    ZTWeak<ZTObject> weak(target);
    return [weak, selector](ZTMenuItem* sender) {
        // A target that is gone is never called.
        if (Ref<ZTObject> t = weak.lock()) selector(t.get(), sender);
    };
}

ZTMenuItem* ZTMenuItem::itemWithTarget(ZTObject* target, const ZTMenuSelector& selector) {
    return ztCreate<ZTMenuItem>(ZT_INIT(initWithTarget, target, selector));
}

ZTMenuItem* ZTMenuItem::itemWithBlock(ZTMenuItemBlock block) {
    return ztCreate<ZTMenuItem>(ZT_INIT(initWithBlock, std::move(block)));
}

ZTMenuItem::ZTMenuItem() = default;
ZTMenuItem::~ZTMenuItem() = default;

bool ZTMenuItem::init() { return initWithBlock({}); }

bool ZTMenuItem::initWithTarget(ZTObject* target, const ZTMenuSelector& selector) {
    return initWithBlock(ztMenuTargetBlock(target, selector));
}

bool ZTMenuItem::initWithBlock(ZTMenuItemBlock block) {
    if (!ZTNodeRGBA::init()) return false;
    setAnchorPoint(CGPointMake(0.5f, 0.5f));
    _block = std::move(block);
    _isEnabled = true;
    _isSelected = false;
    _releaseBlockAtCleanup = true;
    return true;
}

void ZTMenuItem::setTarget(ZTObject* target, const ZTMenuSelector& selector) {
    _block = ztMenuTargetBlock(target, selector);
}

void ZTMenuItem::selected() { _isSelected = true; }

void ZTMenuItem::unselected() { _isSelected = false; }

void ZTMenuItem::activate() {
    if (!_isEnabled || !_block) return;
    // The block may drop itself (setBlock) or the item: both live to the end of the call.
    Ref<ZTMenuItem> keep(this);
    // The copy is what runs, so state that a mutable block changes in itself is not carried back
    // to _block.
    ZTMenuItemBlock block = _block;
    block(this);
}

void ZTMenuItem::setContentSize(CGSize size) {
    ZTNodeRGBA::setContentSize(size);
    _activeArea = CGRectMake(0, 0, size.width, size.height);
}

void ZTMenuItem::cleanup() {
    if (_releaseBlockAtCleanup) _block = nullptr;
    ZTNodeRGBA::cleanup();
}

void ZTMenuItem::startZoom(float& originalScale, float factor, float duration) {
    // A running zoom means scale() is somewhere in between, so the stored value is kept. With an
    // original of 1 and factor 1.2, a restart at 1.1 still aims at 1.2; storing 1.1 would aim at
    // 1.32 and grow with quick taps. The caller must keep originalScale between calls.
    if (ZTAction* running = getActionByTag(kZTZoomActionTag)) {
        stopAction(running);
    } else {
        originalScale = scale();
    }
    ZTAction* zoom = ZTScaleTo::actionWithDuration(duration, originalScale * factor);
    zoom->setTag(kZTZoomActionTag);
    runAction(zoom);
}
