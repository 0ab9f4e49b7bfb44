/*
 * Draws the strip of four tabs and the page strip below it, and turns taps into messages or calls.
 * initWithType stores the tab number in curLayer_ before it builds anything, since that number
 * picks the tab art, the controls of makeNavInfo and the text written by setNavInfo. The label
 * members change their meaning with the tab: bagLabel_ is a card count or the essence caption,
 * filterLabel_ the sort or a hint. The essence total lives in KWUC; the bar reads it when built
 * and writes new totals back.
 */
#include "game/cards/HeroNavBar.h"

#include <fmt/format.h>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"

namespace {

constexpr ztColor3B kBarColour{232, 216, 189};
constexpr float kTabsUp = 138;   // the tab strip and its buttons
constexpr float kStripUp = 107;  // the page strip
constexpr float kLabelUp = 111;  // the labels of the page strip
constexpr float kButtonUp = 110; // its buttons
constexpr float kEssenceSeconds = 2.5f;

struct TabArt {
    const char* off;
    const char* on;
    float x;  // from the centre, before half the cards button and 6
};
// Indexed by the Tab values, like the clicks in makeTabs and the names in screenOf; a change of
// order must be made in all of them.
constexpr TabArt kTabs[4] = {
    {"HeroNavButtonHeroOff", "HeroNavButtonHeroOn", -160},
    {"HeroNavButtonSaleOff", "HeroNavButtonSaleOn", -80},
    {"HeroNavButtonZeroOff", "HeroNavButtonZeroOn", 0},
    {"HeroNavButtonSoulOff", "HeroNavButtonSoulOn", 80},
};

std::string navText(const nlohmann::json& info, const char* key) { return ztJsonString(ztJsonMember(info, key)); }

}  // namespace

const char* HeroNavBar::screenOf(int tab) {
    static const char* const screens[4] = {"HeroLayer", "SaleLayer", "ZeroLayer", "SoulLayer"};
    return tab >= 0 && tab < 4 ? screens[tab] : screens[0];
}

HeroNavBar* HeroNavBar::loadWithType(int type, ZTObject* commander) {
    return ztCreate<HeroNavBar>(ZT_INIT(initWithType, type, commander));
}

bool HeroNavBar::initWithType(int type, ZTObject* commander) {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("SoulTitle", "HeroList_Sheet.plist");
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    enableOneByOneTouches(kTouchPriority, true);
    curLayer_ = type;
    parentCommander_ = commander;
    isSelected_ = false;

    navBG_ = ui::addSprite(this, "CommonListNavBG", at(0, kTabsUp));
    makeTabs();
    toolsBG_ = ui::addSprite(this, "CommonPageNavBG", at(0, kStripUp));
    // Made before makeNavInfo, because the tabs' own methods move this label to make room for
    // their controls.
    pageLabel_ = addStroked("页码: ", 11, at(36, kLabelUp));
    makeNavInfo();
    return true;
}

// With winSizeW_ 160, winSizeH_ 240 and winSizeHFix_ 0, at(-66, 111) gives (94, 351).
CGPoint HeroNavBar::at(float x, float up) const { return CGPointMake(winSizeW_ + x, winSizeH_ + winSizeHFix_ + up); }

void HeroNavBar::makeTabs() {
    using Click = void (HeroNavBar::*)(ZTObject*);
    static constexpr Click clicks[4] = {&HeroNavBar::heroMenuClick, &HeroNavBar::saleMenuClick,
                                        &HeroNavBar::zeroMenuClick, &HeroNavBar::soulMenuClick};
    float b = 0;
    for (int tab = 0; tab < 4; ++tab) {
        const TabArt& art = kTabs[tab];
        const Click click = clicks[tab];
        // The open tab shows its lit picture in both states. The button is made at zero, since its
        // place depends on a width known only once it exists.
        ZTMenuItemImage* item = ui::addButton(
            this,
            {.normal = tab == curLayer_ ? art.on : art.off, .pressed = art.on, .pressAnimation = false,
             .priority = kTouchPriority},
            CGPointZero, [this, click](ZTMenuItem* sender) { (this->*click)(sender); });
        // The first tab's half width serves all four, so tab 0 has to be made first. A width of 76
        // gives b = 38 and x offsets of -116, -36, 44 and 124.
        if (tab == 0) b = item->contentSize().width / 2;
        tabMenus_[tab] = ui::menuOf(item);
        tabMenus_[tab]->setPosition(at(art.x + b + 6, kTabsUp));
    }
}

