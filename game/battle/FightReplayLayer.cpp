/*
 * Plays a recorded fight on a layer: it builds both teams from the script, hands the acts to
 * FightMan one by one and closes with the result. Entering the layer calls startFight, which may
 * show a formation and then lets beginRounds and runFight take over. FightMan reports each
 * finished act through endAction, which moves the shared cursor mainRound_ and mainAct_ on until
 * stepOnce finds no act left. The script and teams must be in place before the layer is entered,
 * because startFight works once. The buttons change the game speed in KWUC, which scales the waits
 * built after that.
 */
#include "game/battle/FightReplayLayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/battle/FightCard.h"
#include "game/battle/FightManSteps.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

// The slots' columns and rows, from the window's centre.
constexpr float kSlotColumn = 86;
constexpr float kFrontRow = 75.5f;
constexpr float kBackRow = 174;
// A card without a slot waits just off the screen, below (ours) or above.
constexpr float kOffScreen = 40;

// Behind the cards, where the battle scenes show the stage.
constexpr ztColor4B kBackground{28, 36, 52, 255};
// The counters' labels.
const ui::TextStyle kCounterStyle{.size = 13, .box = {50, 20}, .align = kZTTextAlignmentLeft};
const ui::TextStyle kResultStyle{.size = 28, .colour = {255, 221, 0}};

// The four speeds: KWUC gameSpeed, the button's frame, and the refusal of the
// move to the next one (the mode falls back to 1).
struct SpeedMode {
    // A factor on durations, so smaller is faster: 0.4 plays two and a half times as fast as 1.0.
    float speed;
    const char* frame;
    const char* refusal;  // null: never refused
    float refusalX;
};
// Row i holds mode i + 1, and its refusal belongs to the move out of that mode. The last row has
// none because its next mode is 1.
constexpr std::array<SpeedMode, 4> kSpeedModes{{
    {1.0f, "FightSpeed1", "FightSpeedNeed10", 34},
    {0.8f, "FightSpeed2", "FightSpeedNeed20", 34},
    {0.6f, "FightSpeed3", "FightSpeedNeedVIP", 52},
    {0.4f, "FightSpeed4", nullptr, 0},
}};
// Whether the move from the mode (1 to 4) to the next one is refused now.
bool speedRefused(int mode) {
    // Mode 2 needs level 5 and mode 3 level 25; mode 4 opens with either VIP 2 or level 50.
    const KWUC* s = KWUC::sharedKWUC();
    switch (mode) {
        case 1: return s->userLevel() <= 4;
        case 2: return s->userLevel() <= 24;
        case 3: return s->userVip() <= 1 && s->userLevel() <= 49;
        default: return false;
    }
}
// The speed buttons' place, the auto-fight switch's, and their refusal texts' rise.
constexpr CGPoint kSpeedMenuPoint{25, 15};
constexpr CGPoint kAutoMenuPoint{286, 15};
// For the auto-fight refusal; the speed refusals take their x from kSpeedModes.
constexpr float kRefusalX = 268;
constexpr float kRefusalFrom = 26, kRefusalTo = 56, kRefusalSeconds = 1.8f;

float gameSpeed() { return KWUC::sharedKWUC()->gameSpeed(); }

// A sequence of a delay and a block, run on the node.
void after(ZTNode* node, float seconds, ZTCallBlock::Block block) {
    // The sequence belongs to the node itself, so a block that captures the layer is run by that
    // layer and not by something that may outlive it.
    node->runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(seconds), ZTCallBlock::actionWithBlock(std::move(block))}));
}

}  // namespace

// Orders 1 to 3 fill the front row and 4 to 6 the back row, left to right for both sides. Order 5
// gives column (5 - 1) % 3 - 1 = 0 and the back row: the middle, 174 below the centre for us or
// above it for the opponent. Any other order has no slot.
std::optional<CGPoint> fightSlot(int order, bool ours, CGSize win) {
    if (order < 1 || order > 6) return std::nullopt;
    const int column = (order - 1) % 3 - 1;
    const float row = order <= 3 ? kFrontRow : kBackRow;
    return CGPointMake(win.width / 2 + float(column) * kSlotColumn, win.height / 2 + (ours ? -row : row));
}

