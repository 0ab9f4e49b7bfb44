/*
 * Lays out the tab bar's sprites, three tab buttons and two outlined figures, and turns a server
 * reply's JSON into the text of those figures. initWithType stores the kind before anything is
 * drawn, because the lit tab, the search field and later the wording of the figures all depend on
 * it. Tab taps leave as notifications that carry a layer name, so the bar itself keeps its kind
 * for life. Replies come in through setNavInfo, which picks a formatter by kind, and each
 * formatter ends in setFigure. The typed id goes the other way, from idInput_ through searcher to
 * the weakly held parent.
 */
#include "game/social/FriendNavBar.h"

#include <fmt/format.h>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/labels/ZTTextInput.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"
#include "game/shell/WingSaber.h"

namespace {

const ztColor3B kFriendNavFigureColour{232, 216, 189};
// The row is the kind. Column 0 is the lit frame, used at rest by the current tab and while
// pressed by every tab; column 1 is the resting frame of the other tabs.
constexpr const char* kFriendNavTabFrames[3][2] = {
    {"FriendNavMyOn", "FriendNavMyOff"},
    {"FriendNavEnemyOn", "FriendNavEnemyOff"},
    {"FriendNavAddOn", "FriendNavAddOff"},
};
// The left edge of each tab from the centre, before the 6-point margin.
constexpr float kFriendNavTabLeft[3] = {-160, -80, 0};

}  // namespace

FriendNavBar* FriendNavBar::loadWithType(int type, ZTLayer* commander) {
    return ztCreate<FriendNavBar>(ZT_INIT(initWithType, type, commander));
}

void FriendNavBar::loadSheets() {
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("FriendOptionBG", "Friend_Sheet.plist");
}

bool FriendNavBar::initWithType(int type, ZTLayer* commander) {
    if (!ZTLayer::init()) return false;
    loadSheets();
    curLayer_ = type;
    parentCommander_ = commander;
    const Helper* helper = Helper::sharedHelper();
    // makeSearch reads both of these again, so they have to be set before it runs.
    winSizeHFix_ = helper->winSizeHFix();
    winSizeHUp_ = helper->is4Inch() ? 5 : 0;
    const float w = helper->winSizeW();
    const float h = helper->winSizeH() + winSizeHFix_;
    enableOneByOneTouches(kTouchPriority, true);

    navBG_ = ui::addSprite(this, "CommonListNavBG", CGPointMake(w, h + 138));
    using Click = void (FriendNavBar::*)(ZTObject*);
    // Indexed by kind like the frames, the left edges and tabs_, so all four must stay in the same
    // order.
    static constexpr Click clicks[3] = {&FriendNavBar::myFriendMenuClick, &FriendNavBar::enemyMenuClick,
                                        &FriendNavBar::addMenuClick};
    // Every tab is placed by the width of the friends tab.
    float half = 0;
    for (int k = 0; k < 3; ++k) {
        const char* on = kFriendNavTabFrames[k][0];
        const char* off = kFriendNavTabFrames[k][1];
        const Click click = clicks[k];
        // The button is made at the origin and its menu is moved instead, which is why
        // placeWingSaber reads the menu's position and not the button's.
        tabs_[k] = ui::addButton(this,
                                 {.normal = k == curLayer_ ? on : off, .pressed = on, .pressAnimation = false,
                                  .priority = kTouchPriority},
                                 CGPointZero, [this, click](ZTMenuItem* sender) { (this->*click)(sender); });
        // Set in the first pass and reused by the next two, so the loop has to begin with the
        // friends tab. With a friends tab 70 points wide, half is 35 and the enemy tab lands at w
        // - 80 + 35 + 6 = w - 39.
        if (k == 0) half = tabs_[k]->contentSize().width / 2;
        ui::menuOf(tabs_[k].get())->setPosition(CGPointMake(w + kFriendNavTabLeft[k] + half + 6, h + 138));
    }
    toolsBG_ = ui::addSprite(this, "CommonPageNavBG", CGPointMake(w, h + 107));
    bagLabel_ = addFigure(bagLabelStroke_, CGPointMake(w - 66, h + 111));
    pageLabel_ = addFigure(pageLabelStroke_, CGPointMake(w + 148, h + 111));
    // The other kinds leave idInput_ and friendSearchInput_ null, which searcher and ztTouchBegan
    // test for.
    if (curLayer_ == kAdd) makeSearch();
    placeWingSaber();
    return true;
}

// The label is placed before its first outline is made, since nothing here positions the outline
// afterwards. Label at order 1, outline at 0 keeps the text on top.
ZTLabelTTF* FriendNavBar::addFigure(ZTRenderTexture*& stroke, CGPoint position) {
    ZTLabelTTF* label = ui::makeLabel(" ", {.font = kCountFont, .size = 11, .colour = kFriendNavFigureColour,
                                            .box = {150, 30}, .align = kZTTextAlignmentLeft});
    label->setPosition(position);
    addChild(label, 1);
    setFigure(label, stroke, " ");
    return label;
}

void FriendNavBar::setFigure(ZTLabelTTF* label, ZTRenderTexture*& stroke, const std::string& text) {
    if (!label) return;
    label->setString(text);
    // The outline is held only by a raw pointer, so it is replaced right after its removal. If
    // createStroke gives none, the pointer is null and the next call simply has nothing to remove.
    if (stroke) stroke->removeFromParentAndCleanup(true);
    stroke = Helper::sharedHelper()->createStroke(label, 1, ztColor3B{0, 0, 0});
    if (stroke) addChild(stroke, 0);
}

