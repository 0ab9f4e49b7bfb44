/*
 * Runs a three-stage battle as a chain of server replies and timed actions on one layer. A stage
 * goes from requestFightData through fightDoFinished to startFight, the banner, startStep and the
 * inherited rounds; endFight then ends the battle or opens the pause, which doGo closes with the
 * next request. After a Go, startFight is entered twice: the first call starts the walk, and the
 * last card to finish walking makes the second, which opens the stage. The script, dataDict_ and
 * bigRound_ must be set before startFight, and emptying dataDict_ when a stage is over turns a
 * further startFight into a no-op.
 */
#include "game/battle/scenes/HardFightLayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionEase.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/FightMan.h"
#include "game/battle/FightManSteps.h"
#include "game/battle/FightScript.h"
#include "game/battle/SceneBG.h"
#include "game/battle/scenes/FightLayer.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"
#include "platform/random/Random.h"

using namespace fightsteps;

namespace {

using nlohmann::json;

// The monsters: the master (any type but "0") stands larger.
constexpr float kMonsterScale = 0.63f;
// Chosen in initMonsterTeam by the entry's "type".
constexpr float kMasterMonsterScale = 0.83f;
constexpr float kMonsterFadeIn = 0.3f;

// The team frame between stages: under our rows, blinking.
constexpr float kTeamFrameDrop = 125;
// One fade in each direction, so a full blink between opacity 80 and 255 lasts 1.4 s.
constexpr float kTeamFrameBlink = 0.7f;
constexpr std::uint8_t kTeamFrameDim = 80;
// The Go button above the centre, pulsing.
constexpr float kGoRise = 20;
// Half a pulse: the button dims and shrinks together for 0.6 s, then recovers for 0.6 s.
constexpr float kGoPulse = 0.6f;
constexpr std::uint8_t kGoDim = 150;
constexpr float kGoSmall = 0.9f;

// The walk of a card: a start delay of its own (× s) so that the team does
// not step in time, then three bobs.
constexpr std::array<float, 10> kWalkStarts{0.05f, 0.11f, 0.17f, 0.23f, 0.29f, 0.35f, 0.41f, 0.47f, 0.53f, 0.59f};
// At speed factor 1 a bob is three steps of 0.2 s, so three bobs take 1.8 s. With the start delay
// (0.05 to 0.59 s) and the closing rest of 0.25 s, a card's walk lasts between 2.10 and 2.64 s.
constexpr int kBobs = 3;
constexpr float kBobStep = 0.2f;
constexpr float kBobHeight = 8;
// Added to the card's own scale, not multiplied, so cards of any size grow by the same step.
constexpr float kBobGrow = 0.06f;
constexpr float kWalkRest = 0.25f;

// The string table's texts of the revival prompt.
struct StringEntry {
    const char* key;
    const char* text;
};
constexpr std::array<StringEntry, 4> kStrings{{
    {"revive_money_1", "您现有元宝"},
    {"revive_money_2", "个"},
    {"revive_money_3", "复活这位武将需要"},
    {"revive_money_4", "元宝，确定复活吗？"},
}};

// The stage banners by the script's "stage".
const char* bannerOf(const json& script) {
    // The stage is compared as text. A missing stage, "0" or any other value falls through to the
    // first banner.
    const std::optional<std::string> stage = fightText(script, "stage");
    if (stage == "1") return "Round02";
    if (stage == "2") return "Round03";
    return "Round01";
}

// A slot counts as filled only with a positive card id; initOurTeam hides the card of any other
// record but keeps it in the list.
bool isShownRecord(const json& record) { return fightInt(record, "f_system_card_id") > 0; }

// Background and progress bar are toggled together, and either may be absent on a card.
void showBar(FightCard* card, bool shown) {
    if (ZTSprite* bar = card->HPBG()) bar->setVisible(shown);
    if (ZTProgressTimer* bar = card->HPProgress()) bar->setVisible(shown);
}


}  // namespace

ZTScene* HardFightLayer::scene() {
    ZTScene* scene = ZTScene::node();
    // Without a layer the caller still gets a scene, only an empty one.
    if (HardFightLayer* layer = HardFightLayer::node()) scene->addChild(layer);
    return scene;
}

