#pragma once
// UpgradeNavBar: the five tabs over the level-up, evolution and strengthening
// screens (level-up, evolution, treasures, formations, skills; the screen's
// own tab lit). A tab clears every hand-over cache (KWUC removeCache) and
// posts its screen's name, so a tap on the tab of the screen shown reopens it
// empty.
//
// Touches: the bar registers one by one at kTouchPriority and swallows the
// touches that begin strictly inside its plate, so they never reach the
// screen under it; the tab menus, registered after it at the same priority,
// are asked first.
//
// Who outlives whom: the commander (the screen that made the bar, its parent)
// is held weakly. Main thread only.

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTMenuItemImage;
class ZTSprite;

class UpgradeNavBar : public ZTLayer {
    ZT_CLASS(UpgradeNavBar)

public:
    static constexpr int kTouchPriority = -130;
    // The tabs, left to right.
    static constexpr int kUpgrade = 0;
    static constexpr int kEvolve = 1;
    static constexpr int kStrengthen = 2;
    static constexpr int kLearn = 3;
    static constexpr int kUnderstand = 4;
    static constexpr int kTabs = 5;

    // The screen each tab opens.
    static const char* screenOf(int tab);
    // Loads the sheet the cultivation screens draw from unless it is there.
    static void loadSheet();

    // A new bar with the tab lit (autoreleased); the screen adds it.
    static UpgradeNavBar* loadWithType(int tab, ZTLayer* commander);
    bool initWithType(int tab, ZTLayer* commander);

    void upgradeMenuClick(ZTObject* sender);
    void evolveMenuClick(ZTObject* sender);
    void strengthenMenuClick(ZTObject* sender);
    void learnMenuClick(ZTObject* sender);
    void understandMenuClick(ZTObject* sender);

    // Claims (and swallows) a touch that begins strictly inside the plate.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    int curTab() const { return curTab_; }
    ZTLayer* parentCommander() const { return parentCommander_.get(); }
    ZTSprite* navBG() const { return navBG_.get(); }
    ZTMenuItemImage* tab(int tab) const { return tab >= 0 && tab < kTabs ? tabs_[tab].get() : nullptr; }

protected:
    ~UpgradeNavBar() override = default;

private:
    void open(int tab);

    int curTab_ = kUpgrade;
    ZTWeak<ZTLayer> parentCommander_;
    Ref<ZTSprite> navBG_;
    Ref<ZTMenuItemImage> tabs_[kTabs];
};
