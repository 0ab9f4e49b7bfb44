/*
 * Builds the bar once in initWithType and then only changes its texts. The tab number ties
 * everything together: it indexes the tab art, the click handlers, the screen names and the record
 * kinds, so these tables must keep the order of the Tab enum. A tap goes from the button through
 * its click method to post, which only sends a notification with a screen name. Page facts and the
 * chosen order come in later, through setNavInfo and filterSelected.
 */
#include "game/cultivation/BagNavBar.h"

#include <fmt/format.h>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"

namespace {

constexpr ztColor3B kBagBarColour{232, 216, 189};
constexpr float kBagTabScale = 0.8f;
constexpr float kBagSortScale = 0.7f;

struct BagTabArt {
    const char* off;
    const char* on;
    float x;
};
// The tabs stand 63 points apart, from -158 to 94. A shorter list than kTabCount would still
// compile and leave null frame names at its end.
constexpr BagTabArt kBagTabs[BagNavBar::kTabCount] = {
    {"BagNavPackageOff", "BagNavPackageOn", -158},
    {"BagNavWeaponOff", "BagNavWeaponOn", -95},
    {"BagNavZhenfaOff", "BagNavZhenfaOn", -32},
    {"BagNavSkillOff", "BagNavSkillOn", 31},
    {"BagNavItemOff", "BagNavItemOn", 94},
};

std::string bagInfoText(const nlohmann::json& info, const char* key) {
    return ztJsonString(ztJsonMember(info, key));
}

}  // namespace

const char* BagNavBar::screenOf(int tab) {
    static const char* const screens[kTabCount] = {"PackageLayer", "WeaponLayer", "ZhenfaLayer", "SkillLayer",
                                                   "ItemLayer"};
    // A number outside the tabs falls back to the goods page: screenOf(7) gives "PackageLayer".
    return tab >= 0 && tab < kTabCount ? screens[tab] : screens[0];
}

void BagNavBar::loadSheets() {
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("BagNavWeaponOff", "Bag_Sheet.plist");
    // The page strip and the sort button are the barracks' own.
    ui::loadSheet("CommonPageNavBG", "HeroList_Sheet.plist");
}

BagNavBar* BagNavBar::loadWithType(int type, ZTObject* commander) {
    return ztCreate<BagNavBar>(ZT_INIT(initWithType, type, commander));
}

bool BagNavBar::initWithType(int type, ZTObject* commander) {
    // The range check keeps curLayer_ within 0 to 4, which lets the other methods index their
    // tables with it unchecked.
    if (!ZTLayer::init() || type < 0 || type >= kTabCount) return false;
    loadSheets();
    enableOneByOneTouches(kTouchPriority, true);
    // Must be set before makeTabs and hasPageFacts below, which choose the lit tab and the strip
    // by it.
    curLayer_ = type;
    parentCommander_ = commander;

    const Helper* helper = Helper::sharedHelper();
    navBG_ = ui::addSprite(this, "CommonListNavBG", helper->cp(0, 142));
    makeTabs();
    // Just one of toolsBG_ and navLine_ is made; the other stays null for the bar's whole life.
    if (hasPageFacts(curLayer_)) {
        makePageFacts();
    } else {
        navLine_ = ui::addSprite(this, "CommonNavLine", helper->cp(0, 126));
    }
    return true;
}

void BagNavBar::makeTabs() {
    using Click = void (BagNavBar::*)(ZTObject*);
    static constexpr Click clicks[kTabCount] = {&BagNavBar::packageMenuClick, &BagNavBar::weaponMenuClick,
                                                &BagNavBar::zhenfaMenuClick, &BagNavBar::skillMenuClick,
                                                &BagNavBar::itemMenuClick};
    const Helper* helper = Helper::sharedHelper();
    for (int tab = 0; tab < kTabCount; ++tab) {
        const BagTabArt& art = kBagTabs[tab];
        // A copy for this round of the loop, so each button's lambda keeps its own handler.
        const Click click = clicks[tab];
        // The current tab wears its "on" picture in both states: with curLayer_ 2, tab 2 shows
        // "BagNavZhenfaOn" at rest, the others their "off" picture.
        ZTMenuItemImage* item = ui::addButton(
            this,
            {.normal = tab == curLayer_ ? art.on : art.off, .pressed = art.on, .pressAnimation = false,
             .priority = kTouchPriority},
            CGPointZero, [this, click](ZTMenuItem* sender) { (this->*click)(sender); });
        // The menu, as large as the window, shrinks about the window's centre:
        // the tab comes to rest on the plate.
        tabMenus_[tab] = ui::menuOf(item);
        // The offset goes to the menu because the item itself was added at CGPointZero.
        tabMenus_[tab]->setPosition(helper->cp(art.x, 91, 0, -9));
        tabMenus_[tab]->setScale(kBagTabScale);
    }
}

