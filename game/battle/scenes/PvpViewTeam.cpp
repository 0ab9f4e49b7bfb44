/*
 * Fills a pop-up with both teams of the last fight and builds it from scratch at each opening.
 * show clears what is left of the former opening, loads the sheets, draws a header and the card
 * rows for each side, and only then puts itself on the layer. Both sides run through the same
 * code, showMainInfo and showTeamInfo, and differ in their offsets and in the reply key given to
 * sideOf. clearOpening and leaveLayer undo an opening in two steps, first the content and then the
 * place on the layer.
 */
#include "game/battle/scenes/PvpViewTeam.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

using nlohmann::json;

constexpr ztColor3B kTeamWhite{255, 255, 255};
constexpr ztColor3B kNickColour{255, 241, 121};
constexpr ztColor3B kCardNameColour{255, 230, 153};
constexpr ztColor3B kFigureColour{20, 15, 10};
constexpr CGSize kTextBox{150, 30};
// The gap after the first row is 11 wider than the further ones; show lays the silver line into
// it, at 83.8 between the row offsets 124 and 44.
constexpr float kSecondRowDrop = 80;
constexpr float kFurtherRowDrop = 69;

CGPoint at(float x, float y) { return Helper::sharedHelper()->cp(x, y, 0, 0); }

ui::TextStyle style(float size, ztHAlignment align, ztColor3B colour) {
    return {.size = size, .colour = colour, .box = kTextBox, .align = align};
}

std::string text(const json& record, const char* key) { return ztJsonString(ztJsonMember(record, key)); }

}  // namespace

PvpViewTeam* PvpViewTeam::sharedPvpViewTeam() { return sharedPopUp<PvpViewTeam>(); }

std::string PvpViewTeam::jobFrame(int job) {
    // Any job outside the range is mapped before the name is built, so 7 gives "SJob_07" while 0
    // and 15 both give "SJob_01", and the name is one of 14.
    if (job < 1 || job > 14) job = 1;
    return fmt::format("SJob_{:02}", job);
}

// The frame has to be in the cache by now; show loads the sheet of the job icons before it builds
// a row.
ZTSprite* PvpViewTeam::getJob(int job) { return ZTSprite::spriteWithSpriteFrameName(jobFrame(job)); }

float PvpViewTeam::rowY(int k, float y0) {
    // With y0 at 300 the rows 0 to 3 stand at 300, 220, 151 and 82. A negative k counts as the
    // first row.
    if (k <= 0) return y0;
    return y0 - kSecondRowDrop - kFurtherRowDrop * float(k - 1);
}

float PvpViewTeam::firstRowY() {
    const Helper* helper = Helper::sharedHelper();
    // Only the window figure is cut to a whole number, so 240.5 counts as 240; the correction from
    // winSizeHFix is added as it is.
    return std::trunc(helper->winSizeH()) + helper->winSizeHFix() + 124;
}

bool PvpViewTeam::init() {
    if (!ZTLayer::init()) return false;
    // Registered as the pop-up enters, before its children: the close
    // button's menu and the small cards are asked first.
    enableOneByOneTouches(kTouchPriority, true);
    setVisible(false);
    return true;
}

json PvpViewTeam::sideOf(const char* key) {
    const json fight = KWUC::sharedKWUC()->lastFightDict();
    // This refers into the local copy of the reply, which ends with the function, so the side has
    // to be returned by value. The empty object given for a missing side lets callers read keys
    // without a check of their own.
    const json& side = ztJsonMember(fight, key);
    return side.is_object() ? side : json::object();
}

void PvpViewTeam::show(ZTLayer* layer) {
    if (!layer || running()) return;
    // Holds the pop-up while leaveLastLayer runs, as that may take it off a former parent and drop
    // the parent's reference.
    Ref<PvpViewTeam> keep(this);
    leaveLastLayer();
    // The instance is used again and again, and everything below only adds children; without this,
    // rows left from an earlier opening would show through the new ones.
    removeAllChildrenWithCleanup(true);

    ui::loadSheet("MainHorn", "Common_Sheet.plist");
    ui::loadSheet("FightEndBtnYesOff", "FightEndLayerSprite_EffectSheet.plist");
    ui::loadSheet("PvpEndSilverLine", "PvpEndSprite_Sheet.plist");
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    // The job icons sit with the card frames.
    ui::loadSheet("SJob_01", "MCardFrameSprite_Sheet.plist");
    // A weak reference, so the pop-up, which lives for the whole run, does not keep a closed
    // screen alive.
    parentLayer_ = layer;
    ui::logPageView(this, "PvpViewTeam");

    ui::addSprite(this, "PvpEndBG", Helper::sharedHelper()->cp(0, -50, 0, 55));
    ui::addSprite(this, "PvpEndHeader", at(0, 200));
    ui::addSprite(this, "PvpEndGlodLine", at(0, 161.5f));
    showOurMainInfo();
    showTeamInfo(0);
    ui::addSprite(this, "PvpEndVs", at(0, 198));
    showMonsterMainInfo();
    showTeamInfo(1);
    ui::addSprite(this, "PvpEndSilverLine", at(0, 83.8f));
    ZTMenuItemImage* closeButton =
        ui::addButton(this, {.normal = "FightEndBtnYesOff", .pressed = "FightEndBtnYesOn", .priority = kTouchPriority},
                      at(0, -212), this, ZT_SELECTOR(PvpViewTeam, closeClick));
    closeButton->setScale(0.8f);

    opened();
    setPosition(CGPointZero);
    // Undoes the hiding done by init and clearOpening; without it a later opening would stay
    // invisible. The pop-up joins the layer last, when it is fully built.
    setVisible(true);
    layer->addChild(this, kZOrder);
}

