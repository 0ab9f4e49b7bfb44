/*
 * Runs a battle scene from the request for a fight to the hand-over to the result screen. The
 * fight comes as JSON, from the server or from the stored copy, and is kept both raw in dataDict_
 * and parsed as the script; both must be set before startFight or endFight is called. The opening
 * is a chain of timed actions in which each step schedules the next: challengeStep, flipStep,
 * clashStep, lineUpStep and roundsStart, which passes control to the inherited rounds. The steps
 * share the team lists, the slave lists and the two master pointers, which initTeam fills.
 * Branches for an absent master or sprite keep the chain moving.
 */
#include "game/battle/scenes/FightLayer.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "engine/core/actions/ZTActionEase.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/battle/FightCard.h"
#include "game/battle/FightMan.h"
#include "game/battle/FightManSteps.h"
#include "game/battle/FightScript.h"
#include "game/battle/SceneBG.h"
#include "game/battle/scenes/FightEndLayer.h"
#include "game/battle/scenes/PvpEndLayer.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"

using namespace fightsteps;

namespace {

using nlohmann::json;

// Where the cards wait before the opening, below the screen (ours) or above.
constexpr float kOffScreen = 40;
// The height the rising cards pass on their way up.
constexpr float kRiseHeight = 115;
// The masters' height once risen, and where they meet the centre line.
constexpr float kMasterHeight = 105;
constexpr float kDuelOffset = 60;

// The fan of waiting cards: the master, then the visible slaves in order.
struct FanPlace {
    float dx;  // from the centre
    int z;
    // Measured from the side's own screen edge: our cards use it as y, the opponent's cards use
    // the screen height minus it, so one table serves both sides.
    float height;
};
constexpr FanPlace kMasterPlace{0, 5, kMasterHeight};
// Indexed by the count of visible slaves already placed, not by the card's slot. The third visible
// slave has index 2 and so waits 90 left of the centre, at z 3 and height 80.
constexpr std::array<FanPlace, 5> kSlavePlaces{{{-45, 4, 95}, {45, 4, 95}, {-90, 3, 80}, {90, 3, 80}, {125, 2, 65}}};
// A slave past the fifth waits under its own slot.
constexpr int kLaterSlaveZ = 0;
constexpr float kLaterSlaveHeight = 65;

// The layer's shake at the clash: (x, y, duration × s).
struct ShakeStep {
    float x, y, seconds;
};
constexpr std::array<ShakeStep, 10> kShake{{{18, 18, 0.05f},
                                            {-18, -18, 0.05f},
                                            {18, 18, 0.05f},
                                            {-18, -18, 0.05f},
                                            {18, -18, 0.045f},
                                            {-18, 18, 0.045f},
                                            {-6, -6, 0.04f},
                                            {6, 6, 0.04f},
                                            {-3, 0, 0.035f},
                                            {0, 0, 0.035f}}};

ZTFiniteTimeAction* easedMoveTo(float seconds, CGPoint point) {
    return ZTEaseSineInOut::actionWithAction(ZTMoveTo::actionWithDuration(seconds, point));
}

// A step that turns the card face up or down.
ZTFiniteTimeAction* flipTo(FightCard* card, bool faceDown) {
    // The step runs later, from an action sequence, so it holds the card weakly and does nothing
    // if the card is gone by then.
    ZTWeak<FightCard> weak(card);
    return call([weak, faceDown] {
        if (FightCard* c = weak.get()) c->setIsFlip(faceDown);
    });
}

// Team entries may be placeholders for empty places; a system card id below 1 marks one that is
// loaded but not displayed.
bool isCardRecordShown(const json& record) { return ztJsonInt(ztJsonMember(record, "f_system_card_id")) >= 1; }

}  // namespace

ZTScene* FightLayer::scene() {
    ZTScene* scene = ZTScene::node();
    // If the layer cannot be built, the caller still gets a scene, just an empty one.
    if (FightLayer* layer = FightLayer::node()) scene->addChild(layer);
    return scene;
}

