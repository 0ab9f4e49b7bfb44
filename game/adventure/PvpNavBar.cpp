/*
 * Builds the header of a PvP page in initWithType and fills its info line later through
 * setNavInfo. The type given at creation decides which tab is lit, what init draws in the info
 * line and which filler setNavInfo calls. The ladder and team lines are drawn whole by pvpNav from
 * KWUC, so KWUC has to hold the new standing before the call. The salary line's labels are made at
 * init, and salaryNav only updates them from the reply. A tab tap just posts "LOADLAYER" with a
 * screen name; the bar itself changes no page.
 */
#include "game/adventure/PvpNavBar.h"

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"

namespace {

constexpr ztColor3B kGold{237, 202, 125};
constexpr ztColor3B kPink{255, 168, 168};

// The frames of one tab: "on" serves both as the lit look and as the pressed look of an unlit tab.
struct PvpTab {
    const char* on;
    const char* off;
};
// Indexed by bar type, so the order has to stay that of kLadder, kTeam and kSalary, and of the
// actions array in initWithType.
constexpr PvpTab kTabs[3] = {
    {"PvpListYunXuBangOn", "PvpListYunXuBangOff"},
    {"PvpListBuZhenOn", "PvpListBuZhenOff"},
    {"PvpListFengLuOn", "PvpListFengLuOff"},
};

void loadScreen(const char* screen) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screen));
}

}  // namespace

PvpNavBar* PvpNavBar::loadWithType(int type, ZTLayer* commander) {
    return ztCreate<PvpNavBar>(ZT_INIT(initWithType, type, commander));
}

// Static, so a page can load the sheets before it has a bar, as PvpTeamLayer::init does.
void PvpNavBar::loadSheets() {
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("PvpListTitle", "PvpListSprite_Sheet.plist");
    // The info line's strip is the barracks' page strip.
    ui::loadSheet("CommonPageNavBG", "HeroList_Sheet.plist");
}

bool PvpNavBar::initWithType(int type, ZTLayer* commander) {
    if (!ZTLayer::init()) return false;
    loadSheets();
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    curLayer_ = type;
    parentCommander_ = commander;
    enableOneByOneTouches(kTouchPriority, true);

    // Offsets count from (winSizeW, winSizeH) and are raised by winSizeHFix: with a fix of 44,
    // at(0, 138) lies 182 above winSizeH.
    auto at = [this](float dx, float dy) { return CGPointMake(winSizeW_ + dx, winSizeH_ + dy + winSizeHFix_); };
    navBG_ = ui::addSprite(this, "CommonListNavBG", at(0, 138));

    // The three tabs side by side, padding 8, their row centred at (-38, 138).
    const ZTMenuSelector actions[3] = {ZT_SELECTOR(PvpNavBar, yunXuBangClick), ZT_SELECTOR(PvpNavBar, buZhenClick),
                                       ZT_SELECTOR(PvpNavBar, fengLuClick)};
    float widths[3] = {};
    // Starts at 16 for the two gaps of 8 between the tabs; the loop adds the widths.
    float total = 16;
    for (int i = 0; i < 3; ++i) {
        const char* frame = i == type ? kTabs[i].on : kTabs[i].off;
        // Every tab is first put at the same spot, because its width is known only once the button
        // exists; the second loop spreads them out. The page's own tab has the same frame for
        // normal and pressed, so pressing it changes nothing on screen.
        tabs_[i] = ui::addButton(this, {.normal = frame, .pressed = kTabs[i].on, .pressAnimation = false,
                                        .priority = kTouchPriority},
                                 at(0, 138), this, actions[i]);
        widths[i] = tabs_[i]->contentSize().width;
        total += widths[i];
    }
    // Left edge of the row. With three tabs 80 wide, total is 256 and x starts at -166, which puts
    // the centres at -126, -38 and 50.
    float x = -38 - total / 2;
    for (int i = 0; i < 3; ++i) {
        // The position is set on the menu that carries the button, not on the button itself.
        ui::menuOf(tabs_[i].get())->setPosition(at(x + widths[i] / 2, 138));
        x += widths[i] + 8;
    }

    toolsBG_ = ui::addSprite(this, "CommonPageNavBG", at(0, 107));

    if (type == kSalary) {
        const ui::TextStyle caption{.size = 12, .colour = {0, 0, 0}, .box = {100, 30}, .align = kZTTextAlignmentLeft};
        ui::addOutlinedLabel(this, "当前修为:", caption, at(-90, 111), {0.6f, {255, 255, 238}});
        // Blank until salaryNav writes the score into it.
        xiuweiLabel_ = ui::addLabel(this, " ", {.size = 12, .colour = kGold, .box = {100, 30},
                                                .align = kZTTextAlignmentLeft}, at(-32, 110), 1);
        ui::addOutlinedLabel(this, "下次刷新: ", caption, at(78, 111), {0.6f, {255, 255, 238}});
        // The 300 is only the starting value; salaryNav replaces it with the reply's "f_time".
        timerLabel_ = RollNumber::countDowner(300, "xiuWeiTimer", 100, ui::kGameFont, 10, kGold, true);
        timerLabel_->setPosition(at(136, 110));
        timerLabel_->setParentLayer(commander);
        addChild(timerLabel_.get());
    }
    return true;
}