const char* HardFightLayer::stringOf(const char* key) {
    for (const StringEntry& entry : kStrings) {
        // The string_view makes this a comparison of contents; two plain char pointers would
        // compare addresses. The key must not be null.
        if (std::string_view(entry.key) == key) return entry.text;
    }
    return "";
}

std::string HardFightLayer::revivePrompt(const json& reply) {
    // With total_gold 120 and need_gold 50 the text reads 您现有元宝120个, a line break, then
    // 复活这位武将需要50元宝，确定复活吗？ An amount missing from the reply leaves a gap in the sentence rather
    // than failing.
    return fmt::format("{}{}{}\n{}{}{}", stringOf("revive_money_1"), fightText(reply, "total_gold").value_or(""),
                       stringOf("revive_money_2"), stringOf("revive_money_3"),
                       fightText(reply, "need_gold").value_or(""), stringOf("revive_money_4"));
}

bool HardFightLayer::init() {
    // Has to come first: the caption set up further down reads the position of fightLabel2, which
    // this class never creates itself.
    if (!initScene(1)) return false;
    setTouchEnabled(true);
    KWUC* state = KWUC::sharedKWUC();
    state->setRunningLayer("HardFightLayer");
    state->setLastFightDict(nullptr);
    ui::logPageView(this, "HardFightLayer");

    const CGSize w = winSize();
    const CGPoint centre = CGPointMake(w.width / 2, w.height / 2);
    // The background stands on the bottom of the screen and scrolls up stage by stage.
    if (SceneBG* background = SceneBG::node()) {
        background->setPosition(CGPointMake(centre.x, 0));
        addChild(background, -1);
        sceneBG_ = background;
    }
    fightTeamFrame_ = ui::addSprite(this, "FightTeamFrame", CGPointMake(centre.x, centre.y - kTeamFrameDrop));
    // Frame and Go button are built once and their endless actions started here; the pauses
    // between stages only switch visibility.
    fightTeamFrame_->setVisible(false);
    fightTeamFrame_->runAction(
        forever(seq({fadeTo(kTeamFrameBlink, kTeamFrameDim), fadeTo(kTeamFrameBlink, 255)})));
    fightGo_ = ui::addButton(this, {.normal = "FightGoOff", .pressed = "FightGoOn", .pressAnimation = false},
                             CGPointMake(centre.x, centre.y + kGoRise), this, ZT_SELECTOR(HardFightLayer, doGo));
    fightGoMenu_ = ui::menuOf(fightGo_);
    fightGoMenu_->setVisible(false);
    fightGo_->runAction(forever(seq({together({fadeTo(kGoPulse, kGoDim), scaleTo(kGoPulse, kGoSmall)}),
                                     together({fadeTo(kGoPulse, 255), scaleTo(kGoPulse, 1.0f)})})));

    // The stage caption beside its counter; the round caption waits for the rounds.
    // Under the counter beside it, as the round caption is.
    fightLabel_1_ = ui::addSprite(this, "FightLabel_1", fightLabel2()->position(), -1);
    // Needs fightLabel_1_ from the line before. bigRound_ is still 0 here, so the counter starts
    // on the frame of the first stage.
    showStageCaption(true);
    getGameSpeedMode();
    getGameAutoFight();
    initOurTeam();
    // Nonzero means no battle is waiting to be resumed, so a new one is requested. The team is
    // already built by now, which both branches rely on when startFight walks through it.
    if (state->fightFinished() != 0) {
        requestFightData();
    } else {
        checkFightFinished();
    }
    return true;
}

void HardFightLayer::onEnter() {
    // The opening waits for the stage's script, not for the stage.
    ZTLayer::onEnter();
}

// The block becomes the last step of an action sequence run by the layer itself. Callers that want
// the delay to follow the game speed multiply the seconds before the call.
void HardFightLayer::after(float seconds, ZTCallBlock::Block block) {
    runAction(seq({delay(seconds), call(std::move(block))}));
}

// ---- The requests ------------------------------------------------------------------

