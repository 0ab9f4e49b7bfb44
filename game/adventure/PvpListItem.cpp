/*
 * Builds one ladder row from a server entry and passes its button presses on to the page.
 * initWithDict keeps the entry, lays out the texts and the leader card, and compares the entry's
 * uid with the current user's to choose between the salary and the challenge button. The two click
 * handlers look up the weakly held commander and call it with the row itself, so the page can read
 * uid() and itemDict() from it. setSelf and hideRope only change the look and are called by the
 * list afterwards.
 */
#include "game/adventure/PvpListItem.h"

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

// The captions of the row's figures.
constexpr const char* kScoreText = "修为";
constexpr const char* kSalaryText = "俸禄";
constexpr const char* kLevelText = "等级";
constexpr const char* kStrengthText = "战力";

constexpr ztColor3B kSalaryColour{163, 35, 0};

// Every camp number other than 2 and 3 gets the "SmallCampIconZ" frame, so the row has an icon
// name for any input.
const char* campFrame(int camp) {
    if (camp == 3) return "SmallCampIconX";
    if (camp == 2) return "SmallCampIconS";
    return "SmallCampIconZ";
}

// Joins caption and value with a colon: a value of "500" under kSalaryText reads "俸禄: 500".
void addFigure(ZTNode* row, const char* caption, const nlohmann::json& value, CGPoint at, ztColor3B colour) {
    ui::addLabel(row, std::string(caption) + ": " + ztJsonString(value),
                 {.font = "Helvetica-Bold", .size = 11, .colour = colour, .box = {150, 30},
                  .align = kZTTextAlignmentLeft},
                 at);
}

}  // namespace

PvpListItem* PvpListItem::itemWithDict(const nlohmann::json& entry, ZTObject* commander) {
    return ztCreate<PvpListItem>(ZT_INIT(initWithDict, entry, commander));
}

std::string PvpListItem::uid() const { return ztJsonString(ztJsonMember(itemDict_, "f_uid")); }

bool PvpListItem::initWithDict(const nlohmann::json& entry, ZTObject* commander) {
    if (!ZTNode::init()) return false;
    // Stored before the layout because uid(), used below to choose the button, reads this copy and
    // not the entry argument.
    itemDict_ = entry;
    parentCommander_ = commander;
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("PvpListTitle", "PvpListSprite_Sheet.plist");

    bottomSprite_ = ui::addSprite(this, "PvpListRope", CGPointMake(0, -30));
    background_ = ui::addSprite(this, "PvpListItemBg", CGPointMake(0, 0));

    const ui::TextStyle rankStyle{.size = 12, .colour = {232, 216, 189}, .box = {100, 30}};
    ui::addOutlinedLabel(this, "第" + ztJsonString(ztJsonMember(entry, "f_ranking")) + "名", rankStyle,
                         CGPointMake(90, 24));
    const ui::TextStyle titleStyle{.size = 12, .colour = {255, 168, 168}, .box = {100, 30}};
    ui::addOutlinedLabel(this, ztJsonString(ztJsonMember(entry, "f_title")), titleStyle, CGPointMake(90, 8));

    const nlohmann::json record = SqlMan::sharedSqlMan()->getRoleCardRow(entry);
    // The leader card is optional: without a database row, or when the card cannot be loaded, the
    // row is built without it and card() returns null.
    if (!record.is_null()) {
        card_ = SmallCard::loadCardWithDict(record);
        if (card_) {
            card_->setPosition(CGPointMake(-88.8f, 0.5f));
            card_->setBigCardTrigger(KWUC::sharedKWUC()->rootLayer());
            card_->setParentCommander(commander);
            addChild(card_.get());
        }
    }

    ZTSprite* camp = ui::addSprite(this, campFrame(ztJsonInt(ztJsonMember(entry, "f_camp"))), CGPointMake(-48, 22));
    camp->setScale(0.5f);
    ui::addLabel(this, ztJsonString(ztJsonMember(entry, "f_nick")),
                 {.size = 12, .colour = {44, 31, 20}, .box = {150, 30}, .align = kZTTextAlignmentLeft},
                 CGPointMake(38, 22));

    const KWUC* kwuc = KWUC::sharedKWUC();
    // Just one of the two buttons is created, so the other pointer stays null for the life of the
    // row. Code that uses prizeButton_ or pkButton_ must check it, as pkShown does.
    if (uid() == kwuc->userID()) {
        prizeButton_ = ui::addButton(this, {.normal = "ButtonPrizeOff", .pressed = "ButtonPrizeOn",
                                            .priority = kTouchPriority},
                                     CGPointMake(90, -17), this, ZT_SELECTOR(PvpListItem, prizeClick));
        prizeButton_->setScale(kButtonScale);
        addFigure(this, kScoreText, ztJsonMember(entry, "f_pvp_score"), CGPointMake(20, 2), {0, 0, 0});
        addFigure(this, kSalaryText, ztJsonMember(entry, "f_salary"), CGPointMake(20, -18), kSalaryColour);
    } else {
        pkButton_ = ui::addButton(this, {.normal = "ButtonPVPOff", .pressed = "ButtonPVPOn",
                                         .priority = kTouchPriority},
                                  CGPointMake(90, -17), this, ZT_SELECTOR(PvpListItem, pkClick));
        pkButton_->setScale(kButtonScale);
        // A smaller number is a better rank. A player ranked 10 sees the button on rank 8 (10 >=
        // 8) and on rank 10, but not on rank 12. The ranking is read from KWUC once, while the row
        // is built, so a later change does not alter this row.
        pkButton_->setVisible(canChallenge(kwuc->userPvpRanking(), ztJsonInt(ztJsonMember(entry, "f_ranking"))));
        addFigure(this, kLevelText, ztJsonMember(entry, "f_player_level"), CGPointMake(20, 4), {0, 0, 0});
        addFigure(this, kStrengthText, ztJsonMember(entry, "f_pvp_strength"), CGPointMake(20, -10), {0, 0, 0});
        addFigure(this, kSalaryText, ztJsonMember(entry, "f_salary"), CGPointMake(20, -24), kSalaryColour);
    }

    // Passes on the background's size for the row itself; PvpListLayer later reads the row's
    // contentSize width to place it.
    Helper::sharedHelper()->setCS(background_->contentSize(), this);
    return true;
}

bool PvpListItem::pkShown() const { return pkButton_ && pkButton_->isVisible(); }

// Changes the background and the flag only. The button was already chosen by uid in initWithDict,
// so calling this on another player's row would not give it the salary button.
void PvpListItem::setSelf() {
    background_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("PvpListItemBgSelf"));
    isSelf_ = true;
}

void PvpListItem::hideRope() { bottomSprite_->setVisible(false); }

void PvpListItem::prizeClick(ZTObject*) {
    // The strong reference holds the commander through the call, even if handling the press takes
    // the page down. If the commander is gone, or is no PvpListItemCommander, the cast gives null
    // and the press does nothing.
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* page = dynamic_cast<PvpListItemCommander*>(commander.get())) page->prizeClick(this);
}

void PvpListItem::pkClick(ZTObject*) {
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* page = dynamic_cast<PvpListItemCommander*>(commander.get())) page->pkClick(this);
}