// Our team can be built here because KWUC already holds it, while the opponent's cards have to
// wait for the script and are built in startFight. On a resume the stored script is at hand, so
// the opening or the ending is already scheduled before this returns.
bool FightLayer::init() {
    if (!initScene()) return false;
    Helper* helper = Helper::sharedHelper();
    resetWinSizeHeight_ = helper->is4Inch() ? 45.0f : 0.0f;
    setTouchEnabled(true);

    KWUC* state = KWUC::sharedKWUC();
    state->setRunningLayer("FightLayer");
    state->setLastFightDict(nullptr);
    ui::logPageView(this, "FightLayer");

    // The background hangs from the top of the screen, behind the counters and cards.
    if (SceneBG* background = SceneBG::node()) {
        const CGSize w = winSize();
        background->setPosition(CGPointMake(w.width / 2, w.height - background->contentSize().height));
        addChild(background, -1);
        sceneBG_ = background;
    }
    getGameSpeedMode();
    getGameAutoFight();
    initOurTeam();
    // Zero means that a fight was left unfinished, so the stored copy is taken instead of asking
    // the server for a new fight.
    if (state->fightFinished() == 0) {
        checkFightFinished();
    } else {
        requestFightData();
    }
    return true;
}

FightLayer::~FightLayer() = default;

void FightLayer::onEnter() {
    // The opening waits for the script (the request's reply or the stored
    // copy), not for the stage.
    ZTLayer::onEnter();
}

// ---- The request -------------------------------------------------------------------

void FightLayer::requestFightData() {
    if (KWUC::sharedKWUC()->gameMode() == 4) {
        requestPvpData();
    } else {
        requestPveData();
    }
}

void FightLayer::requestPveData() {
    KWUC* state = KWUC::sharedKWUC();
    std::string path = "fight/do";
    // The tutorial changes only the path, not the parameters: lesson 5 asks for the scripted
    // defeat, any other lesson for the scripted victory.
    if (state->needTeach() == 1) path = UserMan::sharedUserMan()->getLesson() == 5 ? "teacher/lose" : "teacher/win";
    const json params = {{"type", fmt::format("{}", state->gameMode())},
                         {"sl_id", fmt::format("{}", state->gameSubStage())},
                         {"fight_team", state->teamString()}};
    // With replyWhenDealtWith the callback also runs for a reply that CryptMan has handled, with a
    // null payload; requestFinished relies on this to leave the scene. No failure alert is set
    // here, since requestFailed shows its own.
    GameCall::call(this, path, params, &FightLayer::requestFinished, &FightLayer::requestFailed,
                   {.action = "fightDo", .failureAlert = std::nullopt, .replyWhenDealtWith = true});
}

void FightLayer::requestPvpData() {
    KWUC* state = KWUC::sharedKWUC();
    // Here the opponent's user id takes the place of the stage id that requestPveData sends; both
    // replies end in the same requestFinished.
    const json params = {{"type", fmt::format("{}", state->gameMode())},
                         {"pk_uid", state->pkUserID()},
                         {"fight_team", state->teamString()}};
    GameCall::call(this, "pk/do", params, &FightLayer::requestFinished, &FightLayer::requestFailed,
                   {.action = "fightDo", .failureAlert = std::nullopt, .replyWhenDealtWith = true});
}

// A null payload and a payload that FightScript cannot read both count as no fight. Nothing is
// stored or changed until the script has been read, so a refused reply leaves the earlier stored
// fight as it was.
void FightLayer::requestFinished(const json& payload) {
    std::optional<FightScript> script;
    if (!payload.is_null()) script = FightScript::read(payload);
    if (!script) {
        // An ended login has its own alert, whose closing leads to the login
        // scene: the scene stays under it rather than vanish with it.
        if (payload.is_null() && CryptMan::sharedCryptMan()->isLostLogin()) return;
        refusedBackToList();
        return;
    }
    // The raw reply and the script are set before startFight, which returns at once on an empty
    // dataDict_ and takes our HP from the script.
    dataDict_ = payload;
    setScript(*script);
    UserMan* user = UserMan::sharedUserMan();
    // Stored before the opening starts, so that a fight cut off at any later point can be resumed.
    user->fightLog(payload);
    // A new fight starts its own count of resumes.
    user->setFightFinishedRetryCount(0);
    startFight();
}

// The layer is passed twice, as the place of the alert and as its commander; the second makes
// closing the alert call zTAClose, which leaves the scene.
void FightLayer::requestFailed() { FoundationUI::shared().showAlert(std::string(kNetworkAlert), this, this); }

void FightLayer::zTAClose(ZTAlert*) { backToList(); }