ZTScene* FightReplayLayer::sceneWithScript(const FightScript& script, const nlohmann::json& ourTeam) {
    ZTScene* scene = ZTScene::node();
    // If the layer cannot be made, the caller still gets a scene, but an empty one.
    if (FightReplayLayer* layer = layerWithScript(script, ourTeam)) scene->addChild(layer);
    return scene;
}

FightReplayLayer* FightReplayLayer::layerWithScript(const FightScript& script, const nlohmann::json& ourTeam) {
    return ztCreate<FightReplayLayer>(ZT_INIT(init, script, ourTeam));
}

// Builds records in the shape initTeam reads, numbers as strings. The first id becomes the master,
// and the order of the ids becomes the order of the slots.
nlohmann::json FightReplayLayer::teamOfCardIds(const std::vector<int>& ids) {
    nlohmann::json team = nlohmann::json::array();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        nlohmann::json record = SqlMan::sharedSqlMan()->getRoleCardDataByID(ids[i]);
        // An id without data still yields a record, so the cards after it keep their places.
        if (!record.is_object()) record = nlohmann::json::object();
        record["f_system_card_id"] = std::to_string(ids[i]);
        record["f_player_card_id"] = std::to_string(i + 2);  // 1 marks an assisting friend's card
        record["f_is_master"] = i == 0 ? "1" : "0";
        team.push_back(std::move(record));
    }
    return team;
}

bool FightReplayLayer::initScene(int artVariant) {
    if (!ZTLayer::init()) return false;
    // Must be set before initCounters, which measures from the window's height.
    myWinSize_ = Helper::sharedHelper()->myWinSize();
    FightMan::sharedFightMan()->loadFightSprite(artVariant);
    addChild(ZTLayerColor::layerWithColor(kBackground), -1);
    initCounters();
    return true;
}

void FightReplayLayer::setScript(const FightScript& script) {
    script_ = script;
    // Fits the script to the cards already built, so the team has to exist by now. In init it does
    // not yet, which is why the number of records is used there.
    script_.fitTeams(ourTeam_.size());
}

bool FightReplayLayer::init(const FightScript& script, const nlohmann::json& ourTeam) {
    if (!initScene()) return false;
    const std::size_t teamSize = ourTeam.is_array() ? ourTeam.size() : 0;
    script_ = script;
    // Has to come before initTeam, which reads each card's HP from the script's side lists.
    script_.fitTeams(teamSize);
    initTeam(true, ourTeam.is_array() ? ourTeam : nlohmann::json::array());
    nlohmann::json monsters = nlohmann::json::array();
    // The opponent's team is a plain list of ids taken from the script, which initTeam tells from
    // our records by its first argument.
    for (const FightSideCard& entry : script_.monster) monsters.push_back(entry.id);
    initTeam(false, monsters);
    return true;
}

void FightReplayLayer::initCounters() {
    const CGSize& w = myWinSize_;
    // Placed at zero first because its final position depends on its own height; the other
    // counters line up with it.
    ZTSprite* box = ui::addSprite(this, "FightGiftBox", CGPointZero);
    const float g = box->contentSize().height / 2;
    const float top = w.height - g;
    box->setPosition(CGPointMake(25, top - 5));
    boxLabel_ = ui::addLabel(this, "0", kCounterStyle, CGPointMake(65, top - 5));
    ui::addSprite(this, "FightSilverCoin", CGPointMake(100, top - 5));
    moneyLabel_ = ui::addLabel(this, "0", kCounterStyle, CGPointMake(140, top - 5));
    fightLabel_2_ = ui::addSprite(this, "FightLabel_2", CGPointMake(250, top - 3));
    fightLabel_value_ = ui::addSprite(this, "SmallRound_1_30", CGPointMake(300, top - 3));
}