// ---- The tabs' content -----------------------------------------------------------------

void HeroNavBar::makeNavInfo() {
    switch (curLayer_) {
        case kSale: makeSaleNav(); break;
        case kZero: makeZeroNav(); break;
        case kSoul: makeSoulNav(); break;
        default: makeHeroNav(); break;
    }
}

void HeroNavBar::makeHeroNav() {
    bagLabel_ = addStroked("背包: ", 11, at(-66, kLabelUp));
    filterLabel_ = addStroked("排序: 默认", 11, at(118, kLabelUp));
    ZTMenuItemImage* sort = ui::addButton(this, {.normal = "ButtonOrderOff", .pressed = "ButtonOrderOn",
                                                 .priority = kTouchPriority},
                                          at(118, kButtonUp), this, ZT_SELECTOR(HeroNavBar, showFilter));
    sort->setScale(0.7f);
    filterButton_ = ui::menuOf(sort);
    pageLabel_.moveTo(at(36, kLabelUp));
}

void HeroNavBar::makeSaleNav() {
    makeHeroNav();
    // The bag label is hidden rather than left out, and its space goes to the page label. The
    // outline is a separate child and has to be hidden on its own.
    bagLabel_.label->setVisible(false);
    if (bagLabel_.stroke) bagLabel_.stroke->setVisible(false);
    pageLabel_.moveTo(at(-66, kLabelUp));
    filterLabel_.moveTo(at(68, kLabelUp));
    filterButton_->setPosition(at(68, kButtonUp));
    ZTMenuItemImage* autoSelect = ui::addButton(this, {.normal = "ButtonFilterOff", .pressed = "ButtonFilterOn",
                                                       .priority = kTouchPriority},
                                                at(116, kButtonUp), this, ZT_SELECTOR(HeroNavBar, autoSelect));
    autoSelect->setScale(0.7f);
    autoSelectButton_ = ui::menuOf(autoSelect);
}

void HeroNavBar::makeEssence() {
    pageLabel_.moveTo(at(12, kLabelUp));
    // The bag label's member holds the caption here, so the page information of these tabs must
    // not write to it.
    bagLabel_ = addStroked("精元:", 11, at(-66, kLabelUp));
    blockLabel_ = RollNumber::itemWithDict(KWUC::sharedKWUC()->userUBlocks(), 100, ui::kGameFont, 11, kBarColour,
                                           true, false);
    if (blockLabel_) {
        blockLabel_->setPosition(at(-58, kLabelUp));
        addChild(blockLabel_, 1);
    }
}

void HeroNavBar::makeZeroNav() {
    makeEssence();
    // This hint takes the sort label's member; filterSelected would overwrite it, but a tab
    // without the sort button does not open the pop-up.
    filterLabel_ = addStroked("提示: 归元后的卡牌将会消失", 10, at(90, kLabelUp));
}

void HeroNavBar::makeSoulNav() {
    makeEssence();
    checkBoxEmpty_ = ui::addSprite(this, "SelectCardItemCheckBoxEmpty", at(38, kButtonUp), 1);
    checkBoxEmpty_->setScale(0.8f);
    checkBoxFull_ = ui::addSprite(this, "SelectCardItemCheckBoxFull", at(38, kButtonUp), 1);
    checkBoxFull_->setScale(0.8f);
    // Both boxes share one place, and the full one starts hidden to match isSelected_, which
    // initWithType sets to false.
    checkBoxFull_->setVisible(false);
    filterLabel_ = addStroked("召唤优先使用精元", 10, at(126, kLabelUp));
}

// ---- Labels ----------------------------------------------------------------------------

ui::StrokedLabel HeroNavBar::addStroked(const std::string& text, float size, CGPoint position) {
    return ui::addStrokedLabel(
        this, text, {.size = size, .colour = kBarColour, .box = {150, 30}, .align = kZTTextAlignmentLeft}, position);
}