// Mode 4 has two possible origins, told apart by the sub mode. Modes other than 2 and 4 share the
// stage list.
const char* FightLayer::listOfMode() {
    const KWUC* state = KWUC::sharedKWUC();
    switch (state->gameMode()) {
        case 4: return state->gameSubMode() == 1 ? "EnemyLayer" : "PvpListLayer";
        case 2: return "TrialActivityLayer";
        default: return "TrialSubLayer";
    }
}

void FightLayer::backToList() { leaveForList(false); }

void FightLayer::refusedBackToList() { leaveForList(true); }

void FightLayer::leaveForList(bool sayWhy) {
    // The target list is named before the root scene is requested, the same order that
    // takeStoredFight keeps for the way home.
    KWUC::sharedKWUC()->setDefaultLayer(listOfMode());
    ZTScene* root = ScreenServices::shared().rootScene();
    if (sayWhy) {
        // On the root layer, above the list and the bars, where the shell's
        // own alerts go (the scene itself while it has no layer).
        ZTNode* on = CryptMan::sceneFirstChild(root);
        if (!on) on = root;
        FoundationUI& ui = FoundationUI::shared();
        // An alert already up is moved to the new scene before the old one is replaced. If there
        // is none to move, a new alert without a text of its own appears there, with no commander
        // to call on closing.
        if (!ui.carryAlert(on)) ui.showAlert(std::nullopt, on, nullptr);
    }
    ZTDirector::sharedDirector()->replaceScene(root);
}

// ---- The resume --------------------------------------------------------------------

void FightLayer::checkFightFinished() {
    ScreenServices::shared().closeBars();
    std::optional<StoredFight> stored = takeStoredFight(this);
    // takeStoredFight has by now scheduled the way home on this layer, so all that remains is to
    // leave no script behind; startFight then does nothing.
    if (!stored) {
        dataDict_ = json::object();
        return;
    }
    dataDict_ = std::move(stored->dict);
    setScript(stored->script);
    // A replay goes through the whole opening again. Otherwise endFight reads the result from the
    // dataDict_ set just above and skips the rounds.
    if (stored->replay) {
        startFight();
    } else {
        endFight();
    }
}

// The stored count is that of the resumes already begun. Counts 0 and 1 give attempts 1 and 2,
// which replay and store 1 and 2; count 2 gives attempt 3, which does not replay, marks the fight
// finished and sets the count back to 0.
std::optional<FightLayer::StoredFight> FightLayer::takeStoredFight(ZTNode* layer) {
    UserMan* user = UserMan::sharedUserMan();
    const int attempt = user->getFightFinishedRetryCount() + 1;
    json dict = user->getFightData();
    // A null value and an empty object are both empty for the JSON library, so neither reaches the
    // reader.
    const std::optional<FightScript> script = dict.empty() ? std::nullopt : FightScript::read(dict);
    if (!script) {
        // Nothing to replay: the stored fight is done with, and the player
        // goes home (once the scene is up, so that the hand-over that is
        // building it does not replace the root scene again).
        user->fightFinished(1);
        user->setFightFinishedRetryCount(0);
        KWUC* state = KWUC::sharedKWUC();
        state->setFightFinished(1);
        state->setDefaultLayer("MainLayer");
        layer->runAction(seq({delay(0), call([] {
                                  ZTDirector::sharedDirector()->replaceScene(ScreenServices::shared().rootScene());
                              })}));
        return std::nullopt;
    }
    const bool replay = attempt <= 2;
    if (replay) {
        // The count is stored before the replay runs, so a replay that is itself cut off still
        // uses up an attempt and the same fight cannot restart forever.
        user->setFightFinishedRetryCount(attempt);
    } else {
        user->fightFinished(1);
        user->setFightFinishedRetryCount(0);
    }
    return StoredFight{std::move(dict), *script, replay};
}

// ---- The teams ---------------------------------------------------------------------

void FightLayer::initOurTeam() {
    for (FightCard* card : ourTeamList()) card->removeFromParentAndCleanup(true);
    for (FightCard* card : ourSlaveCard_) card->removeFromParentAndCleanup(true);
    ourTeamList().clear();
    ourSlaveCard_.clear();
    selfMasterCard_ = nullptr;
    initTeam(true, KWUC::sharedKWUC()->teamArr());
}

