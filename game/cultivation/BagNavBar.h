#pragma once
// BagNavBar: the tab bar over the five bag pages: goods (tab 0,
// "PackageLayer"), treasures (1, "WeaponLayer"), formations (2,
// "ZhenfaLayer"), skills (3, "SkillLayer") and items (4, "ItemLayer"). Each
// page adds its own bar with its tab number; a tab posts "LOADLAYER" with its
// page's screen name (the tab shown too: that page is built anew from page 1).
//
// On the treasure, formation and skill pages a strip under the tabs shows the
// number of records, the page number and the chosen order, renewed by the page
// after each list reply (setNavInfo), with the sort button, which opens the
// shared sort pop-up (Filter, the bag lists' kind with the orange choice) on
// the bar with the page as the one that reloads. The goods and items pages
// have a plain line in place of the strip and ignore setNavInfo.
//
// Touches: the bar takes touches one by one at priority -130 while on stage
// and swallows those that begin strictly inside the tab plate or the strip;
// everything else goes on to the list below. Its tab and sort menus, at -130
// too and registered after it, are asked first.
//
// Who outlives whom: the page (the commander, held weakly) owns the bar as its
// child. Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/Filter.h"
#include "game/foundation/ui/ScreenKit.h"

class ZTLabelTTF;
class ZTMenu;
class ZTRenderTexture;
class ZTSprite;

class BagNavBar : public ZTLayer, public FilterSelectedListener {
    ZT_CLASS(BagNavBar)

public:
    enum Tab { kGoods = 0, kTreasures = 1, kFormations = 2, kSkills = 3, kItems = 4 };
    static constexpr int kTabCount = 5;
    static constexpr int kTouchPriority = -130;
    // The pages' screen names, by tab.
    static const char* screenOf(int tab);
    // Whether the tab's bar shows the page facts and the sort button.
    static bool hasPageFacts(int tab) { return tab >= kTreasures && tab <= kSkills; }
    // The sheets the bar and the bag pages draw from, each read when missing.
    static void loadSheets();

    // A new bar for the tab over the page; autoreleased.
    static BagNavBar* loadWithType(int type, ZTObject* commander);
    bool initWithType(int type, ZTObject* commander);

    // The PageInfo of a list reply ({"page", "pages", "total"}, text): on the
    // treasure, formation and skill tabs "法宝: total" (or 阵法, 奥义) and
    // "页码: page/pages"; nothing on the others.
    void setNavInfo(const nlohmann::json& pageInfo);
    // The sort button: the pop-up of bag lists over this bar, reloading the page.
    void showFilter(ZTObject* sender);
    // The sort chosen in the pop-up: "排序: <label>".
    void filterSelected(const std::string& label) override;

    // The tabs: each asks for its page.
    void packageMenuClick(ZTObject* sender);
    void weaponMenuClick(ZTObject* sender);
    void zhenfaMenuClick(ZTObject* sender);
    void skillMenuClick(ZTObject* sender);
    void itemMenuClick(ZTObject* sender);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    int curLayer() const { return curLayer_; }
    ZTObject* parentCommander() const { return parentCommander_.get(); }
    ZTSprite* navBG() const { return navBG_; }
    ZTSprite* toolsBG() const { return toolsBG_; }
    ZTSprite* navLine() const { return navLine_; }
    ZTMenu* tabMenu(int tab) const { return tab >= 0 && tab < kTabCount ? tabMenus_[tab] : nullptr; }
    ZTMenu* filterButton() const { return filterButton_; }
    ZTLabelTTF* bagLabel() const { return bagLabel_.label; }
    ZTLabelTTF* pageLabel() const { return pageLabel_.label; }
    ZTLabelTTF* filterLabel() const { return filterLabel_.label; }
    ZTRenderTexture* bagLabelStroke() const { return bagLabel_.stroke; }
    ZTRenderTexture* pageLabelStroke() const { return pageLabel_.stroke; }
    ZTRenderTexture* filterLabelStroke() const { return filterLabel_.stroke; }

protected:
    ~BagNavBar() override = default;

private:
    // A label of the strip over its outline; both children of the bar.
    ui::StrokedLabel addStroked(CGPoint position);
    void makeTabs();
    void makePageFacts();
    void post(int tab);

    int curLayer_ = kGoods;
    ZTWeak<ZTObject> parentCommander_;
    // Children: live as long as the bar.
    ZTSprite* navBG_ = nullptr;
    ZTSprite* toolsBG_ = nullptr;
    ZTSprite* navLine_ = nullptr;
    ZTMenu* tabMenus_[kTabCount] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    ZTMenu* filterButton_ = nullptr;
    ui::StrokedLabel bagLabel_;
    ui::StrokedLabel pageLabel_;
    ui::StrokedLabel filterLabel_;
};