// Fills one team so that index i holds the card of order i + 1. Placeholders and hidden cards stay
// in the list to keep that match.
void FightReplayLayer::initTeam(bool ours, const nlohmann::json& records) {
    FightTeam& team = ours ? ourTeam_ : monsterTeam_;
    const std::vector<FightSideCard>& sides = ours ? script_.our : script_.monster;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const nlohmann::json& record = records[i];
        // Our cards come as records, the opponent's as bare system card ids.
        FightCard* card = ours ? FightCard::loadCardWithDict(record)
                               : FightCard::loadCardWithID(std::to_string(ztJsonInt(record)));
        // An unknown card is replaced by one built from an empty record; skipping it would shift
        // the orders of those behind it.
        if (!card) card = FightCard::loadCardWithDict(nlohmann::json::object());
        if (!card) continue;
        const int order = int(i) + 1;
        card->setIsFlip(false);
        card->setScale(kCardScale);
        card->setOrder(order);
        card->setCanMove(false);
        card->setParentLayer(this);
        // The script's HP is both the starting and the full value, so bars begin full. Cards
        // beyond the script's list keep the HP they were loaded with.
        if (i < sides.size()) {
            card->setCurHP(sides[i].hp);
            card->setMaxHP(sides[i].hp);
        }
        const int id = ours ? ztJsonInt(ztJsonMember(record, "f_system_card_id")) : ztJsonInt(record);
        // An id below 1 marks an empty place: its card is hidden but still takes up its order.
        card->setVisible(id >= 1);
        if (const std::optional<CGPoint> slot = fightSlot(order, ours, myWinSize_)) {
            card->setPosition(*slot);
            // Set only for a card with a slot; from the seventh on, cards wait off the screen
            // without a fight point.
            card->setFightPoint(*slot);
        } else {
            card->setPosition(CGPointMake(myWinSize_.width / 2,
                                          ours ? -kOffScreen : myWinSize_.height + kOffScreen));
        }
        if (ZTSprite* mask = card->cardBgMask()) mask->setVisible(true);
        // The HP bar of a real card: ours by its system id, the opponent's by its record's id.
        const int shownId = ours ? id : ztJsonInt(ztJsonMember(card->cardDict(), "f_id"));
        if (shownId > 0) {
            if (ZTSprite* bar = card->HPBG()) bar->setVisible(true);
            if (ZTProgressTimer* bar = card->HPProgress()) bar->setVisible(true);
        }
        addChild(card, 0);
        team.push_back(card);
    }
}

void FightReplayLayer::onEnter() {
    ZTLayer::onEnter();
    startFight();
}

void FightReplayLayer::startFight() {
    // The layer can be entered more than once, and a repeat must not start the fight again over
    // the running one.
    if (isStarted_) return;
    isStarted_ = true;
    isDoFight_ = true;
    // The side that won the masters' duel shows its formation.
    float wait = kNoFormationSeconds;
    FightMan* fightMan = FightMan::sharedFightMan();
    // A won duel alone is not enough: the winner also needs a formation id of at least 1,
    // otherwise the short wait applies.
    if (script_.general_pk == 1 && script_.our_z >= 1) {
        fightMan->playZhenfa(0, script_.our_z, script_.our_z_effect, this);
        wait = kFormationSeconds;
    } else if (script_.general_pk == 2 && script_.monster_z >= 1) {
        fightMan->playZhenfa(1, script_.monster_z, script_.monster_z_effect, this);
        wait = kFormationSeconds;
    }
    // The wait is fixed with the speed of this moment; a later change of speed does not alter it.
    after(this, wait * gameSpeed(), [this] { beginRounds(); });
}

// Rewinds the cursor and clears isEnded_, which lets finishRounds work again. A script without
// rounds goes straight from here to endFight.
void FightReplayLayer::beginRounds() {
    isEnded_ = false;
    allRounds_ = int(script_.fight.size());
    mainRound_ = 0;
    mainAct_ = 0;
    allActs_ = 0;
    runFight();
}

void FightReplayLayer::runFight() {
    // An act that ends at once calls endAction, and so runFight, from inside
    // doAttack: that call only asks this loop for another step, so a long run
    // of such acts does not nest one call per act.
    if (isStepping_) {
        stepAgain_ = true;
        return;
    }
    isStepping_ = true;
    do {
        // Cleared before the step, so that a request made during the step is still seen by the
        // loop condition.
        stepAgain_ = false;
        stepOnce();
    } while (stepAgain_ && isDoFight_);
    isStepping_ = false;
}