void HardFightLayer::post(const char* path, const json& params, const char* action,
                          void (HardFightLayer::*onReply)(const json&)) {
    // No failure alert is passed because requestFailed raises its own, tagged one. Replies already
    // dealt with elsewhere are still delivered, which is why the reply handlers begin with
    // opened().
    GameCall::call(this, path, params, onReply, &HardFightLayer::requestFailed,
                   {.action = action, .failureAlert = std::nullopt, .replyWhenDealtWith = true});
}

void HardFightLayer::requestFightData() {
    const KWUC* state = KWUC::sharedKWUC();
    // fight_team is the id list that doGo rewrites after each pause, so a reordered team reaches
    // the server with this request.
    post("HardFight/do",
         {{"type", fmt::format("{}", state->gameMode())},
          {"sl_id", fmt::format("{}", state->gameSubStage())},
          {"fight_team", state->teamString()}},
         "fightDo", &HardFightLayer::fightDoFinished);
}

// Gate for the reply handlers: true only for a JSON object. On false the handler must return at
// once, because the scene may already be on its way out.
bool HardFightLayer::opened(const json& payload) {
    if (payload.is_object()) return true;
    // An ended login has its own alert, whose closing leads to the login
    // scene: the scene stays under it rather than vanish with it.
    if (payload.is_null() && CryptMan::sharedCryptMan()->isLostLogin()) return false;
    // Reached by a null payload with the login intact, and by any payload that is neither null nor
    // an object.
    FightLayer::refusedBackToList();
    return false;
}

void HardFightLayer::fightDoFinished(const json& payload) {
    if (!opened(payload)) return;
    // A payload can be an object and still not parse as a script. It is checked before any member
    // changes, so a refused reply leaves no half-set stage behind.
    const std::optional<FightScript> script = FightScript::read(payload);
    if (!script) {
        FightLayer::refusedBackToList();
        return;
    }
    dataDict_ = payload;
    setScript(*script);
    UserMan* user = UserMan::sharedUserMan();
    user->fightLog(payload);
    // Each stage starts its own count of resumes.
    user->setFightFinishedRetryCount(0);
    // Set before startFight, which picks the scroll target from it and shows it in the stage
    // caption.
    bigRound_ = fightInt(payload, "stage");
    startFight();
}

void HardFightLayer::reviveGoldFinished(const json& payload) {
    if (!opened(payload)) return;
    // The card is not named here: reviveCard_, set when the card was tapped, carries it through
    // the price, the prompt and the confirmed request.
    FoundationUI::shared().showAlert(revivePrompt(payload), this, this,
                                     {.twoButtons = true, .callTag = kReviveTag});
}

void HardFightLayer::reviveFinished(const json& payload) {
    if (!opened(payload)) return;
    // The reply's content is not read: an accepted reply revives the card.
    if (FightCard* card = reviveCard_.get()) {
        card->revive();
        SoundController::sharedSoundController()->skillEffect01();
    }
    // Cleared after an accepted reply, so a later close of the prompt finds no card to pay for.
    reviveCard_ = nullptr;
}

void HardFightLayer::autoReliveFinished(const json& payload) {
    if (!opened(payload)) return;
    autoReliveDo(fightInt(payload, "f_count"));
}

void HardFightLayer::requestFailed() {
    // The call has closed its wait overlay; the battle cannot go on without
    // the server, so the alert's closing leaves for the stage list.
    FoundationUI::shared().showAlert(std::string(kNetworkAlert), this, this, {.callTag = kFailureTag});
}

void HardFightLayer::zTAClose(ZTAlert*) {
    // The scene commands two alerts through this one callback, and the tag tells them apart. Any
    // tag other than the revival prompt's leaves the battle.
    if (FoundationUI::shared().alertCallTag() != kReviveTag) {
        FightLayer::backToList();
        return;
    }
    FightCard* card = reviveCard_.get();
    // The reference is weak, so the card may have gone while the prompt was open; then nothing is
    // requested.
    if (!card) return;
    post("HardFight/relive", {{"card_id", fightText(card->cardDict(), "f_player_card_id").value_or("")}}, "revive",
         &HardFightLayer::reviveFinished);
}

// ---- The resume --------------------------------------------------------------------