void PvpNavBar::setNavInfo(const nlohmann::json& info) {
    if (curLayer_ == kLadder || curLayer_ == kTeam) pvpNav(info);
    else if (curLayer_ == kSalary) salaryNav(info);
}

// Takes nothing from its argument; title, rank and fights are read from KWUC at the moment of the
// call.
void PvpNavBar::pvpNav(const nlohmann::json&) {
    const KWUC* kwuc = KWUC::sharedKWUC();
    auto at = [this](float dx) { return CGPointMake(winSizeW_ + dx, winSizeH_ + 111 + winSizeHFix_); };
    const ui::TextStyle caption{.size = 12, .colour = {0, 0, 0}, .box = {100, 30}, .align = kZTTextAlignmentLeft};
    const ui::Outline captionOutline{0.6f, {255, 255, 238}};
    auto value = [](ztColor3B colour) {
        return ui::TextStyle{.size = 12, .colour = colour, .box = {100, 30}, .align = kZTTextAlignmentLeft};
    };
    ui::addOutlinedLabel(this, "仙阶: ", caption, at(-90), captionOutline);
    titleLabel_ = ui::addOutlinedLabel(this, kwuc->userPvpTitle(), value(kPink), at(-55));
    rankLabel_ = ui::addOutlinedLabel(this, "第" + std::to_string(kwuc->userPvpRanking()) + "名", value(kGold),
                                      at(-2));
    ui::addOutlinedLabel(this, "今日斗法次数: ", caption, at(86), captionOutline);
    countLabel_ = ui::addOutlinedLabel(this, std::to_string(kwuc->userPvpCounts()), value(kGold), at(166));
}

void PvpNavBar::salaryNav(const nlohmann::json& info) {
    // The score label exists only on a salary bar, so a direct call on another type ends here.
    if (!xiuweiLabel_) return;
    xiuweiLabel_->setString(ztJsonString(ztJsonMember(info, "f_reward")));
    // The stroke is a separate node built from the label's current text. It has to be made anew
    // after setString, and the old one taken off, or the outline would still show the former
    // score.
    if (xiuweiStroke_) xiuweiStroke_->removeFromParentAndCleanup(true);
    xiuweiStroke_ = Helper::sharedHelper()->createStroke(xiuweiLabel_.get(), 1, {0, 0, 0});
    if (xiuweiStroke_) addChild(xiuweiStroke_.get(), 0);
    if (timerLabel_) {
        // The new time is set before the restart, so that the countdown runs from it.
        timerLabel_->setCounterTime(ztJsonInt(ztJsonMember(info, "f_time")));
        timerLabel_->restartCounterTime();
    }
}

void PvpNavBar::yunXuBangClick(ZTObject*) { loadScreen("PvpListLayer"); }
void PvpNavBar::buZhenClick(ZTObject*) { loadScreen("PvpTeamLayer"); }
void PvpNavBar::fengLuClick(ZTObject*) { loadScreen("SalaryLayer"); }

// A touch outside both backgrounds is not claimed and stays free for the page below.
bool PvpNavBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    return (navBG_ && ui::touchInBox(navBG_.get(), touch, true)) ||
           (toolsBG_ && ui::touchInBox(toolsBG_.get(), touch, true));
}
