/*
 * Shows a menu that depends on the channel and carries out the tapped entry. entriesFor picks an
 * ordered table of name and click pairs, loadPage turns each pair into a row, and a tap comes back
 * through trialItemClick to helpMainItemClick. There the click text is either one of six reserved
 * words, acted on at once, or the name of a screen to load.
 */
#include "game/social/HelpMainLayer.h"

#include <algorithm>
#include <array>

#include "engine/core/base/ZTNotificationCenter.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/Notice.h"
#include "game/social/HelpMainMenuItem.h"

namespace {

// One menu line before it becomes JSON. Both members point at string literals, so building the
// tables copies pointers and no text.
struct HelpMainEntry {
    const char* name;
    const char* click;
};

constexpr HelpMainEntry kHelpExit{"HelpMainLIstExit", "exitClick"};
constexpr HelpMainEntry kHelpBinding{"HelpMainLIstBinding", "HelpBindingLayer"};
constexpr HelpMainEntry kHelpSwitch{"HelpSwitchAccountTitle", "switchClick"};
constexpr HelpMainEntry kHelpCards{"HelpMainListCards", "HelpCardsLayer"};
constexpr HelpMainEntry kHelpWeapons{"HelpMainListWeapons", "HelpWeaponsLayer"};
constexpr HelpMainEntry kHelpZhenfas{"HelpMainListZhenfas", "HelpZhenFasLayer"};
constexpr HelpMainEntry kHelpItems{"HelpMainListItems", "HelpItemsLayer"};
constexpr HelpMainEntry kHelpFeedback{"HelpFeedbackTitle", "feedbackClick"};
constexpr HelpMainEntry kHelpFriend{"HelpFriendTitle", "friendClick"};
constexpr HelpMainEntry kHelpUserCentre{"HelpMainListUC", "ucClick"};
constexpr HelpMainEntry kHelpNotice{"HelpMainListAD", "noticeClick"};
constexpr HelpMainEntry kHelpSetting{"HelpMainListSetting", "HelpSettingLayer"};

// The channels whose menu puts the user centre second.
constexpr std::array<std::string_view, 5> kHelpUserCentreChannels = {"wzkw", "jlkw", "oekw", "fikw", "qrkw"};

void helpPostLayer(const std::string& screen) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screen));
}

}  // namespace

// The channel must match exactly. Any other value, an empty one included, falls to the last
// branch, so there is a menu for every channel: eleven entries for "gxkw", eight otherwise.
std::vector<nlohmann::json> HelpMainLayer::entriesFor(std::string_view channel) {
    std::vector<HelpMainEntry> entries;
    if (channel == "vhkw") {
        entries = {kHelpExit, kHelpBinding, kHelpCards, kHelpWeapons, kHelpZhenfas, kHelpItems, kHelpNotice,
                   kHelpSetting};
    } else if (channel == "gxkw") {
        entries = {kHelpExit,    kHelpSwitch,   kHelpCards,  kHelpWeapons,     kHelpZhenfas, kHelpItems,
                   kHelpFeedback, kHelpFriend, kHelpUserCentre, kHelpNotice, kHelpSetting};
    } else if (std::find(kHelpUserCentreChannels.begin(), kHelpUserCentreChannels.end(), channel) !=
               kHelpUserCentreChannels.end()) {
        entries = {kHelpExit, kHelpUserCentre, kHelpCards, kHelpWeapons, kHelpZhenfas, kHelpItems, kHelpNotice,
                   kHelpSetting};
    } else {
        // The same eight entries as in the branch above, with the user centre after the albums
        // instead of second.
        entries = {kHelpExit, kHelpCards, kHelpWeapons, kHelpZhenfas, kHelpItems, kHelpUserCentre, kHelpNotice,
                   kHelpSetting};
    }
    std::vector<nlohmann::json> dicts;
    // The nested braces become a JSON object rather than an array, because each inner pair starts
    // with a string.
    for (const HelpMainEntry& entry : entries) dicts.push_back({{"name", entry.name}, {"click", entry.click}});
    return dicts;
}

HelpMainLayer* HelpMainLayer::layer() { return ztCreate<HelpMainLayer>(ZT_INIT(init)); }

bool HelpMainLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("HelpMainTitle", "Help_Sheet.plist");
    setTouchEnabled(true);
    ui::logPageView(this, "HelpMainLayer");
    const Helper* helper = Helper::sharedHelper();
    trial::buildListArea(this, 119);
    // Bar and title share this centre; the bar is added first so that the title lies over it.
    const CGPoint navAt = CGPointMake(helper->winSizeW(), helper->winSizeH() + helper->winSizeHFix() + 133);
    ui::addSprite(this, "CommonNavBG", navAt);
    ui::addSprite(this, "HelpMainTitle", navAt);
    loadPage();
    return true;
}

void HelpMainLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

void HelpMainLayer::loadPage() {
    cleanItemList();
    const std::vector<nlohmann::json> entries = entriesFor(KWUC::sharedKWUC()->hockName());
    // The menu is exactly as high as its rows, short or not.
    trial::ListPlan plan;
    // Eight entries make 464 points of content, eleven make 638.
    plan.contentHeight = kRowPitch * static_cast<float>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Centres run down from the top: with eight entries the first is at 464 - 29 = 435 and the
        // last at 29, half a row above the bottom.
        plan.rowY.push_back(plan.contentHeight - kRowPitch / 2 - kRowPitch * static_cast<float>(i));
    }
    ScrollMan::sharedScrollMan()->setContentHeight(plan.contentHeight, true);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        HelpMainMenuItem* row = HelpMainMenuItem::itemWithDict(entries[i]);
        // The plan already has a place for each entry, so an entry without a row leaves its place
        // blank and the others do not move.
        if (!row) continue;
        trial::addRow(row, this, plan, i);
        itemList_.emplace_back(row);
    }
}

// The cast is unchecked. It holds because loadPage makes each row of this menu a HelpMainMenuItem;
// a row of another kind added here would break it.
void HelpMainLayer::trialItemClick(TrialRow* row) { helpMainItemClick(static_cast<HelpMainMenuItem*>(row)); }

void HelpMainLayer::helpMainItemClick(HelpMainMenuItem* row) {
    // Read from the row's own entry, so the action stays tied to the row whatever order the
    // channel's menu has.
    const std::string click = ztJsonString(ztJsonMember(row->itemDict(), "click"));
    HockMan* hock = HockMan::sharedHockMan();
    if (click == "exitClick") {
        hock->logout(false);
    } else if (click == "noticeClick") {
        Notice::sharedNotice()->show(trial::requestLayer(this));
    } else if (click == "switchClick") {
        hock->accountManage();
    } else if (click == "feedbackClick") {
        hock->userFeedBack();
    } else if (click == "friendClick") {
        hock->inviteFriend(kInviteText);
    } else if (click == "ucClick") {
        hock->userCenter();
    } else {
        // Whatever is not a reserved word goes out as a screen name, unchecked. A further page
        // therefore needs an entry in the tables above and no branch here, and a new action word
        // needs its branch before this one.
        helpPostLayer(click);
    }
}

void HelpMainLayer::cleanItemList() { trial::cleanItemList(itemList_); }
