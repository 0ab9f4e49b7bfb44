#pragma once
// ScrollMan: the one list area every list screen uses. A VKScrollView of the
// given width and height, a 9-point track along its right edge with a bar
// (TQScrollBar) whose length and place follow the content, two page arrows,
// and paging by a sideways swipe of more than 30 points. It knows nothing of
// rows or pages: the screen adds its rows to scrollView(), sets the content
// size, shows the arrows when it has more than one page, and implements
// ScrollManPageUp / ScrollManPageNext, which the scroller calls when an arrow
// is tapped or the list is swiped (the page turns when the finger lifts).
//
// One shared instance, never destroyed. Every screen that shows a list builds
// it anew for itself (initWithHeight, initWithWH), which takes it down from
// the screen that had it before: only one list scroller is on screen at a
// time. The screen it is built for is not kept; it must outlive its use of
// the scroller or be gone (a gone screen is never called).
//
// Offset memory: a screen that reloads its page reads getContentOffset before
// and calls setContentOffset after. The first such call after a build, a page
// turn or setContentOffsetGoTop is swallowed (the page stays at its top) and
// arms the scroller; later calls restore the place.
//
// Main thread only.

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/ui/VKScrollView.h"

class ScrollMan;
class TQScrollBar;
class ZTMenu;
class ZTSprite;

// A screen that steps back one page when the scroller asks.
class ScrollManPageUp {
public:
    virtual ~ScrollManPageUp() = default;
    virtual void pageUp(ScrollMan* scroller) = 0;
};

// A screen that steps on one page when the scroller asks.
class ScrollManPageNext {
public:
    virtual ~ScrollManPageNext() = default;
    virtual void pageNext(ScrollMan* scroller) = 0;
};

class ScrollMan : public ZTLayer, public VKScrollViewDelegate {
    ZT_CLASS(ScrollMan)

public:
    // The swipe that arms a page turn: more than this many points sideways.
    static constexpr float kSwipeDistance = 30;
    // Sideways movements up to this many points leave the armed turn as it is.
    static constexpr float kSwipeDeadZone = 5;
    static constexpr float kTrackWidth = 9;

    static ScrollMan* sharedScrollMan();

    // Not built; registers for touches one by one at priority 0 without swallowing.
    bool init() override;

    // Builds the scroller for `layer` and adds it to the layer: the full
    // window width, or the width given. Taken down from its previous parent
    // first.
    bool initWithHeight(float height, ZTLayer* layer);
    bool initWithWH(ZTLayer* layer, float width, float height);
    bool initTemplate(ZTLayer* layer, float width, float height);
    // Takes the scroller off `layer` when it is on it. Every screen that built
    // it gives it back as it leaves the stage: a screen whose scene was
    // replaced refuses further changes to its children, so the next list
    // screen could not take the scroller from it.
    void releaseFrom(ZTLayer* layer);

    // Content size and back to the top (the flag is not used: always the top).
    void setContentHeight(float height, bool goTop);
    void setContentWH(float width, float height);
    // Content size; the offset given when goOffset is set, else the top; then the bar.
    void setContentWHInterface(bool goOffset, CGPoint offset, float width, float height);

    void showArrowMenu(bool show);
    // The arrows' x positions, at half the list height.
    void setLRArrow(float left, float right);
    // Hides the arrows, the bar and the track.
    void onlyScroll();
    // Hides the bar and the track only.
    void onlyLRScroll();
    // 3 horizontal only, 2 vertical only, anything else by the first movement's angle.
    void setTypeUsed(int type);

    CGPoint getContentOffset() const;
    // Swallowed once after a build, a page turn or setContentOffsetGoTop.
    void setContentOffset(CGPoint offset);
    void setContentOffsetForce(CGPoint offset);
    void setContentOffsetGoTop() { firstLoad_ = false; }

    // The arrows' actions; also the swipe's page turns.
    void scrollPageUp(ZTObject* sender);
    void scrollPageNext(ZTObject* sender);

    void scrollViewDidScroll(VKScrollView* view) override;
    void scrollViewEndTouch(VKScrollView* view) override;

    bool isLoaded() const { return isLoaded_; }
    void setIsLoaded(bool loaded) { isLoaded_ = loaded; }
    VKScrollView* scrollView() const { return scrollView_.get(); }
    void setScrollView(VKScrollView* view) { scrollView_ = view; }

    // What the parts show (tests and screens that read them).
    TQScrollBar* scrollBar() const { return scrollBar_.get(); }
    ZTSprite* scrollBarBackground() const { return scrollBarBackground_.get(); }
    ZTMenu* arrowLeftMenu() const { return arrowLeftMenu_.get(); }
    ZTMenu* arrowRightMenu() const { return arrowRightMenu_.get(); }
    CGSize scrollViewSize() const { return scrollViewSize_; }
    bool pageUpArmed() const { return pageUp_; }
    bool pageNextArmed() const { return pageNext_; }
    bool firstLoad() const { return firstLoad_; }

protected:
    ~ScrollMan() override = default;

private:
    ZTWeak<ZTLayer> parentLayer_;
    Ref<TQScrollBar> scrollBar_;
    Ref<ZTSprite> scrollBarBackground_;
    bool draggingScrollView_ = false;
    CGSize scrollViewSize_{0, 0};
    float draggingOffsetX_ = 0;
    float draggingOffsetY_ = 0;
    bool pageUp_ = false;
    bool pageNext_ = false;
    bool firstLoad_ = false;
    Ref<ZTMenu> arrowLeftMenu_;
    Ref<ZTMenu> arrowRightMenu_;
    bool isLoaded_ = false;
    Ref<VKScrollView> scrollView_;
};
