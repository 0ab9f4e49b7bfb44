#pragma once
// BottomToolsBar: the strip along the bottom of the screens where the player
// picks cards or items for a purpose (the team's leader or members, cards to
// eat in an upgrade, cards to sell, what to learn). While it is on stage it
// stands in the bottom menu bar's place: entering the stage hides BottomBar,
// leaving it shows BottomBar again, also when the screen goes without
// closing the bar. It shows a background frame for the purpose, up to four
// counters that the screen fills in, and one confirm button that calls the
// screen back.
//
// One shared instance, made on first use and never destroyed. A screen calls
// one of the show operations with itself, then setParentCommander with
// itself, then the text setters whenever its selection changes, and close
// when it is done. Every show builds the bar anew and moves it onto the new
// screen: one screen at a time shows it. After a show the counters are blank
// until the screen fills them.
//
// Who outlives whom: the screen is not kept (while the bar is its child the
// screen owns the bar's place, and a screen that is gone simply leaves the
// bar without a parent); the commander is held weakly: a commander that is
// gone is called by no one.
//
// Touches: the bar claims, at priority -138 and swallowing, a touch that
// begins strictly inside its background, so the list rows beneath do not get
// it; a touch on the background's edge or outside it goes on. The confirm
// button's menu has the same priority and registers after the bar, so it sees
// a touch first.
//
// Main thread only.

#include <array>
#include <cstddef>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTLayer.h"

class BottomToolsBar;
class ZTLabelTTF;
class ZTMenuItemImage;
class ZTSprite;

// A screen that takes the tool bar's confirm.
class BottomToolsBarCommander {
public:
    virtual ~BottomToolsBarCommander() = default;
    virtual void bottomToolsClick(BottomToolsBar* bar) = 0;
};

class BottomToolsBar : public ZTLayer {
    ZT_CLASS(BottomToolsBar)

public:
    static constexpr int kZOrder = 100;
    static constexpr int kTouchPriority = -138;
    static constexpr int kLabelCount = 4;
    static constexpr float kFontSize = 9;
    static constexpr ztColor3B kTextColour{55, 33, 9};

    // The purposes, one per show operation.
    enum Purpose : int { kChangeMaster, kChangeSlave, kUpgrade, kSaleRole, kLearn, kPurposeCount };
    // Where a purpose puts its parts, centre-relative points (Helper cp); a
    // counter that is not used is hidden.
    struct Layout {
        const char* frame;
        std::array<CGPoint, kLabelCount> labels;
        std::array<bool, kLabelCount> shown;
        CGPoint button;
    };
    static const std::array<Layout, kPurposeCount>& layouts();

    static BottomToolsBar* sharedBottomToolsBar();
    bool init() override;

    // Show the bar on the screen for the purpose.
    void showChangeMaster(ZTLayer* layer) { showFor(kChangeMaster, layer); }
    void showChangeSlave(ZTLayer* layer) { showFor(kChangeSlave, layer); }
    void showUpgrade(ZTLayer* layer) { showFor(kUpgrade, layer); }
    void showSaleRole(ZTLayer* layer) { showFor(kSaleRole, layer); }
    void showLearn(ZTLayer* layer) { showFor(kLearn, layer); }

    // The counters A, A and B, A to D.
    void setOneText(const std::string& a);
    void setTwoText(const std::string& a, const std::string& b);
    void setFourText(const std::string& a, const std::string& b, const std::string& c, const std::string& d);

    // The object that receives bottomToolsClick; called only when it is a
    // BottomToolsBarCommander and still alive.
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    ZTObject* parentCommander() const { return parentCommander_.get(); }

    // Hides the bar and, when it was built, takes its children and itself
    // down (running stays set, so the next build starts from a clean bar).
    void close();

    // The build: children made anew (when built before, the old ones go and
    // the bar leaves its parent first).
    void load();
    // Counters blank, the bar visible at z order 100 on the screen.
    void show();
    // The confirm button.
    void bTBClick(ZTObject* sender);

    bool running() const { return running_; }
    void setRunning(bool running) { running_ = running; }
    // The screen the bar was last shown on, while it lives.
    ZTLayer* parentLayer() const { return parentLayer_.get(); }
    ZTSprite* toolBar() const { return toolBar_.get(); }
    ZTMenuItemImage* saveItem() const { return saveItem_.get(); }
    // labelA to labelD.
    ZTLabelTTF* label(int index) const { return labels_[std::size_t(index)].get(); }

    void onEnter() override;
    void onExit() override;
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~BottomToolsBar() override = default;

private:
    void showFor(Purpose purpose, ZTLayer* layer);

    ZTWeak<ZTLayer> parentLayer_;
    ZTWeak<ZTObject> parentCommander_;
    Ref<ZTSprite> toolBar_;
    Ref<ZTMenuItemImage> saveItem_;
    std::array<Ref<ZTLabelTTF>, kLabelCount> labels_;
    bool running_ = false;
};