void FightLayer::initMonsterTeam() {
    for (FightCard* card : monsterTeamList()) card->removeFromParentAndCleanup(true);
    for (FightCard* card : monsterSlaveCard_) card->removeFromParentAndCleanup(true);
    monsterTeamList().clear();
    monsterSlaveCard_.clear();
    monsterMasterCard_ = nullptr;
    // Reads dataDict_, so the reply has to be in place first. If "monster" is not an array, the
    // side stays empty and both its master pointer and its slave list stay unset.
    initTeam(false, ztJsonMember(dataDict_, "monster"));
}

// Hidden cards are added to the team as well, because list positions follow the entries:
// startFight matches the script's HP to our cards by index. The slave list holds just the visible
// cards that are not masters, in entry order, which gives them their places in the fan.
void FightLayer::initTeam(bool ours, const json& entries) {
    if (!entries.is_array()) return;
    const CGSize w = winSize();
    FightTeam& team = ours ? ourTeamList() : monsterTeamList();
    FightTeam& slaves = ours ? ourSlaveCard_ : monsterSlaveCard_;
    const float waitY = ours ? -kOffScreen : w.height + kOffScreen;
    // Entries beyond kMaxCards are ignored. The order is one-based, so entry 0 asks fightSlot for
    // slot 1.
    for (std::size_t i = 0; i < entries.size() && i < FightScript::kMaxCards; ++i) {
        const json& entry = entries[i];
        const int order = int(i) + 1;
        FightCard* card = nullptr;
        bool shown = false;
        bool master = false;
        // The two sides come in different shapes. Ours are full card records with "f_" keys; the
        // opponent's entries name a card by id and carry their own type and HP.
        if (ours) {
            card = FightCard::loadCardWithDict(entry);
            shown = isCardRecordShown(entry);
            master = fightIs(entry, "f_is_master", "1");
        } else {
            const std::string id = fightText(entry, "id").value_or("0");
            card = FightCard::loadCardWithID(id);
            shown = fightInt(entry, "id") >= 1;
            master = fightIs(entry, "type", "1");
        }
        // An entry whose card cannot be loaded gets a blank card, so that the cards after it keep
        // their index.
        if (!card) card = FightCard::loadCardWithDict(json::object());
        if (!card) continue;
        card->setIsFlip(true);
        card->setScale(kCardScale);
        card->setOrder(order);
        if (ours) card->setCardDict(entry);
        card->setCanMove(false);
        card->setParentLayer(this);
        if (!ours) {
            // The opponent starts at full HP, so one number serves as both current and maximum.
            // Our cards get theirs from the script in startFight.
            const int hp = fightInt(entry, "hp");
            card->setCurHP(hp);
            card->setMaxHP(hp);
        }
        card->setVisible(shown);
        const std::optional<CGPoint> slot = fightSlot(order, ours, w);
        if (slot) {
            card->setPosition(*slot);
            // The slot is remembered apart from the position, because the waiting place set below
            // overwrites the position; lineUpStep later sends the card to this point.
            card->setFightPoint(*slot);
        }
        int z = 0;
        if (master) {
            z = kMasterPlace.z;
            card->setPosition(CGPointMake(w.width / 2, waitY));
            if (ours) {
                selfMasterCard_ = card;
            } else {
                monsterMasterCard_ = card;
            }
        } else if (shown) {
            const std::size_t k = slaves.size();
            // The x set here is final for the rise, which moves the cards vertically. A sixth
            // visible slave, index 5, is past the table and takes its slot's x, or the centre if
            // it has no slot.
            const float x = k < kSlavePlaces.size() ? w.width / 2 + kSlavePlaces[k].dx
                                                    : (slot ? slot->x : w.width / 2);
            z = k < kSlavePlaces.size() ? kSlavePlaces[k].z : kLaterSlaveZ;
            card->setPosition(CGPointMake(x, waitY));
            slaves.push_back(card);
        }
        addChild(card, z);
        team.push_back(card);
    }
}

// ---- The opening -------------------------------------------------------------------

void FightLayer::after(float seconds, std::function<void()> block) {
    // The block runs from the layer's own action: the layer is alive then.
    runAction(seq({delay(seconds), call(std::move(block))}));
}