// Hands over exactly one act or ends the fight. The loop passes over empty rounds: with rounds of
// 2, 0 and 1 acts, the third call skips the second round and plays the act of the third.
void FightReplayLayer::stepOnce() {
    while (mainRound_ < allRounds_) {
        const FightRound& round = script_.fight[std::size_t(mainRound_)];
        allActs_ = int(round.size());
        if (mainAct_ < allActs_) {
            // The round's picture is optional; without a frame the previous one stays.
            if (ZTSpriteFrame* frame = FightMan::sharedFightMan()->getFightValueFrame(mainRound_)) {
                fightLabel_value_->setDisplayFrame(frame);
            }
            ++actsHanded_;
            // An act that ends at once has already moved mainAct_ on when this call returns, so
            // nothing after it may rely on the cursor.
            FightMan::sharedFightMan()->doAttack(round[std::size_t(mainAct_)], ourTeam_, monsterTeam_, this);
            return;
        }
        ++mainRound_;
        mainAct_ = 0;
    }
    endFight();
}

void FightReplayLayer::endAction(FightMan*) {
    // A report that arrives after finishRounds is ignored; it would otherwise move the cleared
    // cursor.
    if (!isDoFight_) return;
    ++mainAct_;
    runFight();
}

// Returns true for the call that ends the fight and false for repeats, so the caller shows the
// result once. With the cursor and both counts at zero, stepOnce finds nothing left to play.
bool FightReplayLayer::finishRounds() {
    if (isEnded_) return false;
    mainRound_ = allRounds_ = mainAct_ = allActs_ = 0;
    isDoFight_ = false;
    isEnded_ = true;
    fightLabel_2_->setVisible(true);
    // Hands the fight's data to the shared state, where it can be read after this layer is gone.
    KWUC::sharedKWUC()->setLastFightDict(script_.dict);
    return true;
}

void FightReplayLayer::endFight() {
    // Guards against a second result text and a second end animation.
    if (!finishRounds()) return;
    resultLabel_ = ui::addLabel(this, won() ? "win" : "lose", kResultStyle,
                                CGPointMake(myWinSize_.width / 2, myWinSize_.height / 2), 300);
    if (won()) {
        // A win waits longer before its animation. The speed scales just kWinDelay;
        // kEndAnimationDelay stays the same at every speed.
        after(this, kWinDelay * gameSpeed() + kEndAnimationDelay, [this] {
            playEndAnimation("FightWin_01", "FightWin", true);
        });
    } else {
        after(this, kEndAnimationDelay, [this] { playEndAnimation("FightLose_01", "FightLose", false); });
    }
}

void FightReplayLayer::playEndAnimation(const char* frame, const char* animation, bool won) {
    // Drawn at 250, beneath the result text at 300 and above the hit numbers at 200.
    ZTSprite* sprite = ui::addSprite(this, frame, CGPointMake(myWinSize_.width / 2, myWinSize_.height / 2 + 90), 250);
    sprite->setScale(0.8f);
    // Without the animation the still frame remains, and the sound plays either way.
    if (ZTAnimation* played = ZTAnimationCache::sharedAnimationCache()->animationByName(animation)) {
        sprite->runAction(ZTAnimate::actionWithAnimation(played));
    }
    SoundController* sound = SoundController::sharedSoundController();
    if (won) {
        sound->fightWin();
    } else {
        sound->fightLose();
    }
}