// ---- Page information ------------------------------------------------------------------

void HeroNavBar::setNavInfo(const nlohmann::json& pageInfo) {
    // The choice has to match makeNavInfo: heroNav rewrites bagLabel_, which on the essence tabs
    // is the caption.
    switch (curLayer_) {
        case kSale: saleNav(pageInfo); break;
        case kZero: zeroNav(pageInfo); break;
        case kSoul: soulNav(pageInfo); break;
        default: heroNav(pageInfo); break;
    }
}

void HeroNavBar::showPage(const nlohmann::json& pageInfo) {
    pageLabel_.setText(this, fmt::format("页码: {}/{}", navText(pageInfo, "page"), navText(pageInfo, "pages")));
}

void HeroNavBar::heroNav(const nlohmann::json& pageInfo) {
    // The count comes from the reply and the capacity from KWUC: a total of 35 with a capacity of
    // 60 reads 军营: 35/60 and replaces the label's first text.
    bagLabel_.setText(this, fmt::format("军营: {}/{}", navText(pageInfo, "total"), KWUC::sharedKWUC()->userMaxCard()));
    showPage(pageInfo);
}

void HeroNavBar::saleNav(const nlohmann::json& pageInfo) { showPage(pageInfo); }
void HeroNavBar::zeroNav(const nlohmann::json& pageInfo) { showPage(pageInfo); }
void HeroNavBar::soulNav(const nlohmann::json& pageInfo) { showPage(pageInfo); }

// ---- Actions ---------------------------------------------------------------------------

void HeroNavBar::post(int tab) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screenOf(tab)));
}

void HeroNavBar::heroMenuClick(ZTObject*) { post(kCards); }
void HeroNavBar::saleMenuClick(ZTObject*) { post(kSale); }
void HeroNavBar::zeroMenuClick(ZTObject*) { post(kZero); }
void HeroNavBar::soulMenuClick(ZTObject*) { post(kSoul); }

void HeroNavBar::autoSelect(ZTObject*) {
    // The lock keeps the page screen alive during the call. A screen that is gone, or that is no
    // HeroNavBarCommander, as HeroLayer is not, makes the cast null and the tap does nothing.
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* hears = dynamic_cast<HeroNavBarCommander*>(commander.get())) hears->autoSelected(this);
}

void HeroNavBar::showFilter(ZTObject*) {
    Filter* filter = Filter::sharedFilter();
    filter->show(this, 0);
    filter->setParentCommander(parentCommander_.get());
}

void HeroNavBar::filterSelected(const std::string& label) { filterLabel_.setText(this, "排序: " + label); }

void HeroNavBar::setAddNum(int total) {
    // total is the new sum, not the difference. It is stored at once while the figure still rolls,
    // so a bar built during the roll starts from the final value.
    KWUC::sharedKWUC()->setUserUBlocks(total);
    if (blockLabel_) blockLabel_->setAddNumber(total, kEssenceSeconds);
}

void HeroNavBar::setSubNum(int total) {
    KWUC::sharedKWUC()->setUserUBlocks(total);
    if (blockLabel_) blockLabel_->setSubNumber(total, kEssenceSeconds);
}

void HeroNavBar::setIsSelected(bool selected) {
    isSelected_ = selected;
    // The boxes exist on the souls tab alone; on the others just the flag changes.
    if (checkBoxFull_) checkBoxFull_->setVisible(selected);
    if (checkBoxEmpty_) checkBoxEmpty_->setVisible(!selected);
}

bool HeroNavBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // Tested before the strips: the box sits at height 110 and the page strip at 107, so the
    // strip's test could claim the touch without toggling the box.
    if (curLayer_ == kSoul && checkBoxEmpty_ && ui::touchInBox(checkBoxEmpty_, touch, false)) {
        setIsSelected(!isSelected_);
        return true;
    }
    return (navBG_ && ui::touchInBox(navBG_, touch, false)) || (toolsBG_ && ui::touchInBox(toolsBG_, touch, false));
}