void FightLayer::startFight() {
    // Guards against a second start while a fight is running and against a start without a script.
    if (isDoFight() || dataDict_.empty()) return;
    SoundController* sound = SoundController::sharedSoundController();
    sound->playFightBackGroundMusic(true);
    sound->fightComeOn();
    setDoFight(true);

    // Our cards take the script's HP (fitted to the team: no more entries than cards).
    const std::vector<FightSideCard>& our = script().our;
    for (std::size_t i = 0; i < our.size() && i < ourTeamList().size(); ++i) {
        ourTeamList()[i]->setCurHP(our[i].hp);
        ourTeamList()[i]->setMaxHP(our[i].hp);
        ourTeamList()[i]->setCanMove(false);
    }
    // Must come before the moves below, which use the opponent's master pointer and slave list
    // that this call fills.
    initMonsterTeam();

    const float s = speed();
    const CGSize w = winSize();
    // Our master's sequence carries the opening forward: 0.5 + 0.08 + 0.3 makes 0.88 × s until
    // challengeStep. The branch without a master waits the same 0.88 × s, so both cases keep the
    // same pace.
    if (FightCard* master = selfMasterCard_) {
        const float x = master->position().x;
        // The card overshoots to 115 and then settles back to 105, which gives the rise a small
        // bounce.
        master->runAction(seq({easedMoveTo(0.5f * s, CGPointMake(x, kRiseHeight)),
                               moveTo(0.08f * s, CGPointMake(x, kMasterHeight)), delay(0.3f * s),
                               call([this] { challengeStep(); })}));
    } else {
        // No master of ours to rise: the duel goes on without its entrance.
        after(0.88f * s, [this] { challengeStep(); });
    }
    if (FightCard* master = monsterMasterCard_) {
        const float x = master->position().x;
        master->runAction(seq({easedMoveTo(0.5f * s, CGPointMake(x, w.height - kRiseHeight)),
                               moveTo(0.1f * s, CGPointMake(x, w.height - kMasterHeight))}));
    }
    // The slaves start 0.15 × s after the masters and are in place at 0.75 × s, before the
    // challenge begins at 0.88 × s.
    for (bool ours : {true, false}) {
        const FightTeam& slaves = ours ? ourSlaveCard_ : monsterSlaveCard_;
        for (std::size_t k = 0; k < slaves.size(); ++k) {
            const float fan = k < kSlavePlaces.size() ? kSlavePlaces[k].height : kLaterSlaveHeight;
            const float x = slaves[k]->position().x;
            slaves[k]->runAction(
                seq({delay(0.15f * s), easedMoveTo(0.5f * s, CGPointMake(x, ours ? kRiseHeight : w.height - kRiseHeight)),
                     moveTo(0.1f * s, CGPointMake(x, ours ? fan : w.height - fan))}));
        }
    }
}

void FightLayer::challengeStep() {
    const CGSize w = winSize();
    ZTSprite* challenge = ZTSprite::spriteWithFile("empty.png");
    // Without the sprite there is no animation to wait for, so the next step is called directly;
    // otherwise the opening would stop here.
    if (!challenge) {
        flipStep();
        return;
    }
    challenge->setPosition(CGPointMake(w.width / 2, w.height / 2));
    addChild(challenge, 9);
    SoundController::sharedSoundController()->fightInto();
    challenge->runAction(seq({FightMan::sharedFightMan()->animateWithName("PVPChallenge"), removal(challenge),
                              call([this] { flipStep(); })}));
}

