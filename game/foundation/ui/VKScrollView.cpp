/*
 * Scrolls a container node inside a fixed window and can clip the drawing to it. A touch begins a
 * drag, its first movement fixes the axis, later ones move the container, and lifting the finger
 * schedules a glide that ends by bringing the container back within its limits. The offset is the
 * container's position, and setContentOffset reports it to the delegate. The limits depend on view
 * size, content size and zoom, so a change to one of these has to be followed by updateInset.
 */
#include "game/foundation/ui/VKScrollView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/core/math/ZTPointMath.h"

namespace {

constexpr float kBounceMargin = 0.3f;  // of the view size, past each edge while dragging
constexpr float kInertiaFactor = 0.9f;
constexpr float kInertiaStop = 8.0f;  // points a frame
constexpr float kRelocateDuration = 0.08f;

}  // namespace

VKScrollView* VKScrollView::viewWithViewSize(CGSize size) { return viewWithViewSize(size, nullptr); }

VKScrollView* VKScrollView::viewWithViewSize(CGSize size, ZTNode* container) {
    return ztCreate<VKScrollView>(ZT_INIT(initWithViewSize, size, container));
}

bool VKScrollView::initWithViewSize(CGSize size) { return initWithViewSize(size, nullptr); }

bool VKScrollView::initWithViewSize(CGSize size, ZTNode* container) {
    if (!ZTLayer::init()) return false;
    scrollType_ = 1;
    container_ = container;
    viewSize_ = size;
    if (!container_) {
        Ref<ZTLayer> layer = ztMake<ZTLayer>();
        container_ = layer.get();
    }
    touches_.clear();
    delegate_.reset();
    bounces_ = true;
    clipsToBounds_ = true;
    container_->setContentSize(CGSizeZero);
    direction_ = kBoth;
    container_->setPosition(CGPointZero);
    touchLength_ = 0;
    addChild(container_.get());
    minScale_ = maxScale_ = 1.0f;
    // Registered one by one at its priority without swallowing.
    setTouchMode(kZTTouchesOneByOne);
    setTouchSwallow(false);
    ZTLayer::setTouchPriority(0);
    ZTLayer::setTouchEnabled(true);
    updateInset();
    return true;
}

// A view has to be built with a size, because methods such as pause use container_ without a null
// check.
bool VKScrollView::init() { return false; }

void VKScrollView::setTouchEnabled(bool enabled) {
    ZTLayer::setTouchEnabled(enabled);
    if (enabled) return;
    // With touches off, the ends of current touches may not arrive. A touchMoved_ left true would
    // make ztTouchBegan refuse each new finger.
    isDragging_ = false;
    touchMoved_ = false;
    touches_.clear();
}

void VKScrollView::pause(ZTObject* sender) {
    container_->pauseSchedulerAndActions();
    for (ZTNode* child : contentChildren()) {
        if (auto* pausable = dynamic_cast<VKPausable*>(child)) pausable->pause(sender);
    }
}

void VKScrollView::resume(ZTObject* sender) {
    for (ZTNode* child : contentChildren()) {
        if (auto* pausable = dynamic_cast<VKPausable*>(child)) pausable->resume(sender);
    }
    container_->resumeSchedulerAndActions();
}

// The copy holds a reference to each child, so a pause or resume handler may remove children
// without upsetting the loop.
std::vector<Ref<ZTNode>> VKScrollView::contentChildren() const {
    std::vector<Ref<ZTNode>> children;
    if (const ZTArray* list = container_->children()) {
        for (ZTNode* child : list->as<ZTNode>()) children.emplace_back(child);
    }
    return children;
}

void VKScrollView::addChild(ZTNode* child, std::int32_t z, std::int32_t tag) {
    // The container itself goes to the view; once it exists, other nodes go into it and so move
    // with the offset.
    if (child == container_.get() || !container_) {
        ZTLayer::addChild(child, z, tag);
    } else {
        container_->addChild(child, z, tag);
    }
}

void VKScrollView::setContentSize(CGSize size) {
    if (!container_) {
        ZTLayer::setContentSize(size);
        return;
    }
    container_->setContentSize(size);
    updateInset();
}

CGSize VKScrollView::contentSize() const { return container_ ? container_->contentSize() : ZTLayer::contentSize(); }

void VKScrollView::setViewSize(CGSize size) {
    if (size == viewSize_) return;
    viewSize_ = size;
    updateInset();
}

CGPoint VKScrollView::minContainerOffset() const {
    // For a view 400 high and content 1000 high at scale 1 the lowest y is -600, where the
    // content's top meets the view's. Shorter content gives a positive value.
    const CGSize content = contentSize();
    return CGPointMake(viewSize_.width - content.width * container_->scaleX(),
                       viewSize_.height - content.height * container_->scaleY());
}

