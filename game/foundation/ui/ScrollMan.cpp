/*
 * Builds a list scroller from a VKScrollView, a track with a bar and two arrows, and hangs it on a
 * screen's layer. The view reports offsets to scrollViewDidScroll, which measures the sideways
 * drag, arms a page turn and moves the bar; when the finger lifts, scrollViewEndTouch carries out
 * the armed turn by asking the screen. A build has to come before the content size is set, since
 * the parts do not exist until then. While firstLoad_ is false, the next setContentOffset only
 * sets it.
 */
#include "game/foundation/ui/ScrollMan.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "engine/core/director/ZTDirector.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/ui/TQScrollBar.h"

namespace {

// A menu of one image button whose tap calls `turn` on the scroller, while it lives.
ZTMenu* arrowMenu(ScrollMan* scroller, const std::string& normal, const std::string& pressed,
                  void (ScrollMan::*turn)(ZTObject*)) {
    // The scroller holds this menu, so a strong reference in the block would keep both alive for
    // good. The lock keeps the scroller alive while the turn runs.
    ZTWeak<ScrollMan> weak(scroller);
    ZTMenuItemImage* item = ZTMenuItemImage::itemWithNormalImage(normal, pressed, [weak, turn](ZTMenuItem* sender) {
        if (Ref<ScrollMan> s = weak.lock()) (s.get()->*turn)(sender);
    });
    // An empty menu stands in when the item cannot be made, so initTemplate can place and hide the
    // result without a null check.
    if (!item) return ZTMenu::menuWithItems({});
    item->setUseScale(true);
    return ZTMenu::menuWithItems({item});
}

}  // namespace

ScrollMan* ScrollMan::sharedScrollMan() {
    // Made once, also on concurrent first calls; lives as long as the process.
    static ScrollMan* shared = ztMake<ScrollMan>().detach();
    return shared;
}

bool ScrollMan::init() {
    if (!ZTLayer::init()) return false;
    isLoaded_ = false;
    setTouchMode(kZTTouchesOneByOne);
    setTouchSwallow(false);
    setTouchPriority(0);
    setTouchEnabled(true);
    return true;
}

bool ScrollMan::initWithHeight(float height, ZTLayer* layer) {
    return initTemplate(layer, ZTDirector::sharedDirector()->winSize().width, height);
}

void ScrollMan::releaseFrom(ZTLayer* layer) {
    // Acts only while the layer is the current parent: a screen that leaves late must not take the
    // scroller from the screen that has since built it.
    if (layer && parent() == layer) removeFromParentAndCleanup(true);
}

bool ScrollMan::initWithWH(ZTLayer* layer, float width, float height) { return initTemplate(layer, width, height); }

