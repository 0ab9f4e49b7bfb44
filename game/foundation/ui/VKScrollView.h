#pragma once
// VKScrollView: the game's scroll area. A content node, the container, is
// dragged by one finger through a fixed view rectangle; the drag is locked to
// one axis by the scroll type (or by the angle of the first movement), the
// content may run past its edges by 0.3 of the view size (rubber band), it
// carries on after the finger lifts with a per-frame inertia (speed x0.9 a
// frame, ending at 8 points a frame or at a limit) and springs back inside its
// edges in 0.08 s. Drawing is clipped to the view rectangle with the scissor
// test. The delegate hears every change of the offset and every touch's end.
//
// The container's position is the content offset: (0, 0) shows the bottom of
// a vertical list, (0, view height - content height) its top.
//
// Zoom is set by code only (no gesture zooms); with the default limits of 1.0
// every scale is clamped to 1.0. An animated zoom is a tween of the view's
// "zoomScale" key. Pausing the view pauses the container and hands the pause
// on to every content node that is VKPausable.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionTween.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class VKScrollView;
class ZTTouch;

// What a scroll view tells its delegate; each operation may be left out.
class VKScrollViewDelegate {
public:
    virtual ~VKScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(VKScrollView* /*view*/) {}
    virtual void scrollViewDidZoom(VKScrollView* /*view*/) {}
    virtual void scrollViewEndTouch(VKScrollView* /*view*/) {}
};

// A content node that follows its scroll view's pause and resume.
class VKPausable {
public:
    virtual ~VKPausable() = default;
    virtual void pause(ZTObject* sender) = 0;
    virtual void resume(ZTObject* sender) = 0;
};

class VKScrollView : public ZTLayer, public VKPausable, public ZTTweenKeyValueTarget {
    ZT_CLASS(VKScrollView)

public:
    // Axes a drag moves.
    static constexpr int kHorizontal = 0;
    static constexpr int kVertical = 1;
    static constexpr int kBoth = 2;

    static VKScrollView* viewWithViewSize(CGSize size);
    static VKScrollView* viewWithViewSize(CGSize size, ZTNode* container);
    bool initWithViewSize(CGSize size);
    bool initWithViewSize(CGSize size, ZTNode* container);
    // A view is only made with a view size: answers false.
    bool init() override;

    // Stored only: it takes effect when the view next registers (when it
    // enters the stage with touch enabled).
    void setTouchPriority(std::int32_t priority) { touchPriority_ = priority; }
    // As the layer's; turning touch off also ends the drag: the dragging and
    // moved flags and the tracked touches are cleared, so a finger that is
    // down moves nothing more.
    void setTouchEnabled(bool enabled);
    void setIsTouchEnabled(bool enabled) { setTouchEnabled(enabled); }

    // Pauses the container's timers and actions, then passes the pause on to
    // every child of the container that is VKPausable; resume does it the
    // other way round (children first, then the container).
    void pause(ZTObject* sender) override;
    void resume(ZTObject* sender) override;

    // The container's content size (not the view's own); the insets follow.
    void setContentSize(CGSize size) override;
    CGSize contentSize() const override;
    void setViewSize(CGSize size);
    CGSize viewSize() const { return viewSize_; }

    void setContentOffset(CGPoint offset);
    void setContentOffset(CGPoint offset, bool animated);
    void setContentOffsetInDuration(CGPoint offset, float duration);
    CGPoint contentOffset() const;
    CGPoint maxContainerOffset() const { return CGPointZero; }
    CGPoint minContainerOffset() const;
    // Moves the container back inside its limits along the drag's axes.
    void relocateContainer(bool animated);
    // Stops the container's actions and the view's timers.
    void stopScrollAnimate();
    void resetTouches() { touches_.clear(); }

