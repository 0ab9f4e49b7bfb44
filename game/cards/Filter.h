#pragma once
// Filter: the sort pop-up of the list screens, one instance for the run. A
// tab bar opens it over itself (show, then setParentCommander with its list
// screen); a button tap tells the bar the label to show (filterSelected) and
// the list screen the FilterCode (filterLoad), then closes the pop-up.
// Type 0 (card lists) offers the time button, type 1 (bag lists) the orange
// one in its place; both send "5".
//
// The bar and the list screen are held weakly and called only when they
// implement FilterSelectedListener / FilterLoadCommander; one that is gone or
// does not implement it is skipped, and the choice then only closes the
// pop-up.
//
// Shown at z order 100 at the screen centre of the bar. The pop-up takes
// touches one by one at priority -156 and swallows every touch: its buttons'
// menus, at the same priority and registered after it, are asked first. The
// player leaves it only by choosing. Leaving the stage (the screen under it
// replaced) closes it.
//
// Main thread only.

#include <string>

#include "engine/core/base/ZTWeak.h"
#include "game/shell/SharedPopUp.h"

class ZTMenu;

// The node the pop-up is shown on (the tab bar): shows the chosen label.
class FilterSelectedListener {
public:
    virtual void filterSelected(const std::string& label) = 0;

protected:
    virtual ~FilterSelectedListener() = default;
};

// The list screen: reloads page 1 with the code.
class FilterLoadCommander {
public:
    virtual void filterLoad(const std::string& code) = 0;

protected:
    virtual ~FilterLoadCommander() = default;
};

class Filter : public SharedPopUp {
    ZT_CLASS(Filter)

public:
    static constexpr int kTouchPriority = -156;
    static constexpr int kZOrder = 100;
    static constexpr const char* kTitle = "选择排序方式";

    // The instance, made on first use and never destroyed.
    static Filter* sharedFilter();

    bool init() override;

    // Shows the pop-up on the node (moved there when it is shown elsewhere)
    // as type 0 or 1, and closes the node's wait overlay.
    void show(ZTNode* parentLayer, int type);
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    // A button's choice by its string ("white", "green", "blue", "default",
    // "time", "purple", "orange"; anything else counts as "default").
    void filterConfirm(const std::string& button);

    int callType() const { return callType_; }
    ZTNode* parentLayer() const { return parentLayer_.get(); }
    ZTMenu* timeMenu() const { return timeMenu_; }
    ZTMenu* orangeMenu() const { return orangeMenu_; }

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    Filter() = default;
    ~Filter() override = default;

private:
    void buildChildren();

    ZTWeak<ZTNode> parentLayer_;
    ZTWeak<ZTObject> parentCommander_;
    int callType_ = 0;
    ZTMenu* timeMenu_ = nullptr;    // a child, made at each show
    ZTMenu* orangeMenu_ = nullptr;  // a child, made at each show
};
