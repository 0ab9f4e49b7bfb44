#pragma once
// HardFightLayer: the battle scene of hard stages (game mode 1), activity
// stages (2) and tower stages (3). A battle has three stages, each its own
// "HardFight/do" whose script carries "stage" "0", "1" or "2". Our team is
// built once and stays on the field: a card that dies stays dead in the next
// stages unless it is revived, one card at a time for the price the server
// names ("HardFight/relivegold", then "HardFight/relive" once the player
// confirms), or automatically with auto fight on ("HardFight/autoRelive").
//
// After a won stage 0 or 1 the battle pauses: the monsters leave, a blinking
// frame marks our team, the cards may be dragged between the six slots of
// our side (an empty slot holds an invisible card that takes the other
// place) and dead ones tapped for their revival, and a pulsing Go button
// sends the team in its new order for the next stage. The cards then walk
// (each bobs) while the background scrolls up to its middle, then its top;
// the next stage opens with its banner ("Round01" to "Round03"), the last
// one with the boss music. A lost stage, or a won stage 2, ends the battle
// with the defeat or victory animation and the result screen.
//
// Every stage's script is stored for a resume: a battle cut off replays its
// last requested stage at the next start (at most twice; the third attempt
// ends that stage at once). A reply without a payload (CryptMan showed why)
// leaves for the mode's stage list through a fresh root scene; a failed
// request shows the network alert (tagged kFailureTag, apart from the
// revival prompt's kReviveTag) whose closing does the same.
//
// Times written "× s" are multiplied by KWUC gameSpeed as it is when the
// step is built. The cards are children of the layer; the team lists do not
// own them. Main thread only.

#include <nlohmann/json.hpp>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/math/ZTGeometry.h"
#include "game/battle/FightCard.h"
#include "game/battle/FightReplayLayer.h"
#include "game/foundation/ui/FoundationUI.h"

class ZTFiniteTimeAction;
class ZTMenu;
class ZTMenuItemImage;
class ZTNode;
class ZTObject;
class ZTScene;
class ZTSprite;

class HardFightLayer : public FightReplayLayer,
                       public ZTAlertCommander,
                       public FightCardClickReceiver,
                       public FightCardClickMoveReceiver,
                       public FightCardClickEndReceiver,
                       public FightCardReviveReceiver {
    ZT_CLASS(HardFightLayer)

public:
    // The call tags of the two alerts the scene commands.
    static constexpr const char* kReviveTag = "hardFightRevive";
    static constexpr const char* kFailureTag = "hardFightFailed";
    // The network alert of a failed request.
    static constexpr const char* kNetworkAlert = "网络错误，请稍后重试";
    // The background's scroll before a stage (× s).
    static constexpr float kScrollSeconds = 2.5f;
    // A won stage: the pause (or the end animation) follows after this (× s).
    static constexpr float kStageEndDelay = 1.2f;
    // From the start step to the rounds when a formation plays (× s).
    static constexpr float kFormationSeconds = 2.5f;
    // Auto fight: Go follows the revival's reply after this (s).
    static constexpr float kAutoGoDelay = 0.1f;
    // A dragged card's glide to its slot (points per second).
    static constexpr float kGlideSpeed = 600;

    // A new scene holding a new multi-stage battle scene.
    static ZTScene* scene();
    // The text behind a key of the string table (revive_money_1 to 4; "" for
    // any other key).
    static const char* stringOf(const char* key);
    // The revival prompt for the reply's amounts.
    static std::string revivePrompt(const nlohmann::json& reply);

    using FightReplayLayer::init;
    // Builds the scene, then the first stage's request, or the resume when
    // KWUC fightFinished is 0.
    bool init() override;
    void onEnter() override;

    // "HardFight/do" for the current team and stage.
    void requestFightData();
    // The resume of the stored stage.
    void checkFightFinished();
    // Our team from KWUC teamArr, face up, at its slots (built once).
    void initOurTeam();
    // The stage's monsters from the script's "monster" list.
    void initMonsterTeam();

    // The replies (null: CryptMan dealt with the reply) and the failure.
    void fightDoFinished(const nlohmann::json& payload);
    void reviveGoldFinished(const nlohmann::json& payload);
    void reviveFinished(const nlohmann::json& payload);
    void autoReliveFinished(const nlohmann::json& payload);
    void requestFailed();
    // The revival prompt was confirmed ("HardFight/relive"), or the network
    // alert closed (the stage list).
    void zTAClose(ZTAlert* alert) override;

    // The walk (after a Go) or the opening of the stage in dataDict.
    void startFight() override;
    // One card's walk step; the last one to end opens the stage.
    ZTFiniteTimeAction* actionRun(FightCard* card);
    // The end of a stage: the pause, or the end animation and the result.
    void endFight() override;

    // The cards' touches: a drag follows the finger while cards may move; a
    // dropped card takes the slot it lies on; a tapped dead card asks its price.
    void fightCardClick(FightCard* card) override;
    void fightCardClickMove(FightCard* card) override;
    void fightCardClickEnd(FightCard* card) override;
    void fightCardRevive(FightCard* card) override;
    // Go (only while its button shows): the team in its order, the next stage.
    void doGo(ZTObject* sender);
    // Auto fight between stages: "HardFight/autoRelive", then up to its count
    // of dead cards revived in slot order and Go.
    void autoFightDoRelive();
    void autoReliveDo(int count);

    const nlohmann::json& dataDict() const { return dataDict_; }
    void setDataDict(nlohmann::json dict) { dataDict_ = std::move(dict); }
    int bigRound() const { return bigRound_; }
    bool isDoGo() const { return isDoGo_; }
    int runCards() const { return runCards_; }
    FightCard* reviveCard() const { return reviveCard_.get(); }
    ZTNode* sceneBG() const { return sceneBG_; }
    ZTSprite* fightTeamFrame() const { return fightTeamFrame_; }
    ZTMenu* fightGoMenu() const { return fightGoMenu_; }
    ZTMenuItemImage* fightGo() const { return fightGo_; }
    ZTSprite* fightLabel1() const { return fightLabel_1_; }

protected:
    ~HardFightLayer() override = default;

private:
    // Runs the block on the layer after the seconds.
    void after(float seconds, ZTCallBlock::Block block);
    // A request of the scene, with its reply member.
    void post(const char* path, const nlohmann::json& params, const char* action,
              void (HardFightLayer::*onReply)(const nlohmann::json&));
    // Whether the reply came; otherwise the battle is left (or waits under
    // the alert of an ended login).
    bool opened(const nlohmann::json& payload);
    // The opening after the banner: the formations, then the rounds.
    void startStep();
    // The stage caption and its counter, or the round caption.
    void showStageCaption(bool stage);
    // The pause between stages.
    void pauseBetweenStages();

    nlohmann::json dataDict_ = nlohmann::json::object();
    int runCards_ = 0;
    bool isDoGo_ = true;
    int bigRound_ = 0;
    ZTWeak<FightCard> reviveCard_;
    // Children of the layer.
    ZTNode* sceneBG_ = nullptr;
    ZTSprite* fightTeamFrame_ = nullptr;
    ZTMenu* fightGoMenu_ = nullptr;
    ZTMenuItemImage* fightGo_ = nullptr;
    ZTSprite* fightLabel_1_ = nullptr;
};