    // Scales the container about the middle of the view (or the two fingers'
    // midpoint), clamped into the zoom limits; no effect when unchanged.
    void setZoomScale(float scale);
    float zoomScale() const;
    // Animated: over 0.08 s.
    void setZoomScale(float scale, bool animated);
    // A tween of "zoomScale" over the duration; at once when it is not above 0.
    void setZoomScaleInDuration(float scale, float duration);
    bool hasTweenKey(const std::string& key) const override { return key == "zoomScale"; }
    void setTweenValue(const std::string& key, float value) override;
    float minZoomScale() const { return minScale_; }
    void setMinZoomScale(float scale) { minScale_ = scale; }
    float maxZoomScale() const { return maxScale_; }
    void setMaxZoomScale(float scale) { maxScale_ = scale; }

    // Whether the node's box (container coordinates) meets the visible part of the container.
    bool isNodeVisible(ZTNode* node) const;
    // Whether the touch lies strictly inside the view's window on the screen
    // (its position, placed by its parent, extended by the view size): a list
    // row takes no touch on a part of it that is scrolled out of sight.
    bool windowHolds(ZTTouch* touch) const;

    // Content goes into the container; the container itself into the view.
    void addChild(ZTNode* child, std::int32_t z, std::int32_t tag) override;
    using ZTNode::addChild;

    void visit() override;
    // Around the children: the scissor clip to the view rectangle, when on.
    virtual void beforeDraw();
    virtual void afterDraw();

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchMoved(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchCancelled(ZTTouch* touch, ZTEvent* event) override;

    // The timers.
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll();

    int direction() const { return direction_; }
    void setDirection(int direction) { direction_ = direction; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool isDragging() const { return isDragging_; }
    void setDragging(bool dragging) { isDragging_ = dragging; }
    // 1 both axes, 2 by the first movement's angle, 3 horizontal, 4 vertical.
    int scrollType() const { return scrollType_; }
    void setScrollType(int type) { scrollType_ = type; }
    void setDelegate(ZTObject* delegate) { delegate_ = delegate; }
    ZTObject* delegate() const { return delegate_.get(); }
    ZTNode* container() const { return container_.get(); }
    // Keeps the new node and releases the old one (the view's children are unchanged).
    void setContainer(ZTNode* container) { container_ = container; }
    // The last touch position in view coordinates.
    CGPoint touchPoint() const { return touchPoint_; }
    void setTouchPoint(CGPoint point) { touchPoint_ = point; }
    // The current touch has had its first movement.
    bool touchMoved() const { return touchMoved_; }
    void setTouchMoved(bool moved) { touchMoved_ = moved; }
    CGPoint scrollDistance() const { return scrollDistance_; }
    std::size_t trackedTouches() const { return touches_.size(); }

protected:
    ~VKScrollView() override = default;

private:
    void updateInset();
    // Each coordinate into [low, high], the lower limit applied last.
    static CGPoint clampPoint(CGPoint p, CGPoint low, CGPoint high);
    VKScrollViewDelegate* delegateNow(Ref<ZTObject>& holder) const;
    bool tracks(ZTTouch* touch) const;
    // The container's children, held for a walk that may change the list.
    std::vector<Ref<ZTNode>> contentChildren() const;
    void dropTouch(ZTTouch* touch);

    Ref<ZTNode> container_;
    bool touchMoved_ = false;
    CGPoint maxInset_{0, 0};
    CGPoint minInset_{0, 0};
    bool isDragging_ = false;
    bool bounces_ = true;
    bool clipsToBounds_ = true;
    CGPoint scrollDistance_{0, 0};
    CGPoint touchPoint_{0, 0};
    float touchLength_ = 0;
    std::vector<Ref<ZTTouch>> touches_;
    CGSize viewSize_{0, 0};
    int direction_ = kBoth;
    ZTWeak<ZTObject> delegate_;
    float minScale_ = 1.0f;
    float maxScale_ = 1.0f;
    CGPoint touchStart_{0, 0};  // where the current single touch began
    int scrollType_ = 1;
};