void FriendNavBar::makeSearch() {
    const Helper* helper = Helper::sharedHelper();
    const float w = helper->winSizeW();
    const float h = helper->winSizeH() + winSizeHFix_;
    friendSearchInput_ = ui::addSprite(this, "FriendSearchInput", CGPointMake(w + 50, h + 110));
    idInput_ = ZTTextInput::textFieldWithSprite(friendSearchInput_.get(), "请输入仙友ID", CGSizeMake(100, 20),
                                                "Helvetica-Bold", 14, 1);
    idInput_->setMaxLength(8);
    idInput_->setHoldColor(ztColor3B{208, 168, 111});
    idInput_->setRealColor(ztColor3B{237, 202, 125});
    addChild(idInput_.get(), 2);
    ZTMenuItemImage* search = ui::addButton(
        this, {.normal = "FriendSearcherOff", .pressed = "FriendSearcherOn", .priority = kTouchPriority},
        CGPointMake(w + 108, h + 86 - winSizeHUp_), this, ZT_SELECTOR(FriendNavBar, searcher));
    ui::menuOf(search)->setScale(0.9f);
}

// Runs from both initWithType and onEnter. The flag is set only once the notifier is really on the
// bar, so a notice that was not yet pending at build time gets another chance at the next onEnter.
void FriendNavBar::placeWingSaber() {
    if (wingSaberFriendReLoaded_ || !KWUC::sharedKWUC()->wingSaberFriendRe() || !tabs_[kAdd]) return;
    WingSaber* saber = WingSaber::loadWingSaber();
    if (!saber) return;
    saber->setPosition(ui::menuOf(tabs_[kAdd].get())->position());
    addChild(saber, WingSaber::kZOrder);
    saber->fromFriendRe(0);
    wingSaberFriendReLoaded_ = true;
}

void FriendNavBar::onEnter() {
    ZTLayer::onEnter();
    placeWingSaber();
}

void FriendNavBar::myFriendMenuClick(ZTObject*) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString("FriendLayer"));
}

void FriendNavBar::enemyMenuClick(ZTObject*) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString("EnemyLayer"));
}

void FriendNavBar::addMenuClick(ZTObject*) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                               ZTString::stringWithString("FriendAddLayer"));
}

// The kind is stored unchecked, so one outside 0 to 2 lights no tab and its figures stay blank.
void FriendNavBar::setNavInfo(const nlohmann::json& info) {
    switch (curLayer_) {
        case kFriends: friendNav(info); break;
        case kEnemies: enemyNav(info); break;
        case kAdd: addFriendNav(info); break;
        default: break;
    }
}

// The count comes from the reply but the cap from the player's own state: a total of 12 with a cap
// of 50 reads 12/50.
void FriendNavBar::friendNav(const nlohmann::json& info) {
    setFigure(bagLabel_, bagLabelStroke_,
              fmt::format("仙友: {}/{}", ztJsonString(ztJsonMember(info, "total")),
                          KWUC::sharedKWUC()->userMaxFriend()));
    setFigure(pageLabel_, pageLabelStroke_,
              fmt::format("页码: {}/{}", ztJsonString(ztJsonMember(info, "page")),
                          ztJsonString(ztJsonMember(info, "pages"))));
}

void FriendNavBar::enemyNav(const nlohmann::json& info) {
    setFigure(bagLabel_, bagLabelStroke_, fmt::format("宿敌: {}", ztJsonString(ztJsonMember(info, "total"))));
    setFigure(pageLabel_, pageLabelStroke_,
              fmt::format("页码: {}/{}", ztJsonString(ztJsonMember(info, "page")),
                          ztJsonString(ztJsonMember(info, "pages"))));
}

void FriendNavBar::addFriendNav(const nlohmann::json& info) {
    // The size changes before setFigure, because the outline is drawn from the label as it stands;
    // the other way round it would be made for the 11-point text. The page figure stays blank on
    // this bar.
    if (bagLabel_) bagLabel_->setFontSize(13);
    setFigure(bagLabel_, bagLabelStroke_, fmt::format("你的ID: {}", ztJsonString(ztJsonMember(info, "f_url"))));
}

void FriendNavBar::searcher(ZTObject*) {
    // The strong reference keeps the screen alive through the search. The text is a copy of its
    // own and goes over unchecked, so judging an empty or odd id is up to the screen.
    Ref<ZTLayer> commander = parentCommander_.lock();
    auto* searching = dynamic_cast<FriendSearcher*>(commander.get());
    if (!searching || !idInput_) return;
    const std::string text = idInput_->getText();
    searching->searcher(text);
}

bool FriendNavBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    if (idInput_) {
        // Unmarked on every touch first, so a touch elsewhere ends the field's clicked state. The
        // field is tested before the strip because it lies over it (h + 110 against h + 107), and
        // the strip would otherwise claim the touch.
        idInput_->setClicked(false);
        if (friendSearchInput_ && ui::touchInBox(friendSearchInput_.get(), touch, false)) {
            idInput_->setClicked(true);
            return false;
        }
    }
    if (navBG_ && ui::touchInBox(navBG_.get(), touch, false)) return true;
    return toolsBG_ && ui::touchInBox(toolsBG_.get(), touch, false);
}
