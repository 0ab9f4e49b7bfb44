/*
 * Lays out a row of four tab buttons and a strip with two figures, and turns a tab tap into a
 * screen change. The bar holds no list of its own: a tap goes through the tab's click method to
 * post(), which only sends a screen name to the notification centre. The figures come from outside
 * through setNavInfo. The tab frames, tab edges and screen names are parallel tables indexed by
 * kind, so their order must stay the same.
 */
#include "game/social/MessageNavBar.h"

#include <fmt/format.h>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/TapCell.h"

namespace {

const ztColor3B kMessageNavFigureColour{232, 216, 189};
// The first index is the kind and the second is 0 for the lit frame, 1 for the unlit one.
constexpr const char* kMessageNavTabFrames[4][2] = {
    {"MessageNavAllOn", "MessageNavAllOff"},
    {"MessageNavSysOn", "MessageNavSysOff"},
    {"MessageNavFightOn", "MessageNavFightOff"},
    {"MessageNavFriendOn", "MessageNavFriendOff"},
};
// The left edge of each tab from the centre, before the 6-point margin.
constexpr float kMessageNavTabLeft[4] = {-160, -80, 0, 80};

}  // namespace

MessageNavBar* MessageNavBar::loadWithType(int type, ZTLayer* commander) {
    return ztCreate<MessageNavBar>(ZT_INIT(initWithType, type, commander));
}

void MessageNavBar::loadSheets() {
    ui::loadSheet("SJob_01", "List_Sheet.plist");
    ui::loadSheet("MessageButtonDelOff", "Message_Sheet.plist");
    // The figures strip is the lists' own.
    ui::loadSheet("CommonPageNavBG", "HeroList_Sheet.plist");
}

bool MessageNavBar::initWithType(int type, ZTLayer* commander) {
    if (!ZTLayer::init()) return false;
    // The sheets must be in before the first sprite or button below asks for a frame.
    loadSheets();
    sceneType_ = type;
    parentCommander_ = commander;
    const Helper* helper = Helper::sharedHelper();
    const float w = helper->winSizeW();
    // Taking winSizeHFix into h moves the whole bar up by that amount, tabs and figures together.
    const float h = helper->winSizeH() + helper->winSizeHFix();
    enableOneByOneTouches(kTouchPriority, true);

    navBG_ = ui::addSprite(this, "CommonListNavBG", CGPointMake(w, h + 138));
    for (int k = 0; k < 4; ++k) {
        const char* on = kMessageNavTabFrames[k][0];
        const char* off = kMessageNavTabFrames[k][1];
        // The tab of the shown kind uses its lit frame at rest as well as when pressed. It starts
        // at zero because its place depends on its width, known only once it is built.
        tabs_[k] = ui::addButton(
            this,
            {.normal = k == sceneType_ ? on : off, .pressed = on, .pressAnimation = false, .priority = kTouchPriority},
            CGPointZero, [this, k](ZTMenuItem*) {
                switch (k) {
                    case kAll:
                        allMenuClick(nullptr);
                        break;
                    case kSystem:
                        sysMenuItem(nullptr);
                        break;
                    case kFight:
                        fightMenuClick(nullptr);
                        break;
                    // k runs from 0 to 3, so only kFriend gets here.
                    default:
                        friendMenuClick(nullptr);
                        break;
                }
            });
        const float half = tabs_[k]->contentSize().width / 2;
        // The menu around the tab is moved, not the tab itself. With a tab 68 wide, kind 1 has its
        // centre at -80 + 34 + 6 = -40 from w and so covers -74 to -6.
        ui::menuOf(tabs_[k])->setPosition(CGPointMake(w + kMessageNavTabLeft[k] + half + 6, h + 138));
    }
    toolsBG_ = ui::addSprite(this, "CommonPageNavBG", CGPointMake(w, h + 107));
    const ui::TextStyle figure{
        .size = 11, .colour = kMessageNavFigureColour, .box = {150, 30}, .align = kZTTextAlignmentLeft};
    bagLabel_ = ui::addStrokedLabel(this, "信件: ", figure, CGPointMake(w - 66, h + 111));
    pageLabel_ = ui::addStrokedLabel(this, "页码: ", figure, CGPointMake(w + 156, h + 111));
    return true;
}

// The kind indexes kScreenNames unchecked, so it must be 0 to 3.
void MessageNavBar::post(int kind) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                               ZTString::stringWithString(kScreenNames[kind]));
}

void MessageNavBar::allMenuClick(ZTObject*) { post(kAll); }
void MessageNavBar::sysMenuItem(ZTObject*) { post(kSystem); }
void MessageNavBar::fightMenuClick(ZTObject*) { post(kFight); }
void MessageNavBar::friendMenuClick(ZTObject*) { post(kFriend); }

void MessageNavBar::setNavInfo(const nlohmann::json& info) {
    bagLabel_.setText(this, fmt::format("信件: {}", ztJsonStringOf(info, "total")));
    pageLabel_.setText(this, fmt::format("页码: {}/{}", ztJsonStringOf(info, "page"), ztJsonStringOf(info, "pages")));
}

bool MessageNavBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    if (navBG_ && ui::touchInBox(navBG_.get(), touch, false)) return true;
    return toolsBG_ && ui::touchInBox(toolsBG_.get(), touch, false);
}
