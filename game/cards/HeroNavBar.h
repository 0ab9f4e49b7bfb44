#pragma once
// HeroNavBar: the tab bar over the card management pages: the cards
// themselves (the barracks, tab 0), selling (1), dissolving into essence (2)
// and summoning from soul fragments (3). Each of the four page screens adds
// its own bar with its tab number; a tab posts "LOADLAYER" with its page's
// screen name (the tab shown too: that page is built anew).
//
// Under the tabs a page strip shows the page label, which the screen renews
// after each list reply (setNavInfo), and the tab's own content: the card
// count and the sort button (cards), the sort and auto-select buttons
// (sale), the essence with a hint (dissolve), the essence with the
// "essence first" check box (souls). The sort button opens the shared sort
// pop-up (Filter) on the bar, with the page screen as the one that reloads;
// the bar shows the chosen sort.
//
// Touches: the bar takes touches one by one at priority -130 while on stage
// and swallows those it claims: a touch on the souls tab's check box (which
// toggles it) and any touch that begins on the tab strip or the page strip.
// Everything else goes on to the list below. Its buttons' menus, at -130
// too and registered after it, are asked first.
//
// Who outlives whom: the page screen (the commander, held weakly) owns the
// bar as its child. Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/Filter.h"
#include "game/foundation/ui/ScreenKit.h"

class HeroNavBar;
class RollNumber;
class ZTLabelTTF;
class ZTMenu;
class ZTMenuItemImage;
class ZTRenderTexture;
class ZTSprite;

// The sale page: hears the auto-select button.
class HeroNavBarCommander {
public:
    virtual void autoSelected(HeroNavBar* bar) = 0;

protected:
    ~HeroNavBarCommander() = default;
};

class HeroNavBar : public ZTLayer, public FilterSelectedListener {
    ZT_CLASS(HeroNavBar)

public:
    enum Tab { kCards = 0, kSale = 1, kZero = 2, kSoul = 3 };
    static constexpr int kTouchPriority = -130;
    // The pages' screen names, by tab.
    static const char* screenOf(int tab);

    // A new bar for the tab over the page screen; autoreleased.
    static HeroNavBar* loadWithType(int type, ZTObject* commander);
    bool initWithType(int type, ZTObject* commander);

    // The tabs: each asks for its page.
    void heroMenuClick(ZTObject* sender);
    void saleMenuClick(ZTObject* sender);
    void zeroMenuClick(ZTObject* sender);
    void soulMenuClick(ZTObject* sender);

    // The PageInfo of a list reply ({"page", "pages", "total"}): the cards
    // tab shows "军营: total/capacity" and every tab "页码: page/pages".
    void setNavInfo(const nlohmann::json& pageInfo);
    // The sort chosen in the pop-up: "排序: <label>".
    void filterSelected(const std::string& label) override;
    // The player's new essence total (stored in KWUC), rolled up or down to over 2.5 s.
    void setAddNum(int total);
    void setSubNum(int total);

    // The sale tab's auto-select button: tells a commander that hears it.
    void autoSelect(ZTObject* sender);
    // The sort button: the pop-up of card lists over this bar, reloading the page screen.
    void showFilter(ZTObject* sender);

    // The souls tab's check box: spend essence first.
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected);

    int curLayer() const { return curLayer_; }
    ZTObject* parentCommander() const { return parentCommander_.get(); }
    ZTSprite* navBG() const { return navBG_; }
    ZTSprite* toolsBG() const { return toolsBG_; }
    ZTLabelTTF* bagLabel() const { return bagLabel_.label; }
    ZTLabelTTF* pageLabel() const { return pageLabel_.label; }
    ZTLabelTTF* filterLabel() const { return filterLabel_.label; }
    ZTRenderTexture* bagLabelStroke() const { return bagLabel_.stroke; }
    ZTRenderTexture* pageLabelStroke() const { return pageLabel_.stroke; }
    ZTRenderTexture* filterLabelStroke() const { return filterLabel_.stroke; }
    ZTMenu* filterButton() const { return filterButton_; }
    ZTMenu* autoSelectButton() const { return autoSelectButton_; }
    ZTMenu* tabMenu(int tab) const { return tab >= 0 && tab < 4 ? tabMenus_[tab] : nullptr; }
    RollNumber* blockLabel() const { return blockLabel_; }
    ZTSprite* checkBoxEmpty() const { return checkBoxEmpty_; }
    ZTSprite* checkBoxFull() const { return checkBoxFull_; }

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~HeroNavBar() override = default;

private:
    // A label of the bar over its outline; both children of the bar.
    ui::StrokedLabel addStroked(const std::string& text, float size, CGPoint position);

    void makeTabs();
    void makeNavInfo();
    void makeHeroNav();
    void makeSaleNav();
    void makeZeroNav();
    void makeSoulNav();
    void makeEssence();
    void heroNav(const nlohmann::json& pageInfo);
    void saleNav(const nlohmann::json& pageInfo);
    void zeroNav(const nlohmann::json& pageInfo);
    void soulNav(const nlohmann::json& pageInfo);
    void showPage(const nlohmann::json& pageInfo);
    void post(int tab);
    // A point of the bar's rows: x from the window's centre, y above it by `up` (plus F).
    CGPoint at(float x, float up) const;

    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    int curLayer_ = 0;
    ZTWeak<ZTObject> parentCommander_;
    // Children: live as long as the bar.
    ZTSprite* navBG_ = nullptr;
    ZTSprite* toolsBG_ = nullptr;
    ui::StrokedLabel bagLabel_;
    ui::StrokedLabel pageLabel_;
    ui::StrokedLabel filterLabel_;
    ZTMenu* filterButton_ = nullptr;
    ZTMenu* autoSelectButton_ = nullptr;
    ZTMenu* tabMenus_[4] = {nullptr, nullptr, nullptr, nullptr};
    RollNumber* blockLabel_ = nullptr;
    ZTSprite* checkBoxEmpty_ = nullptr;
    ZTSprite* checkBoxFull_ = nullptr;
    bool isSelected_ = false;
};