void VKScrollView::updateInset() {
    if (!container_) return;
    const CGPoint max = maxContainerOffset();
    const CGPoint min = minContainerOffset();
    // A view 400 high allows 120 points past each edge, so a lowest offset of -600 becomes -720.
    maxInset_ = CGPointMake(max.x + viewSize_.width * kBounceMargin, max.y + viewSize_.height * kBounceMargin);
    minInset_ = CGPointMake(min.x - viewSize_.width * kBounceMargin, min.y - viewSize_.height * kBounceMargin);
}

CGPoint VKScrollView::clampPoint(CGPoint p, CGPoint low, CGPoint high) {
    // When low is above high, low wins: with low 300 and high 0 the result is 300, which keeps
    // short content at the top of the view.
    return CGPointMake(std::max(low.x, std::min(high.x, p.x)), std::max(low.y, std::min(high.y, p.y)));
}

VKScrollViewDelegate* VKScrollView::delegateNow(Ref<ZTObject>& holder) const {
    // The caller's holder keeps the delegate alive during the call, so the returned pointer must
    // not outlive it. The result is null when the delegate is gone or has another type.
    holder = delegate_.lock();
    return dynamic_cast<VKScrollViewDelegate*>(holder.get());
}

// ---- Offsets ----

void VKScrollView::setContentOffset(CGPoint offset) { setContentOffset(offset, false); }

void VKScrollView::setContentOffset(CGPoint offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kRelocateDuration);
        return;
    }
    // With bounces on, the offset is taken as given, so callers keep their own limits. The
    // animated path above is not clamped either way.
    if (!bounces_) offset = clampPoint(offset, minContainerOffset(), maxContainerOffset());
    container_->setPosition(offset);
    Ref<ZTObject> holder;
    if (VKScrollViewDelegate* d = delegateNow(holder)) d->scrollViewDidScroll(this);
}

void VKScrollView::setContentOffsetInDuration(CGPoint offset, float duration) {
    ZTWeak<VKScrollView> self(this);
    // The block holds the view weakly, since the view owns the container that runs it. The action
    // moves the container without passing through setContentOffset, so a scheduled selector
    // reports the offset meanwhile.
    container_->runAction(ZTSequence::actions({ZTMoveTo::actionWithDuration(duration, offset),
                                               ZTCallBlock::actionWithBlock([self] {
                                                   if (Ref<VKScrollView> view = self.lock()) {
                                                       view->stoppedAnimatedScroll();
                                                   }
                                               })}));
    schedule(ZT_SELECTOR(VKScrollView, performedAnimatedScroll));
}

void VKScrollView::performedAnimatedScroll(float) {
    if (isDragging_) {
        unschedule(ZT_SELECTOR(VKScrollView, performedAnimatedScroll));
        return;
    }
    Ref<ZTObject> holder;
    if (VKScrollViewDelegate* d = delegateNow(holder)) d->scrollViewDidScroll(this);
}

void VKScrollView::stoppedAnimatedScroll() { unschedule(ZT_SELECTOR(VKScrollView, performedAnimatedScroll)); }

CGPoint VKScrollView::contentOffset() const { return container_ ? container_->position() : CGPointZero; }

void VKScrollView::relocateContainer(bool animated) {
    const CGPoint old = container_->position();
    const CGPoint min = minContainerOffset();
    const CGPoint max = maxContainerOffset();
    CGPoint next = old;
    // Corrects only the axes direction_ allows: an offset of -650 with a lowest of -600 goes to
    // -600. An offset already within the limits starts nothing.
    if (direction_ == kHorizontal || direction_ == kBoth) next.x = std::max(min.x, std::min(max.x, next.x));
    if (direction_ == kVertical || direction_ == kBoth) next.y = std::max(min.y, std::min(max.y, next.y));
    if (next != old) setContentOffset(next, animated);
}

void VKScrollView::stopScrollAnimate() {
    // A stopped action does not reach its closing block, so its reports are unscheduled here too,
    // along with a glide.
    container_->stopAllActions();
    unscheduleAllSelectors();
}

// ---- Zoom (no gesture zooms; the limits are 1.0 unless a screen widens them) ----

float VKScrollView::zoomScale() const { return container_->scale(); }