void FightReplayLayer::addMoneyNum(const FightTarget& target) {
    // The amounts come from the server: the counter stops at the int range rather than wrap.
    const std::int64_t sum = std::int64_t(moneyNum_) + target.drop_id;
    moneyNum_ = int(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    moneyLabel_->setString(fmt::format("{}", moneyNum_));
}

void FightReplayLayer::addBoxNum(const FightTarget&) {
    // Each box counts as one, whatever it holds.
    ++boxNum_;
    boxLabel_->setString(fmt::format("{}", boxNum_));
}

// ---- The buttons -------------------------------------------------------------------

void FightReplayLayer::getGameSpeedMode() {
    // The mode is not stored between scenes but worked out from the speed: 0.6 gives mode 3, and a
    // speed outside the table gives mode 1. It also builds the button, so any earlier one must be
    // replaced first.
    const float speedNow = KWUC::sharedKWUC()->gameSpeed();
    gameSpeedMode_ = 1;
    for (std::size_t i = 0; i < kSpeedModes.size(); ++i) {
        // Compared with a tolerance, since a float that was stored and read back need not match
        // exactly.
        if (std::fabs(kSpeedModes[i].speed - speedNow) < 1e-4f) gameSpeedMode_ = int(i) + 1;
    }
    const char* frame = kSpeedModes[std::size_t(gameSpeedMode_ - 1)].frame;
    fightSpeed_ = ui::addButton(this, {.normal = frame, .pressed = frame, .pressAnimation = false}, kSpeedMenuPoint,
                                this, ZT_SELECTOR(FightReplayLayer, setGameSpeedMode));
    fightSpeedMenu_ = ui::menuOf(fightSpeed_);
}

void FightReplayLayer::setGameSpeedMode(ZTObject*) {
    const int mode = gameSpeedMode_ >= 1 && gameSpeedMode_ <= 4 ? gameSpeedMode_ : 1;
    const SpeedMode& from = kSpeedModes[std::size_t(mode - 1)];
    // Steps through 1, 2, 3, 4 and back to 1, as 4 % 4 + 1 = 1.
    int next = mode % 4 + 1;
    if (from.refusal && speedRefused(mode)) {
        showRefusal(from.refusal, from.refusalX);
        // A refused tap does not keep the current mode: at level 20 a tap in mode 2 returns to
        // normal speed.
        next = 1;
    }
    KWUC::sharedKWUC()->setGameSpeed(kSpeedModes[std::size_t(next - 1)].speed);
    // Before getGameSpeedMode, which overwrites fightSpeedMenu_ and with it the pointer to the old
    // menu.
    replaceMenu(fightSpeedMenu_);
    getGameSpeedMode();
}

void FightReplayLayer::getGameAutoFight() {
    KWUC* state = KWUC::sharedKWUC();
    // In this mode auto-fight is switched off and no button is made.
    if (state->gameMode() == 4) {
        state->setGameAutoFight(false);
        return;
    }
    const char* frame = state->gameAutoFight() ? "CancelAutoFight" : "AutoFight";
    autoFight_ = ui::addButton(this, {.normal = frame, .pressed = frame, .pressAnimation = false}, kAutoMenuPoint,
                               this, ZT_SELECTOR(FightReplayLayer, setGameAutoFight));
    autoFightMenu_ = ui::menuOf(autoFight_);
}

void FightReplayLayer::setGameAutoFight(ZTObject*) {
    KWUC* state = KWUC::sharedKWUC();
    // Either VIP 3 or level 40 is enough; the refusal needs both to be too low.
    if (state->userVip() <= 2 && state->userLevel() <= 39) {
        showRefusal("AutoFightNeedVip", kRefusalX);
        state->setGameAutoFight(false);
        return;
    }
    state->setGameAutoFight(!state->gameAutoFight());
    // The button's picture depends on the state just changed, so the old menu goes and a new one
    // is built.
    replaceMenu(autoFightMenu_);
    getGameAutoFight();
}

void FightReplayLayer::replaceMenu(ZTMenu* menu) {
    // The menu is in the middle of its tap: it hides now and leaves at its next step.
    if (!menu) return;
    menu->setVisible(false);
    // Disabled as well as hidden, so the old button takes no further tap while it waits for its
    // removal.
    menu->setEnabled(false);
    menu->runAction(fightsteps::removal(menu));
}

void FightReplayLayer::showRefusal(const char* frame, float x) {
    ZTSprite* sprite = ui::addSprite(this, frame, CGPointMake(x, kRefusalFrom));
    // Rises 30 points while fading for 1.8 seconds, regardless of the game speed. Each refusal has
    // its own sprite that removes itself, so quick taps do not disturb one another.
    sprite->runAction(fightsteps::seq({fightsteps::together({ZTFadeTo::actionWithDuration(kRefusalSeconds, 0),
                                     ZTMoveTo::actionWithDuration(kRefusalSeconds, CGPointMake(x, kRefusalTo))}),
                           fightsteps::removal(sprite)}));
}