bool ScrollMan::initTemplate(ZTLayer* layer, float width, float height) {
    Ref<ScrollMan> keep(this);
    if (isLoaded_) {
        removeAllChildrenWithCleanup(true);
        removeFromParentAndCleanup(true);
    }
    parentLayer_ = layer;
    // Also clears a swipe armed under the previous screen, so that it cannot turn a page of this
    // one.
    firstLoad_ = pageNext_ = pageUp_ = draggingScrollView_ = false;
    draggingOffsetX_ = draggingOffsetY_ = 0;

    // The track, cut to its width and the list height.
    scrollBarBackground_ = ZTSprite::spriteWithFile("ScrollBarBackground.png", CGRectMake(0, 0, kTrackWidth, height));
    if (scrollBarBackground_ && ZTDirector::sharedDirector()->isNotRetina()) scrollBarBackground_->setScale(2.0f);
    const CGSize track = scrollBarBackground_ ? scrollBarBackground_->contentSize() : CGSizeMake(kTrackWidth, height);

    Ref<TQScrollBar> bar = ztMake<TQScrollBar>();
    scrollBar_ = bar;
    scrollBar_->setHeight(track.height);

    scrollViewSize_ = CGSizeMake(width, track.height);
    scrollView_ = VKScrollView::viewWithViewSize(scrollViewSize_);
    scrollView_->setScrollType(2);
    scrollView_->setContentSize(scrollViewSize_);
    scrollView_->setPosition(CGPointZero);
    addChild(scrollView_.get());

    // The track along the right edge; a full-length bar in its middle.
    const CGPoint origin = scrollView_->position();
    const CGPoint middle = CGPointMake(origin.x + width - track.width / 2, origin.y + height / 2);
    if (scrollBarBackground_) {
        scrollBarBackground_->setPosition(middle);
        addChild(scrollBarBackground_.get());
    }
    scrollBar_->setPosition(middle);
    addChild(scrollBar_.get());

    scrollView_->setDirection(VKScrollView::kBoth);
    setContentSize(CGSizeMake(width, height));
    scrollView_->setBounces(true);
    scrollView_->setDelegate(this);

    arrowLeftMenu_ = arrowMenu(this, "ScrollBarArrowLeft.png", "ScrollBarArrowLeftOn.png", &ScrollMan::scrollPageUp);
    arrowLeftMenu_->setPosition(CGPointMake(8, height / 2));
    arrowLeftMenu_->setVisible(false);
    addChild(arrowLeftMenu_.get());
    arrowRightMenu_ =
        arrowMenu(this, "ScrollBarArrowRight.png", "ScrollBarArrowRightOn.png", &ScrollMan::scrollPageNext);
    arrowRightMenu_->setPosition(CGPointMake(width - 16, height / 2));
    arrowRightMenu_->setVisible(false);
    addChild(arrowRightMenu_.get());

    if (layer) layer->addChild(this);
    isLoaded_ = true;
    return true;
}

// ---- Content size and offset ----

void ScrollMan::setContentHeight(float height, bool) {
    if (!scrollView_) return;
    setContentWHInterface(false, CGPointZero, scrollView_->contentSize().width, height);
}

void ScrollMan::setContentWH(float width, float height) { setContentWHInterface(false, CGPointZero, width, height); }

void ScrollMan::setContentWHInterface(bool goOffset, CGPoint offset, float width, float height) {
    if (!scrollView_) return;
    // The size goes first, because the view's limits follow from it. Stopping a glide or a running
    // move keeps it from shifting the new content after its offset is set.
    scrollView_->setContentSize(CGSizeMake(width, height));
    scrollView_->stopScrollAnimate();
    const float view = scrollView_->viewSize().height;
    scrollView_->setContentOffset(goOffset ? offset : CGPointMake(0, view - height));
    // A content of no height (or none that is a number) gets the full-length bar.
    const float length = height > 0 ? std::min(view, std::max(TQScrollBar::kMinLength, view * view / height)) : view;
    // Example for a view of 400: content of 1000 gives a bar of 160, content of 10000 gives 16 and
    // is raised to 37, content of 200 gives 800 and is cut to 400.
    scrollBar_->setHeight(length);
    // The offset set above was reported while the bar still had its old length; this call places
    // it again with the new one.
    scrollViewDidScroll(scrollView_.get());
}

CGPoint ScrollMan::getContentOffset() const { return scrollView_ ? scrollView_->contentOffset() : CGPointZero; }

void ScrollMan::setContentOffset(CGPoint offset) {
    if (firstLoad_) {
        if (scrollView_) scrollView_->setContentOffset(offset);
    } else {
        firstLoad_ = true;
    }
}

void ScrollMan::setContentOffsetForce(CGPoint offset) {
    if (scrollView_) scrollView_->setContentOffset(offset);
}

// ---- Arrows and scroll types ----

void ScrollMan::showArrowMenu(bool show) {
    if (arrowLeftMenu_) arrowLeftMenu_->setVisible(show);
    if (arrowRightMenu_) arrowRightMenu_->setVisible(show);
}

