/*
 * Builds the fight result screen once, in init, from the reply held in KWUC lastFightDict.
 * makeInfoLayer settles fightWin_, which makePrizeLayer and the delayed storeFigures then read to
 * choose captions, the closing line and the direction of the silver. Optional values and null
 * pointers carry "not in the reply" as far as the labels, so a prefix or suffix is dropped along
 * with its missing value. The static helpers hold the rules for outcome, silver and way back and
 * touch no layer state. closeClick ends the screen by replacing the whole scene.
 */
#include "game/battle/scenes/PvpEndLayer.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "game/battle/scenes/PvpViewTeam.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TopBar.h"

namespace {

using nlohmann::json;

constexpr ztColor3B kPvpEndWhite{255, 255, 255};
constexpr ztColor3B kPvpEndNickColour{248, 180, 1};
constexpr ztColor3B kPvpEndTitleColour{255, 168, 168};
constexpr ztColor3B kPvpEndFigureColour{237, 202, 125};
constexpr ztColor3B kPvpEndIntroColour{204, 204, 204};

// Nodes that belong together pass the same oy, such as 60 for the prize captions, their figures
// and the mask behind them, so whatever cp makes of it moves them alike.
CGPoint pvpEndAt(float x, float y, float oy) { return Helper::sharedHelper()->cp(x, y, 0, oy); }

ui::TextStyle pvpEndStyle(float size, CGSize box, ztHAlignment align, ztColor3B colour) {
    return {.size = size, .colour = colour, .box = box, .align = align};
}

// The text of a key, empty when the reply lacks it.
std::string pvpEndText(const json& dict, const char* key) { return ztJsonString(ztJsonMember(dict, key)); }

// "<prefix><value>", or empty when the reply lacks the value.
std::string pvpEndWithPrefix(const char* prefix, const json& value) {
    // Kept optional so that a missing value drops the prefix too: level 12 gives "Lv12", no level
    // gives "" and not a bare "Lv".
    const std::optional<std::string> text = ztJsonText(value);
    return text ? prefix + *text : std::string();
}

// The first card entry of a side's "f_pvp", or null when it has none.
const json* pvpEndLeadEntry(const json& side) {
    // The pointer handed back points into the reply itself, so it holds only while that reply is
    // neither replaced nor changed. empty() has to be tested before front(), which is undefined on
    // an empty array.
    const json& cards = ztJsonMember(side, "f_pvp");
    if (!cards.is_array() || cards.empty() || !cards.front().is_object()) return nullptr;
    return &cards.front();
}

// Whether an entry names a card to show (an empty place has none).
bool pvpEndHasCard(const json* entry) {
    // A null entry is answered here, so callers may pass the result of pvpEndLeadEntry unchecked.
    // An id of 0 or below counts as an empty place.
    return entry && ztJsonInt(ztJsonMember(*entry, "f_system_card_id")) > 0;
}

}  // namespace

ZTScene* PvpEndLayer::scene() {
    ZTScene* scene = ZTScene::node();
    // When node() gives no layer the bare scene is still returned, so the caller has something to
    // run.
    if (PvpEndLayer* layer = PvpEndLayer::node()) scene->addChild(layer);
    return scene;
}

bool PvpEndLayer::isWin(const json& fight) {
    // 1 wins, and so does any other value but 0 and 2, such as 3 or -1.
    const int win = ztJsonInt(ztJsonMember(ztJsonMember(fight, "result"), "win"));
    return win != 0 && win != 2;
}

int PvpEndLayer::silverAfter(int silver, int amount, bool won) {
    // The sum is done in long long, as silver near INT_MAX plus the amount would overflow an int.
    // With 100 silver and an amount of 250, a win gives 350 and a loss gives -150, which the clamp
    // turns into 0.
    const long long change = std::max(amount, 0);
    const long long after = static_cast<long long>(std::max(silver, 0)) + (won ? change : -change);
    return static_cast<int>(std::clamp<long long>(after, 0, INT_MAX));
}

std::string PvpEndLayer::returnLayerFor(int fightFinished, int gameSubMode) {
    // Tested first, so a resumed fight goes home even when gameSubMode is 1.
    if (fightFinished == 0) return "MainLayer";
    return gameSubMode == 1 ? "EnemyLayer" : "PvpListLayer";
}