void HardFightLayer::checkFightFinished() {
    ScreenServices::shared().closeBars();
    std::optional<FightLayer::StoredFight> stored = FightLayer::takeStoredFight(this);
    // With nothing to take from the store, this scene starts no stage of its own.
    if (!stored) return;
    dataDict_ = std::move(stored->dict);
    bigRound_ = fightInt(dataDict_, "stage");
    setScript(stored->script);
    // A replay opens the stage without a walk, since isDoGo_ is true in a new scene. Otherwise the
    // rounds are skipped and the stage is settled from the stored result.
    if (stored->replay) {
        startFight();
    } else {
        endFight();
    }
}

// ---- The teams ---------------------------------------------------------------------

void HardFightLayer::initOurTeam() {
    // Old cards leave the layer before the list is cleared, because the list is the only way to
    // reach them.
    for (FightCard* card : ourTeamList()) removeNode(card);
    ourTeamList().clear();
    const json& team = KWUC::sharedKWUC()->teamArr();
    if (!team.is_array()) return;
    const CGSize w = winSize();
    for (std::size_t i = 0; i < team.size() && i < FightScript::kMaxCards; ++i) {
        const json& entry = team[i];
        FightCard* card = FightCard::loadCardWithDict(entry);
        // A record that yields no card gets a blank one, so the slot stays filled and list index
        // plus one still equals the slot order.
        if (!card) card = FightCard::loadCardWithDict(json::object());
        if (!card) continue;
        const int order = int(i) + 1;
        card->setScale(kCardScale);
        card->setOrder(order);
        // The original record is kept even on a blank card, because doGo rebuilds the team string
        // and the team array from these records.
        card->setCardDict(entry);
        card->setCanMove(false);
        card->setParentLayer(this);
        // An empty slot keeps an invisible card, which can be dragged between stages.
        if (isShownRecord(entry)) {
            if (ZTSprite* mask = card->cardBgMask()) mask->setVisible(true);
        } else {
            card->setVisible(false);
        }
        if (const std::optional<CGPoint> slot = fightSlot(order, true, w)) {
            card->setPosition(*slot);
            // The fight point is the card's home slot. It stays put while the card is dragged, and
            // fightCardClickEnd uses it to find drop targets and the way back.
            card->setFightPoint(*slot);
        }
        addChild(card, 0);
        ourTeamList().push_back(card);
    }
}

void HardFightLayer::initMonsterTeam() {
    for (FightCard* card : monsterTeamList()) removeNode(card);
    monsterTeamList().clear();
    const json& monsters = ztJsonMember(dataDict_, "monster");
    // Without a list the field stays empty, as the previous stage's monsters are already gone.
    if (!monsters.is_array()) return;
    const CGSize w = winSize();
    for (std::size_t i = 0; i < monsters.size() && i < FightScript::kMaxCards; ++i) {
        const json& entry = monsters[i];
        // A missing id is looked up as "0", and a failed lookup falls back to a blank card, so
        // later monsters keep their slots.
        FightCard* card = FightCard::loadCardWithID(fightText(entry, "id").value_or("0"));
        if (!card) card = FightCard::loadCardWithDict(json::object());
        if (!card) continue;
        const int order = int(i) + 1;
        card->setOrder(order);
        card->setCanMove(false);
        if (ZTSprite* effect = card->effectSprite()) effect->setFlipY(true);
        const int hp = fightInt(entry, "hp");
        card->setCurHP(hp);
        // Current and maximum HP get the same value, so each monster starts the stage with a full
        // bar.
        card->setMaxHP(hp);
        card->setScale(fightIs(entry, "type", "0") ? kMonsterScale : kMasterMonsterScale);
        // An entry without a positive id still takes its place in the list, but invisibly and
        // without bars.
        if (fightInt(entry, "id") > 0) {
            showBar(card, true);
            if (ZTSprite* mask = card->cardBgMask()) mask->setVisible(true);
        } else {
            card->setVisible(false);
        }
        if (const std::optional<CGPoint> slot = fightSlot(order, false, w)) card->setPosition(*slot);
        addChild(card, 0);
        monsterTeamList().push_back(card);
        card->runAction(ZTFadeIn::actionWithDuration(kMonsterFadeIn));
    }
}