void ScrollMan::setLRArrow(float left, float right) {
    const float y = scrollViewSize_.height / 2;
    if (arrowLeftMenu_) arrowLeftMenu_->setPosition(CGPointMake(left, y));
    if (arrowRightMenu_) arrowRightMenu_->setPosition(CGPointMake(right, y));
}

void ScrollMan::onlyScroll() {
    showArrowMenu(false);
    onlyLRScroll();
}

void ScrollMan::onlyLRScroll() {
    if (scrollBar_) scrollBar_->setVisible(false);
    if (scrollBarBackground_) scrollBarBackground_->setVisible(false);
}

void ScrollMan::setTypeUsed(int type) {
    if (!scrollView_) return;
    // The view numbers its types differently: vertical only is 2 here and 4 there, and its 2 picks
    // the axis by angle.
    scrollView_->setScrollType(type == 3 ? 3 : type == 2 ? 4 : 2);
}

// ---- Page turns ----

void ScrollMan::scrollPageUp(ZTObject*) {
    // The lock keeps the screen alive through its own page turn. firstLoad_ is cleared before the
    // call because the screen may set the new page's offset inside it, and that call has to be
    // swallowed. A screen that is gone or lacks the interface changes nothing.
    Ref<ZTLayer> screen = parentLayer_.lock();
    if (auto* pages = dynamic_cast<ScrollManPageUp*>(screen.get())) {
        firstLoad_ = false;
        pages->pageUp(this);
    }
}

void ScrollMan::scrollPageNext(ZTObject*) {
    Ref<ZTLayer> screen = parentLayer_.lock();
    if (auto* pages = dynamic_cast<ScrollManPageNext*>(screen.get())) {
        firstLoad_ = false;
        pages->pageNext(this);
    }
}

// ---- The scroll view's notifications ----

void ScrollMan::scrollViewDidScroll(VKScrollView* view) {
    const CGPoint offset = view->contentOffset();
    // Swipe tracking: the sideways distance from where the drag was first seen.
    if (view->isDragging()) {
        if (!draggingScrollView_) {
            draggingScrollView_ = true;
            draggingOffsetX_ = offset.x;
            draggingOffsetY_ = offset.y;
        }
        const float d = draggingOffsetX_ - offset.x;  // positive: the content moved left
        // From a base of 0, an offset of -40 gives 40 and arms the next page; pulled back to -20
        // it gives 20 and disarms both. Within 5 points the flags keep their last state.
        if (std::fabs(d) > kSwipeDeadZone) {
            pageUp_ = d < -kSwipeDistance;
            pageNext_ = d > kSwipeDistance;
        }
    } else {
        draggingScrollView_ = false;
        draggingOffsetX_ = draggingOffsetY_ = 0;
    }

    // The bar runs from the top of the track (top of the list) to its bottom (end of the list).
    if (!scrollBar_) return;
    const float viewHeight = view->viewSize().height;
    const float low = viewHeight - view->contentSize().height;  // the offset at the top of the list
    // A bounce past either end is clamped, so the bar stays inside the track. Content no taller
    // than the view takes r = 0, which also avoids dividing by zero.
    const float r = low < 0 ? std::clamp(offset.y, low, 0.0f) / low : 0.0f;
    const float trackLength = scrollBarBackground_ ? scrollBarBackground_->contentSize().height : viewHeight;
    const float barLength = scrollBar_->contentSize().height;
    // With view and track 400, content 1000 and bar 160, the bar's middle is at 320 for offset
    // -600 (r is 1) and at 80 for offset 0.
    scrollBar_->setPosition(CGPointMake(scrollBar_->position().x, barLength / 2 + r * (trackLength - barLength)));
}

void ScrollMan::scrollViewEndTouch(VKScrollView*) {
    Ref<ScrollMan> keep(this);
    // At most one flag is set, since both come from the sign of the same distance. They are
    // cleared afterwards so that the next lifted finger does not turn the page again.
    if (pageUp_) scrollPageUp(this);
    if (pageNext_) scrollPageNext(this);
    pageUp_ = pageNext_ = false;
}
