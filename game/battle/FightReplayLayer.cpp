#include "game/battle/FightReplayLayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/battle/FightCard.h"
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

float gameSpeed() { return KWUC::sharedKWUC()->gameSpeed(); }

// A sequence of a delay and a block, run on the node.
void after(ZTNode* node, float seconds, ZTCallBlock::Block block) {
    node->runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(seconds), ZTCallBlock::actionWithBlock(std::move(block))}));
}

}  // namespace

std::optional<CGPoint> fightSlot(int order, bool ours, CGSize win) {
    if (order < 1 || order > 6) return std::nullopt;
    const int column = (order - 1) % 3 - 1;
    const float row = order <= 3 ? kFrontRow : kBackRow;
    return CGPointMake(win.width / 2 + float(column) * kSlotColumn, win.height / 2 + (ours ? -row : row));
}

ZTScene* FightReplayLayer::sceneWithScript(const FightScript& script, const nlohmann::json& ourTeam) {
    ZTScene* scene = ZTScene::node();
    if (FightReplayLayer* layer = layerWithScript(script, ourTeam)) scene->addChild(layer);
    return scene;
}

FightReplayLayer* FightReplayLayer::layerWithScript(const FightScript& script, const nlohmann::json& ourTeam) {
    return ztCreate<FightReplayLayer>(ZT_INIT(init, script, ourTeam));
}

nlohmann::json FightReplayLayer::teamOfCardIds(const std::vector<int>& ids) {
    nlohmann::json team = nlohmann::json::array();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        nlohmann::json record = SqlMan::sharedSqlMan()->getRoleCardDataByID(ids[i]);
        if (!record.is_object()) record = nlohmann::json::object();
        record["f_system_card_id"] = std::to_string(ids[i]);
        record["f_player_card_id"] = std::to_string(i + 2);  // 1 marks an assisting friend's card
        record["f_is_master"] = i == 0 ? "1" : "0";
        team.push_back(std::move(record));
    }
    return team;
}

bool FightReplayLayer::initScene() {
    if (!ZTLayer::init()) return false;
    myWinSize_ = Helper::sharedHelper()->myWinSize();
    FightMan::sharedFightMan()->loadFightSprite(0);
    addChild(ZTLayerColor::layerWithColor(kBackground), -1);
    initCounters();
    return true;
}

void FightReplayLayer::setScript(const FightScript& script) {
    script_ = script;
    script_.fitTeams(ourTeam_.size());
}

bool FightReplayLayer::init(const FightScript& script, const nlohmann::json& ourTeam) {
    if (!initScene()) return false;
    const std::size_t teamSize = ourTeam.is_array() ? ourTeam.size() : 0;
    script_ = script;
    script_.fitTeams(teamSize);
    initTeam(true, ourTeam.is_array() ? ourTeam : nlohmann::json::array());
    nlohmann::json monsters = nlohmann::json::array();
    for (const FightSideCard& entry : script_.monster) monsters.push_back(entry.id);
    initTeam(false, monsters);
    return true;
}

void FightReplayLayer::initCounters() {
    const CGSize& w = myWinSize_;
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

void FightReplayLayer::initTeam(bool ours, const nlohmann::json& records) {
    FightTeam& team = ours ? ourTeam_ : monsterTeam_;
    const std::vector<FightSideCard>& sides = ours ? script_.our : script_.monster;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const nlohmann::json& record = records[i];
        // Our cards come as records, the opponent's as bare system card ids.
        FightCard* card = ours ? FightCard::loadCardWithDict(record)
                               : FightCard::loadCardWithID(std::to_string(ztJsonInt(record)));
        if (!card) card = FightCard::loadCardWithDict(nlohmann::json::object());
        if (!card) continue;
        const int order = int(i) + 1;
        card->setIsFlip(false);
        card->setScale(kCardScale);
        card->setOrder(order);
        card->setCanMove(false);
        card->setParentLayer(this);
        if (i < sides.size()) {
            card->setCurHP(sides[i].hp);
            card->setMaxHP(sides[i].hp);
        }
        const int id = ours ? ztJsonInt(ztJsonMember(record, "f_system_card_id")) : ztJsonInt(record);
        card->setVisible(id >= 1);
        if (const std::optional<CGPoint> slot = fightSlot(order, ours, myWinSize_)) {
            card->setPosition(*slot);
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
    if (isStarted_) return;
    isStarted_ = true;
    isDoFight_ = true;
    // The side that won the masters' duel shows its formation.
    float wait = kNoFormationSeconds;
    FightMan* fightMan = FightMan::sharedFightMan();
    if (script_.general_pk == 1 && script_.our_z >= 1) {
        fightMan->playZhenfa(0, script_.our_z, script_.our_z_effect, this);
        wait = kFormationSeconds;
    } else if (script_.general_pk == 2 && script_.monster_z >= 1) {
        fightMan->playZhenfa(1, script_.monster_z, script_.monster_z_effect, this);
        wait = kFormationSeconds;
    }
    after(this, wait * gameSpeed(), [this] { beginRounds(); });
}

void FightReplayLayer::beginRounds() {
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
        stepAgain_ = false;
        stepOnce();
    } while (stepAgain_ && isDoFight_);
    isStepping_ = false;
}

void FightReplayLayer::stepOnce() {
    while (mainRound_ < allRounds_) {
        const FightRound& round = script_.fight[std::size_t(mainRound_)];
        allActs_ = int(round.size());
        if (mainAct_ < allActs_) {
            if (ZTSpriteFrame* frame = FightMan::sharedFightMan()->getFightValueFrame(mainRound_)) {
                fightLabel_value_->setDisplayFrame(frame);
            }
            ++actsHanded_;
            FightMan::sharedFightMan()->doAttack(round[std::size_t(mainAct_)], ourTeam_, monsterTeam_, this);
            return;
        }
        ++mainRound_;
        mainAct_ = 0;
    }
    endFight();
}

void FightReplayLayer::endAction(FightMan*) {
    if (!isDoFight_) return;
    ++mainAct_;
    runFight();
}

bool FightReplayLayer::finishRounds() {
    if (isEnded_) return false;
    mainRound_ = allRounds_ = mainAct_ = allActs_ = 0;
    isDoFight_ = false;
    isEnded_ = true;
    fightLabel_2_->setVisible(true);
    KWUC::sharedKWUC()->setLastFightDict(script_.dict);
    return true;
}

void FightReplayLayer::endFight() {
    if (!finishRounds()) return;
    resultLabel_ = ui::addLabel(this, won() ? "win" : "lose", kResultStyle,
                                CGPointMake(myWinSize_.width / 2, myWinSize_.height / 2), 300);
    if (won()) {
        after(this, kWinDelay * gameSpeed() + kEndAnimationDelay, [this] {
            playEndAnimation("FightWin_01", "FightWin", true);
        });
    } else {
        after(this, kEndAnimationDelay, [this] { playEndAnimation("FightLose_01", "FightLose", false); });
    }
}

void FightReplayLayer::playEndAnimation(const char* frame, const char* animation, bool won) {
    ZTSprite* sprite = ui::addSprite(this, frame, CGPointMake(myWinSize_.width / 2, myWinSize_.height / 2 + 90), 250);
    sprite->setScale(0.8f);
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
    ++boxNum_;
    boxLabel_->setString(fmt::format("{}", boxNum_));
}