bool PvpEndLayer::init() {
    if (!ZTLayer::init()) return false;
    // Art of other screens is released before this screen's sheets are loaded, so the two sets
    // need not sit in memory together.
    ScreenServices::shared().releaseOtherArt(ScreenServices::KeptArt::FightEnd);
    SoundController::sharedSoundController()->playBackGroundMusic(true);
    // Sprites are looked up by frame name, so the sheets have to be in before the first addSprite
    // below.
    ui::loadSheet("MainHorn", "Common_Sheet.plist");
    ui::loadSheet("FightEndBtnYesOff", "FightEndLayerSprite_EffectSheet.plist");
    ui::loadSheet("PvpEndSilverLine", "PvpEndSprite_Sheet.plist");

    ui::logPageView(this, "PvpEndLayer");
    KWUC::sharedKWUC()->setRunningLayer("PvpEndLayer");

    // Children of equal z order are drawn in the order they were added, so the background comes
    // before the rest.
    ui::addSprite(this, "PvpEndBG", pvpEndAt(0, -50, 55));
    TopBar::sharedTopBar()->load(this);
    // Has to run before makePrizeLayer: it sets fightWin_. Swapped, the prize captions and the
    // closing line would be those of a loss whatever the outcome, since the member starts at 0.
    makeInfoLayer();
    makePrizeLayer();

    // Both buttons share the height and the scale and stand 60 to either side of the centre. The
    // items are kept in members so that closeClick can disable them.
    const auto button = [this](const char* off, const char* on, float x, const ZTMenuSelector& selector) {
        ZTMenuItemImage* item = ui::addButton(this, {.normal = off, .pressed = on}, pvpEndAt(x, -198, 0), this, selector);
        item->setScale(0.8f);
        return item;
    };
    teamMenuItem_ = button("FightEndBtnTeamOff", "FightEndBtnTeamOn", -60, ZT_SELECTOR(PvpEndLayer, teamClick));
    closeMenuItem_ = button("FightEndBtnYesOff", "FightEndBtnYesOn", 60, ZT_SELECTOR(PvpEndLayer, closeClick));

    // The wait is an action of the layer itself, so the figures are stored from the layer's own
    // updates and not from inside init.
    runAction(ZTSequence::actionOne(ZTDelayTime::actionWithDuration(kFiguresDelay),
                                    ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(PvpEndLayer, storeFigures))));
    return true;
}

void PvpEndLayer::makeInfoLayer() {
    KWUC* state = KWUC::sharedKWUC();
    const json& fight = state->lastFightDict();
    // Kept as 0 or 1 so that the later steps, storeFigures included, need not judge the reply
    // again.
    fightWin_ = isWin(fight) ? 1 : 0;

    ui::addSprite(this, fightWin_ ? "PvpEndTitleWin" : "PvpEndTitleLose", pvpEndAt(0, 118, -20));
    ui::addSprite(this, "PvpEndVs", pvpEndAt(0, 14, -20));

    const ui::TextStyle nameStyle = pvpEndStyle(9, {150, 30}, kZTTextAlignmentCenter, kPvpEndNickColour);
    const ui::TextStyle levelStyle = pvpEndStyle(10, {150, 30}, kZTTextAlignmentCenter, kPvpEndWhite);
    // A side's lead card with its level under it; no card when the side has none.
    const auto lead = [this, &levelStyle](const json& side, float x) -> SmallCard* {
        // The entry serves twice under different conditions: the card needs a positive
        // f_system_card_id, the level label only an entry. The entry itself is not what the card
        // is built from; getRoleCardRow turns it into the record first.
        const json* entry = pvpEndLeadEntry(side);
        SmallCard* card =
            pvpEndHasCard(entry) ? SmallCard::loadCardWithDict(SqlMan::sharedSqlMan()->getRoleCardRow(*entry)) : nullptr;
        if (card) {
            card->setPosition(pvpEndAt(x, 12, -20));
            card->setParentLayer(this);
            card->setBigCardTrigger(this);
            addChild(card);
        }
        ui::addOutlinedLabel(this, entry ? pvpEndWithPrefix("Lv", ztJsonMember(*entry, "f_card_level")) : "",
                             levelStyle, pvpEndAt(x, -10, 70));
        return card;
    };

    ui::addSprite(this, "PvpEndNickBG", pvpEndAt(-80, 62, -20));
    // The player's own level and nick come from KWUC; "our_data" is read here only for the lead
    // card.
    ui::addLabel(this, fmt::format("Lv{} {}", state->userLevel(), state->userNick()), nameStyle,
                 pvpEndAt(-80, 62, -20));
    playerCard_ = lead(ztJsonMember(fight, "our_data"), -80);

    const json& opponent = ztJsonMember(fight, "pk_data");
    ui::addSprite(this, "PvpEndNickBG", pvpEndAt(80, 62, -20));
    std::string name = pvpEndWithPrefix("Lv", ztJsonMember(opponent, "f_level"));
    const std::string nick = pvpEndText(opponent, "f_nick");
    // The space goes in only between two parts that both have text, so a level or a nick alone
    // stands without a stray blank and stays centred.
    if (!name.empty() && !nick.empty()) name += " ";
    ui::addLabel(this, name + nick, nameStyle, pvpEndAt(80, 62, -20));
    opponentCard_ = lead(opponent, 80);

    // The mark stands on the winner's half: -102 is the player's side on the left, 102 the
    // opponent's on the right.
    ui::addSprite(this, "PvpEndWinTitle", pvpEndAt(fightWin_ ? -102 : 102, -14, 70));
}