// The numbers are the x offsets of the emblem, the nick and the left-aligned text lines. Only the
// emblems mirror each other, at -135 and 135.
void PvpViewTeam::showOurMainInfo() { showMainInfo(sideOf("our_data"), -135, -82, -30); }

void PvpViewTeam::showMonsterMainInfo() { showMainInfo(sideOf("pk_data"), 135, 60, 112); }

void PvpViewTeam::showMainInfo(const json& side, float emblemX, float nickX, float textX) {
    // Any camp but 1 gets the second emblem, so a header is never without one.
    ui::addSprite(this, ztJsonInt(ztJsonMember(side, "f_camp")) == 1 ? "MainTribeZ" : "MainTribeS", at(emblemX, 202));
    ui::addLabel(this, text(side, "f_nick"), style(12, kZTTextAlignmentCenter, kNickColour), at(nickX, 220));
    const ui::TextStyle figure = style(10, kZTTextAlignmentLeft, kTeamWhite);
    ui::addLabel(this, "Lv:    " + text(side, "f_level"), figure, at(textX, 202));
    ui::addLabel(this, "实力: " + text(side, "f_pvp_strength"), figure, at(textX, 188));
    // A formation id without a row (or no id at all) names no formation.
    const int zhenfaId = ztJsonInt(ztJsonMember(side, "f_zhenfa"));
    // The database is asked only for an id above 0. The caption below is drawn either way, with
    // nothing after it when no name was found.
    const std::string zhenfa = zhenfaId > 0 ? text(SqlMan::sharedSqlMan()->getZhenfaDataByID(zhenfaId), "f_name") : "";
    ui::addLabel(this, "阵法: " + zhenfa, figure, at(textX, 174));
}

void PvpViewTeam::showTeamInfo(int side) {
    // Has to stay a named local: cards refers into it, and a temporary passed straight to
    // ztJsonMember would leave that reference dangling.
    const json team = sideOf(side == 0 ? "our_data" : "pk_data");
    const json& cards = ztJsonMember(team, "f_pvp");
    if (!cards.is_array()) return;
    json shown = json::array();
    for (const json& entry : cards) {
        if (shown.size() == kMaxCards) break;
        // An entry that is no object is replaced by an empty one and not skipped, so the entries
        // after it keep their place in the list handed to getRoleCardRows.
        shown.push_back(entry.is_object() ? entry : json::object());
    }
    const json records = SqlMan::sharedSqlMan()->getRoleCardRows(shown);
    if (!records.is_array()) return;

    const float x = Helper::sharedHelper()->winSizeW();
    const float y0 = firstRowY();
    const bool ours = side == 0;
    const ui::TextStyle figure = style(9, kZTTextAlignmentLeft, kFigureColour);
    for (int k = 0; k < int(records.size()) && k < kMaxCards; ++k) {
        const json& record = records[std::size_t(k)];
        // k goes on counting past a skipped record, so an empty place leaves a gap in the column:
        // with nothing in record 1, record 2 is still drawn in the third row.
        if (!record.is_object() || ztJsonInt(ztJsonMember(record, "f_system_card_id")) <= 0) continue;
        const float y = rowY(k, y0);
        // In each such pair the first offset from x is for the player's column, the second for the
        // opponent's.
        ui::addSprite(this, "PvpEndCardBG", CGPointMake(x + (ours ? -80 : 82), y));
        // Without a card view the row still gets its job icon, name and figures, as these come
        // from the record alone.
        if (SmallCard* card = SmallCard::loadCardWithDict(record)) {
            card->setPosition(CGPointMake(x + (ours ? -128 : 34), y));
            card->setParentLayer(this);
            card->setBigCardTrigger(this);
            card->setParentCommander(this);
            addChild(card);
        }
        ZTSprite* job = getJob(ztJsonInt(ztJsonMember(record, "f_job")));
        job->setScale(0.5f);
        job->setPosition(CGPointMake(x + (ours ? -93 : 70), y + 23));
        addChild(job);
        ui::addLabel(this, text(record, "f_name"), style(10, kZTTextAlignmentLeft, kCardNameColour),
                     CGPointMake(x + (ours ? -8 : 155), y + 23));
        ui::addOutlinedLabel(this, "Lv " + text(record, "f_card_level"), style(9, kZTTextAlignmentCenter, kTeamWhite),
                             CGPointMake(x + (ours ? -128 : 35), y - 22));
        // Shared left edge of the four lines below, which step down by 10 from y + 8 to y - 22.
        const float textX = x + (ours ? -22 : 140);
        ui::addLabel(this, "生命: " + text(record, "f_hp"), figure, CGPointMake(textX, y + 8));
        ui::addLabel(this, "攻击: " + text(record, "f_ap"), figure, CGPointMake(textX, y - 2));
        ui::addLabel(this, "奥义: Lv" + text(record, "f_cti_level") + " " + text(record, "f_cti_name"), figure,
                     CGPointMake(textX, y - 12));
        ui::addLabel(this, "法宝: " + text(record, "f_weapon_name"), figure, CGPointMake(textX, y - 22));
    }
}

void PvpViewTeam::closeClick(ZTObject*) { close(); }

bool PvpViewTeam::ztTouchBegan(ZTTouch*, ZTEvent*) {
    // Every touch its button and cards do not take ends here.
    return true;
}

// Empties the pop-up but leaves it on its parent; taking it off is the part of leaveLayer. No
// member points to a child, so there is nothing to reset here.
void PvpViewTeam::clearOpening() {
    setVisible(false);
    SoundController::sharedSoundController()->buttonClickSound();
    removeAllChildrenWithCleanup(true);
}

void PvpViewTeam::leaveLayer() { removeFromParentAndCleanup(true); }