// ---- The walk and the opening ------------------------------------------------------

void HardFightLayer::startFight() {
    // Refuses to start while a stage is being fought or when no script is loaded; endFight empties
    // dataDict_ for the second case.
    if (isDoFight() || dataDict_.empty()) return;
    const float s = speed();
    const CGSize w = winSize();
    SoundController* sound = SoundController::sharedSoundController();
    if (!isDoGo_) {
        // The next stage's script came after a Go: the team walks on while
        // the background scrolls to the part of the stage.
        isDoGo_ = true;
        for (FightCard* card : FightTeam(ourTeamList())) card->runAction(actionRun(card));
        sound->manFoot();
        if (sceneBG_ && (bigRound_ == 1 || bigRound_ == 2)) {
            const float h = sceneBG_->contentSize().height;
            // The background starts at y 0, showing its bottom. With a window 960 high and a
            // background 1600 high, stage 1 scrolls to (960 - 1600) / 2 = -320 and stage 2 to
            // -640, where its top edge meets the window's.
            const float y = bigRound_ == 1 ? (w.height - h) / 2 : w.height - h;
            sceneBG_->runAction(
                ZTEaseSineInOut::actionWithAction(ZTMoveTo::actionWithDuration(kScrollSeconds * s, CGPointMake(w.width / 2, y))));
        }
        return;
    }
    // Cards still walking hold the opening back; the last of them calls again.
    if (runCards_ > 0) return;
    setDoFight(true);

    // Living cards take the stage's HP; the dead stay as they are.
    const std::vector<FightSideCard>& our = script().our;
    // Script entries and cards are paired by index, so both must be in slot order. The shorter
    // list sets the end.
    for (std::size_t i = 0; i < our.size() && i < ourTeamList().size(); ++i) {
        FightCard* card = ourTeamList()[i];
        if (card->isDie()) continue;
        card->setCurHP(our[i].hp);
        card->setMaxHP(our[i].hp);
        showBar(card, true);
        card->setCanMove(false);
    }
    initMonsterTeam();

    const bool first = fightIs(dataDict_, "stage", "0");
    if (first) sound->playFightBackGroundMusic(true);
    ZTSprite* banner = ui::addSprite(this, "FightStartFrame01", CGPointMake(w.width / 2, w.height / 2));
    const char* stageAnimation = bannerOf(dataDict_);
    if (std::string_view(stageAnimation) == "Round03") sound->playFightBossBackGroundMusic(true);

    FightMan* fightMan = FightMan::sharedFightMan();
    // The caption is an action, not a direct call, so it changes when the banner sequence starts.
    // For the first stage it runs together with the extra opening animation.
    ZTFiniteTimeAction* caption = call([this, first] {
        showStageCaption(true);
        if (first) SoundController::sharedSoundController()->fightInto();
    });
    ZTFiniteTimeAction* opening = first ? together({caption, fightMan->animateWithName("FightStart")}) : caption;
    // The sequence runs on the banner and also removes it, so it keeps only a weak reference to
    // its own node.
    ZTWeak<ZTSprite> weakBanner(banner);
    banner->runAction(seq({opening, fightMan->animateWithName(stageAnimation), call([this, weakBanner] {
                               showStageCaption(false);
                               removeNode(weakBanner.get());
                               startStep();
                           })}));
}

void HardFightLayer::startStep() {
    const FightScript& fight = script();
    // With no formation on either side the rounds begin at once. If just one side has one, both
    // calls are made and the full wait applies.
    if (fight.our_z == 0 && fight.monster_z == 0) {
        beginRounds();
        return;
    }
    FightMan* fightMan = FightMan::sharedFightMan();
    fightMan->playZhenfa(0, fight.our_z, fight.our_z_effect, this);
    fightMan->playZhenfa(1, fight.monster_z, fight.monster_z_effect, this);
    after(kFormationSeconds * speed(), [this] { beginRounds(); });
}

