#pragma once
// AssistingFriendNavBar: the title bar of the assisting-friend picker
// (AssistingFriendLayer). It shows the common bar background, the picker's
// title, a skip button (the fight goes on without an assisting player) and a
// return button (back to the stage list the fight was chosen from: the
// activity groups in game mode 2, the trial stages otherwise).
//
// Touches: the bar registers one by one at kTouchPriority and swallows, but
// claims a touch only when it begins strictly inside its background, so a
// touch on the bar never reaches the rows scrolling below it. Its two
// buttons' menus, registered after it at the same priority, are asked first.
//
// Who outlives whom: the commander (the picker) is held weakly; it is the
// bar's parent, and a skip after it went does nothing.
//
// Main thread only.

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class AssistingFriendNavBar;
class ZTMenuItemImage;
class ZTSprite;

// A commander that skips the choice when the bar's skip button is tapped.
class AssistingFriendSkipper {
public:
    virtual ~AssistingFriendSkipper() = default;
    virtual void skipClick(AssistingFriendNavBar* bar) = 0;
};

class AssistingFriendNavBar : public ZTLayer {
    ZT_CLASS(AssistingFriendNavBar)

public:
    static constexpr int kTouchPriority = -130;

    // A new bar for the picker (autoreleased); the caller adds it.
    static AssistingFriendNavBar* loadWithLayer(ZTLayer* commander);
    bool initWithLayer(ZTLayer* commander);

    // The two sheets the bar and the picker draw from, each read only when
    // its check frame is not loaded yet.
    static void loadSheets();

    // "LOADLAYER" with "TrialActivityLayer" in game mode 2, else "TrialSubLayer".
    void returnLayer(ZTObject* sender);
    // Hands the skip to the commander when it takes one.
    void skipClick(ZTObject* sender);

    // Claims (and swallows) a touch that begins strictly inside the background.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    ZTLayer* parentCommander() const { return parentCommander_.get(); }
    ZTSprite* navBG() const { return navBG_.get(); }
    ZTMenuItemImage* skipButton() const { return skipButton_.get(); }
    ZTMenuItemImage* returnButton() const { return returnButton_.get(); }
    float winSizeH() const { return winSizeH_; }
    float winSizeW() const { return winSizeW_; }
    float winSizeHFix() const { return winSizeHFix_; }

protected:
    ~AssistingFriendNavBar() override = default;

private:
    ZTWeak<ZTLayer> parentCommander_;
    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    Ref<ZTSprite> navBG_;
    Ref<ZTMenuItemImage> skipButton_;
    Ref<ZTMenuItemImage> returnButton_;
};
