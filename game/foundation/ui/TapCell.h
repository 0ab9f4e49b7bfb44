#pragma once
// TapCell: the base of every tappable cell — card views, list rows, grid
// cells. A cell takes touches one by one from the moment it enters the stage
// until it leaves it (onEnter / onExit), at its touch priority, and never
// swallows them: the layers and lists behind it see every touch too, so a
// scroll view still drags under its rows.
//
// Tap or move: a touch that begins on the cell (cellHits) while the cell and
// every ancestor are visible presses it (cellPressed). By default any
// movement of the pressing finger, however small, makes the touch a move, for
// good; a finger that lifts somewhere else than where it landed has moved too.
// A cell that may let the finger stray a little says how far
// (setMoveTolerance): then only a finger that strays that far or farther
// moves. A press that ends without having become a move, with the cell still
// on the stage and shown, is a tap (cellTapped). A press whose finger lifts
// ends with cellReleased, after the tap if there was one. A cancelled touch
// is no tap and ends with cellCancelled, which releases by default; a cell
// that tells nobody of a cancelled touch overrides it. One finger at a time: while one
// presses the cell, another is not claimed.
//
// Lifetime: the touch dispatcher keeps a registered cell alive, and keeps a
// cell whose registration is removed during a dispatch alive until that
// dispatch ends. So cellTapped may take the cell (or its whole screen) off the
// stage and the cell still returns safely; no cell retains itself.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/touch/ZTTouchDelegateProtocol.h"

namespace ui {

// Whether the touch lies in the node's own untransformed box (its content
// size, origin at its lower-left corner); edges included or not.
bool touchInBox(ZTNode* node, ZTTouch* touch, bool edgesIncluded);

}  // namespace ui

class TapCell : public ZTNode, public ZTTouchOneByOneDelegate {
    ZT_CLASS(TapCell)

public:
    using TapBlock = std::function<void(TapCell* cell)>;

    // Priority 0, touches on, no move tolerance, no tap block.
    bool init() override;

    // The touch priority (smaller first); a registered cell moves at once.
    int touchPriority() const { return touchPriority_; }
    void setTouchPriority(int priority);
    // Off: the cell leaves the dispatcher now and stays out, also across later
    // entries, until it is turned on again.
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool enabled);
    // How far, in points, the pressing finger may stray from where it landed
    // and still tap; 0 (the default): not at all, any movement is a move.
    float moveTolerance() const { return moveTolerance_; }
    void setMoveTolerance(float points) { moveTolerance_ = points > 0 ? points : 0; }
    // What the default cellTapped calls.
    void setTapBlock(TapBlock block) { tapBlock_ = std::move(block); }

    // A touch presses the cell and has not become a move.
    bool isPressed() const { return pressed_ && !moved_; }

    void onEnter() override;
    void onExit() override;
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchMoved(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchCancelled(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~TapCell() override = default;

    // Whether a touch that begins here lands on the cell: by default its own
    // content box, edges included.
    virtual bool cellHits(ZTTouch* touch);
    // A tap: calls the tap block, if any.
    virtual void cellTapped();
    // A touch was claimed; the press ended (tap or not).
    virtual void cellPressed() {}
    virtual void cellReleased() {}
    // The pressing touch was cancelled (never a tap): by default cellReleased.
    virtual void cellCancelled() { cellReleased(); }

private:
    void endPress(bool tap);
    bool shown() const;
    // Whether the finger, now at `to`, has left its place for good.
    bool strayed(CGPoint to) const;

    int touchPriority_ = 0;
    float moveTolerance_ = 0;
    bool touchEnabled_ = true;
    bool registered_ = false;
    bool pressed_ = false;
    bool moved_ = false;
    std::uint64_t touchId_ = 0;
    CGPoint start_{0, 0};  // where the pressing finger landed, in view points
    TapBlock tapBlock_;
};