void BagNavBar::makePageFacts() {
    const Helper* helper = Helper::sharedHelper();
    toolsBG_ = ui::addSprite(this, "CommonPageNavBG", helper->cp(0, 107));
    pageLabel_ = addStroked(helper->cp(28, 111));
    bagLabel_ = addStroked(helper->cp(-66, 111));
    filterLabel_ = addStroked(helper->cp(118, 111));
    ZTMenuItemImage* sort = ui::addButton(
        this, {.normal = "ButtonOrderOff", .pressed = "ButtonOrderOn", .priority = kTouchPriority},
        helper->cp(118, 110), this, ZT_SELECTOR(BagNavBar, showFilter));
    sort->setScale(kBagSortScale);
    filterButton_ = ui::menuOf(sort);
}

// ---- Labels ----------------------------------------------------------------------------

ui::StrokedLabel BagNavBar::addStroked(CGPoint position) {
    // A single space stands in until setText brings the first real text, so the strip shows no
    // figures before a reply.
    return ui::addStrokedLabel(this, " ", {.size = 11, .colour = kBagBarColour, .box = {150, 30},
                                           .align = kZTTextAlignmentLeft},
                               position);
}

// ---- Page facts and the sort -----------------------------------------------------------

void BagNavBar::setNavInfo(const nlohmann::json& pageInfo) {
    // Besides sparing the work, this keeps setText away from labels that makePageFacts never made.
    // It also means the empty first and last entries of kinds are not read.
    if (!hasPageFacts(curLayer_)) return;
    static const char* const kinds[kTabCount] = {"", "法宝", "阵法", "奥义", ""};
    // On tab 1 with total "12", page "1" and pages "2", the labels read "法宝: 12" and "页码: 1/2".
    bagLabel_.setText(this, fmt::format("{}: {}", kinds[curLayer_], bagInfoText(pageInfo, "total")));
    pageLabel_.setText(this,
            fmt::format("页码: {}/{}", bagInfoText(pageInfo, "page"), bagInfoText(pageInfo, "pages")));
}

void BagNavBar::showFilter(ZTObject*) {
    // The pop-up is one shared object, so the bar hands over itself and its own page at each
    // opening rather than once.
    Filter* filter = Filter::sharedFilter();
    filter->show(this, 1);
    filter->setParentCommander(parentCommander_.get());
}

// Changes the text only; no list request starts from here.
void BagNavBar::filterSelected(const std::string& label) { filterLabel_.setText(this, "排序: " + label); }

// ---- Tabs and touches ------------------------------------------------------------------

void BagNavBar::post(int tab) {
    // The bar neither removes its page nor builds the next one; that is left to whoever observes
    // "LOADLAYER".
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screenOf(tab)));
}

void BagNavBar::packageMenuClick(ZTObject*) { post(kGoods); }
void BagNavBar::weaponMenuClick(ZTObject*) { post(kTreasures); }
void BagNavBar::zhenfaMenuClick(ZTObject*) { post(kFormations); }
void BagNavBar::skillMenuClick(ZTObject*) { post(kSkills); }
void BagNavBar::itemMenuClick(ZTObject*) { post(kItems); }

bool BagNavBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // toolsBG_ is null on the goods and items pages, so there a touch on the plain line is not
    // claimed.
    return (navBG_ && ui::touchInBox(navBG_, touch, false)) || (toolsBG_ && ui::touchInBox(toolsBG_, touch, false));
}