void VKScrollView::setZoomScale(float scale) {
    if (container_->scale() == scale) return;
    const CGPoint centre = touchLength_ != 0
                               ? touchPoint_
                               : convertToWorldSpace(CGPointMake(viewSize_.width / 2, viewSize_.height / 2));
    // Notes which container point lies under the centre, so that the drift after scaling can be
    // undone. With the container at 0, a centre of 200 and a change from 1 to 2, that point lands
    // at 400 and the offset becomes -200.
    const CGPoint inContainer = container_->convertToNodeSpace(centre);
    container_->setScale(std::max(minScale_, std::min(maxScale_, scale)));
    const CGPoint moved = container_->convertToWorldSpace(inContainer);
    updateInset();
    Ref<ZTObject> holder;
    if (VKScrollViewDelegate* d = delegateNow(holder)) d->scrollViewDidZoom(this);
    setContentOffset(pointAdd(container_->position(), pointSub(centre, moved)));
}

void VKScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        setZoomScaleInDuration(scale, kRelocateDuration);
    } else {
        setZoomScale(scale);
    }
}

void VKScrollView::setZoomScaleInDuration(float scale, float duration) {
    if (duration <= 0) {
        setZoomScale(scale);
        return;
    }
    const float now = zoomScale();
    if (now != scale) runAction(ZTActionTween::actionWithDuration(duration, "zoomScale", now, scale));
}

void VKScrollView::setTweenValue(const std::string& key, float value) {
    if (key == "zoomScale") setZoomScale(value);
}

bool VKScrollView::isNodeVisible(ZTNode* node) const {
    const CGPoint offset = contentOffset();
    const float zoom = zoomScale();
    // This is the window in the container's coordinates: a view 400 high at offset -600 and zoom 2
    // shows y from 300 to 500. The node must be a direct child of the container for its bounding
    // box to be in the same space.
    const CGRect visible = CGRectMake(-offset.x / zoom, -offset.y / zoom, viewSize_.width / zoom,
                                      viewSize_.height / zoom);
    return CGRectIntersectsRect(visible, node->boundingBox());
}

bool VKScrollView::windowHolds(ZTTouch* touch) const {
    const CGPoint gl = ZTDirector::sharedDirector()->convertToGL(touch->locationInView());
    const CGPoint origin = parent() ? parent()->convertToWorldSpace(position()) : position();
    return gl.x > origin.x && gl.x < origin.x + viewSize_.width && gl.y > origin.y &&
           gl.y < origin.y + viewSize_.height;
}

// ---- Drawing ----

void VKScrollView::visit() {
    // The scissor surrounds the whole visit, so the container's children are clipped too, and it
    // is turned off afterwards so that later nodes draw unclipped.
    if (!isVisible()) return;
    beforeDraw();
    ZTLayer::visit();
    afterDraw();
}

void VKScrollView::beforeDraw() {
    if (!clipsToBounds_) return;
    // The view's own scale is not applied: its position and its view size.
    const CGPoint origin = parent() ? parent()->convertToWorldSpace(position()) : position();
    const float s = ZTDirector::sharedDirector()->contentScaleFactor();
    glEnable(GL_SCISSOR_TEST);
    // glScissor counts pixels: at a scale factor of 2, a view 320 by 400 at (0, 40) gives 0, 80,
    // 640, 800.
    glScissor(GLint(origin.x * s), GLint(origin.y * s), GLsizei(viewSize_.width * s), GLsizei(viewSize_.height * s));
}

void VKScrollView::afterDraw() {
    if (clipsToBounds_) glDisable(GL_SCISSOR_TEST);
}

// ---- Touches ----

bool VKScrollView::tracks(ZTTouch* touch) const {
    return std::any_of(touches_.begin(), touches_.end(), [touch](const Ref<ZTTouch>& t) { return t.get() == touch; });
}

void VKScrollView::dropTouch(ZTTouch* touch) {
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [touch](const Ref<ZTTouch>& t) { return t.get() == touch; }),
                   touches_.end());
}

bool VKScrollView::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // Once a drag has moved, further fingers are refused until the tracked ones are gone.
    if (!isVisible() || touches_.size() > 2 || touchMoved_) return false;
    const CGPoint p = convertTouchToNodeSpace(touch);
    if (p.x < 0 || p.y < 0 || p.x > viewSize_.width || p.y > viewSize_.height) return false;
    touchStart_ = p;
    if (!tracks(touch)) touches_.emplace_back(touch);
    if (touches_.size() == 1) {
        touchPoint_ = p;
        touchMoved_ = false;
        // Set at touch-down, before any movement: a running glide sees it at its next step and
        // stops.
        isDragging_ = true;
        scrollDistance_ = CGPointZero;
        touchLength_ = 0;
    } else if (touches_.size() == 2) {
        const CGPoint a = convertTouchToNodeSpace(touches_[0].get());
        const CGPoint b = convertTouchToNodeSpace(touches_[1].get());
        touchPoint_ = pointMidpoint(a, b);
        touchLength_ = pointDistance(container_->convertTouchToNodeSpace(touches_[0].get()),
                                     container_->convertTouchToNodeSpace(touches_[1].get()));
        // Two fingers do not drag, and when one lifts the other does not resume the drag.
        isDragging_ = false;
    }
    return true;
}

