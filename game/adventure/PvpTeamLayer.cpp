/*
 * Shows the PvP team and, below it, the log of lost fights. init draws the header and the team at
 * once from local data, then asks for the log, whose reply runs through requestFinished to
 * showEnmities. The log lives in the shared ScrollMan, which init sets up before the request goes
 * out and onExit gives back. Both showMyCards and showEnmities remove what they drew before, so
 * each can be called again. Tapping a card only posts "LOADLAYER" with the name of a picker.
 */
#include "game/adventure/PvpTeamLayer.h"

#include <cmath>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/adventure/PvpNavBar.h"
#include "game/adventure/TrialRow.h"
#include "game/cards/TeamSlots.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"

namespace {

constexpr ztColor3B kPvpTeamTotalColour{55, 33, 9};
constexpr ztColor3B kPvpTeamDateColour{170, 170, 170};
constexpr ztColor3B kPvpTeamTextColour{204, 204, 204};
// The heights of the cards and of the totals are both offsets from winSizeH + winSizeHFix.
constexpr float kPvpTeamCardY = 7.5f;
constexpr float kPvpTeamTotalsY = -51.2f;

}  // namespace

PvpTeamLayer* PvpTeamLayer::layer() { return ztCreate<PvpTeamLayer>(ZT_INIT(init)); }

// The scroller is shared between pages, so it is released and emptied of this page's lines before
// the base class finishes the exit.
void PvpTeamLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

bool PvpTeamLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("MainEmailOff", "MainLayer_Sheet.plist");
    PvpNavBar::loadSheets();
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    // The taller screen gets a higher log window, and the scroller's position moves down with it.
    scrollH_ = helper->is4Inch() ? 195 : 106;
    scrollUp_ = helper->is4Inch() ? 334 : 200;
    setTouchEnabled(true);

    pvpNavBar_ = PvpNavBar::loadWithType(PvpNavBar::kTeam, this);
    // Without a header the page counts as failed, so the code after this may use the bar
    // unchecked.
    if (!pvpNavBar_) return false;
    addChild(pvpNavBar_);
    // On a team bar this leads to pvpNav, which reads KWUC and ignores the object passed here.
    pvpNavBar_->setNavInfo({{"page", "1"}});

    auto at = [this](float dx, float dy) { return CGPointMake(winSizeW_ + dx, winSizeH_ + dy + winSizeHFix_); };
    ui::addSprite(this, "MainFormation", at(0, 5.5f));
    ui::addSprite(this, "MainFormationTitle", at(-100, 64));
    // The log's backdrop.
    if (ZTSprite* backdrop = ZTSprite::spriteWithFile("BlackBG.png")) {
        backdrop->setScaleX(1.755f);
        backdrop->setScaleY(0.8f);
        backdrop->setPosition(at(0, -207));
        backdrop->setOpacity(130);
        addChild(backdrop);
    }
    ui::addSprite(this, "PvpLogTitle", at(0, -79));

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    scroller->setPosition(CGPointMake(0, winSizeH_ - scrollUp_));
    // The content starts exactly as high as the window, so there is nothing to scroll until
    // showEnmities sets the height for the lines.
    scroller->setContentHeight(scrollH_ + 2 * winSizeHFix_, true);
    scroller->setTypeUsed(2);
    scroller->onlyScroll();

    ui::logPageView(this, kPageName);
    // The team comes first because it needs no reply: it is on screen while the log is still
    // awaited.
    showMyCards();
    loadPage();
    return true;
}

void PvpTeamLayer::showMyCards() {
    for (const Ref<SmallCard>& card : cards_) card->removeFromParentAndCleanup(true);
    cards_.clear();
    const nlohmann::json team = SqlMan::sharedSqlMan()->getPvpTeam();
    for (const nlohmann::json& row : team) {
        SmallCard* card = teamslots::slotCard(row);
        // A row that yields no card is skipped. The others keep their places, since x comes from
        // "f_order" and not from the row's index.
        if (!card) continue;
        const float x = teamslots::slotX(ztJsonInt(ztJsonMember(row, "f_order")));
        card->setPosition(CGPointMake(winSizeW_ + x, winSizeH_ + kPvpTeamCardY + winSizeHFix_));
        addChild(card);
        // Names this page as the receiver of the card's taps, which arrive in smallCardClick.
        card->setParentLayer(this);
        cards_.emplace_back(card);
    }

    const teamslots::Totals totals = teamslots::totals(1);
    const ui::TextStyle style{.size = 9, .colour = kPvpTeamTotalColour, .box = {150, 30}};
    const float y = winSizeH_ + kPvpTeamTotalsY + winSizeHFix_;
    // The label pointers hold no reference, so the old labels are removed and the pointers set
    // anew in the same pass.
    if (lpLabel_) lpLabel_->removeFromParentAndCleanup(true);
    if (apLabel_) apLabel_->removeFromParentAndCleanup(true);
    lpLabel_ = ui::addLabel(this, totals.lp, style, CGPointMake(winSizeW_ - 40, y));
    apLabel_ = ui::addLabel(this, totals.ap, style, CGPointMake(winSizeW_ + 82, y));
}