void HardFightLayer::showStageCaption(bool stage) {
    // The two captions exclude each other and share one counter sprite, whose frame must change
    // with them.
    fightLabel_1_->setVisible(stage);
    fightLabel2()->setVisible(!stage);
    FightMan* fightMan = FightMan::sharedFightMan();
    ZTSpriteFrame* frame = stage ? fightMan->getRoundFrame(bigRound_)
                                 : ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("SmallRound_1_30");
    // Without a frame the counter keeps its previous picture.
    if (frame) fightLabelValue()->setDisplayFrame(frame);
}

ZTFiniteTimeAction* HardFightLayer::actionRun(FightCard* card) {
    // Counted when the action is built, not when it runs. Every action returned here must
    // therefore be run to its end, or runCards_ never gets back to 0 and the stage does not open.
    ++runCards_;
    const float v = speed();
    const float start = kWalkStarts[platform::random32() % kWalkStarts.size()];
    // Scale and position are read once, and each bob ends exactly on them, so repeating it leaves
    // no drift.
    const float s = card->scale();
    const CGPoint p = card->position();
    const float step = kBobStep * v;
    ZTFiniteTimeAction* bob = seq({together({scaleTo(step, s + kBobGrow), moveTo(step, CGPointMake(p.x, p.y - kBobHeight))}),
                                   moveTo(step, CGPointMake(p.x, p.y + kBobHeight)),
                                   together({scaleTo(step, s), moveTo(step, p)})});
    return seq({delay(start * v), ZTRepeat::actionWithAction(bob, kBobs), delay(kWalkRest * v), call([this] {
                    // With six cards walking, the first five to finish bring the count from 6 down
                    // to 1 and return here; the sixth reaches 0 and opens the stage.
                    if (--runCards_ > 0) return;
                    runCards_ = 0;
                    startFight();
                })});
}

// ---- The end of a stage ------------------------------------------------------------

void HardFightLayer::endFight() {
    // When the inherited part declines to finish the rounds, nothing of the stage's end happens.
    if (!finishRounds()) return;
    showStageCaption(true);
    // Anything but a win of "1", a missing result included, counts as a defeat and ends the battle
    // at whatever stage it is.
    if (!fightIs(ztJsonMember(dataDict_, "result"), "win", "1")) {
        dataDict_ = json::object();
        after(kEndAnimationDelay, [this] { FightLayer::playEnd(this, false); });
        return;
    }
    // Read now and captured by value, because the delayed block empties dataDict_ before it uses
    // the answer.
    const bool last = fightIs(dataDict_, "stage", "2");
    after(kStageEndDelay * speed(), [this, last] {
        dataDict_ = json::object();
        if (last) {
            after(kEndAnimationDelay, [this] { FightLayer::playEnd(this, true); });
        } else {
            pauseBetweenStages();
        }
    });
}

void HardFightLayer::pauseBetweenStages() {
    fightTeamFrame_->setVisible(true);
    // Must be visible before auto fight takes over below, since doGo ignores calls while the menu
    // is hidden.
    fightGoMenu_->setVisible(true);
    // The monsters leave; the next stage brings its own.
    for (FightCard* card : monsterTeamList()) removeNode(card);
    monsterTeamList().clear();
    for (FightCard* card : ourTeamList()) {
        // Refilled while being hidden, so the bar does not reappear with the last stage's level.
        if (ZTProgressTimer* bar = card->HPProgress()) bar->setPercentage(100);
        showBar(card, false);
        card->setCanMove(true);
        if (ZTSprite* buff = card->buffSprite()) {
            buff->stopAllActions();
            buff->setVisible(false);
        }
    }
    // With auto fight on, the server is asked for revivals first, and its reply leads to the Go.
    if (KWUC::sharedKWUC()->gameAutoFight()) autoFightDoRelive();
}

// ---- Between stages ----------------------------------------------------------------

void HardFightLayer::fightCardClick(FightCard*) {}
void HardFightLayer::fightCardClickMove(FightCard*) {}