// Each master turns face up, then face down again on the way to the duel, and finally face up for
// good. Both sides run the same moves, mirrored about the centre line.
void FightLayer::flipStep() {
    FightMan* fightMan = FightMan::sharedFightMan();
    SoundController::sharedSoundController()->fightFlip();
    const float s = speed();
    const CGSize w = winSize();
    for (bool ours : {true, false}) {
        FightCard* master = ours ? selfMasterCard_ : monsterMasterCard_;
        if (!master) continue;
        // Our master stops below the centre and the opponent's above it. On a screen 480 high they
        // meet at y 180 and y 300.
        const float sign = ours ? -1.0f : 1.0f;
        const CGPoint duel = CGPointMake(w.width / 2, w.height / 2 + sign * kDuelOffset);
        const CGPoint home = CGPointMake(w.width / 2, ours ? kMasterHeight : w.height - kMasterHeight);
        ZTWeak<FightLayer> weakLayer(this);
        ZTFiniteTimeAction* firstEffect = call([weakLayer, duel] {
            FightLayer* layer = weakLayer.get();
            if (!layer) return;
            if (ZTSprite* effect = ZTSprite::spriteWithFile("empty.png")) {
                effect->setPosition(duel);
                layer->addChild(effect, 9);
                effect->runAction(seq({FightMan::sharedFightMan()->animateWithName("PVPCardFirstEffect"),
                                       removal(effect)}));
            }
        });
        ZTFiniteTimeAction* turns =
            seq({fightMan->actionFlip1(master), flipTo(master, false), fightMan->actionFlip2(master),
                 fightMan->actionFlip1(master), flipTo(master, true), firstEffect, fightMan->actionFlip2(master)});
        // Just one side may call clashStep, or the clash and all that follows would run twice. The
        // opponent's master therefore ends with an empty delay.
        ZTFiniteTimeAction* ending =
            ours ? seq({delay(0.1f * s), call([this] { clashStep(); })}) : delay(0);
        // After the last flip the card is scaled to 0.65, returns to its home height at normal
        // scale, and then darts to the exact centre in 0.05 × s, which is the impact that
        // clashStep follows.
        master->runAction(seq({together({moveTo(0.8f * s, duel), turns}), fightMan->actionFlip1(master),
                               flipTo(master, false), fightMan->actionFlip2(master), scaleTo(0.3f * s, 0.65f),
                               together({scaleTo(0.5f * s, kCardScale), moveTo(0.5f * s, home)}),
                               moveTo(0.05f * s, CGPointMake(w.width / 2, w.height / 2)), ending}));
    }
    // Without a master of ours nothing reaches the clash from the flips.
    if (!selfMasterCard_) after(2.45f * s, [this] { clashStep(); });
}

void FightLayer::clashStep() {
    const float s = speed();
    const CGSize w = winSize();
    SoundController::sharedSoundController()->fightCollide();
    if (ZTSprite* atom = ZTSprite::spriteWithFile("empty.png")) {
        atom->setPosition(CGPointMake(w.width / 2, w.height / 2));
        atom->setScale(2.0f);
        addChild(atom, 9);
        atom->runAction(seq({FightMan::sharedFightMan()->animateWithName("PVPAtomEffect"), removal(atom)}));
    }
    std::vector<ZTFiniteTimeAction*> moves;
    for (const ShakeStep& step : kShake) moves.push_back(moveTo(step.seconds * s, CGPointMake(step.x, step.y)));
    // The shake moves the layer itself, so its children shake with it. It runs alongside the
    // timers set below and does not delay them.
    runAction(ZTSequence::actionWithArray(std::span<ZTFiniteTimeAction* const>(moves)));

    const FightScript& fight = script();
    const auto lineUpAfter = [this](float seconds) { after(seconds, [this] { lineUpStep(); }); };
    // 1 means that our master won the duel and 2 that the opponent's did; any other value means no
    // duel, and the line-up follows after 0.3 × s. Each branch schedules the line-up exactly once.
    if (fight.general_pk == 1 || fight.general_pk == 2) {
        const bool weWon = fight.general_pk == 1;
        // The loser is sent home while it shakes; the winner stays at the centre until the
        // line-up. If the losing side has no master this part is skipped, and the timers still
        // run.
        if (FightCard* loser = weWon ? monsterMasterCard_ : selfMasterCard_) {
            const CGPoint home = CGPointMake(w.width / 2, weWon ? w.height - kMasterHeight : kMasterHeight);
            loser->runAction(together({FightMan::sharedFightMan()->actionLose(loser), moveTo(0.4f * s, home)}));
        }
        const int formation = weWon ? fight.our_z : fight.monster_z;
        if (formation != 0) {
            const std::string effect = weWon ? fight.our_z_effect : fight.monster_z_effect;
            // The values are captured by copy because the block runs 1.2 × s later, after this
            // function's locals are gone. The first argument of playZhenfa is the side: 0 for
            // ours, 1 for the opponent's.
            after(kFormationDelay * s, [this, weWon, formation, effect] {
                FightMan::sharedFightMan()->playZhenfa(weWon ? 0 : 1, formation, effect, this);
            });
            lineUpAfter(kFormationLineUp * s);
        } else {
            lineUpAfter(kLoserLineUp * s);
        }
    } else {
        lineUpAfter(kNoDuelLineUp * s);
    }
}