void VKScrollView::ztTouchMoved(ZTTouch* touch, ZTEvent*) {
    if (!isVisible() || !tracks(touch) || touches_.size() != 1 || !isDragging_) return;
    const CGPoint p = convertTouchToNodeSpace(touch);
    if (!touchMoved_) {
        // The angle from straight up, positive to the right.
        const double a = std::atan2(double(p.x - touchStart_.x), double(p.y - touchStart_.y)) * 57.29577951308232;
        switch (scrollType_) {
            case 2:
                // Angles within 30 degrees of level count as sideways: a movement of 10 across and
                // 2 up is about 79 degrees and horizontal, 5 across and 10 up about 27 and
                // vertical.
                direction_ = ((a >= -120 && a <= -60) || (a >= 60 && a <= 120)) ? kHorizontal : kVertical;
                break;
            case 3:
                direction_ = kHorizontal;
                break;
            case 4:
                direction_ = kVertical;
                break;
            default:
                direction_ = kBoth;
                break;
        }
        // This first movement shifts nothing, but touchPoint_ still holds the landing point, so
        // the next one covers the whole distance.
        touchMoved_ = true;
        return;
    }
    CGPoint d = pointSub(p, touchPoint_);
    touchPoint_ = p;
    if (direction_ == kHorizontal) d.y = 0;
    if (direction_ == kVertical) d.x = 0;
    const CGPoint moved = pointAdd(container_->position(), d);
    container_->setPosition(moved);
    // Inside the limits n equals moved, and scrollDistance_ is this step's movement, the speed the
    // glide starts with.
    const CGPoint n = clampPoint(moved, minInset_, maxInset_);
    scrollDistance_ = pointSub(d, pointSub(n, moved));
    setContentOffset(n);
}

void VKScrollView::ztTouchEnded(ZTTouch* touch, ZTEvent*) {
    if (!isVisible()) return;
    Ref<VKScrollView> keep(this);
    if (tracks(touch)) {
        if (touches_.size() == 1 && touchMoved_) schedule(ZT_SELECTOR(VKScrollView, deaccelerateScrolling));
        dropTouch(touch);
    }
    // Cleared before the delegate is called, so the view no longer counts as dragging in
    // scrollViewEndTouch.
    if (touches_.empty()) {
        isDragging_ = false;
        touchMoved_ = false;
    }
    Ref<ZTObject> holder;
    if (VKScrollViewDelegate* d = delegateNow(holder)) d->scrollViewEndTouch(this);
}

void VKScrollView::ztTouchCancelled(ZTTouch* touch, ZTEvent*) {
    if (!isVisible()) return;
    // A cancelled touch starts no glide and sends no scrollViewEndTouch.
    dropTouch(touch);
    if (touches_.empty()) {
        isDragging_ = false;
        touchMoved_ = false;
    }
}

void VKScrollView::deaccelerateScrolling(float) {
    if (isDragging_) {
        unschedule(ZT_SELECTOR(VKScrollView, deaccelerateScrolling));
        return;
    }
    const CGPoint p = pointAdd(container_->position(), scrollDistance_);
    container_->setPosition(p);
    const CGPoint low = bounces_ ? minInset_ : minContainerOffset();
    const CGPoint high = bounces_ ? maxInset_ : maxContainerOffset();
    const CGPoint n = clampPoint(p, low, high);
    // Inside the limits each step keeps nine tenths: from 20 points the distance falls to about
    // 7.7 after nine steps, which is slow enough to stop.
    scrollDistance_ = pointMult(pointSub(scrollDistance_, pointSub(n, p)), kInertiaFactor);
    setContentOffset(n);
    const bool slow = std::fabs(scrollDistance_.x) <= kInertiaStop && std::fabs(scrollDistance_.y) <= kInertiaStop;
    const bool atLimit = n.x == high.x || n.x == low.x || n.y == high.y || n.y == low.y;
    if (slow || atLimit) {
        unschedule(ZT_SELECTOR(VKScrollView, deaccelerateScrolling));
        // The glide may have ended in the margin: with a lowest offset of -600, this moves content
        // from -720 back to -600 in 0.08 seconds.
        relocateContainer(true);
    }
}