void HardFightLayer::fightCardClickEnd(FightCard* card) {
    if (!card || !card->canMove()) return;
    // The drop area: from the card's lower left corner, half the card's size.
    const CGSize size = card->contentSize();
    const CGPoint at = card->position();
    const CGRect area = CGRectMake(at.x - size.width * card->scaleX() / 2, at.y - size.height * card->scaleY() / 2,
                                   size.width / 2, size.height / 2);
    FightCard* target = nullptr;
    // A card dropped with its own slot still inside the area stays there, even if another slot
    // lies inside too.
    if (!CGRectContainsPoint(area, card->fightPoint())) {
        for (FightCard* other : ourTeamList()) {
            if (CGRectContainsPoint(area, other->fightPoint())) {
                target = other;
                break;
            }
        }
    }
    FightCard* mover = card;
    if (target) {
        const int order = card->order();
        // Order, record, list place and home slot all have to change hands together; doGo sorts by
        // the order and sends the records.
        card->setOrder(target->order());
        target->setOrder(order);
        for (FightCard* moved : {card, target}) {
            json record = moved->cardDict();
            if (record.is_object()) record["f_order"] = fmt::format("{}", moved->order());
            moved->setCardDict(std::move(record));
            // Orders count from 1 and the list from 0: swapping orders 2 and 5 rewrites entries 1
            // and 4, so no card is lost or listed twice.
            const std::size_t index = std::size_t(moved->order() - 1);
            if (index < ourTeamList().size()) ourTeamList()[index] = moved;
        }
        const CGPoint vacated = card->fightPoint();
        // The dropped card jumps straight to the target's place, and the target becomes the one
        // that glides to the vacated slot.
        card->setPosition(target->position());
        card->setFightPoint(target->fightPoint());
        target->setFightPoint(vacated);
        mover = target;
    }
    // After a swap the dropped card stands where the target is, so this is the start of the glide
    // in both cases. A way of 300 points takes 300 / 600 = 0.5 s.
    const CGPoint from = card->position();
    const CGPoint to = mover->fightPoint();
    const float distance = std::hypot(to.x - from.x, to.y - from.y);
    mover->runAction(moveTo(distance / kGlideSpeed, to));
}

void HardFightLayer::fightCardRevive(FightCard* card) {
    if (!card) return;
    // Remembered until the price and the confirmation have come back; tapping another dead card
    // replaces it.
    reviveCard_ = card;
    post("HardFight/relivegold", {{"card_id", fightText(card->cardDict(), "f_player_card_id").value_or("")}},
         "revivegold", &HardFightLayer::reviveGoldFinished);
}

void HardFightLayer::doGo(ZTObject*) {
    // The hidden menu also marks a Go already given, so a tap followed by auto fight's delayed
    // call sends one request, not two.
    if (!fightGoMenu_->isVisible()) return;
    for (FightCard* card : ourTeamList()) card->setCanMove(false);
    fightTeamFrame_->setVisible(false);
    fightGoMenu_->setVisible(false);

    // The team in its new order is the line-up of the next stage and of a resume.
    std::stable_sort(ourTeamList().begin(), ourTeamList().end(),
                     [](const FightCard* a, const FightCard* b) { return a->order() < b->order(); });
    std::string teamString;
    json teamArr = json::array();
    for (const FightCard* card : ourTeamList()) {
        // Every card adds its id and a comma, and a record without an id adds the comma alone. Ids
        // 12, none and 7 give "12,,7,", which keeps the empty slot's place.
        teamString += fightText(card->cardDict(), "f_player_card_id").value_or("") + ",";
        teamArr.push_back(card->cardDict());
    }
    KWUC* state = KWUC::sharedKWUC();
    state->setTeamString(teamString);
    state->setTeamArr(teamArr);
    // Tells the next startFight to begin with the walk; it has to be cleared before the reply can
    // arrive.
    isDoGo_ = false;
    requestFightData();
}

void HardFightLayer::autoFightDoRelive() {
    post("HardFight/autoRelive", json::object(), "autorelive", &HardFightLayer::autoReliveFinished);
}

void HardFightLayer::autoReliveDo(int count) {
    int revived = 0;
    for (FightCard* card : ourTeamList()) {
        // With dead cards in slots 2, 4 and 5 and a count of 2, slots 2 and 4 are revived. A count
        // of 0 revives none.
        if (revived >= count) break;
        if (!card->isDie()) continue;
        card->revive();
        ++revived;
    }
    // Go follows whether or not a card was revived, so auto fight does not stall in the pause.
    after(kAutoGoDelay, [this] { doGo(nullptr); });
}