void FightLayer::lineUpStep() {
    const float s = speed();
    for (const FightTeam* team : {&ourTeamList(), &monsterTeamList()}) {
        for (FightCard* card : *team) {
            const CGPoint point = card->fightPoint();
            // Each card first moves vertically to its slot's row and then sideways along it. A
            // card at (200, 95) with its slot at (60, 150) passes through (200, 150). The two
            // moves take 0.6 × s, so they are over before the flips at 0.7 × s.
            card->runAction(seq({moveTo(0.3f * s, CGPointMake(card->position().x, point.y)), moveTo(0.3f * s, point)}));
        }
    }
    after(kFlipDelay * s, [this] {
        FightMan* fightMan = FightMan::sharedFightMan();
        for (const FightTeam* team : {&ourTeamList(), &monsterTeamList()}) {
            for (FightCard* card : *team) {
                // The fan's overlap order is no longer needed once the cards stand in their slots,
                // so all return to the same z.
                reorderChild(card, 0);
                if (ZTSprite* mask = card->cardBgMask()) mask->setVisible(true);
            }
        }
        for (const FightTeam* slaves : {&ourSlaveCard_, &monsterSlaveCard_}) {
            for (FightCard* card : *slaves) {
                // Only the slaves turn here, since flipStep has already left the masters face up.
                card->runAction(fightMan->actionFlipFront(card));
                if (ZTSprite* mask = card->cardBgMask()) mask->setVisible(true);
            }
        }
    });
    // Counted from the start of the line-up like the flips, so the flips have 1.2 × s before the
    // rounds begin.
    after(kRoundsDelay * s, [this] { roundsStart(); });
}

void FightLayer::roundsStart() {
    const auto showBar = [](FightCard* card) {
        if (ZTSprite* bar = card->HPBG()) bar->setVisible(true);
        if (ZTProgressTimer* bar = card->HPProgress()) bar->setVisible(true);
    };
    for (FightCard* card : ourTeamList()) {
        // Placeholder cards get no HP bar. Our cards are tested by the record that initTeam stored
        // on them; the opponent's received no entry there, so theirs are tested by the "f_id" of
        // the card's own record.
        if (isCardRecordShown(card->cardDict())) showBar(card);
    }
    for (FightCard* card : monsterTeamList()) {
        if (ztJsonInt(ztJsonMember(card->cardDict(), "f_id")) > 0) showBar(card);
    }
    beginRounds();
}

// ---- The end -----------------------------------------------------------------------

void FightLayer::endFight() {
    if (!finishRounds()) return;
    // Read before dataDict_ is emptied in either branch below, as the result exists nowhere else
    // in this function.
    const bool won = fightIs(ztJsonMember(dataDict_, "result"), "win", "1");
    if (won) {
        // The win pause follows the playback speed, but the delay before the end animation does
        // not. A defeat skips the first pause and drops the script at once.
        after(kWinDelay * speed(), [this] {
            dataDict_ = json::object();
            after(kEndAnimationDelay, [this] { playEnd(this, true); });
        });
    } else {
        dataDict_ = json::object();
        after(kEndAnimationDelay, [this] { playEnd(this, false); });
    }
}

void FightLayer::playEnd(ZTLayer* layer, bool won) {
    const CGSize w = Helper::sharedHelper()->myWinSize();
    ZTSprite* sprite = ui::addSprite(layer, won ? "FightWin_01" : "FightLose_01",
                                     CGPointMake(w.width / 2, w.height / 2 + 90), 250);
    sprite->setScale(0.8f);
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(won ? "FightWin" : "FightLose");
    ZTWeak<ZTLayer> weakLayer(layer);
    ZTWeak<ZTSprite> weakSprite(sprite);
    // If the animation is not in the cache, the still first picture stays up for kEndAnimationStay
    // and the result screen follows all the same.
    sprite->runAction(seq({orNothing(animation ? ZTAnimate::actionWithAnimation(animation) : nullptr),
                           delay(kEndAnimationStay), call([weakLayer, weakSprite] {
                               // Holds a strong reference until the block ends, because removing
                               // the layer from its parent may release the last other one while
                               // this code is still running.
                               Ref<ZTLayer> held = weakLayer.lock();
                               if (!held) return;
                               const bool pvp = KWUC::sharedKWUC()->gameMode() == 4;
                               if (ZTSprite* s = weakSprite.get()) s->removeFromParentAndCleanup(true);
                               held->removeFromParentAndCleanup(true);
                               ZTDirector::sharedDirector()->replaceScene(
                                   pvp ? PvpEndLayer::scene() : FightEndLayer::scene());
                           })}));
    SoundController* sound = SoundController::sharedSoundController();
    if (won) {
        sound->fightWin();
    } else {
        sound->fightLose();
    }
}
