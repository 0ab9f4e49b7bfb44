/*
 * Turns single-finger touches into taps and keeps a cell's registration with the touch dispatcher
 * in step with its time on the stage. ztTouchBegan claims a finger and notes its id and place, the
 * later callbacks act on that id alone, and endPress calls the tap and release hooks. pressed_,
 * moved_ and registered_ carry the state; leaving the stage or switching touches off resets them.
 */
#include "game/foundation/ui/TapCell.h"

#include <cmath>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/core/touch/ZTTouchDispatcher.h"

namespace ui {

bool touchInBox(ZTNode* node, ZTTouch* touch, bool edgesIncluded) {
    const CGPoint p = node->convertTouchToNodeSpace(touch);
    const CGSize size = node->contentSize();
    if (edgesIncluded) return p.x >= 0 && p.x <= size.width && p.y >= 0 && p.y <= size.height;
    return p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height;
}

}  // namespace ui

namespace {

ZTTouchDispatcher* dispatcher() { return ZTDirector::sharedDirector()->touchDispatcher(); }

}  // namespace

bool TapCell::init() {
    if (!ZTNode::init()) return false;
    touchPriority_ = 0;
    moveTolerance_ = 0;
    touchEnabled_ = true;
    return true;
}

void TapCell::setTouchPriority(int priority) {
    if (priority == touchPriority_) return;
    touchPriority_ = priority;
    // An unregistered cell needs no call: it registers with the stored priority later.
    if (registered_) dispatcher()->setPriority(priority, this);
}

void TapCell::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    // Switching off in the middle of a press drops it without calling cellReleased or
    // cellCancelled.
    if (!enabled && registered_) {
        dispatcher()->removeDelegate(this);
        registered_ = false;
        pressed_ = moved_ = false;
    } else if (enabled && isRunning() && !registered_) {
        dispatcher()->addTargetedDelegate(this, touchPriority_, false);
        registered_ = true;
    }
}

void TapCell::onEnter() {
    if (touchEnabled_ && !registered_) {
        dispatcher()->addTargetedDelegate(this, touchPriority_, false);
        registered_ = true;
    }
    ZTNode::onEnter();
}

void TapCell::onExit() {
    if (registered_) {
        dispatcher()->removeDelegate(this);
        registered_ = false;
    }
    // A press cut short by leaving never ends: the next entry starts afresh.
    pressed_ = moved_ = false;
    ZTNode::onExit();
}

bool TapCell::shown() const {
    for (const ZTNode* node = this; node; node = node->parent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

bool TapCell::strayed(CGPoint to) const {
    if (moveTolerance_ <= 0) return to.x != start_.x || to.y != start_.y;
    // With a tolerance of 10, a finger 6 across and 8 up has strayed exactly 10 and counts as
    // moved.
    return std::hypot(to.x - start_.x, to.y - start_.y) >= moveTolerance_;
}

bool TapCell::cellHits(ZTTouch* touch) { return ui::touchInBox(this, touch, true); }

void TapCell::cellTapped() {
    if (tapBlock_) tapBlock_(this);
}

bool TapCell::ztTouchBegan(ZTTouch* touch, ZTEvent* /*event*/) {
    if (pressed_ || !shown() || !cellHits(touch)) return false;
    pressed_ = true;
    moved_ = false;
    touchId_ = touch->touchId();
    // Kept in view points rather than the cell's own, so a cell that scrolls along with the finger
    // still notices the movement.
    start_ = touch->locationInView();
    cellPressed();
    return true;
}

void TapCell::ztTouchMoved(ZTTouch* touch, ZTEvent* /*event*/) {
    if (!pressed_ || touch->touchId() != touchId_) return;
    // Without a tolerance every report of a movement counts, however small.
    if (moveTolerance_ <= 0 || strayed(touch->locationInView())) moved_ = true;
}

void TapCell::ztTouchEnded(ZTTouch* touch, ZTEvent* /*event*/) {
    if (!pressed_ || touch->touchId() != touchId_) return;
    // Where the finger lifts counts as its last movement.
    if (strayed(touch->locationInView())) moved_ = true;
    // The cell may have been hidden or taken off the stage since the press began, so both are
    // checked again.
    endPress(!moved_ && isRunning() && shown());
}

void TapCell::ztTouchCancelled(ZTTouch* touch, ZTEvent* /*event*/) {
    if (!pressed_ || touch->touchId() != touchId_) return;
    pressed_ = moved_ = false;
    cellCancelled();
}

void TapCell::endPress(bool tap) {
    // Cleared before the hooks run, so isPressed is already false in cellTapped and cellReleased.
    pressed_ = moved_ = false;
    if (tap) cellTapped();
    cellReleased();
}