void PvpEndLayer::makePrizeLayer() {
    const json& fight = KWUC::sharedKWUC()->lastFightDict();
    const ui::TextStyle caption = pvpEndStyle(12, {150, 30}, kZTTextAlignmentLeft, kPvpEndWhite);
    const auto roll = [this](int value, float y) {
        // The number is placed and added to the layer before setAddNumber sets it rolling. The
        // layer owns it as its parent; the returned pointer is only for the member that remembers
        // it.
        RollNumber* number = RollNumber::itemWithDict(0, 100, ui::kGameFont, 12, kPvpEndFigureColour, false, false);
        number->setPosition(pvpEndAt(20, y, 60));
        addChild(number);
        number->setAddNumber(value, kRollSeconds);
        return number;
    };

    ui::addSprite(this, "PvpEndBigMask", pvpEndAt(0, -70, 60));
    ui::addLabel(this, "获得仙阶：", caption, pvpEndAt(-16, -50, 60));
    ui::addLabel(this, pvpEndText(fight, "f_pvp_title"),
                 pvpEndStyle(12, {100, 30}, kZTTextAlignmentLeft, kPvpEndTitleColour), pvpEndAt(20, -50, 60));
    // Kept optional so that a missing ranking drops the characters around it as well: 12 reads
    // "第12名", none reads "" and not "第名".
    const std::optional<std::string> ranking = ztJsonText(ztJsonMember(fight, "f_pvp_ranking"));
    ui::addLabel(this, ranking ? fmt::format("第{}名", *ranking) : std::string(),
                 pvpEndStyle(12, {100, 30}, kZTTextAlignmentLeft, kPvpEndFigureColour), pvpEndAt(88, -50, 60));
    ui::addLabel(this, "获得修为：", caption, pvpEndAt(-16, -69, 60));
    rewardRoll_ = roll(std::max(ztJsonInt(ztJsonMember(fight, "f_pvp_reward")), 0), -70);
    ui::addLabel(this, fightWin_ ? "缴获银两：" : "损失银两：", caption, pvpEndAt(-16, -88, 60));
    // Shown without a sign, as the caption above tells gain from loss. A loss larger than the
    // silver held appears in full here while the top bar stops at 0: 250 lost from 100 rolls to
    // 250 on this line.
    silverRoll_ = roll(std::max(ztJsonInt(ztJsonMember(fight, "f_pvp_gold")), 0), -89);

    ui::addSprite(this, "PvpEndMinMask", pvpEndAt(0, -142, 30));
    introLabel_ = ui::addLabel(this, kIntroPlaceholder,
                               pvpEndStyle(10, {150, 100}, kZTTextAlignmentLeft, kPvpEndIntroColour),
                               pvpEndAt(0, -142, 30));
    // Runs even when the reply has no text for the outcome, so the line then ends up empty and
    // does not keep the placeholder.
    introLabel_->setString(pvpEndText(fight, fightWin_ ? "f_win_intro" : "f_lose_intro"));
}

void PvpEndLayer::storeFigures() {
    const json& fight = KWUC::sharedKWUC()->lastFightDict();
    TopBar* bar = TopBar::sharedTopBar();
    // Read when the delay is over, not when the screen was built, and the new total is worked out
    // from it: 1000 silver and an f_pvp_gold of 50 make 1050 after a win and 950 after a loss.
    const int silver = KWUC::sharedKWUC()->userGold();
    const int after = silverAfter(silver, ztJsonInt(ztJsonMember(fight, "f_pvp_gold")), fightWin_ == 1);
    // Both calls take the new total, not the change. The same fightWin_ chose the direction in
    // silverAfter, so the call and the total agree.
    if (fightWin_) {
        bar->addGoldTo(after, kSilverSeconds);
    } else {
        bar->subGoldTo(after, kSilverSeconds);
    }
    // Without the figures the power stays as it is rather than drop to 0.
    if (const std::optional<int> power = ztJsonFigureOf(fight, "f_pvp_power")) {
        // The countdown is set only along with a power, so the bar never pairs a new timer with an
        // old figure from here.
        bar->setPlayerPower(std::max(*power, 0));
        bar->showPowerTimer(std::max(ztJsonInt(ztJsonMember(fight, "f_power_date")), 0));
    }
    // Stands outside the condition above, so the fight is marked finished even when the reply
    // brings no power.
    UserMan::sharedUserMan()->fightFinished(1);
}

// A second tap while the teams are up has no effect, as show returns at once when the pop-up is
// running.
void PvpEndLayer::teamClick(ZTObject*) { PvpViewTeam::sharedPvpViewTeam()->show(this); }

void PvpEndLayer::closeClick(ZTObject*) {
    // One way out: a second tap before the scene changes does nothing.
    if (closeMenuItem_) closeMenuItem_->setIsEnabled(false);
    if (teamMenuItem_) teamMenuItem_->setIsEnabled(false);
    SoundController::sharedSoundController()->restartBGM();
    KWUC* state = KWUC::sharedKWUC();
    // Has to read fightFinished before the next line turns 0 into 1; the other way round, a
    // resumed fight would lead to a list and not home.
    state->setDefaultLayer(returnLayerFor(state->fightFinished(), static_cast<int>(state->gameSubMode())));
    if (state->fightFinished() == 0) state->setFightFinished(1);
    // Comes last, as it takes this layer's scene off the stage; nothing of the layer is used after
    // it.
    ZTDirector::sharedDirector()->replaceScene(ScreenServices::shared().rootScene());
}