void PvpTeamLayer::smallCardClick(SmallCard* card) {
    if (!card) return;
    // A card without a dict counts as not the leader's and opens the slave picker.
    const bool master = card->thisCardDict() && ztJsonInt(ztJsonMember(*card->thisCardDict(), "f_is_master")) >= 1;
    ZTNotificationCenter::defaultCenter().postNotificationName(
        "LOADLAYER", ZTString::stringWithString(master ? "selectPvpMaster" : "selectPvpSlave"));
}

void PvpTeamLayer::loadPage() {
    trial::call(this, kLogPath, nlohmann::json::object(), &PvpTeamLayer::requestFinished, {.action = kLogAction});
}

void PvpTeamLayer::requestFinished(const nlohmann::json& payload) {
    // Something other than an object leaves the present log standing, whereas an object without a
    // usable "list" empties it.
    if (!payload.is_object()) return;
    showEnmities(ztJsonMember(payload, "list"));
}

// Rounded down, so the lines stay on whole points: a fix of 22.5 gives 67.
float PvpTeamLayer::logFoot() const { return std::floor(winSizeHFix_ + 45); }

// The name sits on the entry itself, the camp, level and result inside its "f_content". Camp 1
// gives the first tag, every other value the second. For camp 1, name A, level 12, "f_ret" 1,
// ranking 30 and title T the text is "【西周】A Lv12 主动找你斗法并击败了你，仙阶跌落至 30 【T】".
std::string PvpTeamLayer::enmityText(const nlohmann::json& entry) {
    const nlohmann::json& content = ztJsonMember(entry, "f_content");
    std::string text = ztJsonInt(ztJsonMember(content, "f_camp")) == 1 ? "【西周】" : "【殷商】";
    text += ztJsonString(ztJsonMember(entry, "f_from_name")) + " Lv" + ztJsonString(ztJsonMember(content, "f_level")) +
            " 主动找你斗法并击败了你";
    if (ztJsonInt(ztJsonMember(content, "f_ret")) == 1) {
        text += "，仙阶跌落至 " + ztJsonString(ztJsonMember(content, "f_ranking")) + " 【" +
                ztJsonString(ztJsonMember(content, "f_title")) + "】";
    }
    return text;
}

void PvpTeamLayer::showEnmities(const nlohmann::json& entries) {
    cleanItemList();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    VKScrollView* view = scroller->scrollView();
    const float foot = logFoot();
    // Anything but an array counts as no entries, which clears the log.
    const std::size_t n = entries.is_array() ? entries.size() : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const nlohmann::json& entry = entries[i];
        // With a foot of 45 and the pitch of 28, the first entry sits at 73 and the second at 101.
        const float y = foot + kLinePitch * static_cast<float>(i + 1);
        ZTLayer* line = ZTLayer::node();
        // The line layer is never moved from its origin; its labels carry the full height y
        // themselves.
        line->setAnchorPoint(CGPointMake(0, 0));
        ZTLabelTTF* date = ZTLabelTTF::labelWithString(ztJsonString(ztJsonMember(entry, "f_date")), "Helvetica-Bold",
                                                       10, CGSizeMake(60, 30), kZTTextAlignmentRight,
                                                       kZTVerticalTextAlignmentTop);
        date->setColor(kPvpTeamDateColour);
        date->setPosition(CGPointMake(32, y));
        line->addChild(date);
        ZTLabelTTF* text = ZTLabelTTF::labelWithString(enmityText(entry), "Helvetica-Bold", 11, CGSizeMake(228, 30),
                                                       kZTTextAlignmentLeft, kZTVerticalTextAlignmentTop);
        text->setColor(kPvpTeamTextColour);
        text->setPosition(CGPointMake(182, y));
        line->addChild(text);
        if (view) view->addChild(line);
        itemList_.emplace_back(line);
    }
    // Leaves one pitch above the top entry: two entries on a foot of 45 give 45 + 3 * 28 = 129,
    // and an empty log gives 73.
    scroller->setContentHeight(foot + kLinePitch * static_cast<float>(n + 1), true);
    if (view) view->setBounces(false);
}

void PvpTeamLayer::cleanItemList() {
    // The list is taken first: removing a line may end the last hold on it.
    std::vector<Ref<ZTLayer>> lines = std::move(itemList_);
    // A moved-from vector is valid but its content is not specified, so it is emptied explicitly.
    itemList_.clear();
    for (const Ref<ZTLayer>& line : lines) {
        line->removeAllChildrenWithCleanup(true);
        line->removeFromParentAndCleanup(true);
    }
}
